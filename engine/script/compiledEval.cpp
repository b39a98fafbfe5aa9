// The interpreter: runs compiled script code.
//
// An activation runs the top-level code of a file or evaluated text, or one script function
// call. It works on three value stacks (integers, floats and the string stack), the variable
// frames of the evaluation state, and a few registers for the current object, field and variable.
// A call from script to a script function starts the callee's activation in the same dispatch
// loop (the caller's registers wait in its activation record), so script recursion takes no
// native stack; a call to native code goes straight to the callback, and native code that runs
// script (callbacks, `eval`) enters `CodeBlock::exec` anew.
//
// This is the engine's hottest loop: every instruction is one branch of a switch, the stack tops
// live in locals while no other code can run, and nothing is allocated or formatted that the
// result does not need.
//
// Safety: a limit on the activations running at once (script calls and entries from native code
// alike) stops runaway recursion with an error and a backtrace, after which every activation
// unwinds to the outermost one; every integer and float push is bounds-checked
// (the string stack grows on demand); integer arithmetic is defined for every input. Script may
// delete any object at any call, its own included, so no object pointer is kept across code that
// can run script without being watched or found again by id.

#include "script/codeBlock.h"
#include "script/compiler.h"
#include "script/arithmeticOps.h"
#include "script/compareBranchOps.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "sim/simBase.h"
#include "sim/simDictionary.h"
#include "script/stringStack.h"
#include "script/scriptDebugger.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"

#include "net/netStringTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

using namespace Compiler;

namespace
{
/// Nested activations allowed at once (script calls, evaluations and callbacks from native code).
/// Deep enough for any sane recursion, shallow enough for the native stack of the main thread,
/// also in sanitizer builds.
constexpr U32 MaxCallDepth = 1000;

/// Entries of each numeric stack (a power of two: reads are masked into the array, so even a
/// malformed code stream that pops more than it pushed never reads outside it).
constexpr U32 ValueStackSize = 1u << 15;
constexpr U32 ValueStackMask = ValueStackSize - 1;

/// Longest text a vector component write may produce.
constexpr U32 ComponentTextLimit = 1024;

/// Array elements found before, by the array's name, the activation whose variables hold it
/// (0 for a global array; see `VariableTable::getActivation`) and the integer index. (The
/// SelectArrayElement superinstruction also keeps a global array's elements named by two
/// integers here: see `ArrayElementOps::NumberedElement`.) `$a[%i]` in
/// a loop would otherwise build, intern and look up the element's name on every pass. An entry
/// stays valid while no variable has been removed (`gVariableRemovals`): variables do not move
/// while they exist, a returning call's frame goes with its activation, and a lost entry is only
/// a slower look-up.
struct ArrayElementCache
{
   struct Entry
   {
      const char* arrayName;
      Variable* variable;
      U64 activation;
      U64 removals;
      S32 index;
      U32 arrayNameLength;
   };
   static constexpr U32 Size = 4096;
   Entry entries[Size];

   // Always inlined: the dispatch loop is too large for the compiler to inline these by itself.
   [[gnu::always_inline]] static U32 slotOf(const char* arrayName, S32 index)
   {
      // Consecutive indices of one array take consecutive entries.
      const U32 base = U32(reinterpret_cast<uintptr_t>(arrayName) >> 4) * 0x9E3779B1u;
      return (base + U32(index)) & (Size - 1);
   }
   [[gnu::always_inline]] const Entry* find(const char* arrayName, U64 activation, S32 index) const
   {
      const Entry& entry = entries[slotOf(arrayName, index)];
      return entry.arrayName == arrayName && entry.index == index && entry.activation == activation &&
                   entry.removals == gVariableRemovals
                ? &entry
                : nullptr;
   }
   void remember(const char* arrayName, U32 arrayNameLength, U64 activation, S32 index, Variable* variable)
   {
      entries[slotOf(arrayName, index)] = {arrayName, variable, activation, gVariableRemovals, index, arrayNameLength};
   }
};

/// Everything the interpreter keeps across instructions and activations, in one object that
/// belongs to the main thread, the only thread that runs script (`exec` asserts it).
struct Interpreter
{
   // The numeric value stacks; index of the top entry, entry 0 is never used (a push stores at
   // top + 1).
   S64 intStack[ValueStackSize];
   F64 floatStack[ValueStackSize];
   U32 intTop = 0;
   U32 floatTop = 0;

   // The field index registers are shared by all activations.
   char curFieldIndex[256];
   char prevFieldIndex[256];

   // Component texts (x/y/z of a vector text) are built here and consumed at once.
   char componentBuffer[ComponentTextLimit + 1];

   /// An activation whose caller reads its result as a number (`Activation::callerTakesNumber`)
   /// and that returns a plain integer (see isPlainInteger) answers it in returnedInteger and
   /// sets returnedNumber instead of formatting it, and the call site pushes it.
   bool returnedNumber = false;
   S32 returnedInteger = 0;

   /// Nested activations running now.
   U32 execDepth = 0;
   /// Set when a script is being stopped (call depth or value stack exhausted): every activation
   /// returns at its next call site until the outermost one has left.
   bool unwinding = false;

   /// Array elements found before, shared by every code block (see ArrayElementCache).
   ArrayElementCache arrayElements;
};
/// The main thread's interpreter: only `CodeBlock::exec` reads it, and hands it on.
Interpreter gInterpreter;

inline const char* nameOperand(CodeWord word)
{
   return codeToName(word);
}

/// Float to integer, truncated toward zero, defined for every input (NaN gives 0, out-of-range
/// values saturate).
inline S64 truncateToS64(F64 value)
{
   // Every value in range passes the first test (NaN fails it).
   if (value > -9223372036854775808.0 && value < 9223372036854775807.0) [[likely]]
      return static_cast<S64>(value);
   if (value != value)
      return 0;
   if (value >= 9223372036854775807.0)
      return INT64_MAX;
   if (value <= -9223372036854775808.0)
      return INT64_MIN;
   return static_cast<S64>(value);
}

/// Whether a float's "%g" text reads back as the same number in every form (integer, float and
/// text): an integral value below a million, and not -0 (whose text keeps its sign). Such a value
/// can travel as an integer instead of as its text.
[[gnu::always_inline]] inline bool isPlainInteger(F64 value, S32& whole)
{
   // One compare of the magnitude (false for NaN) before the conversion, which is defined then.
   if (!(std::fabs(value) < 1e6))
      return false;
   whole = static_cast<S32>(value);
   return static_cast<F64>(whole) == value && !(whole == 0 && std::signbit(value));
}

/// Case-insensitive compare of two names (ASCII folding).
bool sameNameNoCase(const char* a, const char* b)
{
   if (!a || !b)
      return a == b;
   for (;; ++a, ++b)
   {
      int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
      if (ca >= 'A' && ca <= 'Z')
         ca += 32;
      if (cb >= 'A' && cb <= 'Z')
         cb += 32;
      if (ca != cb)
         return false;
      if (!ca)
         return true;
   }
}

/// The names of a namespace and its parents joined by " -> ", in a return buffer.
const char* namespaceChainText(Namespace* ns)
{
   U32 size = 1;
   for (Namespace* walk = ns; walk; walk = walk->parent)
      size += U32(std::strlen(walk->name ? walk->name : "")) + 4;
   char* out = Con::allocReturnBuffer(size);
   out[0] = 0;
   U32 len = 0;
   for (Namespace* walk = ns; walk; walk = walk->parent)
   {
      const char* name = walk->name ? walk->name : "";
      U32 n = U32(std::strlen(name));
      std::memcpy(out + len, name, n);
      len += n;
      if (walk->parent)
      {
         std::memcpy(out + len, " -> ", 4);
         len += 4;
      }
   }
   out[len] = 0;
   return out;
}

/// Word `index` (0-2) of a blank-separated text, copied into the component buffer; "" when missing.
const char* readComponent(Interpreter& in, const char* text, U32 index)
{
   const char* p = text;
   for (U32 i = 0; i < index; i++)
   {
      p = std::strchr(p, ' ');
      if (!p)
      {
         in.componentBuffer[0] = 0;
         return in.componentBuffer;
      }
      p++;
   }
   const char* end = std::strchr(p, ' ');
   U32 len = end ? U32(end - p) : U32(std::strlen(p));
   if (len > ComponentTextLimit)
      len = ComponentTextLimit;
   std::memcpy(in.componentBuffer, p, len);
   in.componentBuffer[len] = 0;
   return in.componentBuffer;
}

/// Replaces word `index` (0-2) of a blank-separated text by value, adding blank words where the
/// text has fewer. Answers false (and leaves out untouched) when the result would not fit.
bool writeComponent(const char* text, U32 index, const char* value, char* out)
{
   const char* p = text;
   U32 words = 0;
   // Find the start of the word to replace.
   while (words < index)
   {
      const char* blank = std::strchr(p, ' ');
      if (!blank)
         break;
      p = blank + 1;
      words++;
   }
   U32 prefixLen = U32(p - text);
   U32 missing = index - words; // blanks to add when the text has too few words
   if (missing)
      prefixLen = U32(std::strlen(text));
   const char* rest = missing ? "" : std::strchr(p, ' ');
   if (!rest)
      rest = "";
   U32 valueLen = U32(std::strlen(value));
   U32 restLen = U32(std::strlen(rest));
   U64 total = U64(prefixLen) + missing + valueLen + restLen;
   if (total >= ComponentTextLimit)
      return false;
   char* w = out;
   std::memcpy(w, text, prefixLen);
   w += prefixLen;
   for (U32 i = 0; i < missing; i++)
      *w++ = ' ';
   std::memcpy(w, value, valueLen);
   w += valueLen;
   std::memcpy(w, rest, restLen);
   w += restLen;
   *w = 0;
   return true;
}

/// Component index of a field name: x, y, z (interned names compare by pointer); -1 otherwise.
S32 componentIndex(const char* field)
{
   static const _StringTable* table = nullptr;
   static const char* names[3];
   if (table != StringTable)
   {
      table = StringTable;
      names[0] = StringTable->insert("x");
      names[1] = StringTable->insert("y");
      names[2] = StringTable->insert("z");
   }
   for (S32 i = 0; i < 3; i++)
      if (field == names[i])
         return i;
   return -1;
}

bool isObjectOfClass(SimObject* object, const char* className)
{
   AbstractClassRep* wanted = AbstractClassRep::findClassRep(className);
   return wanted && object && AbstractClassRep::isSubclassOf(object->getClassRep(), wanted);
}

/// "Entering [package]ns::fn(a, b)" or "Leaving [package]ns::fn() - return text".
void printTraceLine(bool entering, const char* packageName, Namespace* ns, const char* functionName, U32 argc,
                    const char** argv, const char* result)
{
   char line[1024];
   U32 len = 0;
   auto append = [&](const char* text) {
      while (*text && len < sizeof(line) - 1)
         line[len++] = *text++;
   };
   append(entering ? "Entering " : "Leaving ");
   if (packageName)
   {
      append("[");
      append(packageName);
      append("]");
   }
   if (ns && ns->name)
   {
      append(ns->name);
      append("::");
   }
   append(functionName ? functionName : "");
   append("(");
   if (entering)
   {
      for (U32 i = 0; i < argc; i++)
      {
         if (i)
            append(", ");
         append(argv[i + 1]);
      }
      append(")");
   }
   else
   {
      append(") - return ");
      append(result);
   }
   line[len] = 0;
   Con::print("%s", line);
}

/// The call chain for the depth-limit error: the outermost frames and the innermost ones.
void printLimitBacktrace()
{
   char text[1024];
   U32 len = 0;
   auto append = [&](const char* s) {
      while (*s && len < sizeof(text) - 1)
         text[len++] = *s++;
   };
   const U32 count = gEvalState.stack.size();
   constexpr U32 Outer = 3, Inner = 8;
   for (U32 i = 0; i < count; i++)
   {
      if (count > Outer + Inner && i == Outer)
      {
         char skipped[48];
         std::snprintf(skipped, sizeof(skipped), "->...(%u frames)...", count - Outer - Inner);
         append(skipped);
         i = count - Inner;
      }
      VariableTable* frame = gEvalState.stack[i];
      append("->");
      if (frame->nameSpace && frame->nameSpace->name)
      {
         append(frame->nameSpace->name);
         append("::");
      }
      append(frame->functionName ? frame->functionName : "");
   }
   text[len] = 0;
   Con::errorTyped(ConsoleLogEntry::Script, "BackTrace: %s", text);
}

/// Pending documentation of the next function or class declaration.
struct PendingDocs
{
   const char* functionDoc = nullptr;
   const char* classDoc = nullptr;
   const char* className = nullptr;
   U32 classNameLength = 0;

   void clear()
   {
      functionDoc = nullptr;
      classDoc = nullptr;
      className = nullptr;
      classNameLength = 0;
   }

   void record(const char* text)
   {
      const char* marker = std::strstr(text, "@class");
      if (!marker)
         marker = std::strstr(text, "\\class");
      if (!marker)
      {
         functionDoc = text;
         return;
      }
      // The marker, its separator, then the class name up to a blank, a line feed or the end.
      const char* name = marker;
      for (U32 i = 0; i < 7 && *name; i++)
         name++;
      const char* end = name;
      while (*end && *end != ' ' && *end != '\n' && U32(end - name) < 127)
         end++;
      className = name;
      classNameLength = U32(end - name);
      classDoc = end;
   }
};

/// An object a `new` block of this activation is building, watched so that script deleting it
/// meanwhile (a field value, its own onAdd) leaves null instead of a dangling pointer, with the
/// block's exit taken when the creation fails. Blocks nest: a `new` in a field value, and the
/// objects inside a group, run while the outer block is still open.
struct PendingObject
{
   SimObjectPtr object;
   U32 failJump = 0;
};

/// An object register: the object an instruction selected and the id it was found by. Code that
/// runs before the object is used (field code, callbacks) may delete it, so it is re-found by id at
/// each use; an object not registered yet (id 0, a `new` block's own) is checked against the
/// block's watched pointer instead.
struct ObjectRegister
{
   SimObject* object = nullptr;
   SimObjectId id = 0;
   /// SimObjectIdDictionary::getRemovals() when the object was selected.
   U64 removals = 0;

   void select(SimObject* selected, SimObjectId selectedId)
   {
      object = selected;
      id = selectedId;
      removals = SimObjectIdDictionary::getRemovals();
   }
   void clear() { object = nullptr; }
   explicit operator bool() const { return object != nullptr; }

   SimObject* live(const std::vector<PendingObject>& pending) const
   {
      if (!object)
         return nullptr;
      if (id)
         return removals == SimObjectIdDictionary::getRemovals() || Sim::findObjectByIdOnMainThread(id) == object
                   ? object
                   : nullptr;
      return !pending.empty() && pending.back().object.get() == object ? object : nullptr;
   }
};

char* copyText(const char* text)
{
   size_t len = std::strlen(text) + 1;
   char* copy = static_cast<char*>(std::malloc(len));
   std::memcpy(copy, text, len);
   return copy;
}

/// Whether a variable's value may travel as a number: an integer, or a float whose text reads
/// back as the same integer (see isPlainInteger); and which.
inline bool wholeNumberOf(const Variable* variable, S32& whole)
{
   if (!variable)
      return false;
   if (variable->type == Variable::TypeInternalInt)
   {
      whole = variable->intValue;
      return true;
   }
   return variable->type == Variable::TypeInternalFloat && isPlainInteger(F64(variable->floatValue), whole);
}

/// What LoadVariableText leaves at the top when no comparison or object selection follows: the
/// variable's numbers formatted straight onto the stack ("%d" / "%g", as its own text form gives
/// them), its text, or the empty text for none.
inline void setTextOf(const Variable* variable)
{
   if (!variable)
      gStringStack.setText("");
   else if (variable->type == Variable::TypeInternalString)
      gStringStack.setText(variable->text());
   else if (variable->type == Variable::TypeInternalFloat)
      gStringStack.setFloat(F64(variable->floatValue));
   else if (variable->type == Variable::TypeInternalInt)
      gStringStack.setInt(variable->intValue);
   else
      gStringStack.setText(variable->asText());
}

/// Selects a variable by its name, as the instruction says (an existing one, or created).
inline void selectNamedVariable(U32 instr, InternedString name)
{
   if (instr == SelectVariableCreate)
      gEvalState.selectOrCreateVariable(name);
   else
      gEvalState.selectVariable(name);
}

} // namespace

//------------------------------------------------------------------------------------------------

void CodeBlock::buildVariableSlots()
{
   variableSlots.assign(codeSize, 0);
   globalVariables.clear();
   fieldSites.clear();
   localNames.clear();
   std::unordered_map<InternedString, U32> globals;
   std::unordered_map<InternedString, U32> locals;
   auto localSlot = [&](InternedString name) {
      auto found = locals.emplace(name, U32(locals.size()) + 1);
      if (found.second)
         localNames.push_back(name);
      return found.first->second;
   };

   U32 functionNameIp = 0;
   U32 bodyEnd = 0;
   bool inFunction = false;
   U32 ip = 0;
   while (ip < codeSize)
   {
      if (inFunction && ip >= bodyEnd)
      {
         variableSlots[functionNameIp] = U32(locals.size());
         inFunction = false;
      }
      U32 opcode = 0;
      const S32 operands = instructionAt(ip, opcode);
      if (operands < 0)
         break;

      if (opcode == DeclareFunction && U32(code[ip + 4]) && !inFunction)
      {
         // The body runs in a frame of its own: its locals and arguments are numbered from 1.
         inFunction = true;
         functionNameIp = ip + 1;
         bodyEnd = U32(code[ip + 5]);
         locals.clear();
         variableSlots[ip + 2] = U32(localNames.size());
         const U32 argc = U32(code[ip + 6]);
         for (U32 i = 0; i < argc; i++)
            if (InternedString name = codeToName(code[ip + 7 + i]))
               variableSlots[ip + 7 + i] = localSlot(name);
      }
      else if (opcode == LoadIdentifier)
      {
         if (InternedString name = codeToName(code[ip + 1]))
            variableSlots[ip] = U32(std::strlen(name)) + 1;
      }
      else if (opcode == SelectField)
      {
         fieldSites.push_back({ nullptr, nullptr, nullptr, nullptr, 0 });
         variableSlots[ip] = U32(fieldSites.size());
      }
      else if (opcode == SelectVariable || opcode == SelectVariableCreate)
      {
         InternedString name = codeToName(code[ip + 1]);
         if (name && name[0] == '$')
         {
            auto found = globals.emplace(name, U32(globalVariables.size()));
            if (found.second)
               globalVariables.push_back({ nullptr, 0 });
            variableSlots[ip] = GlobalSlot | found.first->second;
         }
         else if (name && inFunction && ip < bodyEnd)
            variableSlots[ip] = localSlot(name);
      }
      ip += 1 + U32(operands);
   }
   if (inFunction)
      variableSlots[functionNameIp] = U32(locals.size());
   decodeCallResults();
}

void CodeBlock::decodeCallResults()
{
   U32 ip = 0;
   while (ip < codeSize)
   {
      U32 opcode = 0;
      const S32 operands = instructionAt(ip, opcode);
      if (operands < 0)
         break;
      const U32 after = ip + 1 + U32(operands);
      if ((opcode == Call || opcode == CallResolve) && after < codeSize)
      {
         // Read from the words as they stand: a breakpoint word there is a text used as it is.
         const U32 next = U32(code[after]);
         U32 use = 0;
         if (next == TextToInt || next == TextToFloat || next == TextToNone)
            use = next;
         else if ((next == SelectVariable || next == SelectVariableCreate) && after + 3 < codeSize &&
                  U32(code[after + 2]) == StoreVariableText && U32(code[after + 3]) == TextToNone)
            use = next | ResultStoredIntoVariable;
         variableSlots[ip] = use;
      }
      ip = after;
   }
}

//------------------------------------------------------------------------------------------------

//------------------------------------------------------------------------------------------------
// The instructions that call out (object creation, fields, calls, declarations, breakpoints) run
// out of line, each in a function of its own, so that the dispatch loop of `exec` stays small
// enough for the code position and the stack tops to live in registers. They receive the
// interpreter (`Interpreter& in`) that `exec` handed to the loop, and work on the activation's cold
// registers and on the value stacks through `in.intTop` and `in.floatTop`, which the loop hands
// over before each of them and reads back after; each answers the next code position or one of
// the exits below.

namespace
{
/// Exits a cold instruction may answer instead of a code position (no code block is that long).
constexpr U32 ExitFinished = 0xFFFFFFFFu;  ///< leave the activation with the top text
constexpr U32 ExitUnwind = 0xFFFFFFFEu;    ///< the script is stopped: restore the stacks and leave
constexpr U32 ExitOverflow = 0xFFFFFFFDu;  ///< a value stack is full
/// A call of a script function is prepared (`ColdRegisters::call`): its activation runs next.
constexpr U32 ExitScriptCall = 0xFFFFFFFCu;
constexpr U32 FirstExit = ExitScriptCall;
/// The dispatch table's size: a power of two above the last superinstruction.
constexpr U32 DispatchTableSize = 128;
static_assert(SuperInstructionEnd <= DispatchTableSize);

/// Where an activation finds the variables its code names (see `CodeBlock::variableSlots`).
struct VariableRegisters
{
   const U32* slotOf;
   CodeBlock::GlobalVariableCache* globalCache;
   Variable* localSlots;     ///< the slot variables of the function's frame (null outside a function)
   VariableTable* localFrame;
};

/// Selects the variable of the SelectVariable(Create) word at instrIp: a local from the frame's
/// slots, a global from the block's cache of those found before (stale once any global is
/// removed), any other by its name.
[[gnu::always_inline]] inline void selectVariableAt(U32 instr, U32 instrIp, const CodeWord* code,
                                                    const VariableRegisters& v)
{
   const U32 slot = v.slotOf[instrIp];
   if (slot & CodeBlock::GlobalSlot)
   {
      CodeBlock::GlobalVariableCache& cached = v.globalCache[slot & ~CodeBlock::GlobalSlot];
      if (cached.variable && cached.removals == gVariableRemovals)
         gEvalState.currentVariable = cached.variable;
      else
      {
         selectNamedVariable(instr, nameOperand(code[instrIp + 1]));
         cached.variable = gEvalState.currentVariable;
         cached.removals = gVariableRemovals;
      }
   }
   else if (slot && v.localSlots)
   {
      Variable* const local = &v.localSlots[slot - 1];
      if (local->name) [[likely]]
         gEvalState.currentVariable = local;
      else if (instr == SelectVariableCreate)
         gEvalState.currentVariable = v.localFrame->defineSlot(slot - 1);
      else
         gEvalState.selectVariable(nameOperand(code[instrIp + 1]));
   }
   else
      selectNamedVariable(instr, nameOperand(code[instrIp + 1]));
}


/// Selects the variable a superinstruction's shape names, as its SelectVariable word would: a
/// defined local straight from the slot its record names, anything else as selectVariableAt does.
/// Answers the selected variable (null when none), so the step works on it without reading the
/// variable register back.
[[gnu::always_inline]] inline Variable* selectStepVariable(const FusedStep& step, const CodeWord* code,
                                                           const VariableRegisters& v)
{
   if (step.localSlot && v.localSlots) [[likely]]
   {
      Variable* const local = &v.localSlots[step.localSlot - 1];
      if (local->name) [[likely]]
         return gEvalState.currentVariable = local;
   }
   selectVariableAt(step.selectOpcode, step.selectIp, code, v);
   return gEvalState.currentVariable;
}

/// What LoadVariableFloat / LoadVariableInt read of a selected variable (null reads as 0),
/// inline: the loop is too large for the compiler to inline the variable register's own readers.
[[gnu::always_inline]] inline F64 floatValueOf(const Variable* variable)
{
   if (!variable)
      return 0.0;
   return variable->isBound() ? F64(variable->asFloat()) : F64(variable->floatValue);
}
[[gnu::always_inline]] inline S64 intValueOf(const Variable* variable)
{
   if (!variable)
      return 0;
   return variable->isBound() ? S64(variable->asInt()) : S64(variable->intValue);
}

/// The activation whose variables hold the array's elements: the globals for a '$' name, the
/// innermost frame's for any other; false at the top level, where a local has no frame.
[[gnu::always_inline]] inline bool arrayActivation(const char* arrayName, U64& activation)
{
   if (arrayName[0] == '$')
   {
      activation = 0;
      return true;
   }
   const VariableTable* frame = gEvalState.innermostFrame();
   if (!frame)
      return false;
   activation = frame->getActivation();
   return true;
}

/// The local that the SelectVariable word at instrIp names when it is one of the frame's defined
/// slots, found without selecting it; null for any other variable.
[[gnu::always_inline]] inline Variable* definedLocalAt(U32 instrIp, const VariableRegisters& v)
{
   const U32 slot = v.slotOf[instrIp];
   if (!slot || (slot & CodeBlock::GlobalSlot) || !v.localSlots)
      return nullptr;
   Variable* const local = &v.localSlots[slot - 1];
   return local->name ? local : nullptr;
}

/// The variable that the SelectVariable word at instrIp names, when it is found without selecting
/// it or making it: a defined local of the frame's slots, or a global the block has found before
/// (while no global has been removed since); null otherwise.
[[gnu::always_inline]] inline Variable* knownVariableAt(U32 instrIp, const VariableRegisters& v)
{
   const U32 slot = v.slotOf[instrIp];
   if (slot & CodeBlock::GlobalSlot)
   {
      const CodeBlock::GlobalVariableCache& cached = v.globalCache[slot & ~CodeBlock::GlobalSlot];
      return cached.removals == gVariableRemovals ? cached.variable : nullptr;
   }
   return definedLocalAt(instrIp, v);
}

struct Activation;
/// Where a function call's arguments come from: texts from native code, or the string stack's
/// innermost argument frame, where a script call site pushed them (numbers beside, texts in place,
/// so none is formatted or copied into a vector for the callee).
enum class ArgumentSource
{
   None,       ///< top-level code: no call, no arguments
   Texts,      ///< argv, from native code
   CallSite,   ///< the string stack's innermost frame
};
[[gnu::always_inline]] inline Activation* enterActivation(Interpreter& in, CodeBlock* block, U32 ip,
                                                          const char* functionName, Namespace* thisNamespace,
                                                          U32 argc, const char** argv, ArgumentSource source,
                                                          bool callerTakesNumber, bool noCalls,
                                                          const char* packageName, S32 setFrame);

/// The registers of one activation that only the out-of-line instructions use.
struct ColdRegisters
{
   VariableRegisters variables;
   CodeBlock* block;
   const char* functionName;
   Namespace* thisNamespace;
   bool noCalls;
   ObjectRegister curObject;
   ObjectRegister prevObject;
   std::vector<PendingObject> pending;
   const char* curField = nullptr;
   /// The identifier of the last LoadIdentifier: the name of the array whose element an index
   /// expression may select next (see selectElementAfterIndex).
   const char* arrayName = nullptr;
   U32 arrayNameLength = 0;
   const char* prevField = nullptr;
   /// The code position of the SelectField that chose curField + 1 (0: none); its look-up cache
   /// is found from there out of line, so the dispatch loop keeps its registers.
   U32 curFieldSite = 0;
   PendingDocs docs;
   /// The code position of a StoreFieldText whose value text a FloatToText has just made from
   /// integerStoreValue, with only plain words between them (0: none); see FloatToText. Also
   /// that of a StoreVariableText whose value text NumberIntoElement made.
   U32 integerStoreIp = 0;
   S32 integerStoreValue = 0;
   /// The object last found by the id a variable holds (LoadObjectField, StoreNumberIntoObjectField):
   /// not a register the words see, only a cache that forgetting the registers leaves alone. The
   /// same id finds it again while no object has left the id dictionary since.
   ObjectRegister foundById;
   /// Whether the object, field or documentation registers may hold anything since they were
   /// last forgotten. Every variable instruction forgets them and most find them empty already:
   /// the flag spares those the stores. Whatever sets one of them sets the flag (`holdRegisters`).
   bool registersHeld = false;

   /// A script function this activation is calling: what the call word prepared for the callee's
   /// activation, and what the call site needs again when the callee has returned (see
   /// finishScriptCall). The callee runs in the same dispatch loop, not in a nested `exec`.
   struct WaitingCall
   {
      /// The callee's activation, entered by the call site; the loop runs it next.
      Activation* callee = nullptr;
      U32 instrIp = 0; ///< the call word
      U32 ip = 0;      ///< its first operand
      bool storedIntoVariable = false;
      /// The word after the call when it reads the result (see resultWordOf). Kept here so
      /// that the return does not reach into the code for it again.
      U32 resultWord = 0;
      /// A method call made its receiver the current object; the caller's one comes back after.
      bool switchedObject = false;
      CheckedObjectPtr savedObject;
   } call;

   /// The registers as a new activation finds them (an activation record is used again by later
   /// activations at its depth).
   void reset(CodeBlock* runBlock, const VariableRegisters& runVariables, const char* runFunctionName,
              Namespace* runNamespace, bool runNoCalls)
   {
      variables = runVariables;
      block = runBlock;
      functionName = runFunctionName;
      thisNamespace = runNamespace;
      noCalls = runNoCalls;
      // The object, previous field and documentation registers are clear unless held; the
      // pending objects went when the record's last activation left; foundById is a cache that
      // stays good across activations (it is checked against the object removals).
      forgetRegisters();
      curField = nullptr;
      arrayName = nullptr;
      curFieldSite = 0;
      integerStoreIp = 0;
      integerStoreValue = 0;
   }

   /// Called by whatever selects an object or a field or records documentation.
   void holdRegisters() { registersHeld = true; }

   /// What a variable instruction does to the object, field and documentation registers.
   [[gnu::always_inline]] void forgetRegisters()
   {
      if (!registersHeld)
         return;
      curObject.clear();
      prevObject.clear();
      prevField = nullptr;
      docs.clear();
      registersHeld = false;
   }
};
} // namespace
namespace
{
inline bool pushInt(Interpreter& in, S64 value)
{
   if (++in.intTop >= ValueStackSize)
      return false;
   in.intStack[in.intTop] = value;
   return true;
}

inline bool pushFloat(Interpreter& in, F64 value)
{
   if (++in.floatTop >= ValueStackSize)
      return false;
   in.floatStack[in.floatTop] = value;
   return true;
}

[[gnu::noinline]] U32 execDeclareFunction(ColdRegisters& r, U32 ip)
{
   CodeWord* const code = r.block->code;
   if (!r.noCalls)
   {
      const char* fnName = nameOperand(code[ip]);
      const char* fnNamespace = nameOperand(code[ip + 1]);
      const char* fnPackage = nameOperand(code[ip + 2]);
      const bool hasBody = U32(code[ip + 3]) != 0;
      Namespace::suspendPackages();
      Namespace* ns = Namespace::findOrCreate(fnNamespace, fnPackage);
      ns->defineScriptFunction(fnName, r.block, hasBody ? ip : 0, r.docs.functionDoc);
      if (r.docs.classDoc && r.docs.className &&
          StringTable->insertN(r.docs.className, r.docs.classNameLength) == ns->name)
      {
         ns->setUsage(copyText(r.docs.classDoc));
         ns->ownsUsage = true;
         r.docs.classDoc = nullptr;
         r.docs.className = nullptr;
      }
      Namespace::resumePackages();
      r.docs.functionDoc = nullptr;
   }
   return U32(code[ip + 4]);
}

/// dynamic_cast for the object kinds `new` asks about, answered from the last dynamic type seen:
/// a script that makes objects makes many of one class, and the full cast walks the class
/// hierarchy each time. The interpreter runs on the main thread only.
template <class Target, class Source>
Target* castLikeLast(Source* object)
{
   static const std::type_info* lastType = nullptr;
   static bool lastMatched = false;
   if (!object)
      return nullptr;
   const std::type_info* type = &typeid(*object);
   if (type != lastType)
   {
      lastMatched = dynamic_cast<Target*>(object) != nullptr;
      lastType = type;
   }
   return lastMatched ? static_cast<Target*>(object) : nullptr;
}

CachedInternedName gInstantGroupName("$instantGroup");

[[gnu::noinline]] U32 execCreateObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   CodeWord* const code = r.block->code;
   const char* parentName = nameOperand(code[ip]);
   const bool isDataBlock = U32(code[ip + 1]) != 0;
   const bool isInternal = U32(code[ip + 2]) != 0;
   const bool isMessage = U32(code[ip + 3]) != 0;
   const U32 failJump = U32(code[ip + 4]);
   if (r.noCalls)
      return failJump;

   S32 callArgc;
   const char** callArgv;
   gStringStack.getArguments(nullptr, &callArgc, &callArgv, false);
   const char* className = callArgc > 1 ? callArgv[1] : "";
   const char* objectName = callArgc > 2 ? callArgv[2] : "";
   SimObject* newObject = nullptr;
   bool failed = false;

   if (isDataBlock && *objectName)
   {
      SimGroup* dataBlocks = Sim::getDataBlockGroup();
      SimObject* existing = dataBlocks ? dataBlocks->findMemberByName(StringTable->insert(objectName)) : nullptr;
      if (existing)
      {
         if (!sameNameNoCase(existing->getClassName(), className))
         {
            Con::error("Cannot re-declare data block %s with a different class.", objectName);
            failed = true;
         }
         else
            newObject = existing;
      }
   }

   if (!newObject && !failed)
   {
      ConsoleObject* created = ConsoleObject::create(className);
      if (!created)
      {
         Con::error("%s: Unable to instantiate non-conobject class %s.", r.block->describeIp(instrIp), className);
         failed = true;
      }
      else if (isDataBlock)
      {
         SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(created);
         if (!dataBlock)
         {
            Con::error("%s: Unable to instantiate non-datablock class %s.", r.block->describeIp(instrIp), className);
            delete created;
            failed = true;
         }
         else if (!dataBlock->assignId())
         {
            delete created;
            failed = true;
         }
         else
            newObject = dataBlock;
      }
      else
      {
         newObject = castLikeLast<SimObject>(created);
         if (!newObject)
         {
            Con::error("%s: Unable to instantiate non-SimObject class %s.", r.block->describeIp(instrIp), className);
            delete created;
            failed = true;
         }
      }

      if (newObject)
      {
         if (!isMessage && parentName && *parentName)
         {
            SimObject* parent = Sim::findObject(parentName);
            if (parent)
               newObject->assignFieldsFrom(parent);
            else
               Con::error("%s: Unable to find parent object %s for %s.", r.block->describeIp(instrIp), parentName,
                          className);
         }
         if (*objectName)
         {
            if (isMessage)
            {
               if (!isObjectOfClass(newObject, "Message"))
               {
                  Con::error("%s: Attempting to use newmsg on non-message type %s", r.block->describeIp(instrIp),
                             className);
                  delete newObject;
                  newObject = nullptr;
                  failed = true;
               }
               else
               {
                  newObject->setClassNamespace(objectName);
                  newObject->setSuperClassNamespace(parentName);
               }
            }
            else if (isInternal)
               newObject->setInternalName(StringTable->insert(objectName));
            else
               newObject->assignName(objectName);
         }
         if (newObject && !newObject->processArguments(callArgc > 3 ? callArgc - 3 : 0, callArgv + 3))
         {
            delete newObject;
            newObject = nullptr;
            failed = true;
         }
         if (newObject && !isDataBlock)
         {
            newObject->setModStaticFields(true);
            newObject->setModDynamicFields(true);
         }
      }
   }

   gStringStack.popFrame();
   gStringStack.setText("");
   if (failed)
      ip = failJump;
   else
   {
      // Open until its EndObject, or until a failure takes the block's exit.
      r.pending.emplace_back();
      r.pending.back().object = newObject;
      r.pending.back().failJump = failJump;
      ip += 5;
   }
   return in.unwinding ? ExitUnwind : ip;
}

[[gnu::noinline]] U32 execAddObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   CodeWord* const code = r.block->code;
   r.docs.clear();
   const U32 placeAtRoot = U32(code[ip++]);
   // Only a code stream without its CreateObject gets here with no open block.
   if (r.pending.empty())
      return ExitFinished;
   // Registration, preloading and placement may run script (onAdd and the like) that deletes the
   // object: each step reads the watched pointer again.
   PendingObject& block = r.pending.back();
   const U32 failJump = block.failJump;
   if (!block.object)
   {
      r.pending.pop_back();
      return failJump;
   }
   if (!block.object->isProperlyAdded())
   {
      SimObject* object = block.object;
      const char* objectName = object->getName() ? object->getName() : "";
      const char* className = object->getClassName();
      if (!object->registerObject())
      {
         Con::warnTyped(ConsoleLogEntry::General, "%s: Register object failed for object %s of class %s.",
                        r.block->describeIp(instrIp), objectName, className);
         if (SimObject* failed = r.pending.back().object)
            delete failed;
         r.pending.pop_back();
         return in.unwinding ? ExitUnwind : failJump;
      }
   }
   if (SimDataBlock* dataBlock = castLikeLast<SimDataBlock>(r.pending.back().object.get()))
   {
      char errorText[256];
      errorText[0] = 0;
      if (!dataBlock->preload(true, errorText))
      {
         errorText[sizeof(errorText) - 1] = 0;
         if (SimObject* failed = r.pending.back().object)
         {
            Con::error("%s: preload failed for %s: %s.", r.block->describeIp(instrIp),
                       failed->getName() ? failed->getName() : "", errorText);
            failed->deleteObject();
         }
         r.pending.pop_back();
         return in.unwinding ? ExitUnwind : failJump;
      }
   }
   SimObject* newObject = r.pending.back().object;
   if (!newObject)
   {
      // Deleted by its own onAdd (or preload): the block yields no object.
      r.pending.pop_back();
      return in.unwinding ? ExitUnwind : failJump;
   }

   const SimObjectId newId = newObject->getId();
   if (!(placeAtRoot == 1 && newObject->getGroup()))
   {
      SimGroup* root = Sim::getRootGroup();
      if (placeAtRoot == 0)
      {
         SimObject* enclosing = Sim::findObjectById(SimObjectId(in.intStack[in.intTop & ValueStackMask]));
         if (SimGroup* group = dynamic_cast<SimGroup*>(enclosing))
            group->addObject(newObject);
         else if (SimSet* set = dynamic_cast<SimSet*>(enclosing))
         {
            if (root)
               root->addObject(newObject);
            if ((newObject = r.pending.back().object))
               set->addObject(newObject);
         }
         else if (root)
            root->addObject(newObject);
      }
      else
      {
         SimGroup* group = nullptr;
         if (Sim::findObject(gEvalState.globals.getVariable(gInstantGroupName.get()), group) && group)
            group->addObject(newObject);
         else if (root)
            root->addObject(newObject);
      }
   }

   const S64 id = S64(U64(newId));
   if (placeAtRoot == 1)
      in.intStack[in.intTop & ValueStackMask] = id;
   else if (!pushInt(in, id))
      return ExitOverflow;
   return in.unwinding ? ExitUnwind : ip;
}

[[gnu::noinline]] U32 execFindInternalChild(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   const bool recursive = U32(r.block->code[ip++]) != 0;
   S64 childId = 0;
   if (SimObject* object = r.curObject.live(r.pending))
   {
      if (SimGroup* group = dynamic_cast<SimGroup*>(object))
      {
         SimObject* child = group->findObjectByInternalName(StringTable->insert(gStringStack.getText()), recursive);
         childId = child ? S64(U64(child->getId())) : 0;
      }
      else
         Con::errorTyped(ConsoleLogEntry::Script, "%s: Attempt to use -> on non-group %s of class %s.",
                         r.block->describeIp(instrIp), object->getName() ? object->getName() : "",
                         object->getClassName());
   }
   return pushInt(in, childId) ? ip : ExitOverflow;
}

/// The class field that the current field names in the object's class, or null for a dynamic
/// field, answered from the field site's cache while the object is of the class it last saw.
const AbstractClassRep::Field* staticFieldOf(ColdRegisters& r, SimObject* object)
{
   const U32 siteIndex = r.curFieldSite ? r.block->variableSlots[r.curFieldSite - 1] : 0;
   if (!siteIndex)
      return object->findStaticField(r.curField);
   if (!object->canModStaticFields())
      return nullptr;
   CodeBlock::FieldSiteCache& site = r.block->fieldSites[siteIndex - 1];
   const AbstractClassRep* rep = object->getClassRep();
   if (site.classRep != rep)
   {
      site.classRep = rep;
      site.field = rep->findField(r.curField);
   }
   return site.field;
}

/// The cache of the current field's site when the field is named in the code without an index
/// (the only fields whose dynamic entry it keeps); null otherwise.
[[gnu::always_inline]] inline CodeBlock::FieldSiteCache* plainFieldSite(Interpreter& in, ColdRegisters& r)
{
   if (!r.curFieldSite || in.curFieldIndex[0])
      return nullptr;
   const U32 siteIndex = r.block->variableSlots[r.curFieldSite - 1];
   return siteIndex ? &r.block->fieldSites[siteIndex - 1] : nullptr;
}

/// The dynamic field entry that the site found on this object before, while it still exists. An
/// entry is only remembered for a field that is not a class field, and the dictionary is the
/// object's own, so the answer stands without asking the class again.
[[gnu::always_inline]] inline DynamicFieldDictionary::Entry* rememberedEntry(const CodeBlock::FieldSiteCache* site,
                                                                           const SimObject* object)
{
   return site && site->entry && site->dictionary == object->getFieldDictionary() &&
                site->entryRemovals == DynamicFieldDictionary::getEntryRemovals() && object->canModDynamicFields()
             ? site->entry
             : nullptr;
}

/// Remembers the entry of the site's dynamic field on object (after a read or a write of it).
void rememberEntry(CodeBlock::FieldSiteCache* site, const SimObject* object, const char* name)
{
   if (!site)
      return;
   const DynamicFieldDictionary* dictionary = object->getFieldDictionary();
   site->dictionary = dictionary;
   site->entry = dictionary ? dictionary->findEntry(name) : nullptr;
   site->entryRemovals = DynamicFieldDictionary::getEntryRemovals();
}

[[gnu::noinline]] U32 execLoadField(Interpreter& in, ColdRegisters& r, U32 instr, U32 ip)
{
   const char* value;
   if (r.curObject)
   {
      SimObject* object = r.curObject.live(r.pending);
      const char* index = in.curFieldIndex[0] ? in.curFieldIndex : nullptr;
      CodeBlock::FieldSiteCache* const site = object ? plainFieldSite(in, r) : nullptr;
      if (!object)
         value = "";
      else if (DynamicFieldDictionary::Entry* const entry = rememberedEntry(site, object))
      {
         if (instr != LoadFieldText && entry->holdsInteger)
            return (instr == LoadFieldInt ? pushInt(in, S64(entry->integer)) : pushFloat(in, F64(entry->integer))) ? ip
                                                                                                           : ExitOverflow;
         value = entry->value();
      }
      else if (const AbstractClassRep::Field* field = staticFieldOf(r, object))
      {
         // An integer or bool class field read as a number is read as itself, not through the
         // text its type would make.
         S32 integer;
         if (instr != LoadFieldText && !index && object->readStaticFieldInteger(field, integer))
            return (instr == LoadFieldInt ? pushInt(in, S64(integer)) : pushFloat(in, F64(integer))) ? ip : ExitOverflow;
         value = object->readStaticField(field, index);
      }
      else
      {
         // A dynamic field holding an integer is read without its text.
         rememberEntry(site, object, r.curField);
         S32 integer;
         if (instr != LoadFieldText && object->getDynamicFieldInteger(r.curField, index, integer))
            return (instr == LoadFieldInt ? pushInt(in, S64(integer)) : pushFloat(in, F64(integer))) ? ip : ExitOverflow;
         value = object->getDynamicFieldValue(r.curField, index);
      }
      if (!value)
         value = "";
   }
   else
   {
      // A component of a vector text: %v.x is the first word of %v.
      const char* base;
      if (r.prevObject && r.prevField)
      {
         SimObject* object = r.prevObject.live(r.pending);
         base = object ? object->getFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr) : "";
         if (!base)
            base = "";
      }
      else
         base = gStringStack.getText();
      const S32 component = componentIndex(r.curField);
      if (component >= 0)
         value = readComponent(in, base, U32(component));
      else
      {
         in.componentBuffer[0] = 0;
         value = in.componentBuffer;
      }
   }
   if (instr == LoadFieldInt)
      return pushInt(in, S64(textToS32(value))) ? ip : ExitOverflow;
   if (instr == LoadFieldFloat)
      return pushFloat(in, textToF64(value)) ? ip : ExitOverflow;
   gStringStack.setText(value);
   return ip;
}

[[gnu::noinline]] U32 execStoreField(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip)
{
   const bool valueIsIntegerText = instr == StoreFieldText && r.integerStoreIp == instrIp;
   r.integerStoreIp = 0;
   if (valueIsIntegerText && r.curObject)
   {
      // The top text is the "%d" of an integer formatted by the FloatToText before: the field
      // takes the integer without reading the text back, and the text stays the top text.
      SimObject* object = r.curObject.live(r.pending);
      CodeBlock::FieldSiteCache* const site = object ? plainFieldSite(in, r) : nullptr;
      if (DynamicFieldDictionary::Entry* const entry = rememberedEntry(site, object))
      {
         DynamicFieldDictionary::setEntryInteger(*entry, r.integerStoreValue);
         return ip;
      }
      if (object && !staticFieldOf(r, object) &&
          object->setDynamicFieldInteger(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr,
                                         r.integerStoreValue))
      {
         rememberEntry(site, object, r.curField);
         return ip;
      }
   }
   if (instr != StoreFieldText && r.curObject)
   {
      // An integer (or a float holding one) goes into a dynamic field as a number; its text is
      // made when something asks for it.
      S32 integer;
      const bool plain = instr == StoreFieldInt ? (integer = S32(in.intStack[in.intTop & ValueStackMask]), true)
                                                : isPlainInteger(in.floatStack[in.floatTop & ValueStackMask], integer);
      SimObject* object = plain ? r.curObject.live(r.pending) : nullptr;
      if (object && !staticFieldOf(r, object) &&
          object->setDynamicFieldInteger(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr, integer))
      {
         // The value's text is still the top text afterwards, as after any field store.
         gStringStack.setInt(integer);
         return ip;
      }
   }
   if (instr == StoreFieldInt)
      gStringStack.setInt(S32(in.intStack[in.intTop & ValueStackMask]));
   else if (instr == StoreFieldFloat)
      gStringStack.setFloat(in.floatStack[in.floatTop & ValueStackMask]);
   if (r.curObject)
   {
      // A dynamic field takes the text as it stands: no class field list to search, no field code
      // that could write over the top text.
      SimObject* object = r.curObject.live(r.pending);
      if (object && !staticFieldOf(r, object))
      {
         object->setDynamicFieldValue(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr,
                                      gStringStack.getText(), gStringStack.getTextLength());
         return ip;
      }
   }
   // Field code may format into a return buffer at the top of the string stack: step past the
   // value first so that it stays intact while the field is written.
   const U32 valueLength = gStringStack.getTextLength();
   gStringStack.advanceChar(0);
   const char* value = gStringStack.getText() - valueLength - 1;
   if (r.curObject)
   {
      if (SimObject* object = r.curObject.live(r.pending))
         object->setFieldValue(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr, value);
   }
   else
   {
      // Writes one component of a vector text held by a field or a variable.
      const bool toField = r.prevObject && r.prevField;
      const char* base = "";
      if (toField)
      {
         SimObject* object = r.prevObject.live(r.pending);
         base = object ? object->getFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr) : "";
         if (!base)
            base = "";
      }
      else
         base = gEvalState.getStringVariable();
      const S32 component = componentIndex(r.curField);
      if (component >= 0)
      {
         if (writeComponent(base, U32(component), value, in.componentBuffer))
         {
            if (toField)
            {
               if (SimObject* object = r.prevObject.live(r.pending))
                  object->setFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr,
                                        in.componentBuffer);
            }
            else
               gEvalState.setStringVariable(in.componentBuffer);
         }
         else
            Con::errorTyped(ConsoleLogEntry::Script,
                            "CodeBlock::exec - %s: setting component %s would make a text longer than %u "
                            "bytes; the value is left unchanged.",
                            r.block->describeIp(instrIp), r.curField, ComponentTextLimit - 1);
      }
      r.prevObject.clear();
   }
   gStringStack.rewind();
   gStringStack.setTextLength(valueLength);
   return in.unwinding ? ExitUnwind : ip;
}

[[gnu::noinline]] U32 execTagToText(CodeBlock* block, const char* curStrings, U32 instrIp, U32 ip)
{
   CodeWord* const code = block->code;
   char* text = const_cast<char*>(curStrings) + U32(code[ip]);
   if (U32(code[instrIp]) == TagToText)
      code[instrIp] = LoadImmediateText;
   if (text[0] != 1)
   {
      const U32 id = NetStringTable::tagString(text);
      // The compiler reserved 7 bytes for the tag: byte 1 and up to 5 digits.
      char tagged[16];
      const int n = std::snprintf(tagged, sizeof(tagged), "\x01%u", id);
      if (n > 0 && n < 7)
         std::memcpy(text, tagged, size_t(n) + 1);
   }
   gStringStack.setText(text);
   return ip + 1;
}

/// The end of a call that could not be made: the arguments go, the result is the empty text.
U32 skipCall(U32 ip)
{
   gStringStack.popFrame();
   gStringStack.clearFunctionOffset();
   gStringStack.setText("");
   return ip + 3;
}

/// The rest of a script call once its callee's activation has left with `result` (the empty text
/// when none ran): the arguments go, the result is handed over as the call site reads it, and a
/// method call's caller gets its current object back. Answers the next code position or an exit.
/// Inline where the dispatch loop returns from a callee, out of line (finishScriptCall) elsewhere.
[[gnu::always_inline]] inline U32 finishScriptCallInline(Interpreter& in, ColdRegisters& r, const char* result)
{
   ColdRegisters::WaitingCall& call = r.call;
   CodeWord* const code = r.block->code;
   U32 ip = call.ip;
   const U32 next = call.resultWord;
   bool overflow = false;
   gStringStack.popFrame();
   if (in.returnedNumber)
   {
      // The result is a number, read as the caller's conversion would read its text.
      in.returnedNumber = false;
      if (call.storedIntoVariable)
      {
         selectVariableAt(next, ip + 3, code, r.variables);
         r.forgetRegisters();
         gEvalState.setIntVariable(in.returnedInteger);
         ip += 7;
      }
      else
      {
         overflow = next == TextToFloat ? !pushFloat(in, F64(in.returnedInteger))
                                        : !pushInt(in, S64(in.returnedInteger));
         ip += 4;
      }
   }
   else
   {
      gStringStack.setText(result);
      ip += 3;
   }
   if (call.switchedObject)
   {
      gEvalState.currentObject = call.savedObject;
      call.savedObject.clear();
      call.switchedObject = false;
   }
   call.callee = nullptr;
   if (overflow)
      return ExitOverflow;
   return in.unwinding ? ExitUnwind : ip;
}

[[gnu::noinline]] U32 finishScriptCall(Interpreter& in, ColdRegisters& r, const char* result)
{
   return finishScriptCallInline(in, r, result);
}

/// Whether the call whose first operand is at ip stores its result straight into a variable
/// (`%x = f();`), which then holds the integer its text would have read as; decoded at load
/// (`CodeBlock::decodeCallResults`).
inline bool resultStoredIntoVariable(const CodeBlock* block, U32 ip)
{
   return (block->variableSlots[ip - 1] & CodeBlock::ResultStoredIntoVariable) != 0;
}

/// The word after the call whose first operand is at ip, when it reads the result: a conversion
/// or the select of the variable it is stored into; 0 for a text used as it is.
inline U32 resultWordOf(const CodeBlock* block, U32 ip)
{
   return block->variableSlots[ip - 1] & ~CodeBlock::ResultStoredIntoVariable;
}

/// Starts the activation of a script function with a body that this activation calls, its
/// arguments read where the call site pushed them; the loop runs it next (`ExitScriptCall`).
/// switchedObject: a method call made its receiver the current object, and keeps the caller's in
/// `r.call.savedObject`. storedIntoVariable: resultStoredIntoVariable of the call site.
[[gnu::always_inline]] inline U32 callScriptFunction(Interpreter& in, ColdRegisters& r, const Namespace::Entry* entry,
                                                     const char* fnName, U32 callArgc, const char** callArgv,
                                                     U32 instrIp, U32 ip, bool switchedObject, bool storedIntoVariable)
{
   ColdRegisters::WaitingCall& call = r.call;
   call.storedIntoVariable = storedIntoVariable;
   const U32 next = resultWordOf(r.block, ip);
   call.resultWord = next;
   const bool callerTakesNumber = next == TextToFloat || next == TextToInt || call.storedIntoVariable;
   in.returnedNumber = false;
   call.instrIp = instrIp;
   call.ip = ip;
   call.switchedObject = switchedObject;
   call.callee = enterActivation(in, entry->code, entry->functionOffset, fnName, entry->nameSpace, callArgc, callArgv,
                                 ArgumentSource::CallSite, callerTakesNumber, false, entry->packageName, -1);
   // No activation may run (the script is stopped): the call answers the empty text.
   return call.callee ? ExitScriptCall : finishScriptCall(in, r, "");
}

U32 execCallGeneral(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip);

/// The object a method call's receiver text names. A text that is exactly an id's "%d" (1 to 9
/// digits, no leading zero) is found by number, and the argument is taken as that integer from
/// then on: the callee's %this holds the id as a number, so its field accesses select the object
/// without reading a text, and its text is the same.
SimObject* findReceiverOfText(const char* text)
{
   if (text[0] >= '1' && text[0] <= '9')
   {
      U32 id = 0;
      U32 digits = 0;
      for (; digits < 10 && text[digits] >= '0' && text[digits] <= '9'; digits++)
         id = id * 10 + U32(text[digits] - '0');
      if (!text[digits] && digits <= 9)
      {
         SimObject* const receiver = Sim::findObjectByIdOnMainThread(SimObjectId(id));
         if (receiver)
            gStringStack.setArgumentNumber(0, S32(id));
         return receiver;
      }
   }
   return Sim::findObjectOnMainThread(text);
}

/// The callee of the call word at instrIp when it is a resolved call of a script function with a
/// body, still current, and not traced (nearly every call a script makes of its own functions);
/// null for any other call (resolving, methods, native commands, errors), which takes
/// execCallGeneral. The plain word says whether the site is resolved (see execCallGeneral). The
/// dispatch loop asks this itself, so that neither way pays for the other's registers.
[[gnu::always_inline]] inline const Namespace::Entry* resolvedScriptCallee(const ColdRegisters& r, U32 instrIp, U32 ip)
{
   const CodeWord* const code = r.block->code;
   if (U32(code[instrIp]) != Call || U32(code[ip + 2]) != FunctionCall || r.noCalls || gEvalState.tracing)
      return nullptr;
   const auto* const entry = reinterpret_cast<const Namespace::Entry*>(code[ip + 1]);
   if (r.block->callSiteGenerations[U32(code[ip + 2] >> 32) - 1] != Namespace::getCacheSequence() ||
       entry->type != Namespace::Entry::ScriptFunctionType || !entry->functionOffset) [[unlikely]]
      return nullptr;
   return entry;
}

/// A resolved call of a script function: straight to the callee's activation. Inline in the
/// dispatch loop: the call of a function of its own would cost a fifth of the entry.
[[gnu::always_inline]] inline U32 execScriptCall(Interpreter& in, ColdRegisters& r, const Namespace::Entry* entry, U32 instrIp,
                                     U32 ip)
{
   // The innermost frame knows where it is calling from (backtrace, debugger).
   if (VariableTable* frame = gEvalState.innermostFrame())
   {
      frame->code = r.block;
      frame->ip = instrIp;
   }
   // The callee counts the arguments where they lie (see enterActivation).
   return callScriptFunction(in, r, entry, nameOperand(r.block->code[ip]), 0, nullptr, instrIp, ip, false,
                             resultStoredIntoVariable(r.block, ip));
}

/// Whether the call word at instrIp is a method call whose site has called a script function
/// before (execCallGeneral keeps what it found in `methodSites`).
[[gnu::always_inline]] inline bool isKeptMethodSite(const ColdRegisters& r, U32 ip)
{
   const CodeWord callType = r.block->code[ip + 2];
   return U32(callType) == MethodCall && (callType >> 32);
}

/// The object a method call's receiver argument names, found by number or by its text (number
/// is the argument's entry in the argument numbers); null when it is neither (a negative number,
/// or no receiver pushed, -1), which the general call path reports.
inline SimObject* findMethodReceiver(S64 number)
{
   if (number >= 0)
      return Sim::findObjectByIdOnMainThread(SimObjectId(number));
   if (number == StringStack::TextArgument)
      return findReceiverOfText(gStringStack.getArgumentText(0));
   return nullptr;
}

/// A method call at a site that called a script function before: when the receiver's namespace
/// is the one the site found it in and no namespace has changed since, a look-up would find the
/// same function, so the call goes straight to its activation. Anything else (another class, a
/// changed namespace or package, a receiver that is no object or hands calls to its parts,
/// tracing) takes execCallGeneral, which resolves the site again.
[[gnu::noinline]] U32 execMethodCall(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip)
{
   CodeBlock* const block = r.block;
   const CodeWord* const code = block->code;
   CodeBlock::MethodSiteCache& site = block->methodSites[U32(code[ip + 2] >> 32) - 1];
   U32 pushed;
   const S64* const numbers = gStringStack.getArgumentNumbers(pushed);
   const U32 callArgc = pushed + 1;
   S64 receiverId = pushed ? numbers[0] : -1;
   SimObject* receiver;
   if (receiverId >= 0 && receiverId == site.receiverId &&
       site.receiverRemovals == SimObjectIdDictionary::getRemovals()) [[likely]]
      receiver = site.receiver;
   else
   {
      receiver = findMethodReceiver(receiverId);
      // A text that is an id's digits is taken as that number from now on.
      receiverId = pushed ? numbers[0] : -1;
      if (receiver && receiverId >= 0)
      {
         site.receiverId = receiverId;
         site.receiver = receiver;
         site.receiverRemovals = SimObjectIdDictionary::getRemovals();
      }
   }
   if (!receiver || receiver->getNamespace() != site.receiverNamespace ||
       site.generation != Namespace::getCacheSequence() || receiver->routesMethodsToParts() || r.noCalls ||
       gEvalState.tracing) [[unlikely]]
      return execCallGeneral(in, r, instr, instrIp, ip);

   // The innermost frame knows where it is calling from (backtrace, debugger).
   if (VariableTable* frame = gEvalState.innermostFrame())
   {
      frame->code = block;
      frame->ip = instrIp;
   }
   // The receiver is the current object for the call, the caller's kept (as in execCallGeneral).
   const bool switchedObject = receiver != gEvalState.currentObject.get();
   if (switchedObject)
   {
      r.call.savedObject = gEvalState.currentObject;
      // Found by its id, the receiver needs no look-up to be held by it.
      if (receiverId >= 0)
         gEvalState.currentObject.setFiled(receiver);
      else
         gEvalState.currentObject = receiver;
   }
   return callScriptFunction(in, r, site.entry, nameOperand(code[ip]), callArgc, nullptr, instrIp, ip,
                             switchedObject, site.storedIntoVariable);
}

/// Keeps what the method call site at ip found for a receiver of namespace ns (see execMethodCall).
void rememberMethodSite(CodeBlock* block, CodeWord* code, U32 ip, const Namespace* ns, const Namespace::Entry* entry)
{
   U32 site = U32(code[ip + 2] >> 32);
   if (!site)
   {
      block->methodSites.push_back({});
      site = U32(block->methodSites.size());
      code[ip + 2] = CodeWord(MethodCall) | (CodeWord(site) << 32);
   }
   block->methodSites[site - 1] = { ns, entry, Namespace::getCacheSequence(), resultStoredIntoVariable(block, ip) };
}

[[gnu::noinline]] U32 execCallGeneral(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip)
{
   CodeWord* const code = r.block->code;
   // A resolved site is patched in the plain code, which the rewritten words do not follow: the
   // plain word says how the operands read (under a breakpoint word no site is patched).
   if (U32(code[instrIp]) == Call)
      instr = Call;
   const char* fnName = nameOperand(code[ip]);
   const U32 callType = U32(code[ip + 1 + 1]);
   Namespace::Entry* entry = nullptr;

   if (callType == FunctionCall &&
       (instr == CallResolve || r.block->callSiteGenerations[U32(code[ip + 2] >> 32) - 1] != Namespace::getCacheSequence()))
   {
      // Resolve a plain call (again, after namespaces or packages changed).
      const char* fnNamespace;
      if (instr == CallResolve)
         fnNamespace = nameOperand(code[ip + 1]);
      else
         fnNamespace = reinterpret_cast<Namespace::Entry*>(code[ip + 1])->nameSpace->name;
      Namespace* ns = fnNamespace ? Namespace::findOrCreate(fnNamespace, nullptr) : Namespace::global();
      entry = ns->lookup(fnName);
      if (!entry)
      {
         Con::warnTyped(ConsoleLogEntry::General, "%s: Unable to find function %s%s%s",
                        r.block->describeIp(instrIp), fnNamespace ? fnNamespace : "", fnNamespace ? "::" : "",
                        fnName);
         return skipCall(ip);
      }
      // Patch the call site only where the entry can be found again from its own namespace's name
      // (not inherited from a parent class), and never under a breakpoint, whose saved opcode must
      // keep matching the operands.
      const U32 opcodeWord = U32(code[instrIp]);
      if (entry->nameSpace->name == fnNamespace && (opcodeWord == CallResolve || opcodeWord == Call))
      {
         code[instrIp] = Call;
         code[ip + 1] = reinterpret_cast<CodeWord>(entry);
         U32 site = U32(code[ip + 2] >> 32);
         if (!site)
         {
            r.block->callSiteGenerations.push_back(0);
            site = U32(r.block->callSiteGenerations.size());
         }
         r.block->callSiteGenerations[site - 1] = Namespace::getCacheSequence();
         code[ip + 2] = CodeWord(FunctionCall) | (CodeWord(site) << 32);
      }
   }
   else if (callType == FunctionCall)
      entry = reinterpret_cast<Namespace::Entry*>(code[ip + 1]);

   // The innermost frame knows where it is calling from (backtrace, debugger).
   if (VariableTable* frame = gEvalState.innermostFrame())
   {
      frame->code = r.block;
      frame->ip = instrIp;
   }

   // The argument vector is made, and the texts of integer arguments written, only when
   // something reads them: a script function takes the arguments where they lie (and the
   // receiver of a method call is found by its id).
   S32 callArgc = S32(gStringStack.getArgumentCount()) + 1;
   const char** callArgv = nullptr;
   const S64* const argumentNumbers = gStringStack.getArgumentNumbers();
   auto writeArgumentTexts = [&] {
      if (!callArgv)
         gStringStack.getArguments(fnName, &callArgc, &callArgv, false);
   };

   // A method call makes its receiver the current object for the call. The caller's object is kept
   // (checked: the call may delete it) and only when it differs: a call that leaves the current
   // object as it is finds it as it was, or null if the call deleted it, because every nested call
   // restores what it changed. It is kept where the call waits for its callee, so a script callee
   // takes it as it is (this activation makes no other call meanwhile).
   CheckedObjectPtr& savedObject = r.call.savedObject;
   bool switchedObject = false;
   auto restoreCurrentObject = [&] {
      if (switchedObject)
      {
         gEvalState.currentObject = savedObject;
         savedObject.clear();
      }
   };
   SimObject* receiver = nullptr;
   if (callType == MethodCall)
   {
      if (callArgc > 1 && argumentNumbers[0] != StringStack::TextArgument && argumentNumbers[0] >= 0)
         receiver = Sim::findObjectByIdOnMainThread(SimObjectId(argumentNumbers[0]));
      else if (callArgc > 1 && argumentNumbers[0] == StringStack::TextArgument)
         // A receiver pushed as text (an id read from a field, an object's name) is read where it
         // lies; the argument vector is built only if something needs it.
         receiver = findReceiverOfText(gStringStack.getArgumentText(0));
      else
      {
         writeArgumentTexts();
         receiver = callArgc > 1 ? Sim::findObjectOnMainThread(callArgv[1]) : nullptr;
      }
      if (!receiver)
      {
         writeArgumentTexts();
         Con::warnTyped(ConsoleLogEntry::General, "%s: Unable to find object: '%s' attempting to call function '%s'",
                        r.block->describeIp(instrIp), callArgc > 1 ? callArgv[1] : "", fnName);
         return skipCall(ip);
      }
      if (receiver != gEvalState.currentObject.get())
      {
         savedObject = gEvalState.currentObject;
         gEvalState.currentObject = receiver;
         switchedObject = true;
      }
      Namespace* ns = receiver->getNamespace();
      entry = ns ? ns->lookup(fnName) : nullptr;
      // A script function with a body, found for an object that never hands calls to its parts:
      // the next call from this site on an object of the same namespace goes the short way.
      if (entry && entry->type == Namespace::Entry::ScriptFunctionType && entry->functionOffset && entry->code &&
          !receiver->routesMethodsToParts())
         rememberMethodSite(r.block, code, ip, ns, entry);
      // Objects built from parts (child components, behaviours) run a method their parts have on
      // the parts first; one that only a part has is then no unknown command.
      S32 route = 0;
      if (!r.noCalls && receiver->routesMethodsToParts() && receiver->routeMethodToComponents(fnName, route) &&
          route == -2)
      {
         // Each part is called with its own id in the receiver's place (Namespace::Entry::executeOn),
         // so a call whose only argument is the receiver needs no text written for it.
         const char* receiverOnly[] = {fnName, "", nullptr};
         bool receiverLives;
         if (callArgc == 2 && !callArgv)
            receiverLives = receiver->routeCallToComponents(callArgc, receiverOnly);
         else
         {
            writeArgumentTexts();
            receiverLives = receiver->routeCallToComponents(callArgc, callArgv);
         }
         if (receiverLives)
         {
            // The parts' calls reused the argument array: what needs it reads this frame's
            // arguments again (most often nothing does: the object lacks the method).
            callArgv = nullptr;
            ns = receiver->getNamespace();
            entry = ns ? ns->lookup(fnName) : nullptr;
         }
         if (!receiverLives || !entry)
         {
            ip = skipCall(ip);
            restoreCurrentObject();
            return ip;
         }
      }
   }
   else if (callType == ParentCall)
      entry = (r.thisNamespace && r.thisNamespace->parent) ? r.thisNamespace->parent->lookup(fnName) : nullptr;

   if (!entry || r.noCalls || entry->type < Namespace::Entry::ScriptFunctionType)
   {
      if (!r.noCalls)
      {
         Con::warnTyped(ConsoleLogEntry::General, "%s: Unknown command %s.", r.block->describeIp(instrIp), fnName);
         if (receiver)
            Con::warnTyped(ConsoleLogEntry::General, "  Object %s(%d) %s",
                           receiver->getName() ? receiver->getName() : "", S32(receiver->getId()),
                           namespaceChainText(receiver->getNamespace()));
      }
      ip = skipCall(ip);
      restoreCurrentObject();
      return ip;
   }

   bool overflow = false;
   if (entry->type == Namespace::Entry::ScriptFunctionType)
   {
      // The trace line shows the arguments' texts.
      if (gEvalState.tracing)
         writeArgumentTexts();
      // A declaration without a body runs nothing: its result is the empty text at once.
      if (!entry->functionOffset)
      {
         ColdRegisters::WaitingCall& call = r.call;
         call.storedIntoVariable = resultStoredIntoVariable(r.block, ip);
         call.resultWord = resultWordOf(r.block, ip);
         in.returnedNumber = false;
         call.instrIp = instrIp;
         call.ip = ip;
         call.switchedObject = switchedObject;
         return finishScriptCall(in, r, "");
      }
      return callScriptFunction(in, r, entry, fnName, U32(callArgc), callArgv, instrIp, ip, switchedObject,
                                resultStoredIntoVariable(r.block, ip));
   }
   else
   {
      writeArgumentTexts();
      const char* nsName = entry->nameSpace && entry->nameSpace->name ? entry->nameSpace->name : "";
      if (entry->toolsOnly)
      {
         Con::errorTyped(ConsoleLogEntry::Script,
                         "%s: %s::%s - attempting to call tools only function from outside of tools.",
                         r.block->describeIp(instrIp), nsName, fnName);
         ip = skipCall(ip);
      }
      else if ((entry->minArgs && callArgc < entry->minArgs) || (entry->maxArgs && callArgc > entry->maxArgs))
      {
         Con::warnTyped(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.",
                        r.block->describeIp(instrIp), nsName, fnName);
         Con::warnTyped(ConsoleLogEntry::Script, "%s: usage: %s", r.block->describeIp(instrIp),
                        entry->usage ? entry->usage : "");
         // The empty text, never whatever the stack held before the call.
         ip = skipCall(ip);
      }
      else
      {
         SimObject* object = gEvalState.currentObject;
         const U32 next = resultWordOf(r.block, ip);
         switch (entry->type)
         {
         case Namespace::Entry::StringCallbackType:
         {
            const char* result = entry->callback.stringCallback(object, callArgc, callArgv);
            gStringStack.popFrame();
            if (!result)
               gStringStack.setText("");
            else if (result == gStringStack.getText())
               gStringStack.setTextLength(U32(std::strlen(result)));
            else
               gStringStack.setText(result);
            ip += 3;
            break;
         }
         case Namespace::Entry::IntCallbackType:
         case Namespace::Entry::BoolCallbackType:
         {
            const S32 result = entry->type == Namespace::Entry::IntCallbackType
                                  ? entry->callback.intCallback(object, callArgc, callArgv)
                                  : (entry->callback.boolCallback(object, callArgc, callArgv) ? 1 : 0);
            gStringStack.popFrame();
            ip += 3;
            // A number the next instruction converts anyway goes straight to its stack.
            if (next == TextToInt)
            {
               ip++;
               overflow = !pushInt(in, S64(result));
            }
            else if (next == TextToFloat)
            {
               ip++;
               overflow = !pushFloat(in, F64(result));
            }
            else if (next == TextToNone)
               ip++;
            else
               gStringStack.setInt(result);
            break;
         }
         case Namespace::Entry::FloatCallbackType:
         {
            const F64 result = entry->callback.floatCallback(object, callArgc, callArgv);
            gStringStack.popFrame();
            ip += 3;
            if (next == TextToInt)
            {
               ip++;
               overflow = !pushInt(in, truncateToS64(result));
            }
            else if (next == TextToFloat)
            {
               ip++;
               overflow = !pushFloat(in, result);
            }
            else if (next == TextToNone)
               ip++;
            else
               gStringStack.setFloat(result);
            break;
         }
         case Namespace::Entry::VoidCallbackType:
         default:
         {
            if (entry->type == Namespace::Entry::VoidCallbackType)
               entry->callback.voidCallback(object, callArgc, callArgv);
            gStringStack.popFrame();
            if (next != TextToNone)
               Con::warnTyped(ConsoleLogEntry::General, "%s: Call to %s in %s uses result of void function call.",
                              r.block->describeIp(instrIp), fnName, r.functionName ? r.functionName : "");
            gStringStack.setText("");
            ip += 3;
            break;
         }
         }
      }
   }
   restoreCurrentObject();
   if (overflow)
      return ExitOverflow;
   return in.unwinding ? ExitUnwind : ip;
}

/// A breakpoint word: lets the remote debugger hold the script at its line, then answers the
/// instruction it hides (a hidden breakpoint would stop there for ever: it answers an invalid
/// word instead, which ends the activation).
[[gnu::noinline]] U32 execBreakpoint(CodeBlock* block, U32 instrIp)
{
   if (VariableTable* frame = gEvalState.innermostFrame())
   {
      frame->code = block;
      frame->ip = instrIp;
   }
   U32 line = 0, hidden = InvalidOpcode;
   block->lineAtIp(instrIp, line, hidden);
   // The debugger may hold the script here; then the hidden instruction runs.
   if (ScriptDebugger* debugger = ScriptDebugger::registered(); line && debugger)
      debugger->executionStopped(block, line);
   return hidden == Breakpoint ? InvalidOpcode : hidden;
}
} // namespace

// The instruction families whose bodies take more than a line, inlined into the dispatch loop.
#include "script/fieldOps.h"
#include "script/variableOps.h"
#include "script/arrayElementOps.h"
namespace
{
using ArrayElementOps::selectArrayVariable;
using ArrayElementOps::selectElementAfterIndex;
}
#include "script/conversionOps.h"
#include "script/callOps.h"

//------------------------------------------------------------------------------------------------

/// Calls X(name) for every instruction, in opcode order (the dispatch table lists them all).
#define FOR_EACH_INSTRUCTION(X) \
   X(DeclareFunction) \
   X(CreateObject) \
   X(AddObject) \
   X(EndObject) \
   X(JumpIfFloatZero) \
   X(JumpIfIntZero) \
   X(JumpIfFloatNonZero) \
   X(JumpIfIntNonZero) \
   X(JumpIfIntZeroKeep) \
   X(JumpIfIntNonZeroKeep) \
   X(Jump) \
   X(Return) \
   X(CompareEqual) \
   X(CompareGreater) \
   X(CompareGreaterEqual) \
   X(CompareLess) \
   X(CompareLessEqual) \
   X(CompareNotEqual) \
   X(BitXor) \
   X(Modulo) \
   X(BitAnd) \
   X(BitOr) \
   X(LogicalNot) \
   X(LogicalNotFloat) \
   X(Complement) \
   X(ShiftRight) \
   X(ShiftLeft) \
   X(LogicalAnd) \
   X(LogicalOr) \
   X(Add) \
   X(Subtract) \
   X(Multiply) \
   X(Divide) \
   X(Negate) \
   X(SelectVariable) \
   X(SelectVariableCreate) \
   X(SelectArrayVariable) \
   X(SelectArrayVariableCreate) \
   X(LoadVariableInt) \
   X(LoadVariableFloat) \
   X(LoadVariableText) \
   X(StoreVariableInt) \
   X(StoreVariableFloat) \
   X(StoreVariableText) \
   X(SelectObject) \
   X(SelectNewObject) \
   X(FindInternalChild) \
   X(SelectField) \
   X(SelectFieldIndex) \
   X(LoadFieldInt) \
   X(LoadFieldFloat) \
   X(LoadFieldText) \
   X(StoreFieldInt) \
   X(StoreFieldFloat) \
   X(StoreFieldText) \
   X(TextToInt) \
   X(TextToFloat) \
   X(TextToNone) \
   X(FloatToInt) \
   X(FloatToText) \
   X(FloatToNone) \
   X(IntToFloat) \
   X(IntToText) \
   X(IntToNone) \
   X(LoadImmediateInt) \
   X(LoadImmediateFloat) \
   X(TagToText) \
   X(LoadImmediateText) \
   X(DocText) \
   X(LoadIdentifier) \
   X(CallResolve) \
   X(Call) \
   X(AdvanceText) \
   X(AdvanceTextChar) \
   X(AdvanceTextComma) \
   X(AdvanceTextNul) \
   X(RewindText) \
   X(TerminateRewindText) \
   X(CompareText) \
   X(PushArgument) \
   X(PushArgumentFrame) \
   X(Breakpoint)

/// The same for every superinstruction (script/instructionRewrite.h).
#define FOR_EACH_SUPERINSTRUCTION(X) \
   X(StepFloat) \
   X(CompareFloatAndJump) \
   X(CompareTextAndJump) \
   X(LoadObjectField) \
   X(FloatOperationWithConstant) \
   X(IntOperationWithConstant) \
   X(LoadFloatVariable) \
   X(LoadIntVariable) \
   X(StoreFloatVariable) \
   X(StoreIntVariable) \
   X(PushIntegerArgument) \
   X(IntArgument) \
   X(FloatArgument) \
   X(VariableArgument) \
   X(ReturnInt) \
   X(ReturnFloat) \
   X(ReturnVariable) \
   X(SelectArrayElement) \
   X(FloatOperationWithVariable) \
   X(CompareVariableAndJump) \
   X(CompareWithVariable) \
   X(CompareFloatWithConstant) \
   X(IntOperationAfterTruncate) \
   X(StoreTextConstant) \
   X(StoreNumberIntoObjectField) \
   X(CopyVariable) \
   X(NumberIntoElement) \
   X(FloatOperationArgument) \
   X(FloatOperationReturn) \
   X(IntegerIndexElement) \
   X(CompareVariableWithKeptText) \
   X(CompareVariableWithConstantText) \
   X(SelectObjectOfVariable) \
   X(IntElementIndex) \
   X(FloatElementIndex) \
   X(VariableIndexElement)

namespace
{
/// One activation: the top-level code of a file or evaluated text, or one script function call.
/// A script function called from script gets its activation in the same dispatch loop as its
/// caller (which keeps its registers here meanwhile); native code, callbacks and `eval` that run
/// script enter `exec`, which runs an activation and those it calls until it has left.
struct Activation
{
   ColdRegisters cold;
   /// The activation whose call made this one; null for one `exec` entered.
   Activation* caller = nullptr;
   /// The code words the loop runs (the second form when there is one) and the constant tables.
   const CodeWord* code = nullptr;
   const char* curStrings = nullptr;
   const F64* curFloats = nullptr;
   /// Where the code goes on when a call it made has returned.
   U32 resumeIp = 0;
   /// The caller reads the result as a number (see `Interpreter::callerTakesNumber`).
   bool callerTakesNumber = false;
   /// A function call (not top-level code): its trace shows Entering and Leaving.
   bool isFunctionCall = false;
   bool pushedFrame = false;
   bool debuggerFollowsFrame = false;
   const char* packageName = nullptr;
   CodeBlock* previousBlock = nullptr;
   // Where this activation found the stacks; it leaves them there.
   U32 intTopAtEntry = 0;
   U32 floatTopAtEntry = 0;
   StringStack::Mark stringMarkAtEntry{};
};

/// Defines argument i of the function whose declaration's name operand is at nameIp in the frame
/// just entered: argv[i + 1] from native code (argv given), else what the call site pushed (the
/// integer number, or its text). Out of line for what a script call rarely passes (a text, a
/// parameter without a slot, which is filed by name).
[[gnu::noinline]] void defineArgument(VariableTable* frame, CodeBlock* block, U32 nameIp, U32 i, S64 number,
                                      const char* const* argv)
{
   const U32 slot = block->variableSlots[nameIp + 6 + i];
   Variable* argument = slot ? frame->defineSlot(slot - 1) : frame->add(nameOperand(block->code[nameIp + 6 + i]));
   if (argv)
      argument->assignText(argv[i + 1]);
   else if (number != StringStack::TextArgument)
      argument->assignInt(S32(number));
   else
      argument->assignText(gStringStack.getArgumentText(i));
}

/// The activation records, one per depth, made at the first activation at that depth and kept
/// for the next ones, so that a call allocates nothing.
std::unique_ptr<Activation> gActivations[MaxCallDepth];

/// Starts an activation of block at ip (a function's name operand for a function call, a
/// position of top-level code otherwise); null when none may run (the script is being stopped or
/// the call depth is exhausted), in which case the result is the empty text. `callerTakesNumber`:
/// the call site reads the result as a number at once (see `Interpreter::returnedNumber`).
/// argc and argv are those of a call from native code; a call site's arguments (`CallSite`) are
/// counted in the string stack's innermost frame, and argv is only their texts when given.
/// Inline in each of its few callers: a call from script passes most of its operands as constants,
/// which take their branches out of the path every call runs.
[[gnu::always_inline]] inline Activation* enterActivation(Interpreter& in, CodeBlock* block, U32 ip,
                                                          const char* functionName, Namespace* thisNamespace,
                                                          U32 argc, const char** argv, ArgumentSource source,
                                                          bool callerTakesNumber, bool noCalls,
                                                          const char* packageName, S32 setFrame)
{
   // A stopped script runs nothing more until its outermost activation has left.
   if (in.unwinding)
      return nullptr;
   if (in.execDepth >= MaxCallDepth)
   {
      Con::errorTyped(ConsoleLogEntry::Script,
                      "CodeBlock::exec - script call depth limit of %u reached calling %s; the script is stopped.",
                      MaxCallDepth, functionName ? functionName : "<code>");
      printLimitBacktrace();
      in.unwinding = true;
      return nullptr;
   }
   std::unique_ptr<Activation>& record = gActivations[in.execDepth];
   if (!record) [[unlikely]]
      record = std::make_unique<Activation>();
   Activation& a = *record;
   in.execDepth++;

   block->retain();
   // Prepared on its first run (and again only when the rewrite switch changed meanwhile).
   bool hasSecondForm = block->rewritten.words.size() == block->codeSize;
   if (block->variableSlots.size() != block->codeSize || (!hasSecondForm && instructionRewriteEnabled())) [[unlikely]]
   {
      block->prepareToRun();
      hasSecondForm = block->rewritten.words.size() == block->codeSize;
   }
   const U32* const slotOf = block->variableSlots.data();
   Variable* localSlots = nullptr;
   VariableTable* localFrame = nullptr;
   gStringStack.clearFunctionOffset();

   a.caller = nullptr;
   a.callerTakesNumber = callerTakesNumber;
   a.isFunctionCall = source != ArgumentSource::None;
   a.packageName = packageName;
   a.intTopAtEntry = in.intTop;
   a.floatTopAtEntry = in.floatTop;
   a.stringMarkAtEntry = gStringStack.mark();
   a.pushedFrame = false;

   if (a.isFunctionCall)
   {
      // ip is at the declaration's name operand: name, namespace, package, hasBody, end, argc, names.
      const U32 declaredArgs = U32(block->code[ip + 5]);
      functionName = nameOperand(block->code[ip]);
      // Numbers pushed as arguments by a script call site, which are counted where they lie;
      // native callers pass texts only.
      U32 usedArgs = argc > 0 ? argc - 1 : 0;
      const S64* const argumentNumbers =
         source == ArgumentSource::CallSite ? gStringStack.getArgumentNumbers(usedArgs) : nullptr;
      if (usedArgs > declaredArgs)
         usedArgs = declaredArgs;
      if (gEvalState.tracing) [[unlikely]]
      {
         if (!argv)
         {
            S32 allArgc;
            gStringStack.getArguments(functionName, &allArgc, &argv, false);
         }
         printTraceLine(true, packageName, thisNamespace, functionName, usedArgs, argv, nullptr);
      }
      gEvalState.pushFrame(functionName, thisNamespace);
      a.pushedFrame = true;
      VariableTable* frame = gEvalState.innermostFrame();
      localFrame = frame;
      localSlots = frame->prepareSlots(slotOf[ip], block->localNames.data() + slotOf[ip + 1]);
      const U32* const argumentSlots = slotOf + ip + 6;
      if (source == ArgumentSource::CallSite)
         for (U32 i = 0; i < usedArgs; i++)
         {
            // An integer argument is stored as one, its slot defined and filled in one step; its
            // text is the "%d" the caller pushed.
            const S64 number = argumentNumbers[i];
            const U32 slot = argumentSlots[i];
            if (number != StringStack::TextArgument && slot) [[likely]]
               frame->defineSlotWithInt(slot - 1, S32(number));
            else
               defineArgument(frame, block, ip, i, number, nullptr);
         }
      else
         for (U32 i = 0; i < usedArgs; i++)
         {
            // Native code's texts (a callback, a behaviour's method): in line, as common there.
            if (const U32 slot = argumentSlots[i]) [[likely]]
               frame->defineSlot(slot - 1)->assignText(argv[i + 1]);
            else
               defineArgument(frame, block, ip, i, StringStack::TextArgument, argv);
         }
      ip = ip + 6 + declaredArgs;
      a.curStrings = block->functionStrings;
      a.curFloats = block->functionFloats;
   }
   else
   {
      a.curStrings = block->globalStrings;
      a.curFloats = block->globalFloats;
      if (setFrame < 0)
      {
         gEvalState.pushFrame(nullptr, nullptr);
         a.pushedFrame = true;
      }
      else if (!gEvalState.stack.empty())
      {
         S32 index = S32(gEvalState.stack.size()) - 1 - setFrame;
         gEvalState.pushSharedFrame(U32(index < 0 ? 0 : index));
         a.pushedFrame = true;
      }
   }
   a.resumeIp = ip;

   // An attached debugger follows the call depth to step over and out of calls.
   a.debuggerFollowsFrame = setFrame < 0 && ScriptDebugger::attached();
   if (a.debuggerFollowsFrame)
      ScriptDebugger::attached()->pushStackFrame();

   a.previousBlock = CodeBlock::smCurrentCodeBlock;
   CodeBlock::smCurrentCodeBlock = block;
   if (block->name && a.previousBlock != block)
   {
      Con::setVariable("$Con::File", block->name);
      Con::setVariable("$Con::Root", block->root ? block->root : "");
   }

   a.cold.reset(block, VariableRegisters{ slotOf, block->globalVariables.data(), localSlots, localFrame },
                functionName, thisNamespace, noCalls);
   // The rewritten words when there are any; the out-of-line instructions read operands (and
   // patch call sites) in the plain code, which the rewrite left as it was.
   a.code = hasSecondForm ? block->rewritten.words.data() : block->code;
   return &a;
}

/// Ends an activation: the stacks as it found them (the result text stays at the top), its
/// variable frame gone, the running block and its trace line as before it. Answers the result.
const char* leaveActivation(Interpreter& in, Activation& a)
{
   // Compiled code leaves the numeric stacks balanced; restoring them also keeps a faulty code
   // stream from leaking entries into the caller.
   in.intTop = a.intTopAtEntry;
   in.floatTop = a.floatTopAtEntry;
   if (gStringStack.getFrameCount() != a.stringMarkAtEntry.frameCount)
   {
      // Unbalanced text frames (only after a fault): keep the result, drop the rest.
      gStringStack.restore(a.stringMarkAtEntry);
   }

   if (a.debuggerFollowsFrame && ScriptDebugger::registered())
      ScriptDebugger::registered()->popStackFrame();
   if (a.pushedFrame)
      gEvalState.popFrame();
   if (a.isFunctionCall && gEvalState.tracing)
      printTraceLine(false, a.packageName, a.cold.thisNamespace, a.cold.functionName, 0, nullptr,
                     gStringStack.getText());

   CodeBlock* const block = a.cold.block;
   CodeBlock::smCurrentCodeBlock = a.previousBlock;
   if (a.previousBlock && a.previousBlock != block && a.previousBlock->name)
   {
      Con::setVariable("$Con::File", a.previousBlock->name);
      Con::setVariable("$Con::Root", a.previousBlock->root ? a.previousBlock->root : "");
   }
   // Objects still being built are no longer watched by this record.
   a.cold.pending.clear();

   in.execDepth--;
   if (in.execDepth == 0)
   {
      in.unwinding = false;
      // No call is running any more, so no argument vector can point into an outgrown buffer;
      // the result lies in the current one.
      gStringStack.releaseRetiredBuffers();
   }
   block->release();
   return gStringStack.getText();
}

const char* runActivations(Interpreter& in, Activation* act);
} // namespace

void CodeBlock::prepareToRun()
{
   if (variableSlots.size() != codeSize)
      buildVariableSlots();
   // A block compiled from text gets its second form before its first run, one loaded from a
   // file when it was read.
   if (rewritten.words.size() != codeSize && instructionRewriteEnabled())
      rewriteInstructions();
}

const char* CodeBlock::exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc,
                            const char** argv, bool noCalls, const char* packageName, S32 setFrame)
{
   AssertFatal(Con::isMainThread(), "CodeBlock::exec - script runs on the main thread only");
   // The main thread's interpreter; everything below receives it rather than reading the global.
   Interpreter& in = gInterpreter;
   Activation* const activation =
      enterActivation(in, this, ip, functionName, thisNamespace, argc, argv,
                      argv ? ArgumentSource::Texts : ArgumentSource::None, false, noCalls, packageName, setFrame);
   return activation ? runActivations(in, activation) : "";
}

const char* CodeBlock::execMethod(U32 ip, const char* functionName, Namespace* thisNamespace, SimObjectId receiverId,
                                  U32 argc, const char** argv, const char* packageName)
{
   AssertFatal(Con::isMainThread(), "CodeBlock::execMethod - script runs on the main thread only");
   Interpreter& in = gInterpreter;
   // The arguments go into a frame of their own as a script call site pushes them: the receiver
   // as its number, which the callee stores as it is, the others as texts.
   gStringStack.pushFrame();
   gStringStack.pushIntArgument(S32(receiverId));
   for (U32 i = 2; i < argc; i++)
   {
      gStringStack.setText(argv[i]);
      gStringStack.pushArgument();
   }
   Activation* const activation = enterActivation(in, this, ip, functionName, thisNamespace, argc, nullptr,
                                                  ArgumentSource::CallSite, false, false, packageName, -1);
   const char* const result = activation ? runActivations(in, activation) : "";
   // The result lies above the frame's start, which the next text written overwrites, as it
   // would overwrite a result left at the top.
   gStringStack.popFrame();
   return result;
}

namespace
{
// The loop's shorthand: macros that name its locals (undefined after it).
#include "script/dispatchLoopMacros.h"

/// The dispatch loop: runs the activation `exec` entered and every script call it makes, each in
/// an activation of its own, until the first has left; answers its result.
const char* runActivations(Interpreter& in, Activation* act)
{
   // The registers of the running activation; a call or a return loads them from its record.
   CodeBlock* block;
   const CodeWord* code;
   const char* curStrings;
   const F64* curFloats;
   // Read where the activation keeps them: copying them on every call and return costs more
   // than the one load each use takes.
   const VariableRegisters* variables;
   ColdRegisters* cold;
   U32 ip;
   LOAD_ACTIVATION();
   U32 exitCode = 0;
   U32 iTop = in.intTop;
   U32 fTop = in.floatTop;
   S64* const IS = in.intStack;
   F64* const FS = in.floatStack;

   // The table the dispatch jumps through: every instruction's label, and the default for any
   // other word (the loader lets no other word be run; the mask only keeps a read inside the table).
   static void* dispatchTable[DispatchTableSize];
   if (!dispatchTable[0]) [[unlikely]]
      FILL_DISPATCH_TABLE();

resume:
   for (;;)
   {
      U32 instr = U32(code[ip++]);
      // Straight to the instruction's code, without the switch's range check and offset table;
      // jumps back into the dispatch (after a breakpoint) go through the switch.
      goto *dispatchTable[instr & (DispatchTableSize - 1)];
   dispatch:
      switch (instr)
      {
      INSTRUCTION(DeclareFunction): RUN_COLD(execDeclareFunction(*cold, ip)); break;
      INSTRUCTION(CreateObject): RUN_COLD(execCreateObject(in, *cold, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(AddObject): RUN_COLD(execAddObject(in, *cold, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(EndObject):
         if (!cold->pending.empty())
            cold->pending.pop_back();
         if (U32(code[ip++]) != 1)
            iTop--;
         break;

      INSTRUCTION(JumpIfFloatZero): JUMP_IF(FLOAT_AT(fTop--) == 0.0); break;
      INSTRUCTION(JumpIfIntZero): JUMP_IF(INT_AT(iTop--) == 0); break;
      INSTRUCTION(JumpIfFloatNonZero): JUMP_IF(FLOAT_AT(fTop--) != 0.0); break;
      INSTRUCTION(JumpIfIntNonZero): JUMP_IF(INT_AT(iTop--) != 0); break;
      INSTRUCTION(JumpIfIntZeroKeep): JUMP_KEEPING_IF(INT_AT(iTop) == 0); break;
      INSTRUCTION(JumpIfIntNonZeroKeep): JUMP_KEEPING_IF(INT_AT(iTop) != 0); break;
      INSTRUCTION(Jump): ip = U32(code[ip]); break;

      INSTRUCTION(Return):
         goto execFinished;

      INSTRUCTION(CompareEqual): FLOAT_COMPARE(l == r); break;
      INSTRUCTION(CompareGreater): FLOAT_COMPARE(l > r); break;
      INSTRUCTION(CompareGreaterEqual): FLOAT_COMPARE(l >= r); break;
      INSTRUCTION(CompareLess): FLOAT_COMPARE(l < r); break;
      INSTRUCTION(CompareLessEqual): FLOAT_COMPARE(l <= r); break;
      INSTRUCTION(CompareNotEqual): FLOAT_COMPARE(l != r); break;

      INSTRUCTION(BitXor): INT_BINARY(l ^ r); break;
      INSTRUCTION(Modulo): INT_BINARY(moduloOf(l, r)); break;
      INSTRUCTION(BitAnd): INT_BINARY(l & r); break;
      INSTRUCTION(BitOr): INT_BINARY(l | r); break;
      INSTRUCTION(LogicalNot): INT_AT(iTop) = INT_AT(iTop) == 0 ? 1 : 0; break;
      INSTRUCTION(LogicalNotFloat): INT_PUSH(FLOAT_AT(fTop--) == 0.0 ? 1 : 0); break;
      INSTRUCTION(Complement): INT_AT(iTop) = ~INT_AT(iTop); break;
      INSTRUCTION(ShiftRight): INT_BINARY(shiftedRight(l, r)); break;
      INSTRUCTION(ShiftLeft): INT_BINARY(shiftedLeft(l, r)); break;
      INSTRUCTION(LogicalAnd): INT_BINARY((l && r) ? 1 : 0); break;
      INSTRUCTION(LogicalOr): INT_BINARY((l || r) ? 1 : 0); break;

      INSTRUCTION(Add): FLOAT_BINARY(l + r); break;
      INSTRUCTION(Subtract): FLOAT_BINARY(l - r); break;
      INSTRUCTION(Multiply): FLOAT_BINARY(l * r); break;
      INSTRUCTION(Divide): FLOAT_BINARY(l / r); break;
      INSTRUCTION(Negate): FLOAT_AT(fTop) = -FLOAT_AT(fTop); break;

      INSTRUCTION(SelectVariable):
      INSTRUCTION(SelectVariableCreate):
         selectVariableAt(instr, INSTRUCTION_IP, code, *variables);
         ip++;
         FORGET_REGISTERS();
         break;
      INSTRUCTION(SelectArrayVariable):
      INSTRUCTION(SelectArrayVariableCreate):
         selectArrayVariable(*cold, instr == SelectArrayVariableCreate);
         FORGET_REGISTERS();
         break;

      INSTRUCTION(LoadVariableInt): INT_PUSH(S64(gEvalState.getIntVariable())); break;
      INSTRUCTION(LoadVariableFloat): FLOAT_PUSH(F64(gEvalState.getFloatVariable())); break;
      INSTRUCTION(LoadVariableText): setTextOf(gEvalState.currentVariable); break;
      INSTRUCTION(StoreVariableInt): gEvalState.setIntVariable(S32(INT_AT(iTop))); break;
      INSTRUCTION(StoreVariableFloat): gEvalState.setFloatVariable(F32(FLOAT_AT(fTop))); break;
      INSTRUCTION(StoreVariableText): storeVariableText(*cold, INSTRUCTION_IP); break;

      INSTRUCTION(SelectObject): selectObjectNamed(*cold, gStringStack.getText()); break;
      INSTRUCTION(SelectNewObject):
         cold->curObject.select(cold->pending.empty() ? nullptr : cold->pending.back().object.get(), 0);
         cold->holdRegisters();
         break;
      INSTRUCTION(FindInternalChild): RUN_COLD(execFindInternalChild(in, *cold, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(SelectField): selectField(in, *cold, nameOperand(code[ip]), ip); ip++; break;
      INSTRUCTION(SelectFieldIndex): selectFieldIndex(in, gStringStack.getText()); break;

      INSTRUCTION(LoadFieldInt):
      INSTRUCTION(LoadFieldFloat):
      INSTRUCTION(LoadFieldText):
         RUN_COLD(execLoadField(in, *cold, instr, ip));
         break;
      INSTRUCTION(StoreFieldInt):
      INSTRUCTION(StoreFieldFloat):
      INSTRUCTION(StoreFieldText):
         RUN_COLD(execStoreField(in, *cold, instr, INSTRUCTION_IP, ip));
         break;

      INSTRUCTION(TextToInt): INT_PUSH(S64(textToS32(gStringStack.getText()))); break;
      INSTRUCTION(TextToFloat): FLOAT_PUSH(textToF64(gStringStack.getText())); break;
      INSTRUCTION(TextToNone): break;
      INSTRUCTION(FloatToInt): INT_PUSH(truncateToS64(FLOAT_AT(fTop--))); break;
      INSTRUCTION(FloatToText): gStringStack.setFloat(FLOAT_AT(fTop--)); break;
      INSTRUCTION(FloatToNone): fTop--; break;
      INSTRUCTION(IntToFloat): FLOAT_PUSH(F64(INT_AT(iTop--))); break;
      INSTRUCTION(IntToText): gStringStack.setInt(S32(INT_AT(iTop--))); break;
      INSTRUCTION(IntToNone): iTop--; break;

      INSTRUCTION(LoadImmediateInt): INT_PUSH(S64(U32(code[ip++]))); break;
      INSTRUCTION(LoadImmediateFloat): FLOAT_PUSH(curFloats[U32(code[ip++])]); break;
      INSTRUCTION(TagToText): RUN_COLD(execTagToText(block, curStrings, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(LoadImmediateText): gStringStack.setText(curStrings + U32(code[ip++])); break;
      INSTRUCTION(DocText):
         cold->docs.record(curStrings + U32(code[ip++]));
         cold->holdRegisters();
         break;
      INSTRUCTION(LoadIdentifier):
         ip = ArrayElementOps::loadIdentifier(*cold, code, INSTRUCTION_IP, ip, *variables);
         break;

      INSTRUCTION(CallResolve):
      INSTRUCTION(Call):
         if (const Namespace::Entry* const callee = resolvedScriptCallee(*cold, INSTRUCTION_IP, ip);
             callee || isKeptMethodSite(*cold, ip)) [[likely]]
         {
            // Straight into the callee's activation, without the cold exit's tests: a resolved
            // function call in line, a method call at a site that found its function before
            // out of line.
            SYNC_OUT();
            ip = callee ? execScriptCall(in, *cold, callee, INSTRUCTION_IP, ip)
                        : execMethodCall(in, *cold, instr, INSTRUCTION_IP, ip);
            if (ip == ExitScriptCall) [[likely]]
               goto callScript;
            SYNC_IN();
            if (ip >= FirstExit) [[unlikely]]
            {
               exitCode = ip;
               goto coldExit;
            }
         }
         else
            RUN_COLD(execCallGeneral(in, *cold, instr, INSTRUCTION_IP, ip));
         break;

      INSTRUCTION(AdvanceText): gStringStack.advance(); break;
      INSTRUCTION(AdvanceTextChar): gStringStack.advanceChar(char(U32(code[ip++]))); break;
      INSTRUCTION(AdvanceTextComma): gStringStack.advanceChar('_'); break;
      INSTRUCTION(AdvanceTextNul): gStringStack.advanceChar(0); break;
      INSTRUCTION(RewindText): gStringStack.rewind(); break;
      INSTRUCTION(TerminateRewindText): gStringStack.rewindTerminate(); break;
      INSTRUCTION(CompareText): INT_PUSH(gStringStack.compare() ? 1 : 0); break;
      INSTRUCTION(PushArgument):
         gStringStack.pushArgument();
         break;
      INSTRUCTION(PushArgumentFrame):
         gStringStack.pushFrame();
         break;

      // ---- superinstructions (script/instructionRewrite.h): each does what its plain words do,
      // with the operands the rewrite read into its record.
      SUPER(StepFloat):
      {
         SELECT_STEP_VARIABLE(step, variable);
         stepFloatVariable(step, variable);
         ip = step.next;
         break;
      }
      SUPER(CompareFloatAndJump):
      {
         SELECT_STEP_VARIABLE(step, variable);
         ip = branchAfter(step, compareFloats(step.operation, floatValueOf(variable), step.floatConstant));
         break;
      }
      SUPER(CompareTextAndJump):
      {
         SELECT_STEP_VARIABLE(step, variable);
         ip = compareTextAndJump(step);
         break;
      }
      SUPER(LoadObjectField):
      {
         SELECT_STEP_VARIABLE(step, variable);
         S32 integer;
         if (!loadObjectFieldInteger(in, *cold, step, ip, integer))
            break; // on at the words that read the field
         if (step.operation == LoadFieldInt)
            INT_PUSH(S64(integer));
         else
            FLOAT_PUSH(F64(integer));
         ip = step.next + 1;
         break;
      }
      SUPER(FloatOperationWithConstant):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 result = floatOperation(step.operation, floatValueOf(variable), step.floatConstant);
         FLOAT_PUSH(result);
         ip = step.next;
         break;
      }
      SUPER(IntOperationWithConstant):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const S64 result = intOperation(step.operation, intValueOf(variable), step.intConstant);
         INT_PUSH(result);
         ip = step.next;
         break;
      }
      SUPER(LoadFloatVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 value = floatValueOf(variable);
         FLOAT_PUSH(value);
         ip = step.next;
         break;
      }
      SUPER(LoadIntVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const S64 value = intValueOf(variable);
         INT_PUSH(value);
         ip = step.next;
         break;
      }
      SUPER(StoreFloatVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         if (variable)
            variable->assignFloat(F32(FLOAT_AT(fTop)));
         fTop -= step.drops;
         ip = step.next;
         break;
      }
      SUPER(StoreIntVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         if (variable)
            variable->assignInt(S32(INT_AT(iTop)));
         iTop -= step.drops;
         ip = step.next;
         break;
      }
      SUPER(SelectArrayElement):
      {
         const ElementStep& step = block->rewritten.elementOf(code[INSTRUCTION_IP]);
         if (!ArrayElementOps::selectArrayElement(in, step, *variables))
         {
            // The plain words, from the array's name on.
            ip = ArrayElementOps::loadIdentifier(*cold, code, INSTRUCTION_IP, ip, *variables);
            break;
         }
         // The array name register is left as it was: it is only a hint, checked against the
         // kept text by the words that use it, and those that follow an element of this shape
         // belong to an array named before it (`$a[$b[%i] + 1]`), whose name it still holds.
         FORGET_REGISTERS();
         ip = ArrayElementOps::wordsAfterElement(*cold, step, block->rewritten, code, *variables, IS, FS, iTop, fTop);
         if (!ip) [[unlikely]]
         {
            ip = step.next + 1;
            goto valueStackOverflow;
         }
         break;
      }
      SUPER(FloatOperationWithVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         FLOAT_AT(fTop) = floatOperation(step.operation, floatValueOf(variable), FLOAT_AT(fTop));
         ip = step.next;
         break;
      }
      SUPER(CompareVariableAndJump):
      {
         SELECT_STEP_VARIABLE(step, variable);
         ip = branchAfter(step, compareFloats(step.operation, floatValueOf(variable), FLOAT_AT(fTop--)));
         break;
      }
      SUPER(CompareWithVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const bool holds = compareFloats(step.operation, floatValueOf(variable), FLOAT_AT(fTop--));
         INT_PUSH(holds ? 1 : 0);
         ip = step.next;
         break;
      }
      SUPER(CompareFloatWithConstant):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const bool holds = compareFloats(step.operation, floatValueOf(variable), step.floatConstant);
         INT_PUSH(holds ? 1 : 0);
         ip = step.next;
         break;
      }
      SUPER(IntOperationAfterTruncate):
      {
         const FusedStep& step = STEP_RECORD();
         const S64 left = truncateToS64(FLOAT_AT(fTop--));
         INT_AT(iTop) = intOperation(step.operation, left, INT_AT(iTop));
         ip = step.next;
         break;
      }
      SUPER(StoreTextConstant):
      {
         SELECT_STEP_VARIABLE(step, variable);
         storeTextConstant(step);
         ip = step.next;
         break;
      }
      SUPER(StoreNumberIntoObjectField):
      {
         const FusedStep& step = STEP_RECORD();
         const F64 value = FLOAT_AT(fTop--);
         if (storeNumberIntoObjectField(in, *cold, step, value, *variables))
         {
            ip = step.next;
            break;
         }
         // The number's text, then the plain words of the store, or the store word alone when
         // the object and the field are the ones selected already.
         gStringStack.setFloat(value);
         if (prepareIntegerFieldStore(in, *cold, step, value, *variables))
            RUN_COLD(execStoreField(in, *cold, StoreFieldText, step.next - 1, step.next));
         break;
      }
      SUPER(CopyVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         ip = copyVariable(*cold, step, code, *variables);
         break;
      }
      SUPER(NumberIntoElement):
      {
         SELECT_STEP_VARIABLE(step, variable);
         // The element's words run next, then the store takes the number; anything else runs
         // the plain words from the text load on.
         ip = ArrayElementOps::loadNumberForStore(*cold, variable, step.target) ? step.next
                                                                                                : step.selectIp + 2;
         break;
      }
      SUPER(IntegerIndexElement):
      {
         const FusedStep& step = STEP_RECORD();
         ArrayElementOps::selectElementByIntegerIndex(in, *cold, step, S32(INT_AT(iTop--)));
         FORGET_REGISTERS();
         ip = step.next;
         break;
      }
      // Arguments and results that travel as numbers (script/callOps.h).
      SUPER(IntArgument): gStringStack.pushIntArgument(S32(INT_AT(iTop--))); ip = STEP_RECORD().next; break;
      SUPER(FloatArgument): CallOps::pushFloatArgument(FLOAT_AT(fTop--)); ip = STEP_RECORD().next; break;
      SUPER(VariableArgument):
         CallOps::pushVariableArgument(gEvalState.currentVariable);
         ip = STEP_RECORD().next;
         break;
      SUPER(PushIntegerArgument): // a constant that is exactly an integer's "%d" text
         gStringStack.pushIntArgument(S32(STEP_RECORD().intConstant));
         ip = STEP_RECORD().next;
         break;
      SUPER(ReturnInt): CallOps::returnInteger(in, act->callerTakesNumber, S32(INT_AT(iTop--))); goto execFinished;
      SUPER(ReturnFloat): CallOps::returnFloat(in, act->callerTakesNumber, FLOAT_AT(fTop--)); goto execFinished;
      SUPER(FloatOperationArgument):
      {
         SELECT_STEP_VARIABLE(step, variable);
         S32 whole;
         if (CallOps::wholeOperationResult(step, variable, whole))
            gStringStack.pushIntArgument(whole);
         else
            CallOps::pushFloatArgument(floatOperation(step.operation, floatValueOf(variable), step.floatConstant));
         ip = step.next;
         break;
      }
      SUPER(FloatOperationReturn):
      {
         SELECT_STEP_VARIABLE(step, variable);
         S32 whole;
         if (CallOps::wholeOperationResult(step, variable, whole))
            CallOps::returnInteger(in, act->callerTakesNumber, whole);
         else
            CallOps::returnFloat(in, act->callerTakesNumber,
                                 floatOperation(step.operation, floatValueOf(variable), step.floatConstant));
         goto execFinished;
      }
      SUPER(ReturnVariable):
         CallOps::returnVariable(in, act->callerTakesNumber, gEvalState.currentVariable);
         goto execFinished;
      SUPER(CompareVariableWithKeptText):
      SUPER(CompareVariableWithConstantText):
      {
         const FusedStep& step = STEP_RECORD();
         const S32 equal = compareVariableText(gEvalState.currentVariable, step,
                                               U32(code[INSTRUCTION_IP]) == CompareVariableWithConstantText);
         if (equal >= 0)
         {
            INT_PUSH(equal);
            ip = step.next;
         }
         break;
      }
      SUPER(SelectObjectOfVariable):
         if (selectObjectOfVariableId(*cold, gEvalState.currentVariable))
            ip = STEP_RECORD().next;
         break;
      SUPER(IntElementIndex): ip = intElementIndex(in, *cold, STEP_RECORD(), ip, S32(INT_AT(iTop--))); break;
      SUPER(FloatElementIndex): ip = floatElementIndex(in, *cold, STEP_RECORD(), ip, FLOAT_AT(fTop--)); break;
      SUPER(VariableIndexElement):
         ip = ArrayElementOps::selectElementOfVariableIndex(in, *cold, STEP_RECORD(), code, *variables);
         break;

      INSTRUCTION(Breakpoint):
         SYNC_OUT();
         instr = execBreakpoint(block, INSTRUCTION_IP);
         SYNC_IN();
         goto dispatch;

      default:
      label_default:
         goto execFinished;
      }
   }

coldExit:
   if (exitCode == ExitScriptCall)
      goto callScript;
   if (exitCode == ExitFinished)
      goto execFinished;
   if (exitCode == ExitUnwind)
      goto unwind;

valueStackOverflow:
   Con::errorTyped(ConsoleLogEntry::Script, "CodeBlock::exec - %s: the value stack is full; the script is stopped.",
                   block->describeIp(ip > 0 ? ip - 1 : 0));
   printLimitBacktrace();
   in.unwinding = true;

unwind:
   // Leave the stacks exactly as this activation found them; the result is the empty text.
   iTop = act->intTopAtEntry;
   fTop = act->floatTopAtEntry;
   gStringStack.restore(act->stringMarkAtEntry);

execFinished:
   {
      const char* const result = leaveActivation(in, *act);
      Activation* const caller = act->caller;
      if (!caller)
         return result;
      // Back in the caller, which finishes its call.
      act = caller;
      LOAD_ACTIVATION();
      ip = finishScriptCallInline(in, *cold, result);
      SYNC_IN();
      if (ip < FirstExit) [[likely]]
         goto resume;
      exitCode = ip;
      ip = cold->call.instrIp + 1;
      goto coldExit;
   }

callScript:
   {
      // A script function called from script: the call site entered its activation, which runs
      // next, in this loop.
      Activation* const callee = cold->call.callee;
      callee->caller = act;
      act = callee;
      LOAD_ACTIVATION();
      goto resume;
   }
}
// The loop's shorthand ends with it.
#undef SYNC_OUT
#undef SYNC_IN
#undef RUN_COLD
#undef INT_PUSH
#undef FLOAT_PUSH
#undef INT_AT
#undef FLOAT_AT
#undef INT_BINARY
#undef FLOAT_BINARY
#undef FLOAT_COMPARE
#undef FORGET_REGISTERS
#undef JUMP_IF
#undef JUMP_KEEPING_IF
#undef STEP_RECORD
#undef SELECT_STEP_VARIABLE
#undef INSTRUCTION_IP
#undef INSTRUCTION
#undef SUPER
#undef TABLE_ENTRY
#undef FILL_DISPATCH_TABLE
#undef FOR_EACH_INSTRUCTION
#undef FOR_EACH_SUPERINSTRUCTION
#undef LOAD_ACTIVATION
} // namespace

#pragma once
// The interpreter's registers: those of one activation that the out-of-line
// instructions use (`ColdRegisters`), where an activation finds its variables
// (`VariableRegisters`), the exits an out-of-line instruction may answer, and the small helpers
// the dispatch loop (script/compiledEval.cpp) and the instruction families share. Every file of
// the interpreter includes this; nothing outside the interpreter does.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/types.h"
#include "script/codeBlock.h"
#include "script/compiler.h"
#include "script/instructionRewrite.h"
#include "script/interpreter.h"
#include "script/stringStack.h"
#include "sim/simBase.h"
#include "sim/simDictionary.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Interp
{
using namespace Compiler;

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
inline void setTextOf(Interpreter& in, const Variable* variable)
{
   if (!variable)
      in.strings.setText("");
   else if (variable->type == Variable::TypeInternalString)
      in.strings.setText(variable->text());
   else if (variable->type == Variable::TypeInternalFloat)
      in.strings.setFloat(F64(variable->floatValue));
   else if (variable->type == Variable::TypeInternalInt)
      in.strings.setInt(variable->intValue);
   else
      in.strings.setText(variable->asText());
}

/// Selects a variable by its name, as the instruction says (an existing one, or created).
inline void selectNamedVariable(Interpreter& in, U32 instr, InternedString name)
{
   if (instr == SelectVariableCreate)
      in.frames.selectOrCreateVariable(name);
   else
      in.frames.selectVariable(name);
}

// The instructions that call out (object creation, fields, calls, declarations, breakpoints) run
// out of line, each in a function of its own, so that the dispatch loop of `exec` stays small
// enough for the code position and the stack tops to live in registers. They receive the
// interpreter (`Interpreter& in`) that `exec` handed to the loop, and work on the activation's cold
// registers and on the value stacks through `in.intTop` and `in.floatTop`, which the loop hands
// over before each of them and reads back after; each answers the next code position or one of
// the exits below.

/// Exits a cold instruction may answer instead of a code position (no code block is that long).
constexpr U32 ExitFinished = 0xFFFFFFFFu;  ///< leave the activation with the top text
constexpr U32 ExitUnwind = 0xFFFFFFFEu;    ///< the script is stopped: restore the stacks and leave
constexpr U32 ExitOverflow = 0xFFFFFFFDu;  ///< a value stack is full
/// A call of a script function is prepared (`ColdRegisters::call`): its activation runs next.
constexpr U32 ExitScriptCall = 0xFFFFFFFCu;
constexpr U32 FirstExit = ExitScriptCall;
/// The dispatch table's size: a power of two above the last superinstruction.
constexpr U32 DispatchTableSize = 256;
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
[[gnu::always_inline]] inline void selectVariableAt(Interpreter& in, U32 instr, U32 instrIp, const CodeWord* code,
                                                    const VariableRegisters& v)
{
   const U32 slot = v.slotOf[instrIp];
   if (slot & CodeBlock::GlobalSlot)
   {
      CodeBlock::GlobalVariableCache& cached = v.globalCache[slot & ~CodeBlock::GlobalSlot];
      if (cached.variable && cached.removals == gVariableRemovals)
         in.frames.currentVariable = cached.variable;
      else
      {
         selectNamedVariable(in, instr, nameOperand(code[instrIp + 1]));
         cached.variable = in.frames.currentVariable;
         cached.removals = gVariableRemovals;
      }
   }
   else if (slot && v.localSlots)
   {
      Variable* const local = &v.localSlots[slot - 1];
      if (local->name) [[likely]]
         in.frames.currentVariable = local;
      else if (instr == SelectVariableCreate)
         in.frames.currentVariable = v.localFrame->defineSlot(slot - 1);
      else
         in.frames.selectVariable(nameOperand(code[instrIp + 1]));
   }
   else
      selectNamedVariable(in, instr, nameOperand(code[instrIp + 1]));
}


/// Selects the variable a superinstruction's shape names, as its SelectVariable word would: a
/// defined local straight from the slot its record names, anything else as selectVariableAt does.
/// Answers the selected variable (null when none), so the step works on it without reading the
/// variable register back.
[[gnu::always_inline]] inline Variable* selectStepVariable(Interpreter& in, const FusedStep& step, const CodeWord* code,
                                                           const VariableRegisters& v)
{
   if (step.localSlot && v.localSlots) [[likely]]
   {
      Variable* const local = &v.localSlots[step.localSlot - 1];
      if (local->name) [[likely]]
         return in.frames.currentVariable = local;
   }
   selectVariableAt(in, step.selectOpcode, step.selectIp, code, v);
   return in.frames.currentVariable;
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
[[gnu::always_inline]] inline bool arrayActivation(Interpreter& in, const char* arrayName, U64& activation)
{
   if (arrayName[0] == '$')
   {
      activation = 0;
      return true;
   }
   const VariableTable* frame = in.frames.innermostFrame();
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
      /// How the call site reads the result, as decoded at the call word (see
      /// `CodeBlock::decodeCallResults`). Kept here so that the return does not reach into the
      /// block for it again.
      U32 resultUse = 0;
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
      clearForNewActivation();
   }

   /// The registers as a new activation finds them whose block and function are those of the
   /// record's last activation (see reset): only its frame differs.
   void resetForSameFunction(Variable* localSlots, VariableTable* localFrame)
   {
      variables.localSlots = localSlots;
      variables.localFrame = localFrame;
      clearForNewActivation();
   }

   /// What reset and resetForSameFunction both clear. The object, previous field and
   /// documentation registers are clear unless held; the pending objects went when the record's
   /// last activation left; foundById is a cache that stays good across activations (it is
   /// checked against the object removals).
   void clearForNewActivation()
   {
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

// ---- the out-of-line instructions and their helpers (one file per family) ----------------------

// script/objectInstructions.cpp
bool sameNameNoCase(const char* a, const char* b);
bool isObjectOfClass(SimObject* object, const char* className);
char* copyText(const char* text);
U32 execDeclareFunction(ColdRegisters& r, U32 ip);
U32 execCreateObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip);
U32 execAddObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip);
U32 execFindInternalChild(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip);

// script/fieldInstructions.cpp
const char* readComponent(Interpreter& in, const char* text, U32 index);
bool writeComponent(const char* text, U32 index, const char* value, char* out);
S32 componentIndex(const char* field);
const AbstractClassRep::Field* staticFieldOf(ColdRegisters& r, SimObject* object);
void rememberEntry(CodeBlock::FieldSiteCache* site, const SimObject* object, const char* name);
U32 execLoadField(Interpreter& in, ColdRegisters& r, U32 instr, U32 ip);
U32 execStoreField(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip);
U32 execTagToText(Interpreter& in, CodeBlock* block, const char* curStrings, U32 instrIp, U32 ip);

// script/callInstructions.cpp
const char* namespaceChainText(Namespace* ns);
U32 skipCall(Interpreter& in, U32 ip);
U32 finishScriptCall(Interpreter& in, ColdRegisters& r, const char* result);
U32 finishDirectCall(Interpreter& in, ColdRegisters& r);
SimObject* findReceiverOfText(Interpreter& in, const char* text);
U32 execMethodCall(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip);
bool prepareDirectRecord(Activation& a, const Namespace::Entry* entry, CodeBlock* block, const CodeWord* code,
                         U64 sequence);
void rememberMethodSite(CodeBlock* block, CodeWord* code, U32 ip, const Namespace* ns, const Namespace::Entry* entry);
U32 execCallGeneral(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip);
U32 execBreakpoint(Interpreter& in, CodeBlock* block, U32 instrIp);

// script/activation.cpp
void printTraceLine(bool entering, const char* packageName, Namespace* ns, const char* functionName, U32 argc,
                    const char** argv, const char* result);
void printLimitBacktrace(Interpreter& in);
} // namespace Interp

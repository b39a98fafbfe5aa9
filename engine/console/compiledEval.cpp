// The interpreter: runs compiled script code.
//
// One activation of `CodeBlock::exec` runs the top-level code of a file or evaluated text, or one
// script function call. It works on three value stacks (integers, floats and the string stack),
// the variable frames of the evaluation state, and a few registers for the current object, field
// and variable. A call from script to a script function re-enters `exec`; a call to native code
// goes straight to the callback.
//
// This is the engine's hottest loop: every instruction is one branch of a switch, the stack tops
// live in locals while no other code can run, and nothing is allocated or formatted that the
// result does not need.
//
// Safety: a call-depth limit stops runaway recursion with an error and a backtrace, after which
// every activation unwinds to the outermost one; every integer and float push is bounds-checked
// (the string stack grows on demand); integer arithmetic is defined for every input. Script may
// delete any object at any call, its own included, so no object pointer is kept across code that
// can run script without being watched or found again by id.

#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/simBase.h"
#include "console/stringStack.h"
#include "console/telnetDebugger.h"
#include "core/stringTable.h"

#include "sim/netStringTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

S64 gIntStack[ValueStackSize];
F64 gFloatStack[ValueStackSize];
// Index of the top entry; entry 0 is never used (a push stores at top + 1).
U32 gIntTop = 0;
U32 gFloatTop = 0;

// The field index registers are shared by all activations.
char gCurFieldIndex[256];
char gPrevFieldIndex[256];

// Component texts (x/y/z of a vector text) are built here and consumed at once.
char gComponentBuffer[ComponentTextLimit + 1];

U32 gExecDepth = 0;
/// Set when a script is being stopped (call depth or value stack exhausted): every activation
/// returns at its next call site until the outermost one has left.
bool gUnwinding = false;

inline const char* nameOperand(CodeWord word)
{
   return codeToName(word);
}

/// Float to integer, truncated toward zero, defined for every input (NaN gives 0, out-of-range
/// values saturate).
inline S64 truncateToS64(F64 value)
{
   if (value != value)
      return 0;
   if (value >= 9223372036854775807.0)
      return INT64_MAX;
   if (value <= -9223372036854775808.0)
      return INT64_MIN;
   return static_cast<S64>(value);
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
const char* readComponent(const char* text, U32 index)
{
   const char* p = text;
   for (U32 i = 0; i < index; i++)
   {
      p = std::strchr(p, ' ');
      if (!p)
      {
         gComponentBuffer[0] = 0;
         return gComponentBuffer;
      }
      p++;
   }
   const char* end = std::strchr(p, ' ');
   U32 len = end ? U32(end - p) : U32(std::strlen(p));
   if (len > ComponentTextLimit)
      len = ComponentTextLimit;
   std::memcpy(gComponentBuffer, p, len);
   gComponentBuffer[len] = 0;
   return gComponentBuffer;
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

   void select(SimObject* selected, SimObjectId selectedId)
   {
      object = selected;
      id = selectedId;
   }
   void clear() { object = nullptr; }
   explicit operator bool() const { return object != nullptr; }

   SimObject* live(const std::vector<PendingObject>& pending) const
   {
      if (!object)
         return nullptr;
      if (id)
         return Sim::findObjectByIdOnMainThread(id) == object ? object : nullptr;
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
   std::unordered_map<InternedString, U32> globals;
   std::unordered_map<InternedString, U32> locals;
   auto localSlot = [&](InternedString name) { return locals.emplace(name, U32(locals.size()) + 1).first->second; };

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
      U32 opcode = U32(code[ip]);
      if (opcode == Breakpoint)
      {
         U32 line = 0;
         lineAtIp(ip, line, opcode);
      }
      S32 operands = -1;
      if (opcode == DeclareFunction)
         operands = ip + 6 < codeSize ? operandCount(code, ip) : -1;
      else if (opcode < Breakpoint)
      {
         const CodeWord word = opcode;
         operands = operandCount(&word, 0);
      }
      if (operands < 0 || ip + 1 + U32(operands) > codeSize)
         break;

      if (opcode == DeclareFunction && U32(code[ip + 4]) && !inFunction)
      {
         // The body runs in a frame of its own: its locals and arguments are numbered from 1.
         inFunction = true;
         functionNameIp = ip + 1;
         bodyEnd = U32(code[ip + 5]);
         locals.clear();
         const U32 argc = U32(code[ip + 6]);
         for (U32 i = 0; i < argc; i++)
            if (InternedString name = codeToName(code[ip + 7 + i]))
               variableSlots[ip + 7 + i] = localSlot(name);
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
}

//------------------------------------------------------------------------------------------------

const char* CodeBlock::exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc,
                            const char** argv, bool noCalls, const char* packageName, S32 setFrame)
{
   // A stopped script runs nothing more until its outermost activation has left.
   if (gUnwinding)
      return "";
   if (gExecDepth >= MaxCallDepth)
   {
      Con::errorTyped(ConsoleLogEntry::Script,
                      "CodeBlock::exec - script call depth limit of %u reached calling %s; the script is stopped.",
                      MaxCallDepth, functionName ? functionName : "<code>");
      printLimitBacktrace();
      gUnwinding = true;
      return "";
   }
   gExecDepth++;

   retain();
   if (variableSlots.size() != codeSize)
      buildVariableSlots();
   const U32* const slotOf = variableSlots.data();
   GlobalVariableCache* const globalCache = globalVariables.data();
   Variable** localSlots = nullptr;
   gStringStack.clearFunctionOffset();

   // Where this activation found the stacks; it leaves them there.
   const U32 intTopAtEntry = gIntTop;
   const U32 floatTopAtEntry = gFloatTop;
   const StringStack::Mark stringMarkAtEntry = gStringStack.mark();

   const char* curStrings;
   const F64* curFloats;
   bool pushedFrame = false;
   U32 usedArgs = 0;

   if (argv)
   {
      // ip is at the declaration's name operand: name, namespace, package, hasBody, end, argc, names.
      const U32 declaredArgs = U32(code[ip + 5]);
      functionName = nameOperand(code[ip]);
      usedArgs = argc > 0 ? argc - 1 : 0;
      if (usedArgs > declaredArgs)
         usedArgs = declaredArgs;
      if (gEvalState.tracing)
         printTraceLine(true, packageName, thisNamespace, functionName, usedArgs, argv, nullptr);
      gEvalState.pushFrame(functionName, thisNamespace);
      pushedFrame = true;
      VariableTable* frame = gEvalState.stack.last();
      localSlots = frame->prepareSlots(slotOf[ip]);
      for (U32 i = 0; i < usedArgs; i++)
      {
         Variable* argument = frame->add(nameOperand(code[ip + 6 + i]));
         argument->assignText(argv[i + 1]);
         if (const U32 slot = slotOf[ip + 6 + i])
            localSlots[slot - 1] = argument;
      }
      ip = ip + 6 + declaredArgs;
      curStrings = functionStrings;
      curFloats = functionFloats;
   }
   else
   {
      curStrings = globalStrings;
      curFloats = globalFloats;
      if (setFrame < 0)
      {
         gEvalState.pushFrame(nullptr, nullptr);
         pushedFrame = true;
      }
      else if (!gEvalState.stack.empty())
      {
         S32 index = S32(gEvalState.stack.size()) - 1 - setFrame;
         gEvalState.pushSharedFrame(U32(index < 0 ? 0 : index));
         pushedFrame = true;
      }
   }

   // The remote debugger follows the call depth to step over and out of calls.
   const bool debuggerFollowsFrame = setFrame < 0 && TelDebugger && TelDebugger->isConnected();
   if (debuggerFollowsFrame)
      TelDebugger->pushStackFrame();

   CodeBlock* previousBlock = smCurrentCodeBlock;
   smCurrentCodeBlock = this;
   if (name && previousBlock != this)
   {
      Con::setVariable("$Con::File", name);
      Con::setVariable("$Con::Root", root ? root : "");
   }

   // Registers of this activation.
   ObjectRegister curObject;
   ObjectRegister prevObject;
   std::vector<PendingObject> pending;
   const char* curField = nullptr;
   const char* prevField = nullptr;
   PendingDocs docs;

   CodeWord* const code = this->code;
   U32 iTop = gIntTop;
   U32 fTop = gFloatTop;
   S64* const IS = gIntStack;
   F64* const FS = gFloatStack;

   // Hands the stack tops to code that may run script; nested activations leave them as found.
#define SYNC_OUT()           \
   do                        \
   {                         \
      gIntTop = iTop;        \
      gFloatTop = fTop;      \
   } while (0)
#define INT_PUSH(value)                 \
   do                                   \
   {                                    \
      if (++iTop >= ValueStackSize)     \
         goto valueStackOverflow;       \
      IS[iTop] = (value);               \
   } while (0)
#define FLOAT_PUSH(value)               \
   do                                   \
   {                                    \
      if (++fTop >= ValueStackSize)     \
         goto valueStackOverflow;       \
      FS[fTop] = (value);               \
   } while (0)
#define INT_AT(i) IS[(i) & ValueStackMask]
#define FLOAT_AT(i) FS[(i) & ValueStackMask]
#define INT_BINARY(expr)                                      \
   do                                                         \
   {                                                          \
      const S64 l = INT_AT(iTop);                             \
      const S64 r = INT_AT(iTop - 1);                         \
      iTop--;                                                 \
      INT_AT(iTop) = (expr);                                  \
   } while (0)
#define FLOAT_BINARY(expr)                                    \
   do                                                         \
   {                                                          \
      const F64 l = FLOAT_AT(fTop);                           \
      const F64 r = FLOAT_AT(fTop - 1);                       \
      fTop--;                                                 \
      FLOAT_AT(fTop) = (expr);                                \
   } while (0)
#define FLOAT_COMPARE(expr)                                   \
   do                                                         \
   {                                                          \
      const F64 l = FLOAT_AT(fTop);                           \
      const F64 r = FLOAT_AT(fTop - 1);                       \
      fTop -= 2;                                              \
      INT_PUSH((expr) ? 1 : 0);                               \
   } while (0)

   for (;;)
   {
      const U32 instrIp = ip;
      U32 instr = U32(code[ip++]);
   dispatch:
      switch (instr)
      {
      case DeclareFunction:
      {
         if (!noCalls)
         {
            const char* fnName = nameOperand(code[ip]);
            const char* fnNamespace = nameOperand(code[ip + 1]);
            const char* fnPackage = nameOperand(code[ip + 2]);
            const bool hasBody = U32(code[ip + 3]) != 0;
            Namespace::suspendPackages();
            Namespace* ns = Namespace::findOrCreate(fnNamespace, fnPackage);
            ns->defineScriptFunction(fnName, this, hasBody ? ip : 0, docs.functionDoc);
            if (docs.classDoc && docs.className &&
                StringTable->insertN(docs.className, docs.classNameLength) == ns->name)
            {
               ns->setUsage(copyText(docs.classDoc));
               ns->ownsUsage = true;
               docs.classDoc = nullptr;
               docs.className = nullptr;
            }
            Namespace::resumePackages();
            docs.functionDoc = nullptr;
         }
         ip = U32(code[ip + 4]);
         break;
      }

      case CreateObject:
      {
         const char* parentName = nameOperand(code[ip]);
         const bool isDataBlock = U32(code[ip + 1]) != 0;
         const bool isInternal = U32(code[ip + 2]) != 0;
         const bool isMessage = U32(code[ip + 3]) != 0;
         const U32 failJump = U32(code[ip + 4]);
         if (noCalls)
         {
            ip = failJump;
            break;
         }

         S32 callArgc;
         const char** callArgv;
         gStringStack.getArguments(nullptr, &callArgc, &callArgv, false);
         const char* className = callArgc > 1 ? callArgv[1] : "";
         const char* objectName = callArgc > 2 ? callArgv[2] : "";
         SimObject* newObject = nullptr;
         SYNC_OUT();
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
               Con::error("%s: Unable to instantiate non-conobject class %s.", describeIp(instrIp), className);
               failed = true;
            }
            else if (isDataBlock)
            {
               SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(created);
               if (!dataBlock)
               {
                  Con::error("%s: Unable to instantiate non-datablock class %s.", describeIp(instrIp), className);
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
               newObject = dynamic_cast<SimObject*>(created);
               if (!newObject)
               {
                  Con::error("%s: Unable to instantiate non-SimObject class %s.", describeIp(instrIp), className);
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
                     Con::error("%s: Unable to find parent object %s for %s.", describeIp(instrIp), parentName,
                                className);
               }
               if (*objectName)
               {
                  if (isMessage)
                  {
                     if (!isObjectOfClass(newObject, "Message"))
                     {
                        Con::error("%s: Attempting to use newmsg on non-message type %s", describeIp(instrIp),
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
            pending.emplace_back();
            pending.back().object = newObject;
            pending.back().failJump = failJump;
            ip += 5;
         }
         if (gUnwinding)
            goto unwind;
         break;
      }

      case AddObject:
      {
         docs.clear();
         const U32 placeAtRoot = U32(code[ip++]);
         // Only a code stream without its CreateObject gets here with no open block.
         if (pending.empty())
            goto execFinished;
         // Registration, preloading and placement may run script (onAdd and the like) that
         // deletes the object: each step reads the watched pointer again.
         PendingObject& block = pending.back();
         const U32 failJump = block.failJump;
         if (!block.object)
         {
            pending.pop_back();
            ip = failJump;
            break;
         }
         SYNC_OUT();
         if (!block.object->isProperlyAdded())
         {
            SimObject* object = block.object;
            const char* objectName = object->getName() ? object->getName() : "";
            const char* className = object->getClassName();
            if (!object->registerObject())
            {
               Con::warnTyped(ConsoleLogEntry::General, "%s: Register object failed for object %s of class %s.",
                              describeIp(instrIp), objectName, className);
               if (SimObject* failed = pending.back().object)
                  delete failed;
               pending.pop_back();
               ip = failJump;
               if (gUnwinding)
                  goto unwind;
               break;
            }
         }
         if (SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(pending.back().object.get()))
         {
            char errorText[256];
            errorText[0] = 0;
            if (!dataBlock->preload(true, errorText))
            {
               errorText[sizeof(errorText) - 1] = 0;
               if (SimObject* failed = pending.back().object)
               {
                  Con::error("%s: preload failed for %s: %s.", describeIp(instrIp),
                             failed->getName() ? failed->getName() : "", errorText);
                  failed->deleteObject();
               }
               pending.pop_back();
               ip = failJump;
               if (gUnwinding)
                  goto unwind;
               break;
            }
         }
         SimObject* newObject = pending.back().object;
         if (!newObject)
         {
            // Deleted by its own onAdd (or preload): the block yields no object.
            pending.pop_back();
            ip = failJump;
            if (gUnwinding)
               goto unwind;
            break;
         }

         const SimObjectId newId = newObject->getId();
         if (!(placeAtRoot == 1 && newObject->getGroup()))
         {
            SimGroup* root = Sim::getRootGroup();
            if (placeAtRoot == 0)
            {
               SimObject* enclosing = Sim::findObjectById(SimObjectId(INT_AT(iTop)));
               if (SimGroup* group = dynamic_cast<SimGroup*>(enclosing))
                  group->addObject(newObject);
               else if (SimSet* set = dynamic_cast<SimSet*>(enclosing))
               {
                  if (root)
                     root->addObject(newObject);
                  if ((newObject = pending.back().object))
                     set->addObject(newObject);
               }
               else if (root)
                  root->addObject(newObject);
            }
            else
            {
               SimGroup* group = nullptr;
               if (Sim::findObject(Con::getVariable("instantGroup"), group) && group)
                  group->addObject(newObject);
               else if (root)
                  root->addObject(newObject);
            }
         }

         const S64 id = S64(U64(newId));
         if (placeAtRoot == 1)
            INT_AT(iTop) = id;
         else
            INT_PUSH(id);
         if (gUnwinding)
            goto unwind;
         break;
      }

      case EndObject:
         if (!pending.empty())
            pending.pop_back();
         if (U32(code[ip++]) != 1)
            iTop--;
         break;

      case JumpIfFloatZero:
         if (FLOAT_AT(fTop--) == 0.0)
            ip = U32(code[ip]);
         else
            ip++;
         break;
      case JumpIfIntZero:
         if (INT_AT(iTop--) == 0)
            ip = U32(code[ip]);
         else
            ip++;
         break;
      case JumpIfFloatNonZero:
         if (FLOAT_AT(fTop--) != 0.0)
            ip = U32(code[ip]);
         else
            ip++;
         break;
      case JumpIfIntNonZero:
         if (INT_AT(iTop--) != 0)
            ip = U32(code[ip]);
         else
            ip++;
         break;
      case JumpIfIntZeroKeep:
         if (INT_AT(iTop) == 0)
            ip = U32(code[ip]);
         else
         {
            iTop--;
            ip++;
         }
         break;
      case JumpIfIntNonZeroKeep:
         if (INT_AT(iTop) != 0)
            ip = U32(code[ip]);
         else
         {
            iTop--;
            ip++;
         }
         break;
      case Jump:
         ip = U32(code[ip]);
         break;

      case Return:
         goto execFinished;

      case CompareEqual:
         FLOAT_COMPARE(l == r);
         break;
      case CompareGreater:
         FLOAT_COMPARE(l > r);
         break;
      case CompareGreaterEqual:
         FLOAT_COMPARE(l >= r);
         break;
      case CompareLess:
         FLOAT_COMPARE(l < r);
         break;
      case CompareLessEqual:
         FLOAT_COMPARE(l <= r);
         break;
      case CompareNotEqual:
         FLOAT_COMPARE(l != r);
         break;

      case BitXor:
         INT_BINARY(l ^ r);
         break;
      case Modulo:
         // Defined for every input: x % 0 and x % -1 are 0 (the latter would trap for the most
         // negative value).
         INT_BINARY((r == 0 || r == -1) ? 0 : l % r);
         break;
      case BitAnd:
         INT_BINARY(l & r);
         break;
      case BitOr:
         INT_BINARY(l | r);
         break;
      case LogicalNot:
         INT_AT(iTop) = INT_AT(iTop) == 0 ? 1 : 0;
         break;
      case LogicalNotFloat:
      {
         const F64 v = FLOAT_AT(fTop--);
         INT_PUSH(v == 0.0 ? 1 : 0);
         break;
      }
      case Complement:
         INT_AT(iTop) = ~INT_AT(iTop);
         break;
      case ShiftRight:
         // By the low 8 bits of the count; 64 or more fills with the sign. Shifts work on the
         // unsigned form so no count is undefined.
         INT_BINARY(([](S64 value, S64 count) -> S64 {
            const U32 n = U32(count) & 0xFF;
            if (n >= 64)
               return value < 0 ? -1 : 0;
            const U64 u = U64(value);
            return S64(value < 0 ? ~(~u >> n) : u >> n);
         })(l, r));
         break;
      case ShiftLeft:
         INT_BINARY(([](S64 value, S64 count) -> S64 {
            const U32 n = U32(count) & 0xFF;
            return n >= 64 ? 0 : S64(U64(value) << n);
         })(l, r));
         break;
      case LogicalAnd:
         INT_BINARY((l && r) ? 1 : 0);
         break;
      case LogicalOr:
         INT_BINARY((l || r) ? 1 : 0);
         break;

      case Add:
         FLOAT_BINARY(l + r);
         break;
      case Subtract:
         FLOAT_BINARY(l - r);
         break;
      case Multiply:
         FLOAT_BINARY(l * r);
         break;
      case Divide:
         FLOAT_BINARY(l / r);
         break;
      case Negate:
         FLOAT_AT(fTop) = -FLOAT_AT(fTop);
         break;

      case SelectVariable:
      case SelectVariableCreate:
      {
         // A variable found once is kept: locals in the frame's slots, globals in the block's
         // cache, which a removal of any global makes stale.
         const InternedString variableName = nameOperand(code[ip++]);
         const U32 slot = slotOf[instrIp];
         if (slot & GlobalSlot)
         {
            GlobalVariableCache& cached = globalCache[slot & ~GlobalSlot];
            if (cached.variable && cached.removals == gVariableRemovals)
               gEvalState.currentVariable = cached.variable;
            else
            {
               selectNamedVariable(instr, variableName);
               cached.variable = gEvalState.currentVariable;
               cached.removals = gVariableRemovals;
            }
         }
         else if (slot && localSlots)
         {
            Variable*& cached = localSlots[slot - 1];
            if (cached)
               gEvalState.currentVariable = cached;
            else
            {
               selectNamedVariable(instr, variableName);
               cached = gEvalState.currentVariable;
            }
         }
         else
            selectNamedVariable(instr, variableName);
         curObject.clear();
         prevObject.clear();
         prevField = nullptr;
         docs.clear();
         break;
      }
      case SelectArrayVariable:
         gEvalState.selectVariable(StringTable->insert(gStringStack.getText()));
         curObject.clear();
         prevObject.clear();
         prevField = nullptr;
         docs.clear();
         break;
      case SelectArrayVariableCreate:
         gEvalState.selectOrCreateVariable(StringTable->insert(gStringStack.getText()));
         curObject.clear();
         prevObject.clear();
         prevField = nullptr;
         docs.clear();
         break;

      case LoadVariableInt:
         INT_PUSH(S64(gEvalState.getIntVariable()));
         break;
      case LoadVariableFloat:
         FLOAT_PUSH(F64(gEvalState.getFloatVariable()));
         break;
      case LoadVariableText:
      {
         // Numbers held by a variable are formatted straight onto the stack ("%d" / "%g", as the
         // variable's own text form would give them) instead of through a scratch buffer.
         const Variable* variable = gEvalState.currentVariable;
         if (!variable)
            gStringStack.setText("");
         else if (variable->type == Variable::TypeInternalFloat)
            gStringStack.setFloat(F64(variable->floatValue));
         else if (variable->type == Variable::TypeInternalInt)
            gStringStack.setInt(variable->intValue);
         else
            gStringStack.setText(variable->asText());
         break;
      }
      case StoreVariableInt:
         gEvalState.setIntVariable(S32(INT_AT(iTop)));
         break;
      case StoreVariableFloat:
         gEvalState.setFloatVariable(F32(FLOAT_AT(fTop)));
         break;
      case StoreVariableText:
         gEvalState.setStringVariable(gStringStack.getText());
         break;

      case SelectObject:
      {
         prevObject = curObject;
         const char* text = gStringStack.getText();
         SimObject* found = std::strchr(text, ' ') ? nullptr : Sim::findObjectOnMainThread(text);
         curObject.select(found, found ? found->getId() : 0);
         break;
      }
      case SelectNewObject:
         curObject.select(pending.empty() ? nullptr : pending.back().object.get(), 0);
         break;

      case FindInternalChild:
      {
         const bool recursive = U32(code[ip++]) != 0;
         S64 childId = 0;
         if (SimObject* object = curObject.live(pending))
         {
            if (SimGroup* group = dynamic_cast<SimGroup*>(object))
            {
               SimObject* child =
                  group->findObjectByInternalName(StringTable->insert(gStringStack.getText()), recursive);
               childId = child ? S64(U64(child->getId())) : 0;
            }
            else
               Con::errorTyped(ConsoleLogEntry::Script, "%s: Attempt to use -> on non-group %s of class %s.",
                               describeIp(instrIp), object->getName() ? object->getName() : "",
                               object->getClassName());
         }
         INT_PUSH(childId);
         break;
      }

      case SelectField:
         prevField = curField;
         std::memcpy(gPrevFieldIndex, gCurFieldIndex, sizeof(gPrevFieldIndex));
         curField = nameOperand(code[ip++]);
         gCurFieldIndex[0] = 0;
         break;
      case SelectFieldIndex:
      {
         const char* text = gStringStack.getText();
         std::strncpy(gCurFieldIndex, text, sizeof(gCurFieldIndex) - 1);
         gCurFieldIndex[sizeof(gCurFieldIndex) - 1] = 0;
         break;
      }

      case LoadFieldInt:
      case LoadFieldFloat:
      case LoadFieldText:
      {
         const char* value;
         if (curObject)
         {
            SYNC_OUT();
            SimObject* object = curObject.live(pending);
            value = object ? object->getFieldValue(curField, gCurFieldIndex[0] ? gCurFieldIndex : nullptr) : "";
            if (!value)
               value = "";
         }
         else
         {
            // A component of a vector text: %v.x is the first word of %v.
            const char* base;
            if (prevObject && prevField)
            {
               SYNC_OUT();
               SimObject* object = prevObject.live(pending);
               base = object ? object->getFieldValue(prevField, gPrevFieldIndex[0] ? gPrevFieldIndex : nullptr) : "";
               if (!base)
                  base = "";
            }
            else
               base = gStringStack.getText();
            const S32 component = componentIndex(curField);
            if (component >= 0)
               value = readComponent(base, U32(component));
            else
            {
               gComponentBuffer[0] = 0;
               value = gComponentBuffer;
            }
         }
         if (instr == LoadFieldInt)
            INT_PUSH(S64(textToS32(value)));
         else if (instr == LoadFieldFloat)
            FLOAT_PUSH(textToF64(value));
         else
            gStringStack.setText(value);
         break;
      }

      case StoreFieldInt:
      case StoreFieldFloat:
      case StoreFieldText:
      {
         if (instr == StoreFieldInt)
            gStringStack.setInt(S32(INT_AT(iTop)));
         else if (instr == StoreFieldFloat)
            gStringStack.setFloat(FLOAT_AT(fTop));
         // Field code may format into a return buffer at the top of the string stack: step past
         // the value first so that it stays intact while the field is written.
         const U32 valueLength = gStringStack.getTextLength();
         gStringStack.advanceChar(0);
         const char* value = gStringStack.getText() - valueLength - 1;
         SYNC_OUT();
         if (curObject)
         {
            if (SimObject* object = curObject.live(pending))
               object->setFieldValue(curField, gCurFieldIndex[0] ? gCurFieldIndex : nullptr, value);
         }
         else
         {
            // Writes one component of a vector text held by a field or a variable.
            const bool toField = prevObject && prevField;
            const char* base = "";
            if (toField)
            {
               SimObject* object = prevObject.live(pending);
               base = object ? object->getFieldValue(prevField, gPrevFieldIndex[0] ? gPrevFieldIndex : nullptr) : "";
               if (!base)
                  base = "";
            }
            else
               base = gEvalState.getStringVariable();
            const S32 component = componentIndex(curField);
            if (component >= 0)
            {
               if (writeComponent(base, U32(component), value, gComponentBuffer))
               {
                  if (toField)
                  {
                     if (SimObject* object = prevObject.live(pending))
                        object->setFieldValue(prevField, gPrevFieldIndex[0] ? gPrevFieldIndex : nullptr,
                                              gComponentBuffer);
                  }
                  else
                     gEvalState.setStringVariable(gComponentBuffer);
               }
               else
                  Con::errorTyped(ConsoleLogEntry::Script,
                                  "CodeBlock::exec - %s: setting component %s would make a text longer than %u "
                                  "bytes; the value is left unchanged.",
                                  describeIp(instrIp), curField, ComponentTextLimit - 1);
            }
            prevObject.clear();
         }
         gStringStack.rewind();
         gStringStack.setTextLength(valueLength);
         if (gUnwinding)
            goto unwind;
         break;
      }

      case TextToInt:
         INT_PUSH(S64(textToS32(gStringStack.getText())));
         break;
      case TextToFloat:
         FLOAT_PUSH(textToF64(gStringStack.getText()));
         break;
      case TextToNone:
         break;
      case FloatToInt:
      {
         const F64 v = FLOAT_AT(fTop--);
         INT_PUSH(truncateToS64(v));
         break;
      }
      case FloatToText:
         gStringStack.setFloat(FLOAT_AT(fTop--));
         break;
      case FloatToNone:
         fTop--;
         break;
      case IntToFloat:
      {
         const S64 v = INT_AT(iTop--);
         FLOAT_PUSH(F64(v));
         break;
      }
      case IntToText:
         gStringStack.setInt(S32(INT_AT(iTop--)));
         break;
      case IntToNone:
         iTop--;
         break;

      case LoadImmediateInt:
         INT_PUSH(S64(U32(code[ip++])));
         break;
      case LoadImmediateFloat:
         FLOAT_PUSH(curFloats[U32(code[ip++])]);
         break;

      case TagToText:
      {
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
         ip++;
         break;
      }
      case LoadImmediateText:
         gStringStack.setText(curStrings + U32(code[ip++]));
         break;
      case DocText:
         docs.record(curStrings + U32(code[ip++]));
         break;
      case LoadIdentifier:
      {
         const char* identifier = nameOperand(code[ip++]);
         gStringStack.setText(identifier ? identifier : "");
         break;
      }

      case CallResolve:
      case Call:
      {
         const char* fnName = nameOperand(code[ip]);
         const U32 callType = U32(code[ip + 1 + 1]);
         Namespace::Entry* entry = nullptr;

         if (callType == FunctionCall &&
             (instr == CallResolve || S32(U32(code[ip + 2] >> 32)) != Namespace::getCacheSequence()))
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
               Con::warnTyped(ConsoleLogEntry::General, "%s: Unable to find function %s%s%s", describeIp(instrIp),
                              fnNamespace ? fnNamespace : "", fnNamespace ? "::" : "", fnName);
               gStringStack.popFrame();
               gStringStack.clearFunctionOffset();
               gStringStack.setText("");
               ip += 3;
               break;
            }
            // Patch the call site only where the entry can be found again from its own
            // namespace's name (not inherited from a parent class), and never under a breakpoint,
            // whose saved opcode must keep matching the operands.
            const U32 opcodeWord = U32(code[instrIp]);
            if (entry->nameSpace->name == fnNamespace && (opcodeWord == CallResolve || opcodeWord == Call))
            {
               code[instrIp] = Call;
               code[ip + 1] = reinterpret_cast<CodeWord>(entry);
               code[ip + 2] = CodeWord(FunctionCall) | (CodeWord(U32(Namespace::getCacheSequence())) << 32);
            }
         }
         else if (callType == FunctionCall)
            entry = reinterpret_cast<Namespace::Entry*>(code[ip + 1]);

         // The innermost frame knows where it is calling from (backtrace, debugger).
         if (VariableTable* frame = gEvalState.innermostFrame())
         {
            frame->code = this;
            frame->ip = instrIp;
         }

         S32 callArgc;
         const char** callArgv;
         gStringStack.getArguments(fnName, &callArgc, &callArgv, false);

         // A method call makes its receiver the current object for the call. The caller's object is
         // kept watched (the call may delete it) and only when it differs: a call that leaves the
         // current object as it is finds it as it was, or null if the call deleted it, because
         // every nested call restores what it changed.
         SimObjectPtr savedObject;
         bool switchedObject = false;
         SimObject* receiver = nullptr;
         if (callType == MethodCall)
         {
            receiver = callArgc > 1 ? Sim::findObjectOnMainThread(callArgv[1]) : nullptr;
            if (!receiver)
            {
               Con::warnTyped(ConsoleLogEntry::General,
                              "%s: Unable to find object: '%s' attempting to call function '%s'",
                              describeIp(instrIp), callArgc > 1 ? callArgv[1] : "", fnName);
               gStringStack.popFrame();
               gStringStack.clearFunctionOffset();
               gStringStack.setText("");
               ip += 3;
               break;
            }
            if (receiver != gEvalState.currentObject.get())
            {
               savedObject = gEvalState.currentObject.get();
               gEvalState.currentObject = receiver;
               switchedObject = true;
            }
            Namespace* ns = receiver->getNamespace();
            entry = ns ? ns->lookup(fnName) : nullptr;
            // Objects built from parts (child components, behaviours) run a method their parts
            // have on the parts first; one that only a part has is then no unknown command.
            S32 route = 0;
            if (!noCalls && receiver->routeMethodToComponents(fnName, route) && route == -2)
            {
               SYNC_OUT();
               const bool receiverLives = receiver->routeCallToComponents(callArgc, callArgv);
               if (receiverLives)
               {
                  // The parts' calls reused the argument array: read this frame's arguments again.
                  gStringStack.getArguments(fnName, &callArgc, &callArgv, false);
                  ns = receiver->getNamespace();
                  entry = ns ? ns->lookup(fnName) : nullptr;
               }
               if (!receiverLives || !entry)
               {
                  gStringStack.popFrame();
                  gStringStack.clearFunctionOffset();
                  gStringStack.setText("");
                  if (switchedObject)
                     gEvalState.currentObject = savedObject;
                  ip += 3;
                  break;
               }
            }
         }
         else if (callType == ParentCall)
            entry = (thisNamespace && thisNamespace->parent) ? thisNamespace->parent->lookup(fnName) : nullptr;

         if (!entry || noCalls || entry->type < Namespace::Entry::ScriptFunctionType)
         {
            if (!noCalls)
            {
               Con::warnTyped(ConsoleLogEntry::General, "%s: Unknown command %s.", describeIp(instrIp), fnName);
               if (receiver)
                  Con::warnTyped(ConsoleLogEntry::General, "  Object %s(%d) %s",
                                 receiver->getName() ? receiver->getName() : "", S32(receiver->getId()),
                                 namespaceChainText(receiver->getNamespace()));
            }
            gStringStack.popFrame();
            gStringStack.clearFunctionOffset();
            gStringStack.setText("");
            if (switchedObject)
               gEvalState.currentObject = savedObject;
            ip += 3;
            break;
         }

         SYNC_OUT();
         if (entry->type == Namespace::Entry::ScriptFunctionType)
         {
            const char* result = "";
            if (entry->functionOffset)
               result = entry->code->exec(entry->functionOffset, fnName, entry->nameSpace, U32(callArgc), callArgv,
                                          false, entry->packageName, -1);
            gStringStack.popFrame();
            gStringStack.setText(result);
            ip += 3;
         }
         else
         {
            const char* nsName = entry->nameSpace && entry->nameSpace->name ? entry->nameSpace->name : "";
            if (entry->toolsOnly)
            {
               Con::errorTyped(ConsoleLogEntry::Script,
                               "%s: %s::%s - attempting to call tools only function from outside of tools.",
                               describeIp(instrIp), nsName, fnName);
               gStringStack.popFrame();
               gStringStack.clearFunctionOffset();
               gStringStack.setText("");
               ip += 3;
            }
            else if ((entry->minArgs && callArgc < entry->minArgs) || (entry->maxArgs && callArgc > entry->maxArgs))
            {
               Con::warnTyped(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.",
                              describeIp(instrIp), nsName, fnName);
               Con::warnTyped(ConsoleLogEntry::Script, "%s: usage: %s", describeIp(instrIp),
                              entry->usage ? entry->usage : "");
               gStringStack.popFrame();
               gStringStack.clearFunctionOffset();
               // The empty text, never whatever the stack held before the call.
               gStringStack.setText("");
               ip += 3;
            }
            else
            {
               SimObject* object = gEvalState.currentObject;
               const U32 next = U32(code[ip + 3]);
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
                  if (next == TextToInt)
                  {
                     ip++;
                     INT_PUSH(S64(result));
                  }
                  else if (next == TextToFloat)
                  {
                     ip++;
                     FLOAT_PUSH(F64(result));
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
                     INT_PUSH(truncateToS64(result));
                  }
                  else if (next == TextToFloat)
                  {
                     ip++;
                     FLOAT_PUSH(result);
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
                                    describeIp(instrIp), fnName, functionName ? functionName : "");
                  gStringStack.setText("");
                  ip += 3;
                  break;
               }
               }
            }
         }
         if (switchedObject)
            gEvalState.currentObject = savedObject;
         if (gUnwinding)
            goto unwind;
         break;
      }

      case AdvanceText:
         gStringStack.advance();
         break;
      case AdvanceTextChar:
         gStringStack.advanceChar(char(U32(code[ip++])));
         break;
      case AdvanceTextComma:
         gStringStack.advanceChar('_');
         break;
      case AdvanceTextNul:
         gStringStack.advanceChar(0);
         break;
      case RewindText:
         gStringStack.rewind();
         break;
      case TerminateRewindText:
         gStringStack.rewindTerminate();
         break;
      case CompareText:
         INT_PUSH(gStringStack.compare() ? 1 : 0);
         break;
      case PushArgument:
         gStringStack.pushArgument();
         break;
      case PushArgumentFrame:
         gStringStack.pushFrame();
         break;

      case Breakpoint:
      {
         if (VariableTable* frame = gEvalState.innermostFrame())
         {
            frame->code = this;
            frame->ip = instrIp;
         }
         U32 line = 0, hidden = InvalidOpcode;
         lineAtIp(instrIp, line, hidden);
         // The remote debugger may hold the script here; then the hidden instruction runs.
         if (line && TelDebugger)
         {
            SYNC_OUT();
            TelDebugger->executionStopped(this, line);
         }
         if (hidden == Breakpoint)
            goto execFinished;
         instr = hidden;
         goto dispatch;
      }

      default:
         goto execFinished;
      }
   }

valueStackOverflow:
   Con::errorTyped(ConsoleLogEntry::Script, "CodeBlock::exec - %s: the value stack is full; the script is stopped.",
                   describeIp(ip > 0 ? ip - 1 : 0));
   printLimitBacktrace();
   gUnwinding = true;

unwind:
   // Leave the stacks exactly as this activation found them; the result is the empty text.
   iTop = intTopAtEntry;
   fTop = floatTopAtEntry;
   gStringStack.restore(stringMarkAtEntry);

execFinished:
#undef SYNC_OUT
#undef INT_PUSH
#undef FLOAT_PUSH
#undef INT_AT
#undef FLOAT_AT
#undef INT_BINARY
#undef FLOAT_BINARY
#undef FLOAT_COMPARE
   // Compiled code leaves the numeric stacks balanced; restoring them also keeps a faulty code
   // stream from leaking entries into the caller.
   gIntTop = intTopAtEntry;
   gFloatTop = floatTopAtEntry;
   if (gStringStack.getFrameCount() != stringMarkAtEntry.frameCount)
   {
      // Unbalanced text frames (only after a fault): keep the result, drop the rest.
      gStringStack.restore(stringMarkAtEntry);
   }

   if (debuggerFollowsFrame && TelDebugger)
      TelDebugger->popStackFrame();
   if (pushedFrame)
      gEvalState.popFrame();
   if (argv && gEvalState.tracing)
      printTraceLine(false, packageName, thisNamespace, functionName, 0, nullptr, gStringStack.getText());

   smCurrentCodeBlock = previousBlock;
   if (previousBlock && previousBlock != this && previousBlock->name)
   {
      Con::setVariable("$Con::File", previousBlock->name);
      Con::setVariable("$Con::Root", previousBlock->root ? previousBlock->root : "");
   }

   gExecDepth--;
   if (gExecDepth == 0)
   {
      gUnwinding = false;
      // No call is running any more, so no argument vector can point into an outgrown buffer;
      // the result lies in the current one.
      gStringStack.releaseRetiredBuffers();
   }
   release();
   return gStringStack.getText();
}

// The console's start and stop, its variable and namespace helpers, and the roads from native code
// into script: evaluate, executeFunction and execute. console/console.h declares them for native
// code; they live with the language because each works on the running interpreter's variables,
// frames or code blocks. Output and the log are in console/consoleOutput.cpp.

#include "console/console.h"

#include "script/codeBlock.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simObject.h"
#include "sim/simSet.h"
#include "console/numberText.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "platform/platformThread.h"
#include "script/interpreter.h"

#include <atomic>
#include <cstring>
#include <string>

// Script can switch this through $Con::warnUndefinedVariables; look-ups of a missing variable then
// warn as well as giving an empty text.
bool gWarnUndefinedScriptVariables = false;

namespace
{
   // Stays 0 until init, which executeFunction takes as "not started yet". Atomic because other
   // threads read it to find out whether they must hand a call over.
   std::atomic<U32> gMainThreadId{ 0 };

   // Native storage of the console's own bound variables.
   bool gLogBufferEnabled = true;
   S32 gPrintLevel = 10;
   const char* gCurrentFile = nullptr;
   const char* gCurrentRoot = nullptr;

   /// The variable name with the given prefix character ('$' or '%'), interned.
   InternedString prefixedName(const char* name, char prefix)
   {
      if (name[0] == prefix)
         return StringTable->insert(name);
      char buffer[Con::PrintBufferSize];
      buffer[0] = prefix;
      // One byte is taken by the prefix and one is kept for the terminator. A longer name is cut,
      // so names that differ only beyond that point become one variable.
      Str::copyN(buffer + 1, name, sizeof(buffer) - 2);
      buffer[sizeof(buffer) - 1] = 0;
      return StringTable->insert(buffer);
   }
}

// Defined with the output code; set up here because only start and stop change them.
namespace ConsoleOutput
{
   void setActive(bool active);
   void startUp(bool* logBufferEnabled);
   void closeLogFile();
}

// ---- start and stop -----------------------------------------------------------------------------

void Con::init()
{
   ConsoleOutput::setActive(true);
   ConsoleOutput::startUp(&gLogBufferEnabled);
   gWarnUndefinedScriptVariables = false;
   // Whichever thread runs init becomes the main thread; from here on executeFunction hands calls
   // from other threads over to it.
   gMainThreadId = Thread::getCurrentThreadId();

   // addCommand without a class name defines into the global namespace, so that namespace must
   // exist before the registrations run.
   Namespace::createGlobal();
   ConsoleRegistration::setupAll();

   // setVariable adds the "$". evaluate reads this back as "$Con::Prompt", which is the same name
   // because the string table ignores case.
   setVariable("Con::prompt", "% ");
   // The table keeps the raw address, so bound storage must stay valid as long as its binding;
   // these variables have static storage.
   bindVariable("$Con::logBufferEnabled", TypeBool, &gLogBufferEnabled);
   bindVariable("$Con::printLevel", TypeS32, &gPrintLevel);
   bindVariable("$Con::warnUndefinedVariables", TypeBool, &gWarnUndefinedScriptVariables);
   bindVariable("$Con::File", TypeString, &gCurrentFile);
   bindVariable("$Con::Root", TypeString, &gCurrentRoot);

   ConsoleBaseType::initialize();
   AbstractClassRep::initialize();
}

// The main thread id is not reset here, so isMainThread still answers after shutdown.
void Con::shutdown()
{
   ConsoleOutput::setActive(false);
   ConsoleOutput::closeLogFile();
   Namespace::clearAll();
}

bool Con::isMainThread()
{
   // Before init this compares with 0, so code that can run that early tests the id for 0 first,
   // as executeFunction does.
   return Thread::getCurrentThreadId() == gMainThreadId;
}

// ---- variables ----------------------------------------------------------------------------------

void Con::setVariable(const char* name, const char* value)
{
   // The name may come with or without its "$": "Con::x" and "$Con::x" reach the same variable.
   Interpreter::running().frames.globals.setVariable(prefixedName(name, '$'), value);
}

void Con::setBoolVariable(const char* name, bool value)
{
   setVariable(name, value ? "1" : "0");
}

void Con::setIntVariable(const char* name, S32 value)
{
   char text[32];
   Str::format(text, sizeof(text), "%d", value);
   setVariable(name, text);
}

void Con::setFloatVariable(const char* name, F32 value)
{
   char text[32];
   // "%g" keeps six significant digits: 1234567 is stored as "1.23457e+06", so a value read back
   // can differ from the one set.
   Str::format(text, sizeof(text), "%g", double(value));
   setVariable(name, text);
}

void Con::setLocalVariable(const char* name, const char* value)
{
   // The variable belongs to the innermost frame on the stack. With no frame there, the value is
   // dropped without a message.
   if (VariableTable* frame = Interpreter::running().frames.innermostFrame())
      frame->setVariable(prefixedName(name, '%'), value);
}

const char* Con::getVariable(const char* name)
{
   if (!name || !name[0])
      return "";
   // A dotted name is read as a path only if it has no "$" and no global function bears the whole
   // name; otherwise it is a plain global.
   if (name[0] == '$' || !std::strchr(name, '.') || isFunction(name))
      return Interpreter::running().frames.globals.getVariable(prefixedName(name, '$'));

   // A dotted path: an object, then a field of it, then fields of the objects those name.
   char path[PrintBufferSize];
   Str::copyN(path, name, sizeof(path) - 1);
   path[sizeof(path) - 1] = 0;

   char* part = path;
   char* dot = std::strchr(part, '.');
   *dot = 0;
   SimObject* object = Sim::findObject(part);
   const char* value = "";
   // Each dot is overwritten with a terminator to cut out one part. For "a.b.c" the loop reads
   // field b of object a, takes its value as the name of the next object, and returns field c of
   // that. An object that is not found ends the walk with an empty text.
   while (object)
   {
      part = dot + 1;
      dot = std::strchr(part, '.');
      if (dot)
         *dot = 0;
      value = object->getFieldValue(StringTable->insert(part));
      // The typed getters below dereference the result unchecked, so a null field value must
      // become an empty text here.
      if (!value)
         return "";
      if (!dot)
         return value;
      object = Sim::findObject(value);
   }
   return "";
}

bool Con::getBoolVariable(const char* name, bool defaultValue)
{
   const char* value = getVariable(name);
   // An empty text counts as unset, so an undefined variable and one set to "" both give the
   // default, while "0" is a real value. The number getters follow the same rule: a word such as
   // "abc" is not empty and reads as 0, not as the default.
   return *value ? Str::toBool(value) : defaultValue;
}

S32 Con::getIntVariable(const char* name, S32 defaultValue)
{
   const char* value = getVariable(name);
   return *value ? textToS32(value) : defaultValue;
}

F32 Con::getFloatVariable(const char* name, F32 defaultValue)
{
   const char* value = getVariable(name);
   return *value ? F32(textToF64(value)) : defaultValue;
}

bool Con::bindVariable(const char* name, S32 typeId, void* dataPointer)
{
   // bind adds a missing "$" itself, so the name does not pass through prefixedName. The
   // variable's earlier text and type are replaced.
   Interpreter::running().frames.globals.bind(name, typeId, dataPointer);
   return true;
}

void Con::setData(S32 typeId, void* dataPointer, S32 index, S32 argc, const char** argv,
                  const FieldEnumTable* table, U32 flag)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
   if (!type)
      return;
   // The index counts elements, not bytes: with 4-byte elements, index 3 writes at offset 12. An
   // unknown type has no element size, which is why it returns above without writing.
   type->setFromText(static_cast<U8*>(dataPointer) + index * type->getElementSize(), argc, argv, table, flag);
}

const char* Con::getData(S32 typeId, void* dataPointer, S32 index, const FieldEnumTable* table, U32 flag)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
   // An unknown type reads as an empty text, just as setData ignores a write to one.
   if (!type)
      return "";
   return type->getAsText(static_cast<U8*>(dataPointer) + index * type->getElementSize(), table, flag);
}

// ---- namespaces ---------------------------------------------------------------------------------

bool Con::isFunction(const char* name)
{
   // lookup, unlike insert, does not add the name to the table. Function names are interned when
   // addCommand defines them, so a name the table lacks cannot belong to one of those.
   InternedString interned = StringTable->lookup(name);
   if (!interned)
      return false;
   return Namespace::global()->lookup(interned) != nullptr;
}

Namespace* Con::findNamespace(const char* name)
{
   if (!name)
      return Namespace::global();
   // A name asked for the first time gets its namespace created, so commands can be added to a
   // class before anything else mentions it.
   return Namespace::findOrCreate(StringTable->insert(name), nullptr);
}

bool Con::linkNamespace(const char* parentName, const char* childName)
{
   // A null name stands for the global namespace, and an unknown one is created, so links can be
   // made before either side defines a function.
   Namespace* parent = findNamespace(parentName);
   Namespace* child = findNamespace(childName);
   if (!parent || !child)
      return false;
   return child->classLinkTo(parent);
}

bool Con::unlinkNamespace(const char* parentName, const char* childName)
{
   Namespace* parent = findNamespace(parentName);
   Namespace* child = findNamespace(childName);
   if (!parent || !child)
      return false;
   return child->unlinkClass(parent);
}

bool Con::linkClassNamespaceChain(Namespace* parent, Namespace* child)
{
   if (!parent || !child)
      return false;
   return child->classLinkTo(parent);
}

// Makes one addCommand overload per callback type. The bodies are alike; the type of the callback
// decides which defineCommand is called. A null className defines a global function.
#define ADD_COMMAND_TWIN(CallbackType)                                                                     \
   void Con::addCommand(const char* className, const char* functionName, CallbackType callback,            \
                        const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly)                       \
   {                                                                                                        \
      findNamespace(className)->defineCommand(StringTable->insert(functionName), callback, usage, minArgs, \
                                              maxArgs, toolsOnly);                                          \
   }
ADD_COMMAND_TWIN(StringCallback)
ADD_COMMAND_TWIN(IntCallback)
ADD_COMMAND_TWIN(FloatCallback)
ADD_COMMAND_TWIN(VoidCallback)
ADD_COMMAND_TWIN(BoolCallback)
#undef ADD_COMMAND_TWIN

void Con::openFunctionGroup(const char* className, const char* groupName, const char* usage)
{
   findNamespace(className)->addGroupMarker(groupName, usage);
}

void Con::addUsageOverload(const char* className, const char* name, const char* usage)
{
   findNamespace(className)->addOverloadMarker(name, usage);
}

void Con::reportMethodWithoutObject(const char* className, const char* methodName)
{
   errorTyped(ConsoleLogEntry::Script, "%s::%s - called without an object of that class", className, methodName);
}

// ---- execution ----------------------------------------------------------------------------------

const char* Con::evaluate(const char* text, bool echo, const char* fileName)
{
   if (!text)
      return "";
   // Printed before the text runs, so the echoed line stands above the output it causes.
   if (echo)
      print("%s%s", getVariable("$Con::Prompt"), text);
   // The interned copy outlives the caller's buffer, so the name stays valid for code that goes on
   // referring to it after this call.
   if (fileName)
      fileName = StringTable->insert(fileName);
   CodeBlock* block = new CodeBlock();
   return block->compileAndRun(fileName, text, false, fileName ? -1 : 0);
}

const char* Con::evaluateFormatted(const char* format, ...)
{
   char text[PrintBufferSize];
   va_list arguments;
   va_start(arguments, format);
   // The result is cut at PrintBufferSize, so longer scripts must go through evaluate. A script
   // local needs its percent sign doubled in the format: "%%x" for %x.
   Str::vformat(text, sizeof(text), format, arguments);
   va_end(arguments);
   return evaluate(text, false, nullptr);
}

const char* Con::executeFunction(S32 argc, const char** argv)
{
   // argv[0] is the function's name and is counted, so a call without arguments has an argc of 1.
   if (argc < 1)
      return "";
   // Before start-up there is no main thread to hand a call to (and nothing would ever run it).
   if (gMainThreadId != 0 && !isMainThread())
   {
      // The script engine belongs to the main thread: hand the call over and wait for it.
      SimThreadExecResult result;
      // The event points at a result on this thread's stack, so this function must not return
      // before wait does. The main thread has to keep processing events meanwhile: if it were
      // itself waiting for this thread, neither would go on.
      auto* event = new SimConsoleThreadExecEvent(argc, argv, false, &result);
      Sim::postEvent(Sim::getRootGroup(), event, Sim::getCurrentTime());
      // The result object dies with this call, so its text moves to storage of the calling thread.
      // The returned pointer holds until that thread's next handed-over call.
      static thread_local std::string resultText;
      resultText = result.wait();
      return resultText.c_str();
   }

   Namespace::Entry* entry = Namespace::global()->lookup(StringTable->insert(argv[0]));
   if (!entry)
   {
      warnTyped(ConsoleLogEntry::Script, "%s: Unknown command.", argv[0]);
      Interpreter::running().strings.clearFunctionOffset();
      return "";
   }
   return entry->execute(argc, argv, &Interpreter::running().frames);
}

const char* Con::executeFunctionArgs(S32 argc, ...)
{
   constexpr S32 MaxArgs = 128;
   const char* argv[MaxArgs];
   // Arguments beyond 128, the function's name included, are dropped without a message. Each one
   // must be a const char*, since va_arg cannot check what was passed.
   if (argc > MaxArgs)
      argc = MaxArgs;
   va_list arguments;
   va_start(arguments, argc);
   for (S32 i = 0; i < argc; i++)
      argv[i] = va_arg(arguments, const char*);
   va_end(arguments);
   return executeFunction(argc, argv);
}

// Takes the method name in argv[0] and keeps argv[1] as the object's place, so even a call without
// arguments needs an argc of 2. There is no hand-over as in executeFunction: call it on the main
// thread.
const char* Con::execute(SimObject* object, S32 argc, const char** argv, bool thisCallOnly)
{
   // A retired object is gone for scripts; it only waits for its memory to be reclaimed.
   if (argc < 2 || !object || object->isRetired())
      return "";
   // Objects built from parts (components, behaviours) run the method on their parts first.
   if (!thisCallOnly && !object->routeCallToComponents(argc, argv))
      return "";

   Namespace* ns = object->getNamespace();
   if (!ns)
   {
      warnTyped(ConsoleLogEntry::Script, "Con::execute - %d has no namespace: %s", S32(object->getId()), argv[0]);
      return "";
   }
   Namespace::Entry* entry = ns->lookup(StringTable->insert(argv[0]));
   if (!entry)
   {
      // A missing method returns quietly, where executeFunction warns about an unknown name.
      Interpreter::running().strings.clearFunctionOffset();
      return "";
   }
   return entry->executeOn(object, argc, argv);
}

const char* Con::executeArgs(SimObject* object, S32 argc, ...)
{
   constexpr S32 MaxArgs = 127;
   const char* argv[MaxArgs + 1];
   if (argc > MaxArgs)
      argc = MaxArgs;
   va_list arguments;
   va_start(arguments, argc);
   // Shifting by one opens the extra place that execute expects. The arguments ("onHit", "5")
   // become "onHit", "onHit", "5" with an argc of 3. With an argc of 0 the array holds one empty
   // text, and execute returns at once.
   for (S32 i = 0; i < argc; i++)
      argv[i + 1] = va_arg(arguments, const char*);
   va_end(arguments);
   argv[0] = argc > 0 ? argv[1] : "";
   return execute(object, argc + 1, argv, false);
}

const char* Con::getModNameFromPath(const char* path)
{
   if (!path || !path[0])
      return nullptr;
   // The path is not empty here, so path[1] is at worst the terminator and can be read.
   if (path[0] == '/' || path[1] == ':')
   {
      const char* root = Platform::getMainScriptDir();
      U32 rootLength = U32(std::strlen(root));
      if (Str::compareNNoCase(path, root, rootLength) != 0)
         return nullptr;
      path += rootLength;
      if (*path == '/')
         path++;
   }
   // What is left is relative to the script root, and its first directory is the answer:
   // "common/ui/a.cs" gives "common". A file directly in the root has no such directory and gives
   // null.
   const char* slash = std::strchr(path, '/');
   if (!slash)
      return nullptr;
   char buffer[1024];
   U32 length = std::min<U32>(U32(slash - path), sizeof(buffer) - 1);
   std::memcpy(buffer, path, length);
   buffer[length] = 0;
   return StringTable->insert(buffer);
}

// ---- word completion ----------------------------------------------------------------------------

namespace
{
   // Kept between calls so that repeated completion steps through the candidates. line is the text
   // the last call left behind, wordStart is where the word begins, and baseLength counts the
   // characters the user typed, which stay the prefix even after a longer candidate replaces them.
   struct CompletionState
   {
      char line[Con::PrintBufferSize] = {};
      S32 wordStart = 0;
      S32 baseLength = 0;
      char objectName[Con::PrintBufferSize] = {};
      SimObjectPtr object;
   };
   CompletionState& completion()
   {
      // Made on first use and not deleted, so no destructor of the object pointer runs at program
      // exit.
      static CompletionState* state = new CompletionState;
      return *state;
   }
}

S32 Con::tabComplete(char* inputBuffer, S32 cursorPosition, S32 maxResultLength, bool forward)
{
   if (!inputBuffer[0])
      return cursorPosition;
   if (maxResultLength > PrintBufferSize)
      maxResultLength = PrintBufferSize;
   S32 lineLength = S32(std::strlen(inputBuffer));
   if (cursorPosition > lineLength)
      cursorPosition = lineLength;
   if (cursorPosition < 0)
      cursorPosition = 0;

   CompletionState& state = completion();
   // A line that differs from the stored one starts a new completion; an equal one asks for the
   // next candidate of the old prefix. For "echo $pl" with the cursor at 8, the scan stops at the
   // space, giving wordStart 5 and baseLength 3.
   if (std::strcmp(inputBuffer, state.line) != 0)
   {
      Str::copyN(state.line, inputBuffer, sizeof(state.line) - 1);
      state.line[sizeof(state.line) - 1] = 0;

      S32 start = cursorPosition - 1;
      while (start >= 0 && inputBuffer[start] != ' ' && inputBuffer[start] != '(' && inputBuffer[start] != '.')
         start--;
      state.wordStart = start + 1;
      state.baseLength = cursorPosition - state.wordStart;

      if (start >= 0 && inputBuffer[start] == '.')
      {
         // A method of the object named before the dot.
         S32 nameEnd = start;
         S32 nameStart = nameEnd - 1;
         // A dot does not end the object's name, so "a.b.ge" looks for an object named "a.b". In
         // "echo(car.ge" the name runs from 5 to 8, "car", and baseLength is 2.
         while (nameStart >= 0 && inputBuffer[nameStart] != ' ' && inputBuffer[nameStart] != '(')
            nameStart--;
         nameStart++;
         S32 nameLength = nameEnd - nameStart;
         // Without an object there is nothing to complete; the stored line is forgotten so that
         // the next attempt looks again instead of cycling through stale candidates.
         if (nameLength < 1)
         {
            state.line[0] = 0;
            return cursorPosition;
         }
         if (nameLength > S32(sizeof(state.objectName)) - 1)
            nameLength = S32(sizeof(state.objectName)) - 1;
         std::memcpy(state.objectName, inputBuffer + nameStart, size_t(nameLength));
         state.objectName[nameLength] = 0;
         SimObject* object = Sim::findObject(state.objectName);
         if (!object)
         {
            state.line[0] = 0;
            return cursorPosition;
         }
         state.object = object;
      }
      else
         state.object = nullptr;
   }

   // Text to the right of the cursor is dropped, so that the word ends where the cursor stands.
   inputBuffer[cursorPosition] = 0;
   const char* word = inputBuffer + state.wordStart;
   const char* candidate;
   // An object before the dot decides first, then a leading "$" chooses the global variables; any
   // other word is completed from the global namespace.
   if (SimObject* object = state.object)
      candidate = object->tabComplete(word, state.baseLength, forward);
   else if (word[0] == '$')
      candidate = Interpreter::running().frames.globals.tabComplete(word, state.baseLength, forward);
   else
      candidate = Namespace::global()->tabComplete(word, state.baseLength, forward);

   if (candidate)
   {
      // One byte is kept for the terminator: a limit of 256 with the word at 250 leaves room for 5
      // characters. A longer candidate is cut to fit.
      S32 room = maxResultLength - 1 - state.wordStart;
      S32 length = S32(std::strlen(candidate));
      if (length > room)
         length = room > 0 ? room : 0;
      std::memcpy(inputBuffer + state.wordStart, candidate, size_t(length));
      inputBuffer[state.wordStart + length] = 0;
      cursorPosition = state.wordStart + length;
   }

   // Stored after the candidate is written in, so that the next call finds the line unchanged and
   // moves on from it.
   Str::copyN(state.line, inputBuffer, sizeof(state.line) - 1);
   state.line[sizeof(state.line) - 1] = 0;
   return cursorPosition;
}

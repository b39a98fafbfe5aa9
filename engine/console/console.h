#pragma once
// The console: the hub between native code and script.
//
// Every subsystem talks to the script engine through the free functions of the namespace `Con`
// below: it prints (three levels, seen by every output listener and by the log), reads and writes
// script variables, binds script variables to native storage, and calls script code
// (`Con::evaluate`, `Con::executeFunction`, `Con::execute`).
//
// Registering native code with the script engine
// ----------------------------------------------
// A native function or method becomes script-visible through a static `ConsoleRegistration`
// record, made by one of the macros below at file scope in the .cpp that holds the code. The
// records are collected before `main` runs and turned into namespace entries by `Con::init`.
// Argument counts include argv[0] (the function name); for a method argv[1] is the object's id
// as text and the script's own arguments start at argv[2]. A bound of 0 means "unchecked". A call
// whose argument count lies outside the bounds prints the usage text and answers "".
//
//    // A global function: `argc` and `argv` are in scope. The return type chooses the kind of
//    // callback: const char*, S32, F32, bool or void.
//    CONSOLE_FUNCTION(strRepeat, const char*, 3, 3, "( text, count ) Returns text repeated.")
//    {
//       char* out = Con::allocReturnBuffer(size);   // texts that need storage: the return buffer
//       ...
//       return out;
//    }
//
//    // A method of a class derived from SimObject: `object` is the receiver, already cast to
//    // the class (a call without a fitting object is refused with an error and answers the
//    // empty value).
//    CONSOLE_METHOD(SimSet, getCount, S32, 2, 2, "() Returns the number of objects in the set.")
//    {
//       return object->size();
//    }
//
//    // A method that needs no receiver (object may be null; it is the plain SimObject*).
//    CONSOLE_STATIC_METHOD(Canvas, getDesktopRes, const char*, 2, 2, "() ...") { ... }
//
//    // Function groups (documentation only): the group end repeats the opening usage text.
//    CONSOLE_FUNCTION_GROUP_BEGIN(Packages, "Functions relating to the control of packages.");
//    ... CONSOLE_FUNCTIONs ...
//    CONSOLE_FUNCTION_GROUP_END(Packages);
//    CONSOLE_METHOD_GROUP_BEGIN(SimObject, Persistence, "..."); / CONSOLE_METHOD_GROUP_END(...)
//
//    // The usage text of a whole namespace, and an extra usage line of an overloaded function.
//    CONSOLE_NAMESPACE_USAGE(ScriptObject, "A script-defined object.");
//    CONSOLE_USAGE_OVERLOAD(SimObject, schedule, "(time, method, args...) ...");
//
// Script variables bound to native storage: `Con::bindVariable("$pref::foo", TypeS32, &gFoo)`
// (after `Con::init`, normally in the subsystem's own init function). Plain values:
// `Con::setVariable`, `Con::getIntVariable` and friends.

#include "console/returnBuffers.h"
#include "platform/types.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

class SimObject;
class Namespace;
struct FieldEnumTable;

#if defined(__GNUC__)
#define CONSOLE_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define CONSOLE_PRINTF_FORMAT(formatIndex, firstArg)
#endif

/// Native callbacks, one kind per result type. argv[0] is the function name; for methods argv[1]
/// is the object's id as text.
typedef const char* (*StringCallback)(SimObject* object, S32 argc, const char** argv);
typedef S32 (*IntCallback)(SimObject* object, S32 argc, const char** argv);
typedef F32 (*FloatCallback)(SimObject* object, S32 argc, const char** argv);
typedef void (*VoidCallback)(SimObject* object, S32 argc, const char** argv);
typedef bool (*BoolCallback)(SimObject* object, S32 argc, const char** argv);

/// A function that sees every printed message (the console window, the telnet console, the
/// in-game console, loggers). Called in the order of registration with the text as formatted.
typedef void (*OutputListener)(U32 level, const char* text);

/// One line of the in-memory log.
struct ConsoleLogEntry
{
   enum Level
   {
      Normal = 0,
      Warning,
      Error,
   };
   enum Type
   {
      General = 0,
      Assert,
      Script,
   };
   S32 level;
   S32 type;
   const char* text;
};

/// The static record that each script-visible native function, method or marker leaves behind.
/// Built by static initialisers (see the macros above); turned into namespace entries by
/// `ConsoleRegistration::setupAll`, which `Con::init` runs.
class ConsoleRegistration
{
public:
   StringCallback stringCallback = nullptr;
   IntCallback intCallback = nullptr;
   FloatCallback floatCallback = nullptr;
   VoidCallback voidCallback = nullptr;
   BoolCallback boolCallback = nullptr;
   U8 group = 0;           ///< a function-group marker
   U8 overload = 0;        ///< a usage-overload marker
   U8 namespaceUsage = 0;  ///< the usage text of a whole namespace
   S32 minArgs = 0;
   S32 maxArgs = 0;
   const char* usage = nullptr;
   const char* functionName = nullptr;  ///< for a group marker the group name
   const char* className = nullptr;     ///< the namespace; null for a global function
   U8 toolsOnly = 0;
   ConsoleRegistration* next = nullptr;

   /// Tags that choose the marker constructors.
   struct GroupMarkerTag {};
   struct OverloadMarkerTag {};
   struct NamespaceUsageTag {};

   ConsoleRegistration(const char* className, const char* functionName, StringCallback callback,
                       const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   ConsoleRegistration(const char* className, const char* functionName, IntCallback callback,
                       const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   ConsoleRegistration(const char* className, const char* functionName, FloatCallback callback,
                       const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   ConsoleRegistration(const char* className, const char* functionName, VoidCallback callback,
                       const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   ConsoleRegistration(const char* className, const char* functionName, BoolCallback callback,
                       const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   /// A group marker. A null usage repeats the usage of the last group marker that had one, so
   /// the closing marker of a group carries the opening marker's text.
   ConsoleRegistration(GroupMarkerTag, const char* className, const char* groupName, const char* usage);
   /// A usage-overload marker: an extra usage line shown for the function `name`.
   ConsoleRegistration(OverloadMarkerTag, const char* className, const char* name, const char* usage);
   /// The usage text of the namespace `className`.
   ConsoleRegistration(NamespaceUsageTag, const char* className, const char* usage);

   void fromStringCallback(const char* className, const char* functionName, StringCallback callback,
                           const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly);
   void fromIntCallback(const char* className, const char* functionName, IntCallback callback,
                        const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly);
   void fromFloatCallback(const char* className, const char* functionName, FloatCallback callback,
                          const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly);
   void fromVoidCallback(const char* className, const char* functionName, VoidCallback callback,
                         const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly);
   void fromBoolCallback(const char* className, const char* functionName, BoolCallback callback,
                         const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly);
   void groupMarker(const char* className, const char* groupName, const char* usage);

   /// Turns every record into a namespace entry (run once by `Con::init`).
   static void setupAll();
   /// The head of the list (the most recently constructed record).
   static ConsoleRegistration* getFirst();

   ConsoleRegistration(const ConsoleRegistration&) = delete;
   ConsoleRegistration& operator=(const ConsoleRegistration&) = delete;

private:
   void init(const char* className, const char* functionName, const char* usage, S32 minArgs,
             S32 maxArgs, bool toolsOnly);
};

namespace Con
{
   enum Constants
   {
      /// The size of the scratch buffers the console formats into.
      PrintBufferSize = 4096,
      /// Packages that can be active at once.
      MaxActivePackages = 512,
   };

   // ---- start and stop ------------------------------------------------------------------------
   void init();
   void shutdown();
   /// True between init and shutdown, except while a message is being printed (so that an
   /// assertion raised while printing does not print again).
   bool isActive();
   bool isMainThread();

   // ---- output --------------------------------------------------------------------------------
   void print(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   void warn(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   void error(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   /// type: ConsoleLogEntry::Type (0 general, 1 assertion, 2 script).
   void warnTyped(S32 type, const char* format, ...) CONSOLE_PRINTF_FORMAT(2, 3);
   void errorTyped(S32 type, const char* format, ...) CONSOLE_PRINTF_FORMAT(2, 3);
   /// The one road every message takes: listeners, then the log. Safe to call from any thread;
   /// messages of different threads never interleave.
   void emit(U32 level, S32 type, const char* format, va_list arguments) CONSOLE_PRINTF_FORMAT(3, 0);

   void addOutputListener(OutputListener listener);
   void removeOutputListener(OutputListener listener);

   /// Low two bits: 0 no file, 1 append and close per line, 2 keep "console.log" open (truncated
   /// when opened). Adding 4 writes the in-memory log to the file before the next line.
   void setLogMode(S32 mode);
   /// Hands out the in-memory log and keeps it from growing until `unlockLog`.
   void lockLog(ConsoleLogEntry*& entries, U32& count);
   void unlockLog();
   /// Empties the in-memory log (unless it is locked).
   void clearLog();
   /// Removes the colour-code bytes (1-7, 11, 12, 14-17) in place.
   void stripColorCodes(char* text);

   // ---- variables -----------------------------------------------------------------------------
   void setVariable(const char* name, const char* value);
   void setBoolVariable(const char* name, bool value);
   void setIntVariable(const char* name, S32 value);
   void setFloatVariable(const char* name, F32 value);
   /// Sets a local ('%') variable of the innermost call frame; nothing without a frame.
   void setLocalVariable(const char* name, const char* value);
   /// Never null: "" when the variable (or the object field of a dotted name) does not exist.
   const char* getVariable(const char* name);
   bool getBoolVariable(const char* name, bool defaultValue = false);
   S32 getIntVariable(const char* name, S32 defaultValue = 0);
   F32 getFloatVariable(const char* name, F32 defaultValue = 0.0f);
   /// Binds the global variable `name` to native storage of console type `typeId`.
   bool bindVariable(const char* name, S32 typeId, void* dataPointer);

   void setData(S32 typeId, void* dataPointer, S32 index, S32 argc, const char** argv,
                const FieldEnumTable* table = nullptr, U32 flag = 0);
   const char* getData(S32 typeId, void* dataPointer, S32 index, const FieldEnumTable* table = nullptr,
                       U32 flag = 0);

   // ---- namespaces ----------------------------------------------------------------------------
   bool isFunction(const char* name);
   /// null: the global namespace. Otherwise the namespace of that name, created when missing.
   Namespace* findNamespace(const char* name);
   bool linkNamespace(const char* parentName, const char* childName);
   bool unlinkNamespace(const char* parentName, const char* childName);
   bool linkClassNamespaceChain(Namespace* parent, Namespace* child);

   void addCommand(const char* className, const char* functionName, StringCallback callback,
                   const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void addCommand(const char* className, const char* functionName, IntCallback callback,
                   const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void addCommand(const char* className, const char* functionName, FloatCallback callback,
                   const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void addCommand(const char* className, const char* functionName, VoidCallback callback,
                   const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void addCommand(const char* className, const char* functionName, BoolCallback callback,
                   const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void openFunctionGroup(const char* className, const char* groupName, const char* usage);
   void addUsageOverload(const char* className, const char* name, const char* usage);

   // ---- execution -----------------------------------------------------------------------------
   /// Compiles and runs script text. With a file name the code runs in a fresh call frame;
   /// without, in the innermost frame (console input sees the locals being debugged).
   const char* evaluate(const char* text, bool echo = false, const char* fileName = nullptr);
   const char* evaluateFormatted(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   /// Calls the global function argv[0]. From another thread the call is handed to the main
   /// thread and this thread waits for its result.
   const char* executeFunction(S32 argc, const char** argv);
   /// executeFunction with the texts given inline, the function name first (at most 128).
   const char* executeFunctionArgs(S32 argc, ...);
   /// Calls the method argv[0] on object; argv[1] is replaced by the object's id for the call.
   const char* execute(SimObject* object, S32 argc, const char** argv, bool thisCallOnly = false);
   /// execute with the texts given inline, the method name first (at most 127). The script may
   /// delete anything: every place that raises a callback is listed in docs/callbacks.md with
   /// what it touches after the call (tests/tools/checkCallbacks.py holds the list complete).
   const char* executeArgs(SimObject* object, S32 argc, ...);

   /// The mod directory (the first path element) of a script path, interned; null when none.
   const char* getModNameFromPath(const char* path);
   /// Completes the word at the cursor (functions, $variables or an object's methods); returns
   /// the new cursor position.
   S32 tabComplete(char* inputBuffer, S32 cursorPosition, S32 maxResultLength, bool forward);
}

// ---- registration macros -------------------------------------------------------------------------

/// Helpers of the method macros: the value a refused call answers.
template <typename T> struct ConsoleEmptyResult
{
   static T get() { return T(); }
};
template <> struct ConsoleEmptyResult<const char*>
{
   static const char* get() { return ""; }
};
template <> struct ConsoleEmptyResult<void>
{
   static void get() {}
};

namespace Con
{
   /// Prints the error of a method called without an object of its class (used by CONSOLE_METHOD).
   void reportMethodWithoutObject(const char* className, const char* methodName);
}

#define CONSOLE_FUNCTION(name, returnType, minArgs, maxArgs, usage)                                    \
   static returnType consoleFunction_##name(SimObject*, S32 argc, const char** argv);                 \
   static ConsoleRegistration consoleFunctionRecord_##name(nullptr, #name, &consoleFunction_##name,     \
                                                           usage, minArgs, maxArgs);                   \
   static returnType consoleFunction_##name([[maybe_unused]] SimObject* object,                        \
                                            [[maybe_unused]] S32 argc,                                 \
                                            [[maybe_unused]] const char** argv)

#define CONSOLE_METHOD(className, name, returnType, minArgs, maxArgs, usage)                           \
   static returnType consoleMethod_##className##_##name(className* object, S32 argc, const char** argv); \
   static returnType consoleMethodCaller_##className##_##name(SimObject* receiver, S32 argc,           \
                                                              const char** argv)                       \
   {                                                                                                   \
      className* object = dynamic_cast<className*>(receiver);                                           \
      if (!object)                                                                                      \
      {                                                                                                 \
         Con::reportMethodWithoutObject(#className, #name);                                           \
         return ConsoleEmptyResult<returnType>::get();                                                 \
      }                                                                                                 \
      return consoleMethod_##className##_##name(object, argc, argv);                                   \
   }                                                                                                   \
   static ConsoleRegistration consoleMethodRecord_##className##_##name(                                \
      #className, #name, &consoleMethodCaller_##className##_##name, usage, minArgs, maxArgs);          \
   static returnType consoleMethod_##className##_##name([[maybe_unused]] className* object,            \
                                                        [[maybe_unused]] S32 argc,                     \
                                                        [[maybe_unused]] const char** argv)

#define CONSOLE_STATIC_METHOD(className, name, returnType, minArgs, maxArgs, usage)                    \
   static returnType consoleStaticMethod_##className##_##name(SimObject*, S32 argc, const char** argv); \
   static ConsoleRegistration consoleStaticMethodRecord_##className##_##name(                          \
      #className, #name, &consoleStaticMethod_##className##_##name, usage, minArgs, maxArgs);          \
   static returnType consoleStaticMethod_##className##_##name([[maybe_unused]] SimObject* object,      \
                                                              [[maybe_unused]] S32 argc,               \
                                                              [[maybe_unused]] const char** argv)

#define CONSOLE_FUNCTION_GROUP_BEGIN(groupName, usage)                                                  \
   static ConsoleRegistration consoleGroupBegin_##groupName(ConsoleRegistration::GroupMarkerTag(),      \
                                                            nullptr, #groupName, usage)
#define CONSOLE_FUNCTION_GROUP_END(groupName)                                                           \
   static ConsoleRegistration consoleGroupEnd_##groupName(ConsoleRegistration::GroupMarkerTag(),        \
                                                          nullptr, #groupName, nullptr)
#define CONSOLE_METHOD_GROUP_BEGIN(className, groupName, usage)                                         \
   static ConsoleRegistration consoleGroupBegin_##className##_##groupName(                              \
      ConsoleRegistration::GroupMarkerTag(), #className, #groupName, usage)
#define CONSOLE_METHOD_GROUP_END(className, groupName)                                                  \
   static ConsoleRegistration consoleGroupEnd_##className##_##groupName(                                \
      ConsoleRegistration::GroupMarkerTag(), #className, #groupName, nullptr)
#define CONSOLE_NAMESPACE_USAGE(className, usage)                                                       \
   static ConsoleRegistration consoleNamespaceUsage_##className(ConsoleRegistration::NamespaceUsageTag(), \
                                                                #className, usage)
#define CONSOLE_USAGE_OVERLOAD(className, name, usage)                                                  \
   static ConsoleRegistration consoleUsageOverload_##className##_##name(                                \
      ConsoleRegistration::OverloadMarkerTag(), #className, #name, usage)

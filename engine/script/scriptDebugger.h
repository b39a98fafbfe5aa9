#pragma once
// What the interpreter tells a debugger: the breakpoint instructions it reaches, the script calls
// it enters and leaves, and the code blocks that load and go away. A debugger (the telnet debugger
// of engine/remote) derives from this class, which registers it with the interpreter for its
// lifetime; the interpreter knows nothing else of it.
//
// Every script call asks whether to report, so that question costs one load and a null test:
// `attached()` is set only while a client follows the calls, and the virtual calls happen only
// then. Breakpoint instructions exist only where a debugger put them, and code blocks load and go
// seldom, so those report to the registered debugger whenever there is one.

#include "platform/types.h"

class CodeBlock;

class ScriptDebugger
{
public:
   ScriptDebugger(const ScriptDebugger&) = delete;
   ScriptDebugger& operator=(const ScriptDebugger&) = delete;

   /// At a breakpoint instruction; may hold the caller until the client resumes.
   virtual void executionStopped(CodeBlock* code, U32 lineNumber) = 0;
   /// A script function is entered (before its body runs) or left (before its frame goes); only
   /// reported while attached.
   virtual void pushStackFrame() = 0;
   virtual void popStackFrame() = 0;
   /// A code block has loaded: the breakpoints set on its file go into it.
   virtual void addAllBreakpoints(CodeBlock* code) = 0;
   /// A code block goes away: nothing may point at it any more.
   virtual void clearCodeBlockPointers(CodeBlock* code) = 0;

   /// The debugger the interpreter reports to; null when there is none.
   static ScriptDebugger* registered() { return sRegistered; }
   /// The registered debugger while a client follows the script's calls; null otherwise.
   static ScriptDebugger* attached() { return sAttached; }

protected:
   /// Registers the new debugger (the last one made is the one reported to).
   ScriptDebugger();
   /// Unregisters it, when it is the registered one.
   virtual ~ScriptDebugger();
   /// Whether a client follows the script's calls now.
   void setAttached(bool attached);

private:
   static ScriptDebugger* sRegistered;
   static ScriptDebugger* sAttached;
};

#pragma once
// The telnet debugger: one remote client sets breakpoints in script files, stops the interpreter
// at them, steps, reads the call stack, evaluates expressions in a stopped frame and runs console
// commands, over a line-based text protocol on a TCP port. One object made at start-up
// (TelnetDebugger::create), polled once per main-loop pass, and told by the interpreter, through
// the ScriptDebugger interface it implements (script/scriptDebugger.h), of breakpoint instructions,
// script calls and returns, and code blocks that load and go away.

#include "remote/remoteLogin.h"
#include "remote/telnetDebuggerCommands.h"
#include "platform/event.h"
#include "platform/platformNet.h"
#include "platform/types.h"
#include "script/scriptDebugger.h"

#include <string>
#include <vector>

class CodeBlock;

class TelnetDebugger : public ScriptDebugger
{
public:
   enum State
   {
      NotConnected = 0,
      PasswordTry,
      Initialize,  ///< logged in, the program waits for the first CONTINUE or STEPIN
      Connected,
   };

   static void create();
   static void destroy();

   /// Port 0 or -1 stops listening. With waitForClient (and a listener) this returns only once a
   /// client has logged in and sent CONTINUE or STEPIN.
   void setParameters(S32 port, const char* password, bool waitForClient);
   void process();
   /// Adds the sockets whose input the next process reads: the listener and the client, unless
   /// the client's address must wait before it may try a password again.
   void appendWakeSockets(std::vector<Net::WakeSocket>& sockets) const;
   void disconnect();
   bool isConnected() const { return mState == Connected; }
   /// How long a connection may take to log in (RemoteLogin::DefaultLoginTimeoutMs unless set).
   void setLoginTimeout(U32 milliseconds) { mLoginTimeoutMs = milliseconds; }
   S32 getState() const { return mState; }

   // ---- what the interpreter and the code blocks report (ScriptDebugger) ----------------------
   /// At a breakpoint instruction; may hold the caller in the break loop until the client resumes.
   void executionStopped(CodeBlock* code, U32 lineNumber) override;
   void pushStackFrame() override;
   void popStackFrame() override;
   void addAllBreakpoints(CodeBlock* code) override;
   void clearCodeBlockPointers(CodeBlock* code) override;

protected:
   TelnetDebugger();
   ~TelnetDebugger() override;

private:
   /// Every change of state goes here: the interpreter reports calls only while Connected.
   void setState(S32 state);

   struct Breakpoint
   {
      const char* fileName;  ///< interned
      CodeBlock* code;       ///< null while the file is not loaded
      U32 lineNumber;
      S32 passCount;
      S32 curCount;
      std::string testExpression;
      bool clearOnHit;
      Breakpoint* next;
   };

   void acceptClient();
   /// Reads and handles the client's lines until none is left or the client is gone.
   void checkDebugRecv();
   void processLine(const std::string& line);
   /// Sends to the client without waiting for it. A client whose unread output passed its bound
   /// loses its socket on the spot; the rest of its disconnect, and the note, wait for the next
   /// process (a send may come from deep inside the interpreter or a walk of the breakpoints).
   void send(const std::string& text);
   void breakProcess();
   void sendBreak();
   void evaluateExpression(const std::string& tag, S32 frame, const std::string& expression);
   void dumpFileList();
   void dumpBreakableList(const std::string& fileName);

   void addBreakpoint(const std::string& fileName, S32 line, bool clearOnHit, S32 passCount,
                      const std::string& condition);
   void removeBreakpoint(const char* fileName, U32 line);
   void removeAllBreakpoints();
   Breakpoint** findBreakpoint(const char* fileName, U32 line);
   void setBreakOnNextStatement(bool enabled);

   static void outputListener(U32 level, const char* text);

   S32 mAcceptPort = -1;
   NetSocket mAcceptSocket = InvalidSocket;
   NetSocket mDebugSocket = InvalidSocket;
   bool mSlowClientDropped = false;
   NetAddress mClientAddress{};
   U32 mClientConnectedMs = 0;
   U32 mLoginTimeoutMs = RemoteLogin::DefaultLoginTimeoutMs;
   std::string mDebuggerPassword;
   S32 mState = NotConnected;
   DebuggerLineBuffer mLines;
   bool mWaitForClient = false;
   Breakpoint* mBreakpoints = nullptr;
   bool mProgramPaused = false;
   bool mBreakOnNextStatement = false;
   S32 mStackPopBreakIndex = -1;
   LoginThrottle mThrottle;
   ConsoleEvent mPostEvent;
};

/// The one telnet debugger, null outside start-up and shutdown.
extern TelnetDebugger* TelDebugger;

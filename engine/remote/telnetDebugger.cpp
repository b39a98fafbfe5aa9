/*
 * Lets one remote client debug scripts over a line-based TCP protocol. The main loop calls
 * process, which accepts the client and, through checkDebugRecv, feeds complete lines to
 * processLine: first the password, then commands. The script side calls in through
 * executionStopped and the stack frame hooks, and a break holds the program inside breakProcess,
 * which keeps serving the socket until a command or a disconnect releases it. Stepping and
 * breakpoints both work through break marks in the code blocks, so the breakpoint list and those
 * marks must change together.
 */
#include "remote/telnetDebugger.h"

#include "script/codeBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformTime.h"
#include "script/interpreter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

TelnetDebugger* TelDebugger = nullptr;

namespace
{
   /// The loaded code of a script file, its name compared without case; null when not loaded.
   CodeBlock* findLoadedCode(const char* fileName)
   {
      // Code blocks without a name are skipped, as no file request can refer to them.
      for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
         if (walk->name && Str::compareNoCase(walk->name, fileName) == 0)
            return walk;
      return nullptr;
   }

   std::string formatText(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   std::string formatText(const char* format, ...)
   {
      va_list arguments;
      va_start(arguments, format);
      va_list copy;
      // The measuring call uses up its argument list, so it gets a copy and the original is left
      // for the real formatting.
      va_copy(copy, arguments);
      int length = std::vsnprintf(nullptr, 0, format, copy);
      va_end(copy);
      // The string has room for the text alone; the second call's zero byte lands on the string's
      // own terminator.
      std::string text(length > 0 ? size_t(length) : 0, '\0');
      if (length > 0)
         std::vsnprintf(text.data(), size_t(length) + 1, format, arguments);
      va_end(arguments);
      return text;
   }
}

// ---- script functions ----------------------------------------------------------------------------

CONSOLE_FUNCTION(dbgSetParameters, void, 3, 4,
                 "(int port, string password, bool waitForClient)Open a debug server port on the specified "
                 "port, requiring the specified password, and optionally waiting for the debug client to "
                 "connect.")
{
   if (TelDebugger)
      TelDebugger->setParameters(Str::toInt(argv[1]), argv[2], argc == 4 && Str::toBool(argv[3]));
}

CONSOLE_FUNCTION(dbgIsConnected, bool, 1, 1,
                 "()\n@return Returns true if a script debugging client is connected else return false.")
{
   return TelDebugger && TelDebugger->isConnected();
}

CONSOLE_FUNCTION(dbgDisconnect, void, 1, 1, "()Forcibly disconnects any attached script debugging client.")
{
   if (TelDebugger)
      TelDebugger->disconnect();
}

// ---- life --------------------------------------------------------------------------------------

TelnetDebugger::TelnetDebugger()
{
   Con::addOutputListener(&outputListener);
   Con::evaluateFormatted("$dbgVersion = %d;", 2);
}

// The output listener goes first, so no later print reaches an object being destroyed. Removing
// the breakpoints also clears their marks from code blocks that live on.
TelnetDebugger::~TelnetDebugger()
{
   Con::removeOutputListener(&outputListener);
   if (mDebugSocket != InvalidSocket)
      Net::closeSocket(mDebugSocket);
   if (mAcceptSocket != InvalidSocket)
      Net::closeSocket(mAcceptSocket);
   mDebugSocket = InvalidSocket;
   removeAllBreakpoints();
}

void TelnetDebugger::create()
{
   if (!TelDebugger)
      TelDebugger = new TelnetDebugger;
}

void TelnetDebugger::destroy()
{
   delete TelDebugger;
   TelDebugger = nullptr;
}

// State changes go through here so that the attached flag agrees: it is set for Connected alone,
// not while a client is logging in or waiting in Initialize.
void TelnetDebugger::setState(S32 state)
{
   mState = state;
   setAttached(state == Connected);
}

void TelnetDebugger::outputListener(U32 level, const char* text)
{
   // Prints of other threads are not sent: the client socket belongs to the main thread.
   if (!TelDebugger || !Con::isMainThread())
      return;
   // A client that hasn't given the password yet gets no console output.
   if (TelDebugger->mState == Initialize || TelDebugger->mState == Connected)
      TelDebugger->send(std::string("COUT ") + text + "\r\n");
}

// Replaces listener, password and wait flag, but leaves a client that is already connected alone.
// With waitForClient it doesn't return until a client has logged in and sent a continue or step-in
// command.
void TelnetDebugger::setParameters(S32 port, const char* password, bool waitForClient)
{
   mAcceptPort = port;
   mAcceptSocket = RemoteLogin::reopenListener(mAcceptSocket, port, "TelnetDebugger");
   mDebuggerPassword = password;
   mWaitForClient = waitForClient;
   // Without a listener no client can ever arrive, so there is nothing to wait for.
   if (!mWaitForClient || mAcceptSocket == InvalidSocket)
      return;
   // The main loop stands still during this wait, so sending and receiving are driven from here.
   // If a client leaves before it reaches Connected, the loop goes on waiting for another.
   while (mState != Connected)
   {
      Platform::sleep(10);
      Net::flushSendQueues();
      process();
   }
}

// May run inside the output listener, where printing would start the listener again. A client that
// fell behind is therefore just closed and flagged here, and process does the remaining clean-up
// and prints the note.
void TelnetDebugger::send(const std::string& text)
{
   if (mDebugSocket == InvalidSocket)
      return;
   // Other failures are a connection that is going: the next read finds it closed.
   if (Net::send(mDebugSocket, reinterpret_cast<const U8*>(text.data()), S32(text.size())) != Net::WouldBlock)
      return;
   Net::closeSocketDiscardingQueue(mDebugSocket);
   mDebugSocket = InvalidSocket;
   mSlowClientDropped = true;
}

// Returns to the state before a client came. Clearing mProgramPaused also releases a program held
// in breakProcess.
void TelnetDebugger::disconnect()
{
   if (mDebugSocket != InvalidSocket)
   {
      Net::closeSocket(mDebugSocket);
      mDebugSocket = InvalidSocket;
   }
   removeAllBreakpoints();
   // A half-received line must not be joined to the next client's first bytes.
   mLines.clear();
   setState(NotConnected);
   mProgramPaused = false;
}

// ---- the connection ----------------------------------------------------------------------------

void TelnetDebugger::acceptClient()
{
   NetAddress address;
   NetSocket socket = Net::accept(mAcceptSocket, &address);
   if (socket == InvalidSocket)
      return;
   // The extra connection is accepted and closed at once, so it doesn't stay pending on the
   // listener.
   if (mDebugSocket != InvalidSocket)
   {
      Net::closeSocket(socket);  // one client at a time
      return;
   }
   Con::print("Debugger connection from %i.%i.%i.%i", address.netNum[0], address.netNum[1], address.netNum[2],
              address.netNum[3]);
   mDebugSocket = socket;
   mClientAddress = address;
   // Starts the login time-out that process checks.
   mClientConnectedMs = Platform::getRealMilliseconds();
   mLines.clear();
   setState(PasswordTry);
   Net::setBlocking(socket, false);
   // Its replies are many short lines, each wanted at once.
   Net::setNoDelay(socket, true);
   Net::setSendQueueLimit(socket, RemoteLogin::ClientSendQueueLimit);
}

void TelnetDebugger::process()
{
   if (mSlowClientDropped)
   {
      mSlowClientDropped = false;
      // Disconnecting comes before the note, so the printed warning isn't sent back into the
      // closed connection. mClientAddress keeps its value and can still be named.
      disconnect();
      RemoteLogin::noteSlowClientDisconnected(mClientAddress, "TelnetDebugger");
   }
   // The one place for a client is not held by a connection that never logs in: after the time-out
   // it goes, and the next connection may take its place.
   if (mDebugSocket != InvalidSocket && mState == PasswordTry &&
       RemoteLogin::loginTimedOut(mClientConnectedMs, Platform::getRealMilliseconds(), mLoginTimeoutMs))
   {
      // Sent while the socket is still open; after disconnect, send would do nothing.
      send("PASS TimedOut.\r\n");
      disconnect();
   }
   if (mAcceptSocket != InvalidSocket)
      acceptClient();
   if (mDebugSocket != InvalidSocket)
   {
      checkDebugRecv();
      // A send that overran the queue closes the socket without touching the breakpoints, so their
      // marks are cleared here instead of stopping scripts for nobody.
      if (mDebugSocket == InvalidSocket)
         removeAllBreakpoints();
   }
}

void TelnetDebugger::appendWakeSockets(std::vector<Net::WakeSocket>& sockets) const
{
   if (mAcceptSocket != InvalidSocket)
      sockets.push_back(Net::WakeSocket{mAcceptSocket, false});
   if (mDebugSocket == InvalidSocket)
      return;
   // While the address has to wait, checkDebugRecv won't read the socket; waking for it would spin
   // the loop.
   if (mState == PasswordTry && mThrottle.waitFor(mClientAddress, Platform::getRealMilliseconds()) > 0)
      return;
   sockets.push_back(Net::WakeSocket{mDebugSocket, false});
}

// Handles the lines already buffered, then reads more, and repeats until the socket has nothing
// left, the client is gone or its address must wait. Both process and breakProcess depend on it
// not blocking.
void TelnetDebugger::checkDebugRecv()
{
   for (;;)
   {
      std::string line;
      // The socket is tested before each line because the previous one may have ended the
      // connection.
      while (mDebugSocket != InvalidSocket && mLines.nextLine(line))
         processLine(line);
      if (mDebugSocket == InvalidSocket)
         return;
      // A client still logging in from an address that guessed wrong waits its turn.
      if (mState == PasswordTry && mThrottle.waitFor(mClientAddress, Platform::getRealMilliseconds()) > 0)
         return;
      // All complete lines were taken above, so a full buffer holds a single unfinished one and
      // could never make progress.
      if (mLines.isFull())
      {
         // A line longer than the buffer is no command of this protocol.
         disconnect();
         return;
      }
      S32 count = 0;
      // Received straight into the line buffer; the bytes count as part of it once commit is
      // called.
      Net::Error error = Net::recv(mDebugSocket, mLines.freeSpace(), S32(mLines.freeBytes()), count);
      if (error == Net::WouldBlock)
         return;
      // A count of 0 without an error is the peer closing the connection.
      if (error != Net::NoError || count <= 0)
      {
         disconnect();
         return;
      }
      mLines.commit(U32(count));
   }
}

// During login the line is the password and nothing else is accepted. Afterwards it is parsed as a
// command, which may change the stepping state, release a paused program or send an answer.
void TelnetDebugger::processLine(const std::string& line)
{
   if (mState == PasswordTry)
   {
      std::string attempt = line.substr(0, line.size() - 1);  // without its line feed
      if (RemoteLogin::passwordMatches(mDebuggerPassword, attempt.c_str()))
      {
         mThrottle.recordSuccess(mClientAddress);
         send("PASS Connected.\r\n");
         // Initialize keeps setParameters waiting, which gives the client time to set breakpoints
         // before scripts run on.
         setState(mWaitForClient ? Initialize : Connected);
      }
      else
      {
         RemoteLogin::recordWrongPassword(mThrottle, mClientAddress, "TelnetDebugger");
         send("PASS WrongPassword.\r\n");
         // One wrong password ends the connection, unlike the console's three tries. The throttle
         // remembers the address, so a quick reconnect has to wait.
         disconnect();
      }
      return;
   }

   DebuggerCommand command = parseDebuggerCommand(line);
   switch (command.kind)
   {
   case DebuggerCommand::ConsoleEval:
   {
      // Runs on the main thread once the current break has ended.
      const size_t length = command.text.size() < ConsoleEvent::MaxTextSize - 1 ? command.text.size()
                                                                                 : ConsoleEvent::MaxTextSize - 1;
      // Text that is too long is cut to leave room for the zero byte.
      std::memcpy(mPostEvent.data, command.text.data(), length);
      mPostEvent.data[length] = 0;
      mPostEvent.size = U16(length + sizeof(PlatformEvent) + 1);
      if (Game)
         Game->postEvent(mPostEvent);
      break;
   }
   case DebuggerCommand::VariableBreakSet:
      send("addVariableBreakpoint\r\n");
      break;
   case DebuggerCommand::VariableBreakClear:
      send("removeVariableBreakpoint\r\n");
      break;
   case DebuggerCommand::BreakSet:
      addBreakpoint(command.file, command.line, Str::toBool(command.flag.c_str()), command.passCount,
                    command.text);
      break;
   case DebuggerCommand::BreakClear:
      removeBreakpoint(command.file.c_str(), U32(command.line));
      break;
   case DebuggerCommand::BreakClearAll:
      removeAllBreakpoints();
      break;
   case DebuggerCommand::BreakNext:
      // A paused program has already stopped, so the request matters just while it runs.
      if (mState == Connected && !mProgramPaused)
         setBreakOnNextStatement(true);
      break;
   case DebuggerCommand::Continue:
      // In Initialize this ends the wait for the client; no program was stopped, so no RUNNING is
      // sent.
      if (mState == Initialize)
      {
         setState(Connected);
         break;
      }
      setBreakOnNextStatement(false);
      mStackPopBreakIndex = -1;
      // Clearing this flag is what lets the loop in breakProcess return.
      mProgramPaused = false;
      send("RUNNING\r\n");
      break;
   case DebuggerCommand::StepIn:
      setBreakOnNextStatement(true);
      // With no level to watch, the next statement breaks at whatever depth it runs.
      mStackPopBreakIndex = -1;
      mProgramPaused = false;
      if (mState == Initialize)
         setState(Connected);
      else
         send("RUNNING\r\n");
      break;
   case DebuggerCommand::StepOver:
      if (mState == Connected)
      {
         setBreakOnNextStatement(true);
         // Remembers the current depth, say 2. A call that makes the stack 3 deep turns breaking
         // off in pushStackFrame, and popStackFrame turns it on again when that call ends, as 2 >=
         // 3 - 1.
         mStackPopBreakIndex = S32(Interpreter::running().frames.stack.size());
         mProgramPaused = false;
         send("RUNNING\r\n");
      }
      break;
   case DebuggerCommand::StepOut:
      if (mState == Connected)
      {
         setBreakOnNextStatement(false);
         const S32 depth = S32(Interpreter::running().frames.stack.size());
         // From depth 3 the level is 2, so breaking resumes when the current frame is popped and
         // the caller stops at its next line. The outermost frame has no caller to stop in, so
         // from there the program runs on.
         mStackPopBreakIndex = depth > 1 ? depth - 1 : -1;
         mProgramPaused = false;
         send("RUNNING\r\n");
      }
      break;
   case DebuggerCommand::Eval:
      evaluateExpression(command.tag, command.frame, command.text);
      break;
   case DebuggerCommand::FileList:
      dumpFileList();
      break;
   case DebuggerCommand::BreakList:
      dumpBreakableList(command.file);
      break;
   case DebuggerCommand::Invalid:
   default:
      send("DBGERR Invalid command(" + line + ")!\r\n");
      break;
   }
}

// ---- breaking ----------------------------------------------------------------------------------

void TelnetDebugger::executionStopped(CodeBlock* code, U32 lineNumber)
{
   // Script run by a breakpoint condition or by the client's evaluation during a pause may hit
   // marks itself; those stops are ignored, or breaks would nest.
   if (mProgramPaused)
      return;
   // A step takes precedence: if a breakpoint sits on the same line, its condition isn't run and
   // its count doesn't move.
   if (mBreakOnNextStatement)
   {
      setBreakOnNextStatement(false);
      breakProcess();
      return;
   }
   const char* fileName = code->name;
   if (!fileName)
      return;
   Breakpoint** link = findBreakpoint(fileName, lineNumber);
   if (!link)
      return;

   // Set for the evaluation too, so that a breakpoint met inside the condition doesn't come back
   // in here.
   mProgramPaused = true;
   // Cleared first, so that a condition that does not compile cannot reuse an earlier answer.
   Con::setVariable("$Debug::result", "");
   // A condition of $x > 3 runs as "$Debug::result = $x > 3;".
   Con::evaluate(("$Debug::result = " + (*link)->testExpression + ";").c_str());
   // The condition is script and may have changed the breakpoints (or dropped the client).
   link = findBreakpoint(fileName, lineNumber);
   // Uses the link found afresh, since the earlier one may point into a deleted breakpoint.
   if (link && Con::getBoolVariable("$Debug::result"))
   {
      Breakpoint* breakpoint = *link;
      breakpoint->curCount++;
      // With a passCount of 3 the third time the condition holds stops the program, and counting
      // starts over from 0. Times when it is false don't count.
      if (breakpoint->curCount >= breakpoint->passCount)
      {
         breakpoint->curCount = 0;
         if (breakpoint->clearOnHit)
            removeBreakpoint(fileName, lineNumber);
         // The breakpoint may have been deleted just above, so nothing after this point uses it.
         breakProcess();
      }
   }
   mProgramPaused = false;
}

// Reports the stack, then holds the script where it is. Commands are still handled by
// checkDebugRecv, and one that clears mProgramPaused lets the script go on.
void TelnetDebugger::breakProcess()
{
   sendBreak();
   mProgramPaused = true;
   while (mProgramPaused)
   {
      Platform::sleep(10);
      // The main loop is held here, so the report and the answers go out from here.
      Net::flushSendQueues();
      checkDebugRecv();
      // Without this exit a lost client would leave the program paused with nobody to continue it.
      if (mDebugSocket == InvalidSocket)
      {
         // The client went away: run on as after CONTINUE.
         mProgramPaused = false;
         mBreakOnNextStatement = false;
         mStackPopBreakIndex = -1;
         removeAllBreakpoints();
         return;
      }
   }
}

void TelnetDebugger::sendBreak()
{
   std::string report = "BREAK";
   // Goes from the innermost frame outwards, giving file, line and function for each, as in "BREAK
   // a.cs 12 Player::jump b.cs 4 start".
   for (S32 i = S32(Interpreter::running().frames.stack.size()) - 1; i >= 0; i--)
   {
      const VariableTable* frame = Interpreter::running().frames.stack[U32(i)];
      const char* file = frame->code && frame->code->name ? frame->code->name : "<none>";
      U32 line = 0, opcode = 0;
      if (frame->code)
         frame->code->lineAtIp(frame->ip, line, opcode);
      std::string function;
      if (Namespace* nameSpace = frame->nameSpace)
      {
         // A function's name is preceded by its namespace and, when the parent namespace belongs
         // to a package, by that package's name.
         if (nameSpace->parent && nameSpace->parent->package)
            function += std::string(nameSpace->parent->package) + "::";
         if (nameSpace->name)
            function += std::string(nameSpace->name) + "::";
      }
      function += frame->functionName ? frame->functionName : "<none>";
      report += formatText(" %s %u ", file, line) + function;
   }
   report += "\r\n";
   send(report);
}

void TelnetDebugger::pushStackFrame()
{
   // Frames count for stepping once the client is Connected.
   if (mState != Connected)
      return;
   // Calls deeper than the level being stepped run freely.
   if (mBreakOnNextStatement && mStackPopBreakIndex >= 0 && mStackPopBreakIndex < S32(Interpreter::running().frames.stack.size()))
      setBreakOnNextStatement(false);
}

void TelnetDebugger::popStackFrame()
{
   if (mState != Connected)
      return;
   // Called before the frame goes: the next line back at the stepped level breaks.
   if (mStackPopBreakIndex >= 0 && mStackPopBreakIndex >= S32(Interpreter::running().frames.stack.size()) - 1)
      setBreakOnNextStatement(true);
}

// Stepping marks all loaded code, and ending it restores the blocks. The flag and the marks are
// changed together, because executionStopped reads the flag when a mark is hit.
void TelnetDebugger::setBreakOnNextStatement(bool enabled)
{
   mBreakOnNextStatement = enabled;
   for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
   {
      if (enabled)
         walk->breakEverywhere();
      else
         walk->restoreAllBreaks();
   }
   // Breakpoints are marked again after the blocks were restored, so they stay in force when a
   // step ends. Those without loaded code have nothing to mark.
   if (!enabled)
      for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
         if (walk->code)
            walk->code->setBreakAtLine(walk->lineNumber);
}

// ---- breakpoints -------------------------------------------------------------------------------

TelnetDebugger::Breakpoint** TelnetDebugger::findBreakpoint(const char* fileName, U32 line)
{
   // Returns the pointer that leads to the breakpoint, so a caller can unlink it without searching
   // for its predecessor, even at the head of the list.
   for (Breakpoint** link = &mBreakpoints; *link; link = &(*link)->next)
      if ((*link)->lineNumber == line && Str::compareNoCase((*link)->fileName, fileName) == 0)
         return link;
   return nullptr;
}

void TelnetDebugger::addBreakpoint(const std::string& fileName, S32 requestedLine, bool clearOnHit, S32 passCount,
                                   const std::string& condition)
{
   // The breakpoint keeps this pointer without owning it; the text belongs to the string table.
   const char* name = StringTable->insert(fileName.c_str(), true);
   U32 line = requestedLine > 0 ? U32(requestedLine) : 0;
   // Setting a breakpoint again on the same line changes it in place and restarts its count.
   if (Breakpoint** existing = findBreakpoint(name, line))
   {
      (*existing)->testExpression = condition;
      (*existing)->passCount = passCount;
      (*existing)->clearOnHit = clearOnHit;
      (*existing)->curCount = 0;
      return;
   }

   // A file that isn't loaded yet still gets its breakpoint, with a null code pointer;
   // addAllBreakpoints fits it in when the code arrives.
   CodeBlock* code = findLoadedCode(name);
   if (code)
   {
      U32 actual = line ? code->firstBreakableLine(line) : 0;
      // Refused when no line from there on can break, or when the line it would move to already
      // has a breakpoint. The client is told with the line it asked for, so it can drop its own
      // mark.
      if (actual == 0 || (actual != line && findBreakpoint(name, actual)))
      {
         send(formatText("BRKCLR %s %d\r\n", name, requestedLine));
         return;
      }
      if (actual != line)
      {
         send(formatText("BRKMOV %s %d %u\r\n", name, requestedLine, actual));
         line = actual;
      }
      code->setBreakAtLine(line);
   }

   Breakpoint* breakpoint = new Breakpoint;
   breakpoint->fileName = name;
   breakpoint->code = code;
   breakpoint->lineNumber = line;
   breakpoint->passCount = passCount;
   breakpoint->curCount = 0;
   breakpoint->testExpression = condition;
   breakpoint->clearOnHit = clearOnHit;
   breakpoint->next = mBreakpoints;
   mBreakpoints = breakpoint;
}

void TelnetDebugger::removeBreakpoint(const char* fileName, U32 line)
{
   Breakpoint** link = findBreakpoint(fileName, line);
   if (!link)
      return;
   Breakpoint* breakpoint = *link;
   *link = breakpoint->next;
   // The mark in the code goes with the record; left behind, it would keep stopping the script for
   // no breakpoint.
   if (breakpoint->code)
      breakpoint->code->clearBreakAtLine(breakpoint->lineNumber);
   delete breakpoint;
}

void TelnetDebugger::removeAllBreakpoints()
{
   while (Breakpoint* breakpoint = mBreakpoints)
   {
      // The head moves on first, so the list never leads to a deleted record.
      mBreakpoints = breakpoint->next;
      if (breakpoint->code)
         breakpoint->code->clearBreakAtLine(breakpoint->lineNumber);
      delete breakpoint;
   }
}

// Connects a code block to the breakpoints already recorded under its file name, moving them to
// breakable lines or dropping them. Without a client there is nobody to break for.
void TelnetDebugger::addAllBreakpoints(CodeBlock* code)
{
   if (mDebugSocket == InvalidSocket || !code->name)
      return;
   for (Breakpoint** link = &mBreakpoints; *link;)
   {
      Breakpoint* breakpoint = *link;
      if (Str::compareNoCase(breakpoint->fileName, code->name) != 0)
      {
         link = &breakpoint->next;
         continue;
      }
      breakpoint->code = code;
      U32 actual = code->firstBreakableLine(breakpoint->lineNumber);
      if (actual == 0)
      {
         send(formatText("BRKCLR %s %u\r\n", breakpoint->fileName, breakpoint->lineNumber));
         *link = breakpoint->next;
         delete breakpoint;
         // The link now leads to the following breakpoint, so it isn't advanced.
         continue;
      }
      if (actual != breakpoint->lineNumber)
      {
         send(formatText("BRKMOV %s %u %u\r\n", breakpoint->fileName, breakpoint->lineNumber, actual));
         breakpoint->lineNumber = actual;
      }
      code->setBreakAtLine(breakpoint->lineNumber);
      link = &breakpoint->next;
   }
   // Code that arrives during a step has missed setBreakOnNextStatement and is marked here.
   if (mBreakOnNextStatement)
      code->breakEverywhere();
}

// To be called before a code block goes away, or its breakpoints would keep a dangling pointer.
// The records stay and can be attached again by addAllBreakpoints.
void TelnetDebugger::clearCodeBlockPointers(CodeBlock* code)
{
   for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
      if (walk->code == code)
         walk->code = nullptr;
}

// ---- answers -----------------------------------------------------------------------------------

void TelnetDebugger::evaluateExpression(const std::string& tag, S32 frame, const std::string& expression)
{
   // Frame 0 is the innermost. With no script running the expression sees the global scope, as a
   // console line does.
   const S32 depth = S32(Interpreter::running().frames.stack.size());
   // With a depth of 3, frame 7 becomes 2, the outermost. With an empty stack the result is -1,
   // which the next test turns into 0.
   if (frame >= depth)
      frame = depth - 1;
   if (frame < 0)
      frame = 0;
   CodeBlock* block = new CodeBlock;
   std::string result = block->compileAndRun(nullptr, ("return " + expression + ";").c_str(), false, frame);
   // An empty result is sent as a pair of quotes, so the answer still has something after its tag.
   send("EVALOUT " + tag + " " + (result.empty() ? std::string("\"\"") : result) + "\r\n");
}

void TelnetDebugger::dumpFileList()
{
   std::string answer = "FILELISTOUT";
   const char* separator = " ";
   for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
   {
      // Unnamed blocks have no file the client could ask for.
      if (!walk->name)
         continue;
      answer += separator;
      answer += walk->name;
   }
   answer += "\r\n";
   send(answer);
}

void TelnetDebugger::dumpBreakableList(const std::string& fileName)
{
   CodeBlock* code = findLoadedCode(fileName.c_str());
   if (!code)
   {
      send("DBGERR No such file!\r\n");
      return;
   }
   // breakList holds two numbers per entry, so the count sent is half its size; a list of 6 gives
   // 3 pairs.
   const U32 pairs = code->breakListSize / 2;
   // Repeats the name as the client spelled it, which may differ in case from the loaded one.
   std::string answer = formatText("BREAKLISTOUT %s %u", fileName.c_str(), pairs);
   for (U32 i = 0; i < pairs; i++)
      answer += formatText(" %u %u", code->breakList[i * 2], code->breakList[i * 2 + 1]);
   answer += "\r\n";
   send(answer);
}

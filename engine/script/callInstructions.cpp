// The interpreter's out-of-line call instructions: the general call (resolving a function,
// methods, native commands, the errors), a method call at a site that called a script function
// before, the end of a call, and the breakpoint word. Each answers the next code position or an
// exit (see script/interpreterRegisters.h).

#include "script/callOps.h"
#include <cstring>

namespace Interp
{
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

/// The end of a call that could not be made: the arguments go, the result is the empty text.
U32 skipCall(Interpreter& in, U32 ip)
{
   in.strings.popFrame();
   in.strings.clearFunctionOffset();
   in.strings.setText("");
   return ip + 3;
}

[[gnu::noinline]] U32 finishScriptCall(Interpreter& in, ColdRegisters& r, const char* result)
{
   return finishScriptCallInline(in, r, result);
}

[[gnu::noinline]] U32 finishDirectCall(Interpreter& in, ColdRegisters& r)
{
   r.call.callee = nullptr;
   return finishDirectCallInline(in, r);
}

/// The object a method call's receiver text names. A text that is exactly an id's "%d" (1 to 9
/// digits, no leading zero) is found by number, and the argument is taken as that integer from
/// then on: the callee's %this holds the id as a number, so its field accesses select the object
/// without reading a text, and its text is the same.
SimObject* findReceiverOfText(Interpreter& in, const char* text)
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
            in.strings.setArgumentNumber(0, S32(id));
         return receiver;
      }
   }
   return Sim::findObjectOnMainThread(text);
}

/// The object a method call's receiver argument names, found by number or by its text (number
/// is the argument's entry in the argument numbers); null when it is neither (a negative number,
/// or no receiver pushed, -1), which the general call path reports.
inline SimObject* findMethodReceiver(Interpreter& in, S64 number)
{
   if (number >= 0)
      return Sim::findObjectByIdOnMainThread(SimObjectId(number));
   if (number == StringStack::TextArgument)
      return findReceiverOfText(in, in.strings.getArgumentText(0));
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
   const S64* const numbers = in.strings.getArgumentNumbers(pushed);
   const U32 callArgc = pushed + 1;
   S64 receiverId = pushed ? numbers[0] : -1;
   SimObject* receiver;
   if (receiverId >= 0 && receiverId == site.receiverId &&
       site.receiverRemovals == SimObjectIdDictionary::getRemovals()) [[likely]]
      receiver = site.receiver;
   else
   {
      receiver = findMethodReceiver(in, receiverId);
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
       in.frames.tracing) [[unlikely]]
      return execCallGeneral(in, r, instr, instrIp, ip);

   // The innermost frame knows where it is calling from (backtrace, debugger).
   if (VariableTable* frame = in.frames.innermostFrame())
   {
      frame->code = block;
      frame->ip = instrIp;
   }
   // The receiver is the current object for the call, the caller's kept (as in execCallGeneral).
   const bool switchedObject = receiver != in.frames.currentObject.get();
   if (switchedObject)
   {
      r.call.savedObject = in.frames.currentObject;
      // Found by its id, the receiver needs no look-up to be held by it.
      if (receiverId >= 0)
         in.frames.currentObject.setFiled(receiver);
      else
         in.frames.currentObject = receiver;
   }
   // A method of the caller's own block takes the arguments straight into its slots.
   const CodeWord* const running = block->rewritten.words.size() == block->codeSize ? block->rewritten.words.data() : code;
   if (Activation* const direct = enterDirectCall(in, r, site.entry, running, instrIp, ip, switchedObject))
   {
      r.call.callee = direct;
      return ExitScriptCall;
   }
   return callScriptFunction(in, r, site.entry, nameOperand(code[ip]), callArgc, nullptr, instrIp, ip,
                             switchedObject);
}

/// Makes record a hold what every activation of entry's function that enterDirectCall enters
/// with it shares, when the function can be entered that way from code (the running form of
/// block): it is one of block's own, and its arguments fill its first slots in order. False,
/// with the record as it was, otherwise.
[[gnu::noinline]] bool prepareDirectRecord(Activation& a, const Namespace::Entry* entry, CodeBlock* block,
                                           const CodeWord* code, U64 sequence)
{
   if (entry->code != block)
      return false;
   const U32 fnIp = entry->functionOffset;
   const U32* const slotOf = block->variableSlots.data();
   if (!(slotOf[fnIp + 2] & CodeBlock::ArgumentsInSlotOrder))
      return false;
   const U32 declared = U32(block->code[fnIp + 5]);
   a.caller = nullptr;
   a.direct = true;
   a.isFunctionCall = true;
   a.pushedFrame = true;
   a.debuggerFollowsFrame = false;
   a.holdsBlock = false;
   a.packageName = entry->packageName;
   a.previousBlock = block;
   a.resumeIp = fnIp + 6 + declared;
   a.curStrings = block->functionStrings;
   a.curFloats = block->functionFloats;
   a.code = code;
   a.cold.reset(block, VariableRegisters{ slotOf, block->globalVariables.data(), nullptr, nullptr },
                nameOperand(block->code[fnIp]), entry->nameSpace, false);
   a.directEntry = entry;
   a.directSequence = sequence;
   a.directArguments = declared;
   a.directSlotCount = slotOf[fnIp];
   a.directSlotNames = block->localNames.data() + slotOf[fnIp + 1];
   return true;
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
   block->methodSites[site - 1] = { ns, entry, Namespace::getCacheSequence() };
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
         return skipCall(in, ip);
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
   if (VariableTable* frame = in.frames.innermostFrame())
   {
      frame->code = r.block;
      frame->ip = instrIp;
   }

   // The argument vector is made, and the texts of integer arguments written, only when
   // something reads them: a script function takes the arguments where they lie (and the
   // receiver of a method call is found by its id).
   S32 callArgc = S32(in.strings.getArgumentCount()) + 1;
   const char** callArgv = nullptr;
   const S64* const argumentNumbers = in.strings.getArgumentNumbers();
   auto writeArgumentTexts = [&] {
      if (!callArgv)
         in.strings.getArguments(fnName, &callArgc, &callArgv, false);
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
         in.frames.currentObject = savedObject;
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
         receiver = findReceiverOfText(in, in.strings.getArgumentText(0));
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
         return skipCall(in, ip);
      }
      if (receiver != in.frames.currentObject.get())
      {
         savedObject = in.frames.currentObject;
         in.frames.currentObject = receiver;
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
            ip = skipCall(in, ip);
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
      ip = skipCall(in, ip);
      restoreCurrentObject();
      return ip;
   }

   bool overflow = false;
   if (entry->type == Namespace::Entry::ScriptFunctionType)
   {
      // The trace line shows the arguments' texts.
      if (in.frames.tracing)
         writeArgumentTexts();
      // A declaration without a body runs nothing: its result is the empty text at once.
      if (!entry->functionOffset)
      {
         ColdRegisters::WaitingCall& call = r.call;
         call.resultUse = r.block->variableSlots[ip - 1];
         in.returnedNumber = false;
         call.instrIp = instrIp;
         call.ip = ip;
         call.switchedObject = switchedObject;
         return finishScriptCall(in, r, "");
      }
      return callScriptFunction(in, r, entry, fnName, U32(callArgc), callArgv, instrIp, ip, switchedObject);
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
         ip = skipCall(in, ip);
      }
      // An unchecked minArgs of 0 passes any call. A call that gave more arguments than any
      // callee takes shows a count past every limit (see StringStack::VectorArgs).
      else if (callArgc < entry->minArgs || callArgc > entry->argcLimit)
      {
         Con::warnTyped(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.",
                        r.block->describeIp(instrIp), nsName, fnName);
         Con::warnTyped(ConsoleLogEntry::Script, "%s: usage: %s", r.block->describeIp(instrIp),
                        entry->usage ? entry->usage : "");
         // The empty text, never whatever the stack held before the call.
         ip = skipCall(in, ip);
      }
      else
      {
         SimObject* object = in.frames.currentObject;
         const U32 next = resultWordOf(r.block->variableSlots[ip - 1]);
         switch (entry->type)
         {
         case Namespace::Entry::StringCallbackType:
         {
            const char* result = entry->callback.stringCallback(object, callArgc, callArgv);
            in.strings.popFrame();
            if (!result)
               in.strings.setText("");
            else if (result == in.strings.getText())
               in.strings.setTextLength(U32(std::strlen(result)));
            else
               in.strings.setText(result);
            // A dropped result stays the top text; the drop itself is passed over.
            ip += next == TextToNone ? 4 : 3;
            break;
         }
         case Namespace::Entry::IntCallbackType:
         case Namespace::Entry::BoolCallbackType:
         {
            const S32 result = entry->type == Namespace::Entry::IntCallbackType
                                  ? entry->callback.intCallback(object, callArgc, callArgv)
                                  : (entry->callback.boolCallback(object, callArgc, callArgv) ? 1 : 0);
            in.strings.popFrame();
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
               in.strings.setInt(result);
            break;
         }
         case Namespace::Entry::FloatCallbackType:
         {
            const F64 result = entry->callback.floatCallback(object, callArgc, callArgv);
            in.strings.popFrame();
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
               in.strings.setFloat(result);
            break;
         }
         case Namespace::Entry::VoidCallbackType:
         default:
         {
            if (entry->type == Namespace::Entry::VoidCallbackType)
               entry->callback.voidCallback(object, callArgc, callArgv);
            in.strings.popFrame();
            if (next != TextToNone)
               Con::warnTyped(ConsoleLogEntry::General, "%s: Call to %s in %s uses result of void function call.",
                              r.block->describeIp(instrIp), fnName, r.functionName ? r.functionName : "");
            in.strings.setText("");
            ip += next == TextToNone ? 4 : 3;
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
[[gnu::noinline]] U32 execBreakpoint(Interpreter& in, CodeBlock* block, U32 instrIp)
{
   if (VariableTable* frame = in.frames.innermostFrame())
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
} // namespace Interp

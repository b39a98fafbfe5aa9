#pragma once
// The dispatch loop's argument and return instructions whose bodies are longer than a line: a
// value handed to a call as an argument, and a value handed back to the call site. Both travel as
// numbers where their text would read back as the same number (see isPlainInteger), so neither
// side formats or reads a text for them.
//
// Also the call site's own steps that the loop runs in line: a resolved call of a script function
// entering its callee's activation, and the end of a call once the callee has left.
//
// Part of the interpreter: the dispatch loop (script/compiledEval.cpp) and the out-of-line call
// instructions (script/callInstructions.cpp) include it. The handlers are inlined into the loop
// so that the code position and the stack tops stay in registers.

#include "script/activation.h"
#include "script/instructionRewrite.h"

namespace Interp
{
/// The word after a call that reads its result, from the call's decoded result use (see
/// `CodeBlock::decodeCallResults`): a conversion or the select of the variable it is stored into;
/// 0 for a text used as it is.
[[gnu::always_inline]] inline U32 resultWordOf(U32 use)
{
   return use & ~(CodeBlock::ResultStoredIntoVariable | CodeBlock::ResultTakenAsNumber);
}

/// Hands a callee's result over as the call site reads it and gives a method call's caller its
/// current object back. `result` is the text a result that is no number leaves at the top; null
/// when it lies there already. Answers the next code position or an exit.
[[gnu::always_inline]] inline U32 handOverResult(Interpreter& in, ColdRegisters& r, const char* result)
{
   ColdRegisters::WaitingCall& call = r.call;
   U32 ip = call.ip;
   const U32 use = call.resultUse;
   const U32 next = resultWordOf(use);
   bool overflow = false;
   if (in.returnedNumber)
   {
      // The result is a number, read as the caller's conversion would read its text.
      in.returnedNumber = false;
      if (use & CodeBlock::ResultStoredIntoVariable)
      {
         selectVariableAt(in, next, ip + 3, r.block->code, r.variables);
         r.forgetRegisters();
         in.frames.setIntVariable(in.returnedInteger);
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
      // A result the statement drops stays the top text (a function without `return` answers
      // it), and the drop, which does nothing, is passed over.
      if (result)
         in.strings.setText(result);
      ip += next == TextToNone ? 4 : 3;
   }
   if (call.switchedObject)
   {
      in.frames.currentObject = call.savedObject;
      call.savedObject.clear();
      call.switchedObject = false;
   }
   if (overflow)
      return ExitOverflow;
   return in.unwinding ? ExitUnwind : ip;
}

/// The rest of a script call once its callee's activation has left with `result` (the empty text
/// when none ran): the arguments go and the result is handed over (handOverResult). Answers the
/// next code position or an exit. Inline where the dispatch loop returns from a callee, out of
/// line (finishScriptCall) elsewhere.
[[gnu::always_inline]] inline U32 finishScriptCallInline(Interpreter& in, ColdRegisters& r, const char* result)
{
   in.strings.popFrame();
   const U32 ip = handOverResult(in, r, result);
   r.call.callee = nullptr;
   return ip;
}

/// Starts the activation of a script function with a body that this activation calls, its
/// arguments read where the call site pushed them; the loop runs it next (`ExitScriptCall`).
/// switchedObject: a method call made its receiver the current object, and keeps the caller's in
/// `r.call.savedObject`.
[[gnu::always_inline]] inline U32 callScriptFunction(Interpreter& in, ColdRegisters& r, const Namespace::Entry* entry,
                                                     const char* fnName, U32 callArgc, const char** callArgv,
                                                     U32 instrIp, U32 ip, bool switchedObject)
{
   ColdRegisters::WaitingCall& call = r.call;
   const U32 use = r.block->variableSlots[ip - 1];
   call.resultUse = use;
   const bool callerTakesNumber = (use & CodeBlock::ResultTakenAsNumber) != 0;
   in.returnedNumber = false;
   call.instrIp = instrIp;
   call.ip = ip;
   call.switchedObject = switchedObject;
   call.callee = enterActivation(in, entry->code, entry->functionOffset, fnName, entry->nameSpace, callArgc, callArgv,
                                 ArgumentSource::CallSite, callerTakesNumber, false, entry->packageName, -1, r.block);
   // No activation may run (the script is stopped): the call answers the empty text.
   return call.callee ? ExitScriptCall : finishScriptCall(in, r, "");
}

/// The callee of the call word at instrIp when it is a resolved call of a script function with a
/// body, still current, and not traced (nearly every call a script makes of its own functions);
/// null for any other call (resolving, methods, native commands, errors), which takes
/// execCallGeneral. The plain word says whether the site is resolved (see execCallGeneral). The
/// dispatch loop asks this itself, so that neither way pays for the other's registers.
[[gnu::always_inline]] inline const Namespace::Entry* resolvedScriptCallee(Interpreter& in, const ColdRegisters& r, U32 instrIp, U32 ip)
{
   const CodeWord* const code = r.block->code;
   if (U32(code[instrIp]) != Call || U32(code[ip + 2]) != FunctionCall || r.noCalls || in.frames.tracing)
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
   if (VariableTable* frame = in.frames.innermostFrame())
   {
      frame->code = r.block;
      frame->ip = instrIp;
   }
   // The callee counts the arguments where they lie (see enterActivation).
   return callScriptFunction(in, r, entry, nameOperand(r.block->code[ip]), 0, nullptr, instrIp, ip, false);
}

/// A resolved call of a script function of the caller's own block whose arguments fill its first
/// slots in order (nearly every call a script makes of its own functions): the arguments go
/// straight into the callee's slots (numbers as they are, texts copied) and the argument frame
/// goes at once, so the callee's activation holds nothing of the call site's but the position
/// to return to, and leaves through leaveDirectCall and finishDirectCall. Null, with nothing
/// changed, for any other call, which execScriptCall makes (another block, arguments out of slot
/// order, the depth limit, a stopped script, a debugger following the calls). `code` is the
/// caller's running form of the block; switchedObject as for callScriptFunction.
[[gnu::always_inline]] inline Activation* enterDirectCall(Interpreter& in, ColdRegisters& r, const Namespace::Entry* entry,
                                                          const CodeWord* code, U32 instrIp, U32 ip,
                                                          bool switchedObject = false)
{
   CodeBlock* const block = r.block;
   const U32 depth = in.execDepth;
   if (depth >= MaxCallDepth || in.unwinding || CodeBlock::smCurrentCodeBlock != block || ScriptDebugger::attached())
      [[unlikely]]
      return nullptr;
   Activation* const a = in.activations[depth].get();
   if (!a) [[unlikely]]
      return nullptr;
   // The record's last activation ran this function, from this block in this form, and no
   // function has been defined since: what the record holds of it stays as it is.
   const U64 sequence = Namespace::getCacheSequence();
   if ((a->directEntry != entry || a->directSequence != sequence || a->code != code) &&
       !prepareDirectRecord(*a, entry, block, code, sequence)) [[unlikely]]
      return nullptr;
   U32 used, frameDepth;
   const S64* const numbers = in.strings.openArguments(used, frameDepth);
   if (!numbers) [[unlikely]]
      return nullptr;
   if (used > a->directArguments)
      used = a->directArguments;

   // The innermost frame knows where it is calling from (backtrace, debugger).
   if (VariableTable* frame = in.frames.innermostFrame())
   {
      frame->code = block;
      frame->ip = instrIp;
   }
   ColdRegisters::WaitingCall& call = r.call;
   const U32 use = block->variableSlots[ip - 1];
   call.resultUse = use;
   call.instrIp = instrIp;
   call.ip = ip;
   call.switchedObject = switchedObject;
   in.returnedNumber = false;

   in.frames.pushFrame(a->cold.functionName, a->cold.thisNamespace);
   VariableTable* const frame = in.frames.innermostFrame();
   Variable* const localSlots = frame->prepareSlots(a->directSlotCount, a->directSlotNames);
   // Argument i in slot i: the numbers go straight in, a text (read before its frame goes) the
   // slow way.
   if (!frame->defineArgumentSlots(used, numbers, StringStack::TextArgument)) [[unlikely]]
      for (U32 i = 0; i < used; i++)
         if (numbers[i] == StringStack::TextArgument)
            defineArgument(in, frame, block, entry->functionOffset, i, StringStack::TextArgument, nullptr);
   a->stringMarkAtEntry = in.strings.closeArguments(frameDepth);
   in.strings.clearFunctionOffset();
   in.execDepth = depth + 1;

   a->callerTakesNumber = (use & CodeBlock::ResultTakenAsNumber) != 0;
   a->intTopAtEntry = in.intTop;
   a->floatTopAtEntry = in.floatTop;
   a->cold.resetForSameFunction(localSlots, frame);
   return a;
}

/// The rest of a call enterDirectCall made, once its callee has left: as finishScriptCallInline,
/// but the arguments went at entry and the result text, when it is one, lies at the top already.
/// Out of line (finishDirectCall) in the dispatch loop, where it would take machine registers
/// from the loop's other instructions.
[[gnu::always_inline]] inline U32 finishDirectCallInline(Interpreter& in, ColdRegisters& r)
{
   return handOverResult(in, r, nullptr);
}

/// Whether the call word at instrIp is a method call whose site has called a script function
/// before (execCallGeneral keeps what it found in `methodSites`).
[[gnu::always_inline]] inline bool isKeptMethodSite(const ColdRegisters& r, U32 ip)
{
   const CodeWord callType = r.block->code[ip + 2];
   return U32(callType) == MethodCall && (callType >> 32);
}
} // namespace Interp

namespace Interp::CallOps
{
/// FloatArgument: a plain integer goes as a number, any other float as its "%g" text.
[[gnu::always_inline]] inline void pushFloatArgument(Interpreter& in, F64 value)
{
   S32 whole;
   if (isPlainInteger(value, whole))
      in.strings.pushIntArgument(whole);
   else
   {
      in.strings.setFloat(value);
      in.strings.pushArgument();
   }
}

/// VariableArgument: a variable's integer (or plain integer float) goes as a number, anything else
/// as the text LoadVariableText would leave.
[[gnu::always_inline]] inline void pushVariableArgument(Interpreter& in, const Variable* variable)
{
   S32 whole;
   if (wholeNumberOf(variable, whole))
      in.strings.pushIntArgument(whole);
   else
   {
      setTextOf(in, variable);
      in.strings.pushArgument();
   }
}

/// The result of a FloatOperationArgument / FloatOperationReturn as a whole number, computed as
/// integers: for an integer variable plus or minus a whole constant, when the result lies below
/// WholeStepLimit in magnitude. The float the plain words compute is then exactly that number and
/// goes on as it would (as a number, or as its "%g" text, which is its "%d" text). False for
/// anything else, which the float operation handles.
[[gnu::always_inline]] inline bool wholeOperationResult(const FusedStep& step, const Variable* variable, S32& whole)
{
   if (!step.intConstant || !variable || variable->type != Variable::TypeInternalInt)
      return false;
   S64 result;
   if (step.operation == Compiler::Add)
      result = S64(variable->intValue) + step.intConstant;
   else if (step.operation == Compiler::Subtract)
      result = S64(variable->intValue) - step.intConstant;
   else
      return false;
   if (result <= -WholeStepLimit || result >= WholeStepLimit)
      return false;
   whole = S32(result);
   return true;
}

/// Hands a returned whole number to the caller as a number, with the top text empty.
[[gnu::always_inline]] inline void handOverNumber(Interpreter& in, S32 value)
{
   in.returnedInteger = value;
   in.returnedNumber = true;
   in.strings.clearText();
}

/// A returned integer: handed over as a number when the caller reads the result as one and no
/// trace line shows the result's text (`Interpreter::returnedInteger`, the top text empty), as
/// its "%d" text otherwise.
[[gnu::always_inline]] inline void returnInteger(Interpreter& in, bool callerTakesNumber, S32 value)
{
   if (callerTakesNumber && !in.frames.tracing)
      handOverNumber(in, value);
   else
      in.strings.setInt(value);
}

/// ReturnFloat: a plain integer as returnInteger hands it, any other float as its "%g" text.
[[gnu::always_inline]] inline void returnFloat(Interpreter& in, bool callerTakesNumber, F64 value)
{
   S32 whole;
   if (callerTakesNumber && !in.frames.tracing && isPlainInteger(value, whole))
      handOverNumber(in, whole);
   else
      in.strings.setFloat(value);
}

/// ReturnVariable: a variable's integer (or plain integer float) as returnInteger hands it,
/// anything else as the text LoadVariableText would leave.
[[gnu::always_inline]] inline void returnVariable(Interpreter& in, bool callerTakesNumber, const Variable* variable)
{
   S32 whole;
   if (callerTakesNumber && !in.frames.tracing && wholeNumberOf(variable, whole))
      handOverNumber(in, whole);
   else
      setTextOf(in, variable);
}
} // namespace CallOps

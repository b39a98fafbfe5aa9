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
// This file is the dispatch loop and the entries into it; the rest of the interpreter lies beside
// it: its registers (script/interpreterRegisters.h), activations (script/activation.h), the
// instruction families inlined into the loop (script/*Ops.h) and the out-of-line instructions
// (script/objectInstructions.cpp, fieldInstructions.cpp, callInstructions.cpp).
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

#include "script/activation.h"
#include "script/arithmeticOps.h"
#include "script/arrayElementOps.h"
#include "script/callOps.h"
#include "script/codeBlock.h"
#include "script/compareBranchOps.h"
#include "script/conversionOps.h"
#include "script/fieldOps.h"
#include "script/interpreterRegisters.h"
#include "script/variableOps.h"
#include "platform/platformAssert.h"
#include "sim/simManager.h"

#include <memory>

// The loop's shorthand: macros that name its locals (undefined after it).
#include "script/dispatchLoopMacros.h"

namespace Interp
{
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
   X(VariableIndexElement) \
   X(SelectedVariableArgument) \
   X(SelectedVariableReturn) \
   X(UpdateWithConstant) \
   X(UpdateWithValue) \
   X(StepAndCompare) \
   X(IntOperationToFloat) \
   X(CopySelectedVariable) \
   X(FloatOperationsWithConstants) \
   X(UpdateWithConstants) \
   X(CompareAndJump) \
   X(OperationCompareAndJump) \
   X(CompareVariablesAndJump) \
   X(ArrayNameForIndex)

/// The dispatch loop (below): runs the activation `exec` entered and every script call it makes.
const char* runActivations(Interpreter& in, Activation* act);
} // namespace Interp

using namespace Interp;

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
   // What the script deletes stays in memory until the native code that called it is done too.
   const Sim::ReclamationScope reclamation;
   // The main thread's interpreter; everything below receives it rather than reading the global.
   Interpreter& in = Interpreter::running();
   Activation* const activation =
      enterActivation(in, this, ip, functionName, thisNamespace, argc, argv,
                      argv ? ArgumentSource::Texts : ArgumentSource::None, false, noCalls, packageName, setFrame);
   return activation ? runActivations(in, activation) : "";
}

const char* CodeBlock::execMethod(U32 ip, const char* functionName, Namespace* thisNamespace, SimObjectId receiverId,
                                  U32 argc, const char** argv, const char* packageName)
{
   AssertFatal(Con::isMainThread(), "CodeBlock::execMethod - script runs on the main thread only");
   const Sim::ReclamationScope reclamation;
   Interpreter& in = Interpreter::running();
   // The arguments go into a frame of their own as a script call site pushes them: the receiver
   // as its number, which the callee stores as it is, the others as texts.
   in.strings.pushFrame();
   in.strings.pushIntArgument(S32(receiverId));
   for (U32 i = 2; i < argc; i++)
   {
      in.strings.setText(argv[i]);
      in.strings.pushArgument();
   }
   Activation* const activation = enterActivation(in, this, ip, functionName, thisNamespace, argc, nullptr,
                                                  ArgumentSource::CallSite, false, false, packageName, -1);
   const char* const result = activation ? runActivations(in, activation) : "";
   // The result lies above the frame's start, which the next text written overwrites, as it
   // would overwrite a result left at the top.
   in.strings.popFrame();
   return result;
}

namespace Interp
{
/// The dispatch loop: runs the activation `exec` entered and every script call it makes, each in
/// an activation of its own, until the first has left; answers its result.
const char* runActivations(Interpreter& in, Activation* act)
{
   // The registers of the running activation; a call or a return loads them from its record.
   // Only what nearly every instruction uses is a local: the block, the constant tables and the
   // variable registers are one load away through `act` and `cold`, and the value stacks lie at
   // fixed places in `in`. Every further local would push one of these out of a machine register.
   const CodeWord* code;
   ColdRegisters* cold;
   U32 ip;
   LOAD_ACTIVATION();
   U32 exitCode = 0;
   U32 iTop = in.intTop;
   U32 fTop = in.floatTop;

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
         selectVariableAt(in, instr, INSTRUCTION_IP, code, cold->variables);
         ip++;
         FORGET_REGISTERS();
         break;
      INSTRUCTION(SelectArrayVariable):
      INSTRUCTION(SelectArrayVariableCreate):
         selectArrayVariable(in, *cold, instr == SelectArrayVariableCreate);
         FORGET_REGISTERS();
         break;

      INSTRUCTION(LoadVariableInt): INT_PUSH(S64(in.frames.getIntVariable())); break;
      INSTRUCTION(LoadVariableFloat): FLOAT_PUSH(F64(in.frames.getFloatVariable())); break;
      INSTRUCTION(LoadVariableText): setTextOf(in, in.frames.currentVariable); break;
      INSTRUCTION(StoreVariableInt): in.frames.setIntVariable(S32(INT_AT(iTop))); break;
      INSTRUCTION(StoreVariableFloat): in.frames.setFloatVariable(F32(FLOAT_AT(fTop))); break;
      INSTRUCTION(StoreVariableText): storeVariableText(in, *cold, INSTRUCTION_IP); break;

      INSTRUCTION(SelectObject): selectObjectNamed(*cold, in.strings.getText()); break;
      INSTRUCTION(SelectNewObject):
         cold->curObject.select(cold->pending.empty() ? nullptr : cold->pending.back().object.get(), 0);
         cold->holdRegisters();
         break;
      INSTRUCTION(FindInternalChild): RUN_COLD(execFindInternalChild(in, *cold, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(SelectField): selectField(in, *cold, nameOperand(code[ip]), ip); ip++; break;
      INSTRUCTION(SelectFieldIndex): selectFieldIndex(in, in.strings.getText()); break;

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

      INSTRUCTION(TextToInt): INT_PUSH(S64(textToS32(in.strings.getText()))); break;
      INSTRUCTION(TextToFloat): FLOAT_PUSH(textToF64(in.strings.getText())); break;
      INSTRUCTION(TextToNone): break;
      INSTRUCTION(FloatToInt): INT_PUSH(truncateToS64(FLOAT_AT(fTop--))); break;
      INSTRUCTION(FloatToText): in.strings.setFloat(FLOAT_AT(fTop--)); break;
      INSTRUCTION(FloatToNone): fTop--; break;
      INSTRUCTION(IntToFloat): FLOAT_PUSH(F64(INT_AT(iTop--))); break;
      INSTRUCTION(IntToText): in.strings.setInt(S32(INT_AT(iTop--))); break;
      INSTRUCTION(IntToNone): iTop--; break;

      INSTRUCTION(LoadImmediateInt): INT_PUSH(S64(U32(code[ip++]))); break;
      INSTRUCTION(LoadImmediateFloat): FLOAT_PUSH(act->curFloats[U32(code[ip++])]); break;
      INSTRUCTION(TagToText): RUN_COLD(execTagToText(in, cold->block, act->curStrings, INSTRUCTION_IP, ip)); break;
      INSTRUCTION(LoadImmediateText): in.strings.setText(act->curStrings + U32(code[ip++])); break;
      INSTRUCTION(DocText):
         cold->docs.record(act->curStrings + U32(code[ip++]));
         cold->holdRegisters();
         break;
      INSTRUCTION(LoadIdentifier):
         ip = ArrayElementOps::loadIdentifier(in, *cold, code, INSTRUCTION_IP, ip, cold->variables);
         break;

      INSTRUCTION(CallResolve):
      INSTRUCTION(Call):
         if (const Namespace::Entry* const callee = resolvedScriptCallee(in, *cold, INSTRUCTION_IP, ip);
             callee || isKeptMethodSite(*cold, ip)) [[likely]]
         {
            // Straight into the callee's activation, without the cold exit's tests: a resolved
            // function call in line, a method call at a site that found its function before
            // out of line.
            SYNC_OUT();
            if (callee)
               if (Activation* const direct = enterDirectCall(in, *cold, callee, code, INSTRUCTION_IP, ip))
               {
                  cold->call.callee = direct;
                  goto callScript;
               }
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

      INSTRUCTION(AdvanceText): in.strings.advance(); break;
      INSTRUCTION(AdvanceTextChar): in.strings.advanceChar(char(U32(code[ip++]))); break;
      INSTRUCTION(AdvanceTextComma): in.strings.advanceChar('_'); break;
      INSTRUCTION(AdvanceTextNul): in.strings.advanceChar(0); break;
      INSTRUCTION(RewindText): in.strings.rewind(); break;
      INSTRUCTION(TerminateRewindText): in.strings.rewindTerminate(); break;
      INSTRUCTION(CompareText): INT_PUSH(in.strings.compare() ? 1 : 0); break;
      INSTRUCTION(PushArgument):
         in.strings.pushArgument();
         break;
      INSTRUCTION(PushArgumentFrame):
         in.strings.pushFrame();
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
         ip = compareTextAndJump(in, step, cold->block->rewritten);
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
         const ElementStep& step = cold->block->rewritten.elementOf(code[INSTRUCTION_IP]);
         if (!ArrayElementOps::selectArrayElement(in, step, cold->variables))
         {
            // The plain words, from the array's name on.
            ip = ArrayElementOps::loadIdentifier(in, *cold, code, INSTRUCTION_IP, ip, cold->variables);
            break;
         }
         // The array name register is left as it was: it is only a hint, checked against the
         // kept text by the words that use it, and those that follow an element of this shape
         // belong to an array named before it (`$a[$b[%i] + 1]`), whose name it still holds.
         FORGET_REGISTERS();
         ip = ArrayElementOps::wordsAfterElement(in, *cold, step, cold->block->rewritten, code, cold->variables,
                                                  in.intStack, in.floatStack, iTop, fTop);
         if (ip == ArrayElementOps::StackFull) [[unlikely]]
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
         storeTextConstant(in, step);
         ip = step.next;
         break;
      }
      SUPER(StoreNumberIntoObjectField):
      {
         const FusedStep& step = STEP_RECORD();
         const F64 value = FLOAT_AT(fTop--);
         if (storeNumberIntoObjectField(in, *cold, step, value, cold->variables))
         {
            ip = step.next + step.drops;
            break;
         }
         // The number's text, then the plain words of the store, or the store word alone when
         // the object and the field are the ones selected already.
         in.strings.setFloat(value);
         if (prepareIntegerFieldStore(in, *cold, step, value, cold->variables))
            RUN_COLD(execStoreField(in, *cold, StoreFieldText, step.next - 1, step.next));
         break;
      }
      SUPER(CopyVariable):
      {
         SELECT_STEP_VARIABLE(step, variable);
         ip = copyVariable(in, *cold, step, code, cold->variables);
         break;
      }
      SUPER(NumberIntoElement):
      {
         SELECT_STEP_VARIABLE(step, variable);
         // The element's words run next, then the store takes the number; anything else runs
         // the plain words from the text load on.
         ip = ArrayElementOps::loadNumberForStore(in, *cold, variable, step.target) ? step.next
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
      SUPER(IntArgument): in.strings.pushIntArgument(S32(INT_AT(iTop--))); ip = STEP_RECORD().next; break;
      SUPER(FloatArgument): CallOps::pushFloatArgument(in, FLOAT_AT(fTop--)); ip = STEP_RECORD().next; break;
      SUPER(VariableArgument):
         CallOps::pushVariableArgument(in, in.frames.currentVariable);
         ip = STEP_RECORD().next;
         break;
      SUPER(SelectedVariableArgument):
      {
         SELECT_STEP_VARIABLE(step, variable);
         CallOps::pushVariableArgument(in, variable);
         ip = step.next;
         break;
      }
      SUPER(PushIntegerArgument): // a constant that is exactly an integer's "%d" text
         in.strings.pushIntArgument(S32(STEP_RECORD().intConstant));
         ip = STEP_RECORD().next;
         break;
      SUPER(ReturnInt): CallOps::returnInteger(in, act->callerTakesNumber, S32(INT_AT(iTop--))); goto execFinished;
      SUPER(ReturnFloat): CallOps::returnFloat(in, act->callerTakesNumber, FLOAT_AT(fTop--)); goto execFinished;
      SUPER(FloatOperationArgument):
      {
         SELECT_STEP_VARIABLE(step, variable);
         S32 whole;
         if (CallOps::wholeOperationResult(step, variable, whole))
            in.strings.pushIntArgument(whole);
         else
            CallOps::pushFloatArgument(in, floatOperation(step.operation, floatValueOf(variable), step.floatConstant));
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
         CallOps::returnVariable(in, act->callerTakesNumber, in.frames.currentVariable);
         goto execFinished;
      SUPER(SelectedVariableReturn):
      {
         SELECT_STEP_VARIABLE(step, variable);
         CallOps::returnVariable(in, act->callerTakesNumber, variable);
         goto execFinished;
      }
      SUPER(CompareVariableWithKeptText):
      SUPER(CompareVariableWithConstantText):
      {
         const FusedStep& step = STEP_RECORD();
         const S32 equal = compareVariableText(in, in.frames.currentVariable, step,
                                               U32(code[INSTRUCTION_IP]) == CompareVariableWithConstantText);
         if (equal >= 0)
         {
            INT_PUSH(equal);
            ip = step.next;
         }
         break;
      }
      SUPER(SelectObjectOfVariable):
         if (selectObjectOfVariableId(in, *cold, in.frames.currentVariable))
            ip = STEP_RECORD().next;
         break;
      SUPER(IntElementIndex): ip = intElementIndex(in, *cold, STEP_RECORD(), ip, S32(INT_AT(iTop--))); break;
      SUPER(FloatElementIndex): ip = floatElementIndex(in, *cold, STEP_RECORD(), ip, FLOAT_AT(fTop--)); break;
      SUPER(VariableIndexElement):
         ip = ArrayElementOps::selectElementOfVariableIndex(in, *cold, STEP_RECORD(), code, cold->variables);
         break;

      SUPER(UpdateWithConstant):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 result = floatOperation(step.operation, floatValueOf(variable), step.floatConstant);
         storeUpdatedFloat(in, step, variable, code, cold->variables, result);
         if (!step.drops)
            FLOAT_PUSH(result);
         ip = step.next;
         break;
      }
      SUPER(UpdateWithValue):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 result = floatOperation(step.operation, floatValueOf(variable), FLOAT_AT(fTop));
         storeUpdatedFloat(in, step, variable, code, cold->variables, result);
         if (step.drops)
            fTop--;
         else
            FLOAT_AT(fTop) = result;
         ip = step.next;
         break;
      }
      SUPER(FloatOperationsWithConstants):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 inner = floatOperation(step.operation, floatValueOf(variable), step.floatConstant);
         FLOAT_PUSH(floatOperation(step.secondOperation, inner, step.secondConstant));
         ip = step.next;
         break;
      }
      SUPER(UpdateWithConstants):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 inner = floatOperation(step.operation, floatValueOf(variable), step.floatConstant);
         const F64 result = floatOperation(step.secondOperation, inner, step.secondConstant);
         storeUpdatedFloat(in, step, variable, code, cold->variables, result);
         if (!step.drops)
            FLOAT_PUSH(result);
         ip = step.next;
         break;
      }
      SUPER(CompareAndJump):
      {
         const FusedStep& step = STEP_RECORD();
         const F64 l = FLOAT_AT(fTop);
         const F64 r = FLOAT_AT(fTop - 1);
         fTop -= 2;
         const bool holds = compareFloats(step.operation, l, r);
         if (holds != step.jumpWhenTrue)
         {
            ip = step.next;
            break;
         }
         if (step.keepsAnswer)
            INT_PUSH(holds ? 1 : 0);
         ip = step.target;
         break;
      }
      SUPER(OperationCompareAndJump):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 left = floatOperation(step.operation, floatValueOf(variable), step.floatConstant);
         const bool holds = compareFloats(step.secondOperation, left, FLOAT_AT(fTop--));
         if (holds != step.jumpWhenTrue)
         {
            ip = step.next;
            break;
         }
         if (step.keepsAnswer)
            INT_PUSH(holds ? 1 : 0);
         ip = step.target;
         break;
      }
      SUPER(CompareVariablesAndJump):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const F64 right = floatValueOf(variable);
         const Variable* const left = selectSecondVariable(in, step, code, cold->variables);
         ip = branchAfter(step, compareFloats(step.operation, floatValueOf(left), right));
         break;
      }
      SUPER(StepAndCompare):
      {
         SELECT_STEP_VARIABLE(step, variable);
         if (!variable) [[unlikely]]
         {
            ip = step.secondIp; // no variable to step: the test's own words
            break;
         }
         stepFloatVariable(step, variable);
         ip = branchAfter(step, compareFloats(step.secondOperation, floatValueOf(variable), step.secondConstant));
         break;
      }
      SUPER(IntOperationToFloat):
      {
         SELECT_STEP_VARIABLE(step, variable);
         const S64 result = intOperation(step.operation, intValueOf(variable), step.intConstant);
         FLOAT_PUSH(F64(result));
         ip = step.next;
         break;
      }
      SUPER(CopySelectedVariable):
         ip = copySelectedVariable(in, *cold, STEP_RECORD(), code, cold->variables, ip);
         break;
      SUPER(ArrayNameForIndex): ip = STEP_RECORD().next; break;

      INSTRUCTION(Breakpoint):
         SYNC_OUT();
         instr = execBreakpoint(in, cold->block, INSTRUCTION_IP);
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
                   cold->block->describeIp(ip > 0 ? ip - 1 : 0));
   printLimitBacktrace(in);
   in.unwinding = true;

unwind:
   // Leave the stacks exactly as this activation found them; the result is the empty text.
   iTop = act->intTopAtEntry;
   fTop = act->floatTopAtEntry;
   in.strings.restore(act->stringMarkAtEntry);

execFinished:
   if (act->direct) [[likely]]
   {
      // A call enterDirectCall made: its caller is waiting in this loop.
      leaveDirectCall(in, *act);
      act = act->caller;
      LOAD_ACTIVATION();
      // A number the call site reads as one goes straight to its stack (as finishDirectCall
      // would hand it over); a stored result, a method's object and a stopped script take the
      // rest of finishDirectCall, out of line.
      if (const ColdRegisters::WaitingCall& call = cold->call;
          in.returnedNumber && !(call.resultUse & CodeBlock::ResultStoredIntoVariable) && !call.switchedObject &&
          !in.unwinding) [[likely]]
      {
         in.returnedNumber = false;
         SYNC_IN();
         ip = call.instrIp + 1;
         if (resultWordOf(call.resultUse) == TextToFloat)
            FLOAT_PUSH(F64(in.returnedInteger));
         else
            INT_PUSH(S64(in.returnedInteger));
         ip = call.ip + 4;
         goto resume;
      }
      ip = finishDirectCall(in, *cold);
      SYNC_IN();
      if (ip < FirstExit) [[likely]]
         goto resume;
      exitCode = ip;
      ip = cold->call.instrIp + 1;
      goto coldExit;
   }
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
} // namespace Interp

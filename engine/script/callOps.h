#pragma once
// The dispatch loop's argument and return instructions whose bodies are longer than a line: a
// value handed to a call as an argument, and a value handed back to the call site. Both travel as
// numbers where their text would read back as the same number (see isPlainInteger), so neither
// side formats or reads a text for them.
//
// Part of the interpreter in script/compiledEval.cpp, which includes it after its registers
// (`Interpreter`) are declared; nothing else includes it. The handlers are inlined into the loop
// so that the code position and the stack tops stay in registers. The calls themselves (entering
// and leaving activations) run out of line there.

#include "script/instructionRewrite.h"

namespace CallOps
{
/// FloatArgument: a plain integer goes as a number, any other float as its "%g" text.
[[gnu::always_inline]] inline void pushFloatArgument(F64 value)
{
   S32 whole;
   if (isPlainInteger(value, whole))
      gStringStack.pushIntArgument(whole);
   else
   {
      gStringStack.setFloat(value);
      gStringStack.pushArgument();
   }
}

/// VariableArgument: a variable's integer (or plain integer float) goes as a number, anything else
/// as the text LoadVariableText would leave.
[[gnu::always_inline]] inline void pushVariableArgument(const Variable* variable)
{
   S32 whole;
   if (wholeNumberOf(variable, whole))
      gStringStack.pushIntArgument(whole);
   else
   {
      setTextOf(variable);
      gStringStack.pushArgument();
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
   gStringStack.clearText();
}

/// A returned integer: handed over as a number when the caller reads the result as one and no
/// trace line shows the result's text (`Interpreter::returnedInteger`, the top text empty), as
/// its "%d" text otherwise.
[[gnu::always_inline]] inline void returnInteger(Interpreter& in, bool callerTakesNumber, S32 value)
{
   if (callerTakesNumber && !gEvalState.tracing)
      handOverNumber(in, value);
   else
      gStringStack.setInt(value);
}

/// ReturnFloat: a plain integer as returnInteger hands it, any other float as its "%g" text.
[[gnu::always_inline]] inline void returnFloat(Interpreter& in, bool callerTakesNumber, F64 value)
{
   S32 whole;
   if (callerTakesNumber && !gEvalState.tracing && isPlainInteger(value, whole))
      handOverNumber(in, whole);
   else
      gStringStack.setFloat(value);
}

/// ReturnVariable: a variable's integer (or plain integer float) as returnInteger hands it,
/// anything else as the text LoadVariableText would leave.
[[gnu::always_inline]] inline void returnVariable(Interpreter& in, bool callerTakesNumber, const Variable* variable)
{
   S32 whole;
   if (callerTakesNumber && !gEvalState.tracing && wholeNumberOf(variable, whole))
      handOverNumber(in, whole);
   else
      setTextOf(variable);
}
} // namespace CallOps

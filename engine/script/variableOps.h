#pragma once
// The dispatch loop's variable instructions whose bodies are longer than a line: the text load
// that compares or selects in place, the text store of a number loaded for it, and the
// superinstructions that step a float variable, copy a variable or store a constant text.
//
// Part of the interpreter in script/compiledEval.cpp, which includes it after its registers
// (`ColdRegisters`, `VariableRegisters`) are declared; nothing else includes it. The handlers are
// inlined into the loop so that the code position and the stack tops stay in registers.

#include "script/instructionRewrite.h"

namespace
{
/// LoadVariableText, with ip at the word after it. Numbers held by a variable are formatted
/// straight onto the stack ("%d" / "%g", as the variable's own text form would give them)
/// instead of through a scratch buffer. A text compared right away (`$=`, switch$) is compared
/// where it lies, and an object id about to be selected selects its object without its text; ip
/// then moves past the words that did. Answers the comparison's result to push (0 or 1), or -1
/// when nothing is to be pushed.
[[gnu::always_inline]] inline S32 loadVariableText(ColdRegisters& cold, const CodeWord* code, U32& ip,
                                                   const char* curStrings)
{
   const Variable* variable = gEvalState.currentVariable;
   if (!variable)
      gStringStack.setText("");
   else if (variable->type == Variable::TypeInternalString)
   {
      // Against the other text kept on the stack, or a constant in the block's own table.
      if (const U32 compared = compareLoadedText(variable->text(), code, ip, curStrings))
      {
         ip += compared >> 1;
         return S32(compared & 1);
      }
      gStringStack.setText(variable->text());
   }
   else if (variable->type == Variable::TypeInternalFloat)
      gStringStack.setFloat(F64(variable->floatValue));
   else if (variable->type == Variable::TypeInternalInt)
   {
      // The text is still made when there is no such object (a field of a text then reads its
      // words).
      if (U32(code[ip]) == SelectObject && selectObjectOfVariable(cold, variable))
         ip++;
      else
         gStringStack.setInt(variable->intValue);
   }
   else
      gStringStack.setText(variable->asText());
   return -1;
}

/// StoreVariableText: the number a load left for this very word (see
/// ArrayElementOps::loadNumberForStore) is stored as that number, any other top text as text.
[[gnu::always_inline]] inline void storeVariableText(ColdRegisters& cold, U32 instrIp)
{
   Variable* const variable = gEvalState.currentVariable;
   if (cold.integerStoreIp == instrIp) [[unlikely]]
   {
      cold.integerStoreIp = 0;
      if (variable)
         variable->assignInt(cold.integerStoreValue);
   }
   else if (variable)
      variable->assignText(gStringStack.getText(), gStringStack.getTextLength());
}

/// CopyVariable: `%y = %x;` with the source selected. A number whose text reads back as itself is
/// stored as that number, a text as the same text, and the code position past the shape answered;
/// anything else (a fraction, none) is left to the plain words from the text load on, whose
/// position is answered. The top text is the value's, as the words leave it.
[[gnu::always_inline]] inline U32 copyVariable(ColdRegisters& cold, const FusedStep& step, const CodeWord* code,
                                               const VariableRegisters& variables)
{
   const Variable* const source = gEvalState.currentVariable;
   S32 whole;
   if (wholeNumberOf(source, whole))
   {
      gStringStack.setInt(whole);
      selectVariableAt(step.targetOpcode, step.target, code, variables);
      if (Variable* const variable = gEvalState.currentVariable)
         variable->assignInt(whole);
   }
   else if (source && source->type == Variable::TypeInternalString)
   {
      gStringStack.setText(source->text());
      selectVariableAt(step.targetOpcode, step.target, code, variables);
      if (Variable* const variable = gEvalState.currentVariable)
         variable->assignText(gStringStack.getText(), gStringStack.getTextLength());
   }
   else
      return step.selectIp + 2;
   cold.forgetRegisters(); // the second select's
   return step.next;
}

/// StoreTextConstant: the constant is the top text and the selected variable's text.
[[gnu::always_inline]] inline void storeTextConstant(const FusedStep& step)
{
   gStringStack.setText(step.textConstant, U32(step.intConstant));
   if (Variable* const variable = gEvalState.currentVariable)
      variable->assignText(step.textConstant, U32(step.intConstant));
}

/// StepFloat: `%v += k` / `%v++` on the selected variable.
///
/// The plain words store the sum as a float. A loop counter holding an integer stays an integer
/// when the step is a whole number and the sum lies within six digits: there the float's value
/// and its "%g" text are exactly the integer's, and the counter's next reads (an array index, a
/// comparison) take the integer's shorter way.
[[gnu::always_inline]] inline void stepFloatVariable(const FusedStep& step, Variable* variable)
{
   if (!variable) [[unlikely]]
      return;
   if (variable->type == Variable::TypeInternalInt && step.intConstant)
   {
      const S64 sum = step.operation == Add ? S64(variable->intValue) + step.intConstant
                                            : S64(variable->intValue) - step.intConstant;
      if (sum > -WholeStepLimit && sum < WholeStepLimit) [[likely]]
      {
         variable->assignInt(S32(sum));
         return;
      }
   }
   const F64 value = F64(variable->asFloat());
   variable->assignFloat(F32(step.operation == Add ? value + step.floatConstant : value - step.floatConstant));
}
} // namespace

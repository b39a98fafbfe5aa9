#pragma once
// The dispatch loop's variable instructions whose bodies are longer than a line: the text store
// of a number loaded for it, and the superinstructions that compare a variable's text or select
// its object in place, step a float variable, copy a variable or store a constant text.
//
// Part of the interpreter: the dispatch loop (script/compiledEval.cpp) includes it. The handlers
// are inlined into the loop so that the code position and the stack tops stay in registers.

#include "script/fieldOps.h"
#include "script/instructionRewrite.h"
#include "script/interpreterRegisters.h"

namespace Interp
{
/// CompareVariableWithKeptText and CompareVariableWithConstantText: a variable's text compared at
/// once, where it lies, with the kept text or with the record's constant; the string stack is
/// left as the compare word would leave it. Answers the result to push (0 or 1), or -1 when the
/// variable holds no text: its value is then the top text, and the plain words after it run.
[[gnu::always_inline]] inline S32 compareVariableText(Interpreter& in, const Variable* variable, const FusedStep& step, bool withConstant)
{
   if (!variable || variable->type != Variable::TypeInternalString)
   {
      setTextOf(in, variable);
      return -1;
   }
   if (!withConstant)
      return in.strings.compareKeptWith(variable->text()) ? 1 : 0;
   in.strings.clearText();
   return Str::equalNoCase(variable->text(), step.textConstant) ? 1 : 0;
}

/// SelectObjectOfVariable: an object id a variable holds selects its object without its text.
/// Answers whether it did; otherwise the value is the top text and the select word runs (a field
/// of a text then reads its words).
[[gnu::always_inline]] inline bool selectObjectOfVariableId(Interpreter& in, ColdRegisters& cold, const Variable* variable)
{
   if (selectObjectOfVariable(cold, variable))
      return true;
   setTextOf(in, variable);
   return false;
}

/// StoreVariableText: the number a load left for this very word (see
/// ArrayElementOps::loadNumberForStore) is stored as that number, any other top text as text.
[[gnu::always_inline]] inline void storeVariableText(Interpreter& in, ColdRegisters& cold, U32 instrIp)
{
   Variable* const variable = in.frames.currentVariable;
   if (cold.integerStoreIp == instrIp) [[unlikely]]
   {
      cold.integerStoreIp = 0;
      if (variable)
         variable->assignInt(cold.integerStoreValue);
   }
   else if (variable)
      variable->assignText(in.strings.getText(), in.strings.getTextLength());
}

/// A text kept in the source's own record (see `Variable::MaxInlineTextLength`) copied into a
/// target without a text buffer of its own, as assignText would leave it: the record's text word
/// as it is (NUL-padded) and the number forms the source worked out from the same text. False,
/// with nothing done, for any other source or target.
[[gnu::always_inline]] inline bool copyInlineText(Variable& target, const Variable& source)
{
   // A buffer length of 0 is the shared empty text, InlineTextMark a text in the record.
   if (!source.holdsInlineText() || target.isBound() || target.bufferLength > Variable::InlineTextMark)
      return false;
   target.stringValue = source.stringValue;
   target.bufferLength = Variable::InlineTextMark;
   target.intValue = source.intValue;
   target.floatValue = source.floatValue;
   target.type = Variable::TypeInternalString;
   return true;
}

/// The copy both CopyVariable and CopySelectedVariable make of the selected variable into the
/// shape's target: a number whose text reads back as itself is stored as that number, a text as
/// the same text, and the top text is the value's, as the words leave it (none when no later
/// word reads it). False, with nothing done, for anything else (a fraction, none).
[[gnu::always_inline]] inline bool copySelectedInto(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                    const CodeWord* code, const VariableRegisters& variables,
                                                    const Variable* source)
{
   S32 whole;
   if (wholeNumberOf(source, whole))
   {
      if (!step.textDead)
         in.strings.setInt(whole);
      selectVariableAt(in, step.targetOpcode, step.target, code, variables);
      if (Variable* const variable = in.frames.currentVariable)
         variable->assignInt(whole);
   }
   else if (source && source->type == Variable::TypeInternalString && step.textDead)
   {
      // Straight from the source's text, which selecting another variable leaves where it is; a
      // variable copied into itself keeps its text.
      selectVariableAt(in, step.targetOpcode, step.target, code, variables);
      if (Variable* const variable = in.frames.currentVariable; variable && variable != source)
         if (!copyInlineText(*variable, *source))
            variable->assignText(source->text());
   }
   else if (source && source->type == Variable::TypeInternalString)
   {
      in.strings.setText(source->text());
      selectVariableAt(in, step.targetOpcode, step.target, code, variables);
      if (Variable* const variable = in.frames.currentVariable)
         variable->assignText(in.strings.getText(), in.strings.getTextLength());
   }
   else
      return false;
   cold.forgetRegisters(); // the target's select
   return true;
}

/// CopyVariable: `%y = %x;` with the source selected, copied as copySelectedInto copies, and the
/// code position past the shape answered; anything else is left to the plain words from the text
/// load on, whose position is answered.
[[gnu::always_inline]] inline U32 copyVariable(Interpreter& in, ColdRegisters& cold, const FusedStep& step, const CodeWord* code,
                                               const VariableRegisters& variables)
{
   return copySelectedInto(in, cold, step, code, variables, in.frames.currentVariable) ? step.next : step.selectIp + 2;
}

/// CopySelectedVariable: `%y = <the selected variable>;` as copyVariable copies, the source
/// selected by the words before (an array element, most often). Anything but a text or a number
/// whose text reads back as itself becomes the top text, and the plain select and store words
/// run from ip, the word after the load.
[[gnu::always_inline]] inline U32 copySelectedVariable(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                       const CodeWord* code, const VariableRegisters& variables, U32 ip)
{
   const Variable* const source = in.frames.currentVariable;
   if (copySelectedInto(in, cold, step, code, variables, source))
      return step.next;
   setTextOf(in, source);
   return ip;
}

/// UpdateWithConstant and UpdateWithValue: the result stored into the variable the shape read,
/// which its store's select names again. When the read found none (a variable not made yet),
/// that select makes it, as its word would.
[[gnu::always_inline]] inline void storeUpdatedFloat(Interpreter& in, const FusedStep& step, Variable* variable,
                                                     const CodeWord* code, const VariableRegisters& variables, F64 value)
{
   if (!variable) [[unlikely]]
   {
      selectVariableAt(in, step.targetOpcode, step.target, code, variables);
      variable = in.frames.currentVariable;
      if (!variable)
         return;
   }
   variable->assignFloat(F32(value));
}

/// The second variable of CompareVariablesAndJump, selected as its own SelectVariable word would
/// (see selectStepVariable).
[[gnu::always_inline]] inline Variable* selectSecondVariable(Interpreter& in, const FusedStep& step, const CodeWord* code,
                                                             const VariableRegisters& variables)
{
   if (step.secondLocalSlot && variables.localSlots) [[likely]]
   {
      Variable* const local = &variables.localSlots[step.secondLocalSlot - 1];
      if (local->name) [[likely]]
         return in.frames.currentVariable = local;
   }
   selectVariableAt(in, step.targetOpcode, step.secondIp, code, variables);
   return in.frames.currentVariable;
}

/// StoreTextConstant: the constant is the top text and the selected variable's text.
[[gnu::always_inline]] inline void storeTextConstant(Interpreter& in, const FusedStep& step)
{
   in.strings.setText(step.textConstant, U32(step.intConstant));
   if (Variable* const variable = in.frames.currentVariable)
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

#pragma once
// The comparisons the interpreter's compare-and-branch superinstructions make between a variable
// and a constant: the same answers as the plain compare instructions give on the float stack; and
// where such a superinstruction goes on.

#include "platform/types.h"
#include "console/consoleInternal.h"
#include "core/stringFunctions.h"
#include "script/compiler.h"
#include "script/instructionRewrite.h"
#include "script/stringStack.h"

#include <cstring>

/// Whether `l <operation> r` holds, for CompareEqual to CompareNotEqual.
[[gnu::always_inline]] inline bool compareFloats(U32 operation, F64 l, F64 r)
{
   switch (operation)
   {
   case Compiler::CompareEqual: return l == r;
   case Compiler::CompareGreater: return l > r;
   case Compiler::CompareGreaterEqual: return l >= r;
   case Compiler::CompareLess: return l < r;
   case Compiler::CompareLessEqual: return l <= r;
   default: return l != r;
   }
}

/// CompareTextAndJump's test: whether the variable's text equals text but for case (as `$=`
/// compares), leaving the string stack as CompareText leaves it; -1 when the variable holds no
/// text (a number, or none), whose text the plain words then make and compare.
[[gnu::always_inline]] inline S32 variableTextEquals(Interpreter& in, const Variable* variable, const char* text)
{
   if (!variable || variable->type != Variable::TypeInternalString)
      return -1;
   in.strings.clearText();
   // First bytes that differ in more than the case bit differ whatever the case: most cases of
   // a switch$ are told apart there.
   const char* own = variable->text();
   if ((U8(own[0]) ^ U8(text[0])) & ~0x20)
      return 0;
   return Str::equalNoCase(own, text) ? 1 : 0;
}

/// Where a compare-and-jump goes on: to its target when the test came out as the jump wants, else
/// past its shape.
[[gnu::always_inline]] inline U32 branchAfter(const FusedStep& step, bool holds)
{
   return holds == step.jumpWhenTrue ? step.target : step.next;
}

/// CompareTextAndJump, with its variable selected: answers the next code position. A number (or
/// none) is compared by the plain words from the text load on. A case that differs goes on with
/// the next case's test of the same variable (`FusedStep::secondIp`) in the same step, as its
/// words would, the variable selected again being the one already selected. Out of the dispatch
/// loop: inline, its chain took a register the loop keeps the code in for every instruction.
[[gnu::noinline]] inline U32 compareTextAndJump(Interpreter& in, const FusedStep& first, const InstructionStream& rewritten)
{
   const Variable* const variable = in.frames.currentVariable;
   if (variable && variable->type == Variable::TypeInternalString && variable->holdsInlineText()) [[likely]]
   {
      // A short text is folded once and meets each case's folded word; a longer constant never
      // equals it.
      in.strings.clearText();
      U64 word;
      std::memcpy(&word, &variable->stringValue, sizeof(word));
      const U64 folded = foldedTextWord(word);
      for (const FusedStep* step = &first;; step = &rewritten.steps[step->secondIp - 1])
      {
         const bool equal = step->intConstant < 8 && folded == step->foldedText;
         if (equal || !step->secondIp)
            return branchAfter(*step, equal);
      }
   }
   for (const FusedStep* step = &first;;)
   {
      const S32 equal = variableTextEquals(in, variable, step->textConstant);
      if (equal < 0)
         return step->selectIp + 2;
      if (equal || !step->secondIp)
         return branchAfter(*step, equal != 0);
      step = &rewritten.steps[step->secondIp - 1];
   }
}

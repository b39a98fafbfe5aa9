#pragma once
// The interpreter's array element instructions, out of its dispatch loop: the element named by
// numbers (the SelectArrayElement superinstruction, see script/arrayElementStep.h).
//
// A part of the interpreter: only script/compiledEval.cpp includes this, after its variable
// registers (`VariableRegisters`, `definedLocalAt`, `isPlainInteger`).

#include "console/consoleInternal.h"
#include "script/arrayElementStep.h"
#include "script/stringStack.h"

#include <array>
#include <cstring>

namespace ArrayElementOps
{
/// The "%d" text of 0 to 999 as an index word (first byte lowest) and its length: the indexes
/// of most arrays, whose words are then made without a division.
struct SmallNumberText
{
   U32 word;
   U32 length;
};
constexpr U32 SmallNumbers = 1000;
inline constexpr std::array<SmallNumberText, SmallNumbers> smallNumberTexts = [] {
   std::array<SmallNumberText, SmallNumbers> texts{};
   for (U32 n = 0; n < SmallNumbers; n++)
   {
      const U32 hundreds = n / 100, tens = n / 10 % 10, ones = n % 10;
      if (n >= 100)
         texts[n] = { U32('0' + hundreds) | U32('0' + tens) << 8 | U32('0' + ones) << 16, 3 };
      else if (n >= 10)
         texts[n] = { U32('0' + tens) | U32('0' + ones) << 8, 2 };
      else
         texts[n] = { U32('0' + ones), 1 };
   }
   return texts;
}();

/// An index word being composed: `length` bytes of at most `Variable::MaxKeptIndexLength`.
struct IndexWord
{
   U64 key = 0;
   U32 length = 0;

   /// Appends bytes (a word of length bytes); false when the index would not fit.
   bool append(U64 word, U32 wordLength)
   {
      if (length + wordLength > Variable::MaxKeptIndexLength)
         return false;
      key |= word << (8 * length);
      length += wordLength;
      return true;
   }
   /// Appends the "%d" text of value.
   bool appendNumber(S32 value)
   {
      if (U32(value) < SmallNumbers) [[likely]]
         return append(smallNumberTexts[U32(value)].word, smallNumberTexts[U32(value)].length);
      char digits[16];
      const U32 count = formatS32(digits, value);
      return count <= Variable::MaxKeptIndexLength && append(ElementKeys::load(digits, count), count);
   }
   /// Appends what LoadVariableText would leave for the variable: an integer's or a plain
   /// integer float's digits, or a text of 1 to 8 bytes. False for anything else (another float,
   /// a longer or empty text, a bound variable), which the plain words handle.
   bool appendValueOf(const Variable& v)
   {
      S32 whole;
      switch (v.type)
      {
      case Variable::TypeInternalInt: return appendNumber(v.intValue);
      case Variable::TypeInternalFloat: return isPlainInteger(F64(v.floatValue), whole) && appendNumber(whole);
      case Variable::TypeInternalString:
      {
         const char* text = v.text();
         const U32 textLength = U32(strnlen(text, Variable::MaxKeptIndexLength + 1));
         return textLength && append(ElementKeys::load(text, textLength), textLength);
      }
      default: return false;
      }
   }
};

/// Appends the value of one index part; false when the plain words must do it.
[[gnu::always_inline]] inline bool appendPart(IndexWord& index, const ElementIndexPart& part,
                                              const VariableRegisters& variables)
{
   if (part.kind == ElementIndexPart::Constant)
      return index.append(part.key, part.length);
   // Only a defined local is read here: any other variable is selected by the plain words, with
   // the warnings they give.
   const Variable* const local = definedLocalAt(part.selectIp, variables);
   if (!local)
      return false;
   if (part.kind == ElementIndexPart::Local)
      return index.appendValueOf(*local);
   const F64 value = F64(local->asFloat());
   const F64 sum = part.operation == Compiler::Add ? value + part.floatConstant : value - part.floatConstant;
   S32 whole;
   return isPlainInteger(sum, whole) && index.appendNumber(whole);
}

/// SelectArrayElement: selects the element as the plain words from its LoadIdentifier to its
/// SelectArrayVariable would, and answers true; false (nothing done) when an index is not one it
/// reads, and the plain words run instead.
[[gnu::always_inline]] inline bool selectArrayElement(const ElementStep& step, const VariableRegisters& variables)
{
   IndexWord index;
   if (!appendPart(index, step.parts[0], variables))
      return false;
   if (step.partCount == 2 && !(index.append('_', 1) && appendPart(index, step.parts[1], variables)))
      return false;
   // The plain words leave the element's whole name at the top, where a function without
   // `return` answers it: it is written there in one go, the index word after the array name.
   const U32 length = step.nameLength + index.length;
   if (length + sizeof(index.key) + 1 > StringStack::ReturnBufferSpace) [[unlikely]]
      return false;
   char* const name = gStringStack.getReturnBuffer(step.nameLength + sizeof(index.key) + 1);
   std::memcpy(name, step.arrayName, step.nameLength);
   std::memcpy(name + step.nameLength, &index.key, sizeof(index.key));
   name[length] = 0;
   gStringStack.setTextLength(length);
   if (Variable* const element = gEvalState.globals.findKeptElement(step.arrayName, step.nameHash, index.key))
      gEvalState.currentVariable = element;
   else
      gEvalState.selectElement(name, length, step.arrayName, step.nameLength, step.create);
   return true;
}
}

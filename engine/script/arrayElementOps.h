#pragma once
// The interpreter's array element instructions, out of its dispatch loop: the element named by
// numbers (the SelectArrayElement superinstruction, see script/arrayElementStep.h) with the load
// or store it takes on, a number copied into an element (NumberIntoElement) or out of one, the array name
// a LoadIdentifier keeps, the `a[%i]` words VariableIndexElement runs in one go, the element named
// by an integer expression's text, and SelectArrayVariable(Create).
//
// Part of the interpreter: the dispatch loop (script/compiledEval.cpp) includes it.

#include "console/consoleInternal.h"
#include "script/arithmeticOps.h"
#include "script/compareBranchOps.h"
#include "script/arrayElementStep.h"
#include "script/interpreterRegisters.h"
#include "script/stringStack.h"
#include "script/variableOps.h"

#include <array>
#include <cstring>

namespace Interp::ArrayElementOps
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
   [[gnu::always_inline]] bool append(U64 word, U32 wordLength)
   {
      if (length + wordLength > Variable::MaxKeptIndexLength)
         return false;
      key |= word << (8 * length);
      length += wordLength;
      return true;
   }
   /// Appends the "%d" text of value.
   [[gnu::always_inline]] bool appendNumber(S32 value)
   {
      if (U32(value) < SmallNumbers) [[likely]]
         return append(smallNumberTexts[U32(value)].word, smallNumberTexts[U32(value)].length);
      if (U32(value) < SmallNumbers * SmallNumbers)
      {
         // Up to six digits (a big array's indexes): the upper and lower three.
         const SmallNumberText& lower = smallNumberTexts[U32(value) % SmallNumbers];
         const U32 lowerWord = U32(value) % SmallNumbers < 10 ? 0x3030 | lower.word << 16
                               : U32(value) % SmallNumbers < 100 ? 0x30 | lower.word << 8
                                                                 : lower.word;
         const SmallNumberText& upper = smallNumberTexts[U32(value) / SmallNumbers];
         return append(upper.word | U64(lowerWord) << (8 * upper.length), upper.length + 3);
      }
      char digits[16];
      const U32 count = formatS32(digits, value);
      return count <= Variable::MaxKeptIndexLength && append(ElementKeys::load(digits, count), count);
   }
   /// Appends what LoadVariableText would leave for the variable: an integer's or a plain
   /// integer float's digits, or a text of 1 to 8 bytes. False for anything else (another float,
   /// a longer or empty text, a bound variable), which the plain words handle.
   [[gnu::always_inline]] bool appendValueOf(const Variable& v)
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

/// The integer a one-part index reads as, when its text is exactly that integer's "%d" text: a
/// defined local holding one, or such a local plus or minus a constant. False for anything else.
[[gnu::always_inline]] inline bool integerIndexOf(const ElementIndexPart& part, const VariableRegisters& variables,
                                                  S32& whole)
{
   if (part.kind == ElementIndexPart::Constant)
      return false;
   const Variable* const local = definedLocalAt(part.selectIp, variables);
   if (!local)
      return false;
   if (part.kind == ElementIndexPart::Local)
   {
      if (local->type == Variable::TypeInternalInt)
      {
         whole = local->intValue;
         return true;
      }
      return local->type == Variable::TypeInternalFloat && isPlainInteger(F64(local->floatValue), whole);
   }
   if (local->isBound())
      return false;
   // What LoadVariableFloat reads: every unbound variable keeps its float form beside its value.
   const F64 value = F64(local->floatValue);
   return isPlainInteger(part.operation == Compiler::Add ? value + part.floatConstant : value - part.floatConstant, whole);
}

/// The integers an element's index parts read as (`integerIndexOf`), and where the element is
/// kept among those found before: one named by a single integer as any global array's element
/// is (`ArrayElementCache::find`). An element named by two integers within a grid's side has its
/// cell in its array's grid (`GridElementCache`) when the array has one; any other is kept in the
/// shared cache's hashed entries, where a global array's element has no activation, so its
/// entry's activation field holds the second integer plus one; the entries of a grid's
/// neighbouring cells in a row lie side by side.
struct NumberedElement
{
   S32 first = 0;
   S32 second = 0;
   U64 shape = 0;
   U32 slot = 0;
   GridElementCache::Grid* grid = nullptr;

   [[gnu::always_inline]] bool read(Interpreter& in, const ElementStep& step, const VariableRegisters& variables)
   {
      if (!integerIndexOf(step.parts[0], variables, first))
         return false;
      if (step.partCount == 1)
         return true;
      if (!integerIndexOf(step.parts[1], variables, second))
         return false;
      if (U32(first) < GridElementCache::Side && U32(second) < GridElementCache::Side) [[likely]]
         if ((grid = in.gridElements.gridOf(step.arrayName)))
            return true;
      shape = U64(U32(second)) + 1;
      slot = ArrayElementCache::slotOf(step.arrayName, S32(U32(first) + U32(second) * RowStride));
      return true;
   }
   [[gnu::always_inline]] Variable* find(const Interpreter& in, const ElementStep& step) const
   {
      if (step.partCount == 1)
      {
         if (Variable* const kept = in.arrayElements.findNumbered(step.arrayName, first))
            return kept;
         return in.arrayElements.findHashed(step.arrayName, 0, first);
      }
      if (grid)
         return grid->find(U32(first), U32(second));
      const ArrayElementCache::Entry& entry = in.arrayElements.entries[slot];
      return entry.arrayName == step.arrayName && entry.index == first && entry.activation == shape &&
                   entry.removals == gVariableRemovals
                ? entry.variable
                : nullptr;
   }
   void remember(Interpreter& in, const ElementStep& step, Variable* variable) const
   {
      if (step.partCount == 1)
         return in.arrayElements.remember(step.arrayName, step.nameLength, 0, first, variable);
      if (grid)
         grid->remember(U32(first), U32(second), variable);
      else
         in.arrayElements.entries[slot] = { step.arrayName, variable, shape, gVariableRemovals, first, step.nameLength };
   }
   /// The index word of the element's name.
   [[gnu::always_inline]] bool appendTo(IndexWord& index, const ElementStep& step) const
   {
      return index.appendNumber(first) && (step.partCount == 1 || (index.append('_', 1) && index.appendNumber(second)));
   }

private:
   /// Rows of up to this many cells take entries of their own.
   static constexpr U32 RowStride = 256;
};

/// gridIndexOf for any other local (a float, a text): out of the loop, which has no registers to
/// spare for it.
[[gnu::noinline]] inline bool gridIndexSlowly(const ElementIndexPart& part, const VariableRegisters& variables, U32& index)
{
   S32 whole;
   if (!integerIndexOf(part, variables, whole))
      return false;
   index = U32(whole);
   return index < GridElementCache::Side;
}

/// The index one part reads as when it is an integer within a grid's side (`integerIndexOf`): an
/// integer local, alone or with a whole constant, in integer arithmetic. (Such a local's float
/// form is its value exactly, and the sum lies within a million, where the plain words' float
/// sum is exact too.) False for anything else.
[[gnu::always_inline]] inline bool gridIndexOf(const ElementIndexPart& part, const VariableRegisters& variables, U32& index)
{
   if (part.kind == ElementIndexPart::Constant)
      return false;
   const Variable* const local = definedLocalAt(part.selectIp, variables);
   if (!local)
      return false;
   if (local->type == Variable::TypeInternalInt && (part.kind == ElementIndexPart::Local || part.wholeConstant)) [[likely]]
   {
      index = U32(local->intValue) + U32(part.wholeOffset);
      return index < GridElementCache::Side;
   }
   return gridIndexSlowly(part, variables, index);
}

/// The element of a two-index step found before in its array's grid, when its name need not be
/// left at the top: the short way of a pass over a grid, which the general one below would take
/// with more registers than the loop has free. Null for anything else.
[[gnu::always_inline]] inline Variable* gridElementFound(Interpreter& in, const ElementStep& step,
                                                         const VariableRegisters& variables)
{
   U32 first, second;
   if (step.leavesName || !gridIndexOf(step.parts[0], variables, first) || !gridIndexOf(step.parts[1], variables, second))
      return nullptr;
   const GridElementCache::Grid* const grid = in.gridElements.gridOf(step.arrayName);
   return grid ? grid->find(first, second) : nullptr;
}

/// SelectArrayElement: selects the element as the plain words from its LoadIdentifier to its
/// SelectArrayVariable would, and answers true; false (nothing done) when an index is not one it
/// reads, and the plain words run instead.
///
/// An element named by integers is first looked for among those found before
/// (`ArrayElementCache`, shared with the plain words): consecutive indexes take consecutive
/// entries there, where the element table's chains are reached through a hash of the index word.
/// A loop over an array is bound by that look-up's latency, and the entry is found sooner.
[[gnu::always_inline]] inline bool selectArrayElement(Interpreter& in, const ElementStep& step,
                                                      const VariableRegisters& variables)
{
   if (step.partCount == 2)
      if (Variable* const cell = gridElementFound(in, step, variables))
      {
         in.frames.currentVariable = cell;
         return true;
      }
   IndexWord index;
   Variable* element = nullptr;
   NumberedElement numbers;
   const bool numbered = numbers.read(in, step, variables);
   if (numbered)
   {
      element = numbers.find(in, step);
      if (element && !step.leavesName)
      {
         in.frames.currentVariable = element;
         return true;
      }
      if (!numbers.appendTo(index, step))
         return false;
   }
   else
   {
      if (!appendPart(index, step.parts[0], variables))
         return false;
      if (step.partCount == 2 && !(index.append('_', 1) && appendPart(index, step.parts[1], variables)))
         return false;
   }
   if (!element)
   {
      element = in.frames.globals.findKeptElement(step.arrayName, step.nameHash, index.key);
      if (element && numbered)
         numbers.remember(in, step, element);
   }
   if (element && !step.leavesName)
   {
      in.frames.currentVariable = element;
      return true;
   }
   // The plain words leave the element's whole name at the top, where a function without
   // `return` answers it (unless the rewrite found that no word reads it before it is written
   // over): it is written there in one go, the index word after the array name.
   const U32 length = step.nameLength + index.length;
   constexpr U32 Slack = sizeof(index.key) + 8;
   if (length + Slack > StringStack::ReturnBufferSpace) [[unlikely]]
      return false;
   char* const name = in.strings.getTopRoom(step.nameLength + Slack);
   if (step.nameLength <= ElementStep::PaddedNameSize) [[likely]]
      for (U32 word = 0; word * 8 < step.nameLength; word++)
         std::memcpy(name + word * 8, &step.paddedName[word], 8);
   else
      std::memcpy(name, step.arrayName, step.nameLength);
   std::memcpy(name + step.nameLength, &index.key, sizeof(index.key));
   name[length] = 0;
   in.strings.setTextLength(length);
   if (element)
      in.frames.currentVariable = element;
   else
   {
      in.frames.selectElement(name, length, step.arrayName, step.nameLength, step.create);
      if (numbered && in.frames.currentVariable)
         numbers.remember(in, step, in.frames.currentVariable);
   }
   return true;
}

/// Makes the top text the "%d" text of value, as `StringStack::setInt` does; a number below a
/// million (the values and indexes of most arrays) is composed in a register and written in one
/// go.
[[gnu::always_inline]] inline void setIntegerText(Interpreter& in, S32 value)
{
   IndexWord digits;
   if (U32(value) < SmallNumbers * SmallNumbers && digits.appendNumber(value)) [[likely]]
   {
      // The word's bytes after the digits are zero: the NUL is written with them.
      std::memcpy(in.strings.getTopRoom(sizeof(digits.key)), &digits.key, sizeof(digits.key));
      in.strings.setTextLength(digits.length);
   }
   else
      in.strings.setInt(value);
}

/// A value about to be stored as text into a variable by the StoreVariableText at storeIp, with
/// only the target's words between: a number whose text reads back as itself is made the top
/// text as LoadVariableText makes it, and left for that store to store as the number
/// (`ColdRegisters::integerStoreIp`), as `%y = %x;` stores it; false for any other value, whose
/// text load then runs.
[[gnu::always_inline]] inline bool loadNumberForStore(Interpreter& in, ColdRegisters& cold, const Variable* value, U32 storeIp)
{
   S32 whole;
   if (!wholeNumberOf(value, whole))
   {
      cold.integerStoreIp = 0;
      return false;
   }
   setIntegerText(in, whole);
   cold.integerStoreIp = storeIp;
   cold.integerStoreValue = whole;
   return true;
}

/// What wordsAfterElement answers when a value stack is full.
constexpr U32 StackFull = ~0u;

/// `$a[%i] = $a[%j];` with the source element selected: a number whose text reads back as
/// itself is stored straight into the target element when that is among the elements found
/// before, as the words from the source's text load to the store would leave it (the number's
/// text the top one when a word reads it). Answers where the words go on; 0 when nothing was
/// done, and the words run from the text load on. Out of line: inlined, it took registers the
/// rest of the dispatch loop wants, and the heap's other steps ran slower.
[[gnu::noinline]] inline U32 copyNumberIntoElement(Interpreter& in, const ElementStep& step,
                                                   const InstructionStream& rewritten,
                                                   const VariableRegisters& variables, const Variable* source)
{
   S32 whole;
   if (!wholeNumberOf(source, whole))
      return 0;
   const ElementStep& target = rewritten.elements[step.copyTarget - 1];
   NumberedElement numbers;
   if (!numbers.read(in, target, variables))
      return 0;
   Variable* const into = numbers.find(in, target);
   if (!into)
      return 0;
   if (step.copyLeavesText)
      setIntegerText(in, whole);
   in.frames.currentVariable = into;
   into->assignInt(whole);
   return target.next + 2 + (target.drops ? 1 : 0);
}

/// After an element's number and a variable's operation with it: the result made the left
/// operand of the integer operation below it (IntOperationAfterTruncate), which takes its place
/// (`top`), and that stored into a variable when the record names the store (StoreIntVariable,
/// whose drop of the value the caller makes). Answers where the words go on.
[[gnu::always_inline]] inline U32 truncateAndStore(Interpreter& in, const ElementStep& step,
                                                   const InstructionStream& rewritten, const CodeWord* code,
                                                   const VariableRegisters& variables, F64 result, S64& top)
{
   // The usual cases of truncateToS64 and Variable::assignInt written out: the loop is too large
   // for the compiler to inline them by itself.
   const FusedStep& truncate = rewritten.steps[step.truncateStep - 1];
   const S64 left = result > -9223372036854775808.0 && result < 9223372036854775807.0 ? S64(result)
                                                                                     : truncateToS64(result);
   top = intOperation(truncate.operation, left, top);
   if (!step.intStoreStep)
      return truncate.next;
   const FusedStep& store = rewritten.steps[step.intStoreStep - 1];
   if (Variable* const target = selectStepVariable(in, store, code, variables))
   {
      if (target->isBound() || target->bufferLength > Variable::KeptTextBufferSize) [[unlikely]]
         target->assignInt(S32(top));
      else
      {
         target->intValue = S32(top);
         target->floatValue = F32(S32(top));
         target->type = Variable::TypeInternalInt;
      }
   }
   return store.next;
}

/// The words an element's superinstruction takes on with it, with the element selected: its
/// number pushed (and taken at once by the superinstruction after it: a variable's operation, a
/// compare and its jump), its value made ready for the store that copies it, or copied into the
/// target element (`ElementStep::load`), or the value below stored into it
/// (`ElementStep::store`). Answers the next code position; StackFull when a value stack is full.
[[gnu::always_inline]] inline U32 wordsAfterElement(Interpreter& in, ColdRegisters& cold, const ElementStep& step,
                                                    const InstructionStream& rewritten, const CodeWord* code,
                                                    const VariableRegisters& variables, S64* intStack, F64* floatStack, U32& intTop, U32& floatTop)
{
   // An element's numbers are read from its record: the loop is too large for the compiler to
   // inline the variable's own accessors. Only a bound variable reads through them.
   const Variable* const element = in.frames.currentVariable;
   const bool plain = element && !element->isBound();
   if (step.load == Compiler::LoadVariableFloat)
   {
      if (++floatTop >= ValueStackSize) [[unlikely]]
         return StackFull;
      const F64 value = plain ? F64(element->floatValue) : F64(in.frames.getFloatVariable());
      if (step.operation)
      {
         // The operation after the load takes the number at once, with the value below, and so
         // do the operations after it, with the values below that.
         floatTop--;
         F64 result = floatOperation(step.operation, value, floatStack[floatTop & ValueStackMask]);
         for (U32 later = 0; later < step.laterOperationCount; later++)
         {
            floatTop--;
            const F64 right = floatStack[floatTop & ValueStackMask];
            // Sums are the common run: an addition without the operation's switch.
            result = step.laterOperations[later] == Compiler::Add ? result + right
                                                                  : floatOperation(step.laterOperations[later], result, right);
         }
         floatStack[floatTop & ValueStackMask] = result;
         return step.next + 2 + step.laterOperationCount;
      }
      if (!step.operandStep)
      {
         floatStack[floatTop] = value;
         return step.next + 1;
      }
      const FusedStep& operand = rewritten.steps[step.operandStep - 1];
      if (step.operandKind == CompareAndJump)
      {
         // The number is the compare's left operand, the value below it the right one.
         floatTop--;
         const bool holds = compareFloats(operand.operation, value, floatStack[floatTop & ValueStackMask]);
         floatTop--;
         if (holds != operand.jumpWhenTrue)
            return operand.next;
         if (operand.keepsAnswer)
         {
            if (++intTop >= ValueStackSize) [[unlikely]]
               return StackFull;
            intStack[intTop] = holds ? 1 : 0;
         }
         return operand.target;
      }
      const Variable* const left = selectStepVariable(in, operand, code, variables);
      cold.forgetRegisters();
      if (step.operandKind == CompareVariableAndJump)
      {
         floatTop--;
         return branchAfter(operand, compareFloats(operand.operation, floatValueOf(left), value));
      }
      const F64 result = floatOperation(operand.operation, floatValueOf(left), value);
      if (!step.truncateStep)
      {
         floatStack[floatTop] = result;
         return operand.next;
      }
      floatTop--;
      const U32 after = truncateAndStore(in, step, rewritten, code, variables, result, intStack[intTop & ValueStackMask]);
      intTop -= step.intStoreDrops;
      return after;
   }
   if (!step.store)
   {
      if (step.load == Compiler::LoadVariableInt)
      {
         if (++intTop >= ValueStackSize) [[unlikely]]
            return StackFull;
         intStack[intTop] = plain ? S64(element->intValue) : S64(in.frames.getIntVariable());
         return step.next + 1;
      }
      if (step.load == Compiler::LoadVariableText)
      {
         if (step.copyTarget)
            if (const U32 after = copyNumberIntoElement(in, step, rewritten, variables, element))
               return after;
         return loadNumberForStore(in, cold, element, step.storeIp) ? step.next + 1 : step.next;
      }
      return step.next;
   }
   if (step.store == Compiler::StoreVariableInt)
   {
      in.frames.setIntVariable(S32(intStack[intTop & ValueStackMask]));
      intTop -= step.drops;
   }
   else if (step.store == Compiler::StoreVariableFloat)
   {
      in.frames.setFloatVariable(F32(floatStack[floatTop & ValueStackMask]));
      floatTop -= step.drops;
   }
   else
   {
      in.strings.rewindTerminate();
      storeVariableText(in, cold, step.next + 1);
      return step.next + 2 + step.drops;
   }
   return step.next + 1 + step.drops;
}

/// `%a[<integer expression>]` ends with `IntToText; RewindText; SelectArrayVariable(Create)`: this
/// does those words, the index's text joined to the kept text and the element selected by that
/// name. When the kept text is exactly the array name the last LoadIdentifier wrote, the element
/// is first looked for among those found before, without interning its name.
[[gnu::noinline]] inline void selectElementAfterIndex(Interpreter& in, ColdRegisters& r, S32 index, bool create)
{
   const char* const arrayName = r.arrayName;
   const U32 arrayNameLength = r.arrayNameLength;
   r.arrayName = nullptr;
   const U32 keptLength = in.strings.getKeptLength();
   if (U32(index) < SmallNumbers) [[likely]]
   {
      // The table's word holds the digits and a NUL after them.
      std::memcpy(in.strings.getTopRoom(sizeof(U32)), &smallNumberTexts[U32(index)].word, sizeof(U32));
      in.strings.setTextLength(smallNumberTexts[U32(index)].length);
   }
   else
      in.strings.setInt(index);
   in.strings.rewind();
   const char* const kept = in.strings.getText();
   U32 same = 0;
   if (keptLength == arrayNameLength && keptLength - 1 < sizeof(U64) &&
       ElementKeys::load(kept, keptLength) == ElementKeys::load(arrayName, keptLength))
      same = keptLength;  // the usual case, a short name kept whole, compared a word at a time
   else
      // The kept text is the array name when their bytes and lengths agree (the name is never
      // read past its end).
      while (same < keptLength && arrayName[same] && arrayName[same] == kept[same])
         same++;
   // The array name begins the kept text (`$g[%x, %y - 1]` keeps "$g" and the first index).
   const bool prefixed = !arrayName[same];
   U64 activation;
   const bool named = prefixed && same == keptLength && arrayActivation(in, arrayName, activation);
   if (named)
      if (Variable* const element = in.arrayElements.find(arrayName, activation, index))
      {
         in.frames.currentVariable = element;
         return;
      }
   const char* const text = in.strings.getText();
   in.frames.selectElement(text, U32(std::strlen(text)), prefixed ? arrayName : nullptr, same, create);
   if (named && in.frames.currentVariable)
      in.arrayElements.remember(arrayName, keptLength, activation, index, in.frames.currentVariable);
}

/// IntegerIndexElement, when the element is not found among those found before or its name is
/// read after it: the kept text is checked to be the array's name, the element's whole name
/// written after it and the element selected by it; anything else runs as the plain words'
/// IntToText does.
[[gnu::noinline]] inline void selectElementByIntegerIndexSlowly(Interpreter& in, ColdRegisters& r,
                                                                const FusedStep& step, S32 index)
{
   const char* const arrayName = step.textConstant;
   const U32 nameLength = U32(step.intConstant);
   const bool create = step.operation == Compiler::SelectArrayVariableCreate;
   U64 activation;
   if (in.strings.getKeptLength() == nameLength && !in.strings.getTextLength() &&
       arrayActivation(in, arrayName, activation))
   {
      in.strings.rewind();
      constexpr U32 DigitsRoom = 16;
      char* const name = in.strings.getTopRoom(nameLength + DigitsRoom);
      if (std::memcmp(name, arrayName, nameLength) == 0) [[likely]]
      {
         r.arrayName = nullptr;
         const U32 length = nameLength + formatS32(name + nameLength, index);
         in.strings.setTextLength(length);
         if (Variable* const found = in.arrayElements.find(arrayName, activation, index))
         {
            in.frames.currentVariable = found;
            return;
         }
         in.frames.selectElement(name, length, arrayName, nameLength, create);
         if (in.frames.currentVariable)
            in.arrayElements.remember(arrayName, nameLength, activation, index, in.frames.currentVariable);
         return;
      }
      // Not the name after all: the stack as the index left it.
      in.strings.advance();
   }
   r.arrayName = arrayName;
   r.arrayNameLength = nameLength;
   selectElementAfterIndex(in, r, index, create);
}

/// IntegerIndexElement: IntToText; RewindText; SelectArrayVariable(Create) of the array its record
/// names, whose name the shape's LoadIdentifier kept below the index. When no later word reads
/// the element's name (the record's `drops`), the kept text is that name (a short one, compared
/// in a word) and the element is among those found before, it is selected without its name
/// written; anything else takes the slower way.
[[gnu::always_inline]] inline void selectElementByIntegerIndex(Interpreter& in, ColdRegisters& r, const FusedStep& step,
                                                               S32 index)
{
   const char* const arrayName = step.textConstant;
   const U32 nameLength = U32(step.intConstant);
   U64 activation;
   if (step.secondIp)
   {
      // The name's words were passed over: the element found before needs none of them.
      if (arrayActivation(in, arrayName, activation))
         if (Variable* const found = in.arrayElements.find(arrayName, activation, index))
         {
            r.arrayName = nullptr;
            in.frames.currentVariable = found;
            return;
         }
      // What LoadIdentifier and AdvanceText would have left.
      in.strings.setText(arrayName, nameLength);
      in.strings.advance();
      r.arrayName = arrayName;
      r.arrayNameLength = nameLength;
   }
   if (step.drops && nameLength - 1 < sizeof(U64) && in.strings.getKeptLength() == nameLength &&
       !in.strings.getTextLength() && arrayActivation(in, arrayName, activation))
   {
      in.strings.rewind();
      if (ElementKeys::load(in.strings.getText(), nameLength) == ElementKeys::load(arrayName, nameLength))
         if (Variable* const found = in.arrayElements.find(arrayName, activation, index))
         {
            r.arrayName = nullptr;
            in.frames.currentVariable = found;
            return;
         }
      in.strings.advance();
   }
   selectElementByIntegerIndexSlowly(in, r, step, index);
}

/// SelectArrayVariable(Create): the element named by the text at the top. When that text begins
/// with the name of the last LoadIdentifier (an array's name), the element is found by that name
/// and the index after it, without interning the whole name.
[[gnu::noinline]] inline void selectArrayVariable(Interpreter& in, const ColdRegisters& r, bool create)
{
   const char* const text = in.strings.getText();
   const U32 length = in.strings.getTextLength();
   const char* arrayName = r.arrayName;
   const U32 nameLength = r.arrayNameLength;
   if (arrayName && length > nameLength && std::memcmp(text, arrayName, nameLength) == 0)
      in.frames.selectElement(text, length, arrayName, nameLength, create);
   else
      in.frames.selectElement(text, U32(std::strlen(text)), nullptr, 0, create);
}

/// LoadIdentifier: the identifier's text at the top, kept as the name of the array whose element
/// an index may select next (`ColdRegisters::arrayName`). Answers the next code position.
[[gnu::always_inline]] inline U32 loadIdentifier(Interpreter& in, ColdRegisters& r, const CodeWord* code, U32 instrIp, U32 ip,
                                                 const VariableRegisters& variables)
{
   const char* identifier = nameOperand(code[ip++]);
   if (const U32 known = variables.slotOf[instrIp])
      in.strings.setText(identifier, known - 1);
   else
      in.strings.setText(identifier ? identifier : "");
   r.arrayName = identifier;
   r.arrayNameLength = in.strings.getTextLength();
   return ip;
}

/// VariableIndexElement (`a[%i]`): the index variable is selected first (as its word would); if
/// it holds an integer, the element's name is written at the top in one go, as the join would
/// leave it, and the element selected, first among those found before (`ArrayElementCache`)
/// without interning or looking up its name. Any other index leaves the array's name kept below
/// the top, as LoadIdentifier and AdvanceText would, and the words from the index's load on run
/// one by one. Answers the next code position.
[[gnu::always_inline]] inline U32 selectElementOfVariableIndex(Interpreter& in, ColdRegisters& r, const FusedStep& step,
                                                               const CodeWord* code, const VariableRegisters& variables)
{
   using namespace Compiler;
   const char* const identifier = step.textConstant;
   const Variable* const index = selectStepVariable(in, step, code, variables);
   r.forgetRegisters();
   S32 whole;
   const bool integerIndex =
      index && (index->type == Variable::TypeInternalInt ? (whole = index->intValue, true)
                : index->type == Variable::TypeInternalFloat && isPlainInteger(F64(index->floatValue), whole));
   U64 activation;
   const bool remembered = integerIndex && arrayActivation(in, identifier, activation);
   if (remembered)
      if (Variable* const element = in.arrayElements.find(identifier, activation, whole))
      {
         const U32 baseLength = U32(step.intConstant);
         char* const name = in.strings.getReturnBuffer(baseLength + 32);
         std::memcpy(name, identifier, baseLength);
         in.strings.setTextLength(baseLength + formatS32(name + baseLength, whole));
         in.frames.currentVariable = element;
         return step.next;
      }
   const U32 baseLength = U32(step.intConstant);
   if (integerIndex && baseLength + 32 <= StringStack::ReturnBufferSpace)
   {
      char* const name = in.strings.getReturnBuffer(baseLength + 32);
      std::memcpy(name, identifier, baseLength);
      const U32 length = baseLength + formatS32(name + baseLength, whole);
      in.strings.setTextLength(length);
      in.frames.selectElement(name, length, identifier, baseLength, step.operation == SelectArrayVariableCreate);
      if (remembered && in.frames.currentVariable)
         in.arrayElements.remember(identifier, baseLength, activation, whole, in.frames.currentVariable);
      return step.next;
   }
   in.strings.setText(identifier);
   r.arrayName = identifier;
   r.arrayNameLength = in.strings.getTextLength();
   in.strings.advance();
   // On at the index's text load.
   return step.selectIp + 2;
}
} // namespace Interp::ArrayElementOps

namespace Interp
{
using ArrayElementOps::selectArrayVariable;
using ArrayElementOps::selectElementAfterIndex;
} // namespace Interp

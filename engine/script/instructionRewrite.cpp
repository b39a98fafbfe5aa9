// The rewrite of a block's code into its second form (see script/instructionRewrite.h).

#include "script/instructionRewrite.h"
#include "script/codeBlock.h"
#include "script/stringStack.h"
#include "console/consoleInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace Compiler;

namespace
{
bool readRewriteSwitch()
{
   const char* plain = std::getenv("ZEMORA_PLAIN_CODE");
   return !(plain && plain[0] && std::strcmp(plain, "0") != 0);
}

bool gRewriteEnabled = readRewriteSwitch();

bool isSelect(U32 opcode)
{
   return opcode == SelectVariable || opcode == SelectVariableCreate;
}

/// Whether text is exactly the "%d" text of an integer of at most nine digits, and which: only
/// such a text reads back as the same integer in every form, so it may travel as a number.
bool readIntegerText(const char* text, S32& value)
{
   const char first = text[0] == '-' ? text[1] : text[0];
   if (first < '1' || first > '9')
   {
      value = 0;
      return text[0] == '0' && text[1] == 0;
   }
   return readShortInteger(text, U32(std::strlen(text)), value);
}

/// Reads the shapes that begin at one instruction. The code has been verified (or was just
/// generated), so every operand is in range; the reads past the instruction are bounded by
/// `size`, as a shape may run up to the block's last word.
class ShapeReader
{
public:
   ShapeReader(const CodeBlock& block, bool inBody)
      : code(block.code), size(block.codeSize), floats(inBody ? block.functionFloats : block.globalFloats),
        floatCount(inBody ? block.functionFloatsCount : block.globalFloatsCount),
        strings(inBody ? block.functionStrings : block.globalStrings),
        stringsSize(inBody ? block.functionStringsSize : block.globalStringsSize)
   {
   }

   /// The superinstruction that begins at ip, with its record; SuperInstructionEnd for none.
   U32 read(U32 ip, FusedStep& step) const
   {
      switch (at(ip))
      {
      case LoadImmediateFloat: return readFloatConstant(ip, step);
      case LoadImmediateInt: return readIntConstant(ip, step);
      case SelectVariable:
      case SelectVariableCreate: return readVariableAccess(ip, step);
      case LoadImmediateText:
      {
         const U32 argument = readIntegerArgument(ip, step);
         return argument != SuperInstructionEnd ? argument : readTextConstantStore(ip, step);
      }
      case IntToText:
      {
         const U32 handOver = readHandOver(ip, step, IntArgument, ReturnInt);
         return handOver != SuperInstructionEnd ? handOver : readElementIndex(ip, step, IntElementIndex);
      }
      case FloatToText:
      {
         U32 shape = readHandOver(ip, step, FloatArgument, ReturnFloat);
         if (shape == SuperInstructionEnd)
            shape = readObjectFieldStore(ip, step);
         return shape != SuperInstructionEnd ? shape : readElementIndex(ip, step, FloatElementIndex);
      }
      case FloatToInt: return readTruncatedOperation(ip, step);
      case CompareEqual:
      case CompareGreater:
      case CompareGreaterEqual:
      case CompareLess:
      case CompareLessEqual:
      case CompareNotEqual: return readCompareAndJump(ip, step);
      case LoadVariableText:
      {
         const U32 handOver = readHandOver(ip, step, VariableArgument, ReturnVariable);
         return handOver != SuperInstructionEnd ? handOver : readLoadedTextUse(ip, step);
      }
      case LoadIdentifier: return readVariableIndexElement(ip, step);
      default: return SuperInstructionEnd;
      }
   }

   /// The global array element named at ip (a LoadIdentifier), with its record; false for any
   /// other shape.
   bool readArrayElement(U32 ip, ElementStep& step) const
   {
      const char* name = codeToName(code[ip + 1]);
      if (!name || name[0] != '$' || at(ip + 2) != AdvanceText)
         return false;
      U32 end = readIndexPart(ip + 3, step.parts[0]);
      step.partCount = 1;
      if (end && at(end) == AdvanceTextComma)
      {
         end = readIndexPart(end + 1, step.parts[1]);
         if (!end || at(end) != RewindText)
            return false;
         end++;
         step.partCount = 2;
      }
      if (!end || at(end) != RewindText || (at(end + 1) != SelectArrayVariable && at(end + 1) != SelectArrayVariableCreate))
         return false;
      step.create = at(end + 1) == SelectArrayVariableCreate;
      step.next = end + 2;
      step.leavesName = !topTextDeadFrom(step.next);
      if (at(step.next) == LoadVariableFloat || at(step.next) == LoadVariableInt)
         step.load = at(step.next);
      else if (at(step.next) == LoadVariableText)
      {
         if (const U32 storeIp = textStoreAfter(step.next + 1))
         {
            step.load = LoadVariableText;
            step.storeIp = storeIp;
            step.copyLeavesText = !topTextDeadFrom(storeIp + 1 + (at(storeIp + 1) == TextToNone ? 1 : 0));
         }
      }
      else if (at(step.next) == StoreVariableInt || at(step.next) == StoreVariableFloat)
      {
         step.store = at(step.next);
         step.drops = at(step.next + 1) == (step.store == StoreVariableInt ? IntToNone : FloatToNone);
      }
      else if (at(step.next) == TerminateRewindText && at(step.next + 1) == StoreVariableText)
      {
         step.store = StoreVariableText;
         step.drops = at(step.next + 2) == TextToNone;
      }
      step.arrayName = name;
      step.nameLength = U32(std::strlen(name));
      if (step.nameLength <= ElementStep::PaddedNameSize)
         std::memcpy(step.paddedName, name, step.nameLength);
      step.nameHash = VariableTable::arrayNameHashOf(name, step.nameLength);
      return true;
   }

   /// An array element named by an integer expression the element record does not read (see
   /// IntegerIndexElement), whose LoadIdentifier is at ip: the record for its IntToText word,
   /// whose position is put in `selectIp`; false for any other shape.
   bool readIntegerIndexElement(U32 ip, FusedStep& step) const
   {
      const char* name = codeToName(code[ip + 1]);
      if (!name || !name[0] || at(ip + 2) != AdvanceText)
         return false;
      // Only words that leave the kept name alone, and no jump into or out of them.
      constexpr U32 MostWords = 32;
      U32 word = ip + 3;
      for (U32 count = 0; at(word) != IntToText; count++)
      {
         if (count == MostWords || word >= size || !leavesTextAlone(at(word)))
            return false;
         word += 1 + U32(fixedOperandCount(at(word)));
      }
      if (at(word + 1) != RewindText || (at(word + 2) != SelectArrayVariable && at(word + 2) != SelectArrayVariableCreate))
         return false;
      step.selectIp = word;
      step.operation = U16(at(word + 2));
      step.textConstant = name;
      step.intConstant = S64(std::strlen(name));
      step.next = word + 3;
      // Whether the element's name must be left at the top, as the plain words leave it.
      step.drops = topTextDeadFrom(step.next);
      return true;
   }

private:
   /// The StoreVariableText word that stores a value loaded as text right before ip, when only
   /// the target's words lie between: another variable's select, or a global array element
   /// (whose own words leave the value's text alone, kept below the element's name); 0 for any
   /// other use of the text.
   U32 textStoreAfter(U32 ip) const
   {
      if (isSelect(at(ip)) && at(ip + 2) == StoreVariableText)
         return ip + 2;
      return elementTextStoreAfter(ip);
   }

   /// The StoreVariableText word of `AdvanceText; <global array element>; TerminateRewindText;
   /// StoreVariableText` at ip (a value stored into an element); 0 for anything else.
   U32 elementTextStoreAfter(U32 ip) const
   {
      ElementStep target;
      if (at(ip) != AdvanceText || at(ip + 1) != LoadIdentifier || !readArrayElement(ip + 1, target) ||
          at(target.next) != TerminateRewindText || at(target.next + 1) != StoreVariableText)
         return 0;
      return target.next + 1;
   }

   /// Whether the top text is dead at ip: every way on from there writes over it or cuts it off
   /// before any word reads it (a function without `return` answers it, so the block's end reads
   /// it too). The search follows jumps over words that leave the string stack alone, up to a
   /// bound; anything it does not know counts as a read.
   bool topTextDeadFrom(U32 start) const
   {
      // Enough for the end of a loop nest's innermost body, which goes on through the steps and
      // tests of every loop around it.
      constexpr U32 MostWords = 160;
      constexpr U32 MostBranches = 16;
      // The words searched, in a small open table (a block has many element sites, each searched
      // from): empty slots hold ~0u.
      constexpr U32 SeenSlots = 512;
      U32 seen[SeenSlots];
      std::fill(seen, seen + SeenSlots, ~0u);
      U32 seenCount = 0;
      U32 branches[MostBranches];
      U32 branchCount = 0;
      branches[branchCount++] = start;
      while (branchCount)
      {
         U32 ip = branches[--branchCount];
         for (;;)
         {
            if (ip >= size)
               return false;
            U32 slot = (ip * 2654435761u) >> 23;
            while (seen[slot] != ~0u && seen[slot] != ip)
               slot = (slot + 1) % SeenSlots;
            if (seen[slot] == ip)
               break;  // this way on is searched already
            if (seenCount == MostWords)
               return false;
            seen[slot] = ip;
            seenCount++;
            const U32 opcode = at(ip);
            if (overwritesTopText(ip))
               break;
            if (opcode == Jump)
            {
               ip = U32(code[ip + 1]);
               continue;
            }
            if (opcode >= JumpIfFloatZero && opcode <= JumpIfIntNonZeroKeep)
            {
               if (branchCount == MostBranches)
                  return false;
               branches[branchCount++] = U32(code[ip + 1]);
               ip += 2;
               continue;
            }
            if (const U32 after = objectFieldNumberLoadAt(ip))
            {
               ip = after;
               continue;
            }
            if (!leavesTextAlone(opcode))
               return false;
            ip += 1 + U32(fixedOperandCount(opcode));
         }
      }
      return true;
   }

   /// `%o.f` read as a number (LoadVariableText; SelectObject; SelectField f; LoadFieldInt or
   /// LoadFieldFloat) at ip: where its words end, else 0. Either the object is found and the words
   /// (plain, or the LoadObjectField step) leave the top text alone, or the plain text load writes
   /// over it before the words read it (a vector's component): an older top text is never read.
   U32 objectFieldNumberLoadAt(U32 ip) const
   {
      if (at(ip) != LoadVariableText || at(ip + 1) != SelectObject || at(ip + 2) != SelectField ||
          (at(ip + 4) != LoadFieldInt && at(ip + 4) != LoadFieldFloat))
         return 0;
      return ip + 5;
   }

   /// Whether the word at ip replaces the top text without reading it, in the plain words and in
   /// every superinstruction they may begin or lie in.
   bool overwritesTopText(U32 ip) const
   {
      switch (at(ip))
      {
      case LoadIdentifier:
      case LoadImmediateText:
      case IntToText:
      case FloatToText:
      case TerminateRewindText:
         return true;
      case LoadVariableText:
         // An object id about to be selected may be used where it lies and never written. A text
         // compared with a constant is either written or compared where it lies, and the compare
         // then empties the top. A field of the object read as text is written over the top text
         // in every case: the field's text, or a component of the id's text written first.
         return at(ip + 1) != SelectObject || (at(ip + 2) == SelectField && at(ip + 4) == LoadFieldText);
      default:
         return false;
      }
   }

   /// Words that touch neither the string stack nor the flow of control.
   static bool leavesTextAlone(U32 opcode)
   {
      switch (opcode)
      {
      case CompareEqual:
      case CompareGreater:
      case CompareGreaterEqual:
      case CompareLess:
      case CompareLessEqual:
      case CompareNotEqual:
      case BitXor:
      case Modulo:
      case BitAnd:
      case BitOr:
      case LogicalNot:
      case LogicalNotFloat:
      case Complement:
      case ShiftRight:
      case ShiftLeft:
      case LogicalAnd:
      case LogicalOr:
      case Add:
      case Subtract:
      case Multiply:
      case Divide:
      case Negate:
      case SelectVariable:
      case SelectVariableCreate:
      case LoadVariableInt:
      case LoadVariableFloat:
      case StoreVariableInt:
      case StoreVariableFloat:
      case FloatToInt:
      case FloatToNone:
      case IntToFloat:
      case IntToNone:
      case LoadImmediateInt:
      case LoadImmediateFloat:
         return true;
      default:
         return false;
      }
   }

private:
   const CodeWord* code;
   U32 size;
   const F64* floats;
   U32 floatCount;
   const char* strings;
   U32 stringsSize;

   /// The opcode at ip, or none past the end.
   U32 at(U32 ip) const { return ip < size ? U32(code[ip]) : U32(InvalidOpcode); }

   U32 readFloatConstant(U32 ip, FusedStep& step) const
   {
      const U32 index = U32(code[ip + 1]);
      const U32 select = ip + 2;
      if (at(select) == LoadImmediateFloat && floats && index < floatCount)
         return readTwoConstants(ip, floats[index], step);
      if (!floats || index >= floatCount || !isSelect(at(select)) || at(select + 2) != LoadVariableFloat)
         return SuperInstructionEnd;
      step.floatConstant = floats[index];
      step.selectIp = select;
      step.selectOpcode = at(select);
      step.operation = at(select + 3);
      const U32 after = at(select + 4);
      if ((step.operation == Add || step.operation == Subtract) && after == StoreVariableFloat &&
          at(select + 5) == FloatToNone && step.selectOpcode == SelectVariableCreate)
      {
         step.next = select + 6;
         // The step as a whole number, for a counter that holds an integer.
         step.intConstant = wholeConstantOf(step.floatConstant);
         // A for loop's step is followed by its test of the same counter.
         FusedStep test;
         // (Checked for a compare first, so that no read goes on down a run of steps.)
         if (at(step.next) == LoadImmediateFloat && isCompare(at(step.next + 5)) &&
             readFloatConstant(step.next, test) == CompareFloatAndJump && code[test.selectIp + 1] == code[select + 1])
         {
            step.secondIp = step.next;
            step.secondOperation = test.operation;
            step.secondConstant = test.floatConstant;
            step.jumpWhenTrue = test.jumpWhenTrue;
            step.target = test.target;
            step.next = test.next;
            return StepAndCompare;
         }
         return StepFloat;
      }
      if (step.operation >= CompareEqual && step.operation <= CompareNotEqual &&
          (after == JumpIfIntZero || after == JumpIfIntNonZero) && select + 5 < size)
      {
         step.jumpWhenTrue = after == JumpIfIntNonZero;
         step.target = U32(code[select + 5]);
         step.next = select + 6;
         return CompareFloatAndJump;
      }
      // The first test of `||` or `&&`, when the answer it keeps is only tested again.
      if (isCompare(step.operation) && (after == JumpIfIntZeroKeep || after == JumpIfIntNonZeroKeep) && select + 5 < size &&
          retestedTarget(after == JumpIfIntNonZeroKeep, U32(code[select + 5]), step.target))
      {
         step.jumpWhenTrue = after == JumpIfIntNonZeroKeep;
         step.next = select + 6;
         return CompareFloatAndJump;
      }
      if (step.operation >= Add && step.operation <= Divide)
      {
         const U32 handOver = at(select + 5);
         if (after == FloatToText && (handOver == PushArgument || handOver == Return))
         {
            step.intConstant = wholeConstantOf(step.floatConstant);
            step.next = select + 6;
            return handOver == PushArgument ? FloatOperationArgument : FloatOperationReturn;
         }
         if (readStoreIntoSelected(select + 4, select, step))
            return UpdateWithConstant;
         step.next = select + 4;
         FusedStep test;
         if (isCompare(after) && readCompareAndJump(select + 4, test) == CompareAndJump)
         {
            step.secondOperation = test.operation;
            step.jumpWhenTrue = test.jumpWhenTrue;
            step.keepsAnswer = test.keepsAnswer;
            step.target = test.target;
            step.next = test.next;
            return OperationCompareAndJump;
         }
         return FloatOperationWithConstant;
      }
      if (isCompare(step.operation))
      {
         step.next = select + 4;
         return CompareFloatWithConstant;
      }
      return SuperInstructionEnd;
   }

   /// `(v op k) op c`: the constant c at ip, then an operation of a variable with a constant whose
   /// result is at once the left operand of a second operation.
   U32 readTwoConstants(U32 ip, F64 outerConstant, FusedStep& step) const
   {
      // The inner shape begins with its select, so no read goes on down a run of constants.
      FusedStep inner;
      if (!isSelect(at(ip + 4)) || readFloatConstant(ip + 2, inner) != FloatOperationWithConstant || !isFloatOperation(at(inner.next)))
         return SuperInstructionEnd;
      step = inner;
      step.secondOperation = U16(at(inner.next));
      step.secondConstant = outerConstant;
      if (readStoreIntoSelected(inner.next + 1, step.selectIp, step))
         return UpdateWithConstants;
      step.next = inner.next + 1;
      return FloatOperationsWithConstants;
   }

   static bool isCompare(U32 opcode) { return opcode >= CompareEqual && opcode <= CompareNotEqual; }
   static bool isFloatOperation(U32 opcode) { return opcode >= Add && opcode <= Divide; }
   static bool isIntOperation(U32 opcode)
   {
      return opcode == Modulo || opcode == BitAnd || opcode == BitOr || opcode == BitXor || opcode == ShiftRight ||
             opcode == ShiftLeft;
   }

   /// A variable's number as the left operand of the operation or comparison after its load,
   /// against the value computed before it; SuperInstructionEnd leaves the select and the load
   /// to LoadFloatVariable.
   U32 readVariableOperand(U32 ip, FusedStep& step) const
   {
      // The select of a constant's shape (a step, a loop test, an operation with a constant) is
      // reached only by a jump into the shape: it stays the plain load.
      if (ip >= 2 && at(ip - 2) == LoadImmediateFloat)
         return SuperInstructionEnd;
      const U32 operation = at(ip + 3);
      step.operation = operation;
      if (isFloatOperation(operation))
      {
         if (readStoreIntoSelected(ip + 4, ip, step))
            return UpdateWithValue;
         step.next = ip + 4;
         return FloatOperationWithVariable;
      }
      if (!isCompare(operation))
         return SuperInstructionEnd;
      const U32 jump = at(ip + 4);
      if ((jump == JumpIfIntZero || jump == JumpIfIntNonZero) && ip + 5 < size)
      {
         step.jumpWhenTrue = jump == JumpIfIntNonZero;
         step.target = U32(code[ip + 5]);
         step.next = ip + 6;
         return CompareVariableAndJump;
      }
      step.next = ip + 4;
      return CompareWithVariable;
   }

   /// Whether the words at ip store the float at the top into the variable that the select at
   /// selectIp names (`%v = %v + ...`): its select again, StoreVariableFloat and maybe the drop.
   /// The store's select, its kind, the drop and the end go into the record.
   bool readStoreIntoSelected(U32 ip, U32 selectIp, FusedStep& step) const
   {
      if (!isSelect(at(ip)) || code[ip + 1] != code[selectIp + 1] || at(ip + 2) != StoreVariableFloat)
         return false;
      step.target = ip;
      step.targetOpcode = U16(at(ip));
      step.drops = at(ip + 3) == FloatToNone;
      step.next = ip + 3 + (step.drops ? 1 : 0);
      return true;
   }

   /// A compare of two computed values whose answer decides a jump at once.
   U32 readCompareAndJump(U32 ip, FusedStep& step) const
   {
      const U32 jump = at(ip + 1);
      if (jump < JumpIfIntZero || jump > JumpIfIntNonZeroKeep || jump == JumpIfFloatNonZero || ip + 2 >= size)
         return SuperInstructionEnd;
      step.operation = U16(at(ip));
      step.jumpWhenTrue = jump == JumpIfIntNonZero || jump == JumpIfIntNonZeroKeep;
      step.target = U32(code[ip + 2]);
      step.next = ip + 3;
      step.keepsAnswer = jump == JumpIfIntZeroKeep || jump == JumpIfIntNonZeroKeep;
      if (step.keepsAnswer && retestedTarget(step.jumpWhenTrue, step.target, step.target))
         step.keepsAnswer = false;
      return CompareAndJump;
   }

   /// Where a jump that keeps its answer (true when `answer`) ends up when its target only tests
   /// that answer again (the first test of `a && b` false: the whole is, and the jump after it is
   /// taken; the first of `a || b` true before a JumpIfIntZero: it falls through), as `out`;
   /// false when the target is any other word.
   bool retestedTarget(bool answer, U32 target, U32& out) const
   {
      const U32 retest = at(target);
      if ((retest != JumpIfIntZero && retest != JumpIfIntNonZero) || target + 1 >= size)
         return false;
      const bool taken = answer == (retest == JumpIfIntNonZero);
      out = taken ? U32(code[target + 1]) : target + 2;
      return true;
   }

   /// A float made an integer only to be the left operand of a remainder or bit operation.
   U32 readTruncatedOperation(U32 ip, FusedStep& step) const
   {
      if (!isIntOperation(at(ip + 1)))
         return SuperInstructionEnd;
      step.operation = at(ip + 1);
      step.next = ip + 2;
      return IntOperationAfterTruncate;
   }

   /// A constant text stored into a variable (`%state = "idle";`).
   U32 readTextConstantStore(U32 ip, FusedStep& step) const
   {
      const U32 offset = U32(code[ip + 1]);
      if (!strings || offset >= stringsSize || !isSelect(at(ip + 2)) || at(ip + 4) != StoreVariableText)
         return SuperInstructionEnd;
      step.textConstant = strings + offset;
      step.intConstant = S64(strnlen(step.textConstant, stringsSize - offset));
      step.selectIp = ip + 2;
      step.selectOpcode = at(ip + 2);
      step.drops = at(ip + 5) == TextToNone;
      step.next = ip + 5 + (step.drops ? 1 : 0);
      return StoreTextConstant;
   }

   /// A variable's value stored as text into another variable (`%y = %x;`) or into a global array
   /// element (`$a[%i] = %x;`), where the value need not go through its text.
   U32 readVariableTextStore(U32 ip, FusedStep& step) const
   {
      const U32 second = ip + 3;
      if (isSelect(at(second)) && at(second + 2) == StoreVariableText)
      {
         step.target = second;
         step.targetOpcode = U16(at(second));
         step.drops = at(second + 3) == TextToNone;
         step.next = second + 3 + (step.drops ? 1 : 0);
         step.textDead = topTextDeadFrom(step.next);
         return CopyVariable;
      }
      // The store word, which takes the number the load leaves for it.
      step.target = elementTextStoreAfter(second);
      if (!step.target)
         return SuperInstructionEnd;
      step.next = second;
      return NumberIntoElement;
   }

   /// A number stored into a field of the object whose id a variable holds (`%o.f = %o.f + 1;`).
   U32 readObjectFieldStore(U32 ip, FusedStep& step) const
   {
      const U32 select = ip + 2;
      if (at(ip + 1) != AdvanceText || at(select) != SelectVariable || at(select + 2) != LoadVariableText ||
          at(select + 3) != SelectObject || at(select + 4) != SelectField || at(select + 6) != TerminateRewindText ||
          at(select + 7) != StoreFieldText)
         return SuperInstructionEnd;
      step.selectIp = select;
      step.selectOpcode = at(select);
      step.textConstant = codeToName(code[select + 5]);
      // The SelectField word: its field site is found from its position.
      step.target = select + 4;
      step.next = select + 8;
      // The statement's drop of the stored text, which the store then passes over.
      step.drops = at(step.next) == TextToNone;
      // A dropped text that no later word reads need not be formatted at all (a counter bumped
      // in a loop).
      step.textDead = step.drops && topTextDeadFrom(step.next + 1);
      return StoreNumberIntoObjectField;
   }

   U32 readIntConstant(U32 ip, FusedStep& step) const
   {
      const U32 select = ip + 2;
      const U32 operation = at(select + 3);
      if (!isSelect(at(select)) || at(select + 2) != LoadVariableInt || !isIntOperation(operation))
         return SuperInstructionEnd;
      step.intConstant = S64(U32(code[ip + 1]));
      step.selectIp = select;
      step.selectOpcode = at(select);
      step.operation = operation;
      step.next = select + 4;
      if (at(step.next) == IntToFloat)
      {
         step.next++;
         return IntOperationToFloat;
      }
      return IntOperationWithConstant;
   }

   U32 readVariableAccess(U32 ip, FusedStep& step) const
   {
      step.selectIp = ip;
      step.selectOpcode = at(ip);
      step.next = ip + 3;
      switch (at(ip + 2))
      {
      case LoadVariableFloat:
      {
         const U32 operand = readVariableOperand(ip, step);
         if (operand != SuperInstructionEnd)
            return operand;
         step.next = ip + 3;
         // The value is the right side of a second variable's compare that decides a jump.
         FusedStep test;
         if (isSelect(at(ip + 3)) && at(ip + 5) == LoadVariableFloat && isCompare(at(ip + 6)) &&
             readVariableOperand(ip + 3, test) == CompareVariableAndJump)
         {
            step.secondIp = ip + 3;
            step.targetOpcode = U16(at(ip + 3));
            step.operation = test.operation;
            step.jumpWhenTrue = test.jumpWhenTrue;
            step.target = test.target;
            step.next = test.next;
            return CompareVariablesAndJump;
         }
         return LoadFloatVariable;
      }
      case LoadVariableInt: return LoadIntVariable;
      case LoadVariableText:
      {
         const U32 comparison = readTextComparison(ip, step);
         if (comparison != SuperInstructionEnd)
            return comparison;
         const U32 fieldLoad = readObjectFieldLoad(ip, step);
         if (fieldLoad != SuperInstructionEnd)
            return fieldLoad;
         const U32 store = readVariableTextStore(ip, step);
         if (store != SuperInstructionEnd)
            return store;
         // The variable handed on as an argument or a result, its select included.
         return readHandOver(ip + 2, step, SelectedVariableArgument, SelectedVariableReturn);
      }
      case StoreVariableFloat:
         step.drops = at(ip + 3) == FloatToNone;
         step.next += step.drops;
         return StoreFloatVariable;
      case StoreVariableInt:
         step.drops = at(ip + 3) == IntToNone;
         step.next += step.drops;
         return StoreIntVariable;
      default: return SuperInstructionEnd;
      }
   }

   /// A variable's text compared with a constant, and a jump on the answer.
   U32 readTextComparison(U32 ip, FusedStep& step) const
   {
      const U32 jump = at(ip + 7);
      if (at(ip + 3) != AdvanceTextNul || at(ip + 4) != LoadImmediateText || at(ip + 6) != CompareText ||
          !(jump == JumpIfIntZero || jump == JumpIfIntNonZero) || ip + 8 >= size)
         return SuperInstructionEnd;
      const U32 offset = U32(code[ip + 5]);
      if (!strings || offset >= stringsSize)
         return SuperInstructionEnd;
      step.textConstant = strings + offset;
      // A short constant is also kept as its folded word, which the variable's own short text
      // is compared with at once.
      const U32 length = U32(strnlen(step.textConstant, stringsSize - offset));
      step.intConstant = length;
      if (length < 8)
      {
         U64 word = 0;
         std::memcpy(&word, step.textConstant, length);
         step.foldedText = foldedTextWord(word);
      }
      step.jumpWhenTrue = jump == JumpIfIntNonZero;
      step.target = U32(code[ip + 8]);
      step.next = ip + 9;
      return CompareTextAndJump;
   }

   /// A field read of the object whose id a variable holds.
   U32 readObjectFieldLoad(U32 ip, FusedStep& step) const
   {
      const U32 load = at(ip + 6);
      if (at(ip + 3) != SelectObject || at(ip + 4) != SelectField ||
          !(load == LoadFieldInt || load == LoadFieldFloat || load == LoadFieldText))
         return SuperInstructionEnd;
      step.operation = load;
      step.textConstant = codeToName(code[ip + 5]);
      // The SelectField word: its field site is found from its position.
      step.target = ip + 4;
      step.next = ip + 6;
      return LoadObjectField;
   }

   /// A value made into text only to be pushed as an argument or returned.
   U32 readHandOver(U32 ip, FusedStep& step, U32 asArgument, U32 asResult) const
   {
      step.next = ip + 2;
      if (at(ip + 1) == PushArgument)
         return asArgument;
      if (at(ip + 1) == Return)
         return asResult;
      return SuperInstructionEnd;
   }

   /// One index of an array element's name at ip; answers where its words end, 0 for a shape
   /// no part knows.
   U32 readIndexPart(U32 ip, ElementIndexPart& part) const
   {
      switch (at(ip))
      {
      case SelectVariable:
      case SelectVariableCreate:
         if (at(ip + 2) != LoadVariableText)
            return 0;
         part.kind = ElementIndexPart::Local;
         part.selectIp = ip;
         return ip + 3;
      case LoadImmediateText:
      {
         const U32 offset = U32(code[ip + 1]);
         if (!strings || offset >= stringsSize)
            return 0;
         const U32 length = U32(strnlen(strings + offset, std::min<U32>(Variable::MaxKeptIndexLength + 1, stringsSize - offset)));
         if (length == 0 || length > Variable::MaxKeptIndexLength)
            return 0;
         part.kind = ElementIndexPart::Constant;
         part.length = length;
         part.key = ElementKeys::load(strings + offset, length);
         return ip + 2;
      }
      case LoadImmediateInt:
      {
         if (at(ip + 2) != IntToText)
            return 0;
         char digits[16];
         const U32 length = formatS32(digits, S32(U32(code[ip + 1])));
         if (length > Variable::MaxKeptIndexLength)
            return 0;
         part.kind = ElementIndexPart::Constant;
         part.length = length;
         part.key = ElementKeys::load(digits, length);
         return ip + 3;
      }
      case LoadImmediateFloat:
      {
         const U32 index = U32(code[ip + 1]);
         const U32 select = ip + 2;
         const U32 operation = at(select + 3);
         if (!floats || index >= floatCount || !isSelect(at(select)) || at(select + 2) != LoadVariableFloat ||
             (operation != Add && operation != Subtract) || at(select + 4) != FloatToText)
            return 0;
         part.kind = ElementIndexPart::LocalWithConstant;
         part.selectIp = select;
         part.operation = operation;
         part.floatConstant = floats[index];
         const F64 constant = floats[index];
         if (constant > -F64(WholeStepLimit) && constant < F64(WholeStepLimit) && constant == F64(S32(constant)))
         {
            part.wholeConstant = true;
            part.wholeOffset = operation == Add ? S32(constant) : -S32(constant);
         }
         return select + 5;
      }
      default: return 0;
      }
   }

   /// A variable's text, at ip, used at once by the words after its load: stored into another
   /// variable, compared with the kept text or with a constant, or naming the object to select.
   U32 readLoadedTextUse(U32 ip, FusedStep& step) const
   {
      if (isSelect(at(ip + 1)) && at(ip + 3) == StoreVariableText)
      {
         step.target = ip + 1;
         step.targetOpcode = U16(at(ip + 1));
         step.drops = at(ip + 4) == TextToNone;
         step.next = ip + 4 + (step.drops ? 1 : 0);
         step.textDead = topTextDeadFrom(step.next);
         return CopySelectedVariable;
      }
      if (at(ip + 1) == CompareText)
      {
         step.next = ip + 2;
         return CompareVariableWithKeptText;
      }
      if (at(ip + 1) == SelectObject)
      {
         step.next = ip + 2;
         return SelectObjectOfVariable;
      }
      if (at(ip + 1) != AdvanceTextNul || at(ip + 2) != LoadImmediateText || at(ip + 4) != CompareText)
         return SuperInstructionEnd;
      const U32 offset = U32(code[ip + 3]);
      if (!strings || offset >= stringsSize)
         return SuperInstructionEnd;
      step.textConstant = strings + offset;
      step.next = ip + 5;
      return CompareVariableWithConstantText;
   }

   /// A number made text, at ip, only to be the index of an element of the array named before.
   U32 readElementIndex(U32 ip, FusedStep& step, U32 super) const
   {
      const U32 select = at(ip + 2);
      if (at(ip + 1) != RewindText || (select != SelectArrayVariable && select != SelectArrayVariableCreate))
         return SuperInstructionEnd;
      step.operation = U16(select);
      step.next = ip + 3;
      return super;
   }

   /// `a[%i]` at ip (a LoadIdentifier): an element named by one variable, the words exactly those.
   U32 readVariableIndexElement(U32 ip, FusedStep& step) const
   {
      const char* name = codeToName(code[ip + 1]);
      const U32 select = at(ip + 7);
      if (!name || at(ip + 2) != AdvanceText || at(ip + 3) != SelectVariable || at(ip + 5) != LoadVariableText ||
          at(ip + 6) != RewindText || (select != SelectArrayVariable && select != SelectArrayVariableCreate))
         return SuperInstructionEnd;
      step.textConstant = name;
      step.intConstant = S64(std::strlen(name));
      step.selectIp = ip + 3;
      step.selectOpcode = SelectVariable;
      step.operation = U16(select);
      step.next = ip + 8;
      return VariableIndexElement;
   }

   U32 readIntegerArgument(U32 ip, FusedStep& step) const
   {
      const U32 offset = U32(code[ip + 1]);
      S32 value;
      if (at(ip + 2) != PushArgument || !strings || offset >= stringsSize || !readIntegerText(strings + offset, value))
         return SuperInstructionEnd;
      step.intConstant = value;
      step.next = ip + 3;
      return PushIntegerArgument;
   }
};
} // namespace

bool instructionRewriteEnabled()
{
   return gRewriteEnabled;
}

void setInstructionRewriteEnabled(bool enabled)
{
   gRewriteEnabled = enabled;
}

void CodeBlock::noteLocalSlot(FusedStep& step) const
{
   const U32 slot = step.selectIp && step.selectIp < variableSlots.size() ? variableSlots[step.selectIp] : 0;
   step.localSlot = (slot & GlobalSlot) ? 0 : slot;
   const U32 second = step.secondIp && step.secondIp < variableSlots.size() ? variableSlots[step.secondIp] : 0;
   step.secondLocalSlot = (second & GlobalSlot) ? 0 : second;
}

namespace
{
/// The shapes whose record's `next` (and `target`) is only where the code goes on: one that ends
/// at a jump (`if (...) break;`, a case of a switch) goes on at its target at once.
void threadJumps(const CodeWord* code, U32 codeSize, InstructionStream& rewritten)
{
   // Where the code goes on from `at`: past any unconditional jumps there (a few, so that jumps
   // in a ring end too), and past an array name an element's step writes only when it needs it.
   const auto through = [code, codeSize, &rewritten](U32 at)
   {
      for (U32 hops = 0; hops < 4 && at + 1 < codeSize; hops++)
      {
         const U32 opcode = U32(code[at]);
         if (opcode == Jump)
            at = U32(code[at + 1]);
         else if (rewritten.words[at] != code[at] && U32(rewritten.words[at]) == ArrayNameForIndex)
            at = rewritten.stepOf(rewritten.words[at]).next; // words that are passed over anyway
         else if (opcode == LoadImmediateInt && at + 3 < codeSize &&
                  (U32(code[at + 2]) == JumpIfIntZero || U32(code[at + 2]) == JumpIfIntNonZero))
         {
            // A test of a constant (`while (1)`) goes one way only.
            const bool taken = (U32(code[at + 1]) != 0) == (U32(code[at + 2]) == JumpIfIntNonZero);
            at = taken ? U32(code[at + 3]) : at + 4;
         }
         else
            break;
      }
      return at;
   };
   for (U32 ip = 0; ip < codeSize; ip++)
   {
      if (rewritten.words[ip] == code[ip])
         continue;
      const U32 super = U32(rewritten.words[ip]);
      FusedStep* const step = super == SelectArrayElement ? nullptr : &rewritten.steps[size_t(rewritten.words[ip] >> 32)];
      switch (super)
      {
      case CompareFloatAndJump:
      case CompareTextAndJump:
      case CompareVariableAndJump:
      case CompareAndJump:
      case OperationCompareAndJump:
      case CompareVariablesAndJump:
      case StepAndCompare:
         step->target = through(step->target);
         [[fallthrough]];
      case StepFloat:
      case StoreFloatVariable:
      case StoreIntVariable:
      case StoreTextConstant:
      case CopyVariable:
      case UpdateWithConstant:
      case UpdateWithConstants:
      case UpdateWithValue:
      case CopySelectedVariable:
         step->next = through(step->next);
         break;
      default: break;
      }
   }
}
} // namespace

void CodeBlock::rewriteInstructions()
{
   // The records name the frame slots of their locals, numbered first.
   if (variableSlots.size() != codeSize)
      buildVariableSlots();
   // Assigned in place: a block held at a breakpoint runs on from the same words.
   rewritten.words.assign(code, code + codeSize);
   rewritten.steps.clear();
   rewritten.elements.clear();

   U32 bodyEnd = 0;
   bool inBody = false;
   U32 ip = 0;
   while (ip < codeSize)
   {
      if (inBody && ip >= bodyEnd)
         inBody = false;
      U32 opcode = 0;
      const S32 operands = instructionAt(ip, opcode);
      if (operands < 0)
         break;
      if (opcode == DeclareFunction && U32(code[ip + 4]) && !inBody)
      {
         // A function body uses the function tables for its constants.
         inBody = true;
         bodyEnd = U32(code[ip + 5]);
      }
      else
      {
         const ShapeReader reader(*this, inBody && ip < bodyEnd);
         ElementStep element;
         FusedStep step;
         if (opcode == LoadIdentifier && reader.readArrayElement(ip, element))
         {
            rewritten.words[ip] = CodeWord(SelectArrayElement) | (CodeWord(rewritten.elements.size()) << 32);
            rewritten.elements.push_back(element);
            ip += 1 + U32(operands);
            continue;
         }
         if (opcode == LoadIdentifier && reader.readIntegerIndexElement(ip, step))
         {
            // The record goes to the shape's IntToText word, further on. When no word reads the
            // element's name, the name's own words are passed over (ArrayNameForIndex) and the
            // element's step writes them only if it takes the slower way.
            if (step.drops)
            {
               FusedStep nameStep;
               nameStep.next = ip + 3;
               rewritten.words[ip] = CodeWord(ArrayNameForIndex) | (CodeWord(rewritten.steps.size()) << 32);
               rewritten.steps.push_back(nameStep);
               step.secondIp = ip + 1;
            }
            rewritten.words[step.selectIp] = CodeWord(IntegerIndexElement) | (CodeWord(rewritten.steps.size()) << 32);
            rewritten.steps.push_back(step);
         }
         // A word an earlier shape's record already heads (see IntegerIndexElement) stays so.
         const U32 super = rewritten.words[ip] == code[ip] ? reader.read(ip, step) : U32(SuperInstructionEnd);
         if (super != SuperInstructionEnd)
         {
            noteLocalSlot(step);
            rewritten.words[ip] = CodeWord(super) | (CodeWord(rewritten.steps.size()) << 32);
            rewritten.steps.push_back(step);
         }
      }
      ip += 1 + U32(operands);
   }
   threadJumps(code, codeSize, rewritten);
   // The cases of a switch$: a text test whose jump, taken when the text differs, lands on the
   // next test of the same variable runs that one in the same step (only forward, so a chain
   // ends).
   for (U32 at = 0; at < codeSize; at++)
   {
      // Only a rewritten word heads a shape: an operand equal to the opcode is left alone.
      if (rewritten.words[at] == code[at] || U32(rewritten.words[at]) != CompareTextAndJump)
         continue;
      FusedStep& step = rewritten.steps[size_t(rewritten.words[at] >> 32)];
      if (step.jumpWhenTrue || step.target <= at || step.target >= codeSize ||
          rewritten.words[step.target] == code[step.target] || U32(rewritten.words[step.target]) != CompareTextAndJump)
         continue;
      const FusedStep& next = rewritten.stepOf(rewritten.words[step.target]);
      if (code[next.selectIp + 1] == code[step.selectIp + 1] && variableSlots[next.selectIp] == variableSlots[step.selectIp])
         step.secondIp = U32(rewritten.words[step.target] >> 32) + 1;
   }
   // An element's float taken at once by the superinstruction after it (a variable's operation
   // with it, a compare and a jump), or its value stored into another element: the element's
   // step runs that superinstruction's record, or the other element's, too.
   for (ElementStep& element : rewritten.elements)
   {
      const U32 after = element.next + 1;
      const U32 super = after < codeSize ? U32(rewritten.words[after]) : 0;
      if (element.load == LoadVariableFloat &&
          (super == FloatOperationWithVariable || super == CompareAndJump || super == CompareVariableAndJump))
      {
         element.operandStep = U32(rewritten.words[after] >> 32) + 1;
         element.operandKind = super;
         const U32 truncate = rewritten.steps[element.operandStep - 1].next;
         if (super == FloatOperationWithVariable && truncate < codeSize &&
             U32(rewritten.words[truncate]) == IntOperationAfterTruncate)
         {
            element.truncateStep = U32(rewritten.words[truncate] >> 32) + 1;
            const U32 store = rewritten.steps[element.truncateStep - 1].next;
            if (store < codeSize && U32(rewritten.words[store]) == StoreIntVariable)
            {
               element.intStoreStep = U32(rewritten.words[store] >> 32) + 1;
               element.intStoreDrops = rewritten.steps[element.intStoreStep - 1].drops;
            }
         }
      }
      else if (element.load == LoadVariableFloat && after < codeSize && U32(code[after]) >= Add &&
               U32(code[after]) <= Divide)
      {
         element.operation = U32(code[after]);
         for (U32 later = after + 1; later < codeSize && element.laterOperationCount < ElementStep::MostLaterOperations &&
                                     U32(code[later]) >= Add && U32(code[later]) <= Divide;
              later++)
            element.laterOperations[element.laterOperationCount++] = U32(code[later]);
      }
      // `$a[%i] = $a[%j];`: LoadVariableText; AdvanceText; then the target's words.
      const U32 target = element.next + 2;
      if (element.load == LoadVariableText && target < codeSize && U32(rewritten.words[target]) == SelectArrayElement)
      {
         const size_t index = size_t(rewritten.words[target] >> 32);
         const ElementStep& into = rewritten.elements[index];
         if (into.store == StoreVariableText && !into.leavesName && into.next + 1 == element.storeIp)
            element.copyTarget = U32(index) + 1;
      }
   }
}

#pragma once
// The second form of a code block's instructions, made once when the block is loaded.
//
// The rewrite copies the block's code words and replaces the first word of each common shape
// (a constant against a local, a variable's load or store, a value passed as a call argument or
// returned, a text compared, an object or an array element selected by a number) by a
// superinstruction. Its operands are read once into a typed record (`FusedStep`), which the
// interpreter finds through the upper half of that first word, so no instruction reads the words
// after it at run time: what a shape needs of them is in its record. The plain words are the
// reference form: each does exactly its own step. Only first words change: a jump into the middle of a shape,
// the line table, the operands that the out-of-line instructions read and the call sites they
// patch all stay where they were. The compiled file, the instruction set and the listing never
// see the second form; it lives in memory only.
//
// A shape containing a breakpoint word is not fused, so a breakpoint stops on its line as it
// does in the plain form: setting or clearing breakpoints makes the rewrite again.
//
// `ZEMORA_PLAIN_CODE=1` in the environment at start-up loads every block without the rewrite;
// the interpreter then runs the plain words one by one (the script tests run both ways).

#include "platform/types.h"
#include "script/arrayElementStep.h"
#include "script/compiler.h"

#include <vector>

/// The superinstructions, numbered after the last plain opcode (within the dispatch table).
enum SuperInstruction : U32
{
   /// `%v += k` / `%v++` on a float: LoadImmediateFloat k; SelectVariableCreate v;
   /// LoadVariableFloat; Add or Subtract; StoreVariableFloat; FloatToNone.
   StepFloat = Compiler::InvalidOpcode + 1,
   /// A loop test: LoadImmediateFloat k; SelectVariable(Create) v; LoadVariableFloat; a compare;
   /// JumpIfIntZero or JumpIfIntNonZero.
   CompareFloatAndJump,
   /// A text test (`if (%s $= "k")`, each case of switch$): SelectVariable(Create) v;
   /// LoadVariableText; AdvanceTextNul; LoadImmediateText k; CompareText; JumpIfIntZero or
   /// JumpIfIntNonZero.
   CompareTextAndJump,
   /// A field of the object a variable holds (`%o.f` read): SelectVariable(Create) v;
   /// LoadVariableText; SelectObject; SelectField f; then the field load, which runs as its own
   /// word unless the field site knows the integer it holds.
   LoadObjectField,
   /// LoadImmediateFloat k; SelectVariable(Create) v; LoadVariableFloat; Add to Divide.
   FloatOperationWithConstant,
   /// LoadImmediateInt k; SelectVariable(Create) v; LoadVariableInt; Modulo or a bit operation.
   IntOperationWithConstant,
   /// SelectVariable(Create) v; LoadVariableFloat.
   LoadFloatVariable,
   /// SelectVariable(Create) v; LoadVariableInt.
   LoadIntVariable,
   /// SelectVariable(Create) v; StoreVariableFloat; FloatToNone when `drops`.
   StoreFloatVariable,
   /// SelectVariable(Create) v; StoreVariableInt; IntToNone when `drops`.
   StoreIntVariable,
   /// LoadImmediateText of an integer's "%d" text; PushArgument: the integer goes as a number.
   PushIntegerArgument,
   /// IntToText; PushArgument: the integer goes as a number.
   IntArgument,
   /// FloatToText; PushArgument: a plain integer goes as a number.
   FloatArgument,
   /// LoadVariableText; PushArgument: a variable's integer (or plain integer float) as a number.
   VariableArgument,
   /// IntToText; Return: a caller that reads the result as a number gets the integer.
   ReturnInt,
   /// FloatToText; Return: the same for a plain integer.
   ReturnFloat,
   /// LoadVariableText; Return: the same for a variable's integer or plain integer float.
   ReturnVariable,
   /// A global array element named by numbers: LoadIdentifier a ... SelectArrayVariable(Create)
   /// (script/arrayElementStep.h); its record is in `InstructionStream::elements`.
   SelectArrayElement,
   /// SelectVariable(Create) v; LoadVariableFloat; Add to Divide: the variable is the left
   /// operand, the value below it the right one (`%sum + <expression>`).
   FloatOperationWithVariable,
   /// SelectVariable(Create) v; LoadVariableFloat; a compare; JumpIfIntZero or JumpIfIntNonZero:
   /// a loop test against a value computed before (`%i < %n`).
   CompareVariableAndJump,
   /// SelectVariable(Create) v; LoadVariableFloat; a compare, whose answer is pushed.
   CompareWithVariable,
   /// LoadImmediateFloat k; SelectVariable(Create) v; LoadVariableFloat; a compare, whose answer
   /// is pushed (a test that `&&`, `||` or `!` goes on with).
   CompareFloatWithConstant,
   /// FloatToInt; Modulo or a bit operation: a float expression made an integer operand.
   IntOperationAfterTruncate,
   /// LoadImmediateText k; SelectVariable(Create) v; StoreVariableText; TextToNone when `drops`.
   StoreTextConstant,
   /// `%o.f = <number>;`: FloatToText; AdvanceText; SelectVariable(Create) v; LoadVariableText;
   /// SelectObject; SelectField f; TerminateRewindText; StoreFieldText; TextToNone when `drops`.
   StoreNumberIntoObjectField,
   /// `%y = %x;`: SelectVariable(Create) x; LoadVariableText; SelectVariable(Create) y;
   /// StoreVariableText; TextToNone when `drops`.
   CopyVariable,
   /// `$a[...] = %x;`: SelectVariable(Create) x; LoadVariableText; AdvanceText; a global array
   /// element (script/arrayElementStep.h); TerminateRewindText; StoreVariableText.
   NumberIntoElement,
   /// `a[<integer expression>]` for an index the rewrite cannot read as parts (`%name[%i % 5]`):
   /// IntToText; RewindText; SelectArrayVariable(Create), after LoadIdentifier a; AdvanceText and
   /// words that leave the string stack alone. The record names the array.
   IntegerIndexElement,
   /// A variable's operation with a constant handed on at once (`f(%n - 1)`, `return %x + 1;`):
   /// LoadImmediateFloat k; SelectVariable(Create) v; LoadVariableFloat; Add to Divide;
   /// FloatToText; then PushArgument (FloatOperationArgument) or Return (FloatOperationReturn).
   FloatOperationArgument,
   FloatOperationReturn,
   /// LoadVariableText; CompareText: the selected variable's text against the kept text, compared
   /// where both lie.
   CompareVariableWithKeptText,
   /// LoadVariableText; AdvanceTextNul; LoadImmediateText k; CompareText: the selected variable's
   /// text against a constant, compared without copying either.
   CompareVariableWithConstantText,
   /// LoadVariableText; SelectObject: the object whose id the selected variable holds, found by
   /// that number without its text.
   SelectObjectOfVariable,
   /// IntToText or FloatToText; RewindText; SelectArrayVariable(Create): a number that names an
   /// element of the array named before it selects the element without its text.
   IntElementIndex,
   FloatElementIndex,
   /// LoadIdentifier a; AdvanceText; SelectVariable i; LoadVariableText; RewindText;
   /// SelectArrayVariable(Create): `a[%i]`, the element of a variable's integer found among those
   /// found before, its name written in one go.
   VariableIndexElement,
   /// SelectVariable(Create) v; LoadVariableText; then PushArgument (SelectedVariableArgument) or
   /// Return (SelectedVariableReturn): VariableArgument and ReturnVariable with the select of
   /// their variable (`f(%x)`, `return %x;`).
   SelectedVariableArgument,
   SelectedVariableReturn,
   /// `%v = %v <op> k;`: FloatOperationWithConstant's words, then SelectVariable(Create) of the
   /// same v; StoreVariableFloat; FloatToNone when `drops`.
   UpdateWithConstant,
   /// `%v = %v <op> <expression>;`: FloatOperationWithVariable's words, then the same store.
   UpdateWithValue,
   /// A loop's step and its test of the same variable against a constant (`%i++` then
   /// `%i < 1000`): StepFloat's words, then CompareFloatAndJump's.
   StepAndCompare,
   /// IntOperationWithConstant's words, then IntToFloat: `%count + %i % 11`.
   IntOperationToFloat,
   /// LoadVariableText; SelectVariable(Create) y; StoreVariableText; TextToNone when `drops`: the
   /// selected variable's value copied into y (`%s = %name[%i % 5];`).
   CopySelectedVariable,
   /// `%v * k + c`: LoadImmediateFloat c; FloatOperationWithConstant's words (v and k); a second
   /// operation, whose left operand is the first's result: (v op k) op c.
   FloatOperationsWithConstants,
   /// `%v = %v * k + c;`: FloatOperationsWithConstants's words, then UpdateWithConstant's store.
   UpdateWithConstants,
   /// A compare of the two values on the float stack and a conditional jump on its answer
   /// (JumpIfIntZero, JumpIfIntNonZero or their keeping forms, which `&&` and `||` use).
   CompareAndJump,
   /// FloatOperationWithConstant's words, then a compare of its result with the value below it
   /// and the jump on the answer (CompareAndJump's words): `if (%i + 1 < %n)`.
   OperationCompareAndJump,
   /// LoadFloatVariable's words (SelectVariable(Create) a; LoadVariableFloat), then
   /// CompareVariableAndJump's of a second variable: `if (%b >= %a)`, `while (%i < %n)`.
   CompareVariablesAndJump,
   /// LoadIdentifier a; AdvanceText, before an IntegerIndexElement of the same array whose name
   /// no later word reads: passed over (that record's `secondIp` says so), and written by the
   /// element's step only when the element is not found among those found before.
   ArrayNameForIndex,
   SuperInstructionEnd
};

/// A StepFloat keeps a counter an integer while the counter and its step stay below this in
/// magnitude: there a float holds every whole number exactly and "%g" writes all its digits.
constexpr S64 WholeStepLimit = 1000000;

/// A constant as the whole number a StepFloat or an operation handed on adds or subtracts as an
/// integer: 0 (none) unless it is whole and below WholeStepLimit in magnitude.
inline S64 wholeConstantOf(F64 constant)
{
   return constant > -F64(WholeStepLimit) && constant < F64(WholeStepLimit) && constant == F64(S64(constant))
             ? S64(constant)
             : 0;
}

/// A text word (up to 8 bytes, first byte lowest) with the bytes A to Z made lower case, the
/// folding `$=` compares with: two NUL-padded texts of up to 7 bytes are equal but for case
/// exactly when their folded words are equal.
[[gnu::always_inline]] inline U64 foldedTextWord(U64 word)
{
   constexpr U64 HighBits = 0x8080808080808080ull;
   // Per byte of 7 bits, no carry into the next: the high bit says "at least 'A'", then "past 'Z'".
   const U64 low = word & ~HighBits;
   const U64 fromA = low + 0x3F3F3F3F3F3F3F3Full;
   const U64 pastZ = low + 0x2525252525252525ull;
   const U64 upper = fromA & ~pastZ & ~word & HighBits;
   return word | (upper >> 2);
}

/// The operands of one superinstruction, read from the plain words by the rewrite.
struct FusedStep
{
   /// The position of the shape's SelectVariable(Create) word: the variable caches of the block
   /// are kept by that position (`CodeBlock::variableSlots`).
   U32 selectIp = 0;
   /// SelectVariable or SelectVariableCreate.
   U16 selectOpcode = 0;
   /// The arithmetic, compare or bit operation's opcode.
   U16 operation = 0;
   /// The frame slot + 1 of the local the select names (`CodeBlock::variableSlots`), found once
   /// by the rewrite; 0 for a global or a variable without a slot.
   U32 localSlot = 0;
   /// Where the shape's plain words end.
   U32 next = 0;
   /// The conditional jump's target.
   U32 target = 0;
   /// The conditional jump is JumpIfIntNonZero (taken when the comparison holds).
   bool jumpWhenTrue = false;
   /// The jump keeps the deciding answer on the integer stack for its target (`&&`, `||`).
   bool keepsAnswer = false;
   /// No later word reads the top text the shape's words leave (CopyVariable,
   /// CopySelectedVariable, StoreNumberIntoObjectField): the superinstruction need not write it.
   bool textDead = false;
   /// The value's drop (FloatToNone, IntToNone) follows the store.
   bool drops = false;
   /// The kind (SelectVariable or SelectVariableCreate) of a second select: at `target` for a
   /// shape that stores into another variable, at `secondIp` for CompareVariablesAndJump.
   U16 targetOpcode = 0;
   /// The second operation of a shape that makes two: the loop test's compare of a
   /// StepAndCompare, the outer operation of FloatOperationsWithConstants.
   U16 secondOperation = 0;
   /// CompareVariablesAndJump's second select; the first word of a StepAndCompare's loop test
   /// (where the plain words go on when the step finds no variable); for CompareTextAndJump, the
   /// record index + 1 of the next case's CompareTextAndJump on the same variable where its jump
   /// lands (0: none), which runs in the same step; for IntegerIndexElement, the position + 1 of
   /// its ArrayNameForIndex (0: the name's words ran).
   U32 secondIp = 0;
   /// The frame slot + 1 of CompareVariablesAndJump's second variable (0: none).
   U32 secondLocalSlot = 0;
   union
   {
      F64 floatConstant = 0.0;
      /// CompareTextAndJump: a text constant of up to 7 bytes as one word, NUL-padded, with A to
      /// Z made lower case (`foldedTextWord`).
      U64 foldedText;
   };
   /// An integer constant; for a text constant, the text's length.
   S64 intConstant = 0;
   /// The record stays within 64 bytes: a shape with a text has no second constant.
   union
   {
      /// A text constant, in the block's own string table; for a field, its interned name.
      const char* textConstant = nullptr;
      /// The constant of the second operation (see secondOperation).
      F64 secondConstant;
   };
};
static_assert(sizeof(FusedStep) <= 64, "a record fills at most one cache line's room");

/// A block's rewritten code: `words` is as long as the block's code; the first word of a shape
/// holds its superinstruction in the lower half and its record's index in `steps` in the upper.
struct InstructionStream
{
   std::vector<CodeWord> words;
   std::vector<FusedStep> steps;
   /// The records of the SelectArrayElement words, found the same way.
   std::vector<ElementStep> elements;

   bool empty() const { return words.empty(); }
   void clear()
   {
      words.clear();
      steps.clear();
      elements.clear();
   }
   /// The record of the superinstruction whose first word is `word`.
   const FusedStep& stepOf(CodeWord word) const { return steps[size_t(word >> 32)]; }
   /// The record of the SelectArrayElement whose first word is `word`.
   const ElementStep& elementOf(CodeWord word) const { return elements[size_t(word >> 32)]; }
};

/// Whether blocks are rewritten when they are loaded: read from `ZEMORA_PLAIN_CODE` at start-up.
bool instructionRewriteEnabled();
/// Changes that for blocks loaded (or run for the first time) from now on; the differential
/// tests run one code both ways in one process.
void setInstructionRewriteEnabled(bool enabled);

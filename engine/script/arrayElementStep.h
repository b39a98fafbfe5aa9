#pragma once
// The record of a global array element named by numbers (`$g[%x, %y]`, `$heap[%i + 1]`,
// `$a[3]`) in the second form of a block's code.
//
// The plain words build the element's whole name as text on the string stack (the array's name,
// each index formatted and joined by '_', piece by piece) and then take the name apart again to
// look it up. The superinstruction reads each index's value where it lies (a local's number or
// short text, a local plus a constant, a constant) and composes in a register the index word that
// the element table files the element by (see `ElementKeys`): a small number's digits come from a
// table, and the array name's hash was taken once by the rewrite. The element is then found in
// its chain by that word (one named by a single integer first among those found before); the
// name is still left at the top in one copy, as the plain words leave it, wherever a word may
// read it. Only an element not found that way is looked up by the name, as the plain words would.

#include "platform/types.h"

/// One index of the element, read by the rewrite from its plain words.
struct ElementIndexPart
{
   enum Kind : U32
   {
      /// SelectVariable v; LoadVariableText: the local's value.
      Local,
      /// LoadImmediateText k: a constant's text (1 to 8 bytes), kept as its index word.
      Constant,
      /// LoadImmediateFloat k; SelectVariable v; LoadVariableFloat; Add or Subtract; FloatToText.
      LocalWithConstant,
   };
   Kind kind = Local;
   /// The position of the part's SelectVariable word (the block's variable slots are kept by it).
   U32 selectIp = 0;
   /// Add or Subtract for LocalWithConstant.
   U32 operation = 0;
   /// The constant's text length (Constant).
   U32 length = 0;
   /// The constant's index word (Constant).
   U64 key = 0;
   F64 floatConstant = 0.0;
   /// LocalWithConstant: the constant added (or subtracted, negated) as a whole number, when it
   /// is one below a million (`wholeOffset` valid); an integer local's index then needs no float.
   S32 wholeOffset = 0;
   bool wholeConstant = false;
};

/// LoadIdentifier a; AdvanceText; index; [AdvanceTextComma; index; RewindText;] RewindText;
/// SelectArrayVariable(Create), for a global array [; the load or store of its value].
struct ElementStep
{
   static constexpr U32 MostParts = 2;
   /// The array's interned name, with its '$'.
   const char* arrayName = nullptr;
   U32 nameLength = 0;
   /// `VariableTable::arrayNameHashOf` of the name.
   U32 nameHash = 0;
   U32 partCount = 0;
   bool create = false;
   /// Whether the element's name must be left at the top as the plain words leave it: not when
   /// every way on writes over it or cuts it off before a word could read it (the rewrite
   /// follows the words and jumps after the shape to see).
   bool leavesName = true;
   /// Where the shape's plain words end.
   U32 next = 0;
   /// LoadVariableFloat or LoadVariableInt when that word comes next: the element's number is
   /// then read in the same step. LoadVariableText when the value's text is only stored into
   /// another variable (`storeIp`). 0 for any other word.
   U32 load = 0;
   /// StoreVariableInt, StoreVariableFloat, or StoreVariableText after TerminateRewindText, when
   /// the element is the target of the store that comes next: the value is stored in the same
   /// step. 0 for any other word.
   U32 store = 0;
   /// The value's drop (IntToNone, FloatToNone, TextToNone) follows the store.
   bool drops = false;
   /// For a number's load: when the words after it are a superinstruction that takes the number
   /// at once (`operandKind`), that superinstruction's record in `InstructionStream::steps` plus
   /// one, and it runs in the same step; 0 otherwise.
   U32 operandStep = 0;
   /// The superinstruction of `operandStep`: FloatOperationWithVariable (`%sum + $a[%i]`),
   /// CompareAndJump (the number compared with the value below it and the jump on the answer:
   /// `if ($a[%i] <= %v)`, `$a[%i + 1] < $a[%i]`) or CompareVariableAndJump (a variable compared
   /// with the number: `if (%v <= $a[%i])`).
   U32 operandKind = 0;
   /// After a FloatOperationWithVariable, the records (plus one) of the IntOperationAfterTruncate
   /// that takes its result as the left operand of a remainder or bit operation, and of the
   /// StoreIntVariable that stores that (`%total = (%total + $a[%i]) % 1000003;`): they run in the
   /// same step too; 0 when the words after are others.
   U32 truncateStep = 0;
   U32 intStoreStep = 0;
   /// That store's drop of the value (IntToNone) follows it.
   bool intStoreDrops = false;
   /// For a number's load without such a record: Add to Divide when that plain word comes next,
   /// the element's number its left operand and the value below it the right one
   /// (`$a[%i - 1] + $a[%i + 1]`); 0 otherwise.
   U32 operation = 0;
   /// Add to Divide words right after that operation, run in the same step, each taking the
   /// result so far as its left operand and the value below as its right one: a sum of elements
   /// (`$g[%x - 1, %y] + $g[%x + 1, %y] + $g[%x, %y - 1]`) is added up in its last element's step.
   static constexpr U32 MostLaterOperations = 4;
   U32 laterOperations[MostLaterOperations] = {};
   U32 laterOperationCount = 0;
   /// For a text load: the StoreVariableText word that stores the loaded value (`%y = $a[%i];`,
   /// `$a[%i] = $a[%j];`). A number whose text reads back as itself reaches it as that number
   /// (`ColdRegisters::integerStoreIp`), not through its text.
   U32 storeIp = 0;
   /// When that store's target is another global array element named by numbers (`$a[%i] =
   /// $a[%j];`): its record in `InstructionStream::elements` plus one. A number is then copied
   /// into it in the same step when the target is among the elements found before; 0 otherwise.
   U32 copyTarget = 0;
   /// Whether a word reads the top text after such a copy, which then leaves the number's text
   /// there as the plain words do.
   bool copyLeavesText = true;
   /// The name again, NUL-padded to whole words, for a name of up to `PaddedNameSize` bytes: it
   /// is copied to the top a word at a time.
   static constexpr U32 PaddedNameSize = 32;
   U64 paddedName[PaddedNameSize / 8] = {};
   ElementIndexPart parts[MostParts];
};

#pragma once
// The script compiler: the instruction set the code generator writes and the interpreter runs,
// the type requests of expression compilation, and the compiler's shared state (the arena, the
// constant tables, the identifier list and hook).
//
// Code words
// ----------
// In memory a code stream is an array of `CodeWord`s, 64 bits wide, so that operands which hold
// pointers (interned identifiers, and the namespace entry that `CallResolve` patches into a call)
// fit in place. Every other operand is a 32-bit value stored zero-extended: read it back with
// `(U32)word` or `(S32)(U32)word` (a `LoadImmediateInt` operand is zero-extended, so 0xFF000000
// stays positive). The compiled-script file keeps 32-bit words; the reader widens, the writer
// narrows (and never sees pointers: a file compile writes 0 for identifiers and lists fix-ups).
//
// Identifier operands ("name" below) hold a `StringTableEntry` (an interned `const char*`) or 0
// for "none" (a function without namespace or package). Use `Compiler::codeToName` to read one.
//
// Operand layouts (after the opcode word):
//   DeclareFunction    name, namespace, package, hasBody, endIp, argc, argc argument names
//   CreateObject       parentName, isDatablock, isInternal, isMessage, failIp
//   AddObject          placeAtRoot          EndObject      placeAtRoot
//   JumpIf*, Jump      ip (absolute)
//   SelectVariable(Create), SelectField, LoadIdentifier    name
//   FindInternalChild  recursive
//   LoadImmediateInt   value (32-bit)
//   LoadImmediateFloat index into the current float table
//   TagToText, LoadImmediateText, DocText   byte offset into the current string table
//   CallResolve, Call  name, namespace (Call: the resolved Namespace::Entry*), callType
//   AdvanceTextChar    character
// The current tables are the function tables inside a function body, the global ones elsewhere.

#include "core/dataChunker.h"
#include "platform/types.h"

#include <string>
#include <unordered_map>
#include <vector>

/// One word of compiled code in memory (see above).
using CodeWord = U64;

struct StmtNode;

namespace Compiler
{
   /// The version word that starts every compiled-script file.
   constexpr U32 DsoVersion = 41;

   enum CompiledInstructions : U32
   {
      DeclareFunction = 0,
      CreateObject = 1,
      AddObject = 2,
      EndObject = 3,
      JumpIfFloatZero = 4,
      JumpIfIntZero = 5,
      JumpIfFloatNonZero = 6,
      JumpIfIntNonZero = 7,
      JumpIfIntZeroKeep = 8,
      JumpIfIntNonZeroKeep = 9,
      Jump = 10,
      Return = 11,
      CompareEqual = 12,
      CompareGreater = 13,
      CompareGreaterEqual = 14,
      CompareLess = 15,
      CompareLessEqual = 16,
      CompareNotEqual = 17,
      BitXor = 18,
      Modulo = 19,
      BitAnd = 20,
      BitOr = 21,
      LogicalNot = 22,
      LogicalNotFloat = 23,
      Complement = 24,
      ShiftRight = 25,
      ShiftLeft = 26,
      LogicalAnd = 27,
      LogicalOr = 28,
      Add = 29,
      Subtract = 30,
      Multiply = 31,
      Divide = 32,
      Negate = 33,
      SelectVariable = 34,
      SelectVariableCreate = 35,
      SelectArrayVariable = 36,
      SelectArrayVariableCreate = 37,
      LoadVariableInt = 38,
      LoadVariableFloat = 39,
      LoadVariableText = 40,
      StoreVariableInt = 41,
      StoreVariableFloat = 42,
      StoreVariableText = 43,
      SelectObject = 44,
      SelectNewObject = 45,
      FindInternalChild = 46,
      SelectField = 47,
      SelectFieldIndex = 48,
      LoadFieldInt = 49,
      LoadFieldFloat = 50,
      LoadFieldText = 51,
      StoreFieldInt = 52,
      StoreFieldFloat = 53,
      StoreFieldText = 54,
      TextToInt = 55,
      TextToFloat = 56,
      TextToNone = 57,
      FloatToInt = 58,
      FloatToText = 59,
      FloatToNone = 60,
      IntToFloat = 61,
      IntToText = 62,
      IntToNone = 63,
      LoadImmediateInt = 64,
      LoadImmediateFloat = 65,
      TagToText = 66,
      LoadImmediateText = 67,
      DocText = 68,
      LoadIdentifier = 69,
      CallResolve = 70,
      Call = 71,
      AdvanceText = 72,
      AdvanceTextChar = 73,
      AdvanceTextComma = 74,
      AdvanceTextNul = 75,
      RewindText = 76,
      TerminateRewindText = 77,
      CompareText = 78,
      PushArgument = 79,
      PushArgumentFrame = 80,
      Breakpoint = 81,
      /// Not an instruction: what `CodeBlock::lineAtIp` answers for an ip outside the line table.
      InvalidOpcode = 82,
   };

   /// The call types of `CallResolve` and `Call`.
   enum CallType : U32
   {
      FunctionCall = 0,
      MethodCall = 1,
      ParentCall = 2,
   };

   /// The result type an expression is compiled for.
   enum TypeReq
   {
      TypeReqNone = 0,
      TypeReqInt = 1,
      TypeReqFloat = 2,
      TypeReqText = 3,
   };

   /// The instruction's name as the disassembly prints it; "?" for an unknown opcode.
   const char* opcodeName(U32 opcode);

   /// The number of operand words after the opcode word at `code[ip]` (for `DeclareFunction` this
   /// reads its argument count), or -1 for an unknown opcode.
   S32 operandCount(const CodeWord* code, U32 ip);

   /// The number of operand words of an instruction whose opcode alone fixes it; -1 for an unknown
   /// opcode and for `DeclareFunction`, whose count only its code tells (see operandCount).
   S32 fixedOperandCount(U32 opcode);

   /// What an operand word means (used by the loader's verification and the disassembly).
   enum class OperandKind : U8
   {
      Value,         ///< a plain 32-bit number
      Name,          ///< an identifier, always present
      OptionalName,  ///< an identifier or 0 (no namespace, no package)
      Ip,            ///< an absolute code position
      StringOffset,  ///< a byte offset into the current string table
      TagOffset,     ///< the same, with room for a tag id written in place
      FloatIndex,    ///< an index into the current float table
      CallType,      ///< 0, 1 or 2
   };
   /// The kind of operand `index` (0-based) of `opcode`; for `DeclareFunction` the argument names
   /// (index 6 and up) are `Name`s.
   OperandKind operandKind(U32 opcode, U32 index);

   /// Reads an identifier operand.
   inline const char* codeToName(CodeWord word) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(word)); }
   inline CodeWord nameToCode(const char* name) { return static_cast<CodeWord>(reinterpret_cast<uintptr_t>(name)); }
}

// ---- the compiler's shared state ------------------------------------------------------------
// One compile runs at a time (main thread only). The arena holds the syntax tree, literal copies
// and table entries; it is released as a whole before and after each compile.

namespace Compiler
{
   /// A table of text constants, addressed by byte offset: texts back to back, each with its
   /// terminator, a tagged text reserving at least 7 bytes (room for its tag id written in place).
   class CompilerStringTable
   {
   public:
      struct Entry
      {
         char* text;
         U32 start;
         U32 len;  ///< bytes reserved: the text's length plus 1, at least 7 when tagged
         bool tag;
         Entry* next;
      };

      U32 totalLen = 0;
      Entry* list = nullptr;

      /// The offset of an equal text with the same tag flag, else of a new entry at the end.
      /// Entries are found through an index, so a script of many texts compiles in linear time.
      U32 add(const char* text, bool caseSensitive = true, bool tag = false);
      /// "%d" of the value, case-sensitive, not tagged.
      U32 addIntString(S32 value);
      /// "%g" of the value, case-sensitive, not tagged.
      U32 addFloatString(F64 value);
      void reset();
      /// A new array of totalLen bytes with each text at its offset (reserved bytes zero).
      char* build();

   private:
      Entry* mLast = nullptr;
      /// The entries by their text folded to lower case, each bucket in list order.
      std::unordered_map<std::string, std::vector<Entry*>> mIndex;
   };

   /// A table of numeric constants, addressed by index.
   class CompilerFloatTable
   {
   public:
      struct Entry
      {
         F64 val;
         Entry* next;
      };

      U32 count = 0;
      Entry* list = nullptr;

      /// The index of an entry with exactly this value, else of a new entry at the end.
      U32 add(F64 value);
      void reset();
      /// A new array of count values in index order.
      F64* build();

   private:
      Entry* mLast = nullptr;
      /// Index of the first entry with a value, by the value's bits (+0 standing for both zeros).
      std::unordered_map<U64, U32> mIndex;
   };

   /// The identifiers a file compile names, each with the code positions that name it; the file
   /// lists them so the reader can patch the interned pointers in.
   class CompilerIdentTable
   {
   public:
      struct Entry
      {
         U32 offset;  ///< of the identifier's text in the global string table
         U32 ip;
         Entry* next;
         Entry* nextIdent;
      };

      Entry* list = nullptr;

      void add(const char* name, U32 ip);
      void reset();

   private:
      struct Uses
      {
         Entry* first;
         Entry* last;
      };
      Entry* mLastIdent = nullptr;
      /// Each identifier's uses by its offset, so adding a use never walks the lists.
      std::unordered_map<U32, Uses> mByOffset;
   };

   CompilerStringTable& getGlobalStringTable();
   CompilerStringTable& getFunctionStringTable();
   CompilerStringTable& getCurrentStringTable();
   CompilerFloatTable& getGlobalFloatTable();
   CompilerFloatTable& getFunctionFloatTable();
   CompilerFloatTable& getCurrentFloatTable();
   CompilerIdentTable& getIdentTable();
   /// Makes the function tables (true) or the global ones (false) current.
   void setCurrentTables(bool functionTables);

   /// Global tables current; all four tables and the identifier list emptied.
   void resetTables();

   /// Adds an identifier to the global string table (without case, not tagged); null is ignored.
   void precompileIdent(const char* name);

   /// How identifier operands are produced while compiling: a file compile records the position
   /// and writes 0 (the reader patches the pointer in); an in-memory compile writes the pointer.
   enum class IdentMode
   {
      RecordForFile,
      InternedPointer,
   };
   void setIdentMode(IdentMode mode);
   /// The code word for the identifier `name` at position `ip`.
   CodeWord compileIdent(const char* name, U32 ip);

   /// Arena memory for the syntax tree and the tables; never freed one by one.
   void* consoleAlloc(U32 size);
   /// Releases the whole arena.
   void freeConsoleParserList();

   /// Where the lexer stands in the text it reads.
   struct ScanState
   {
      const char* text = "";
      U32 pos = 0;
      const char* fileName = nullptr;
      U32 line = 1;
   };

   /// Everything the lexer, the parser and the code generator share while they compile a text:
   /// the lexer's place, the parsed statements, the constant and identifier tables, the
   /// line-break count and the syntax error flag, and the arena the syntax tree lives in. The
   /// compiler's functions work on the one `Compiler::current()` answers; another may be made and
   /// switched to between two compiles.
   struct Session
   {
      ScanState scan;
      /// Numbers the error texts the lexer reports.
      U32 errorHash = 0;
      /// The statements of the last parse, in source order.
      StmtNode* statements = nullptr;
      CompilerStringTable globalStrings;
      CompilerStringTable functionStrings;
      CompilerStringTable* currentStrings = &globalStrings;
      CompilerFloatTable globalFloats;
      CompilerFloatTable functionFloats;
      CompilerFloatTable* currentFloats = &globalFloats;
      CompilerIdentTable idents;
      IdentMode identMode = IdentMode::InternedPointer;
      /// The number of line-break entries the current compile has counted or written.
      U32 breakLineCount = 0;
      /// Set by the lexer's error report; tested after a parse.
      bool syntaxError = false;
      /// Memory for the syntax tree and the tables; never freed one by one.
      DataChunker arena{DataChunker::ChunkSize};

      Session() = default;
      Session(const Session&) = delete;
      Session& operator=(const Session&) = delete;

      /// Makes this the session the compiler works in, and answers the one it was.
      Session& makeCurrent();

   private:
      friend Session& current();
      static Session* sCurrent;
      [[gnu::noinline]] static Session& makeFirst();
   };

   /// The session the compiler works in; the process's first one is made on first need.
   inline Session& current()
   {
      Session* const session = Session::sCurrent;
      if (!session) [[unlikely]]
         return Session::makeFirst();
      return *session;
   }
}

/*
 * Holds the operand layout of the instruction set and the tables that a script compile fills.
 * Adding a text or number first looks for an equal one and answers an offset or index that stays
 * valid as the table grows; build then copies a table into one flat array. The free functions
 * reach the tables through the current Session. Table entries live in that session's arena while
 * the lookup indexes own ordinary heap memory, so releasing the arena must go together with
 * resetting the tables. Identifiers take a second path: a file compile notes where each is used,
 * an in-memory compile puts the pointer straight into the code.
 */
#include "script/compiler.h"

#include "core/dataChunker.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <cstdio>
#include <cstring>

namespace Compiler
{
   Session* Session::sCurrent = nullptr;

   Session& Session::makeFirst()
   {
      // Kept for the whole process, like the interpreter script runs on.
      sCurrent = new Session;
      return *sCurrent;
   }

   Session& Session::makeCurrent()
   {
      // Goes through current() rather than sCurrent, so a first session is made if there was none
      // and the returned reference is always valid. Calling makeCurrent() on that reference
      // switches back.
      Session& previous = current();
      sCurrent = this;
      return previous;
   }

   namespace
   {
      // The position in kOpcodes is the opcode's number, so entries must stand in the order of
      // CompiledInstructions.
      struct OpcodeInfo
      {
         const char* name;
         S32 operands;
      };
      // Operand counts; DeclareFunction's count depends on its argument count (see operandCount).
      constexpr OpcodeInfo kOpcodes[] = {
         {"DeclareFunction", 6},     {"CreateObject", 5},        {"AddObject", 1},
         {"EndObject", 1},           {"JumpIfFloatZero", 1},     {"JumpIfIntZero", 1},
         {"JumpIfFloatNonZero", 1},  {"JumpIfIntNonZero", 1},    {"JumpIfIntZeroKeep", 1},
         {"JumpIfIntNonZeroKeep", 1}, {"Jump", 1},               {"Return", 0},
         {"CompareEqual", 0},        {"CompareGreater", 0},      {"CompareGreaterEqual", 0},
         {"CompareLess", 0},         {"CompareLessEqual", 0},    {"CompareNotEqual", 0},
         {"BitXor", 0},              {"Modulo", 0},              {"BitAnd", 0},
         {"BitOr", 0},               {"LogicalNot", 0},          {"LogicalNotFloat", 0},
         {"Complement", 0},          {"ShiftRight", 0},          {"ShiftLeft", 0},
         {"LogicalAnd", 0},          {"LogicalOr", 0},           {"Add", 0},
         {"Subtract", 0},            {"Multiply", 0},            {"Divide", 0},
         {"Negate", 0},              {"SelectVariable", 1},      {"SelectVariableCreate", 1},
         {"SelectArrayVariable", 0}, {"SelectArrayVariableCreate", 0}, {"LoadVariableInt", 0},
         {"LoadVariableFloat", 0},   {"LoadVariableText", 0},    {"StoreVariableInt", 0},
         {"StoreVariableFloat", 0},  {"StoreVariableText", 0},   {"SelectObject", 0},
         {"SelectNewObject", 0},     {"FindInternalChild", 1},   {"SelectField", 1},
         {"SelectFieldIndex", 0},    {"LoadFieldInt", 0},        {"LoadFieldFloat", 0},
         {"LoadFieldText", 0},       {"StoreFieldInt", 0},       {"StoreFieldFloat", 0},
         {"StoreFieldText", 0},      {"TextToInt", 0},           {"TextToFloat", 0},
         {"TextToNone", 0},          {"FloatToInt", 0},          {"FloatToText", 0},
         {"FloatToNone", 0},         {"IntToFloat", 0},          {"IntToText", 0},
         {"IntToNone", 0},           {"LoadImmediateInt", 1},    {"LoadImmediateFloat", 1},
         {"TagToText", 1},           {"LoadImmediateText", 1},   {"DocText", 1},
         {"LoadIdentifier", 1},      {"CallResolve", 3},         {"Call", 3},
         {"AdvanceText", 0},         {"AdvanceTextChar", 1},     {"AdvanceTextComma", 0},
         {"AdvanceTextNul", 0},      {"RewindText", 0},          {"TerminateRewindText", 0},
         {"CompareText", 0},         {"PushArgument", 0},        {"PushArgumentFrame", 0},
         {"Breakpoint", 0},
      };
      // This catches a missing or extra entry but not two swapped ones; their order has to be kept
      // by hand.
      static_assert(sizeof(kOpcodes) / sizeof(kOpcodes[0]) == Breakpoint + 1, "one entry per opcode");
   }

   const char* opcodeName(U32 opcode)
   {
      // InvalidOpcode lies just past Breakpoint, so it prints as "?" too.
      return opcode <= Breakpoint ? kOpcodes[opcode].name : "?";
   }

   S32 operandCount(const CodeWord* code, U32 ip)
   {
      // Kept at 64 bits for the comparison, so a word with high bits set, such as a pointer,
      // counts as unknown instead of being cut down to a valid opcode.
      CodeWord opcode = code[ip];
      if (opcode > Breakpoint)
         return -1;
      if (opcode == DeclareFunction)
      {
         // The argument count is the sixth operand, so the caller must make sure that code[ip + 6]
         // can be read before asking about a DeclareFunction.
         U32 argc = static_cast<U32>(code[ip + 6]);
         // A function with 2 arguments answers 8. The limit keeps the sum inside S32: 0x7FFFFFF0 +
         // 6 is 0x7FFFFFF6, still positive, so a real count can't be mistaken for -1.
         return argc > 0x7FFFFFF0u ? -1 : 6 + static_cast<S32>(argc);
      }
      return kOpcodes[opcode].operands;
   }

   S32 fixedOperandCount(U32 opcode)
   {
      // The table's 6 for DeclareFunction covers only its fixed part, so it must not be handed out
      // here.
      return opcode > Breakpoint || opcode == DeclareFunction ? -1 : kOpcodes[opcode].operands;
   }

   OperandKind operandKind(U32 opcode, U32 index)
   {
      switch (opcode)
      {
         case DeclareFunction:
            // Index 0 has to be handled before the test for 2 and below, which then leaves just
            // the namespace and the package. Of the rest, 4 is the end position, while 3 and 5 are
            // plain numbers.
            if (index == 0 || index >= 6)
               return OperandKind::Name;
            if (index <= 2)
               return OperandKind::OptionalName;
            return index == 4 ? OperandKind::Ip : OperandKind::Value;
         case CreateObject:
            return index == 0 ? OperandKind::Name : index == 4 ? OperandKind::Ip : OperandKind::Value;
         case JumpIfFloatZero:
         case JumpIfIntZero:
         case JumpIfFloatNonZero:
         case JumpIfIntNonZero:
         case JumpIfIntZeroKeep:
         case JumpIfIntNonZeroKeep:
         case Jump:
            return OperandKind::Ip;
         case SelectVariable:
         case SelectVariableCreate:
         case SelectField:
         case LoadIdentifier:
            return OperandKind::Name;
         case LoadImmediateFloat:
            return OperandKind::FloatIndex;
         case TagToText:
            return OperandKind::TagOffset;
         case LoadImmediateText:
         case DocText:
            return OperandKind::StringOffset;
         case CallResolve:
         case Call:
            return index == 0 ? OperandKind::Name : index == 1 ? OperandKind::OptionalName : OperandKind::CallType;
         default:
            // Unknown opcodes and instructions without operands also end up here; the index is not
            // checked against the operand count.
            return OperandKind::Value;
      }
   }

   // ---- string table ----

   U32 CompilerStringTable::add(const char* text, bool caseSensitive, bool tag)
   {
      U32 length = static_cast<U32>(std::strlen(text));
      std::string key(text, length);
      for (char& c : key)
         if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
      // Every text equal to this one, with or without case, shares its folded key; the bucket
      // keeps list order, so the first match is the one a walk of the list would find.
      std::vector<Entry*>& bucket = mIndex[std::move(key)];
      // With "Foo" in the table, adding "foo" without case answers the offset of "Foo", and the
      // first spelling stays. Adding it with case makes a second entry in the same bucket. The tag
      // flag must match either way, because a tagged text gets overwritten at run time and must
      // not share its bytes with a plain one.
      for (Entry* walk : bucket)
      {
         if (walk->tag != tag)
            continue;
         if (!caseSensitive || std::strcmp(walk->text, text) == 0)
            return walk->start;
      }
      Entry* entry = static_cast<Entry*>(consoleAlloc(sizeof(Entry)));
      entry->text = static_cast<char*>(consoleAlloc(length + 1));
      std::memcpy(entry->text, text, length + 1);
      // Offsets are running sums of reserved bytes: "ab" takes 3 bytes at 0, a tagged "x" then
      // takes 7 at 3, and the next text starts at 10.
      entry->start = totalLen;
      entry->len = length + 1;
      if (tag && entry->len < 7)
         entry->len = 7;  // room for the tag id written over the text at run time
      entry->tag = tag;
      entry->next = nullptr;
      totalLen += entry->len;
      if (mLast)
         mLast->next = entry;
      else
         list = entry;
      mLast = entry;
      bucket.push_back(entry);
      return entry->start;
   }

   U32 CompilerStringTable::addIntString(S32 value)
   {
      char buffer[256];
      // The digits are an ordinary untagged text, so the number 1 and a literal "1" share one
      // entry.
      std::snprintf(buffer, sizeof(buffer), "%d", value);
      return add(buffer, true, false);
   }

   U32 CompilerStringTable::addFloatString(F64 value)
   {
      char buffer[256];
      // "%g" keeps six significant digits, so 0.1234567 becomes "0.123457", and values that print
      // alike share an entry.
      std::snprintf(buffer, sizeof(buffer), "%g", value);
      return add(buffer, true, false);
   }

   void CompilerStringTable::reset()
   {
      // Only forgets the entries; their memory belongs to the arena and is released there.
      totalLen = 0;
      list = nullptr;
      mLast = nullptr;
      mIndex.clear();
   }

   char* CompilerStringTable::build()
   {
      // The caller owns the array and frees it with delete[]. An empty table still gives a valid
      // one-byte array.
      char* data = new char[totalLen ? totalLen : 1];
      std::memset(data, 0, totalLen ? totalLen : 1);
      for (Entry* walk = list; walk; walk = walk->next)
         std::memcpy(data + walk->start, walk->text, std::strlen(walk->text) + 1);
      return data;
   }

   // ---- float table ----

   U32 CompilerFloatTable::add(F64 value)
   {
      // Equal values share their bits, except the two zeros, which compare equal; a NaN only
      // matches the very same bits.
      const F64 keyValue = value == 0 ? 0.0 : value;
      U64 key;
      // Copying the bytes gives the key its bit pattern without reading a double through an
      // integer pointer.
      std::memcpy(&key, &keyValue, sizeof(key));
      auto found = mIndex.find(key);
      if (found != mIndex.end())
         return found->second;
      Entry* entry = static_cast<Entry*>(consoleAlloc(sizeof(Entry)));
      entry->val = value;
      entry->next = nullptr;
      if (mLast)
         mLast->next = entry;
      else
         list = entry;
      mLast = entry;
      mIndex.emplace(key, count);
      // Answers the index before counting the new entry, the same value just stored in mIndex.
      return count++;
   }

   void CompilerFloatTable::reset()
   {
      count = 0;
      list = nullptr;
      mLast = nullptr;
      mIndex.clear();
   }

   F64* CompilerFloatTable::build()
   {
      // The caller owns this array as well, and it has at least one element even when count is 0.
      F64* data = new F64[count ? count : 1];
      U32 index = 0;
      for (Entry* walk = list; walk; walk = walk->next)
         data[index++] = walk->val;
      return data;
   }

   // ---- identifiers ----

   void CompilerIdentTable::add(const char* name, U32 ip)
   {
      // Identifiers go into the global string table even while the function tables are current.
      // The lookup ignores case, so two spellings of one name share an offset and thereby one
      // chain of uses.
      U32 offset = current().globalStrings.add(name, false, false);
      Entry* use = static_cast<Entry*>(consoleAlloc(sizeof(Entry)));
      use->offset = offset;
      use->ip = ip;
      use->next = nullptr;
      use->nextIdent = nullptr;
      // try_emplace leaves an existing chain untouched; only a new identifier starts one, with
      // this use as both first and last.
      auto [found, isNew] = mByOffset.try_emplace(offset, Uses{use, use});
      if (!isNew)
      {
         // Uses of one identifier are kept in code order.
         found->second.last->next = use;
         found->second.last = use;
         return;
      }
      // Only first uses are linked through nextIdent. With a used at 5 and 12 and b at 9, list
      // points to a at 5, whose next is a at 12 and whose nextIdent is b at 9.
      if (mLastIdent)
         mLastIdent->nextIdent = use;
      else
         list = use;
      mLastIdent = use;
   }

   void CompilerIdentTable::reset()
   {
      list = nullptr;
      mLastIdent = nullptr;
      mByOffset.clear();
   }

   CompilerStringTable& getGlobalStringTable() { return current().globalStrings; }
   CompilerStringTable& getFunctionStringTable() { return current().functionStrings; }
   CompilerStringTable& getCurrentStringTable() { return *current().currentStrings; }
   CompilerFloatTable& getGlobalFloatTable() { return current().globalFloats; }
   CompilerFloatTable& getFunctionFloatTable() { return current().functionFloats; }
   CompilerFloatTable& getCurrentFloatTable() { return *current().currentFloats; }
   CompilerIdentTable& getIdentTable() { return current().idents; }

   void setCurrentTables(bool functionTables)
   {
      current().currentStrings = functionTables ? &current().functionStrings : &current().globalStrings;
      current().currentFloats = functionTables ? &current().functionFloats : &current().globalFloats;
   }

   void resetTables()
   {
      // A compile that stopped inside a function body may have left the function tables current.
      setCurrentTables(false);
      current().globalStrings.reset();
      current().functionStrings.reset();
      current().globalFloats.reset();
      current().functionFloats.reset();
      current().idents.reset();
   }

   void precompileIdent(const char* name)
   {
      if (name)
         current().globalStrings.add(name, false, false);
   }

   void setIdentMode(IdentMode mode) { current().identMode = mode; }

   CodeWord compileIdent(const char* name, U32 ip)
   {
      if (current().identMode == IdentMode::RecordForFile)
      {
         // A missing name gets no entry, so the 0 written for it remains and reads as "none".
         if (name)
            current().idents.add(name, ip);
         return 0;
      }
      // The pointer itself goes into the code, so the name must outlive that code; null becomes 0.
      return nameToCode(name);
   }

   void* consoleAlloc(U32 size) { return current().arena.alloc(static_cast<S32>(size)); }

   void freeConsoleParserList()
   {
      // The tables point into the arena: they go with it.
      current().arena.releaseAll();
      // Resetting after the release is fine because it drops the entry pointers without following
      // them.
      resetTables();
   }
}

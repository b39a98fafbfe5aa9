// Compiled-script files: the exact bytes of a hand-checked file, the round trip through the file
// and the disassembly, the reader's refusal of damaged files, the line table and breakpoints, and
// an independent decoder over every file these tests write.

#include "script/codeBlock.h"
#include "script/compiler.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Compiler;

namespace
{
// Tests the compiled-script format from the writing and the reading side. compileBytes turns a
// script into file bytes and load turns file bytes into a block; tests compare these with stored
// golden data, or hand load an image assembled by DsoImage with a single thing altered.
// foldIdentifierCase and DsoImage::bytes both spell out the file layout, so a format change has to
// reach both of them and the golden data. Blocks from load belong to the test, which deletes them.
// The last test gives written files to a separate Python decoder, so that a mistake shared by the
// engine's writer and reader can still show.
const std::string kDataDir = std::string(ZEMORA_TEST_SOURCE_DIR) + "/script/data/";

std::string lower(std::string text)
{
   // The U8 cast keeps bytes of 0x80 and above from reaching std::tolower as negative values, for
   // which it is undefined.
   for (char& c : text)
      c = char(std::tolower(U8(c)));
   return text;
}

// The result begins with the version word, as a file does, and can go straight to load. A refused
// script gives an empty vector, which load in turn answers with null.
std::vector<U8> compileBytes(const std::string& script, const char* fileName = "test.cs")
{
   CodeBlock block;
   U8* data = nullptr;
   U32 size = 0;
   if (!block.compileToBuffer(fileName, script.c_str(), data, size))
      return {};
   std::vector<U8> bytes(data, data + size);
   delete[] data;
   return bytes;
}

/// Loads file bytes (version word included) into a new block; null when refused.
CodeBlock* load(const std::vector<U8>& bytes, const char* fileName = nullptr)
{
   CodeBlock* block = new CodeBlock();
   // The size is tested first because size() - 4 is unsigned and would wrap to a huge length for
   // fewer than four bytes. Exactly four bytes pass this test and leave the refusal to the reader.
   if (bytes.size() < 4 || !block->readFromMemory(fileName, bytes.data() + 4, U32(bytes.size() - 4)))
   {
      delete block;
      return nullptr;
   }
   return block;
}

class DsoTest : public ::testing::Test
{
protected:
   // Runs once for the suite. The resource manager is shared by the whole program, and another
   // suite may have created it already, hence the check.
   static void SetUpTestSuite()
   {
      startConsoleForTests();
      // CodeBlock::compile writes through the resource manager.
      if (!ResourceManager::isCreated())
         ResourceManager::create();
   }
   // Other suites of this program fence writing into their own folders; these tests write into
   // temporary folders of their own.
   void SetUp() override { ResourceManager::setWritePaths(""); }
};

/// The file bytes with the identifier texts of the global string table folded to lower case.
/// Identifiers are interned without case, so the spelling a file carries is the one the process
/// met first; everything else (literals included) must match byte for byte.
std::string foldIdentifierCase(std::string bytes)
{
   // Starts behind the version word and follows the file's order: global and function strings,
   // global and function numbers, the counts of code words and line pairs, the code, the pairs,
   // and last the identifiers. The identifiers say which texts to fold, so everything before them
   // has to be stepped over correctly.
   size_t at = 4;
   // Reads a little-endian word and moves the position past it. Bytes beyond the end count as zero
   // while the position still advances, so a short file cannot cause a read outside the string.
   auto u32 = [&](size_t& pos) {
      U32 v = 0;
      for (int i = 0; i < 4 && pos + i < bytes.size(); i++)
         v |= U32(U8(bytes[pos + i])) << (8 * i);
      pos += 4;
      return v;
   };
   // The strings begin after their own size word, at byte 8; identifier offsets are relative to
   // this point.
   const size_t globalStrings = at + 4;
   U32 globalSize = u32(at);
   at += globalSize;
   // The call moves `at` past the size word before the sum is formed, because C++17 evaluates the
   // right side of an assignment first. With a size of 2 read at byte 20, `at` ends at 26.
   at += u32(at);
   at += size_t(u32(at)) * 8;
   at += size_t(u32(at)) * 8;
   U32 codeSize = u32(at);
   U32 pairCount = u32(at);
   // codeSize counts words, not bytes, so the code has to be walked: a byte 0xFF introduces a
   // four-byte value and makes the word five bytes long, and any other byte is a whole word.
   for (U32 i = 0; i < codeSize && at < bytes.size(); i++)
      at += U8(bytes[at]) == 0xFF ? 5 : 1;
   at += size_t(pairCount) * 8;
   U32 identCount = u32(at);
   for (U32 i = 0; i < identCount && at < bytes.size(); i++)
   {
      U32 offset = u32(at);
      // Steps over the ips that use this identifier; only its text matters for the comparison.
      at += size_t(u32(at)) * 4;
      // Stops at the text's terminator, leaving neighbouring literals as they were, and also at
      // the end of the table or the file should the terminator be absent.
      for (size_t c = globalStrings + offset; c < globalStrings + globalSize && c < bytes.size() && bytes[c]; c++)
         bytes[c] = char(std::tolower(U8(bytes[c])));
   }
   return bytes;
}

// Pins the written format byte for byte, apart from identifier case. Any intended change to
// opcodes, operands or layout needs new golden data.
TEST_F(DsoTest, GoldenFileBytesAreExact)
{
   std::string script = TempDirectory::readFile(kDataDir + "golden.cs");
   std::string golden = TempDirectory::readFile(kDataDir + "golden.dso");
   // Empty golden data and a refused compile would give two empty strings, which compare equal, so
   // both inputs are checked first.
   ASSERT_FALSE(script.empty());
   ASSERT_FALSE(golden.empty());
   std::vector<U8> bytes = compileBytes(script, "golden.cs");
   EXPECT_EQ(foldIdentifierCase(std::string(bytes.begin(), bytes.end())), foldIdentifierCase(golden));

   // The same bytes land on disk through CodeBlock::compile.
   TempDirectory dir;
   std::string path = dir / "golden.cs.dso";
   CodeBlock block;
   ASSERT_TRUE(block.compile(path.c_str(), "golden.cs", script.c_str()));
   EXPECT_EQ(foldIdentifierCase(TempDirectory::readFile(path)), foldIdentifierCase(golden));
}

TEST_F(DsoTest, GoldenFileReadsBackToItsListing)
{
   TempDirectory dir;
   std::string path = dir / "game/scripts/golden.cs.dso";
   dir.writeFile("game/scripts/golden.cs.dso", TempDirectory::readFile(kDataDir + "golden.dso"));
   FileStream stream;
   ASSERT_TRUE(stream.open(path.c_str(), FileStream::Read));
   U32 version = 0;
   // The version word is taken off the stream by the caller; read continues from the byte after
   // it.
   ASSERT_TRUE(stream.read(&version));
   ASSERT_EQ(version, DsoVersion);

   const char* savedMain = Platform::getMainScriptDir();
   // The block's name is worked out relative to the main script directory, so that setting points
   // at the temporary folder during the read. It applies to the whole process and is put back
   // straight afterwards.
   Platform::setMainScriptDir(dir.path().string().c_str());
   std::string script = (dir / "game/scripts/golden.cs");
   CodeBlock* block = new CodeBlock();
   // The path given is that of the source, without ".dso", although the stream holds the compiled
   // file. Name, full path and root all follow from it.
   ASSERT_TRUE(block->read(script.c_str(), stream));
   Platform::setMainScriptDir(savedMain);

   EXPECT_EQ(lower(block->disassemble()), lower(TempDirectory::readFile(kDataDir + "golden.txt")));
   // Named by its path inside the main directory; the root is the first directory.
   EXPECT_STREQ(block->name, "game/scripts/golden.cs");
   EXPECT_STREQ(block->fullPath, script.c_str());
   EXPECT_STREQ(block->root, "game");
   EXPECT_EQ(CodeBlock::findByName(StringTable->insert("game/scripts/golden.cs", true)), block);
   EXPECT_STREQ(block->describeIp(24), "game/scripts/golden.cs (2)");
   delete block;
   // A block can be found by name for as long as it exists, and deleting it takes it out of the
   // lookup.
   EXPECT_EQ(CodeBlock::findByName(StringTable->insert("game/scripts/golden.cs", true)), nullptr);
}

// 0xFF is the mark for the long form, so 254 is the largest value that fits in one byte. 255 is
// written as the mark plus four bytes, four more than the short form, and 0xFFFFFFFF takes the
// same room.
TEST_F(DsoTest, CodeWordsBelow255TakeOneByte)
{
   const struct
   {
      const char* value;
      size_t extraBytes;  // beyond the one-byte form
      const char* listed;
   } cases[] = {
      {"254", 0, "LoadImmediateInt 254"},
      {"255", 4, "LoadImmediateInt 255"},
      {"0xFFFFFFFF", 4, "LoadImmediateInt -1"},
   };
   // The scripts differ only in the assigned number, so any difference in size comes from that one
   // operand.
   size_t base = compileBytes("%a = 0;").size();
   for (const auto& c : cases)
   {
      std::vector<U8> bytes = compileBytes(std::string("%a = ") + c.value + ";");
      EXPECT_EQ(bytes.size(), base + c.extraBytes) << c.value;
      CodeBlock* block = load(bytes);
      ASSERT_TRUE(block);
      // The operand is listed as a signed integer, which is why 0xFFFFFFFF appears as -1.
      EXPECT_NE(block->disassemble().find(c.listed), std::string::npos) << block->disassemble();
      delete block;
   }
}

// ---- damaged files ----------------------------------------------------------------------------

/// Builds compiled-script images by hand, so each damaged case states its one fault.
struct DsoImage
{
   // Texts stand one after another, each with its terminator, and code and identifiers refer to
   // them by byte offset. Identifier names are in this table even when a function body uses them.
   std::string globalStrings;
   // Literals loaded inside function bodies; code at the top level takes its literals from
   // globalStrings.
   std::string functionStrings;
   std::vector<F64> globalFloats;
   std::vector<F64> functionFloats;
   // One entry per word, opcodes and operands alike. Ips, jump targets and identifier uses are
   // indexes into this vector, whatever number of bytes a word takes in the file.
   std::vector<U32> code;
   std::vector<U32> pairs;  // line, ip, line, ip...
   // The offset of a name in globalStrings, then the ips of the operand words that stand for it.
   // Those words hold 0 in the code, and the reader fills them in from this list.
   std::vector<std::pair<U32, std::vector<U32>>> idents;
   // Replaces the written word count when it is not negative. The 64-bit type leaves -1 free to
   // mean "use the real count" while any 32-bit count can still be forced.
   S64 codeSizeOverride = -1;

   std::vector<U8> bytes() const
   {
      std::vector<U8> out;
      // Shifting the bytes out, lowest first, gives the same file on a machine of either byte
      // order.
      auto u32 = [&](U32 v) {
         for (int i = 0; i < 4; i++)
            out.push_back(U8(v >> (8 * i)));
      };
      auto table = [&](const std::string& t) {
         u32(U32(t.size()));
         out.insert(out.end(), t.begin(), t.end());
      };
      auto floats = [&](const std::vector<F64>& f) {
         u32(U32(f.size()));
         for (F64 v : f)
         {
            // Copies the bit pattern instead of converting the value, then writes the low half
            // before the high one. 1.0 is 0x3FF0000000000000, so the file gets six zero bytes,
            // then F0 and 3F.
            U64 bits;
            std::memcpy(&bits, &v, 8);
            u32(U32(bits));
            u32(U32(bits >> 32));
         }
      };
      u32(DsoVersion);
      table(globalStrings);
      table(functionStrings);
      floats(globalFloats);
      floats(functionFloats);
      u32(codeSizeOverride >= 0 ? U32(codeSizeOverride) : U32(code.size()));
      // The vector is flat, line and ip in turn, so the number of pairs is half its size.
      u32(U32(pairs.size() / 2));
      for (U32 word : code)
      {
         // 254 becomes the single byte FE, while 255 becomes FF FF 00 00 00: the mark and then the
         // value.
         if (word < 0xFF)
            out.push_back(U8(word));
         else
         {
            out.push_back(0xFF);
            u32(word);
         }
      }
      for (U32 p : pairs)
         u32(p);
      u32(U32(idents.size()));
      for (const auto& ident : idents)
      {
         u32(ident.first);
         u32(U32(ident.second.size()));
         for (U32 ip : ident.second)
            u32(ip);
      }
      return out;
   }
};

/// "x" to %v at the top level: LoadImmediateText, SelectVariableCreate, StoreVariableText,
/// TextToNone, Return.
DsoImage topLevelImage()
{
   DsoImage image;
   // The length is given because the text contains terminators; without it the string would end
   // after "x". "x" is at offset 0 and "%v" at offset 2, five bytes in all.
   image.globalStrings = std::string("x\0%v\0", 5);
   // Seven words, with Return at 6. Word 1 is the text offset of "x" and word 3 the variable name,
   // which the identifier entry {2, {3}} ties to "%v".
   image.code = {LoadImmediateText, 0, SelectVariableCreate, 0, StoreVariableText, TextToNone, Return};
   image.pairs = {1, 0};
   image.idents = {{2, {3}}};
   return image;
}

/// function f() { return "a"; } then a jump over nothing and Return at the top level.
DsoImage functionImage()
{
   DsoImage image;
   image.globalStrings = std::string("f\0", 2);
   image.functionStrings = std::string("a\0", 2);
   // DeclareFunction is word 0 and its operands are words 1 to 6, where word 5 is the end of the
   // body, 10, and word 6 the argument count. The body is words 7 to 9. The Jump at 10 has its
   // target in word 11, and the top level's Return is word 12. The damaged cases below change
   // these words by index.
   image.code = {DeclareFunction, 0, 0, 0, 1, 10, 0, LoadImmediateText, 0, Return, Jump, 12, Return};
   image.pairs = {1, 7, 1, 9};
   image.idents = {{0, {1}}};
   return image;
}

TEST_F(DsoTest, ReaderRefusesDamagedFiles)
{
   // The undamaged images load.
   ASSERT_TRUE(std::unique_ptr<CodeBlock>(load(topLevelImage().bytes())));
   // If an undamaged image were refused, each case built from it would pass without testing its
   // own fault.
   ASSERT_TRUE(std::unique_ptr<CodeBlock>(load(functionImage().bytes())));

   // The numbers sit just past a limit or on the wrong kind of word. Offset 5 is the first one
   // outside the five-byte string table, and jump target 13 the first outside thirteen words.
   // Target 8 is the operand of the load at 7, and 7 itself lies inside the function body while
   // the jump is at the top level.
   const struct
   {
      const char* fault;
      // Each call builds a new image and alters that, so no damage carries over from one case to
      // the next.
      std::function<DsoImage()> make;
   } cases[] = {
      {"code size beyond the file", [] { auto i = topLevelImage(); i.codeSizeOverride = 1000; return i; }},
      {"code size 0", [] { auto i = topLevelImage(); i.code.clear(); i.pairs.clear(); i.idents.clear(); return i; }},
      {"string table not terminated", [] { auto i = topLevelImage(); i.globalStrings += "y"; return i; }},
      {"identifier offset outside the strings", [] { auto i = topLevelImage(); i.idents[0].first = 5; return i; }},
      {"identifier use outside the code", [] { auto i = topLevelImage(); i.idents[0].second = {7}; return i; }},
      {"identifier on a value operand", [] { auto i = topLevelImage(); i.idents[0].second = {3, 1}; return i; }},
      {"identifier on an instruction", [] { auto i = topLevelImage(); i.idents[0].second = {3, 4}; return i; }},
      {"name operand without identifier", [] { auto i = topLevelImage(); i.idents.clear(); return i; }},
      {"name operand holding a raw value", [] { auto i = topLevelImage(); i.idents.clear(); i.code[3] = 0x1000; return i; }},
      {"unknown opcode", [] { auto i = topLevelImage(); i.code[5] = 99; return i; }},
      {"breakpoint in a file", [] { auto i = topLevelImage(); i.code[5] = Breakpoint; return i; }},
      {"text offset outside its table", [] { auto i = topLevelImage(); i.code[1] = 5; return i; }},
      {"tagged text without room", [] { auto i = topLevelImage(); i.code[0] = TagToText; return i; }},
      {"number index outside its table", [] { auto i = topLevelImage(); i.code[0] = LoadImmediateFloat; return i; }},
      {"no final Return", [] { auto i = topLevelImage(); i.code[6] = TextToNone; return i; }},
      {"instruction cut by the end", [] { auto i = topLevelImage(); i.code.push_back(LoadImmediateInt); return i; }},
      {"line pair on an operand", [] { auto i = topLevelImage(); i.pairs = {1, 1}; return i; }},
      {"line pair outside the code", [] { auto i = topLevelImage(); i.pairs = {1, 70}; return i; }},
      {"line pairs out of order", [] { auto i = topLevelImage(); i.pairs = {1, 2, 2, 0}; return i; }},
      {"jump outside the code", [] { auto i = functionImage(); i.code[11] = 13; return i; }},
      {"jump into an operand", [] { auto i = functionImage(); i.code[11] = 8; return i; }},
      {"jump into a function body", [] { auto i = functionImage(); i.code[11] = 7; return i; }},
      {"function end outside the code", [] { auto i = functionImage(); i.code[5] = 40; return i; }},
      {"function end on an operand", [] { auto i = functionImage(); i.code[5] = 11; return i; }},
      {"function body without Return", [] { auto i = functionImage(); i.code[9] = TextToNone; return i; }},
      {"function body text offset outside the function table", [] { auto i = functionImage(); i.code[8] = 2; return i; }},
      {"argument count past the code", [] { auto i = functionImage(); i.code[6] = 0xFFFFFFF0; return i; }},
      {"bad call type", [] { auto i = topLevelImage(); i.code = {PushArgumentFrame, CallResolve, 0, 0, 3, TextToNone, Return}; i.idents = {{0, {2}}}; i.pairs = {}; return i; }},
      {"plain call written resolved", [] { auto i = topLevelImage(); i.code = {PushArgumentFrame, Call, 0, 0, 0, TextToNone, Return}; i.idents = {{0, {2}}}; i.pairs = {}; return i; }},
      // Code that would make the interpreter step outside its text stack.
      {"text taken back that was never kept", [] { auto i = topLevelImage(); i.code = {RewindText, Return}; i.idents = {}; i.pairs = {}; return i; }},
      {"texts compared across an argument frame", [] { auto i = topLevelImage(); i.code = {AdvanceText, PushArgumentFrame, CompareText, IntToNone, Return}; i.idents = {}; i.pairs = {}; return i; }},
      {"call without an argument frame", [] { auto i = topLevelImage(); i.code = {CallResolve, 0, 0, 0, TextToNone, Return}; i.idents = {{0, {1}}}; i.pairs = {}; return i; }},
      {"paths meeting with different text stacks", [] { auto i = topLevelImage(); i.code = {LoadImmediateInt, 0, JumpIfIntZero, 5, AdvanceText, Return}; i.idents = {}; i.pairs = {}; return i; }},
      {"object failure exit reached with another text stack", [] {
          // Creation failing goes to the exit with one text kept, registration failing with none.
          auto i = topLevelImage();
          // Operand word 7 names word 14, the second RewindText, as the failure exit. The normal
          // path also gets there with one text kept, since AdvanceText at 11 replaces what
          // RewindText at 8 took. Only a failure at AddObject, word 9, arrives with none.
          i.code = {AdvanceText, PushArgumentFrame, CreateObject, 0, 0, 0, 0, 14, RewindText, AddObject, 1,
                    AdvanceText, EndObject, 1, RewindText, Return};
          i.idents = {{0, {3}}}; i.pairs = {}; return i; }},
   };
   for (const auto& c : cases)
   {
      ConsoleCapture capture;
      CodeBlock* block = load(c.make().bytes());
      EXPECT_FALSE(block) << c.fault;
      delete block;
      // Must stop the test when nothing was printed, because back() on an empty list is undefined.
      ASSERT_FALSE(capture.lines().empty()) << c.fault;
      // rfind with position 0 can match only at the start, which makes this a prefix test. The
      // last message has to come from the reader itself, so a silent refusal fails.
      EXPECT_EQ(capture.texts().back().rfind("CodeBlock::read - ", 0), 0u) << capture.texts().back();
   }
}

TEST_F(DsoTest, EveryTruncationOfAValidFileIsRefused)
{
   std::string golden = TempDirectory::readFile(kDataDir + "golden.dso");
   ASSERT_GT(golden.size(), 4u);
   ConsoleCapture quiet;
   // Begins at 4 because load turns away anything shorter by itself; the first round holds nothing
   // but the version word. The last round lacks a single byte.
   for (size_t length = 4; length < golden.size(); length++)
   {
      std::vector<U8> bytes(golden.begin(), golden.begin() + length);
      CodeBlock* block = load(bytes);
      EXPECT_FALSE(block) << "accepted a file cut to " << length << " bytes";
      delete block;
   }
}

// ---- lines and breakpoints ----------------------------------------------------------------------

TEST_F(DsoTest, LineTableAndBreakpoints)
{
   // Statements on lines 3, 4, 5, 9 and 10.
   const char* script = "\n\n%a = 1;\n%b = 2;\n%c = 3;\n\n\n\n%d = 4;\n%e = 5;\n";
   CodeBlock* block = load(compileBytes(script));
   ASSERT_TRUE(block);
   std::vector<U32> breakList(block->breakList, block->breakList + block->breakListSize);
   EXPECT_EQ(breakList, (std::vector<U32>{2, 3, 3, 2}));

   // Pairs are stored as line, ip, so the ip of pair n is at n * 2 + 1. Each of the five
   // statements has one pair, in source order.
   const U32 firstIp = block->lineBreakPairs[1];
   U32 line, opcode;
   // One word past the start is the operand of the load, yet the answer is the line and opcode of
   // the instruction it belongs to.
   block->lineAtIp(firstIp + 1, line, opcode);
   EXPECT_EQ(line, 3u);
   EXPECT_EQ(opcode, U32(LoadImmediateInt));
   // Inside the last statement (line 10) the line is still known.
   block->lineAtIp(block->lineBreakPairs[4 * 2 + 1] + 1, line, opcode);
   EXPECT_EQ(line, 10u);
   block->lineAtIp(block->codeSize + 5, line, opcode);
   EXPECT_EQ(line, 0u);
   EXPECT_EQ(opcode, U32(InvalidOpcode));

   EXPECT_EQ(block->firstBreakableLine(6), 9u);
   EXPECT_EQ(block->firstBreakableLine(11), 0u);

   const U32 ipOfLine9 = block->lineBreakPairs[3 * 2 + 1];
   EXPECT_FALSE(block->setBreakAtLine(7));
   EXPECT_TRUE(block->setBreakAtLine(9));
   // A breakpoint is written over the opcode in the loaded code. The block has to remember the
   // original so that it can report it and put it back when the break is cleared.
   EXPECT_EQ(block->code[ipOfLine9], CodeWord(Breakpoint));
   block->lineAtIp(ipOfLine9, line, opcode);
   EXPECT_EQ(opcode, U32(LoadImmediateInt));  // the hidden opcode stays known
   block->clearBreakAtLine(9);
   EXPECT_EQ(block->code[ipOfLine9], CodeWord(LoadImmediateInt));

   std::string before = block->disassemble();
   block->breakEverywhere();
   for (U32 i = 0; i < block->lineBreakPairCount; i++)
      EXPECT_EQ(block->code[block->lineBreakPairs[i * 2 + 1]], CodeWord(Breakpoint));
   block->restoreAllBreaks();
   // Equal listings show that every overwritten opcode came back, not only the ones at lines
   // tested singly.
   EXPECT_EQ(block->disassemble(), before);
   delete block;
}

TEST_F(DsoTest, DescribesFunctionParameters)
{
   CodeBlock* block = load(compileBytes("function f(%first, %second) {}\nfunction g() {}"));
   ASSERT_TRUE(block);
   char text[64];
   // The ip is that of the word after DeclareFunction: the first function is declared at word 0,
   // so its operands start at 1.
   block->describeParameters(text, sizeof(text), 1);
   EXPECT_EQ(lower(text), "var first, var second");
   // Word 5 is the end of the first function's body, which is where the second DeclareFunction
   // stands; one more word leads to its operands.
   U32 secondDeclaration = static_cast<U32>(block->code[5]);
   block->describeParameters(text, sizeof(text), secondDeclaration + 1);
   EXPECT_STREQ(text, "");
   delete block;
}

// ---- the independent decoder ----------------------------------------------------------------------

const char* const kCorpus[] = {
   "function f(%a, %b) { return %a @ %b; }",
   "%x = 5 && 3; %y = 0 || 7; %z = !%x; %w = ~%y; %v = -%z;",
   "for (%i = 0; %i < 10; %i++) { if (%i == 3) continue; if (%i > 8) break; %s = %s SPC %i; }",
   "while (%a) %a--; do { %b++; } while (%b < 3)",
   "switch (%n) { case 1 or 2: a(); case 3: b(); default: c(); }",
   "switch$ (%t) { case \"x\": a(); default: b(); }",
   "%o.f = 1; %o.g[1, 2] = 2; %o.h += 3; %x = %o.f @ %o.g[1]; %c = %o->child-->deep;",
   "%a[1, 2] = 5; %b = %a[1, 2] + 1; %a[3] *= 2;",
   "new ScriptObject(Obj : Parent, 1, 2) { f = 1; g[2] = 3; new ScriptObject([inner]) { h = 4; }; };",
   "datablock SimDataBlock(DB) { field = \"v\"; };",
   "newmsg Message(M) { a = 1; };",
   "%t = 'tagged'; %u = *%t; %d = %t ? 1.5 : \"s\";",
   "/// docs\nfunction A::b() { Parent::b(%this); %this.c(1, 2); }",
   "package P { function f() { return 1; } };",
   "%x = \"abc\" $= \"ABC\"; %y = 1 !$= 2; %z = 1 << 2 >> 1 | 3 & 4 ^ 5 % 6;",
};

TEST_F(DsoTest, IndependentDecoderAcceptsEveryWrittenFile)
{
   // Lives until the end of the test, so the files are still there when the decoder opens them.
   TempDirectory dir;
   std::vector<std::string> paths;
   for (size_t i = 0; i < sizeof(kCorpus) / sizeof(kCorpus[0]); i++)
   {
      std::string path = dir / ("corpus" + std::to_string(i) + ".cs.dso");
      CodeBlock block;
      ConsoleCapture quiet;
      ASSERT_TRUE(block.compile(path.c_str(), "corpus.cs", kCorpus[i])) << kCorpus[i];
      // The engine's own reader accepts it too.
      std::string bytes = TempDirectory::readFile(path);
      // Checking the same bytes with the engine's reader first tells a badly written file apart
      // from a disagreement with the decoder.
      CodeBlock* loaded = load(std::vector<U8>(bytes.begin(), bytes.end()));
      EXPECT_TRUE(loaded) << kCorpus[i];
      delete loaded;
      paths.push_back(path);
   }
   paths.push_back(kDataDir + "golden.dso");

   // Paths are put in single quotes so that the shell keeps one with spaces together.
   std::string command = "python3 '" + std::string(ZEMORA_TEST_SOURCE_DIR) + "/tools/dsoDecode.py'";
   for (const std::string& path : paths)
      command += " '" + path + "'";
   // Error output is merged into the pipe, so a Python traceback also ends up in the failure
   // message.
   FILE* pipe = popen((command + " 2>&1").c_str(), "r");
   ASSERT_TRUE(pipe);
   std::string output;
   char buffer[512];
   // fgets takes at most 511 characters at a time; a longer line arrives in pieces, which
   // appending joins again.
   while (std::fgets(buffer, sizeof(buffer), pipe))
      output += buffer;
   // pclose waits for the command and answers its wait status, which is 0 only when the command
   // exited normally with code 0.
   int status = pclose(pipe);
   EXPECT_EQ(status, 0) << output;
   EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
   // The counts show that the decoder really went through the golden file, since an exit code of 0
   // alone would not tell how much it had read.
   EXPECT_NE(output.find("ok " + kDataDir + "golden.dso: 64 words, 7 line pairs, 4 identifiers"), std::string::npos)
      << output;
}
}

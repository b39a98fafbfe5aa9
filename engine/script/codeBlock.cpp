/*
 * Turns parsed script into code words, either as the bytes of a compiled file or to run at once,
 * and keeps the loaded blocks' names, line tables and breakpoints. compileToBuffer and
 * compileAndRun share parseScript and generateCode; the first serialises the compiler's tables,
 * the second builds them into the block and calls exec. Both work through global compiler state,
 * so that state is freed only after the tables are used. Once calcBreakList has packed each line
 * word with its opcode, the breakpoint methods swap words in the code and lineAtIp can recover
 * what they hide.
 */
#include "script/codeBlock.h"

#include "script/ast.h"
#include "console/console.h"
#include "script/consoleParser.h"
#include "script/scriptParser.h"
#include "script/scriptDebugger.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Head of a list linked through nextFile, newest block first.
CodeBlock* CodeBlock::smCodeBlockList = nullptr;
CodeBlock* CodeBlock::smCurrentCodeBlock = nullptr;
CodeBlock* CodeBlock::smCompilingBlock = nullptr;

using namespace Compiler;

// The fallback keeps root from being null when a block is built before the string table exists.
CodeBlock::CodeBlock() { root = StringTable ? StringTable->insert("") : ""; }

CodeBlock::~CodeBlock()
{
   // Unlinking comes first because it puts hidden opcodes back, which needs code and
   // lineBreakPairs still allocated. A block without a name was never put in the list.
   if (name)
      removeFromCodeList();
   freeTables();
   delete[] code;
   delete[] lineBreakPairs;
   delete[] breakList;
}

void CodeBlock::freeTables()
{
   delete[] globalStrings;
   delete[] functionStrings;
   delete[] globalFloats;
   delete[] functionFloats;
   // Pointers and sizes are reset together, so a second call deletes only nulls and no size
   // outlives its table.
   globalStrings = functionStrings = nullptr;
   globalFloats = functionFloats = nullptr;
   globalStringsSize = functionStringsSize = 0;
   globalFloatsCount = functionFloatsCount = 0;
}

// ---- the global list ------------------------------------------------------------------------------

CodeBlock* CodeBlock::find(const char* blockName)
{
   // Names are compared as pointers, so blockName must come from the string table; equal text held
   // elsewhere is not found.
   for (CodeBlock* walk = smCodeBlockList; walk; walk = walk->nextFile)
      if (walk->name == blockName)
         return walk;
   return nullptr;
}

const char* CodeBlock::getCurrentFileName() { return smCurrentCodeBlock ? smCurrentCodeBlock->name : nullptr; }
const char* CodeBlock::getCurrentFullPath() { return smCurrentCodeBlock ? smCurrentCodeBlock->fullPath : nullptr; }
const char* CodeBlock::getCurrentModPath() { return smCurrentCodeBlock ? smCurrentCodeBlock->modPath : nullptr; }

void CodeBlock::addToCodeList()
{
   // A block of the same name is only unlinked: functions it declared may still run its code.
   for (CodeBlock** link = &smCodeBlockList; *link; link = &(*link)->nextFile)
   {
      // If this very block is already linked it is taken out here too, so adding it twice still
      // leaves one entry.
      if ((*link)->name == name)
      {
         *link = (*link)->nextFile;
         break;
      }
   }
   nextFile = smCodeBlockList;
   smCodeBlockList = this;
}

void CodeBlock::removeFromCodeList()
{
   // A block that addToCodeList replaced is no longer in the list; the walk then changes nothing
   // and the rest of the cleanup still runs.
   for (CodeBlock** link = &smCodeBlockList; *link; link = &(*link)->nextFile)
   {
      if (*link == this)
      {
         *link = nextFile;
         break;
      }
   }
   nextFile = nullptr;
   restoreAllBreaks();
   if (ScriptDebugger* debugger = ScriptDebugger::registered())
      debugger->clearCodeBlockPointers(this);
}

void CodeBlock::setNames(const char* fileName)
{
   // Stands as the block's name if neither base directory below matches. fullPath may borrow this
   // value, so it has to be set before name is replaced by the relative path.
   name = StringTable->insert(fileName, true);
   char buffer[1024];
   if (Platform::isFullPath(fileName))
      fullPath = name;
   else
      fullPath = StringTable->insert(Platform::makeFullPath(fileName, buffer, sizeof(buffer)), true);

   // The main script directory is tried first; the working directory counts only when that gives
   // nothing.
   const char* relative = Platform::stripBasePath(fileName, Platform::getMainScriptDir());
   if (!relative)
      relative = Platform::stripBasePath(fileName, Platform::getCurrentDirectory());
   if (relative)
      name = StringTable->insert(relative, true);
   modPath = Con::getModNameFromPath(fileName);
}

// ---- compiling ------------------------------------------------------------------------------------

namespace
{
   /// Runs the two code generation passes over the parsed statements into `block`. False (with
   /// the console error) when the passes disagree; nothing is then kept.
   bool generateCode(CodeBlock* block, StmtNode* statements)
   {
      // The first pass only measures: it yields the number of code words and of line entries, from
      // which the arrays are allocated. The second pass fills them and must arrive at the same
      // figures.
      resetTables();
      current().breakLineCount = 0;
      CodeBlock::smCompilingBlock = block;
      U32 total = precompileBlock(statements, 0);
      delete[] block->code;
      delete[] block->lineBreakPairs;
      // The second form was made from the code just deleted, so it cannot stay.
      block->rewritten.clear();
      // The extra word is for the closing Return. If the first pass counts 40 words, codeSize is
      // 41, the second pass must end at 40, and Return goes into word 40.
      block->codeSize = total + 1;
      block->lineBreakPairCount = current().breakLineCount;
      block->code = new CodeWord[block->codeSize];
      block->lineBreakPairs = new U32[block->lineBreakPairCount * 2 + 1];

      CodeStream out;
      out.code = block->code;
      out.size = block->codeSize;
      out.lineBreakPairs = block->lineBreakPairs;
      out.lineBreakPairCount = block->lineBreakPairCount;
      // The second pass counts line entries again from zero, which lets the check below compare
      // both passes.
      current().breakLineCount = 0;
      U32 end = compileBlock(statements, out, 0, 0, 0);
      CodeBlock::smCompilingBlock = nullptr;
      // A mismatch means code that jumps to the wrong places: it is never kept or run.
      if (out.overflowed || end + 1 != block->codeSize || current().breakLineCount != block->lineBreakPairCount)
      {
         Con::error("CodeBlock::compile - precompile size mismatch, a precompile/compile function pair is probably mismatched.");
         delete[] block->code;
         delete[] block->lineBreakPairs;
         block->code = nullptr;
         block->lineBreakPairs = nullptr;
         // The sizes go to zero with the pointers, so loops over the code or the line pairs do
         // nothing on a refused block.
         block->codeSize = 0;
         block->lineBreakPairCount = 0;
         return false;
      }
      block->code[block->codeSize - 1] = Return;
      return true;
   }

   /// Parses `script` with the parser registered for the file's extension; false after a
   /// syntax error.
   bool parseScript(const char* fileName, const char* script)
   {
      current().syntaxError = false;
      // Statements of an earlier parse must not remain: compileAndRun looks at the statement list
      // even when this function fails, for instance for want of a parser.
      Script::clearParsedStatements();
      ConsoleParser* parser = ConsoleParser::getParserForFile(fileName);
      if (!parser)
      {
         Con::error("CodeBlock::compile - no parser available for '%s'!", fileName ? fileName : "");
         return false;
      }
      parser->setScanBuffer(script, fileName ? StringTable->insert(fileName, true) : nullptr);
      parser->restart();
      S32 result = parser->parse();
      // Both are checked, since the error flag can be set even though the parser reports that it
      // finished.
      return result == Script::ParseOk && !current().syntaxError;
   }

   void writeBytes(std::vector<U8>& out, const void* data, size_t size)
   {
      const U8* bytes = static_cast<const U8*>(data);
      out.insert(out.end(), bytes, bytes + size);
   }

   void writeU32(std::vector<U8>& out, U32 value)
   {
      // The bytes go out lowest first whatever the machine's own order: 0x01020304 becomes 04 03
      // 02 01.
      U8 bytes[4] = {U8(value), U8(value >> 8), U8(value >> 16), U8(value >> 24)};
      writeBytes(out, bytes, 4);
   }

   void writeStringTable(std::vector<U8>& out, CompilerStringTable& table)
   {
      writeU32(out, table.totalLen);
      // An empty table is just its zero length; nothing is built or freed for it.
      if (!table.totalLen)
         return;
      char* data = table.build();
      writeBytes(out, data, table.totalLen);
      delete[] data;
   }

   void writeFloatTable(std::vector<U8>& out, CompilerFloatTable& table)
   {
      writeU32(out, table.count);
      for (CompilerFloatTable::Entry* walk = table.list; walk; walk = walk->next)
      {
         U64 bits;
         // The value is copied bit for bit, so nothing is lost to rounding, and written low half
         // first: 1.0 gives the words 0 and 0x3FF00000.
         std::memcpy(&bits, &walk->val, sizeof(bits));
         writeU32(out, U32(bits));
         writeU32(out, U32(bits >> 32));
      }
   }
}

bool CodeBlock::compileToBuffer(const char* fileName, const char* script, U8*& outData, U32& outSize)
{
   // The outputs are cleared first, so after a failure the caller holds null and 0 and has nothing
   // to free.
   outData = nullptr;
   outSize = 0;
   freeConsoleParserList();
   setIdentMode(IdentMode::RecordForFile);
   if (!parseScript(fileName, script))
   {
      freeConsoleParserList();
      return false;
   }
   if (!generateCode(this, Script::getParsedStatements()))
   {
      freeConsoleParserList();
      return false;
   }

   // The order of the writes below is the file format: version, string tables, float tables, the
   // two counts, code words, line pairs, identifiers. A change here needs the same change in the
   // reader and a new DsoVersion.
   std::vector<U8> out;
   writeU32(out, DsoVersion);
   writeStringTable(out, getGlobalStringTable());
   writeStringTable(out, getFunctionStringTable());
   writeFloatTable(out, getGlobalFloatTable());
   writeFloatTable(out, getFunctionFloatTable());
   writeU32(out, codeSize);
   writeU32(out, lineBreakPairCount);
   for (U32 i = 0; i < codeSize; i++)
   {
      // A file compile never puts pointers in code: identifiers are 0 here and listed below.
      U32 word = static_cast<U32>(code[i]);
      // Small words take one byte and 0xFF marks a full word after it, so 255 itself needs the
      // long form. 200 is written as C8, 300 as FF 2C 01 00 00. codeSize therefore counts words,
      // not bytes in the file.
      if (word < 0xFF)
         out.push_back(U8(word));
      else
      {
         out.push_back(0xFF);
         writeU32(out, word);
      }
   }
   // These are still plain line numbers: calcBreakList, which packs opcodes into them, does not
   // run on this path.
   for (U32 i = 0; i < lineBreakPairCount * 2; i++)
      writeU32(out, lineBreakPairs[i]);

   U32 identCount = 0;
   // The table is a list of lists: nextIdent leads to the next identifier, next to another use of
   // the same one. The head entry is itself a use, so each use count is at least 1.
   for (CompilerIdentTable::Entry* walk = getIdentTable().list; walk; walk = walk->nextIdent)
      identCount++;
   writeU32(out, identCount);
   for (CompilerIdentTable::Entry* walk = getIdentTable().list; walk; walk = walk->nextIdent)
   {
      U32 uses = 0;
      for (CompilerIdentTable::Entry* use = walk; use; use = use->next)
         uses++;
      writeU32(out, walk->offset);
      writeU32(out, uses);
      for (CompilerIdentTable::Entry* use = walk; use; use = use->next)
         writeU32(out, use->ip);
   }
   // Only now, because the string, float and identifier tables written above belong to the
   // compiler.
   freeConsoleParserList();

   outSize = static_cast<U32>(out.size());
   // The caller owns this array and releases it with delete[].
   outData = new U8[outSize];
   std::memcpy(outData, out.data(), outSize);
   return true;
}

bool CodeBlock::compile(const char* compiledFileName, const char* fileName, const char* script)
{
   U8* data = nullptr;
   U32 size = 0;
   // Nothing was allocated when this fails, and the target file has not been opened.
   if (!compileToBuffer(fileName, script, data, size))
      return false;
   WholeFileWriter stream(WholeFileWriter::Purpose::Cache);
   bool written = false;
   // The commit is reached only after a complete write, so a short write never replaces the
   // earlier file.
   if (ResourceManager::openFileForSave(stream, compiledFileName))
      written = stream.write(size, data) && stream.commit();
   delete[] data;
   // The writer leaves the file that was there; a refusal by the write paths says nothing itself.
   if (!written)
      Con::errorTyped(ConsoleLogEntry::Script,
                      "CodeBlock::compile - cannot write the compiled file %s; any compiled file there before is kept.",
                      compiledFileName ? compiledFileName : "");
   return written;
}

const char* CodeBlock::compileAndRun(const char* fileName, const char* script, bool noCalls, S32 setFrame)
{
   // Identifiers go into the code as interned pointers, since this code runs in this process and
   // is not saved.
   setIdentMode(IdentMode::InternedPointer);
   freeConsoleParserList();
   if (fileName)
   {
      setNames(fileName);
      addToCodeList();
   }

   // Text with a syntax error still runs the declarations parsed before the error.
   parseScript(fileName, script);
   StmtNode* statements = Script::getParsedStatements();
   if (!statements)
   {
      freeConsoleParserList();
      // The destructor also takes a named block out of the list again, so no dangling entry
      // remains. The same holds for the delete after failed code generation.
      delete this;
      return "";
   }

   bool generated = generateCode(this, statements);
   if (generated)
   {
      // The block needs its own copies of the constants before the compiler's tables are freed
      // below; the build calls hand over arrays that freeTables later deletes.
      globalStringsSize = getGlobalStringTable().totalLen;
      functionStringsSize = getFunctionStringTable().totalLen;
      globalStrings = getGlobalStringTable().build();
      functionStrings = getFunctionStringTable().build();
      globalFloatsCount = getGlobalFloatTable().count;
      functionFloatsCount = getFunctionFloatTable().count;
      globalFloats = getGlobalFloatTable().build();
      functionFloats = getFunctionFloatTable().build();
   }
   freeConsoleParserList();
   if (!generated)
   {
      delete this;
      return "";
   }
   // Evaluated text gets no break list, and restoreAllBreaks uses the missing list as its sign to
   // leave the code alone.
   if (lineBreakPairCount && fileName)
      calcBreakList();
   return exec(0, fileName, nullptr, 0, nullptr, noCalls, nullptr, setFrame);
}

// ---- lines and breakpoints ----------------------------------------------------------------------

void CodeBlock::calcBreakList()
{
   // Runs of (lines without code, lines with code), from line 1.
   std::vector<U32> list;
   S32 previous = -1;
   U32 run = 0;
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      S32 line = static_cast<S32>(lineBreakPairs[i * 2]);
      if (line == previous + 1 && run)
         run++;
      else if (line != previous)
      {
         if (run)
            list.push_back(run);
         // Code order can step back to an earlier line, as from 10 to 7; the gap would be -4 and
         // is recorded as 0.
         S32 skipped = line - (previous < 0 ? 0 : previous) - 1;
         list.push_back(static_cast<U32>(skipped < 0 ? 0 : skipped));
         run = 1;
      }
      previous = line;
   }
   if (run)
      list.push_back(run);

   delete[] breakList;
   breakListSize = static_cast<U32>(list.size());
   breakList = new U32[breakListSize ? breakListSize : 1];
   std::memcpy(breakList, list.data(), breakListSize * sizeof(U32));

   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      U32 ip = lineBreakPairs[i * 2 + 1];
      lineBreakPairs[i * 2] = (lineBreakPairs[i * 2] << 8) | static_cast<U32>(code[ip] & 0xFF);
   }
   // Comes after the packing, because setBreakAtLine finds its line in the upper bits.
   if (ScriptDebugger* debugger = ScriptDebugger::registered())
      debugger->addAllBreakpoints(this);
}

// Only the first pair of the line, in code order, gets the breakpoint, and the match is exact: a
// line without code answers false. Setting it twice is harmless, as the hidden opcode is kept in
// the pair and not read back from the code.
bool CodeBlock::setBreakAtLine(U32 line)
{
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      if ((lineBreakPairs[i * 2] >> 8) == line)
      {
         code[lineBreakPairs[i * 2 + 1]] = Breakpoint;
         refreshRewrite();
         return true;
      }
   }
   return false;
}

void CodeBlock::clearBreakAtLine(U32 line)
{
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      if ((lineBreakPairs[i * 2] >> 8) == line)
      {
         // The low byte is the opcode calcBreakList saved, so clearing a line that has no
         // breakpoint writes back the same word.
         code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & 0xFF;
         refreshRewrite();
         return;
      }
   }
}

void CodeBlock::breakEverywhere()
{
   for (U32 i = 0; i < lineBreakPairCount; i++)
      code[lineBreakPairs[i * 2 + 1]] = Breakpoint;
   refreshRewrite();
}

void CodeBlock::restoreAllBreaks()
{
   if (!breakList)
      return;  // the line words are not packed yet, so no breakpoint was ever set
   for (U32 i = 0; i < lineBreakPairCount; i++)
      code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & 0xFF;
   refreshRewrite();
}

// Each half is remade only if it already exists. A block that has not run yet has no slots, and
// one loaded plain keeps its empty second form.
void CodeBlock::refreshRewrite()
{
   // A shape with a breakpoint word in it goes back to plain steps, and one whose breakpoint
   // was cleared is fused again.
   if (variableSlots.size() == codeSize)
      decodeCallResults();
   if (!rewritten.empty())
      rewriteInstructions();
}

U32 CodeBlock::firstBreakableLine(U32 line) const
{
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      U32 pairLine = lineBreakPairs[i * 2] >> 8;
      if (pairLine >= line)
         return pairLine;
   }
   return 0;
}

S32 CodeBlock::instructionAt(U32 ip, U32& opcode) const
{
   opcode = U32(code[ip]);
   if (opcode == Compiler::Breakpoint)
   {
      U32 line = 0;
      lineAtIp(ip, line, opcode);
   }
   S32 operands = -1;
   // A declaration's length depends on its argument count, stored six words on, so that word must
   // lie inside the code before operandCount reads it.
   if (opcode == Compiler::DeclareFunction)
      operands = ip + 6 < codeSize ? Compiler::operandCount(code, ip) : -1;
   else if (opcode < Compiler::Breakpoint)
      operands = Compiler::fixedOperandCount(opcode);
   // The whole instruction has to fit: with codeSize 10, one at ip 8 may have one operand but not
   // two.
   if (operands < 0 || ip + 1 + U32(operands) > codeSize)
      return -1;
   return operands;
}

void CodeBlock::lineAtIp(U32 ip, U32& line, U32& opcode) const
{
   line = 0;
   opcode = InvalidOpcode;
   // An ip inside the last statement still belongs to that statement's line: only an ip past the
   // end of the code has none (errors on a file's last line must not report line 0).
   if (!lineBreakPairCount || ip < lineBreakPairs[1] || ip >= codeSize)
      return;
   // The pair with the greatest ip not above the given one.
   U32 low = 0;
   U32 high = lineBreakPairCount - 1;
   while (low < high)
   {
      // Rounding up is what ends the loop: with low 0 and high 1, rounding down would pick 0 again
      // for ever. For pairs at ips 0, 6, 15 and ip 9, mid 1 raises low to 1, then mid 2 lowers
      // high to 1, giving the pair at 6.
      U32 mid = (low + high + 1) / 2;
      if (lineBreakPairs[mid * 2 + 1] <= ip)
         low = mid;
      else
         high = mid - 1;
   }
   line = lineBreakPairs[low * 2] >> 8;
   opcode = lineBreakPairs[low * 2] & 0xFF;
}

const char* CodeBlock::describeIp(U32 ip) const
{
   // The next call overwrites the text, so use or copy one result before asking for another.
   static char buffer[256];
   U32 line, opcode;
   lineAtIp(ip, line, opcode);
   std::snprintf(buffer, sizeof(buffer), "%s (%d)", name ? name : "<input>", static_cast<S32>(line));
   return buffer;
}

void CodeBlock::describeParameters(char* out, U32 outSize, U32 functionOffset) const
{
   if (!outSize)
      return;
   out[0] = 0;
   // functionOffset is the position of the declaration's name operand.
   if (!code || functionOffset + 6 > codeSize)
      return;
   // Counted from the name operand, the argument count is at +5 and the argument names start at
   // +6.
   U32 argc = static_cast<U32>(code[functionOffset + 5]);
   U32 used = 0;
   for (U32 i = 0; i < argc && functionOffset + 6 + i < codeSize; i++)
   {
      const char* param = codeToName(code[functionOffset + 6 + i]);
      if (param && *param == '%')
         param++;
      // Also covers a parameter that was only a percent sign, since that has been skipped by now.
      if (!param || !*param)
         param = "JUNK";
      S32 written = std::snprintf(out + used, outSize - used, "%svar %s", i ? ", " : "", param);
      // snprintf answers the length it wanted to write, so reaching the remaining space means the
      // text was cut. With outSize 8, "var abc" fits with its terminator, while "var abcd" is cut
      // and ends the list.
      if (written < 0 || used + U32(written) >= outSize)
      {
         out[outSize - 1] = 0;
         return;
      }
      used += U32(written);
   }
}

// ---- disassembly ----------------------------------------------------------------------------------

std::string CodeBlock::disassemble(U32 startIp, bool upToReturn) const
{
   std::string text;
   char line[512];
   // Tracks which tables an offset refers to: the function tables inside a function body.
   U32 functionEnd = 0;
   for (U32 ip = startIp; ip < codeSize;)
   {
      bool inFunction = ip < functionEnd;
      U32 opcode = static_cast<U32>(code[ip]);
      S32 operands = operandCount(code, ip);
      // An unknown or cut-off instruction is shown as its bare number and passed by a single word,
      // so the listing always moves on and never reads operands beyond the code.
      if (operands < 0 || ip + 1 + U32(operands) > codeSize)
      {
         std::snprintf(line, sizeof(line), "%5u: ?%u\n", ip, opcode);
         text += line;
         ip++;
         continue;
      }
      std::snprintf(line, sizeof(line), "%5u: %s", ip, opcodeName(opcode));
      text += line;
      for (U32 i = 0; i < U32(operands); i++)
      {
         CodeWord word = code[ip + 1 + i];
         U32 value = static_cast<U32>(word);
         text += i ? ", " : " ";
         switch (operandKind(opcode, i))
         {
            case OperandKind::Name:
            case OperandKind::OptionalName:
               // Once a call site is resolved, its second operand no longer holds a name and must
               // not be read as one. The cast drops the upper half of the call-type word, where
               // the site keeps its index.
               if (opcode == Call && i == 1 && U32(code[ip + 3]) == FunctionCall)
                  std::snprintf(line, sizeof(line), "<resolved>");
               else
                  std::snprintf(line, sizeof(line), "%s", word ? codeToName(word) : "<none>");
               break;
            case OperandKind::StringOffset:
            case OperandKind::TagOffset:
            {
               const char* strings = inFunction ? functionStrings : globalStrings;
               U32 size = inFunction ? functionStringsSize : globalStringsSize;
               // The offset is checked before use, and at most 64 characters are shown, so a long
               // constant cannot crowd out the line.
               std::snprintf(line, sizeof(line), "\"%.64s\"", strings && value < size ? strings + value : "?");
               break;
            }
            case OperandKind::FloatIndex:
            {
               const F64* floats = inFunction ? functionFloats : globalFloats;
               U32 count = inFunction ? functionFloatsCount : globalFloatsCount;
               if (floats && value < count)
                  std::snprintf(line, sizeof(line), "%g", floats[value]);
               else
                  std::snprintf(line, sizeof(line), "#%u", value);
               break;
            }
            case OperandKind::Ip:
               std::snprintf(line, sizeof(line), "@%u", value);
               break;
            default:
               std::snprintf(line, sizeof(line), "%d", static_cast<S32>(value));
               break;
         }
         text += line;
      }
      text += "\n";
      // The fifth operand is the ip at which the body ends; words before it refer to the function
      // tables.
      if (opcode == DeclareFunction)
         functionEnd = static_cast<U32>(code[ip + 5]);
      ip += 1 + U32(operands);
      // Tested after the instruction is added, so the Return itself is part of the text.
      if (upToReturn && opcode == Return)
         break;
   }
   return text;
}

// Loading compiled-script files. The bytes come from outside (games ship compiled scripts), so the
// reader trusts nothing: every count and size is checked against the bytes left, and the loaded
// code is verified as a whole before any of it can run.

#include "script/codeBlock.h"

#include "console/console.h"
#include "core/stream.h"
#include "core/stringTable.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Compiler;

namespace
{
   class ByteReader
   {
   public:
      ByteReader(const U8* data, U32 size) : mData(data), mLeft(size) {}

      U32 left() const { return mLeft; }

      bool u32(U32& value)
      {
         if (mLeft < 4)
            return false;
         value = U32(mData[0]) | U32(mData[1]) << 8 | U32(mData[2]) << 16 | U32(mData[3]) << 24;
         skip(4);
         return true;
      }

      bool u8(U8& value)
      {
         if (mLeft < 1)
            return false;
         value = mData[0];
         skip(1);
         return true;
      }

      bool bytes(void* out, U32 size)
      {
         if (mLeft < size)
            return false;
         std::memcpy(out, mData, size);
         skip(size);
         return true;
      }

   private:
      void skip(U32 size)
      {
         mData += size;
         mLeft -= size;
      }

      const U8* mData;
      U32 mLeft;
   };

   /// The region mark of a code word that is an operand, not an instruction.
   constexpr U32 NotAnInstructionRegion = U32_MAX;

   /// Everything a compiled file holds, read but not yet trusted.
   struct LoadedImage
   {
      std::unique_ptr<char[]> strings[2];  // global, function
      U32 stringsSize[2] = {0, 0};
      std::unique_ptr<F64[]> floats[2];
      U32 floatsCount[2] = {0, 0};
      U32 codeSize = 0;
      std::unique_ptr<CodeWord[]> code;
      U32 pairCount = 0;
      std::unique_ptr<U32[]> pairs;
      /// Per code position: the global-string offset of the identifier patched in there, or none.
      std::vector<U32> identAt;
      static constexpr U32 NoIdent = U32_MAX;
   };

   const char* readStrings(ByteReader& in, LoadedImage& image, U32 which)
   {
      U32 size;
      if (!in.u32(size) || size > in.left())
         return "string table larger than the file";
      image.stringsSize[which] = size;
      if (!size)
         return nullptr;
      image.strings[which].reset(new char[size]);
      in.bytes(image.strings[which].get(), size);
      // Every offset into the table must find a terminated text.
      if (image.strings[which][size - 1] != 0)
         return "string table not terminated";
      return nullptr;
   }

   const char* readFloats(ByteReader& in, LoadedImage& image, U32 which)
   {
      U32 count;
      if (!in.u32(count) || U64(count) * 8 > in.left())
         return "float table larger than the file";
      image.floatsCount[which] = count;
      if (!count)
         return nullptr;
      image.floats[which].reset(new F64[count]);
      for (U32 i = 0; i < count; i++)
      {
         U8 bytes[8] = {};
         in.bytes(bytes, 8);
         U64 bits = 0;
         for (S32 b = 7; b >= 0; b--)
            bits = (bits << 8) | bytes[b];
         std::memcpy(&image.floats[which][i], &bits, 8);
      }
      return nullptr;
   }

   const char* readImage(ByteReader& in, LoadedImage& image)
   {
      if (const char* error = readStrings(in, image, 0))
         return error;
      if (const char* error = readStrings(in, image, 1))
         return error;
      if (const char* error = readFloats(in, image, 0))
         return error;
      if (const char* error = readFloats(in, image, 1))
         return error;

      if (!in.u32(image.codeSize) || !in.u32(image.pairCount))
         return "file ends in the header";
      // Each code word takes at least one byte, each line pair eight.
      if (image.codeSize == 0 || image.codeSize > in.left())
         return "bad code size";
      if (U64(image.pairCount) * 8 > in.left())
         return "bad line table size";
      image.code.reset(new CodeWord[image.codeSize]);
      for (U32 i = 0; i < image.codeSize; i++)
      {
         U8 first;
         if (!in.u8(first))
            return "file ends in the code";
         U32 word = first;
         if (first == 0xFF && !in.u32(word))
            return "file ends in the code";
         image.code[i] = word;
      }
      if (U64(image.pairCount) * 8 > in.left())
         return "file ends in the line table";
      image.pairs.reset(new U32[U64(image.pairCount) * 2 + 1]);
      for (U32 i = 0; i < image.pairCount * 2; i++)
         in.u32(image.pairs[i]);

      image.identAt.assign(image.codeSize, LoadedImage::NoIdent);
      U32 identCount;
      if (!in.u32(identCount))
         return "file ends before the identifier table";
      for (U32 i = 0; i < identCount; i++)
      {
         U32 offset, uses;
         if (!in.u32(offset) || !in.u32(uses))
            return "file ends in the identifier table";
         if (offset >= image.stringsSize[0])
            return "identifier outside the string table";
         if (U64(uses) * 4 > in.left())
            return "identifier uses larger than the file";
         for (U32 u = 0; u < uses; u++)
         {
            U32 ip;
            in.u32(ip);
            if (ip >= image.codeSize)
               return "identifier use outside the code";
            image.identAt[ip] = offset;
         }
      }
      return nullptr;
   }

   /// Follows every path through the code and checks that it uses the interpreter's text stack
   /// the way compiled script does: a text is only taken back (rewound, compared) when one was
   /// kept before it in the same argument frame, a call or object creation closes a frame that
   /// is open, an object's failure exit is reached only with its block open, and wherever paths
   /// meet they bring the same stack. Hand-made code that broke this would make the interpreter
   /// read and write outside its stacks.
   const char* verifyTextStack(const LoadedImage& image, const std::vector<U32>& region)
   {
      const U32 size = image.codeSize;
      const CodeWord* code = image.code.get();
      // Open argument frames and open object blocks are chains of nodes; paths that meet must
      // share the very same chain, which compiled code always does.
      struct Node
      {
         U32 value;   // a frame: the kept-text count where it opened; a block: its failure exit
         U32 parent;  // 0: none
      };
      std::vector<Node> frames(1), blocks(1);
      struct State
      {
         U32 kept = U32_MAX;  // texts kept in this activation; U32_MAX: not reached yet
         U32 frame = 0;
         U32 block = 0;
         bool operator!=(const State& o) const { return kept != o.kept || frame != o.frame || block != o.block; }
      };
      std::vector<State> states(size);
      std::vector<U32> work;
      auto reach = [&](U32 ip, const State& s) -> bool {
         if (states[ip].kept == U32_MAX)
         {
            states[ip] = s;
            work.push_back(ip);
            return true;
         }
         return !(states[ip] != s);
      };

      // Every activation starts with an empty stack: the top level and each function body.
      reach(0, State{0, 0, 0});
      for (U32 ip = 0; ip < size; ip++)
         if (region[ip] != NotAnInstructionRegion && code[ip] == DeclareFunction)
            reach(ip + 1 + U32(operandCount(code, ip)), State{0, 0, 0});

      while (!work.empty())
      {
         const U32 ip = work.back();
         work.pop_back();
         State s = states[ip];
         const U32 opcode = static_cast<U32>(code[ip]);
         const U32 next = ip + 1 + U32(operandCount(code, ip));
         switch (opcode)
         {
            case AdvanceText:
            case AdvanceTextChar:
            case AdvanceTextComma:
            case AdvanceTextNul:
            case PushArgument:
               s.kept++;
               break;
            case RewindText:
            case TerminateRewindText:
            case CompareText:
            {
               const U32 floor = s.frame ? frames[s.frame].value + 1 : 0;
               if (s.kept <= floor)
                  return "text taken back that was never kept";
               s.kept--;
               break;
            }
            case PushArgumentFrame:
               frames.push_back({s.kept, s.frame});
               s.frame = U32(frames.size() - 1);
               s.kept++;
               break;
            case Call:
            case CallResolve:
            case CreateObject:
               if (!s.frame)
                  return "call without an argument frame";
               s.kept = frames[s.frame].value;
               s.frame = frames[s.frame].parent;
               break;
            default:
               break;
         }

         bool consistent = true;
         switch (opcode)
         {
            case Return:
               break;
            case Jump:
               consistent = reach(static_cast<U32>(code[ip + 1]), s);
               break;
            case DeclareFunction:
               consistent = reach(static_cast<U32>(code[ip + 5]), s);
               break;
            case CreateObject:
            {
               // Failing, it leaves at once; succeeding, its block stays open until EndObject.
               const U32 failExit = static_cast<U32>(code[ip + 5]);
               consistent = reach(failExit, s);
               blocks.push_back({failExit, s.block});
               s.block = U32(blocks.size() - 1);
               consistent = consistent && reach(next, s);
               break;
            }
            case AddObject:
            {
               // Without an open block the activation ends here.
               if (!s.block)
                  break;
               State failed = s;
               failed.block = blocks[s.block].parent;
               consistent = reach(blocks[s.block].value, failed) && reach(next, s);
               break;
            }
            case EndObject:
               if (s.block)
                  s.block = blocks[s.block].parent;
               consistent = reach(next, s);
               break;
            default:
               // The conditional jumps: their one operand is the target.
               if (next == ip + 2 && operandKind(opcode, 0) == OperandKind::Ip)
                  consistent = reach(static_cast<U32>(code[ip + 1]), s);
               consistent = consistent && reach(next, s);
               break;
         }
         if (!consistent)
            return "paths meet with different text stacks";
      }
      return nullptr;
   }

   /// Checks that the code can only do what compiled script does: instructions known and whole,
   /// jumps onto instructions of the same function (or of the top level), table operands inside
   /// their tables, identifier operands patched (or empty where none is allowed), every function
   /// body and the top level ending in `Return`, line pairs on instructions.
   const char* verifyCode(const LoadedImage& image)
   {
      const U32 size = image.codeSize;
      const CodeWord* code = image.code.get();
      // Region of each instruction start: 0 for the top level, else 1 + the declaring ip.
      constexpr U32 NotAnInstruction = NotAnInstructionRegion;
      std::vector<U32> region(size, NotAnInstruction);

      U32 currentRegion = 0;
      U32 functionEnd = 0;
      for (U32 ip = 0; ip < size;)
      {
         if (currentRegion && ip == functionEnd)
            currentRegion = 0;
         U32 opcode = static_cast<U32>(code[ip]);
         if (opcode >= Breakpoint)
            return "unknown instruction";
         if (opcode == DeclareFunction && ip + 6 >= size)
            return "instruction runs past the code";
         S32 operands = operandCount(code, ip);
         if (U64(ip) + 1 + U32(operands) > size)
            return "instruction runs past the code";
         region[ip] = currentRegion;
         if (opcode == DeclareFunction)
         {
            if (currentRegion)
               return "function declared inside a function";
            U32 end = static_cast<U32>(code[ip + 5]);
            if (end <= ip + 1 + U32(operands) || end >= size)
               return "function end outside the code";
            currentRegion = 1 + ip;
            functionEnd = end;
         }
         ip += 1 + U32(operands);
         if (currentRegion && ip > functionEnd)
            return "instruction runs past its function";
      }

      auto lastInstructionIs = [&](U32 end, U32 inRegion) {
         // The instruction that ends right before `end` must be a Return of that region.
         return end > 0 && region[end - 1] == inRegion && code[end - 1] == Return;
      };
      if (!lastInstructionIs(size, 0))
         return "code does not end in Return";

      for (U32 ip = 0; ip < size; ip++)
      {
         if (region[ip] == NotAnInstruction)
            continue;  // an operand: checked with its instruction
         U32 opcode = static_cast<U32>(code[ip]);
         U32 operands = U32(operandCount(code, ip));
         bool inFunction = region[ip] != 0;
         U32 stringsSize = image.stringsSize[inFunction ? 1 : 0];
         U32 floatsCount = image.floatsCount[inFunction ? 1 : 0];
         if (image.identAt[ip] != LoadedImage::NoIdent)
            return "identifier patched over an instruction";
         if (opcode == DeclareFunction)
         {
            U32 end = static_cast<U32>(code[ip + 5]);
            if (region[end] != 0 || !lastInstructionIs(end, 1 + ip))
               return "function body does not end in Return";
         }
         for (U32 i = 0; i < operands; i++)
         {
            U32 at = ip + 1 + i;
            U32 value = static_cast<U32>(code[at]);
            bool patched = image.identAt[at] != LoadedImage::NoIdent;
            OperandKind kind = operandKind(opcode, i);
            if (patched && kind != OperandKind::Name && kind != OperandKind::OptionalName)
               return "identifier patched over a value";
            switch (kind)
            {
               case OperandKind::Name:
                  if (!patched)
                     return "name operand without identifier";
                  break;
               case OperandKind::OptionalName:
                  if (!patched && value != 0)
                     return "name operand without identifier";
                  break;
               case OperandKind::Ip:
                  // DeclareFunction's end leaves the function; every other jump stays inside.
                  if (value >= size || region[value] == NotAnInstruction)
                     return "jump outside the code";
                  if (opcode != DeclareFunction && region[value] != region[ip])
                     return "jump between functions";
                  break;
               case OperandKind::StringOffset:
                  if (value >= stringsSize)
                     return "text offset outside its table";
                  break;
               case OperandKind::TagOffset:
                  if (U64(value) + 7 > stringsSize)
                     return "tagged text offset outside its table";
                  break;
               case OperandKind::FloatIndex:
                  if (value >= floatsCount)
                     return "number index outside its table";
                  break;
               case OperandKind::CallType:
                  if (value > ParentCall)
                     return "bad call type";
                  // A plain call is written unresolved; the resolved form carries the address of
                  // a function entry, which only the interpreter itself may put there.
                  if (opcode == Call && value == FunctionCall)
                     return "resolved call in a file";
                  break;
               case OperandKind::Value:
                  break;
            }
         }
      }

      if (const char* error = verifyTextStack(image, region))
         return error;

      U32 previousIp = 0;
      for (U32 i = 0; i < image.pairCount; i++)
      {
         U32 line = image.pairs[i * 2];
         U32 ip = image.pairs[i * 2 + 1];
         if (ip >= size || region[ip] == NotAnInstruction)
            return "line entry outside the code";
         if (ip < previousIp)
            return "line entries out of order";
         if (line >= (1u << 24))
            return "line number too large";
         previousIp = ip;
      }
      return nullptr;
   }
}

bool CodeBlock::read(const char* fileName, Stream& stream)
{
   U32 position = stream.getPosition();
   U32 total = stream.getStreamSize();
   U32 size = total > position ? total - position : 0;
   std::vector<U8> data(size ? size : 1);
   if (size && !stream.read(size, data.data()))
   {
      Con::error("CodeBlock::read - %s: could not read the compiled script.", fileName ? fileName : "<input>");
      return false;
   }
   return readFromMemory(fileName, data.data(), size);
}

bool CodeBlock::readFromMemory(const char* fileName, const U8* data, U32 size)
{
   LoadedImage image;
   ByteReader in(data, size);
   const char* error = readImage(in, image);
   if (!error)
      error = verifyCode(image);
   if (error)
   {
      Con::error("CodeBlock::read - %s is not a valid compiled script (%s); not loaded.",
                 fileName ? fileName : "<input>", error);
      return false;
   }

   // Trusted from here on: take the tables and patch the identifiers in.
   for (U32 ip = 0; ip < image.codeSize; ip++)
   {
      U32 offset = image.identAt[ip];
      if (offset != LoadedImage::NoIdent)
         image.code[ip] = nameToCode(StringTable->insert(image.strings[0].get() + offset));
   }
   globalStringsSize = image.stringsSize[0];
   functionStringsSize = image.stringsSize[1];
   globalStrings = image.strings[0].release();
   functionStrings = image.strings[1].release();
   globalFloatsCount = image.floatsCount[0];
   functionFloatsCount = image.floatsCount[1];
   globalFloats = image.floats[0].release();
   functionFloats = image.floats[1].release();
   codeSize = image.codeSize;
   code = image.code.release();
   lineBreakPairCount = image.pairCount;
   lineBreakPairs = image.pairs.release();

   if (fileName)
   {
      setNames(fileName);
      const char* slash = std::strchr(name, '/');
      root = slash ? StringTable->insertN(name, static_cast<U32>(slash - name)) : StringTable->insert("");
      addToCodeList();
   }
   if (lineBreakPairCount)
      calcBreakList();
   // The second form is made now, once: the verified words are final but for breakpoints.
   rewritten.clear();
   if (instructionRewriteEnabled())
      rewriteInstructions();
   return true;
}

/*
 * Packs numbers, flags, directions and strings into a buffer bit by bit, lowest bits first, and
 * unpacks them again. The typed calls come down to bit and flag calls, which check a limit,
 * advance one shared bit position and set mError when room or data runs out. The data carries no
 * type marks, so a reader must repeat the writer's calls in order, with the same bit counts and
 * ranges. Strings add a fixed Huffman code and, given a string buffer, reuse the previous string's
 * beginning. The resizing streams put an owned, growing buffer beneath the same calls.
 */
#include "core/bitStream.h"

#include "core/crc.h"
#include "core/tVector.h"
#include "platform/platformMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
   constexpr F64 kPi = 3.14159265358979323846;

   /// Writes the low n (at most 8) bits of value at bit position pos, touching only those bits.
   inline void putBits(U8* buffer, U32 pos, U32 value, U32 n)
   {
      // A piece may straddle two bytes. Writing 1011 at position 6 gives shift 6: the low bits 11
      // fill bits 6 and 7 of the first byte, and 10 goes to bits 0 and 1 of the next. The next
      // byte is touched only when bits spill over, so a write ending at the buffer's last bit
      // stays inside it.
      const U32 byte = pos >> 3, shift = pos & 7;
      const U32 mask = ((1u << n) - 1u) << shift;
      const U32 bits = (value << shift) & mask;
      buffer[byte] = U8((buffer[byte] & ~mask) | bits);
      if (shift + n > 8)
         buffer[byte + 1] = U8((buffer[byte + 1] & ~(mask >> 8)) | (bits >> 8));
   }

   /// Clears the bits of the byte at bit position pos from pos up. The packet buffer is shared by
   /// every packet, so the padding of a shorter packet would otherwise carry an older one's bits.
   inline void clearAbove(U8* buffer, U32 pos)
   {
      // On a byte boundary there is no partly used byte, and the byte at pos may already lie past
      // the buffer's end.
      if (pos & 7)
         buffer[pos >> 3] &= U8((1u << (pos & 7)) - 1u);
   }

   /// The n (at most 8) bits at bit position pos.
   inline U32 getBits(const U8* buffer, U32 pos, U32 n)
   {
      const U32 byte = pos >> 3, shift = pos & 7;
      // The reverse of putBits: for four bits at position 6, the first byte gives the low two and
      // the next byte, moved up by 8 - 6 = 2, gives the upper two.
      U32 value = U32(buffer[byte]) >> shift;
      if (shift + n > 8)
         value |= U32(buffer[byte + 1]) << (8 - shift);
      return value & ((1u << n) - 1u);
   }

   // ---- the string code ----------------------------------------------------------------------

   // How often each byte occurs in the texts games send; a byte's weight is its count plus one.
   struct ByteFrequency
   {
      U8 byte;
      U16 count;
   };
   constexpr ByteFrequency kFrequencies[] = {
      {9, 329}, {10, 21}, {32, 2809}, {33, 68}, {35, 27}, {37, 58}, {38, 3}, {39, 62}, {40, 4},
      {41, 7}, {44, 15}, {45, 65}, {46, 554}, {47, 3}, {48, 394}, {49, 404}, {50, 189}, {51, 117},
      {52, 30}, {53, 51}, {54, 27}, {55, 15}, {56, 34}, {57, 32}, {58, 80}, {59, 1}, {60, 142},
      {61, 3}, {62, 142}, {63, 39}, {65, 144}, {66, 125}, {67, 44}, {68, 122}, {69, 275}, {70, 70},
      {71, 135}, {72, 61}, {73, 127}, {74, 8}, {75, 12}, {76, 113}, {77, 246}, {78, 122}, {79, 36},
      {80, 185}, {81, 1}, {82, 149}, {83, 309}, {84, 335}, {85, 12}, {86, 11}, {87, 14}, {88, 54},
      {89, 151}, {92, 2}, {95, 211}, {97, 2090}, {98, 344}, {99, 736}, {100, 993}, {101, 2872},
      {102, 701}, {103, 605}, {104, 646}, {105, 1552}, {106, 328}, {107, 305}, {108, 1240},
      {109, 735}, {110, 1533}, {111, 1713}, {112, 562}, {113, 3}, {114, 1775}, {115, 1149},
      {116, 1469}, {117, 979}, {118, 407}, {119, 553}, {120, 59}, {121, 279}, {122, 31}, {126, 68},
   };

   /// The fixed Huffman code of strings. Both ends of a connection must build the very same tree,
   /// so the construction (tie-breaking included) must never change.
   class HuffmanCode
   {
   public:
      struct Leaf
      {
         U32 weight;
         U8 numBits;
         U8 symbol;
         U32 code;
      };
      struct Node
      {
         U32 weight;
         S16 child0; ///< >= 0: an interior node; -(s + 1): the leaf of symbol s
         S16 child1;
      };

      Leaf leaves[256];
      Vector<Node> nodes;

      HuffmanCode()
      {
         // Bytes missing from the table keep weight 1, so all 256 symbols get a leaf and any byte
         // can be coded.
         for (U32 s = 0; s < 256; s++)
            leaves[s] = Leaf{1, 0, U8(s), 0};
         for (const ByteFrequency& f : kFrequencies)
            leaves[f.byte].weight = U32(f.count) + 1;

         // Decoding starts at node 0, so that slot is kept free while the tree grows. Joined nodes
         // take the indices from 1 up, and the last one, the real root, is copied here at the end.
         nodes.push_back(Node{0, 0, 0}); // the root's place
         S16 list[256];
         U32 listSize = 256;
         for (S16 s = 0; s < 256; s++)
            list[s] = S16(-(s + 1));

         while (listSize > 1)
         {
            // The two smallest weights; an entry equal to the smallest can still be the second.
            U32 a = 0, b = 0;
            U32 weightA = U32_MAX, weightB = U32_MAX;
            for (U32 i = 0; i < listSize; i++)
            {
               const U32 w = weightOf(list[i]);
               if (w < weightA)
               {
                  // The former smallest becomes the second smallest. Weights 5, 3, 3 end with a =
                  // 1 and b = 2; the strict comparisons make the earlier entry win a tie, which is
                  // part of the fixed construction.
                  b = a;
                  weightB = weightA;
                  a = i;
                  weightA = w;
               }
               else if (w < weightB)
               {
                  b = i;
                  weightB = w;
               }
            }
            const S16 joined = S16(nodes.size());
            nodes.push_back(Node{weightA + weightB, list[a], list[b]});
            // The joined node takes the lower slot and the last entry fills the higher one. With
            // five entries and picks 3 and 1, slot 1 gets the joined node, slot 3 gets entry 4,
            // and four remain. The resulting order settles later ties, so it must stay as it is.
            const U32 low = std::min(a, b), high = std::max(a, b);
            list[low] = joined;
            if (high != listSize - 1)
               list[high] = list[listSize - 1];
            listSize--;
         }
         nodes[0] = nodes[U32(list[0])];
         assignCodes(0, 0, 0);
      }

   private:
      U32 weightOf(S16 entry) const { return entry >= 0 ? nodes[U32(entry)].weight : leaves[-(entry + 1)].weight; }

      // Walks down from the root, setting bit number depth for a step to child1 and leaving it
      // clear for child0. The first step is thus the lowest bit, which writeBits sends first and
      // readHuffman tests first. The code is held in 32 bits, so no leaf may lie deeper than that.
      void assignCodes(S16 entry, U32 code, U32 depth)
      {
         if (entry < 0)
         {
            Leaf& leaf = leaves[-(entry + 1)];
            leaf.code = code;
            leaf.numBits = U8(depth);
            return;
         }
         const Node node = nodes[U32(entry)];
         assignCodes(node.child0, code, depth + 1);
         assignCodes(node.child1, code | (1u << depth), depth + 1);
      }
   };

   const HuffmanCode& huffmanCode()
   {
      // Built on first use and then shared by the streams for reading only.
      static const HuffmanCode code;
      return code;
   }

   U8 gPacketBuffer[BitStream::MaxPacketDataSize];
}

// ---- BitStream ----------------------------------------------------------------------------------

void BitStream::setBuffer(void* buffer, U32 size, S32 maxWriteSize)
{
   // Rewinds the stream onto a new buffer and clears the error. Reading may go up to size, while
   // writing has its own limit; a negative maxWriteSize makes both equal, so 100 bytes give 800
   // bits each way.
   mDataPtr = static_cast<U8*>(buffer);
   mBufSize = size;
   mBitNum = 0;
   mReadLimit = S32(size * 8);
   mWriteLimit = S32((maxWriteSize < 0 ? size : U32(maxWriteSize)) * 8);
   mError = false;
   mPacketState = 0;
   setStatus(Ok);
}

bool BitStream::readBytes(U32 size, void* destination)
{
   // Counted in 64 bits so that a huge size cannot overflow past the check. On failure neither the
   // position nor the destination changes.
   if (S64(mBitNum) + S64(size) * 8 > mReadLimit)
   {
      mError = true;
      return false;
   }
   readBits(S32(size * 8), destination);
   return true;
}

bool BitStream::writeBytes(U32 size, const void* source)
{
   // The bit count must fit a signed 32-bit number, which caps one write at 268435455 bytes.
   if (size > U32(S32_MAX) / 8)
   {
      mError = true;
      return false;
   }
   // Through the virtual writeBits, so that a growing stream makes room first.
   const S32 start = mBitNum;
   writeBits(S32(size * 8), source);
   return mBitNum - start == S32(size * 8);
}

bool BitStream::setPosition(U32 position)
{
   mBitNum = S32(position * 8);
   return true;
}

// Writes the whole request or nothing: past the limit it sets mError and leaves buffer and
// position alone. On a byte boundary whole bytes are copied at once: 12 bits copy one byte and put
// the low 4 bits of the next. Elsewhere the source goes out in pieces of up to 8 bits.
void BitStream::writeBits(S32 bitCount, const void* source)
{
   if (bitCount <= 0)
      return;
   if (S64(mBitNum) + bitCount > mWriteLimit)
   {
      mError = true;
      return;
   }
   const U8* src = static_cast<const U8*>(source);
   U32 pos = U32(mBitNum);
   if ((pos & 7) == 0)
   {
      std::memcpy(mDataPtr + (pos >> 3), src, U32(bitCount) >> 3);
      if (bitCount & 7)
         putBits(mDataPtr, pos + (U32(bitCount) & ~7u), src[bitCount >> 3], U32(bitCount) & 7);
   }
   else
   {
      U32 left = U32(bitCount);
      for (U32 i = 0; left > 0; i++)
      {
         const U32 n = std::min(left, 8u);
         putBits(mDataPtr, pos, src[i], n);
         pos += n;
         left -= n;
      }
   }
   mBitNum += bitCount;
   clearAbove(mDataPtr, U32(mBitNum));
}

// Mirrors writeBits. In a partly filled last byte the unused upper bits become zero, but
// destination bytes beyond it are not touched, nor is any byte when the read fails.
void BitStream::readBits(S32 bitCount, void* destination)
{
   if (bitCount <= 0)
      return;
   if (S64(mBitNum) + bitCount > mReadLimit)
   {
      mError = true;
      return;
   }
   U8* dst = static_cast<U8*>(destination);
   U32 pos = U32(mBitNum);
   if ((pos & 7) == 0)
   {
      std::memcpy(dst, mDataPtr + (pos >> 3), U32(bitCount) >> 3);
      if (bitCount & 7)
         dst[bitCount >> 3] = U8(getBits(mDataPtr, pos + (U32(bitCount) & ~7u), U32(bitCount) & 7));
   }
   else
   {
      U32 left = U32(bitCount);
      for (U32 i = 0; left > 0; i++)
      {
         const U32 n = std::min(left, 8u);
         dst[i] = U8(getBits(mDataPtr, pos, n));
         pos += n;
         left -= n;
      }
   }
   mBitNum += bitCount;
}

// Returns the flag it wrote, so a caller can write it and branch on it in one step, as writeString
// does. Without room it returns false, and the caller then skips the optional part too.
bool BitStream::writeFlag(bool flag)
{
   if (mBitNum + 1 > mWriteLimit)
   {
      mError = true;
      return false;
   }
   const U32 mask = 1u << (mBitNum & 7);
   U8& byte = mDataPtr[mBitNum >> 3];
   // The bit and everything above it in its byte: the bits past the position are padding.
   byte = flag ? U8((byte & (mask - 1u)) | mask) : U8(byte & (mask - 1u));
   mBitNum++;
   return flag;
}

// Past the end it returns false as well as setting mError, so a false result alone does not prove
// that a flag was read.
bool BitStream::readFlag()
{
   if (mBitNum + 1 > mReadLimit)
   {
      mError = true;
      return false;
   }
   const bool flag = (mDataPtr[mBitNum >> 3] >> (mBitNum & 7)) & 1;
   mBitNum++;
   return flag;
}

void BitStream::writeInt(S32 value, S32 bitCount)
{
   const U32 bits = U32(value);
   writeBits(bitCount, &bits);
}

S32 BitStream::readInt(S32 bitCount)
{
   if (bitCount <= 0)
      return 0;
   // Starting from zero matters because a short read fills just the low bytes, and a failed one
   // fills none. There is no sign extension: -1 written in 8 bits comes back as 255.
   U32 value = 0;
   readBits(std::min(bitCount, 32), &value);
   if (bitCount < 32)
      value &= (1u << bitCount) - 1u;
   return S32(value);
}

// Counts the values in the range and rounds up to a power of two: 0 to 5 has 6 values, rounded to
// 8, so 3 bits.
S32 BitStream::bitsForRange(S32 min, S32 max)
{
   return floorLog2(nextPowerOfTwo(U32(max) - U32(min) + 1u));
}

void BitStream::writeIntInRange(S32 value, S32 min, S32 max)
{
   // Stores the distance from min, so negative ranges work: 3 in the range -2 to 3 is written as 5
   // in 3 bits. The reader must use the same min and max.
   writeInt(S32(U32(value) - U32(min)), bitsForRange(min, max));
}

S32 BitStream::readIntInRange(S32 min, S32 max)
{
   return S32(U32(min) + U32(readInt(bitsForRange(min, max))));
}

void BitStream::writeFloat(F32 f, S32 bitCount)
{
   const F32 max = F32((1u << bitCount) - 1u);
   writeInt(S32(f * max), bitCount);
}

F32 BitStream::readFloat(S32 bitCount)
{
   const F32 max = F32((1u << bitCount) - 1u);
   return F32(readInt(bitCount)) / max;
}

// Maps -1 to 1 onto 0 to 1 before scaling. Zero in 8 bits is stored as 127 and read back as about
// -0.004, so do not expect an exact zero.
void BitStream::writeSignedFloat(F32 f, S32 bitCount)
{
   const F32 max = F32((1u << bitCount) - 1u);
   writeInt(S32((f + 1.0f) * 0.5f * max), bitCount);
}

F32 BitStream::readSignedFloat(S32 bitCount)
{
   const F32 max = F32((1u << bitCount) - 1u);
   return F32(readInt(bitCount)) * 2.0f / max - 1.0f;
}

// Sends a direction as two angles scaled to -1 to 1, in 2 * bitCount + 1 bits. The angle around z
// covers a full circle, twice the span of the elevation, and so gets the extra bit. Length is not
// sent: readUnitVector rebuilds a vector of length one.
void BitStream::writeUnitVector(const Point3F& v, S32 bitCount)
{
   const F32 phi = F32(std::atan2(v.x, v.y) / kPi);
   const F32 theta = F32(std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) / (kPi / 2.0));
   writeSignedFloat(phi, bitCount + 1);
   writeSignedFloat(theta, bitCount);
}

void BitStream::readUnitVector(Point3F* v, S32 bitCount)
{
   const F32 phi = F32(readSignedFloat(bitCount + 1) * kPi);
   const F32 theta = F32(readSignedFloat(bitCount) * (kPi / 2.0));
   const F32 cosTheta = std::cos(theta);
   v->set(std::sin(phi) * cosTheta, std::cos(phi) * cosTheta, std::sin(theta));
}

// ---- strings ------------------------------------------------------------------------------------

void BitStream::writeString(const char* string, S32 maxLength)
{
   if (!string)
      string = "";
   U32 limit = U32(std::clamp(maxLength, S32(0), S32(MaxStringLength)));
   if (mStringBuffer)
   {
      // Compares with the previous string before the buffer is overwritten with this one. After
      // player/one, the string player/two shares 7 characters, so the flag, the number 7 and the
      // coded rest two are written. Reader and writer must both have a string buffer or both have
      // none, since the flag exists only with one.
      U32 common = 0;
      while (common < limit && string[common] && string[common] == mStringBuffer[common])
         common++;
      const U32 length = U32(strnlen(string, limit));
      std::memcpy(mStringBuffer, string, length);
      mStringBuffer[length] = 0;
      // A shared prefix costs nine bits, so it pays only from three bytes on.
      if (writeFlag(common > 2))
      {
         writeInt(S32(common), 8);
         string += common;
         limit -= common;
      }
   }
   writeHuffman(string, limit);
}

void BitStream::readString(char buffer[256])
{
   if (mStringBuffer)
   {
      if (readFlag())
      {
         const U32 prefix = U32(readInt(8));
         // The prefix and the rest come from the network: together they must fit the buffer.
         if (prefix > MaxStringLength)
         {
            mError = true;
            buffer[0] = 0;
            return;
         }
         // Decodes the rest straight after the kept prefix, so mStringBuffer holds the complete
         // string, ready for the next call, before it is copied out.
         readHuffman(mStringBuffer + prefix, MaxStringLength - prefix);
         if (mError)
         {
            buffer[0] = 0;
            return;
         }
         std::strcpy(buffer, mStringBuffer);
         return;
      }
   }
   readHuffman(buffer, MaxStringLength);
   if (mError)
      buffer[0] = 0;
   else if (mStringBuffer)
      std::strcpy(mStringBuffer, buffer);
}

// Writes a flag, a length of 8 bits counted in characters, then the coded or the plain bytes,
// whichever is shorter. A tie goes to the plain form, so an empty string takes the same nine bits
// as a null one.
void BitStream::writeHuffman(const char* string, U32 maxLength)
{
   if (!string)
   {
      writeFlag(false);
      writeInt(0, 8);
      return;
   }
   const U32 length = U32(strnlen(string, maxLength));
   const HuffmanCode& code = huffmanCode();
   U32 codedBits = 0;
   for (U32 i = 0; i < length; i++)
      codedBits += code.leaves[U8(string[i])].numBits;

   if (codedBits < length * 8)
   {
      writeFlag(true);
      writeInt(S32(length), 8);
      for (U32 i = 0; i < length; i++)
      {
         const HuffmanCode::Leaf& leaf = code.leaves[U8(string[i])];
         writeBits(leaf.numBits, &leaf.code);
      }
   }
   else
   {
      writeFlag(false);
      writeInt(S32(length), 8);
      writeBytes(length, string);
   }
}

// The room leaves out the terminator, so the buffer needs one byte more. The length comes from the
// stream and is checked before anything is stored. On an error the buffer may lack a terminator,
// which is why readString empties its result.
void BitStream::readHuffman(char* buffer, U32 room)
{
   const bool coded = readFlag();
   const U32 length = U32(readInt(8));
   if (length > room)
   {
      mError = true;
      return;
   }
   if (!coded)
   {
      if (readBytes(length, buffer))
         buffer[length] = 0;
      return;
   }
   const HuffmanCode& code = huffmanCode();
   U32 i = 0;
   for (; i < length; i++)
   {
      S16 entry = 0;
      // Follows one bit per step from the root until a negative entry marks a leaf. If the data
      // runs out, readFlag keeps returning false, so the walk still ends at a leaf and the error
      // is seen right after.
      while (entry >= 0)
      {
         const HuffmanCode::Node& node = code.nodes[U32(entry)];
         entry = readFlag() ? node.child1 : node.child0;
      }
      if (mError)
         return;
      buffer[i] = char(-(entry + 1));
   }
   buffer[i] = 0;
}

// Each call rewinds the one shared stream over the one shared buffer, so finish with a packet
// before asking for the next.
BitStream* BitStream::getGlobalPacketStream(U32 writeSize)
{
   static BitStream packetStream(gPacketBuffer, MaxPacketDataSize);
   packetStream.setBuffer(gPacketBuffer, writeSize ? writeSize : U32(MaxPacketDataSize), MaxPacketDataSize);
   return &packetStream;
}

// ---- ResizeBitStream ----------------------------------------------------------------------------

ResizeBitStream::ResizeBitStream(U32 minSpace, U32 initialSize) : mMinSpace(minSpace)
{
   // Without an initial size the buffer starts at twice the minimum space. The stream owns it, and
   // the destructor frees it.
   const U32 size = initialSize ? initialSize : minSpace * 2;
   setBuffer(Memory::realloc(nullptr, size), size);
}

ResizeBitStream::~ResizeBitStream()
{
   Memory::free(mDataPtr);
}

void ResizeBitStream::resizeBuffer(U32 newSize)
{
   // The data may move, so pointers into the old buffer must not be used afterwards. The bit
   // position is kept, and both limits now cover the whole new size.
   mDataPtr = static_cast<U8*>(Memory::realloc(mDataPtr, newSize));
   mBufSize = newSize;
   mReadLimit = mWriteLimit = S32(newSize * 8);
}

void ResizeBitStream::ensureSpace()
{
   // With a minimum of 100 bytes, position 150 and a buffer of 200, 200 is below 250, so it grows
   // to 150 + 200 = 350.
   if (mBufSize < getPosition() + mMinSpace)
      resizeBuffer(getPosition() + mMinSpace * 2);
}

// ---- InfiniteBitStream --------------------------------------------------------------------------

InfiniteBitStream::InfiniteBitStream() : ResizeBitStream(MaxPacketDataSize) {}

// Keeps the minimum space free beyond the bytes about to be written, and grows just to that size.
void InfiniteBitStream::validate(U32 extraBytes)
{
   const U32 needed = getPosition() + mMinSpace + extraBytes;
   if (mBufSize < needed)
      resizeBuffer(needed);
}

void InfiniteBitStream::writeBits(S32 bitCount, const void* source)
{
   // The added one covers a partial byte: 12 bits ask for 12 / 8 + 1 = 2 bytes. Growing has to
   // come first, since the base class refuses a write past its limit.
   if (bitCount > 0)
      validate(U32(bitCount) / 8 + 1);
   BitStream::writeBits(bitCount, source);
}

bool InfiniteBitStream::writeFlag(bool flag)
{
   // The base writeFlag sets its bit directly instead of going through writeBits, so it needs its
   // own growth check.
   validate(1);
   return BitStream::writeFlag(flag);
}

void InfiniteBitStream::compact()
{
   // The new size depends on the position alone, so a small buffer can also grow here. What was
   // written up to the position is kept.
   resizeBuffer(getPosition() + mMinSpace * 2);
}

bool InfiniteBitStream::writeToStream(Stream& stream)
{
   return stream.write(getPosition(), mDataPtr);
}

U32 InfiniteBitStream::getStreamCRC()
{
   // Covers the same bytes writeToStream sends. The writers clear the padding bits above the
   // position, so leftovers in the last byte do not affect the sum.
   return crc32Update(mDataPtr, getPosition(), 0xFFFFFFFFu);
}

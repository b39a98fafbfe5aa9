/*
 * Decodes and encodes text one character at a time, and builds whole-string conversions and an
 * editable UTF-16 buffer on top of that. The string converters loop over the single-character
 * functions, which report how much input they used so that the loop can advance past bad input
 * too. The allocating converters work in scratch space of worst-case size, then copy the result to
 * an exact block. The buffer keeps its UTF-16 units as the master text; insertions and erasures
 * meet in replaceUnits, which marks the cached UTF-8 stale, and utf8() rebuilds that cache on
 * demand.
 */
#include "core/unicode.h"

#include "core/frameAllocator.h"
#include "platform/profiler.h"

#include <algorithm>
#include <cstring>

namespace
{
   // Sequence length by lead byte: 0 marks a byte that cannot start a sequence.
   constexpr U8 sequenceLength(U8 lead)
   {
      // Five- and six-byte leads get a length although no such character is supported, so the
      // decoder can step over the whole sequence as one character.
      if (lead < 0x80) return 1;
      if (lead < 0xC0) return 0;
      if (lead < 0xE0) return 2;
      if (lead < 0xF0) return 3;
      if (lead < 0xF8) return 4;
      if (lead < 0xFC) return 5;
      if (lead < 0xFE) return 6;
      return 0;
   }

   // Payload bits of the lead byte, indexed by sequence length: a two-byte lead 110xxxxx keeps its
   // low five bits, 0x1F.
   constexpr U8 kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
   // The smallest code point each sequence length may carry; anything below is an overlong form.
   constexpr UTF32 kMinimumForLength[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

   inline bool isContinuation(U8 byte) { return (byte & 0xC0) == 0x80; }
   inline bool isSurrogate(UTF32 c) { return c >= 0xD800 && c <= 0xDFFF; }
   inline bool isHighSurrogate(UTF32 c) { return c >= 0xD800 && c <= 0xDBFF; }
   inline bool isLowSurrogate(UTF32 c) { return c >= 0xDC00 && c <= 0xDFFF; }

   // Without the range check the cast would cut high bits off: 0x10041 would turn into 0x0041, an
   // 'A'.
   inline UTF16 toBMPUnit(UTF32 c) { return (c > 0xFFFF || isSurrogate(c)) ? UTF16(kReplacementChar) : UTF16(c); }

   /// Scratch space for a conversion: from the frame allocator when it has room, else from the
   /// heap, so a text too large for the frame allocator is converted all the same.
   template <typename T>
   class ConversionScratch
   {
   public:
      // The water mark is read before anything is allocated, so restoring it gives back exactly
      // what this object took.
      explicit ConversionScratch(U32 count) : mWaterMark(FrameAllocator::getWaterMark())
      {
         // 64-bit, so a large count cannot wrap to a small byte size and appear to fit.
         const U64 bytes = U64(count) * sizeof(T);
         const U64 free = FrameAllocator::getSize() - mWaterMark;
         // The extra Alignment bytes leave room for padding the allocator may need in front of the
         // block.
         if (FrameAllocator::getBuffer() && bytes + FrameAllocator::Alignment <= free)
            mData = static_cast<T*>(FrameAllocator::alloc(U32(bytes)));
         else
         {
            mHeap.setSize(count);
            mData = mHeap.address();
         }
      }
      // Also releases whatever else was taken from the frame allocator since construction, so
      // scratch objects must end in reverse order of creation.
      ~ConversionScratch() { FrameAllocator::setWaterMark(mWaterMark); }
      // A copy would point at the other object's storage and reset the water mark a second time.
      ConversionScratch(const ConversionScratch&) = delete;
      ConversionScratch& operator=(const ConversionScratch&) = delete;

      T* get() const { return mData; }

   private:
      U32 mWaterMark;
      Vector<T> mHeap;
      T* mData = nullptr;
   };

   inline void setCount(U32* out, U32 count)
   {
      if (out)
         *out = count;
   }
}

UTF32 oneUTF8toUTF32(const UTF8* text, U32* bytesRead)
{
   // Read as unsigned: as a signed char, a lead such as 0xC3 would be negative and pass for ASCII.
   const U8* bytes = reinterpret_cast<const U8*>(text);
   const U8 lead = bytes[0];
   if (lead < 0x80)
   {
      // The terminator counts as one byte used as well, so a caller that loops must test for it
      // before decoding.
      setCount(bytesRead, 1);
      return lead;
   }
   const U32 length = sequenceLength(lead);
   if (length == 0)
   {
      setCount(bytesRead, 1);
      return kReplacementChar;
   }
   // E2 82 AC: the lead gives 0x2, the next byte makes it 0x82, the last 0x20AC, the euro sign.
   UTF32 codePoint = lead & kLeadMask[length];
   for (U32 i = 1; i < length; ++i)
   {
      // The terminator is no continuation byte, so a cut sequence stops here too.
      if (!isContinuation(bytes[i]))
      {
         // Only the lead is used up, so the byte that broke the sequence is decoded again: C3 41
         // gives U+FFFD and then 'A'.
         setCount(bytesRead, 1);
         return kReplacementChar;
      }
      codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
   }
   // C0 AE decodes to 0x2E, below the 0x80 a two-byte form must reach, so it is refused rather
   // than read as '.'.
   if (codePoint < kMinimumForLength[length])
   {
      setCount(bytesRead, 1);
      return kReplacementChar;
   }
   // From here the sequence is well formed, so all of it is used: an unsupported four-byte
   // character becomes one U+FFFD, not four.
   setCount(bytesRead, length);
   if (codePoint > 0xFFFF || isSurrogate(codePoint))
      return kReplacementChar;
   return codePoint;
}

UTF32 oneUTF16toUTF32(const UTF16* units, U32* unitsRead)
{
   const UTF32 first = units[0];
   if (!isSurrogate(first))
   {
      setCount(unitsRead, 1);
      return first;
   }
   // units[1] is read only after a high surrogate, so never past the terminator; a terminator
   // there is no low surrogate and falls through to the lone case.
   if (isHighSurrogate(first) && isLowSurrogate(units[1]))
   {
      // A valid pair, but its character lies beyond the plane the engine supports.
      setCount(unitsRead, 2);
      const UTF32 codePoint = 0x10000 + (((first & 0x3FF) << 10) | (units[1] & 0x3FF));
      return codePoint > 0xFFFF ? kReplacementChar : codePoint;
   }
   setCount(unitsRead, 1);
   return kReplacementChar;
}

U32 oneUTF32toUTF8(UTF32 codePoint, UTF8* out)
{
   // Replacing first bounds the output at three bytes, which the callers' worst-case sizes depend
   // on. No terminator is written.
   if (codePoint > 0xFFFF || isSurrogate(codePoint))
      codePoint = kReplacementChar;
   if (codePoint < 0x80)
   {
      out[0] = UTF8(codePoint);
      return 1;
   }
   if (codePoint < 0x800)
   {
      out[0] = UTF8(0xC0 | (codePoint >> 6));
      out[1] = UTF8(0x80 | (codePoint & 0x3F));
      return 2;
   }
   out[0] = UTF8(0xE0 | (codePoint >> 12));
   out[1] = UTF8(0x80 | ((codePoint >> 6) & 0x3F));
   out[2] = UTF8(0x80 | (codePoint & 0x3F));
   return 3;
}

U32 convertUTF8toUTF16(const UTF8* text, UTF16* out, U32 length)
{
   PROFILE_SCOPE(convertUTF8toUTF16);
   // length - 1 below would wrap for 0.
   if (length == 0)
      return 0;
   U32 written = 0;
   while (*text && written < length)
   {
      U32 used = 1;
      out[written++] = toBMPUnit(oneUTF8toUTF32(text, &used));
      text += used;
   }
   // The loop may fill every unit; the last then gives way to the terminator. With length 4,
   // "abcd" is stored as "abc".
   written = std::min(written, length - 1);
   out[written] = 0;
   return written;
}

U32 convertUTF16toUTF8(const UTF16* text, UTF8* out, U32 length)
{
   PROFILE_SCOPE(convertUTF16toUTF8);
   if (length == 0)
      return 0;
   // The test below reserves three bytes whatever the character needs, so a length of 4 takes one
   // character even when it is ASCII. Callers wanting the whole text must pass three bytes per
   // unit plus one.
   U32 written = 0;
   // Only while a whole three-byte character still fits in front of the terminator.
   while (*text && written + 3 < length)
   {
      U32 used = 1;
      const UTF32 codePoint = oneUTF16toUTF32(text, &used);
      text += used;
      written += oneUTF32toUTF8(codePoint, out + written);
   }
   written = std::min(written, length - 1);
   out[written] = 0;
   return written;
}

UTF16* convertUTF8toUTF16(const UTF8* text)
{
   PROFILE_SCOPE(convertUTF8toUTF16_create);
   // Each byte gives at most one unit.
   const U32 worst = U32(std::strlen(text)) + 1;
   ConversionScratch<UTF16> scratch(worst);
   const U32 count = convertUTF8toUTF16(text, scratch.get(), worst);
   // count leaves out the terminator, which the scratch text has and the copy takes along.
   UTF16* result = new UTF16[count + 1];
   std::memcpy(result, scratch.get(), (count + 1) * sizeof(UTF16));
   return result;
}

UTF8* convertUTF16toUTF8(const UTF16* text)
{
   PROFILE_SCOPE(convertUTF16toUTF8_create);
   // Each unit gives at most three bytes.
   const U32 worst = Str::length(text) * 3 + 1;
   ConversionScratch<UTF8> scratch(worst);
   const U32 count = convertUTF16toUTF8(text, scratch.get(), worst);
   UTF8* result = new UTF8[count + 1];
   std::memcpy(result, scratch.get(), count + 1);
   return result;
}

const UTF8* skipUTF8Chars(const UTF8* text, U32 count)
{
   while (*text && count)
   {
      // Counting falls on lead bytes, so the loop ends just behind the last lead and the loop
      // below passes the rest of that character.
      if (!isContinuation(U8(*text)))
         --count;
      ++text;
   }
   // Land on the next character's lead byte, not inside the one just passed.
   while (*text && isContinuation(U8(*text)))
      ++text;
   return text;
}

namespace Str
{
U32 length(const UTF16* text)
{
   U32 count = 0;
   while (text[count])
      ++count;
   return count;
}
}

WideStringBuffer::WideStringBuffer()
{
   // The units always end in a terminator; length() subtracts it from the size and would wrap on
   // an empty vector.
   mUnits.push_back(0);
}

// The UTF-8 cache is not copied: mDirty starts true, so the copy builds its own on first use.
WideStringBuffer::WideStringBuffer(const WideStringBuffer& other) : mUnits(other.mUnits) {}

WideStringBuffer::WideStringBuffer(const UTF16* text) : WideStringBuffer()
{
   set(text);
}

WideStringBuffer::WideStringBuffer(const UTF8* text) : WideStringBuffer()
{
   set(text);
}

WideStringBuffer& WideStringBuffer::operator=(const WideStringBuffer& other)
{
   if (this != &other)
      set(other);
   return *this;
}

// The units passed in must not lie in mUnits, since the storage can move and the tail shifts
// before they are read. Callers copy first where that could happen.
void WideStringBuffer::replaceUnits(U32 index, U32 removeCount, const UTF16* units, U32 count)
{
   const U32 oldLength = length();
   index = std::min(index, oldLength);
   // Needs the clamped index, or the subtraction could wrap.
   removeCount = std::min(removeCount, oldLength - index);
   // In "hello", removing 2 units at 1 leaves a tail of 5 + 1 - 1 - 2 = 3: 'l', 'o' and the
   // terminator.
   const U32 tail = oldLength + 1 - index - removeCount; // units after the range, terminator included
   if (count > removeCount)
   {
      // Growing comes before the move, to make room for the shifted tail; when shrinking, the move
      // comes first, as setSize would drop units still needed.
      mUnits.setSize(mUnits.size() + (count - removeCount));
      std::memmove(&mUnits[index + count], &mUnits[index + removeCount], tail * sizeof(UTF16));
   }
   else if (count < removeCount)
   {
      std::memmove(&mUnits[index + count], &mUnits[index + removeCount], tail * sizeof(UTF16));
      mUnits.setSize(mUnits.size() - (removeCount - count));
   }
   if (count)
      std::memmove(&mUnits[index], units, count * sizeof(UTF16));
   mDirty = true;
}

void WideStringBuffer::insertUTF8(U32 index, const UTF8* text)
{
   if (!text || !*text)
   {
      // set() has already emptied the units when it gets here with no text, so the cache must be
      // marked stale even though nothing is inserted.
      mDirty = true;
      return;
   }
   const U32 worst = U32(std::strlen(text)) + 1;
   ConversionScratch<UTF16> scratch(worst);
   const U32 count = convertUTF8toUTF16(text, scratch.get(), worst);
   replaceUnits(index, 0, scratch.get(), count);
}

void WideStringBuffer::set(const WideStringBuffer& other)
{
   if (this == &other)
      return;
   mUnits = other.mUnits;
   mDirty = true;
}

void WideStringBuffer::set(const UTF16* text)
{
   mUnits.setSize(1);
   mUnits[0] = 0;
   append(text);
}

void WideStringBuffer::set(const UTF8* text)
{
   mUnits.setSize(1);
   mUnits[0] = 0;
   insertUTF8(0, text);
}

void WideStringBuffer::append(const WideStringBuffer& other)
{
   insert(length(), other);
}

void WideStringBuffer::append(const UTF16* text)
{
   insert(length(), text);
}

void WideStringBuffer::append(const UTF8* text)
{
   insertUTF8(length(), text);
}

void WideStringBuffer::insert(U32 index, const WideStringBuffer& other)
{
   if (this == &other)
   {
      // Inserting "ab" into itself at 1 must give "aabb"; the copy keeps the source intact while
      // the tail shifts.
      const WideStringBuffer copy(other);
      replaceUnits(index, 0, copy.utf16(), copy.length());
      return;
   }
   replaceUnits(index, 0, other.utf16(), other.length());
}

void WideStringBuffer::insert(U32 index, const UTF16* text)
{
   if (!text)
   {
      mDirty = true;
      return;
   }
   // The text may point into this buffer, whose storage can move while it grows.
   Vector<UTF16> copy;
   const U32 count = Str::length(text);
   copy.setSize(count + 1);
   std::memcpy(copy.address(), text, (count + 1) * sizeof(UTF16));
   replaceUnits(index, 0, copy.address(), count);
}

void WideStringBuffer::insert(U32 index, const UTF8* text)
{
   insertUTF8(index, text);
}

void WideStringBuffer::erase(U32 index, U32 count)
{
   // Returning early leaves the cache valid, so a pointer from utf8() survives an erase that
   // removes nothing.
   if (index >= length())
      return;
   replaceUnits(index, count, nullptr, 0);
}

const UTF8* WideStringBuffer::utf8()
{
   if (mDirty)
   {
      // The size includes the terminator, so this is three bytes per unit plus one: "ab" has size
      // 3 and gets 7.
      const U32 capacity = 3 * mUnits.size() - 2;
      mUTF8.setSize(capacity);
      const U32 written = convertUTF16toUTF8(mUnits.address(), mUTF8.address(), capacity);
      // Trims the count to the text and its terminator; setSize keeps the storage for the next
      // rebuild.
      mUTF8.setSize(written + 1);
      mDirty = false;
   }
   return mUTF8.address();
}

void WideStringBuffer::copyToUTF8(UTF8* out, U32 size) const
{
   convertUTF16toUTF8(mUnits.address(), out, size);
}

void WideStringBuffer::copyToUTF16(UTF16* out, U32 size) const
{
   if (size == 0)
      return;
   // A short text brings its own terminator; a longer one is cut by the line below: "hello" into
   // size 3 gives "he".
   const U32 count = std::min(mUnits.size(), size);
   std::memcpy(out, mUnits.address(), count * sizeof(UTF16));
   out[size - 1] = 0;
}

WideStringBuffer WideStringBuffer::slice(U32 index, U32 count) const
{
   WideStringBuffer result;
   if (index >= length() || count == 0)
      return result;
   count = std::min(count, length() - index);
   // result has its own storage and terminator, so only the bare units are handed over.
   result.replaceUnits(0, 0, &mUnits[index], count);
   return result;
}

UTF8* WideStringBuffer::newUTF8Substring(U32 index, U32 count) const
{
   // index and count are UTF-16 units, not UTF-8 bytes; the returned block does not depend on
   // part, which ends here.
   const WideStringBuffer part = slice(index, count);
   return convertUTF16toUTF8(part.utf16());
}

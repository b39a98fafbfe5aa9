/*
 * Keeps a set of small integers as one bit each in 32-bit words, member i at bit i & 31 of word i
 * >> 5. start gives the lowest member and next steps upward, so a loop runs in ascending order
 * until its index reaches MaxSize. write stores the words up to the highest member, and read
 * clears the set first so that omitted words are zero.
 */
#include "ts/tsIntegerSet.h"

#include "core/stream.h"

#include <bit>

void TSIntegerSet::clearAll(U32 upto)
{
   if (upto > MaxSize)
      upto = MaxSize;
   for (U32 i = 0; i < upto; i++)
      clear(i);
   if (upto == MaxSize)
      for (U32& word : bits)
         word = 0;
}

void TSIntegerSet::setAll(U32 upto)
{
   clearAll();
   if (upto > MaxSize)
      upto = MaxSize;
   for (U32 i = 0; i < upto; i++)
      set(i);
}

void TSIntegerSet::overlap(const TSIntegerSet& other)
{
   for (U32 i = 0; i < WordCount; i++)
      bits[i] |= other.bits[i];
}

void TSIntegerSet::difference(const TSIntegerSet& other)
{
   for (U32 i = 0; i < WordCount; i++)
      bits[i] &= ~other.bits[i];
}

// True when at least one member is below upto; with 40, word 0 is checked whole and word 1 through
// its low 8 bits.
bool TSIntegerSet::testAll(U32 upto) const
{
   if (upto > MaxSize)
      upto = MaxSize;
   const U32 whole = upto >> 5;
   for (U32 i = 0; i < whole; i++)
      if (bits[i])
         return true;
   if (upto & 31)
      return (bits[whole] & ((1u << (upto & 31)) - 1)) != 0;
   return false;
}

U32 TSIntegerSet::start() const
{
   for (U32 i = 0; i < WordCount; i++)
      if (bits[i])
         return (i << 5) + U32(std::countr_zero(bits[i]));
   return MaxSize;
}

U32 TSIntegerSet::end() const
{
   for (S32 i = WordCount - 1; i >= 0; i--)
      if (bits[i])
         return (U32(i) << 5) + 32 - U32(std::countl_zero(bits[i]));
   return 0;
}

// Moves past index before searching: with members 3 and 40, it goes from 3 to 40 by way of 32.
void TSIntegerSet::next(U32& index) const
{
   ++index;
   while (index < MaxSize)
   {
      const U32 word = bits[index >> 5] >> (index & 31);
      if (word)
      {
         index += U32(std::countr_zero(word));
         return;
      }
      index = (index | 31) + 1;
   }
}

U32 TSIntegerSet::count() const
{
   U32 total = 0;
   for (U32 word : bits)
      total += U32(std::popcount(word));
   return total;
}

bool TSIntegerSet::operator==(const TSIntegerSet& other) const
{
   for (U32 i = 0; i < WordCount; i++)
      if (bits[i] != other.bits[i])
         return false;
   return true;
}

bool TSIntegerSet::read(Stream& stream)
{
   clearAll();
   U32 ignored = 0, words = 0;
   // A count above WordCount is refused before it can index past bits.
   if (!stream.read(&ignored) || !stream.read(&words) || words > WordCount)
      return false;
   for (U32 i = 0; i < words; i++)
      if (!stream.read(&bits[i]))
         return false;
   return true;
}

void TSIntegerSet::write(Stream& stream) const
{
   // A highest member of 37 makes end 38 and so 2 words; an empty set writes none.
   const U32 words = (end() + 31) >> 5;
   stream.write(U32(0));
   stream.write(words);
   for (U32 i = 0; i < words; i++)
      stream.write(bits[i]);
}

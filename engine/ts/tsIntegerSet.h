#pragma once
// A set of small integers (node, object or decal numbers below 192) as six 32-bit words: which
// nodes or objects a sequence animates in each respect.

#include "platform/types.h"

class Stream;

class TSIntegerSet
{
public:
   enum : U32
   {
      MaxSize = 192,
      WordCount = MaxSize / 32,
   };

   TSIntegerSet() { clearAll(); }

   void clearAll(U32 upto = MaxSize);
   void setAll(U32 upto = MaxSize);
   bool test(U32 index) const { return index < MaxSize && (bits[index >> 5] & (1u << (index & 31))) != 0; }
   void set(U32 index)
   {
      if (index < MaxSize)
         bits[index >> 5] |= 1u << (index & 31);
   }
   void clear(U32 index)
   {
      if (index < MaxSize)
         bits[index >> 5] &= ~(1u << (index & 31));
   }
   /// Union.
   void overlap(const TSIntegerSet& other);
   /// Removes the members of other.
   void difference(const TSIntegerSet& other);
   /// True when some member lies below upto.
   bool testAll(U32 upto = MaxSize) const;
   /// The lowest member, MaxSize when empty.
   U32 start() const;
   /// The highest member plus one, 0 when empty.
   U32 end() const;
   /// Advances index to the next member after it (MaxSize or more when none is left).
   void next(U32& index) const;
   /// How many members.
   U32 count() const;
   bool operator==(const TSIntegerSet& other) const;

   /// A U32 that is ignored, a U32 word count and the words. False for a count above six (a set
   /// that wide cannot exist) or a short stream.
   bool read(Stream& stream);
   void write(Stream& stream) const;

   U32 bits[WordCount];
};

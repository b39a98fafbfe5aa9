#pragma once
// Text conversion between UTF-8 (the engine's own form), UTF-16 (wide-character interfaces and
// text editing) and single UTF-32 code points. Only the Basic Multilingual Plane is supported:
// characters beyond it, encoded surrogates and malformed sequences all become U+FFFD.
//
// Overlong UTF-8 forms (C0 AE for '.', E0 80 AE, ...) are malformed: they decode to U+FFFD, so a
// path check on the decoded text cannot be walked around by spelling '.' or '/' the long way.

#include "core/tVector.h"
#include "platform/types.h"

/// The replacement character for anything that cannot be represented.
constexpr UTF32 kReplacementChar = 0xFFFD;

/// Decodes one character; bytesRead (when given) receives the bytes it used (1 for malformed input).
UTF32 oneUTF8toUTF32(const UTF8* text, U32* bytesRead = nullptr);
/// Decodes one character; unitsRead (when given) receives the units it used.
UTF32 oneUTF16toUTF32(const UTF16* units, U32* unitsRead = nullptr);
/// Encodes one code point into out (room for 3 bytes); returns the byte count.
U32 oneUTF32toUTF8(UTF32 codePoint, UTF8* out);

/// Converts into out (length units with the terminator); returns the units stored.
U32 convertUTF8toUTF16(const UTF8* text, UTF16* out, U32 length);
/// Converts into out (length bytes with the terminator), never splitting a character; returns
/// the bytes stored.
U32 convertUTF16toUTF8(const UTF16* text, UTF8* out, U32 length);
/// An exact-size converted copy made with new[]; the caller frees it with delete[].
UTF16* convertUTF8toUTF16(const UTF8* text);
UTF8* convertUTF16toUTF8(const UTF16* text);

/// Moves past count characters (bytes that are not continuation bytes), stopping at the terminator.
const UTF8* skipUTF8Chars(const UTF8* text, U32 count);

namespace Str
{
   /// Units before the terminator.
   U32 length(const UTF16* text);
}

/// A growable UTF-16 string with a cached UTF-8 copy.
class WideStringBuffer
{
public:
   WideStringBuffer();
   WideStringBuffer(const WideStringBuffer& other);
   explicit WideStringBuffer(const UTF16* text);
   explicit WideStringBuffer(const UTF8* text);
   ~WideStringBuffer() = default;
   WideStringBuffer& operator=(const WideStringBuffer& other);

   void set(const WideStringBuffer& other);
   void set(const UTF16* text);
   void set(const UTF8* text);

   void append(const WideStringBuffer& other);
   void append(const UTF16* text);
   void append(const UTF8* text);

   /// At or past the end this appends.
   void insert(U32 index, const WideStringBuffer& other);
   void insert(U32 index, const UTF16* text);
   void insert(U32 index, const UTF8* text);

   /// Removes up to count units from index; a range past the end is cut to the text.
   void erase(U32 index, U32 count);

   UTF16 at(U32 index) const { return mUnits[index]; }
   /// Units without the terminator.
   U32 length() const { return mUnits.size() - 1; }
   /// The text with its terminator.
   const UTF16* utf16() const { return mUnits.address(); }

   /// The UTF-8 form, owned by the buffer and valid until the next change.
   const UTF8* utf8();
   /// Converts into the caller's buffer (size bytes with the terminator).
   void copyToUTF8(UTF8* out, U32 size) const;
   /// Copies at most size - 1 units and terminates; nothing for size 0.
   void copyToUTF16(UTF16* out, U32 size) const;

   /// The units from index, at most count of them; empty at or past the end, or for count 0.
   WideStringBuffer slice(U32 index, U32 count) const;
   /// The UTF-8 form of slice(index, count), made with new[]; the caller frees it with delete[].
   UTF8* newUTF8Substring(U32 index, U32 count) const;

private:
   void replaceUnits(U32 index, U32 removeCount, const UTF16* units, U32 count);
   void insertUTF8(U32 index, const UTF8* text);

   Vector<UTF16> mUnits;
   Vector<UTF8> mUTF8;
   bool mDirty = true;
};

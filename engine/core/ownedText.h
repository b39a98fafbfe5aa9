#pragma once
// A text its object owns and replaces in place, for values made at run time that the string table
// would keep until exit: a control showing a score through its `text` field is given a new text
// every frame, and every one of them interned is memory never given back.
//
// It is laid out as a `const char*` first, so a `TypeString` or `TypeCaseString` field can name it
// by its offset and read it as it reads an interned pointer. Such a field is a protected one whose
// setter stores the value here and answers false (`setOwnedTextField`), so the console type never
// writes an interned pointer over it:
//
//    addProtectedField("text", TypeCaseString, Offset(mLabel, MyControl),
//                      &setOwnedTextField<MyControl, &MyControl::mLabel>);
//
// Unlike an interned text, two equal values are not the same pointer: compare them by content.

#include "platform/types.h"

#include <cstring>
#include <type_traits>

class OwnedText
{
public:
   OwnedText() = default;
   explicit OwnedText(const char* text) { assign(text); }
   ~OwnedText();
   OwnedText(const OwnedText&) = delete;
   OwnedText& operator=(const OwnedText&) = delete;

   /// Stores a copy of text (null stores ""). The buffer is reused when the text fits, so a
   /// value replaced every frame costs no allocation once it has found its size; a buffer far
   /// larger than the new text is given back. text may point into the current value.
   void assign(const char* text);

   const char* c_str() const { return mText; }
   operator const char*() const { return mText; }
   bool isEmpty() const { return mText[0] == 0; }
   /// Bytes held for the text, terminator included (0 while nothing was ever stored).
   U32 getCapacity() const { return mCapacity; }

private:
   /// Capacities grow in steps of this many bytes, so a text that lengthens by a digit now and
   /// then keeps its buffer.
   static constexpr U32 CapacityStep = 32;
   /// A buffer this many times the new text's need (and above one step) is given back.
   static constexpr U32 ShrinkFactor = 4;

   // First member: fields read it as their `const char*`.
   const char* mText = "";
   char* mBuffer = nullptr;
   U32 mCapacity = 0;
};

static_assert(std::is_standard_layout_v<OwnedText>, "fields read an OwnedText through its first member");

inline OwnedText::~OwnedText()
{
   delete[] mBuffer;
}

inline void OwnedText::assign(const char* text)
{
   if (!text)
      text = "";
   const std::size_t length = std::strlen(text);
   if (length == 0)
   {
      mText = "";
      return;
   }
   const std::size_t need = length + 1;
   const bool fits = need <= mCapacity;
   const bool wasteful = mCapacity > CapacityStep && need * ShrinkFactor < mCapacity;
   if (fits && !wasteful)
   {
      // May overlap when text is part of the current value.
      std::memmove(mBuffer, text, need);
      mText = mBuffer;
      return;
   }
   const U32 capacity = U32((need + CapacityStep - 1) / CapacityStep * CapacityStep);
   char* buffer = new char[capacity];
   std::memcpy(buffer, text, need);
   delete[] mBuffer;
   mBuffer = buffer;
   mCapacity = capacity;
   mText = mBuffer;
}

/// The setter of a protected text field stored in an `OwnedText` member: keeps the value in the
/// member and answers false, so the field's console type does not intern it.
template <class Class, OwnedText Class::*member>
bool setOwnedTextField(void* object, const char* data)
{
   (static_cast<Class*>(object)->*member).assign(data);
   return false;
}

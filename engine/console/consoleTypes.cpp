/*
 * Converts native values to and from script text, and keeps the registry through which their types
 * are found by number. Constructing a type object links it into a list and gives it the next id;
 * initialize later turns that list into the table getType reads, so it has to run once the types
 * exist. A getter receives a pointer to the stored value and returns text: a stored pointer, a
 * literal, an enum label or a console return buffer. A setter receives argc and argv, where a
 * single argument holds the whole value as text and several arguments are the separate elements of
 * a list or colour.
 */
#include "console/consoleTypes.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/color.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "core/tVector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

//------------------------------------------------------------------------------------------------
// The registry

namespace
{
// The head and the count start from constants, so they are ready before any type object is
// constructed during static initialisation.
ConsoleBaseType* gTypeListHead = nullptr;
S32 gTypeCount = 0;
// Indexed by type id and empty until initialize runs. The pointers are borrowed from the list.
std::vector<ConsoleBaseType*> gTypeTable;

/// The C library's atoi with a defined result for texts out of range: the low 32 bits.
S32 textToInt(const char* text)
{
   // For example "4294967301", which is 2^32 + 5, gives 5. A text that does not start with a
   // number gives 0.
   return S32(std::strtoll(text, nullptr, 10));
}

// Declared apart from the definition to carry the format check; 2 and 3 are the positions of the
// format and of its first argument.
char* formatBuffer(U32 size, const char* format, ...) CONSOLE_PRINTF_FORMAT(2, 3);
// A result that does not fit is cut to size - 1 characters and still terminated. The memory comes
// from the console's return buffer, so nothing here frees it.
char* formatBuffer(U32 size, const char* format, ...)
{
   char* buffer = Con::allocReturnBuffer(size);
   va_list arguments;
   va_start(arguments, format);
   std::vsnprintf(buffer, size, format, arguments);
   va_end(arguments);
   return buffer;
}
} // namespace

// The old head is saved in mNext before the body replaces it. Ids count up from 0 in construction
// order, so a type's id may change when other types are added and should be taken from typeIdOut,
// not written down as a number.
ConsoleBaseType::ConsoleBaseType(S32 elementSize, S32* typeIdOut, const char* typeName)
   : mNext(gTypeListHead), mTypeId(gTypeCount++), mElementSize(elementSize), mTypeName(typeName)
{
   gTypeListHead = this;
   *typeIdOut = mTypeId;
}

ConsoleBaseType* ConsoleBaseType::getListHead()
{
   return gTypeListHead;
}

S32 ConsoleBaseType::getTypeCount()
{
   return gTypeCount;
}

void ConsoleBaseType::initialize()
{
   // Assigning afresh allows a repeated call to pick up types constructed since the last one. The
   // extra slot stays null: with 3 types, ids 0 to 2 are filled and getType(3) finds null.
   gTypeTable.assign(size_t(gTypeCount) + 1, nullptr);
   for (ConsoleBaseType* type = gTypeListHead; type; type = type->mNext)
      gTypeTable[size_t(type->mTypeId)] = type;
}

ConsoleBaseType* ConsoleBaseType::getType(S32 typeId)
{
   // Before initialize the table is empty, so every id ends here and yields null.
   if (typeId < 0 || size_t(typeId) >= gTypeTable.size())
      return nullptr;
   return gTypeTable[size_t(typeId)];
}

//------------------------------------------------------------------------------------------------
// Texts

IMPLEMENT_CONSOLE_TYPE(TypeString, const char*, "string")
CONSOLE_TYPE_GET(TypeString)
{
   return *static_cast<const char**>(dataPtr);
}
CONSOLE_TYPE_SET(TypeString)
{
   // The field gets the string table's pointer rather than argv[0], so it does not depend on how
   // long the argument's buffer lives.
   if (argc == 1)
      *static_cast<const char**>(dataPtr) = StringTable->insert(argv[0]);
   else
      Con::print("(TypeString) Cannot set multiple args to a single string.");
}

IMPLEMENT_CONSOLE_TYPE(TypeCaseString, const char*, "caseString")
CONSOLE_TYPE_GET(TypeCaseString)
{
   return *static_cast<const char**>(dataPtr);
}
CONSOLE_TYPE_SET(TypeCaseString)
{
   // Differs from TypeString in the second argument given to the string table.
   if (argc == 1)
      *static_cast<const char**>(dataPtr) = StringTable->insert(argv[0], true);
   else
      Con::print("(TypeCaseString) Cannot set multiple args to a single string.");
}

//------------------------------------------------------------------------------------------------
// File names: stored expanded; an illegal name keeps the old value.

IMPLEMENT_CONSOLE_TYPE_CUSTOM(TypeFilename, const char*, "filename")
const char* prepareText(const char* text, char* buffer, U32 bufferSize) override
{
   // The result is either buffer or the caller's own text, so callers must use the returned
   // pointer and not assume that buffer was filled.
   if (Con::expandFilename(buffer, bufferSize, text))
      return buffer;
   Con::warn("(TypeFilename) illegal filename detected: %s", text);
   return text;
}
END_CONSOLE_TYPE(TypeFilename)
CONSOLE_TYPE_GET(TypeFilename)
{
   return *static_cast<const char**>(dataPtr);
}
CONSOLE_TYPE_SET(TypeFilename)
{
   if (argc != 1)
   {
      Con::print("(TypeFilename) Cannot set multiple args to a single filename.");
      return;
   }
   // Expansion goes into a local buffer first, so the field is written only once the name has
   // proved legal.
   char expanded[1024];
   if (!Con::expandFilename(expanded, sizeof(expanded), argv[0]))
   {
      Con::warn("(TypeFilename) illegal filename detected: %s", argv[0]);
      return;
   }
   *static_cast<const char**>(dataPtr) = StringTable->insert(expanded);
}

//------------------------------------------------------------------------------------------------
// Numbers

IMPLEMENT_CONSOLE_TYPE(TypeS8, U8, "char")
CONSOLE_TYPE_GET(TypeS8)
{
   // The element is an unsigned byte, so values read back as 0 to 255: setting "-1" stores 255,
   // and "300" stores 300 - 256 = 44.
   return formatBuffer(256, "%d", S32(*static_cast<const U8*>(dataPtr)));
}
CONSOLE_TYPE_SET(TypeS8)
{
   if (argc == 1)
      *static_cast<U8*>(dataPtr) = U8(textToInt(argv[0]));
   else
      Con::print("(TypeU8) Cannot set multiple args to a single S32.");
}

IMPLEMENT_CONSOLE_TYPE(TypeS32, S32, "int")
CONSOLE_TYPE_GET(TypeS32)
{
   return formatBuffer(256, "%d", *static_cast<const S32*>(dataPtr));
}
CONSOLE_TYPE_SET(TypeS32)
{
   if (argc == 1)
      *static_cast<S32*>(dataPtr) = textToInt(argv[0]);
   else
      Con::print("(TypeS32) Cannot set multiple args to a single S32.");
}

IMPLEMENT_CONSOLE_TYPE(TypeF32, F32, "float")
CONSOLE_TYPE_GET(TypeF32)
{
   // "%g" keeps six significant digits, so 1234567 reads as "1.23457e+06" and setting that text
   // again gives 1234570.
   return formatBuffer(256, "%g", double(*static_cast<const F32*>(dataPtr)));
}
CONSOLE_TYPE_SET(TypeF32)
{
   if (argc == 1)
      *static_cast<F32*>(dataPtr) = F32(std::atof(argv[0]));
   else
      Con::print("(TypeF32) Cannot set multiple args to a single F32.");
}

IMPLEMENT_CONSOLE_TYPE(TypeBool, bool, "bool")
CONSOLE_TYPE_GET(TypeBool)
{
   return *static_cast<const bool*>(dataPtr) ? "1" : "0";
}
CONSOLE_TYPE_SET(TypeBool)
{
   if (argc == 1)
      *static_cast<bool*>(dataPtr) = Str::toBool(argv[0]);
   else
      Con::print("(TypeBool) Cannot set multiple args to a single bool.");
}

//------------------------------------------------------------------------------------------------
// Enumerations and flags

IMPLEMENT_CONSOLE_TYPE(TypeEnum, S32, "enumval")
CONSOLE_TYPE_GET(TypeEnum)
{
   const S32 value = *static_cast<const S32*>(dataPtr);
   // If several labels share a value, the first in the table is returned. A value without a label,
   // or a field without a table, reads as an empty text.
   if (enumTable)
      for (S32 i = 0; i < enumTable->count; i++)
         if (enumTable->entries[i].value == value)
            return enumTable->entries[i].label;
   return "";
}
CONSOLE_TYPE_SET(TypeEnum)
{
   if (argc != 1)
      return;
   // An unknown label or a missing table stores 0 rather than keeping the old value. Labels match
   // in any letter case, while the getter returns the table's spelling.
   S32 value = 0;
   if (enumTable)
   {
      for (S32 i = 0; i < enumTable->count; i++)
      {
         if (Str::compareNoCase(enumTable->entries[i].label, argv[0]) == 0)
         {
            value = enumTable->entries[i].value;
            break;
         }
      }
   }
   *static_cast<S32*>(dataPtr) = value;
}

IMPLEMENT_CONSOLE_TYPE(TypeFlag, U32, "flag")
CONSOLE_TYPE_GET(TypeFlag)
{
   // With a mask of several bits, one set bit is enough to read as "true".
   return (*static_cast<const U32*>(dataPtr) & flag) ? "true" : "false";
}
CONSOLE_TYPE_SET(TypeFlag)
{
   U32& word = *static_cast<U32*>(dataPtr);
   bool on = true;
   if (argc == 1)
      on = Str::toBool(argv[0]);
   else
      Con::print("flag must be true or false");
   // Only the bits of this flag change, so several flag fields can share one word: clearing flag 4
   // in a word of 5 leaves 1.
   if (on)
      word |= flag;
   else
      word &= ~flag;
}

//------------------------------------------------------------------------------------------------
// Lists of numbers

namespace
{
/// Reads the numbers of a blank-separated text: each step reads one number at the current position
/// and moves past the next blank after that number; a word that is no number ends the list. The
/// blank is looked for after the number, not from where the reading began: a leading or doubled
/// blank would otherwise make the same number count twice.
template <typename T, typename Read>
void readNumberList(Vector<T>& out, const char* text, Read read)
{
   // Take "1  2" with two blanks: reading 1 ends at index 1, the blank there moves position to 2,
   // and the next read skips the second blank and takes 2. Searching from position 2 instead would
   // find that blank and read the 2 again from index 3.
   const char* position = text;
   const char* end = text + std::strlen(text);
   while (position < end)
   {
      T value;
      const char* after = position;
      if (!read(position, value, after))
         break;
      // Vector grows in small fixed steps; doubling keeps long lists from being copied over and over.
      if (out.size() == out.capacity())
         out.reserve(out.capacity() < 16 ? 16 : out.capacity() * 2);
      out.push_back(value);
      // Only a blank separates numbers, and whatever follows a number up to the next blank is
      // skipped: "1,2 3" gives 1 and 3.
      const char* blank = std::strchr(after, ' ');
      if (!blank)
         break;
      position = blank + 1;
   }
}

// The readers convert with an end pointer rather than sscanf: sscanf measures the whole remaining
// text on every call, which made long lists take quadratic time. Results match sscanf's "%d"
// (the low 32 bits of the long value) and "%g" conversions.
bool readInt(const char* text, S32& value, const char*& after)
{
   char* end = nullptr;
   const long number = std::strtol(text, &end, 10);
   // strtol leaves end at the start when it converts nothing, and this is what ends the list in
   // readNumberList.
   if (end == text)
      return false;
   value = S32(number);
   after = end;
   return true;
}

bool readFloat(const char* text, F32& value, const char*& after)
{
   char* end = nullptr;
   const F32 number = std::strtof(text, &end);
   if (end == text)
      return false;
   value = number;
   after = end;
   return true;
}

// Any number but 0 counts as true. A word such as "true" is no number and ends the list, whereas
// separate arguments go through Str::toBool.
bool readBool(const char* text, bool& value, const char*& after)
{
   S32 number;
   if (!readInt(text, number, after))
      return false;
   value = number != 0;
   return true;
}

/// Formats each element with format and a blank, dropping the last blank; stops at the buffer end.
template <typename T, typename Format>
const char* formatList(const Vector<T>& list, U32 bufferSize, Format format)
{
   char* buffer = Con::allocReturnBuffer(bufferSize);
   U32 used = 0;
   // Makes the result a valid empty text when the list has no elements.
   buffer[0] = 0;
   for (U32 i = 0; i < list.size(); i++)
   {
      S32 written = format(buffer + used, bufferSize - used, list[i]);
      // snprintf returns the length it needed, so a value as large as the room means the element
      // was cut; the partial text is removed. With 8 bytes and 10, 200, 3000, the first two use 3
      // + 4 characters, the third does not fit in the 1 byte left, and the result is "10 200".
      if (written < 0 || U32(written) >= bufferSize - used)
      {
         buffer[used] = 0;
         break;
      }
      used += U32(written);
   }
   if (used > 0 && buffer[used - 1] == ' ')
      buffer[used - 1] = 0;
   return buffer;
}
} // namespace

IMPLEMENT_CONSOLE_TYPE(TypeS32Vector, Vector<S32>, "intList")
CONSOLE_TYPE_GET(TypeS32Vector)
{
   const Vector<S32>& list = *static_cast<const Vector<S32>*>(dataPtr);
   // An S32 takes at most 11 characters and its blank one more, so 15 per element plus 16 leaves
   // room for the terminator and no element is dropped.
   return formatList(list, list.size() * 15 + 16,
                     [](char* out, U32 room, S32 value) { return std::snprintf(out, room, "%d ", value); });
}
CONSOLE_TYPE_SET(TypeS32Vector)
{
   Vector<S32>& list = *static_cast<Vector<S32>*>(dataPtr);
   // The list is emptied before argc is looked at, so a call without arguments leaves it empty.
   // The two forms treat bad words differently: the single text "4 x 6" stops at x and gives 4,
   // while the three arguments 4, x, 6 give 4, 0, 6.
   list.clear();
   if (argc == 1)
      readNumberList(list, argv[0], readInt);
   else if (argc > 1)
      for (S32 i = 0; i < argc; i++)
         list.push_back(textToInt(argv[i]));
   else
      Con::print("Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"");
}

IMPLEMENT_CONSOLE_TYPE(TypeF32Vector, Vector<F32>, "floatList")
CONSOLE_TYPE_GET(TypeF32Vector)
{
   const Vector<F32>& list = *static_cast<const Vector<F32>*>(dataPtr);
   // The longest "%g" text of an F32, such as "-1.23457e+38", has 12 characters, so 15 per element
   // is enough here too.
   return formatList(list, list.size() * 15 + 16,
                     [](char* out, U32 room, F32 value) { return std::snprintf(out, room, "%g ", double(value)); });
}
CONSOLE_TYPE_SET(TypeF32Vector)
{
   Vector<F32>& list = *static_cast<Vector<F32>*>(dataPtr);
   list.clear();
   if (argc == 1)
      readNumberList(list, argv[0], readFloat);
   else if (argc > 1)
      for (S32 i = 0; i < argc; i++)
         list.push_back(F32(std::atof(argv[i])));
   else
      Con::print("Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"");
}

IMPLEMENT_CONSOLE_TYPE(TypeBoolVector, Vector<bool>, "boolList")
CONSOLE_TYPE_GET(TypeBoolVector)
{
   // Read as bytes: a byte other than exactly 1 reads as false and is never loaded as a bool.
   const Vector<bool>& list = *static_cast<const Vector<bool>*>(dataPtr);
   // Relies on Vector storing one bool per byte, unlike the packed std::vector<bool>. The size
   // test keeps an empty list from being indexed.
   const U8* bytes = list.size() ? reinterpret_cast<const U8*>(&list[0]) : nullptr;
   Vector<S32> values;
   for (U32 i = 0; i < list.size(); i++)
      values.push_back(bytes[i] == 1 ? 1 : 0);
   // Each element takes two characters, so 1024 bytes hold 511 elements and the terminator;
   // formatList drops the rest.
   return formatList(values, 1024, [](char* out, U32 room, S32 value) { return std::snprintf(out, room, "%d ", value); });
}
CONSOLE_TYPE_SET(TypeBoolVector)
{
   Vector<bool>& list = *static_cast<Vector<bool>*>(dataPtr);
   list.clear();
   if (argc == 1)
      readNumberList(list, argv[0], readBool);
   else if (argc > 1)
      for (S32 i = 0; i < argc; i++)
         list.push_back(Str::toBool(argv[i]));
   else
      Con::print("Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"");
}

//------------------------------------------------------------------------------------------------
// Colours

IMPLEMENT_CONSOLE_TYPE(TypeColorF, ColorF, "ColorF")
CONSOLE_TYPE_GET(TypeColorF)
{
   const ColorF& color = *static_cast<const ColorF*>(dataPtr);
   return formatBuffer(256, "%g %g %g %g", double(color.red), double(color.green), double(color.blue),
                       double(color.alpha));
}
CONSOLE_TYPE_SET(TypeColorF)
{
   ColorF& color = *static_cast<ColorF*>(dataPtr);
   if (argc == 1)
   {
      // Components missing from the text keep these defaults: "0.5 0.25" gives 0.5, 0.25, 0 and
      // alpha 1.
      color.set(0, 0, 0, 1);
      F32 r = 0, g = 0, b = 0, a = 1;
      // The count of converted numbers tells which components to copy. It is negative for an empty
      // text, so every test below fails and the colour stays opaque black.
      const S32 read = std::sscanf(argv[0], "%g %g %g %g", &r, &g, &b, &a);
      if (read >= 1)
         color.red = r;
      if (read >= 2)
         color.green = g;
      if (read >= 3)
         color.blue = b;
      if (read >= 4)
         color.alpha = a;
   }
   else if (argc == 3)
      color.set(F32(std::atof(argv[0])), F32(std::atof(argv[1])), F32(std::atof(argv[2])));
   else if (argc == 4)
      color.set(F32(std::atof(argv[0])), F32(std::atof(argv[1])), F32(std::atof(argv[2])),
                F32(std::atof(argv[3])));
   else
      Con::print("Color must be set as { r, g, b [,a] }");
}

IMPLEMENT_CONSOLE_TYPE(TypeColorI, ColorI, "ColorI")
CONSOLE_TYPE_GET(TypeColorI)
{
   const ColorI& color = *static_cast<const ColorI*>(dataPtr);
   return formatBuffer(256, "%d %d %d %d", color.red, color.green, color.blue, color.alpha);
}
CONSOLE_TYPE_SET(TypeColorI)
{
   ColorI& color = *static_cast<ColorI*>(dataPtr);
   if (argc == 1)
   {
      color.set(0, 0, 0, 255);
      S32 r = 0, g = 0, b = 0, a = 255;
      // Works as for ColorF, but each number is narrowed to a byte: "300 128" gives 44, 128, 0 and
      // alpha 255, since 300 wraps round at 256 and is not clamped.
      const S32 read = std::sscanf(argv[0], "%d %d %d %d", &r, &g, &b, &a);
      if (read >= 1)
         color.red = U8(r);
      if (read >= 2)
         color.green = U8(g);
      if (read >= 3)
         color.blue = U8(b);
      if (read >= 4)
         color.alpha = U8(a);
   }
   else if (argc == 3)
      color.set(U8(textToInt(argv[0])), U8(textToInt(argv[1])), U8(textToInt(argv[2])));
   else if (argc == 4)
      color.set(U8(textToInt(argv[0])), U8(textToInt(argv[1])), U8(textToInt(argv[2])), U8(textToInt(argv[3])));
   else
      Con::print("Color must be set as { r, g, b [,a] }");
}

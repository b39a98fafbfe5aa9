// Script functions that work on text: comparison, search, trimming, case and sub-strings; words,
// fields and records addressed by index; tagged strings; printing to the console.
//
// Results that are new text go into the interpreter's return buffer, sized for that result, so
// no result is ever cut at some fixed length; results that are the argument or a tail of it are
// returned as they stand.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/stringEscapes.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "script/interpreter.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
   // Order matters in these sets: setUnit pads with the first character, so added words are parted
   // by spaces, fields by tabs and records by newlines. The sets also nest: a newline ends a word,
   // a field and a record, while a space ends just a word.
   constexpr const char* WordSeparators = " \t\n";
   constexpr const char* FieldSeparators = "\t\n";
   constexpr const char* RecordSeparators = "\n";
   // A carriage return is not in this set, so the trim functions stop at one and leave it in the
   // text.
   constexpr const char* TrimWhiteSpace = " \t\n";
   // The first byte that marks a text as tagged. detag and getTag test for it and hand back a text
   // without it unchanged.
   constexpr char TagPrefix = 0x01;

   /// An integer argument the way the C library reads it. Most are short plain integers (a
   /// position, a count), read here in one pass; anything else goes to the library.
   S32 intArgument(const char* text)
   {
      // Just a minus sign is handled here. A leading plus sign or blank leaves the digit loop at
      // once with no digits, and the library call reads the text instead.
      const bool negative = text[0] == '-';
      const char* p = text + (negative ? 1 : 0);
      S32 magnitude = 0;
      U32 digits = 0;
      // Nine digits at most, so magnitude can't exceed 999999999 and the multiplication can't
      // overflow S32. A tenth digit stops the loop with *p not at the end, which sends the text to
      // the library.
      for (; *p >= '0' && *p <= '9' && digits < 9; p++, digits++)
         magnitude = magnitude * 10 + (*p - '0');
      // Accepts the fast result when at least one digit was read and nothing follows. "-12" gives
      // -12 here, while "", "-", "12abc" and "3.7" fall through to atoi, which gives 0, 0, 12 and
      // 3.
      if (digits > 0 && *p == 0)
         return negative ? -magnitude : magnitude;
      return S32(std::atoi(text));
   }

   /// The text copied into a fresh return buffer.
   const char* returnCopy(const char* text, U32 length)
   {
      // Exactly length bytes are copied and the terminator is added here, so text may be a slice
      // from the middle of an argument with no terminator of its own.
      char* out = Con::allocReturnBuffer(length + 1);
      std::memcpy(out, text, length);
      out[length] = 0;
      return out;
   }

   // Takes the length from the string itself, so the built text is not scanned again for its end.
   const char* returnCopy(const std::string& text)
   {
      return returnCopy(text.data(), U32(text.size()));
   }

   // ---- units: words, fields, records --------------------------------------------------------
   // The positions come from the shared unit functions of the core library; only the copying
   // differs, since script results are never cut at the shared buffer's length.

   /// Most separators a set-function may add to reach its index: one more unit than a script could
   /// plausibly mean, and far short of what would exhaust memory.
   constexpr U64 MaxUnitPadding = 1000000;

   /// An index argument as the unit functions count it: a negative number reads as a huge index,
   /// which names a unit past the end, so the range "0, -1" runs to the end.
   U64 unitIndexArgument(const char* text)
   {
      // The cast to U32 comes before the widening to U64, so -1 becomes 4294967295 rather than the
      // largest 64-bit value.
      return U32(intArgument(text));
   }

   // A span points into the source text and has no terminator where it ends, hence the copy.
   const char* returnSpan(Str::TextSpan span)
   {
      return returnCopy(span.start, U32(span.length));
   }

   // Shared by getWord, getField and getRecord, which differ just in the separator set they pass.
   const char* getUnit(const char* text, const char* index, const char* separators)
   {
      return returnSpan(Str::unitSpan(text, unitIndexArgument(index), separators));
   }

   const char* getUnits(S32 argc, const char** argv, const char* separators)
   {
      // argc counts the function name in argv[0], so a value above 3 means the script gave an end
      // index. An explicit -1 becomes 4294967295 through unitIndexArgument.
      const U64 endIndex = argc > 3 ? unitIndexArgument(argv[3]) : 1000000;
      return returnSpan(Str::unitsSpan(argv[1], unitIndexArgument(argv[2]), endIndex, separators));
   }

   // Builds the result from four pieces in order: the text before the unit, separators added to
   // reach the index, the replacement, and the text after the unit. The replacement goes in as it
   // stands, so separators inside it create further units.
   const char* setUnit(const char** argv, const char* separators)
   {
      const char* text = argv[1];
      // Read as a signed number, not through unitIndexArgument: there -1 would turn into
      // 4294967295 and look like a request for a vast amount of padding.
      const S32 signedIndex = intArgument(argv[2]);
      // A negative index names no unit, so there is nothing to replace.
      if (signedIndex < 0)
         return text;
      const Str::UnitEdit edit = Str::replaceUnitEdit(text, U64(signedIndex), separators);
      // Tested before anything is allocated. Padding of exactly 1000000 still passes; beyond that
      // the script gets an error in the console and its text back unchanged.
      if (edit.padding > MaxUnitPadding)
      {
         // The casts to unsigned long long make the arguments match %llu whatever type U64 is
         // built on.
         Con::errorTyped(ConsoleLogEntry::Script,
                         "%s(...): error, index %d would add %llu separators; at most %llu may be added.", argv[0],
                         signedIndex, (unsigned long long)edit.padding, (unsigned long long)MaxUnitPadding);
         return text;
      }
      const U64 replacementLength = std::strlen(argv[3]);
      // For a head of 3 bytes, 2 separators, a replacement of 1 byte and an empty tail, size is 6
      // and 7 bytes are requested, the last for the terminator.
      const U64 size = edit.head.length + edit.padding + replacementLength + edit.tail.length;
      char* out = Con::allocReturnBuffer(U32(size + 1));
      char* o = out;
      std::memcpy(o, edit.head.start, edit.head.length);
      o += edit.head.length;
      // Writes nothing when padding is 0, as it is when no separators are needed to reach the
      // index.
      std::memset(o, separators[0], edit.padding);
      o += edit.padding;
      std::memcpy(o, argv[3], replacementLength);
      o += replacementLength;
      std::memcpy(o, edit.tail.start, edit.tail.length);
      // o is not moved past the tail, so the tail's length is the offset of the terminator, which
      // lands at out[size].
      o[edit.tail.length] = 0;
      return out;
   }

   // Joins what lies before the unit to what lies after it with nothing in between. Which
   // separator goes along with the unit is therefore settled by the two spans that removeUnitEdit
   // fills in.
   const char* removeUnit(const char* text, const char* index, const char* separators)
   {
      Str::UnitEdit edit;
      // When no edit is made the argument itself is returned without a copy, and edit is not read.
      if (!Str::removeUnitEdit(text, unitIndexArgument(index), separators, edit))
         return text;
      char* out = Con::allocReturnBuffer(U32(edit.head.length + edit.tail.length + 1));
      std::memcpy(out, edit.head.start, edit.head.length);
      std::memcpy(out + edit.head.length, edit.tail.start, edit.tail.length);
      out[edit.head.length + edit.tail.length] = 0;
      return out;
   }

   S32 countUnits(const char* text, const char* separators)
   {
      return S32(Str::getTokenCount(text, separators));
   }

   bool isTrimSpace(char c)
   {
      // The test of c is needed because strchr also finds the terminator of the set. Without it
      // the end of a text would count as white space and the forward loops in ltrim and trim would
      // run past it.
      return c && std::strchr(TrimWhiteSpace, c);
   }
}

// ---- StringFunctions ----------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(StringFunctions, "General string manipulation functions.");

// The two numbers after the return type are the smallest and largest argc, with the function name
// counted: 3, 3 means exactly two script arguments, argv[1] and argv[2].
CONSOLE_FUNCTION(strcmp, S32, 3, 3,
                 "( string1 , string2 ) Use the strcmp function to do a lexicographic case sensitive string "
                 "comparison between string1 and string2.")
{
   return Str::compare(argv[1], argv[2]);
}

CONSOLE_FUNCTION(stricmp, S32, 3, 3,
                 "( string1 , string2 ) Use the stricmp function to do a lexicographic case in-sensitive string "
                 "comparison between string1 and string2.")
{
   return Str::compareNoCase(argv[1], argv[2]);
}

CONSOLE_FUNCTION(strlen, S32, 2, 2,
                 "( string ) Use the strlen function to determine how many characters there are in string.")
{
   // Counts bytes, so a character stored in several bytes counts several times. The positions
   // taken and returned by the search and sub-string functions are byte positions too.
   return S32(std::strlen(argv[1]));
}

CONSOLE_FUNCTION(strstr, S32, 3, 3,
                 "( sourceString , searchString ) Use the strstr function to locate the first instance of "
                 "searchString in sourceString.")
{
   const char* found = std::strstr(argv[1], argv[2]);
   // -1 means not found, since 0 is a valid position. An empty searchString is found at 0.
   return found ? S32(found - argv[1]) : -1;
}

CONSOLE_FUNCTION(strpos, S32, 3, 4,
                 "( sourceString , searchString [ , offset ] ) Use the strPos function to locate the first "
                 "instance of searchString in sourceString, starting at character 0, or at an optional offset.")
{
   const S32 start = argc > 3 ? intArgument(argv[3]) : 0;
   // Must come before the cast to size_t below, which would turn a negative offset into a huge
   // one.
   if (start < 0)
      return -1;
   const size_t sourceLength = std::strlen(argv[1]);
   const size_t searchLength = std::strlen(argv[2]);
   // The bound is written as a sum because sourceLength - searchLength would wrap when the search
   // text is the longer one. Positions count from the start of the source, not from the offset:
   // "banana", "an", 2 gives 3. An empty search text matches at the offset itself if that is
   // within the text or at its end.
   for (size_t i = size_t(start); i + searchLength <= sourceLength; ++i)
      if (std::memcmp(argv[1] + i, argv[2], searchLength) == 0)
         return S32(i);
   return -1;
}

CONSOLE_FUNCTION(ltrim, const char*, 2, 2,
                 "( sourceString ) Use the ltrim function to strip the leading white space from sourceString.")
{
   const char* p = argv[1];
   while (isTrimSpace(*p))
      ++p;
   // Needs no copy: the rest of the argument already ends where the result ends.
   return p;
}

CONSOLE_FUNCTION(rtrim, const char*, 2, 2,
                 "( sourceString ) Use the rtrim function to strip the trailing white space from sourceString.")
{
   U32 length = U32(std::strlen(argv[1]));
   // The length test comes first, so a text of nothing but white space stops at 0 instead of
   // reading before its start.
   while (length > 0 && isTrimSpace(argv[1][length - 1]))
      --length;
   return returnCopy(argv[1], length);
}

CONSOLE_FUNCTION(trim, const char*, 2, 2,
                 "( sourceString ) Use the trim function to strip the leading and trailing white space from "
                 "sourceString.")
{
   const char* p = argv[1];
   while (isTrimSpace(*p))
      ++p;
   // Measured after the leading white space is skipped, so a blank text has length 0 here and the
   // two ends can't cross. For " ab \n" the length starts at 4 and drops to 2.
   U32 length = U32(std::strlen(p));
   while (length > 0 && isTrimSpace(p[length - 1]))
      --length;
   return returnCopy(p, length);
}

CONSOLE_FUNCTION(stripChars, const char*, 3, 3,
                 "( sourceString , chars ) Use the stripChars function to remove chars from sourceString.")
{
   // Removing characters can't lengthen the text, so the source's size is enough. The second
   // argument is a set of characters, not a word: "banana" with "an" gives "b".
   char* out = Con::allocReturnBuffer(U32(std::strlen(argv[1])) + 1);
   char* o = out;
   for (const char* p = argv[1]; *p; ++p)
      if (!std::strchr(argv[2], *p))
         *o++ = *p;
   *o = 0;
   return out;
}

CONSOLE_FUNCTION(stripColorCodes, const char*, 2, 2,
                 "(stringtoStrip) - remove ZemoraML color codes from the string.")
{
   // The codes are stripped in place, so this works on a copy and leaves the script's argument as
   // it was. The cast is valid because returnCopy returns memory from allocReturnBuffer, which is
   // writable.
   char* out = const_cast<char*>(returnCopy(argv[1], U32(std::strlen(argv[1]))));
   Con::stripColorCodes(out);
   return out;
}

CONSOLE_FUNCTION(strlwr, const char*, 2, 2,
                 "( sourceString ) Use the strlwr function to convert all alpha characters in sourceString to "
                 "lower-case equivalents.")
{
   char* out = const_cast<char*>(returnCopy(argv[1], U32(std::strlen(argv[1]))));
   return Str::toLower(out);
}

CONSOLE_FUNCTION(strupr, const char*, 2, 2,
                 "( sourceString ) Use the strupr function to convert all alpha characters in sourceString to "
                 "upper-case equivalents.")
{
   char* out = const_cast<char*>(returnCopy(argv[1], U32(std::strlen(argv[1]))));
   return Str::toUpper(out);
}

CONSOLE_FUNCTION(strchr, const char*, 3, 3,
                 "( sourceString , char ) Use the strchr function to extract a sub-string of sourceString, where "
                 "the sub-string is equal to the first occurence of char in sourceString followed by the "
                 "remainder of sourceString.")
{
   // Just the first byte of the second argument is searched for: "path/file" with "/x" gives
   // "/file". An empty argument is treated as not found, and the null result becomes "" below.
   const char* found = argv[2][0] ? std::strchr(argv[1], argv[2][0]) : nullptr;
   return found ? found : "";
}

CONSOLE_FUNCTION(strrchr, const char*, 3, 3,
                 "( sourceString , char ) strrchr searches the sourceString for the last occurance of the giuven "
                 "char")
{
   // Finds the last match, so "a/b/c" with "/" gives "/c".
   const char* found = argv[2][0] ? std::strrchr(argv[1], argv[2][0]) : nullptr;
   return found ? found : "";
}

CONSOLE_FUNCTION(strreplace, const char*, 4, 4,
                 "( sourceString , from , to ) Use the strreplace function to replace every instance of from in "
                 "sourceString with to.")
{
   const char* source = argv[1];
   const char* from = argv[2];
   const char* to = argv[3];
   const size_t fromLength = std::strlen(from);
   // An empty search text would match at p each time without moving it, and the loop below would
   // never end.
   if (fromLength == 0)
      return source;
   std::string result;
   const char* p = source;
   while (const char* hit = std::strstr(p, from))
   {
      result.append(p, size_t(hit - p));
      result.append(to);
      // Continues after the match in the source, so inserted text is never searched again. "aaa"
      // with "aa" replaced by "b" gives "ba", and replacing "a" with "aa" still ends.
      p = hit + fromLength;
   }
   // Adds what follows the last match, or the whole source when there was none.
   result.append(p);
   return returnCopy(result);
}

CONSOLE_FUNCTION(getSubStr, const char*, 4, 4,
                 "( sourceString , start , count ) Use the getSubStr function to get a sub-string of sourceString, "
                 "starting at character index start and ending at character index start + count, or the "
                 "end-of-string, which ever comes first.")
{
   const S32 start = intArgument(argv[2]);
   S32 count = intArgument(argv[3]);
   // Both values must be known to be non-negative before they are cast to size_t and added to
   // limit the scan.
   if (start < 0 || count < 0)
   {
      Con::errorTyped(ConsoleLogEntry::Script,
                      "getSubStr(...): error, starting position and desired length must be >= 0: (%d, %d)", start,
                      count);
      return "";
   }
   // Only the bytes up to the end of the piece are measured: a scanner reading a long text one
   // character at a time would otherwise walk the whole text for each.
   const S32 length = S32(strnlen(argv[1], size_t(start) + size_t(count)));
   if (start >= length)
      return "";
   // Compared by subtraction because start + count could overflow S32 for a very large count,
   // while start is below length here. For "hello", 3, 10 the count is cut from 10 to 2, giving
   // "lo".
   if (count > length - start)
      count = length - start;
   return returnCopy(argv[1] + start, U32(count));
}

CONSOLE_FUNCTION(stripTrailingSpaces, const char*, 2, 2,
                 "( string )Removes all spaces after the final ")
{
   U32 length = U32(std::strlen(argv[1]));
   // Underscores are stripped as well as spaces, in any mix, but tabs and newlines are kept:
   // "name_ _" gives "name".
   while (length > 0 && (argv[1][length - 1] == ' ' || argv[1][length - 1] == '_'))
      --length;
   return returnCopy(argv[1], length);
}

CONSOLE_FUNCTION_GROUP_END(StringFunctions);

// ---- FieldManipulators --------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(FieldManipulators, "Functions to manipulate data returned in the form of \"x y z\".");

CONSOLE_FUNCTION(getWord, const char*, 3, 3,
                 "( sourceString ,index ) Use the getWord function to get the word at index in sourceString.")
{
   return getUnit(argv[1], argv[2], WordSeparators);
}

CONSOLE_FUNCTION(getWords, const char*, 3, 4,
                 "( sourceString ,index [,endindex]) Use the getWords function to retrieve a set of words from a "
                 "sourceString.")
{
   return getUnits(argc, argv, WordSeparators);
}

CONSOLE_FUNCTION(setWord, const char*, 4, 4,
                 "( sourceString ,index,replace) Use the setWord function to replace an existing word with a new "
                 "word(s), or to add word(s) to a string..")
{
   // An index past the last word pads with spaces, the first character of WordSeparators.
   return setUnit(argv, WordSeparators);
}

CONSOLE_FUNCTION(removeWord, const char*, 3, 3,
                 "( sourceString ,index) Use the removeWord function to remove a single indexed word from a "
                 "sourceString.")
{
   return removeUnit(argv[1], argv[2], WordSeparators);
}

CONSOLE_FUNCTION(getWordCount, S32, 2, 2,
                 "( sourceString ) Use the getWordCount function to get the number of words in sourceString.")
{
   return countUnits(argv[1], WordSeparators);
}

CONSOLE_FUNCTION(getField, const char*, 3, 3,
                 "( sourceString , index ) Use the getField function to get the field at index in sourceString.")
{
   // Spaces belong to the field, so "red car\tblue" has "red car" as field 0.
   return getUnit(argv[1], argv[2], FieldSeparators);
}

CONSOLE_FUNCTION(getFields, const char*, 3, 4,
                 "( sourceString , index [ , endindex ] ) Use the getFields function to retrieve a set of fields "
                 "from a sourceString.")
{
   return getUnits(argc, argv, FieldSeparators);
}

CONSOLE_FUNCTION(setField, const char*, 4, 4,
                 "( sourceString , index , replace ) Use the setField function to replace an existing field with "
                 "a new field(s), or to add field(s) to a string..")
{
   return setUnit(argv, FieldSeparators);
}

CONSOLE_FUNCTION(removeField, const char*, 3, 3,
                 "( sourceString , index ) Use the removeField function to remove a single indexed field from a "
                 "sourceString.")
{
   return removeUnit(argv[1], argv[2], FieldSeparators);
}

CONSOLE_FUNCTION(getFieldCount, S32, 2, 2,
                 "( sourceString ) Use the getFieldCount function to get the number of fields in sourceString.")
{
   return countUnits(argv[1], FieldSeparators);
}

CONSOLE_FUNCTION(getRecord, const char*, 3, 3,
                 "( sourceString , index ) Use the getRecord function to get the record at index in sourceString.")
{
   return getUnit(argv[1], argv[2], RecordSeparators);
}

CONSOLE_FUNCTION(getRecords, const char*, 3, 4,
                 "( sourceString , index [ , endindex ] ) Use the getRecords function to retrieve a set of "
                 "records from a sourceString.")
{
   return getUnits(argc, argv, RecordSeparators);
}

CONSOLE_FUNCTION(setRecord, const char*, 4, 4,
                 "( sourceString , index , replace ) Use the setRecord function to replace an existing record "
                 "with a new record(s), or to add record(s) to a string..")
{
   return setUnit(argv, RecordSeparators);
}

CONSOLE_FUNCTION(removeRecord, const char*, 3, 3,
                 "( sourceString , index ) Use the removeRecord function to remove a single indexed record from a "
                 "sourceString.")
{
   return removeUnit(argv[1], argv[2], RecordSeparators);
}

CONSOLE_FUNCTION(getRecordCount, S32, 2, 2,
                 "( sourceString ) Use the getRecordCount function to get the number of records in sourceString.")
{
   return countUnits(argv[1], RecordSeparators);
}

CONSOLE_FUNCTION(firstWord, const char*, 2, 2,
                 "( sourceString ) Use the firstWord function to retrieve the first word found in sourceString.")
{
   // Looks for a space alone, unlike getWord, which also splits at tabs and newlines. "a\tb c"
   // gives "a\tb", and a text that starts with a space gives "".
   const char* space = std::strchr(argv[1], ' ');
   if (!space)
      return argv[1];
   return returnCopy(argv[1], U32(space - argv[1]));
}

CONSOLE_FUNCTION(restWords, const char*, 2, 2,
                 "( sourceString ) Use the restWords function to retrieve all words after the first word in "
                 "sourceString.")
{
   const char* space = std::strchr(argv[1], ' ');
   // Skips a single space, so "a  b" gives " b" with one space still in front.
   return space ? space + 1 : "";
}

CONSOLE_FUNCTION(NextToken, const char*, 4, 4,
                 "( tokenList , tokenVar , delimeter ) Use the nextToken function to get the first token found in "
                 "tokenList, where tokens are separated by the character(s) specified in delimeter. The token "
                 "itself is stored in a variable whose name is specified in tokenVar. This function provides "
                 "complex power in a simple package. Please read the notes below, they are very important.")
{
   const char* delimiters = argv[3];
   // Leading delimiters are skipped as a run, so empty tokens between neighbouring delimiters are
   // not reported. For ";;a;b" with ";" the variable receives "a" and the result is "b".
   const char* p = argv[1] + std::strspn(argv[1], delimiters);
   const size_t tokenLength = std::strcspn(p, delimiters);
   // The token is copied out rather than terminated inside the caller's argument text.
   std::string token(p, tokenLength);
   p += tokenLength;
   // Top-level code runs in a frame too, but only a function's frame names the function.
   const VariableTable* frame = Interpreter::running().frames.innermostFrame();
   // Inside a script function the token goes to a local variable, otherwise to a global one. This
   // holds when there is no frame too, hence the null test first.
   if (frame && frame->functionName)
      Con::setLocalVariable(argv[2], token.c_str());
   else
      Con::setVariable(argv[2], token.c_str());
   // Skipping the delimiters after the token makes the result "" once no token remains, so a
   // script that loops until the list is empty gets no extra empty token at the end.
   return p + std::strspn(p, delimiters);
}

CONSOLE_FUNCTION_GROUP_END(FieldManipulators);

// ---- TaggedStrings ------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(TaggedStrings, "Functions dealing with tagging/detagging strings.");

CONSOLE_FUNCTION(detag, const char*, 2, 2,
                 "( tagID ) Use the detag function to convert a tag to a string. This can only be used in the "
                 "proper context, i.e. to parse values passed to a client command or to a server command. See "
                 "'Remote Procedure Call Samples' below.")
{
   if (argv[1][0] != TagPrefix)
      return argv[1];
   // The first space ends the tag and later ones belong to the text. A prefix followed by "12 big
   // red" gives "big red", and a tag with no space gives "".
   const char* space = std::strchr(argv[1], ' ');
   return space ? space + 1 : "";
}

CONSOLE_FUNCTION(getTag, const char*, 2, 2,
                 "( taggedString ) Use the getTag function to retrieve the tag ID associated with a previously "
                 "tagged string.")
{
   if (argv[1][0] != TagPrefix)
      return argv[1];
   const char* number = argv[1] + 1;
   const char* space = std::strchr(number, ' ');
   // With no space the number runs to the end of the argument, so the tail after the prefix can be
   // returned without a copy.
   if (!space)
      return number;
   return returnCopy(number, U32(space - number));
}

CONSOLE_FUNCTION_GROUP_END(TaggedStrings);

// ---- Output -------------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Output, "Functions to output to the console.");

namespace
{
   /// The arguments after the name joined without separators.
   std::string joinArguments(S32 argc, const char** argv)
   {
      std::string text;
      // Starts at 1 to leave out the function name in argv[0]. The arguments "a" and "1" become
      // "a1".
      for (S32 i = 1; i < argc; ++i)
         text.append(argv[i]);
      return text;
   }
}

CONSOLE_FUNCTION(echo, void, 2, 0,
                 "( text [ , ... ] ) Use the echo function to print messages to the console.")
{
   // The joined text is passed as the argument of "%s", not as the format, so percent signs in
   // script text print as they are. The temporary string lives until the call returns.
   Con::print("%s", joinArguments(argc, argv).c_str());
}

CONSOLE_FUNCTION(warn, void, 2, 0,
                 "( text [ , ... ] ) Use the warn function to print warning messages to the console. These "
                 "messages usually yellow or orange.")
{
   Con::warnTyped(ConsoleLogEntry::General, "%s", joinArguments(argc, argv).c_str());
}

CONSOLE_FUNCTION(error, void, 2, 0,
                 "( text [ , ... ] ) Use the error function to print error messages to the console. These "
                 "messages usually print in red.")
{
   Con::errorTyped(ConsoleLogEntry::General, "%s", joinArguments(argc, argv).c_str());
}

CONSOLE_FUNCTION(expandEscape, const char*, 2, 2,
                 "( text ) Use the collapseEscape function to replace all escape sequences ('xx') with an "
                 "expanded version ('xx').")
{
   // Leaves room for each byte to grow to four, plus the terminator: 13 bytes for "abc". The size
   // has to be settled here because escapeString is not told how large the buffer is.
   char* out = Con::allocReturnBuffer(U32(std::strlen(argv[1])) * 4 + 1);
   Con::escapeString(out, argv[1]);
   return out;
}

CONSOLE_FUNCTION(collapseEscape, const char*, 2, 2,
                 "( text ) Use the collapseEscape function to replace all escape sequences ('xx') with a "
                 "collapsed version ('xx').")
{
   // Unescaping is done in place in a copy exactly as long as the argument, which relies on the
   // collapsed text never being longer than the escaped one.
   char* out = const_cast<char*>(returnCopy(argv[1], U32(std::strlen(argv[1]))));
   Con::unescapeString(out);
   return out;
}

CONSOLE_FUNCTION(setLogMode, void, 2, 2,
                 "( mode ) Use the setLogMode function to set the logging level based on bits that are set in the "
                 "mode argument.")
{
   Con::setLogMode(intArgument(argv[1]));
}

CONSOLE_FUNCTION(setEchoFileLoads, void, 2, 2,
                 "( enable ) Use the setEchoFileLoads function to enable/disable echoing of file loads (to "
                 "console).")
{
   ResourceManager::setFileAccessLogging(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION_GROUP_END(Output);

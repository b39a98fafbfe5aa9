/*
 * Turns the characters at a "<" into one MLTag, with templates that serve narrow and UTF-16 text
 * alike. recognize matches the tag name, which fixes the offset where the arguments start, and
 * passes them to a scan helper that fills in a range, a number or a colour. The helpers find the
 * end of an argument with scanTo and write to the tag only once that has succeeded. No state is
 * kept between calls.
 */
#include "gui/controls/mlTextMarkup.h"

#include <climits>
#include <type_traits>

S32 charDigitValue(U32 c)
{
   if (c >= '0' && c <= '9')
      return S32(c - '0');
   if (c >= 'A' && c <= 'Z')
      return S32(c - 'A' + 10);
   if (c >= 'a' && c <= 'z')
      return S32(c - 'a' + 10);
   return -1;
}

namespace
{
// Widens through the unsigned type of the same width, so a UTF-8 byte 0xC3 in a signed char
// becomes 195 and not 4294967235.
template <typename CharT>
U32 unit(CharT c)
{
   return U32(std::make_unsigned_t<CharT>(c));
}

template <typename CharT>
bool scanTo(U32& index, char delimiter, const CharT* text)
{
   const U32 start = index;
   for (;;)
   {
      const U32 c = unit(text[index]);
      // Tested before the stop characters, because ':' and '>' are also delimiters that callers
      // ask for. An empty argument fails here, so "<a:>" is no tag.
      if (c == U32(U8(delimiter)))
         return index > start;
      if (c == 0 || c == '\n' || c == ':' || c == '>')
         return false;
      ++index;
   }
}

template <typename CharT>
S32 readNumber(const CharT* text, U32 start, U32 end)
{
   U32 i = start;
   while (i < end && (unit(text[i]) == ' ' || unit(text[i]) == '\t'))
      ++i;
   bool negative = false;
   if (i < end && (unit(text[i]) == '-' || unit(text[i]) == '+'))
      negative = unit(text[i++]) == '-';
   S64 value = 0;
   // Ends at the first character that is not a digit: "12px" reads as 12 and "abc" as 0.
   for (; i < end && unit(text[i]) >= '0' && unit(text[i]) <= '9'; ++i)
   {
      value = value * 10 + S64(unit(text[i]) - '0');
      if (value > S64(INT_MAX) + 1)
         value = S64(INT_MAX) + 1; // held, so the digits that follow cannot overflow
   }
   // The held magnitude 2147483648 negates to exactly INT_MIN; without a minus sign it is one too
   // large, and the next check lowers it to INT_MAX.
   if (negative)
      value = -value;
   if (value > INT_MAX)
      return INT_MAX;
   return S32(value);
}

/// True when text (from index 1) starts with the ASCII name, compared without case.
template <typename CharT>
bool startsWithName(const CharT* text, const char* name)
{
   for (U32 i = 0; name[i]; ++i)
   {
      U32 c = unit(text[i + 1]);
      // Only the text is folded, so the names passed in must be lower case.
      if (c >= 'A' && c <= 'Z')
         c += 'a' - 'A';
      if (c != U32(U8(name[i])))
         return false; // a terminator differs from every name character, so this never overreads
   }
   return true;
}

// Reads two characters unconditionally, so the caller must know both exist. "ff" gives 15 * 16 +
// 15 = 255.
template <typename CharT>
U8 hexPair(const CharT* text)
{
   return U8(charDigitValue(unit(text[0])) * 16 + charDigitValue(unit(text[1])));
}

/// "NAME>" with hex digits from `from`: 6 or 8 of them under the layout's rules, 6 under the
/// stripper's.
template <typename CharT>
bool scanColor(const CharT* text, U32 from, MLTagRules rules, MLTag& tag)
{
   U32 i = from;
   if (!scanTo(i, '>', text))
      return false;
   const U32 digits = i - from;
   // Must come before the hexPair calls, which read at fixed offsets. For "<color:ff0000>" from is
   // 7 and i stops at 13: 6 digits, length 14.
   if (digits != 6 && (digits != 8 || rules == MLTagRules::Strip))
      return false;
   tag.color = ColorI(hexPair(text + from), hexPair(text + from + 2), hexPair(text + from + 4),
                      digits == 8 ? hexPair(text + from + 6) : U8(255));
   tag.length = i + 1;
   return true;
}

/// One argument up to ">" from `from`, read as a number.
template <typename CharT>
bool scanNumber(const CharT* text, U32 from, MLTag& tag)
{
   U32 i = from;
   if (!scanTo(i, '>', text))
      return false;
   // The range is kept beside the number. An argument without digits still makes a tag, with
   // number 0.
   tag.argStart = from;
   tag.argLength = i - from;
   tag.number = readNumber(text, from, i);
   tag.length = i + 1;
   return true;
}

/// One argument up to ">" from `from`, kept as a range.
template <typename CharT>
bool scanArgument(const CharT* text, U32 from, MLTag& tag)
{
   U32 i = from;
   // A ':' inside the argument stops the scan, so "<a:x:y>" is no tag.
   if (!scanTo(i, '>', text))
      return false;
   tag.argStart = from;
   tag.argLength = i - from;
   tag.length = i + 1;
   return true;
}

template <typename CharT>
MLTag recognize(const CharT* text, MLTagRules rules)
{
   MLTag tag;
   if (!text || unit(text[0]) != '<')
      return tag;
   const bool layout = rules == MLTagRules::Layout;
   bool ok = false;
   MLTagKind kind = MLTagKind::None;

   // Tags without arguments: a fixed text and length.
   auto fixed = [&](const char* name, MLTagKind k, bool stripped) {
      // kind is set even when the rules refuse the tag; the check of ok at the end discards it.
      kind = k;
      ok = (layout || stripped);
      U32 n = 0;
      while (name[n])
         ++n;
      // One more than the name, for the "<": "br>" gives 4.
      tag.length = n + 1;
   };

   // Names carry their closing ':' or '>', so "linkcolor:" cannot match "linkcolorhl:". "bitmap"
   // has none, and its branch checks what follows.
   if (startsWithName(text, "br>"))
      fixed("br>", MLTagKind::LineBreak, false);
   else if (startsWithName(text, "font:"))
   {
      kind = MLTagKind::Font;
      // Argument offsets are the name's length plus one for the "<". In "<font:Arial:14>" the face
      // is 5 characters from 6, the size starts at 12 and the length is 15.
      U32 i = 6;
      if (scanTo(i, ':', text))
      {
         tag.argStart = 6;
         tag.argLength = i - 6;
         // Steps over the ':'; otherwise the scan for '>' would stop on it at once.
         const U32 sizeStart = ++i;
         if (scanTo(i, '>', text))
         {
            tag.number = readNumber(text, sizeStart, i);
            tag.length = i + 1;
            // A size out of range refuses the whole tag instead of being clamped: "<font:Arial:0>"
            // is text to the layout but a tag to the stripper.
            ok = !layout || (tag.number >= 1 && tag.number <= 64);
         }
      }
   }
   else if (startsWithName(text, "tag:"))
      kind = MLTagKind::LineTag, ok = scanNumber(text, 5, tag);
   else if (startsWithName(text, "color:"))
      kind = MLTagKind::Color, ok = scanColor(text, 7, rules, tag);
   else if (startsWithName(text, "shadowcolor:"))
      kind = MLTagKind::ShadowColor, ok = layout && scanColor(text, 13, rules, tag);
   else if (startsWithName(text, "linkcolor:"))
      kind = MLTagKind::LinkColor, ok = layout && scanColor(text, 11, rules, tag);
   else if (startsWithName(text, "linkcolorhl:"))
      kind = MLTagKind::LinkColorHL, ok = layout && scanColor(text, 13, rules, tag);
   else if (startsWithName(text, "shadow:"))
   {
      kind = MLTagKind::Shadow;
      U32 i = 8;
      // "<shadow:1:-2>" gives number 1 and number2 -2. Both parts must scan, or ok stays false.
      if (layout && scanTo(i, ':', text))
      {
         tag.number = readNumber(text, 8, i);
         const U32 yStart = ++i;
         if (scanTo(i, '>', text))
         {
            tag.number2 = readNumber(text, yStart, i);
            tag.length = i + 1;
            ok = true;
         }
      }
   }
   else if (startsWithName(text, "bitmap"))
   {
      // The six matched letters prove that index 7 is at most the terminator; index 8 is read only
      // after a 'k'.
      if (unit(text[7]) == ':')
         kind = MLTagKind::Bitmap, ok = scanArgument(text, 8, tag);
      else if ((unit(text[7]) == 'k' || unit(text[7]) == 'K') && unit(text[8]) == ':')
         kind = MLTagKind::BitmapBreak, ok = layout && scanArgument(text, 9, tag);
   }
   else if (startsWithName(text, "spush>"))
      fixed("spush>", MLTagKind::StylePush, true);
   else if (startsWithName(text, "spop>"))
      fixed("spop>", MLTagKind::StylePop, true);
   else if (startsWithName(text, "sbreak>"))
      fixed("sbreak>", MLTagKind::StyleBreak, true);
   else if (startsWithName(text, "just:"))
   {
      // An unknown alignment matches none of these and leaves ok false.
      if (startsWithName(text, "just:left>"))
         fixed("just:left>", MLTagKind::JustifyLeft, true);
      else if (startsWithName(text, "just:right>"))
         fixed("just:right>", MLTagKind::JustifyRight, true);
      else if (startsWithName(text, "just:center>"))
         fixed("just:center>", MLTagKind::JustifyCenter, true);
   }
   else if (startsWithName(text, "a:"))
      kind = MLTagKind::LinkOpen, ok = scanArgument(text, 3, tag);
   else if (startsWithName(text, "/a>"))
      fixed("/a>", MLTagKind::LinkClose, true);
   else if (startsWithName(text, "lmargin%:"))
      kind = MLTagKind::LeftMarginPercent, ok = scanNumber(text, 10, tag);
   else if (startsWithName(text, "lmargin:"))
      kind = MLTagKind::LeftMargin, ok = scanNumber(text, 9, tag);
   else if (startsWithName(text, "rmargin%:"))
      kind = MLTagKind::RightMarginPercent, ok = scanNumber(text, 10, tag);
   else if (startsWithName(text, "rmargin:"))
      kind = MLTagKind::RightMargin, ok = scanNumber(text, 9, tag);
   else if (startsWithName(text, "clip:"))
      kind = MLTagKind::Clip, ok = scanNumber(text, 6, tag);
   else if (startsWithName(text, "/clip>"))
      fixed("/clip>", MLTagKind::ClipClose, true);
   else if (startsWithName(text, "div:"))
      kind = MLTagKind::Div, ok = scanNumber(text, 5, tag);
   else if (startsWithName(text, "tab:"))
      kind = MLTagKind::TabStops, ok = scanArgument(text, 5, tag);

   // A failed branch may already have filled in fields, such as the face of a font whose size does
   // not scan, so a fresh tag is returned.
   if (!ok)
      return MLTag{};
   tag.kind = kind;
   return tag;
}
} // namespace

bool scanToDelimiter(U32& index, char delimiter, const char* text)
{
   return scanTo(index, delimiter, text);
}

bool scanToDelimiter(U32& index, char delimiter, const UTF16* text)
{
   return scanTo(index, delimiter, text);
}

// Reads stay within start and end, so no terminator is needed here.
S32 readMLNumber(const char* text, U32 start, U32 end)
{
   return readNumber(text, start, end);
}

S32 readMLNumber(const UTF16* text, U32 start, U32 end)
{
   return readNumber(text, start, end);
}

// No length is passed, so the text must be terminated; a null pointer gives kind None.
MLTag recognizeMLTag(const char* text, MLTagRules rules)
{
   return recognize(text, rules);
}

MLTag recognizeMLTag(const UTF16* text, MLTagRules rules)
{
   return recognize(text, rules);
}

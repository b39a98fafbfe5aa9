#pragma once
// The tag scanner of the mark-up language shown by GuiMLTextCtrl. Two readers share it: the
// layout, which works on the control's UTF-16 text, and StripMLControlChars, which works on a
// script's UTF-8 string; both ask what a "<" at some place starts.
//
// A tag is "<" followed by one of the tag names (compared without case, as prefixes, first match
// wins) and arguments that scan. Anything that does not scan is no tag and shows as text, so a
// reader never has to reject its input: the worst hostile mark-up can do is show as characters.
// Scanning never looks past a terminator, a newline, or (for arguments) a ':' or '>' that is not
// expected, so its cost is bounded by the length of the tag's own text.

#include "core/color.h"
#include "platform/types.h"

enum class MLTagKind : U8
{
   None, ///< not a tag: the "<" starts plain text
   LineBreak,
   Font,
   LineTag,
   Color,
   ShadowColor,
   LinkColor,
   LinkColorHL,
   Shadow,
   Bitmap,
   BitmapBreak, ///< the "k:" form: lines break until no bitmap blocks the flow first
   StylePush,
   StylePop,
   StyleBreak,
   JustifyLeft,
   JustifyRight,
   JustifyCenter,
   LinkOpen,
   LinkClose,
   LeftMarginPercent,
   LeftMargin,
   RightMarginPercent,
   RightMargin,
   Clip,
   ClipClose,
   Div,
   TabStops,
};

/// What one tag says. Indexes are relative to the tag's "<".
struct MLTag
{
   MLTagKind kind = MLTagKind::None;
   U32 length = 0;     ///< characters the tag covers, "<" and ">" included
   U32 argStart = 0;   ///< the face, bitmap name, link target or tab-stop list
   U32 argLength = 0;
   S32 number = 0;     ///< size, id, margin, clip width, div style; the shadow's x
   S32 number2 = 0;    ///< the shadow's y
   ColorI color;       ///< the colour tags' value
};

/// Which rules a tag is read by.
enum class MLTagRules : U8
{
   /// The layout's: font sizes 1..64, colours of 6 or 8 digits, every tag.
   Layout,
   /// StripMLControlChars's: any font size, colours of exactly 6 digits, and only the tags it
   /// removes ("br>", the shadow and link-colour tags and the "k:" bitmap form stay as text).
   Strip,
};

/// The value of one digit character: 0-9 for "0"-"9", 10-35 for letters of either case, else -1.
S32 charDigitValue(U32 c);

/// Moves index forward until text[index] is the delimiter, stopping early at a terminator,
/// newline, ':' or '>'. True only when it stopped at the delimiter after moving at least once;
/// the index is left where it stopped.
bool scanToDelimiter(U32& index, char delimiter, const char* text);
bool scanToDelimiter(U32& index, char delimiter, const UTF16* text);

/// The decimal integer of text[start, end): leading blanks, an optional sign, digits; 0 without
/// digits. Values beyond the S32 range are held at its ends rather than wrapping, so a huge
/// number in outside text is only a large one.
S32 readMLNumber(const char* text, U32 start, U32 end);
S32 readMLNumber(const UTF16* text, U32 start, U32 end);

/// Reads the tag whose "<" is text[0]; kind None when it is not one under the rules.
MLTag recognizeMLTag(const char* text, MLTagRules rules);
MLTag recognizeMLTag(const UTF16* text, MLTagRules rules);

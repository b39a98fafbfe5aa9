/*
 * Holds the text, fonts and layout settings of a 2D text object and offers them to scripts as
 * fields and methods. Text arrives as UTF-8, is kept as UTF-16 units, and is turned into one
 * record per unit by z2dTextLayout. Changes to text, fonts or spacing only raise mLayoutDirty;
 * getLayout lays the text out when the records are next asked for. The first font in mFontEntries
 * gives the measurements for layout and self-sizing, so at least one size has to be added, after a
 * font name, before either works. Code that resizes the object for its text calls Parent::setSize,
 * because this class's own setSize also rescales the characters.
 */
#include "scene/kinds/textObject.h"

#include "scene/words.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(z2dTextObject);

namespace
{
   const FieldEnumTable::Entry gTextAlignEntries[] = {
      {z2dTextAlignLeft, "Left"},
      {z2dTextAlignCenter, "Center"},
      {z2dTextAlignRight, "Right"},
      {z2dTextAlignJustify, "Justify"},
   };
   // The 4 is the number of entries above and has to change with them.
   const FieldEnumTable gTextAlignTable = {4, gTextAlignEntries};

   // The engine's text conversion keeps to the Basic Multilingual Plane; a text object keeps a
   // character beyond it as its surrogate pair (two units, laid out as two), so that its text reads
   // back as it was written.

   /// UTF-8 to UTF-16, four-byte characters as surrogate pairs, anything else as the core decodes it.
   std::u16string utf16WithPairs(const UTF8* text)
   {
      std::u16string units;
      const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
      while (*p)
      {
         // The tests run left to right and stop at the first failure. A terminator in the middle
         // of a cut-off sequence is no continuation byte, so nothing past the end of the string is
         // read.
         if (p[0] >= 0xF0 && p[0] <= 0xF4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80)
         {
            const UTF32 codePoint =
               (UTF32(p[0] & 0x07) << 18) | (UTF32(p[1] & 0x3F) << 12) | (UTF32(p[2] & 0x3F) << 6) | UTF32(p[3] & 0x3F);
            // Refuses four-byte forms that encode a value below 0x10000 or above 0x10FFFF; those
            // bytes fall through to the core's decoder below.
            if (codePoint >= 0x10000 && codePoint <= 0x10FFFF)
            {
               // The 20 bits left after subtracting 0x10000 are split in two halves of ten. The
               // bytes F0 9F 98 80 give 0x1F600, so the offset is 0xF600 and the units are 0xD83D
               // and 0xDE00.
               const UTF32 offset = codePoint - 0x10000;
               units.push_back(char16_t(0xD800 + (offset >> 10)));
               units.push_back(char16_t(0xDC00 + (offset & 0x3FF)));
               p += 4;
               continue;
            }
         }
         U32 used = 1;
         const UTF32 codePoint = oneUTF8toUTF32(reinterpret_cast<const UTF8*>(p), &used);
         units.push_back(char16_t(codePoint));
         // Moves on by at least one byte even when the decoder reports none used; otherwise the
         // loop would never end.
         p += used ? used : 1;
      }
      return units;
   }

   /// UTF-16 to UTF-8, surrogate pairs as four-byte characters.
   std::string utf8WithPairs(const UTF16* units, U32 count)
   {
      std::string text;
      for (U32 i = 0; i < count; ++i)
      {
         const UTF32 unit = units[i];
         // A high surrogate counts as half of a pair only when a low one follows within count. A
         // lone surrogate goes through the core's encoder like an ordinary unit.
         if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
         {
            // Reverses the split in utf16WithPairs: 0xD83D and 0xDE00 give 0xF600, plus 0x10000 is
            // 0x1F600, written as F0 9F 98 80.
            const UTF32 codePoint = 0x10000 + (((unit & 0x3FF) << 10) | (UTF32(units[i + 1]) & 0x3FF));
            text += char(0xF0 | (codePoint >> 18));
            text += char(0x80 | ((codePoint >> 12) & 0x3F));
            text += char(0x80 | ((codePoint >> 6) & 0x3F));
            text += char(0x80 | (codePoint & 0x3F));
            // Steps over the low surrogate, which has just been written as part of this character;
            // the loop's own increment passes the high one.
            ++i;
            continue;
         }
         UTF8 bytes[4];
         const U32 length = oneUTF32toUTF8(unit, bytes);
         text.append(reinterpret_cast<const char*>(bytes), length);
      }
      return text;
   }

   /// The characters whose glyphs a new size caches at once: the printable ASCII range.
   constexpr UTF16 FirstCachedGlyph = 32;
   // Inclusive: the loop in addFontSize runs up to and including this unit, 96 lookups for each
   // new size.
   constexpr UTF16 LastCachedGlyph = 127;
}

/// The field functions: each write goes through the object's setter and stores nothing itself,
/// each read shows the value the object holds.
struct z2dTextObjectFields
{
   // A cast from void* adjusts nothing, so the pointer handed in must be that of the z2dTextObject
   // itself.
   static z2dTextObject& of(void* object) { return *static_cast<z2dTextObject*>(object); }

   // Returning false tells the console not to write the raw string to the field's own storage; the
   // text lives in mText. The other setters here that return false do so for the same reason.
   static bool setText(void* object, const char* data)
   {
      of(object).setText(data ? data : "");
      return false;
   }
   static const char* getText(void* object, const char*)
   {
      const WideStringBuffer& text = of(object).mText;
      const std::string utf8 = utf8WithPairs(text.utf16(), text.length());
      // The local string dies on return, so the result is copied into a console return buffer,
      // with one byte more for the terminator that the copy below includes.
      char* out = Con::allocReturnBuffer(U32(utf8.size()) + 1);
      std::memcpy(out, utf8.c_str(), utf8.size() + 1);
      return out;
   }
   static bool setFont(void* object, const char* data)
   {
      of(object).setFont(data ? data : "");
      return false;
   }
   static const char* getFont(void* object, const char*) { return of(object).getFontName(); }
   static bool setWordWrap(void* object, const char* data)
   {
      of(object).setWordWrap(Str::toBool(data));
      return false;
   }
   static bool setTextAlign(void* object, const char* data)
   {
      // The value is stored as typed (the enumeration's own reading); the layout follows.
      of(object).mLayoutDirty = true;
      // True lets the console write mTextAlign itself through the field's offset, which is why
      // this function raises the dirty flag and does not call the object's setTextAlign.
      return true;
   }
   static bool setLineHeight(void* object, const char* data)
   {
      of(object).setLineHeight(Str::toFloat(data));
      return false;
   }
   static bool setAspectRatio(void* object, const char* data)
   {
      of(object).setAspectRatio(Str::toFloat(data));
      return false;
   }
   static bool setLineSpacing(void* object, const char* data)
   {
      of(object).setLineSpacing(Str::toFloat(data));
      return false;
   }
   static bool setCharacterSpacing(void* object, const char* data)
   {
      of(object).setCharacterSpacing(Str::toFloat(data));
      return false;
   }
   static bool setFontSizes(void* object, const char* data)
   {
      z2dTextObject& text = of(object);
      // The list replaces the kept sizes rather than adding to them. Each size then passes through
      // addFontSize, so the font name must already be set, and a repeat is dropped with a warning:
      // "12 24 12" keeps 12 and 24.
      text.removeAllFontSizes();
      const U32 words = getWordElementCount(data);
      for (U32 i = 0; i < words; ++i)
         text.addFontSize(Str::toInt(getWordElement(data, i).c_str()));
      return false;
   }
   static const char* getFontSizes(void* object, const char*)
   {
      // Sizes are listed in the order they were added, not sorted, because that order decides
      // which font measures the text. Reading the list back through setFontSizes therefore
      // restores the same first font.
      const std::vector<z2dTextObject::FontEntry>& entries = of(object).mFontEntries;
      std::string list;
      for (const z2dTextObject::FontEntry& entry : entries)
      {
         if (!list.empty())
            list += ' ';
         list += std::to_string(entry.size);
      }
      char* out = Con::allocReturnBuffer(U32(list.size()) + 1);
      std::memcpy(out, list.c_str(), list.size() + 1);
      return out;
   }
   static bool setTextColor(void* object, const char* data)
   {
      const U32 words = getWordElementCount(data);
      // Any other number of words leaves the colour as it was. With three, alpha becomes 1: "1 0.5
      // 0" is stored as 1, 0.5, 0, 1.
      if (words != 3 && words != 4)
         return false;
      ColorF& color = of(object).getBlendState().color;
      color.red = Str::toFloat(getWordElement(data, 0).c_str());
      color.green = Str::toFloat(getWordElement(data, 1).c_str());
      color.blue = Str::toFloat(getWordElement(data, 2).c_str());
      color.alpha = words == 4 ? Str::toFloat(getWordElement(data, 3).c_str()) : 1.0f;
      return false;
   }
   static const char* getTextColor(void* object, const char*)
   {
      z2dTextObject& text = of(object);
      // The colour in use is the blend state's. It is copied to the field's storage on each read,
      // so that the console has a typed address to format from.
      text.mTextColorField = text.getBlendState().color;
      return Con::getData(TypeColorF, &text.mTextColorField, 0);
   }
};

void z2dTextObject::registerPersistentFields()
{
   Parent::registerPersistentFields();
   typedef z2dTextObjectFields F;
   // The fields text, font, fontSizes and textColor point at storage that does not hold the live
   // value, so they need a read function of their own. The others point at the real members and
   // use the default one.
   addProtectedField("text", TypeString, Offset(mTextField, z2dTextObject), &F::setText, &F::getText, 1, nullptr,
                     "The text that is displayed by the object.");
   addProtectedField("font", TypeString, Offset(mFontField, z2dTextObject), &F::setFont, &F::getFont, 1, nullptr,
                     "The name of the font to render the text with.");
   addProtectedField("wordWrap", TypeBool, Offset(mWordWrap, z2dTextObject), &F::setWordWrap,
                     &defaultProtectedGetFunction, 1, nullptr,
                     "Whether or not text should automatically wrap to the next line.");
   // Stored directly, with no setter: overflow only decides whether renderText clips the quads, so
   // the layout need not be redone.
   addProtectedField("hideOverflow", TypeBool, Offset(mHideOverflow, z2dTextObject), &defaultProtectedSetFunction,
                     &defaultProtectedGetFunction, 1, nullptr,
                     "Whether or not text outside the object bounds should be hidden.");
   addProtectedField("textAlign", TypeEnum, Offset(mTextAlign, z2dTextObject), &F::setTextAlign,
                     &defaultProtectedGetFunction, 1, &gTextAlignTable,
                     "The alignment of the text within the object bounds.<br>Possible Values<br> -Left: Each line "
                     "begins at the left bounds of the object.<br> -Right: Each line ends at the right bounds of the "
                     "object.<br> -Center: Each line of text is centered within the object bounds.<br> -Justify: Text "
                     "on complete lines is spaced out to fill the object bounds.<br>");
   addProtectedField("lineHeight", TypeF32, Offset(mLineHeight, z2dTextObject), &F::setLineHeight,
                     &defaultProtectedGetFunction, 1, nullptr,
                     "The height, in world units, of each line. Normally this would be specified by the font size, "
                     "but the text object is designed to scale with resolution changes, so this parameter becomes "
                     "necessary.");
   addProtectedField("aspectRatio", TypeF32, Offset(mAspectRatio, z2dTextObject), &F::setAspectRatio,
                     &defaultProtectedGetFunction, 1, nullptr, "The ratio of a characters width to its height.");
   addProtectedField("lineSpacing", TypeF32, Offset(mLineSpacing, z2dTextObject), &F::setLineSpacing,
                     &defaultProtectedGetFunction, 1, nullptr, "The amount of extra space to include between each line.");
   addProtectedField("characterSpacing", TypeF32, Offset(mCharacterSpacing, z2dTextObject), &F::setCharacterSpacing,
                     &defaultProtectedGetFunction, 1, nullptr,
                     "The amount of extra space to include between each character.");
   addProtectedField("autoSize", TypeBool, Offset(mAutoSize, z2dTextObject), &defaultProtectedSetFunction,
                     &defaultProtectedGetFunction, 1, nullptr,
                     "Whether or not the object should be scaled when the text is changed.");
   addProtectedField("fontSizes", TypeF32Vector, Offset(mFontSizesField, z2dTextObject), &F::setFontSizes,
                     &F::getFontSizes, 1, nullptr, "Space separated list of font sizes the text object should use.");
   addProtectedField("textColor", TypeColorF, Offset(mTextColorField, z2dTextObject), &F::setTextColor,
                     &F::getTextColor, 1, nullptr, "The color of the text.");
}

z2dTextObject::z2dTextObject()
{
   // Empty text still has two records, the same length + 2 that setText keeps. The cursor can
   // stand just past the last unit, and renderCursor looks up a record at that index.
   mLayout.assign(2, z2dTextCharRecord());
}

z2dTextObject::~z2dTextObject() = default;

// ---- fonts ---------------------------------------------------------------------------------------

bool z2dTextObject::addFontSize(S32 size)
{
   // The name is null until the first setFont, and empty after a setFont that could make none of
   // the kept sizes.
   if (!mFontName || !mFontName[0])
   {
      Con::warn("z2dTextObject::addFontSize - Unable to create font at size %d. The font name hasn't been set yet.",
                size);
      return false;
   }
   // Sizes stay unique, which lets removeFontSize stop at its first match.
   for (const FontEntry& entry : mFontEntries)
      if (entry.size == size)
      {
         Con::warn("z2dTextObject::addFontSize - Unable to create font at size %d. The font size already exists.",
                   size);
         return false;
      }
   // A size of 0 or below names no font; handed on it would turn into the largest size there is.
   Resource<GFont> font;
   if (size > 0)
      font = GFont::create(mFontName, U32(size), Con::getVariable("$GUI::fontCacheDirectory"), 0);
   if (!font)
   {
      Con::warn("z2dTextObject::addFontSize - Unable to create font %s at size %d. Font generation failed.", mFontName,
                size);
      return false;
   }
   // Called for its effect, not its result: the glyphs are made now instead of during the first
   // draw. Characters outside this range are made by renderText before it starts its quads.
   for (U32 unit = FirstCachedGlyph; unit <= LastCachedGlyph; ++unit)
      font->getCharInfo(UTF16(unit));
   FontEntry entry;
   entry.font = font;
   entry.size = size;
   // Added at the end, so the first entry, and with it the font that measures the layout, stays
   // the same.
   mFontEntries.push_back(entry);
   mLayoutDirty = true;
   return true;
}

void z2dTextObject::removeFontSize(S32 size)
{
   for (auto it = mFontEntries.begin(); it != mFontEntries.end(); ++it)
      if (it->size == size)
      {
         // Erasing the entry drops its handle on the font now, not when the object goes.
         mFontEntries.erase(it);
         // If the first entry was removed, the next one now measures the text, so the old records
         // no longer hold. The loop must not go on after the erase, which invalidates the
         // iterator.
         mLayoutDirty = true;
         return;
      }
   Con::warn("z2dTextObject::removeFontSize - Unable to remove font size %d. This size doesn't exist.", size);
}

void z2dTextObject::removeAllFontSizes()
{
   // The font name is kept, so sizes can be added again without another setFont.
   mFontEntries.clear();
   mLayoutDirty = true;
}

bool z2dTextObject::addAutoFontSize(S32 screenHeight, F32 cameraHeight, F32 characterHeight)
{
   // Written as a negated "all positive" test so that a NaN, which fails every comparison, is
   // refused too. It also keeps the division below from dividing by zero.
   if (!(screenHeight > 0 && cameraHeight > 0.0f && characterHeight > 0.0f))
   {
      Con::error("z2dTextObject::addAutoFontSize() - invalid screenHeight, cameraHeight or characterHeight");
      return false;
   }
   // The character's share of the camera height, applied to the screen's pixels and then cut to a
   // whole number: 5 units under a camera of 80 on 600 pixels is 37.5, so size 37. A result below
   // one pixel becomes 0, which addFontSize refuses.
   const F64 size = F64(characterHeight) / F64(cameraHeight) * F64(screenHeight);
   // A ratio past what an integer holds asks for no font there is.
   const S32 pixels = size >= 2147483647.0 ? S32(0x7FFFFFFF) : S32(size);
   return addFontSize(pixels);
}

bool z2dTextObject::setFont(const char* name)
{
   mFontName = StringTable->insert(name ? name : "");
   // With no sizes kept there is nothing to remake: the name is recorded for later addFontSize
   // calls, and false here does not mean that the name was rejected.
   if (mFontEntries.empty())
      return false;
   // The sizes are copied out before the entries are cleared, since addFontSize refuses a size
   // still in the list and appends to that same list.
   const std::vector<S32> sizes = getFontSizes();
   mFontEntries.clear();
   bool any = false;
   // The call stands before the "or" so that it runs for every size; the other way round, the
   // first success would skip the rest. Sizes that the new face cannot be made at are dropped.
   for (S32 size : sizes)
      any = addFontSize(size) || any;
   mLayoutDirty = true;
   if (mAutoSize)
      autoSizeText();
   if (!any)
      mFontName = StringTable->insert("");
   return any;
}

std::vector<S32> z2dTextObject::getFontSizes() const
{
   std::vector<S32> sizes;
   sizes.reserve(mFontEntries.size());
   // Entry order is kept: findFontForSize returns an index into this list, and renderObject uses
   // it on mFontEntries.
   for (const FontEntry& entry : mFontEntries)
      sizes.push_back(entry.size);
   return sizes;
}

S32 z2dTextObject::findFontForSize(S32 pixels) const
{
   return z2dTextLayout::findFontForSize(getFontSizes(), pixels);
}

GFont* z2dTextObject::firstFont() const
{
   // The entry's handle holds the font, so the pointer should not be kept across a change to
   // mFontEntries.
   return mFontEntries.empty() ? nullptr : static_cast<GFont*>(mFontEntries.front().font);
}

// ---- text ----------------------------------------------------------------------------------------

void z2dTextObject::setText(const WideStringBuffer& text)
{
   mText.set(text);
   // Blank records of the right number are put in place at once, because layoutText does nothing
   // while there is no font and getLayout would then return these.
   mLayout.assign(mText.length() + 2, z2dTextCharRecord());
   mLayoutDirty = true;
   if (!mFontEntries.empty() && !mWordWrap)
      autoSizeText();
   // The cursor goes behind the last unit, counted in UTF-16 units, so a surrogate pair moves it
   // by two. A selection end of -1 selects nothing, as renderText needs an index below it.
   mCursor = S32(mText.length());
   mSelectionEnd = -1;
}

void z2dTextObject::setText(const UTF8* text)
{
   // Null is taken as empty text. The units then go through the other overload, which does all the
   // updating of layout, size and cursor.
   const std::u16string units = utf16WithPairs(text ? text : "");
   setText(WideStringBuffer(reinterpret_cast<const UTF16*>(units.c_str())));
}

// ---- layout fields -------------------------------------------------------------------------------

void z2dTextObject::setWordWrap(bool on)
{
   // Has to be set before autoSizeText is called below, which returns at once while wrapping is
   // on.
   mWordWrap = on;
   mLayoutDirty = true;
   // Wrapped text is fitted to the object's width, so the object must stop taking its size from
   // the text. Turning wrapping off hands the size back to the text, provided a font is present.
   if (on)
      mAutoSize = false;
   else
      autoSizeText();
}

void z2dTextObject::setTextAlign(S32 align)
{
   mTextAlign = align;
   mLayoutDirty = true;
}

void z2dTextObject::setLineHeight(F32 height)
{
   // An unwrapped text keeps its proportions: the object grows with its lines. Not before the
   // scene has placed it once, so fields read from a file apply in any order. From a line height
   // of 0 (the object's height shared by the lines) there is no ratio to scale by.
   if (!mWordWrap && getIntegratedOnce() && mLineHeight != 0.0f && std::isfinite(height / mLineHeight))
   {
      // Taken while mLineHeight still holds the old value. Going from 12 to 18 gives 1.5, and an
      // object of 40 by 12 becomes 60 by 18.
      const F32 ratio = height / mLineHeight;
      Parent::setSize(getPhysics().getSize() * ratio);
      updateSpatialConfig(true);
   }
   mLineHeight = height;
   mLayoutDirty = true;
}

void z2dTextObject::setAspectRatio(F32 ratio)
{
   if (!mWordWrap && getIntegratedOnce() && mAspectRatio != 0.0f && std::isfinite(ratio / mAspectRatio))
   {
      const Point2F size = getPhysics().getSize();
      // Only the width follows, as the ratio is width to height: from 1 to 1.5, an object of 40 by
      // 12 becomes 60 by 12. The old ratio is needed here, so the member is assigned afterwards.
      Parent::setSize(Point2F(size.x * (ratio / mAspectRatio), size.y));
      updateSpatialConfig(true);
   }
   mAspectRatio = ratio;
   mLayoutDirty = true;
}

void z2dTextObject::setLineSpacing(F32 spacing)
{
   mLineSpacing = spacing;
   mLayoutDirty = true;
}

void z2dTextObject::setCharacterSpacing(F32 spacing)
{
   mCharacterSpacing = spacing;
   mLayoutDirty = true;
}

void z2dTextObject::setSize(const Point2F& size)
{
   // Copied before the resize and read again after it, so the ratios below come from the sizes the
   // object really had and has, not from the argument.
   const Point2F before = getPhysics().getSize();
   Parent::setSize(size);
   const Point2F after = getPhysics().getSize();
   // A side of no length has no ratio: the characters keep their shape rather than become
   // infinite.
   if (before.x > 0.0f && before.y > 0.0f && after.x > 0.0f && after.y > 0.0f)
   {
      // Line height follows the vertical stretch, and aspect ratio takes what the horizontal one
      // adds to it. From 40 by 10 to 80 by 30 the stretches are 2 and 3: the line height triples
      // and the aspect ratio is multiplied by 2/3.
      mAspectRatio *= (after.x / before.x) / (after.y / before.y);
      mLineHeight *= after.y / before.y;
   }
   mLayoutDirty = true;
}

z2dTextLayoutParams z2dTextObject::getLayoutParams() const
{
   z2dTextLayoutParams params;
   // Read at the time of the call, so parameters fetched before a resize still carry the old size.
   params.objectSize = getPhysics().getSize();
   params.lineHeight = mLineHeight;
   params.aspectRatio = mAspectRatio;
   params.lineSpacing = mLineSpacing;
   params.characterSpacing = mCharacterSpacing;
   params.align = mTextAlign;
   params.wordWrap = mWordWrap;
   return params;
}

void z2dTextObject::autoSizeText()
{
   GFont* font = firstFont();
   if (!font || mWordWrap)
      return;
   // Fetched before the resize: autoSizePosition needs the old size as well as the new one to keep
   // the aligned edge where it was.
   const z2dTextLayoutParams params = getLayoutParams();
   const Point2F size = z2dTextLayout::autoSize(mText.utf16(), mText.length(), *font, params);
   const Point2F position =
      z2dTextLayout::autoSizePosition(getPhysics().getPosition(), params.objectSize, size, mTextAlign);
   // The scene object's own resize: the characters must not scale with it.
   Parent::setSize(size);
   Parent::setPosition(position);
   updateSpatialConfig(true);
   mAutoSize = true;
   mLayoutDirty = true;
}

void z2dTextObject::layoutText()
{
   GFont* font = firstFont();
   // The dirty flag stays raised, so the layout is made by the first getLayout after a font is
   // added.
   if (!font)
      return;
   // Measured with the first font even when renderObject picks another size to draw with;
   // renderText works out its scale from the font it draws with.
   z2dTextLayout::layout(mText.utf16(), mText.length(), *font, getLayoutParams(), mLayout);
   mLayoutDirty = false;
}

const std::vector<z2dTextCharRecord>& z2dTextObject::getLayout()
{
   // The reference returned is to the member itself, so a later setText or layout changes the
   // records behind it.
   if (mLayoutDirty)
      layoutText();
   return mLayout;
}

// ---- scene ---------------------------------------------------------------------------------------

void z2dTextObject::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   Parent::integrateObject(sceneTime, elapsed, stats);
   mBlinkTimer += elapsed;
   if (mBlinkTimer > 0.75f)
   {
      // Switches alpha between 1 and 0. The timer restarts from zero instead of keeping the
      // remainder, so one long step causes a single switch.
      mCursorColor.alpha = 1.0f - mCursorColor.alpha;
      mBlinkTimer = 0.0f;
   }
}

void z2dTextObject::copyTo(SimObject* object)
{
   if (!copySceneObjectTo(object))
      return;
   // A target of another class keeps what copySceneObjectTo gave it and receives no text settings.
   z2dTextObject* target = dynamic_cast<z2dTextObject*>(object);
   if (!target)
      return;
   target->mAutoSize = false;
   target->setText(mText);
   target->setFont(getFontName());
   // The members are written directly because the setters for wrapping, line height and aspect
   // ratio can resize the target, which already has its size from the scene object's copy.
   target->mWordWrap = mWordWrap;
   target->mHideOverflow = mHideOverflow;
   target->mTextAlign = mTextAlign;
   target->mLineHeight = mLineHeight;
   target->mAspectRatio = mAspectRatio;
   target->mLineSpacing = mLineSpacing;
   target->mCharacterSpacing = mCharacterSpacing;
   target->mAutoSize = mAutoSize;
   // Comes after setFont, as addFontSize needs the name. Adding a size does not resize the object,
   // so the copied size stands.
   for (const FontEntry& entry : mFontEntries)
      target->addFontSize(entry.size);
   target->mLayoutDirty = true;
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dTextObject, addFontSize, bool, 3, 3,
               "(S32 fontSize)\nAdds a font size to the text object. Additional font sizes can make the font look "
               "better at more display sizes and resolutions.@param fontSize The font size to add to the text "
               "object.\n@return Whether or not the creation of the font was successful.")
{
   // The console passes the method name and the object first, so the script's own argument is
   // argv[2] and the count of 3 includes those two.
   return object->addFontSize(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dTextObject, removeFontSize, void, 3, 3,
               "(S32 fontSize)\nRemoves a font from the text object.\n@param fontSize The font size to remove from "
               "the text object.\n@return No return value.")
{
   object->removeFontSize(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dTextObject, removeAllFontSizes, void, 2, 2,
               "()\nRemoves all of the font sizes from the text object. Effectively, all fonts will be removed, so, "
               "nothing will be rendered until a font size is added.\n@return No return value.")
{
   object->removeAllFontSizes();
}

CONSOLE_METHOD(z2dTextObject, addAutoFontSize, bool, 5, 5,
               "(S32 screenHeight, F32 cameraHeight, F32 characterHeight)\nAdds a font size based on a screen "
               "height, camera height, and character height. The resulting font size is automatically calculated.\n"
               "@param screenHeight The height of the screen to generate the font for.\n@param cameraHeight The "
               "height of the camera to generate the font for.\n@param characterHeight The height of the text in "
               "world units to generate the size for.\n@return Whether or not the font was created successfully.")
{
   // The range check is left to addAutoFontSize: a zero or negative value logs an error there and
   // the script gets false.
   return object->addAutoFontSize(Str::toInt(argv[2]), Str::toFloat(argv[3]), Str::toFloat(argv[4]));
}

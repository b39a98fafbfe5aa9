/*
 * Turns characters into drawable glyphs and text into widths. A glyph is rasterised the first time
 * getCharInfo is asked for it: loadCharInfo fetches it from the platform font, addBitmap packs its
 * pixels into a shared sheet, and mRemapTable then leads from the character to its entry. A new
 * glyph marks its sheet as stale and getTextureHandle uploads the sheet when it is next wanted, so
 * glyphs have to be loaded before the handle is taken for drawing. create looks for a known font,
 * then for a cache file, and only then asks the system; the destructor writes the cache file when
 * mDirty is set.
 */
#include "dgl/gFont.h"

#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "core/wholeFileWriter.h"
#include "dgl/gBitmap.h"
#include "platform/platformFile.h"
#include "platform/platformFont.h"
#include "platform/platformString.h"
#include "platform/profiler.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
   /// What getCharInfo answers for a unit that has no glyph.
   const GFontCharInfo sNoGlyph = [] {
      GFontCharInfo info;
      info.bitmapIndex = 0;
      return info;
   }();

   std::atomic<U32> sSheetCounter{0};
   std::atomic<U32> sMemoryFontCounter{0};

   /// Reads UTF-8 text as UTF-16 units one at a time, without converting it as a whole (so a
   /// text of any length needs no scratch memory).
   class Utf8Units
   {
   public:
      explicit Utf8Units(const UTF8* text) : mText(text) {}
      /// The next unit, 0 at the end.
      UTF16 next()
      {
         if (!mText || !*mText)
            return 0;
         U32 used = 0;
         const UTF32 character = oneUTF8toUTF32(mText, &used);
         // When the decoder reports no bytes used, the text must still move on by one, or next
         // would stay on the same spot forever. Characters above 0xFFFF do not fit one unit and
         // come out as the single replacement character 0xFFFD.
         mText += used ? used : 1;
         return character > 0xFFFF ? UTF16(0xFFFD) : UTF16(character);
      }

   private:
      const UTF8* mText;
   };

   class Utf16Units
   {
   public:
      explicit Utf16Units(const UTF16* text) : mText(text) {}
      UTF16 next() { return (mText && *mText) ? *mText++ : 0; }

   private:
      const UTF16* mText;
   };
}

U32 GFont::nextSheetNumber()
{
   return sSheetCounter.fetch_add(1);
}

GFont::GFont()
{
   // The table is indexed by a UTF-16 unit with no range check, so it needs an entry for each of
   // the 65,536 values. An entry of -1 means that no glyph is loaded, not that the font lacks one.
   mRemapTable = new S32[RemapSize];
   for (U32 i = 0; i < RemapSize; i++)
      mRemapTable[i] = -1;
}

GFont::~GFont()
{
   if (mDirty && mCacheFilePath)
   {
      WholeFileWriter stream(WholeFileWriter::Purpose::Cache);
      if (ResourceManager::openFileForSave(stream, mCacheFilePath) && write(stream))
         stream.commit();
   }
   for (GFontCharInfo& info : mCharInfoList)
      delete[] info.bitmapData;
   delete mPlatformFont;
   releaseSheets();
   delete[] mRemapTable;
}

void GFont::releaseSheets()
{
   for (Sheet& sheet : mSheets)
   {
      // A registered sheet's pixels go with its texture object, which may outlive the font
      // while someone still holds a copy of the handle.
      if (sheet.ownsBitmap)
         delete sheet.bitmap;
      sheet.texture.unlock();
   }
   mSheets.clear();
}

void GFont::registerSheetTexture(Sheet& sheet)
{
   // Does nothing for a sheet that has its texture, or while there is no texture manager.
   // getTextureHandle calls it again, so sheets made early can get their texture once the manager
   // exists.
   if (!sheet.texture.isNull() || !TextureManager::isCreated())
      return;
   sheet.texture = TextureHandle(sheet.name, sheet.bitmap, false);
   if (sheet.texture.isNull())
      return;
   sheet.ownsBitmap = false;
   sheet.stale = false;
   // Glyphs are drawn pixel for pixel: filtering would bleed neighbours into them.
   sheet.texture.setFilterNearest();
}

void GFont::appendSheet(GBitmap* bitmap, const char* name)
{
   mSheets.emplace_back();
   Sheet& sheet = mSheets.back();
   sheet.bitmap = bitmap;
   sheet.name = StringTable->insert(name, true);
   registerSheetTexture(sheet);
}

TextureHandle GFont::getTextureHandle(U32 index)
{
   if (index >= mSheets.size())
      return TextureHandle();
   Sheet& sheet = mSheets[index];
   registerSheetTexture(sheet);
   // One upload per sheet however many glyphs went in since it was last drawn.
   if (sheet.stale && !sheet.texture.isNull())
   {
      sheet.texture.refresh();
      sheet.stale = false;
   }
   return sheet.texture;
}

void GFont::setPlatformFont(PlatformFont* font)
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   delete mPlatformFont;
   mPlatformFont = font;
   mPlatformFontDeferred = false;
}

// The platform font is made on first use by rasterizer, from mFaceName, mSize and mCharSet, so
// these must be set by then.
void GFont::deferPlatformFont()
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   delete mPlatformFont;
   mPlatformFont = nullptr;
   mPlatformFontDeferred = true;
}

PlatformFont* GFont::rasterizer() const
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   if (mPlatformFontDeferred)
   {
      // Cleared before the attempt, so a face that cannot be created is tried once and not again
      // for every character.
      mPlatformFontDeferred = false;
      mPlatformFont = createPlatformFontWithFallback(mFaceName, mSize, mCharSet);
   }
   return mPlatformFont;
}

// ---- names and creation --------------------------------------------------------------------------

bool GFont::isSafeFaceName(const char* faceName)
{
   if (!faceName || !faceName[0])
      return false;
   for (const char* c = faceName; *c; c++)
   {
      // Separators and a colon could lead the cache path out of its directory. The cast to U8
      // matters where char is signed: bytes of 0x80 and above in UTF-8 names would be negative
      // there and count as below 0x20.
      if (*c == '/' || *c == '\\' || *c == ':' || U8(*c) < 0x20 || *c == 0x7f)
         return false;
   }
   return std::strstr(faceName, "..") == nullptr;
}

bool GFont::getFontCacheFilename(const char* faceName, U32 size, U32 bufferLength, char* out,
                                 const char* cacheDirectory, U32 charset)
{
   if (!out || bufferLength == 0)
      return false;
   out[0] = 0;
   if (!isSafeFaceName(faceName))
      return false;
   const int written = std::snprintf(out, bufferLength, "%s/%s %d (%s).uft", cacheDirectory ? cacheDirectory : "",
                                   faceName, S32(size), getCharSetName(charset));
   // snprintf returns the length the whole name needs, without its terminator, so a 256-byte
   // buffer takes up to 255 characters. A cut-off name is refused, as two long names could be cut
   // to the same file.
   if (written < 0 || U32(written) >= bufferLength)
   {
      out[0] = 0;
      return false;
   }
   return true;
}

PlatformFont* GFont::createPlatformFontWithFallback(const char* faceName, U32 size, U32 charset)
{
   const char* face = faceName;
   // Each step falls back to a face closer to the one every system has; Helvetica ends it.
   for (;;)
   {
      if (PlatformFont* font = createPlatformFont(face, size, charset))
         return font;
      // The face is named, so that a game maker sees which of the faces asked for is missing.
      Con::error("Loading platform font failed, trying font fallbacks... ('%s' %u)", face ? face : "", size);
      // Helvetica or a null face ends the search, so the loop cannot run forever. "Lucida Console"
      // goes on to Monaco, Courier and then Helvetica; a face with no rule of its own goes
      // straight to Helvetica.
      if (!face || Str::compareNoCase(face, "Helvetica") == 0)
      {
         Con::error("Font fallback utterly failed.");
         return nullptr;
      }
      if (Str::compareNoCase(face, "arial") == 0)
         face = "Helvetica";
      else if (Str::compareNoCase(face, "lucida console") == 0)
         face = "Monaco";
      else if (Str::compareNoCase(face, "monaco") == 0)
         face = "Courier";
      else
         face = "Helvetica";
   }
}

U32 GFont::limitSize(U32 size, const char* caller)
{
   if (size <= MaxSize)
      return size;
   Con::warn("%s - font size %u is larger than %u pixels; using %u.", caller, size, MaxSize, MaxSize);
   return MaxSize;
}

Resource<GFont> GFont::create(const char* faceName, U32 size, const char* cacheDirectory, U32 charset)
{
   if (!faceName)
      return Resource<GFont>();
   size = limitSize(size, "GFont::create");
   char fileName[256];
   const bool cacheable = getFontCacheFilename(faceName, size, sizeof(fileName), fileName, cacheDirectory, charset);
   char path[1024] = "";
   if (cacheable)
   {
      if (ResourceObject* known = ResourceManager::find(fileName))
         Str::format(path, sizeof(path), "%s/%s", known->path, known->name);
      else if (const char* prefs = getPrefsPath(fileName))
         Str::copyN(path, prefs, sizeof(path) - 1);
      else
         path[0] = 0;
      path[sizeof(path) - 1] = 0;
   }
   else
      Con::warn("GFont::create - the face name '%s' cannot name a cache file; its font is kept in memory only.",
                 faceName);

   if (path[0])
   {
      Resource<GFont> cached(path);
      if (cached && dynamic_cast<GFont*>(static_cast<ResourceInstance*>(cached.getObject()->mInstance)))
      {
         cached->mCacheFilePath = StringTable->insert(path, true);
         return cached;
      }
      // The per-user folder the cache is written to is none the resource manager indexes: the
      // file written at the last exit is read from there, or every start rasterised its glyphs
      // again (and read the system's font configuration to find the face).
      if (!cached && !ResourceManager::find(path))
      {
         FileStream stream;
         if (stream.open(path, FileStream::Read))
         {
            GFont* font = dynamic_cast<GFont*>(loadFontCacheResource(stream));
            stream.close();
            // Once add succeeds the font is handed out through its resource; otherwise it is
            // deleted here and a fresh one is made below.
            if (font && ResourceManager::add(path, font))
            {
               font->mCacheFilePath = StringTable->insert(path, true);
               return Resource<GFont>(path);
            }
            delete font;
         }
      }
   }

   PlatformFont* platformFont = createPlatformFontWithFallback(faceName, size, charset);
   if (!platformFont)
      return Resource<GFont>();
   GFont* font = makeFont(platformFont, faceName, size, charset);
   font->mCacheFilePath = path[0] ? StringTable->insert(path, true) : nullptr;
   // A new cache file is written even when no glyph was drawn: the face's metrics in it let the
   // next start make the font without the system's font configuration.
   font->mDirty = path[0] != 0;

   // A font that has no cache file is kept under a name no cache search finds.
   char memoryName[64];
   if (!path[0])
      Str::format(memoryName, sizeof(memoryName), "memoryfont_%u", sMemoryFontCounter.fetch_add(1));
   const char* resourceName = path[0] ? path : memoryName;
   if (!ResourceManager::add(resourceName, font))
   {
      delete font;
      return Resource<GFont>();
   }
   return Resource<GFont>(resourceName);
}

GFont* GFont::makeFont(PlatformFont* platformFont, const char* faceName, U32 size, U32 charset)
{
   GFont* font = new GFont;
   font->mPlatformFont = platformFont;
   font->addSheet();
   font->mFaceName = StringTable->insert(faceName ? faceName : "");
   font->mSize = size;
   font->mCharSet = charset;
   if (platformFont)
   {
      font->mHeight = platformFont->getFontHeight();
      font->mBaseline = font->mAscent = platformFont->getFontBaseline();
      // A height of 20 with a baseline of 15 gives a descent of 5; a baseline at or past the
      // height gives 0 instead of a difference below zero.
      font->mDescent = font->mHeight > font->mBaseline ? font->mHeight - font->mBaseline : 0;
   }
   return font;
}

// ---- glyphs ----------------------------------------------------------------------------------------

bool GFont::isValidChar(UTF16 character) const
{
   // Loaded glyphs are answered from the table, so a font from a cache file need not create its
   // platform font for them.
   if (mRemapTable[character] != -1)
      return true;
   const PlatformFont* platformFont = rasterizer();
   return platformFont && platformFont->isValidChar(character);
}

bool GFont::isValidChar(const UTF8* text) const
{
   Utf8Units units(text);
   return isValidChar(units.next());
}

bool GFont::isRenderable(UTF16 character)
{
   return character != 0 && isValidChar(character);
}

// A character the font lacks stays at -1, so it is looked up again on each call and gets sNoGlyph.
// Loading another character grows mCharInfoList, so the returned reference should not be kept
// across calls.
const GFontCharInfo& GFont::getCharInfo(UTF16 character)
{
   PROFILE_SCOPE(GFont_getCharInfo);
   if (mRemapTable[character] == -1)
      loadCharInfo(character);
   const S32 index = mRemapTable[character];
   return index == -1 ? sNoGlyph : mCharInfoList[U32(index)];
}

bool GFont::loadCharInfo(UTF16 character)
{
   if (mRemapTable[character] != -1)
      return true;
   PlatformFont* platformFont = rasterizer();
   if (!platformFont || !platformFont->isValidChar(character))
      return false;
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   const PlatformFont::CharInfo& platformInfo = platformFont->getCharInfo(character);
   GFontCharInfo info;
   info.bitmapIndex = platformInfo.bitmapIndex;
   info.xOffset = platformInfo.xOffset;
   info.yOffset = platformInfo.yOffset;
   info.width = platformInfo.width;
   info.height = platformInfo.height;
   info.xOrigin = platformInfo.xOrigin;
   info.yOrigin = platformInfo.yOrigin;
   info.xIncrement = platformInfo.xIncrement;
   info.bitmapData = platformInfo.bitmapData; // the font owns it from here on
   if (info.bitmapData)
   {
      // This must run before the pixels are freed and before the entry is stored: it copies them
      // into a sheet and fills in the sheet index and offsets. A glyph without pixels skips it but
      // is still stored, for its metrics.
      addBitmap(info);
      // The sheet holds the pixels now.
      delete[] info.bitmapData;
      info.bitmapData = nullptr;
   }
   mCharInfoList.push_back(info);
   mRemapTable[character] = S32(mCharInfoList.size()) - 1;
   mDirty = true;
   return true;
}

void GFont::addSheet()
{
   char name[32];
   Str::format(name, sizeof(name), "newfont_%u", nextSheetNumber());
   GBitmap* bitmap = new GBitmap(SheetSize, SheetSize, false, Alpha);
   // A new bitmap reads 0xFF, which would make the whole sheet opaque. Alpha has one byte per
   // pixel, so this covers all of it.
   std::memset(bitmap->getBits(), 0, SheetSize * SheetSize);
   appendSheet(bitmap, name);
   mCurrentSheet = S32(mSheets.size()) - 1;
   mCurrentX = 0;
   mCurrentY = 0;
}

void GFont::sheetChanged(U32 index)
{
   // Uploaded when the sheet is next asked for (getTextureHandle), not after every glyph: a line
   // of new text adds many glyphs to one sheet before anything draws it.
   if (index < mSheets.size())
      mSheets[index].stale = true;
}

// Packs glyphs left to right in rows that are all mHeight tall. With a height of 20 and the cursor
// at y 40, a glyph 12 wide that no longer fits the row goes to x 0, y 60, and the cursor moves to
// x 12. A cell that would end exactly at SheetSize counts as not fitting.
void GFont::addBitmap(GFontCharInfo& glyph)
{
   const S32 width = S32(glyph.width);
   const S32 height = S32(mHeight);
   S32 nextX = mCurrentX + width;
   S32 bottom = mCurrentY + height;
   if (mCurrentSheet < 0 || bottom >= S32(SheetSize))
   {
      addSheet();
      nextX = mCurrentX + width;
      bottom = mCurrentY + height;
   }
   if (nextX >= S32(SheetSize))
   {
      mCurrentX = 0;
      mCurrentY = bottom;
      nextX = width;
      bottom = mCurrentY + height;
   }
   if (bottom >= S32(SheetSize))
   {
      addSheet();
      nextX = width;
   }
   glyph.bitmapIndex = S16(mCurrentSheet);
   glyph.xOffset = U32(mCurrentX);
   glyph.yOffset = U32(mCurrentY);
   mCurrentX = nextX;

   // Clipped to the sheet: a glyph larger than a sheet keeps what fits.
   GBitmap* sheet = mSheets[U32(mCurrentSheet)].bitmap;
   // The offsets are compared with SheetSize first, as the unsigned subtraction would wrap past
   // it. Source rows stay glyph.width apart even when the copy is narrower.
   const U32 copyWidth = glyph.xOffset < SheetSize ? std::min(glyph.width, SheetSize - glyph.xOffset) : 0;
   const U32 copyHeight = glyph.yOffset < SheetSize ? std::min(glyph.height, SheetSize - glyph.yOffset) : 0;
   for (U32 row = 0; row < copyHeight; row++)
      std::memcpy(sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset + row)),
                  glyph.bitmapData + size_t(row) * glyph.width, copyWidth);
   sheetChanged(U32(mCurrentSheet));
}

// ---- measuring -------------------------------------------------------------------------------------

namespace
{
   struct Measured
   {
      U32 width = 0;
      UTF16 last = 0; ///< the last unit measured (0 when none)
   };

   template <typename Units> Measured measure(GFont& font, Units units, U32 n, bool (GFont::*renderable)(UTF16))
   {
      Measured result;
      for (U32 i = 0; i < n; i++)
      {
         const UTF16 c = units.next();
         if (!c)
            break;
         result.last = c;
         // A tab with a glyph of its own uses that glyph's advance; otherwise it counts as three
         // spaces, 15 for a space of 5. Other characters without a glyph add nothing.
         if ((font.*renderable)(c))
            result.width += U32(font.getCharInfo(c).xIncrement);
         else if (c == '\t')
            result.width += 3 * U32(font.getCharInfo(' ').xIncrement);
      }
      return result;
   }
}

template <typename Units> static U32 measureWidth(GFont& font, Units units, U32 n, bool precise,
                                                  bool (GFont::*renderable)(UTF16))
{
   const Measured measured = measure(font, units, n, renderable);
   U32 width = measured.width;
   if (precise && measured.last && (font.*renderable)(measured.last))
   {
      const GFontCharInfo& info = font.getCharInfo(measured.last);
      // The last glyph may stick out past its advance: one 9 wide with an advance of 7 adds 2, and
      // a narrower one adds nothing.
      if (S64(info.width) > S64(info.xIncrement))
         width += U32(S64(info.width) - S64(info.xIncrement));
   }
   return width;
}

U32 GFont::getStrNWidth(const UTF16* text, U32 n)
{
   if (!text || !text[0] || n == 0)
      return 0;
   return measureWidth(*this, Utf16Units(text), n, false, &GFont::isRenderable);
}

// n counts decoded characters, not bytes: a two-byte UTF-8 character uses up one.
U32 GFont::getStrNWidth(const UTF8* text, U32 n)
{
   if (!text || !text[0] || n == 0)
      return 0;
   return measureWidth(*this, Utf8Units(text), n, false, &GFont::isRenderable);
}

U32 GFont::getStrWidth(const UTF8* text)
{
   return getStrNWidth(text, ~0u);
}

U32 GFont::getStrNWidthPrecise(const UTF16* text, U32 n)
{
   if (!text || !text[0] || n == 0)
      return 0;
   return measureWidth(*this, Utf16Units(text), n, true, &GFont::isRenderable);
}

U32 GFont::getStrNWidthPrecise(const UTF8* text, U32 n)
{
   if (!text || !text[0] || n == 0)
      return 0;
   return measureWidth(*this, Utf8Units(text), n, true, &GFont::isRenderable);
}

U32 GFont::getStrWidthPrecise(const UTF8* text)
{
   return getStrNWidthPrecise(text, ~0u);
}

// Returns how many units fit into width. With ten pixels for each character and a width of 45, "ab
// cd" runs out at d: the answer is 4, or 3 with breakOnWhitespace, which goes back to just after
// the space.
U32 GFont::getBreakPos(const UTF16* text, U32 length, U32 width, bool breakOnWhitespace)
{
   if (!text)
      return 0;
   U32 afterSpace = 0;
   U32 i = 0;
   for (; i < length && text[i]; i++)
   {
      UTF16 c = text[i];
      if (c == '\t')
         c = ' ';
      if (!isRenderable(c))
         continue;
      if (c == ' ')
         afterSpace = i + 1;
      const GFontCharInfo& info = getCharInfo(c);
      // A glyph must fit by both its bitmap width and its advance. A first letter that is too wide
      // gives 0, so a loop over lines has to move on by itself. The subtraction below cannot wrap,
      // because the advance is known to fit.
      if (S64(info.width) > S64(width) || S64(info.xIncrement) > S64(width))
         return (afterSpace && breakOnWhitespace) ? afterSpace : i;
      width -= U32(info.xIncrement);
   }
   return i;
}

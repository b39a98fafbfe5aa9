#pragma once
// GFont: one face at one pixel size. Glyphs are rasterised on demand by the platform font and
// packed into 256 x 256 Alpha sheets; a 65,536-entry table maps UTF-16 code units to glyph
// records. A font writes itself to a ".uft" cache file, so later runs (or machines without the
// face) find the glyphs ready. Fonts are resources: GFont::create finds a cached font by its file
// name or makes one.
//
// ".uft" version 3, little-endian: U32 version, the face name (U8 length and bytes), U32 size,
// character set, height, baseline, ascent, descent, U32 glyph count and 30 bytes per glyph (U16
// sheet index, 0xFFFF for none; U32 x offset, y offset, width, height, x origin, y origin, x
// increment), U32 sheet count and that many PNG files, U32 current x, y and sheet, U32 lowest and
// highest mapped code unit (0x7FFFFFFF and 0 when none) and, when lowest <= highest, U32 length
// and a zlib stream (level 9) of the remap entries lowest..highest as big-endian S32s.

#include "core/resManager.h"
#include "core/tVector.h"
#include "dgl/gTexManager.h"
#include "platform/types.h"

#include <mutex>
#include <vector>

class GBitmap;
class PlatformFont;
class Stream;

struct GFontCharInfo
{
   S16 bitmapIndex = -1; ///< the glyph's sheet; -1 when it has no bitmap
   U32 xOffset = 0;      ///< top-left pixel in the sheet
   U32 yOffset = 0;
   U32 width = 0;
   U32 height = 0;
   S32 xOrigin = 0;    ///< from the pen to the bitmap's left edge
   S32 yOrigin = 0;    ///< from the bitmap's top edge up to the baseline
   S32 xIncrement = 0; ///< pen advance
   U8* bitmapData = nullptr; ///< coverage rows while the glyph is being added; never stored
};

class GFont : public ResourceInstance
{
public:
   static constexpr U32 SheetSize = 256;
   static constexpr U32 FileVersion = 3;
   static constexpr U32 RemapSize = 65536;
   /// The largest pixel size a font is made at. Glyph sheets are 256 pixels square; a bigger size
   /// only makes the rasteriser work for seconds and gigabytes on glyphs no sheet can hold.
   static constexpr U32 MaxSize = 512;
   /// The largest metric (height, origin, advance, glyph side) a cache file may state: well above
   /// what a face at MaxSize has, and small enough that sums of them over any text stay in range.
   static constexpr S32 MaxMetric = 8 * S32(MaxSize);

   /// The size, or MaxSize with a console warning naming the caller when it is larger.
   static U32 limitSize(U32 size, const char* caller);

   GFont();
   ~GFont() override;
   GFont(const GFont&) = delete;
   GFont& operator=(const GFont&) = delete;

   /// Finds the cached font (in the resource manager, else under the per-user folder) or makes
   /// a new one; an empty handle when no platform font can be made either. A size above MaxSize
   /// is taken as MaxSize, with a warning.
   static Resource<GFont> create(const char* faceName, U32 size, const char* cacheDirectory, U32 charset = 0);
   /// The cache file name "dir/face size (charset).uft"; false, and "" written, when the face
   /// name cannot be part of a file name (see isSafeFaceName) or the name does not fit.
   static bool getFontCacheFilename(const char* faceName, U32 size, U32 bufferLength, char* out,
                                    const char* cacheDirectory, U32 charset = 0);
   /// False for names holding '/', '\\', ':', a control character or "..": such a name (from a
   /// peer's mark-up, say) never becomes part of a path, so its font lives in memory only.
   static bool isSafeFaceName(const char* faceName);
   /// A new, empty font over a platform font (taking ownership): one empty sheet, the metrics
   /// the platform font states, no cache file.
   static GFont* makeFont(PlatformFont* platformFont, const char* faceName, U32 size, U32 charset);
   /// The platform font of the face, else of the next face in the fallback chain, printing why.
   static PlatformFont* createPlatformFontWithFallback(const char* faceName, U32 size, U32 charset);

   // ---- glyphs --------------------------------------------------------------------------------
   /// The glyph, rasterised and cached on first use; a shared all-zero record when there is none.
   const GFontCharInfo& getCharInfo(UTF16 character);
   /// True when the unit is mapped; otherwise what the platform font says (false without one).
   bool isValidChar(UTF16 character) const;
   /// Mapped units, plus what the platform font could still rasterise.
   bool isValidChar(const UTF8* text) const;

   // ---- measuring -----------------------------------------------------------------------------
   U32 getStrWidth(const UTF8* text);
   U32 getStrNWidth(const UTF8* text, U32 n);
   U32 getStrNWidth(const UTF16* text, U32 n);
   U32 getStrWidthPrecise(const UTF8* text);
   U32 getStrNWidthPrecise(const UTF8* text, U32 n);
   U32 getStrNWidthPrecise(const UTF16* text, U32 n);
   /// Where a text of length units is broken to fit width pixels.
   U32 getBreakPos(const UTF16* text, U32 length, U32 width, bool breakOnWhitespace);

   // ---- the cache file ------------------------------------------------------------------------
   bool read(Stream& stream);
   bool write(Stream& stream);

   // ---- tools ---------------------------------------------------------------------------------
   void dumpInfo() const;
   void exportStrip(const char* fileName, U32 padding, U32 kerning);
   void importStrip(const char* fileName, U32 padding, U32 kerning);

   // ---- what the font is ----------------------------------------------------------------------
   U32 getHeight() const { return mHeight; }
   U32 getBaseline() const { return mBaseline; }
   U32 getAscent() const { return mAscent; }
   U32 getDescent() const { return mDescent; }
   U32 getSize() const { return mSize; }
   U32 getCharSet() const { return mCharSet; }
   const char* getFontFaceName() const { return mFaceName; }
   const char* getCacheFilePath() const { return mCacheFilePath; }
   bool hasPlatformFont() const { return rasterizer() != nullptr; }
   bool isDirty() const { return mDirty; }
   U32 getGlyphCount() const { return mCharInfoList.size(); }
   const GFontCharInfo& getGlyph(U32 index) const { return mCharInfoList[index]; }
   S32 getRemapEntry(UTF16 character) const { return mRemapTable[character]; }

   /// A handle to the sheet's kind-3 texture, its pixels uploaded again first when glyphs were
   /// added since it was last drawn; empty for an index past the sheets or without a texture
   /// manager.
   TextureHandle getTextureHandle(U32 index);

   U32 getSheetCount() const { return U32(mSheets.size()); }
   const GBitmap* getSheetBitmap(U32 index) const { return mSheets[index].bitmap; }
   /// The texture name the sheet is registered under ("newfont_%d" or "font_%d").
   const char* getSheetName(U32 index) const { return mSheets[index].name; }
   S32 getCurrentX() const { return mCurrentX; }
   S32 getCurrentY() const { return mCurrentY; }
   S32 getCurrentSheet() const { return mCurrentSheet; }

   /// Gives the font its rasteriser (taking ownership), for fonts read from a cache file.
   void setPlatformFont(PlatformFont* font);
   /// For fonts read from a cache file: the rasteriser is found (the system's font configuration
   /// read, the face opened) when something first needs a glyph the file lacks, so a game whose
   /// cached fonts hold what it draws never starts the system's font machinery.
   void deferPlatformFont();

   /// The sheet counter names come from ("newfont_%d", "font_%d"), process-wide.
   static U32 nextSheetNumber();

private:
   struct Sheet
   {
      /// The pixels. Once registered the texture object owns them (and keeps them for display
      /// changes); until then, with no texture manager to take them, the font does.
      GBitmap* bitmap = nullptr;
      TextureHandle texture;
      bool ownsBitmap = true;
      /// Glyphs were added since the last upload.
      bool stale = false;
      const char* name = nullptr; ///< interned
   };

   bool loadCharInfo(UTF16 character);
   void addSheet();
   /// Appends a sheet over the bitmap (taking it) and registers it as a texture.
   void appendSheet(GBitmap* bitmap, const char* name);
   /// Registers the sheet's texture when a texture manager exists and it has none yet.
   void registerSheetTexture(Sheet& sheet);
   void addBitmap(GFontCharInfo& glyph);
   void releaseSheets();
   /// Marks a sheet's pixels changed (its texture is uploaded again before it is drawn).
   void sheetChanged(U32 index);
   bool isRenderable(UTF16 character);

   /// The rasteriser, found now if it was deferred; null when the face is not on the system.
   PlatformFont* rasterizer() const;

   mutable PlatformFont* mPlatformFont = nullptr;
   mutable bool mPlatformFontDeferred = false;
   std::vector<Sheet> mSheets;
   S32 mCurrentX = -1;
   S32 mCurrentY = -1;
   S32 mCurrentSheet = -1;
   bool mDirty = false;
   const char* mCacheFilePath = nullptr;
   const char* mFaceName = nullptr;
   U32 mSize = 0;
   U32 mCharSet = 0;
   U32 mHeight = 0;
   U32 mBaseline = 0;
   U32 mAscent = 0;
   U32 mDescent = 0;
   Vector<GFontCharInfo> mCharInfoList;
   S32* mRemapTable;
   mutable std::recursive_mutex mMutex;

};

/// The ".uft" resource loader: a font read from the stream, or null when it cannot be read.
ResourceInstance* loadFontCacheResource(Stream& stream);
/// Registers it for ".uft".
void registerFontResourceLoader();

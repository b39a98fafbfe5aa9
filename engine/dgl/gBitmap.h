#pragma once
// GBitmap: the engine's in-memory image. One buffer holds level 0 and, optionally, its whole mip
// chain (each level half the size of the one above, down to 1 x 1, stored back to back with no
// row padding), in one of eight pixel formats. Every image reader fills one, the texture manager
// uploads it, fonts pack glyphs into them.
//
// File formats: ".png", ".jpg" (libjpeg), ".gif" (giflib), ".bmp" (8-bit paletted and 24-bit
// uncompressed), ".bm8" and ".dbm" (the engine's own paletted and raw dumps). PNG and JPEG can be
// written. Readers never trust a file: damaged or oversized images are refused with a console
// error that names the file, and nothing is read or written outside a buffer.

#include "core/resManager.h"
#include "dgl/gPalette.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

class Stream;

enum BitmapFormat : U32
{
   Palettized = 0,
   Intensity = 1,
   RGB = 2,
   RGBA = 3,
   Alpha = 4,
   RGB565 = 5,
   RGB5551 = 6,
   Luminance = 7,
};

class GBitmap : public ResourceInstance
{
public:
   enum : U32
   {
      /// Mip level slots; a bitmap with mips therefore has sides of at most 2,048.
      MaxMipLevels = 12,
      MaxMipSide = 2048,
      /// The largest side any reader accepts.
      MaxFileSide = 16384,
      /// The largest level 0 any reader accepts (256 MiB).
      MaxFileLevelBytes = 256u * 1024u * 1024u,
      UnusedOffset = 0xFFFFFFFFu,
   };

   GBitmap();
   GBitmap(U32 width, U32 height, bool extrudeMipLevels = false, BitmapFormat format = RGB);
   ~GBitmap() override;
   GBitmap(const GBitmap&) = delete;
   GBitmap& operator=(const GBitmap&) = delete;

   static U32 bytesPerPixelOf(BitmapFormat format);

   /// (Re)allocates the buffer: level 0 of width x height and, with extrudeMipLevels, the chain
   /// to 1 x 1 (a 1 x 1 request gets two 1 x 1 levels). A chain needs sides of at most 2,048;
   /// larger bitmaps get level 0 alone. The buffer reads 0xFF, except that the old contents are
   /// kept as far as they fit. The palette stays.
   void allocateBitmap(U32 width, U32 height, bool extrudeMipLevels = false, BitmapFormat format = RGB);
   /// Frees the buffer and the palette; the bitmap becomes empty.
   void deleteImage();
   /// Fills every level after the first from the level above through the routine table; with
   /// clearBorders the outer ring of every smaller level is zeroed. A bitmap whose sides exceed
   /// 2,048 keeps its one level.
   void extrudeMipLevels(bool clearBorders = false);

   BitmapFormat getFormat() const { return mFormat; }
   U32 getWidth(U32 level = 0) const;
   U32 getHeight(U32 level = 0) const;
   U32 getBytesPerPixel() const { return mBytesPerPixel; }
   U32 getNumMipLevels() const { return mNumMipLevels; }
   U32 getByteSize() const { return mByteSize; }
   U32 getMipLevelOffset(U32 level) const { return level < MaxMipLevels ? mMipLevelOffsets[level] : UnusedOffset; }
   /// The start of a level (null for an empty bitmap or a level it does not have).
   U8* getBits(U32 level = 0);
   const U8* getBits(U32 level = 0) const;
   /// A pixel's address; callers stay inside the level.
   U8* getAddress(S32 x, S32 y, U32 level = 0);
   const U8* getAddress(S32 x, S32 y, U32 level = 0) const;
   GPalette* getPalette() const { return mPalette; }
   /// Takes ownership of the palette (deleting the previous one).
   void setPalette(GPalette* palette);

   /// One pixel of level 0; false outside it, for RGB565, and for a paletted bitmap without a
   /// palette. 5551 channels are their raw 5-bit values.
   bool getColor(U32 x, U32 y, ColorI& color) const;
   /// Copies a rectangle of the source's level 0 to this bitmap's level 0. Nothing happens unless
   /// the formats match and both rectangles lie wholly inside their bitmaps.
   void copyRect(const GBitmap& source, const RectI& rect, const Point2I& destination);

   // ---- file formats (each replaces the bitmap's contents; false leaves it unusable) ---------
   bool readPNG(Stream& stream);
   bool readJPEG(Stream& stream);
   bool readGIF(Stream& stream);
   bool readMSBmp(Stream& stream);
   bool readBmp8(Stream& stream);
   /// The ".dbm" dump.
   bool read(Stream& stream);
   /// RGB, RGBA and Alpha, fewer than 4,096 rows. compressHard tries 120 encoder settings and
   /// writes the smallest result.
   bool writePNG(Stream& stream, bool compressHard = false) const;
   /// RGB and Alpha, fewer than 4,096 rows, at the process-wide JPEG quality.
   bool writeJPEG(Stream& stream) const;

   /// The quality writeJPEG uses (0 to 100; 90 at start).
   static U32 sJpegQuality;

   // ---- lookup by name --------------------------------------------------------------------
   /// The resource object for the name as given, or with ".jpg", ".png", ".gif", ".bmp"
   /// appended, in that order; null when none exists.
   static ResourceObject* findBitmapResource(const char* name);
   /// Finds and loads (shared, locked) the bitmap, walking up the directories ("a/b/c/x" then
   /// "a/b/x") until a match; an empty handle when nothing matches.
   static Resource<GBitmap> load(const char* name);

   /// Refuses, with a console error naming the source, sizes no reader accepts (a side of 0 or
   /// above 16,384, or a level 0 above 256 MiB). Computed in 64 bits.
   static bool checkFileImageSize(U64 width, U64 height, U32 bytesPerPixel, const char* what);
   /// The name readers use in messages: the file a resource loader reads, else "image stream".
   static const char* sourceName();

private:
   BitmapFormat mFormat = RGB;
   U8* mBits = nullptr;
   U32 mByteSize = 0;
   U32 mWidth = 0;
   U32 mHeight = 0;
   U32 mBytesPerPixel = 0;
   U32 mNumMipLevels = 0;
   U32 mMipLevelOffsets[MaxMipLevels];
   GPalette* mPalette = nullptr;

   /// The offsets, level count and byte size allocateBitmap gives these sides.
   static U64 computeChain(U32 width, U32 height, bool withMips, U32 bytesPerPixel, U32 offsets[MaxMipLevels],
                           U32& levelCount);
   void extrude5551Level(U32 level);
   void clearLevelBorder(U32 level);
   /// Adopts a chain read from a file after checking that it is the one allocateBitmap computes.
   bool adoptStoredChain(U32 width, U32 height, U32 levelCount, const U32* offsets, U32 byteSize, BitmapFormat format);
};

/// The resource loaders: each reads one format from an open stream (leaving it open) and returns
/// a new bitmap, or null when the data cannot be read.
ResourceInstance* loadBitmapJPEG(Stream& stream);
ResourceInstance* loadBitmapGIF(Stream& stream);
ResourceInstance* loadBitmapMSBmp(Stream& stream);
ResourceInstance* loadBitmapBM8(Stream& stream);
ResourceInstance* loadBitmapDBM(Stream& stream);
ResourceInstance* loadBitmapPNG(Stream& stream);
/// Registers them by extension (".jpg", ".gif", ".bmp", ".bm8", ".dbm", ".png").
void registerBitmapResourceLoaders();

/*
 * Holds one image, with an optional chain of smaller levels, in a single heap buffer, and finds,
 * checks and edits such images. allocateBitmap builds the buffer from the layout computeChain
 * works out, and getBits and getAddress turn that layout into pointers, so sides, offsets and
 * level count have to change together. extrudeMipLevels then fills each smaller level from the one
 * before it. A name given to load is looked up through the resource manager, and the loaders
 * registered there run one reader on a new, empty bitmap.
 */
#include "dgl/gBitmap.h"

#include "console/console.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "dgl/bitmapRoutines.h"
#include "platform/platformAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

U32 GBitmap::sJpegQuality = 90;

GBitmap::GBitmap()
{
   // The offset array has no initializer in the class, so it is filled here. An unused slot holds
   // UnusedOffset rather than 0, which is the real offset of level 0.
   std::fill(std::begin(mMipLevelOffsets), std::end(mMipLevelOffsets), U32(UnusedOffset));
}

GBitmap::GBitmap(U32 width, U32 height, bool extrudeMipLevels, BitmapFormat format) : GBitmap()
{
   allocateBitmap(width, height, extrudeMipLevels, format);
}

GBitmap::~GBitmap()
{
   deleteImage();
}

U32 GBitmap::bytesPerPixelOf(BitmapFormat format)
{
   switch (format)
   {
   case RGB:
      return 3;
   case RGBA:
      return 4;
   case RGB565:
   case RGB5551:
      return 2;
   default:
      return 1;
   }
}

void GBitmap::deleteImage()
{
   delete[] mBits;
   mBits = nullptr;
   delete mPalette;
   mPalette = nullptr;
   mByteSize = mWidth = mHeight = mBytesPerPixel = mNumMipLevels = 0;
   std::fill(std::begin(mMipLevelOffsets), std::end(mMipLevelOffsets), U32(UnusedOffset));
}

void GBitmap::setPalette(GPalette* palette)
{
   // Setting the palette that is already held must not delete it, or mPalette would point to freed
   // memory.
   if (palette != mPalette)
      delete mPalette;
   mPalette = palette;
}

U32 GBitmap::getWidth(U32 level) const
{
   // A side of 0 counts as 1, and halving stops at 1: a width of 5 gives 5, 2, 1, 1 for levels 0
   // to 3. The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined.
   return std::max<U32>(1, (mWidth ? mWidth : 1) >> std::min<U32>(level, 31));
}

U32 GBitmap::getHeight(U32 level) const
{
   return std::max<U32>(1, (mHeight ? mHeight : 1) >> std::min<U32>(level, 31));
}

U8* GBitmap::getBits(U32 level)
{
   return mBits && level < mNumMipLevels ? mBits + mMipLevelOffsets[level] : nullptr;
}

const U8* GBitmap::getBits(U32 level) const
{
   return mBits && level < mNumMipLevels ? mBits + mMipLevelOffsets[level] : nullptr;
}

U8* GBitmap::getAddress(S32 x, S32 y, U32 level)
{
   // The stride is the level's own width: in a level 4 pixels wide at 3 bytes each, x 1 and y 2
   // lie (2 * 4 + 1) * 3 = 27 bytes in. Unlike getBits, this checks neither the level nor the
   // buffer.
   return mBits + mMipLevelOffsets[level] + (size_t(y) * getWidth(level) + size_t(x)) * mBytesPerPixel;
}

const U8* GBitmap::getAddress(S32 x, S32 y, U32 level) const
{
   return mBits + mMipLevelOffsets[level] + (size_t(y) * getWidth(level) + size_t(x)) * mBytesPerPixel;
}

// Works out the layout without touching a bitmap, so allocateBitmap and adoptStoredChain share one
// rule. For 4 x 2 at 3 bytes per pixel with mips, the levels take 24, 6 and 3 bytes: the offsets
// are 0, 24 and 30, the count 3 and the size 33.
U64 GBitmap::computeChain(U32 width, U32 height, bool withMips, U32 bytesPerPixel, U32 offsets[MaxMipLevels],
                          U32& levelCount)
{
   U64 w = width ? width : 1;
   U64 h = height ? height : 1;
   std::fill(offsets, offsets + MaxMipLevels, U32(UnusedOffset));
   offsets[0] = 0;
   levelCount = 1;
   U64 size = bytesPerPixel * w * h;
   // Twelve offset slots hold the chain of a 2,048 side; larger images keep level 0 alone.
   if (withMips && w <= MaxMipSide && h <= MaxMipSide)
   {
      // Each pass places the next level right after the current one and only then halves the
      // sides. The test comes last, so a 1 x 1 image still gets its second level; a 2,048 side
      // reaches 1 in eleven passes.
      do
      {
         offsets[levelCount] = U32(offsets[levelCount - 1] + bytesPerPixel * w * h);
         w = std::max<U64>(1, w / 2);
         h = std::max<U64>(1, h / 2);
         levelCount++;
         size += bytesPerPixel * w * h;
      } while (w != 1 || h != 1);
   }
   return size;
}

void GBitmap::allocateBitmap(U32 width, U32 height, bool extrudeMipLevels, BitmapFormat format)
{
   U8* oldBits = mBits;
   const U32 oldSize = mByteSize;

   mFormat = format;
   mWidth = width;
   mHeight = height;
   mBytesPerPixel = bytesPerPixelOf(format);

   const U64 size = computeChain(width, height, extrudeMipLevels, mBytesPerPixel, mMipLevelOffsets, mNumMipLevels);
   AssertFatal(size <= 0xFFFFFFFFull, "GBitmap::allocateBitmap - image too large");

   mBits = new U8[size_t(size)];
   mByteSize = U32(size);
   std::memset(mBits, 0xFF, size_t(size));
   if (oldBits)
   {
      // This copies a flat run of bytes, not rows. The picture survives when width and pixel size
      // stay the same, as when extrudeMipLevels adds a chain behind level 0; with a new width the
      // same bytes fall into different rows.
      std::memcpy(mBits, oldBits, std::min<size_t>(oldSize, size_t(size)));
      delete[] oldBits;
   }
}

void GBitmap::extrudeMipLevels(bool clearBorders)
{
   if (!mBits)
      return;
   if (mNumMipLevels == 1)
      allocateBitmap(getWidth(), getHeight(), true, mFormat);

   // Levels must be done from large to small, because each one is the source of the next.
   for (U32 level = 0; level + 1 < mNumMipLevels; ++level)
   {
      const U8* source = getBits(level);
      U8* destination = getBits(level + 1);
      switch (mFormat)
      {
      case Palettized:
         bitmapRoutineTable.extrudePaletted(source, destination, getHeight(level), getWidth(level));
         break;
      case RGB:
         bitmapRoutineTable.extrudeRGB(source, destination, getHeight(level), getWidth(level));
         break;
      case RGBA:
         bitmapRoutineTable.extrudeRGBA(source, destination, getHeight(level), getWidth(level));
         break;
      case RGB5551:
         extrude5551Level(level);
         break;
      default:
         // Intensity, Alpha, RGB565 and Luminance levels keep what they hold.
         break;
      }
   }

   // Borders are cleared only after the whole chain is built; zeroing them earlier would blend the
   // zeros into the smaller levels.
   if (clearBorders)
      for (U32 level = 1; level < mNumMipLevels; ++level)
         clearLevelBorder(level);
}

void GBitmap::extrude5551Level(U32 level)
{
   const U32 w = getWidth(level), h = getHeight(level);
   const U32 dw = getWidth(level + 1), dh = getHeight(level + 1);
   const U16* source = reinterpret_cast<const U16*>(getBits(level));
   U16* destination = reinterpret_cast<U16*>(getBits(level + 1));
   // The table routine serves exact halving only, and takes the destination's height and width. A
   // width of 1 gives dw 1 and a width of 5 gives dw 2, so both go to the loop below.
   if (w == 2 * dw && h == 2 * dh)
   {
      bitmapRoutineTable.extrude5551(source, destination, dh, dw);
      return;
   }
   // A side of 1 or an odd side: each destination pixel averages the source pixels of its
   // 2 x 2 block that exist.
   for (U32 y = 0; y < dh; ++y)
      for (U32 x = 0; x < dw; ++x)
      {
         // count ends up at least 1, as 2 * x < w and 2 * y < h hold for each destination pixel.
         // In a level 1 wide and 4 high it is 2: red values of 10 and 21 sum to 31 and give 15.
         U32 red = 0, green = 0, blue = 0, count = 0;
         for (U32 sy = 2 * y; sy < std::min(2 * y + 2, h); ++sy)
            for (U32 sx = 2 * x; sx < std::min(2 * x + 2, w); ++sx)
            {
               const U16 pixel = source[size_t(sy) * w + sx];
               red += (pixel >> 11) & 31;
               green += (pixel >> 6) & 31;
               blue += (pixel >> 1) & 31;
               count++;
            }
         destination[size_t(y) * dw + x] = U16(((red / count) << 11) | ((green / count) << 6) | ((blue / count) << 1));
      }
}

void GBitmap::clearLevelBorder(U32 level)
{
   const U32 w = getWidth(level), h = getHeight(level);
   U8* bits = getBits(level);
   const size_t rowBytes = size_t(w) * mBytesPerPixel;
   if (w < 3 || h < 3)
   {
      std::memset(bits, 0, rowBytes * h);
      return;
   }
   std::memset(bits, 0, rowBytes);
   std::memset(bits + rowBytes * (h - 1), 0, rowBytes);
   // Between the first and last rows, only the outermost pixel on each side is zeroed.
   for (U32 y = 1; y + 1 < h; ++y)
   {
      std::memset(bits + rowBytes * y, 0, mBytesPerPixel);
      std::memset(bits + rowBytes * y + rowBytes - mBytesPerPixel, 0, mBytesPerPixel);
   }
}

bool GBitmap::getColor(U32 x, U32 y, ColorI& color) const
{
   // The buffer test is needed besides the size tests, because getWidth and getHeight answer 1 for
   // an empty bitmap.
   if (!mBits || x >= getWidth() || y >= getHeight())
      return false;
   const U8* p = getAddress(S32(x), S32(y));
   switch (mFormat)
   {
   case Palettized:
      if (!mPalette)
         return false;
      color = mPalette->getColor(*p);
      return true;
   case Intensity:
   case Alpha:
   case Luminance:
      color.set(*p, *p, *p, *p);
      return true;
   case RGB:
      color.set(p[0], p[1], p[2], 255);
      return true;
   case RGBA:
      color.set(p[0], p[1], p[2], p[3]);
      return true;
   case RGB5551:
   {
      U16 word;
      std::memcpy(&word, p, sizeof(word));
      color.set(U8((word >> 11) & 31), U8((word >> 6) & 31), U8((word >> 1) & 31), (word & 1) ? 255 : 0);
      return true;
   }
   default:
      return false;
   }
}

void GBitmap::copyRect(const GBitmap& source, const RectI& rect, const Point2I& destination)
{
   if (source.mFormat != mFormat || !source.mBits || !mBits)
      return;
   // Negative positions or extents would read or write outside either buffer.
   if (rect.point.x < 0 || rect.point.y < 0 || rect.extent.x < 0 || rect.extent.y <= 0 || destination.x < 0 ||
       destination.y < 0)
      return;
   const S64 width = rect.extent.x;
   if (S64(rect.point.x) + width > S64(source.getWidth()) || S64(rect.point.y) + rect.extent.y > S64(source.getHeight()))
      return;
   if (S64(destination.x) + width > S64(getWidth()) || S64(destination.y) + rect.extent.y > S64(getHeight()))
      return;
   // The formats are equal here, so one row size serves both. Rows are copied singly because the
   // two bitmaps may differ in width.
   const size_t rowBytes = size_t(width) * mBytesPerPixel;
   for (S32 row = 0; row < rect.extent.y; ++row)
      std::memcpy(getAddress(destination.x, destination.y + row), source.getAddress(rect.point.x, rect.point.y + row),
                  rowBytes);
}

bool GBitmap::adoptStoredChain(U32 width, U32 height, U32 levelCount, const U32* offsets, U32 byteSize,
                               BitmapFormat format)
{
   if (levelCount == 0 || levelCount > MaxMipLevels ||
       !checkFileImageSize(width, height, bytesPerPixelOf(format), "bitmap"))
      return false;
   // This also frees the palette, so a palette has to be set after this call.
   deleteImage();
   // The stored chain must be exactly the one allocateBitmap computes for these sides.
   U32 expectedOffsets[MaxMipLevels], expectedCount = 0;
   const U64 expectedSize =
      computeChain(width, height, levelCount > 1, bytesPerPixelOf(format), expectedOffsets, expectedCount);
   // A 4 x 2 RGB chain of three levels passes only with offsets 0, 24 and 30 and a size of 33
   // bytes.
   bool matches = expectedCount == levelCount && expectedSize == byteSize;
   for (U32 level = 0; matches && level < levelCount; ++level)
      matches = expectedOffsets[level] == offsets[level];
   if (!matches)
   {
      Con::error("Error, %s: mip levels that do not match its %ux%u size", sourceName(), width, height);
      return false;
   }
   allocateBitmap(width, height, levelCount > 1, format);
   return mNumMipLevels == levelCount && mByteSize == byteSize;
}

// ---- sizes and names --------------------------------------------------------------------------

bool GBitmap::checkFileImageSize(U64 width, U64 height, U32 bytesPerPixel, const char* what)
{
   if (width == 0 || height == 0 || width > MaxFileSide || height > MaxFileSide)
   {
      Con::error("Error, %s: cannot load a %s of %llux%llu pixels", sourceName(), what, (unsigned long long)width,
                 (unsigned long long)height);
      return false;
   }
   // The limit itself passes: 16,384 x 16,384 at 1 byte is exactly 268,435,456 bytes and is
   // accepted, while at 2 bytes it is refused.
   if (width * height * bytesPerPixel > MaxFileLevelBytes)
   {
      Con::error("Error, %s: a %s of %llux%llu pixels is too large to load", sourceName(), what,
                 (unsigned long long)width, (unsigned long long)height);
      return false;
   }
   return true;
}

const char* GBitmap::sourceName()
{
   const char* name = ResourceManager::getLoadingName();
   return name ? name : "image stream";
}

// ---- lookup -----------------------------------------------------------------------------------

ResourceObject* GBitmap::findBitmapResource(const char* name)
{
   static const char* const extensions[] = {"", ".jpg", ".png", ".gif", ".bmp"};
   for (const char* extension : extensions)
   {
      const std::string candidate = std::string(name) + extension;
      if (ResourceObject* object = ResourceManager::find(candidate.c_str()))
         return object;
   }
   return nullptr;
}

Resource<GBitmap> GBitmap::load(const char* name)
{
   if (!name || !name[0])
      return Resource<GBitmap>();
   std::string path = name;
   for (;;)
   {
      if (ResourceObject* object = findBitmapResource(path.c_str()))
      {
         const std::string fullName =
            object->path && object->path[0] ? std::string(object->path) + "/" + object->name : std::string(object->name);
         // Loading uses the name of the object that was found, since the match may have gained an
         // extension or come from a parent directory.
         return Resource<GBitmap>(ResourceManager::load(fullName.c_str()));
      }
      // "a/b/c/file" becomes "a/b/file"; with fewer than two slashes there is no parent left.
      const size_t last = path.rfind('/');
      if (last == std::string::npos || last == 0)
         return Resource<GBitmap>();
      // For "a/b/c/x" the slashes at 5 and 3 give "a/b/x", and the next pass gives "a/x". That has
      // one slash, so the search ends there and plain "x" is not tried.
      const size_t previous = path.rfind('/', last - 1);
      if (previous == std::string::npos)
         return Resource<GBitmap>();
      path = path.substr(0, previous) + path.substr(last);
   }
}

// ---- resource loaders -------------------------------------------------------------------------

namespace
{
   // One body settles ownership for all the loaders: the caller gets the bitmap on success, and a
   // bitmap whose reader failed is deleted here.
   template <bool (GBitmap::*Reader)(Stream&)>
   ResourceInstance* loadWith(Stream& stream)
   {
      GBitmap* bitmap = new GBitmap;
      if ((bitmap->*Reader)(stream))
         return bitmap;
      delete bitmap;
      return nullptr;
   }
}

ResourceInstance* loadBitmapJPEG(Stream& stream) { return loadWith<&GBitmap::readJPEG>(stream); }
ResourceInstance* loadBitmapGIF(Stream& stream) { return loadWith<&GBitmap::readGIF>(stream); }
ResourceInstance* loadBitmapMSBmp(Stream& stream) { return loadWith<&GBitmap::readMSBmp>(stream); }
ResourceInstance* loadBitmapBM8(Stream& stream) { return loadWith<&GBitmap::readBmp8>(stream); }
ResourceInstance* loadBitmapDBM(Stream& stream) { return loadWith<&GBitmap::read>(stream); }
ResourceInstance* loadBitmapPNG(Stream& stream) { return loadWith<&GBitmap::readPNG>(stream); }

void registerBitmapResourceLoaders()
{
   ResourceManager::registerExtension(".jpg", loadBitmapJPEG);
   ResourceManager::registerExtension(".gif", loadBitmapGIF);
   ResourceManager::registerExtension(".bmp", loadBitmapMSBmp);
   ResourceManager::registerExtension(".bm8", loadBitmapBM8);
   ResourceManager::registerExtension(".dbm", loadBitmapDBM);
   ResourceManager::registerExtension(".png", loadBitmapPNG);
}

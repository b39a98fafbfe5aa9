// The ".uft" font cache file: reading it as outside input (every count, index and rectangle is
// checked before it is used) and writing it byte for byte in the same layout.
#include "dgl/gFont.h"

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/platformFont.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace
{
   // Read turns this sheet number into index -1 and write turns it back, so such a glyph skips the
   // sheet and rectangle checks.
   constexpr U32 NoSheet = 0xFFFF;
   // Being above the initial highest of 0, this value makes an empty table fail the lowest <=
   // highest test, so neither read nor write expects a stream after it.
   constexpr U32 NoLowest = 0x7FFFFFFF;
   // One U16 and seven U32s: 2 + 7 * 4 = 30 bytes.
   constexpr U32 GlyphRecordBytes = 30;
   /// The smallest PNG file there is (signature, header, one data and the end chunk).
   constexpr U32 SmallestPngBytes = 8 + 25 + 12 + 12;
   // The largest remap table is 65,536 * 4 = 262,144 bytes; twice that leaves room for data zlib
   // cannot shrink.
   constexpr U32 RemapScratchBytes = 512 * 1024;

   // Swapping is its own inverse, so read and write share this one function on a little-endian
   // host.
   U32 bigEndian(U32 value)
   {
      return __builtin_bswap32(value);
   }

   /// Whether a metric read as a U32 lies within +-MaxMetric taken as signed (origins and
   /// advances may be negative) or within 0..MaxMetric taken as unsigned (sides, heights).
   bool signedMetric(U32 value)
   {
      // 0xFFFFFFFF becomes -1 and passes; 0x80000000 becomes the lowest S32 and fails.
      return S32(value) >= -GFont::MaxMetric && S32(value) <= GFont::MaxMetric;
   }
   bool unsignedMetric(U32 value)
   {
      return value <= U32(GFont::MaxMetric);
   }

   // Gives 0 instead of a wrapped huge number when the position is at or past the end, so the
   // count checks built on it fail closed.
   U32 bytesLeft(Stream& stream)
   {
      const U32 size = stream.getStreamSize();
      const U32 position = stream.getPosition();
      return size > position ? size - position : 0;
   }
}

// Fills a newly made font in file order. On failure the font stays half filled, so the caller must
// delete it, as loadFontCacheResource does. Remap entries outside the stored range keep the values
// they had before the call.
bool GFont::read(Stream& stream)
{
   U32 version = 0;
   if (!stream.read(&version) || version != FileVersion)
      return false;

   mFaceName = stream.readSTString();
   U32 glyphCount = 0;
   stream.read(&mSize);
   stream.read(&mCharSet);
   stream.read(&mHeight);
   stream.read(&mBaseline);
   stream.read(&mAscent);
   stream.read(&mDescent);
   // The header reads above are not tested one by one; a short header shows up here.
   if (!stream.read(&glyphCount) || stream.getStatus() != Stream::Ok)
      return false;
   // Sizes and metrics are bounded here, where they enter: a font made at an absurd size costs
   // seconds and gigabytes, and absurd metrics overflow the pen and packing sums that use them.
   if (mSize > MaxSize)
   {
      Con::error("GFont::read - font size %u is larger than %u pixels.", mSize, MaxSize);
      return false;
   }
   if (!unsignedMetric(mHeight) || !unsignedMetric(mBaseline) || !unsignedMetric(mAscent) ||
       !unsignedMetric(mDescent))
   {
      Con::error("GFont::read - font height or baseline out of range.");
      return false;
   }
   // Counts are checked against what the file can still hold before anything is allocated.
   if (U64(glyphCount) * GlyphRecordBytes > bytesLeft(stream))
      return false;

   // The count is now bounded by the bytes left: 3,000 bytes allow at most 100 glyphs, so a false
   // count cannot force a large reservation.
   mCharInfoList.reserve(glyphCount);
   for (U32 i = 0; i < glyphCount; i++)
   {
      U16 sheet = 0;
      GFontCharInfo info;
      U32 values[7];
      stream.read(&sheet);
      for (U32& value : values)
         stream.read(&value);
      info.bitmapIndex = sheet == NoSheet ? S16(-1) : S16(sheet);
      info.xOffset = values[0];
      info.yOffset = values[1];
      info.width = values[2];
      info.height = values[3];
      info.xOrigin = S32(values[4]);
      info.yOrigin = S32(values[5]);
      info.xIncrement = S32(values[6]);
      // Sheet indexes are checked once the sheets are known; the rectangle now.
      if (sheet != NoSheet && (U64(info.xOffset) + info.width > SheetSize || U64(info.yOffset) + info.height > SheetSize))
         return false;
      // From 0x8000 up the index would turn negative as an S16 and pass for a glyph without a
      // bitmap.
      if (sheet != NoSheet && sheet >= 0x8000)
         return false;
      // Sides are tested again because a glyph without a sheet skipped the rectangle test.
      if (!unsignedMetric(info.width) || !unsignedMetric(info.height) || !signedMetric(values[4]) ||
          !signedMetric(values[5]) || !signedMetric(values[6]))
      {
         Con::error("GFont::read - glyph %u has metrics out of range.", i);
         return false;
      }
      mCharInfoList.push_back(info);
   }

   U32 sheetCount = 0;
   if (!stream.read(&sheetCount) || U64(sheetCount) * SmallestPngBytes > bytesLeft(stream))
      return false;
   for (U32 i = 0; i < sheetCount; i++)
   {
      GBitmap* bitmap = new GBitmap;
      // The rectangle checks above assumed 256 x 256 sheets, so a sheet of another size or format
      // is refused.
      if (!bitmap->readPNG(stream) || bitmap->getFormat() != Alpha || bitmap->getWidth() != SheetSize ||
          bitmap->getHeight() != SheetSize)
      {
         delete bitmap;
         return false;
      }
      char name[32];
      Str::format(name, sizeof(name), "font_%u", nextSheetNumber());
      // The font takes the bitmap here; before this point a failure has to delete it.
      appendSheet(bitmap, name);
   }
   // Glyph records come before the sheet count in the file, so their indexes can only be checked
   // now.
   for (const GFontCharInfo& info : mCharInfoList)
      if (info.bitmapIndex >= 0 && U32(info.bitmapIndex) >= sheetCount)
         return false;

   U32 currentX = 0, currentY = 0, currentSheet = 0, lowest = 0, highest = 0;
   stream.read(&currentX);
   stream.read(&currentY);
   stream.read(&currentSheet);
   stream.read(&lowest);
   if (!stream.read(&highest))
      return false;
   if (S32(currentSheet) != -1 && currentSheet >= sheetCount)
      return false;
   // The packing position lies on its sheet (-1 before the first sheet is made).
   if (S32(currentX) < -1 || S32(currentX) > S32(SheetSize) || S32(currentY) < -1 || S32(currentY) > S32(SheetSize))
      return false;
   mCurrentX = S32(currentX);
   mCurrentY = S32(currentY);
   mCurrentSheet = S32(currentSheet);

   if (lowest <= highest)
   {
      if (highest > 0xFFFF)
         return false;
      U32 length = 0;
      if (!stream.read(&length) || length > bytesLeft(stream))
         return false;
      FrameAllocatorMarker marker;
      U8* compressed = static_cast<U8*>(FrameAllocator::alloc(length ? length : 1));
      if (!stream.readFully(length, compressed))
         return false;
      // Codes 32 to 126 give 95 entries and 380 bytes. With highest at most 0xFFFF the range stays
      // inside the 65,536-entry table.
      const U32 count = highest - lowest + 1;
      uLongf inflated = count * 4;
      // Inflates straight into the table. The size passed in stops zlib at the end of the range,
      // and the size handed back must match exactly, so a short stream is refused too.
      const int result = uncompress(reinterpret_cast<Bytef*>(mRemapTable + lowest), &inflated, compressed, length);
      if (result != Z_OK || inflated != uLongf(count) * 4)
      {
         Con::error("GFont::read - invalid remap table data!");
         return false;
      }
      // Each entry is swapped to host order and must be -1 (unmapped) or the index of a glyph read
      // above, since lookups use it as an index.
      for (U32 i = lowest; i <= highest; i++)
      {
         const S32 entry = S32(bigEndian(U32(mRemapTable[i])));
         if (entry != -1 && (entry < 0 || U32(entry) >= glyphCount))
            return false;
         mRemapTable[i] = entry;
      }
   }
   // End of stream is accepted because the last field may end exactly where the file does.
   return stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS;
}

// Writes the fields in the order read expects them, holding the font's lock so that glyphs and
// sheets stay consistent. A false return can leave a partly written stream, and the font stays
// dirty.
bool GFont::write(Stream& stream)
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   stream.write(FileVersion);
   stream.writeString(mFaceName ? mFaceName : "");
   stream.write(mSize);
   stream.write(mCharSet);
   stream.write(mHeight);
   stream.write(mBaseline);
   stream.write(mAscent);
   stream.write(mDescent);
   stream.write(U32(mCharInfoList.size()));
   for (const GFontCharInfo& info : mCharInfoList)
   {
      stream.write(info.bitmapIndex < 0 ? U16(NoSheet) : U16(info.bitmapIndex));
      stream.write(info.xOffset);
      stream.write(info.yOffset);
      stream.write(info.width);
      stream.write(info.height);
      stream.write(U32(info.xOrigin));
      stream.write(U32(info.yOrigin));
      stream.write(U32(info.xIncrement));
   }
   stream.write(U32(mSheets.size()));
   for (const Sheet& sheet : mSheets)
      if (!sheet.bitmap->writePNG(stream))
         return false;
   stream.write(U32(mCurrentX));
   stream.write(U32(mCurrentY));
   stream.write(U32(mCurrentSheet));

   U32 lowest = NoLowest, highest = 0;
   // Finds the narrowest range covering the mapped units; gaps inside it are stored as -1.
   for (U32 i = 0; i < RemapSize; i++)
   {
      if (mRemapTable[i] == -1)
         continue;
      lowest = std::min(lowest, i);
      highest = std::max(highest, i);
   }
   stream.write(lowest);
   stream.write(highest);
   if (lowest <= highest)
   {
      const U32 count = highest - lowest + 1;
      FrameAllocatorMarker marker;
      U32* entries = static_cast<U32*>(FrameAllocator::alloc(count * 4));
      for (U32 i = 0; i < count; i++)
         entries[i] = bigEndian(U32(mRemapTable[lowest + i]));
      U8* compressed = static_cast<U8*>(FrameAllocator::alloc(RemapScratchBytes));
      uLongf length = RemapScratchBytes;
      if (compress2(compressed, &length, reinterpret_cast<const Bytef*>(entries), count * 4, 9) != Z_OK)
         return false;
      stream.write(U32(length));
      stream.write(U32(length), compressed);
   }
   const bool ok = stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS;
   // Cleared only after a complete write, so a failed save can be tried again.
   if (ok)
      mDirty = false;
   return ok;
}

ResourceInstance* loadFontCacheResource(Stream& stream)
{
   GFont* font = new GFont;
   if (!font->read(stream))
   {
      delete font;
      return nullptr;
   }
   // Deferred until the read has succeeded; glyphs missing from the file can then still be
   // rasterised on first need.
   font->deferPlatformFont();
   return font;
}

void registerFontResourceLoader()
{
   ResourceManager::registerExtension(".uft", loadFontCacheResource);
}

// Preparing font caches for shipping: rasterising strings and ranges into cached fonts, reports,
// writing the caches, copying one under another face name, and exporting every glyph of a font
// as one strip an artist can retouch and import back.
#include "dgl/gFont.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/stringFunctions.h"
#include "core/unicode.h"
#include "core/wholeFileWriter.h"
#include "dgl/gBitmap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   constexpr U32 MaxCacheFiles = 4096;
   const char* const Separator = "--------------------------------------------------------------------------";

   // Read at each call, so a script's change to the variable counts from the next command on.
   const char* cacheDirectory()
   {
      return Con::getVariable("$GUI::fontCacheDirectory");
   }

   /// The ".uft" files the resource manager knows, at most MaxCacheFiles.
   std::vector<std::string> findCacheFiles()
   {
      // The names are copied into strings because each findMatch call overwrites fullName. Passing
      // the last match back in continues the search from there, and callers load fonts only once
      // the walk is over.
      std::vector<std::string> files;
      const char* fullName = nullptr;
      for (ResourceObject* found = ResourceManager::findMatch("*.uft", &fullName); found && files.size() < MaxCacheFiles;
           found = ResourceManager::findMatch("*.uft", &fullName, found))
         files.push_back(fullName);
      return files;
   }

   /// Loads each cached font of the list and hands on those that can still make glyphs; the
   /// others are reported for the calling function.
   template <typename Action>
   void forEachGrowableCachedFont(const std::vector<std::string>& files, const char* caller, Action action)
   {
      for (const std::string& file : files)
      {
         // This handle lasts for one pass of the loop, so the action must not keep the font
         // reference it is given. A font that fails is skipped and the rest still run.
         Resource<GFont> font(file.c_str());
         if (!font)
         {
            Con::error(" o Couldn't load font : %s", file.c_str());
            continue;
         }
         if (!font->hasPlatformFont())
         {
            Con::error("%s - font '%s' has no platform font! Cannot generate more characters.", caller,
                       file.c_str());
            continue;
         }
         action(*font, file);
      }
   }

   /// The top of the strip relative to the baseline row: the highest glyph top, at most 0.
   S32 stripTop(const GFont& font)
   {
      // With a baseline of 12, a glyph whose yOrigin is 15 starts at row -3, so the strip needs
      // three more rows on top. When no glyph rises above row 0 the result stays 0. exportStrip
      // and importStrip both subtract this value, so it must come out the same for both.
      S32 top = 0;
      for (U32 i = 0; i < font.getGlyphCount(); i++)
         top = std::min(top, S32(font.getBaseline()) - font.getGlyph(i).yOrigin);
      return top;
   }

   // Glyphs that fail this, such as a blank with an advance but no pixels, take no room in the
   // strip: neither strip function moves its pen for them.
   bool hasBitmap(const GFontCharInfo& info)
   {
      return info.bitmapIndex >= 0 && info.width && info.height;
   }
}

void GFont::dumpInfo() const
{
   // The bounds start crossed over, so the first mapped unit sets both of them. They mean
   // something only when mapped is not zero, which is why the range is printed only then.
   U32 mapped = 0, lowest = 0xFFFF, highest = 0;
   for (U32 i = 0; i < RemapSize; i++)
   {
      if (mRemapTable[i] == -1)
         continue;
      mapped++;
      lowest = std::min(lowest, i);
      highest = std::max(highest, i);
   }
   Con::print("   '%s' %dpt", mFaceName ? mFaceName : "", S32(mSize));
   Con::print("      - %d texture sheets, %d mapped characters.", S32(mSheets.size()), S32(mapped));
   if (mapped)
      Con::print("      - Codepoints range from 0x%x to 0x%x.", lowest, highest);
   else
      Con::print("      - No mapped codepoints.");
   Con::print("      - Platform font is %s.", rasterizer() ? "present" : "not present");
}

// Lays the glyphs out left to right in list order, one cell each: kerning, padding, glyph,
// padding. importStrip finds the cells again purely by repeating this arithmetic, so a change to
// the layout here must be made there too, and the glyph list must not change between the two
// calls.
void GFont::exportStrip(const char* fileName, U32 padding, U32 kerning)
{
   // Sums in 64 bits: a strip is refused below when it is too large, never wrapped around.
   U64 width = 0;
   S64 bottom = 0;
   for (const GFontCharInfo& info : mCharInfoList)
   {
      width += U64(info.width) + 2 * U64(padding) + kerning;
      bottom = std::max(bottom, S64(info.height) + S64(mBaseline) - info.yOrigin);
   }
   const S32 top = stripTop(*this);
   // bottom is never below 0 and top never above it, so the height cannot be negative.
   const S64 height = bottom + 2 * S64(padding) - top;
   if (width > GBitmap::MaxFileSide || height > S64(GBitmap::MaxFileSide))
   {
      Con::error("GFont::exportStrip - the strip would be %llu x %lld pixels, too large to write.",
                 (unsigned long long)width, (long long)height);
      return;
   }
   // Within a writable strip every offset below fits in an S32.
   const S32 p = S32(padding), k = S32(kerning);
   const BitmapFormat format = mSheets.empty() ? Alpha : mSheets[0].bitmap->getFormat();
   // A font without glyphs still gives a strip of at least 1 x 1 pixels.
   GBitmap strip(U32(std::max<U64>(width, 1)), U32(std::max<S64>(height, 1)), false, format);
   // Cleared first, because the copies below leave the padding, the kerning and the space around
   // shorter glyphs untouched.
   std::memset(strip.getBits(), 0, strip.getByteSize());

   // Each glyph sits on the baseline row, measured from the strip's top, so a glyph rising
   // above the ascent (an accented capital) is exported whole.
   S32 penX = p + k;
   for (const GFontCharInfo& info : mCharInfoList)
   {
      if (!hasBitmap(info) || U32(info.bitmapIndex) >= mSheets.size())
         continue;
      const RectI source(S32(info.xOffset), S32(info.yOffset), S32(info.width), S32(info.height));
      strip.copyRect(*mSheets[U32(info.bitmapIndex)].bitmap, source,
                     Point2I(penX, S32(mBaseline) + p - info.yOrigin - top));
      penX += S32(info.width) + 2 * p + k;
   }

   WholeFileWriter stream;
   // The steps run in order and stop at the first failure, so commit is reached only after the
   // whole PNG has been written.
   if (!ResourceManager::openFileForSave(stream, fileName) || !strip.writePNG(stream) || !stream.commit())
      Con::error("GFont::exportStrip - failed to open '%s' for writing.", fileName);
}

// Cuts the strip back into glyphs, packs them onto fresh sheets and rewrites the glyph metrics to
// match. It works in three passes: cut and resize, assign places, then copy the pixels. All
// refusals come before the first change to the font.
void GFont::importStrip(const char* fileName, U32 padding, U32 kerning)
{
   // The strip first: a missing or unusable one leaves the font as it was.
   Resource<GBitmap> strip = GBitmap::load(fileName);
   if (!strip)
   {
      Con::error("GFont::importStrip - could not load file '%s'!", fileName);
      return;
   }
   if (strip->getFormat() != Alpha)
   {
      Con::error("GFont::importStrip - '%s' is not an 8-bit greyscale strip!", fileName);
      return;
   }
   // Every cut goes onto a sheet whole, so one larger than a sheet is refused before anything is
   // cut (padding and kerning come from script).
   for (const GFontCharInfo& info : mCharInfoList)
      if (hasBitmap(info) &&
          (U64(info.width) + 2 * U64(padding) + kerning > SheetSize || U64(info.height) + 2 * U64(padding) > SheetSize))
      {
         Con::error("GFont::importStrip - padding %u and kerning %u make glyphs larger than a font sheet.", padding,
                    kerning);
         return;
      }
   // Held to the end, because glyph sizes, sheet indices and sheets disagree with each other until
   // the last copy is done. The mutex is recursive, so functions called from here may lock it
   // again on this thread.
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   const S32 p = S32(padding), k = S32(kerning);
   const S32 top = stripTop(*this);

   // A glyph's index in mCharInfoList with the pixels cut for it. The index stays valid while the
   // cuts are sorted; the bitmap is owned by this function until the copy loop deletes it.
   struct Cut
   {
      U32 glyph;
      GBitmap* bitmap;
   };
   std::vector<Cut> cuts;
   // Starts at 0, not at padding plus kerning as in exportStrip, because whole cells are cut here
   // and not just the glyphs within them.
   S32 penX = 0;
   for (U32 i = 0; i < mCharInfoList.size(); i++)
   {
      GFontCharInfo& info = mCharInfoList[i];
      if (!hasBitmap(info))
         continue;
      // The size check above keeps both sums within SheetSize, so they cannot wrap.
      const U32 cutWidth = info.width + 2 * padding + kerning;
      const U32 cutHeight = info.height + 2 * padding;
      GBitmap* cut = new GBitmap(cutWidth, cutHeight, false, strip->getFormat());
      std::memset(cut->getBits(), 0, cut->getByteSize());
      // The source row leaves out the padding that exportStrip adds, so the cut begins that many
      // rows above the glyph and takes in its upper padding.
      cut->copyRect(*strip, RectI(penX, S32(mBaseline) - info.yOrigin - top, S32(cutWidth), S32(cutHeight)),
                    Point2I(0, 0));
      // From here on the glyph's size is that of its cell, while the advance grows by the kerning
      // alone. With padding 1 and kerning 2, a glyph 5 wide with an advance of 6 becomes 9 wide
      // with an advance of 8. Another import would start from these larger sizes.
      info.width = cutWidth;
      info.height = cutHeight;
      info.xIncrement += k;
      penX += S32(cutWidth);
      cuts.push_back({ i, cut });
   }
   (void)p;

   // Tallest first, in rows as tall as their tallest glyph; a row past the bottom starts a sheet.
   std::stable_sort(cuts.begin(), cuts.end(), [this](const Cut& a, const Cut& b) {
      // Heights here already include the padding. The stable sort keeps glyphs of equal height in
      // list order, so the same font and strip always pack the same way.
      return mCharInfoList[a.glyph].height > mCharInfoList[b.glyph].height;
   });
   U32 sheetCount = cuts.empty() ? 0 : 1, x = 0, y = 0, rowHeight = 0;
   for (const Cut& cut : cuts)
   {
      GFontCharInfo& info = mCharInfoList[cut.glyph];
      // The row is full: the next one starts below its tallest glyph. Cuts 20, 18 and 18 high in
      // one row move y down by 20.
      if (x + info.width > SheetSize)
      {
         x = 0;
         y += rowHeight;
         rowHeight = 0;
      }
      // Since heights only fall, a glyph fits wherever the first of its row did, so this can be
      // true only for the first glyph of a new row.
      if (y + info.height > SheetSize)
      {
         sheetCount++;
         x = y = rowHeight = 0;
      }
      // The sheet does not exist yet; the index counts the sheets added after this loop.
      info.bitmapIndex = S16(sheetCount - 1);
      info.xOffset = x;
      info.yOffset = y;
      x += info.width;
      rowHeight = std::max(rowHeight, info.height);
   }

   // The old sheets can go now: the cuts hold their own pixels, taken from the strip.
   releaseSheets();
   for (U32 i = 0; i < sheetCount; i++)
      addSheet();
   for (const Cut& cut : cuts)
   {
      const GFontCharInfo& info = mCharInfoList[cut.glyph];
      mSheets[U32(info.bitmapIndex)].bitmap->copyRect(*cut.bitmap, RectI(0, 0, S32(info.width), S32(info.height)),
                                                      Point2I(S32(info.xOffset), S32(info.yOffset)));
      delete cut.bitmap;
   }
   // Done once every glyph is in place, so no sheet is reported half filled.
   for (U32 i = 0; i < mSheets.size(); i++)
      sheetChanged(i);
   // Without any cut glyph there would be no sheet, and mCurrentSheet would become -1.
   if (mSheets.empty())
      addSheet();
   // Glyphs rasterised from now on go below the imported ones, never over them.
   mCurrentSheet = S32(mSheets.size()) - 1;
   mCurrentX = 0;
   // y and rowHeight restart with each sheet, so here they describe the last one: a final row at
   // 40 that is 12 high puts new glyphs at 52.
   mCurrentY = cuts.empty() ? 0 : S32(y + rowHeight);
   mDirty = true;
}

// ---- script functions -----------------------------------------------------------------------------

namespace
{
   /// Measuring a text precisely rasterises each of its characters.
   void populateString(GFont& font, const char* text)
   {
      font.getStrWidthPrecise(text);
   }

   /// Rasterises every valid unit in [start, end); false units are reported by prefix.
   void populateRange(GFont& font, U32 start, U32 end, const char* caller)
   {
      // The end is exclusive: 0x41 to 0x44 covers three units, equal bounds cover none, and
      // reaching 0xFFFF takes an end of 65536. The 32-bit counter can pass 0xFFFF and stop, where
      // a 16-bit one would wrap to 0. A script's -1 as the end turns into a huge number and stops
      // there too.
      for (U32 unit = start; unit < end && unit <= 0xFFFF; unit++)
      {
         if (font.isValidChar(UTF16(unit)))
            font.getCharInfo(UTF16(unit));
         else
            Con::warn("%s - skipping invalid char 0x%x", caller, unit);
      }
   }

   // The line is a print format that must hold exactly one %s, for the path. It is printed once
   // the file is open, before anything is written.
   bool writeFontTo(GFont& font, const char* path, const char* line)
   {
      WholeFileWriter stream;
      if (!ResourceManager::openFileForSave(stream, path))
      {
         Con::error("      o Could not open '%s' for write!", path);
         return false;
      }
      Con::print(line, path);
      // A font that fails to write is never committed.
      return font.write(stream) && stream.commit();
   }
}

// Adds glyphs to the loaded font only; writing the cache file is left to writeFontCache.
CONSOLE_FUNCTION(populateFontCacheString, void, 4, 4,
                 "(faceName, size, string) - Populate the font cache for the specified font with characters from "
                 "the specified string.")
{
   Resource<GFont> font = GFont::create(argv[1], U32(Str::toInt(argv[2])), cacheDirectory(), 0);
   if (!font)
   {
      Con::error("populateFontCacheString - could not load font '%s %d'!", argv[1], Str::toInt(argv[2]));
      return;
   }
   if (!font->hasPlatformFont())
   {
      Con::error("populateFontCacheString - font '%s %d' has no platform font! Cannot generate more characters.",
                 argv[1], Str::toInt(argv[2]));
      return;
   }
   populateString(*font, argv[3]);
}

CONSOLE_FUNCTION(populateFontCacheRange, void, 5, 5,
                 "(faceName, size, rangeStart, rangeEnd) - Populate the font cache for the specified font with "
                 "Unicode code points in the specified range. Note we only support BMP-0, so code points range "
                 "from 0 to 65535.")
{
   Resource<GFont> font = GFont::create(argv[1], U32(Str::toInt(argv[2])), cacheDirectory(), 0);
   const U32 start = U32(Str::toInt(argv[3])), end = U32(Str::toInt(argv[4]));
   if (!font)
   {
      Con::error("populateFontCacheRange - could not load font '%s %d'!", argv[1], Str::toInt(argv[2]));
      return;
   }
   // Equal bounds pass this test and simply add nothing.
   if (end < start)
   {
      Con::error("populateFontCacheRange - range start is after end!");
      return;
   }
   if (!font->hasPlatformFont())
   {
      Con::error("populateFontCacheRange - font '%s %d' has no platform font! Cannot generate more characters.",
                 argv[1], Str::toInt(argv[2]));
      return;
   }
   populateRange(*font, start, end, "populateFontCacheRange");
}

CONSOLE_FUNCTION(dumpFontCacheStatus, void, 1, 1, "() - Dump a full description of all cached fonts, along with "
                                                  "info on the codepoints each contains.")
{
   const std::vector<std::string> files = findCacheFiles();
   Con::print("%s", Separator);
   Con::print("   Font Cache Usage Report (%d fonts found)", S32(files.size()));
   for (const std::string& file : files)
   {
      // Loaded directly and not through forEachGrowableCachedFont, because a font without a
      // platform font belongs in the report too.
      Resource<GFont> font(file.c_str());
      if (!font)
      {
         Con::error(" o Couldn't load font : %s", file.c_str());
         continue;
      }
      font->dumpInfo();
   }
}

CONSOLE_FUNCTION(writeFontCache, void, 1, 1, "() - Force all cached fonts to serialize themselves to the cache.")
{
   const std::vector<std::string> files = findCacheFiles();
   Con::print("%s", Separator);
   Con::print("   Writing font cache to disk (%d fonts found)", S32(files.size()));
   for (const std::string& file : files)
   {
      Resource<GFont> font(file.c_str());
      if (!font)
      {
         Con::error(" o Couldn't find font : %s", file.c_str());
         continue;
      }
      // The name a font was found under is also where it is written, so each one replaces its own
      // cache file. A failed write does not stop the others.
      writeFontTo(*font, file.c_str(), "      o Writing '%s' to disk...");
   }
}

CONSOLE_FUNCTION(populateAllFontCacheString, void, 2, 2,
                 "(string inString) - Populate the font cache for all fonts with characters from the specified "
                 "string.")
{
   const std::vector<std::string> files = findCacheFiles();
   Con::print("Populating font cache with string '%s' (%d fonts found)", argv[1], S32(files.size()));
   forEachGrowableCachedFont(files, "populateAllFontCacheString", [&](GFont& font, const std::string&) {
      populateString(font, argv[1]);
   });
}

CONSOLE_FUNCTION(populateAllFontCacheRange, void, 3, 3,
                 "(rangeStart, rangeEnd) - Populate the font cache for all fonts with Unicode code points in the "
                 "specified range. Note we only support BMP-0, so code points range from 0 to 65535.")
{
   const U32 start = U32(Str::toInt(argv[1])), end = U32(Str::toInt(argv[2]));
   // Checked before the search, so a reversed range loads no fonts.
   if (end < start)
   {
      Con::error("populateAllFontCacheRange - range start is after end!");
      return;
   }
   const std::vector<std::string> files = findCacheFiles();
   Con::print("Populating font cache with range 0x%x to 0x%x (%d fonts found)", start, end, S32(files.size()));
   forEachGrowableCachedFont(files, "populateAllFontCacheRange", [&](GFont& font, const std::string& file) {
      Con::print("   o Populating font '%s'", file.c_str());
      populateRange(font, start, end, "populateAllFontCacheRange");
   });
}

namespace
{
   /// exportCachedFont and importCachedFont: the font of (face, size), the strip's file name
   /// as the script gave it, then padding and kerning (never negative).
   void runStripTool(const char* caller, const char** argv, void (GFont::*tool)(const char*, U32, U32))
   {
      // Both tools get their font in the same way, so the same face and size lead the import to
      // the font that was exported.
      Resource<GFont> font = GFont::create(argv[1], U32(Str::toInt(argv[2])), cacheDirectory(), 0);
      if (!font)
      {
         Con::error("%s - could not load font '%s %d'!", caller, argv[1], Str::toInt(argv[2]));
         return;
      }
      char path[1024];
      Con::expandScriptFilename(path, sizeof(path), argv[3]);
      // No strip is wider or taller than a bitmap file can be, so neither is any padding or
      // kerning; bounding them here keeps every sum over them in range.
      const auto spacing = [](const char* text) {
         // Clamped while still signed: -5 becomes 0, where converting it first would give a number
         // in the billions.
         return U32(std::clamp(Str::toInt(text), 0, S32(GBitmap::MaxFileSide)));
      };
      ((*font).*tool)(path, spacing(argv[4]), spacing(argv[5]));
   }
}

CONSOLE_FUNCTION(exportCachedFont, void, 6, 6,
                 "(fontName, size, fileName, padding, kerning) - Export specified font to the specified filename "
                 "as a PNG. The image can then be retouched in an image editor and imported again with "
                 "importCachedFont. Characters in the font are exported as one long strip.")
{
   runStripTool("exportCachedFont", argv, &GFont::exportStrip);
}

// The strip stores neither padding nor kerning, so other values than those of the export would cut
// the cells in the wrong places.
CONSOLE_FUNCTION(importCachedFont, void, 6, 6,
                 "(fontName, size, fileName, padding, kerning) - Import an image strip from exportCachedFont. Call "
                 "with the same parameters you called exportCachedFont.")
{
   runStripTool("importCachedFont", argv, &GFont::importStrip);
}

CONSOLE_FUNCTION(duplicateCachedFont, void, 4, 4,
                 "(oldFontName, oldFontSize, newFontName) - Copy the specified old font to a new name. The new "
                 "copy will not have a platform font backing it, and so will never have characters added to it. "
                 "But this is useful for making copies of fonts to add postprocessing effects to via "
                 "exportCachedFont.")
{
   // Negative sizes become 0 before the conversion to unsigned. The limited size then serves both
   // the new file name and the font lookup, so the two always agree.
   const U32 size = GFont::limitSize(U32(std::max(0, Str::toInt(argv[2]))), "duplicateCachedFont");
   char newFile[256];
   // The name is settled first, so a face name that cannot be used ends the command before any
   // font is loaded.
   if (!GFont::getFontCacheFilename(argv[3], size, sizeof(newFile), newFile, cacheDirectory(), 0))
   {
      Con::warn("duplicateCachedFont - the face name '%s' cannot name a cache file; nothing was written.", argv[3]);
      return;
   }
   Resource<GFont> font = GFont::create(argv[1], size, cacheDirectory(), 0);
   if (!font)
   {
      Con::error(" o Couldn't find font : %s", newFile);
      return;
   }
   // The old font is written as it is, under the new file name; the loaded font itself is not
   // renamed.
   writeFontTo(*font, newFile, "      o Writing duplicate font '%s' to disk...");
}

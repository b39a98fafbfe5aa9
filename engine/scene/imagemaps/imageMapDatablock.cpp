/*
 * Cuts a source picture into numbered frames, packs them onto texture pages and uploads the pages,
 * or, in LINK mode, joins the frames and pages of other maps into one list. compileImageMap drives
 * this: the old result is cleared, frames are cut by mode, checked against the texture size limit,
 * then packed. Frame and page records stay after a compile, while the textures behind them are
 * built under a lock count and can be dropped and rebuilt without packing again. Maps know each
 * other by object id, and notifyLinkingMaps passes on changed pages or handles to the maps that
 * join this one.
 */
#include "scene/imagemaps/imageMapDatablock.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "platform/platformTime.h"
#include "platform/platformVideo.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "scene/hardware.h"

#include <algorithm>
#include <string>
#include <cstdio>
#include <cstring>
#include <memory>

IMPLEMENT_CO_DATABLOCK_V1(z2dImageMapDatablock);

// Shared by all maps and raised for each page registered, so a rebuilt page gets a new texture
// name even though its map id and page number are the same as before.
U32 z2dImageMapDatablock::sTextureSerial = 0;

namespace
{
   const FieldEnumTable::Entry gImageModeEntries[] = {
      {z2dImageMapDatablock::FULL, "FULL"},
      {z2dImageMapDatablock::KEY, "KEY"},
      {z2dImageMapDatablock::CELL, "CELL"},
      {z2dImageMapDatablock::LINK, "LINK"},
   };
   const FieldEnumTable gImageModeTable = {4, gImageModeEntries};

   const FieldEnumTable::Entry gFilterModeEntries[] = {
      {z2dImageMapDatablock::NONE, "NONE"},
      {z2dImageMapDatablock::SMOOTH, "SMOOTH"},
   };
   const FieldEnumTable gFilterModeTable = {2, gFilterModeEntries};

   // Indexed by error code, so the order must not change. Codes 3 to 6 and 7 to 10 are the same
   // four size failures, first against the hardware limit and then against the selected one;
   // validateFrames adds 0 to 3 to the base of either group.
   const char* const kErrorTexts[] = {
      "OK",
      "Invalid Mode; must be FULL, KEY, CELL or LINK!",
      "Invalid Bitmap File!",
      "Frame Width Too Big; Unsupported by current hardware!",
      "Frame Height Too Big; Unsupported by current hardware!",
      "Filter-Padded Frame Width Too Big; Unsupported by current hardware!",
      "Filter-Padded Frame Height Too Big; Unsupported by current hardware!",
      "Frame Width Too Big; Larger than selected limit!",
      "Frame Height Too Big; Larger than selected limit!",
      "Filter-Padded Frame Width Too Big; Larger than selected limit!",
      "Filter-Padded Frame Height Too Big; Larger than selected limit!",
      "Reported Maximum Hardware Texture Size is invalid!",
      "Selected Maximum Texture-Size is larger than the current hardware limit!",
      "Invalid CELL Offset X!",
      "Invalid CELL Offset Y!",
      "Invalid CELL Dimension!",
      "Invalid CELL Quantity!",
      "Invalid CELL Capture!",
      "Failed to get separator color!",
      "No frames have been acquired!",
      "Number of frames acquired differs from that specified!",
      "No LINK mode image-maps selected!",
      "Not enough LINK mode image-maps selected; Must be at least two!",
      "Invalid LINK mode image-map selected!",
   };
   const S32 kErrorCount = S32(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));

   /// More cells than this are refused: overlapping one-texel strides over a large sheet would
   /// otherwise ask for hundreds of millions of frame records.
   const S64 kMaxCellFrames = S64(1) << 20;

   // Searches by value, not by position, so the order of a table's entries does not matter. A
   // value that is in no entry gives the fallback text, never null.
   const char* enumLabel(const FieldEnumTable& table, S32 value)
   {
      for (S32 i = 0; i < table.count; ++i)
         if (table.entries[i].value == value)
            return table.entries[i].label;
      return "Undefined ImageMap Error; please report this problem!";
   }

   // A power of two has a single bit set, and value & (value - 1) clears the lowest one: 64 & 63
   // is 0, while 96 & 95 leaves 64. Zero and negative values are refused first.
   bool isPow2(S32 value) { return value > 0 && (value & (value - 1)) == 0; }

   // Null both when the id no longer names an object and when the object is of another class, so
   // loops over stored ids can skip maps deleted in the meantime.
   z2dImageMapDatablock* findImageMap(SimObjectId id)
   {
      return dynamic_cast<z2dImageMapDatablock*>(Sim::findObject(id));
   }

   // Gives an empty string for an unnamed object, so the result can go straight to a %s. The
   // object itself must not be null.
   const char* nameOf(const SimObject* object)
   {
      return object->getName() ? object->getName() : "";
   }
}

// ---- console type --------------------------------------------------------------------------------

IMPLEMENT_DATABLOCK_POINTER_TYPE(Typez2dImageMapDatablockPtr, z2dImageMapDatablock)

// ---- construction and fields ---------------------------------------------------------------------

z2dImageMapDatablock::z2dImageMapDatablock()
   : mImageName(StringTable->insert("")), mLinkImageMaps(StringTable->insert(""))
{
   // The preferences are read once, at construction; changing them later affects only maps created
   // afterwards, and the fields of the same names can still override them.
   mPreload = Con::getBoolVariable("$pref::Z2D::imageMapPreloadDefault", true);
   mAllowUnload = Con::getBoolVariable("$pref::Z2D::imageMapAllowUnloadDefault", false);
   // Padding starts out matching the default filter mode. The two are separate fields from then
   // on: setting filterMode does not change filterPad.
   mFilterPad = mFilterMode == SMOOTH;
}

z2dImageMapDatablock::~z2dImageMapDatablock()
{
   // A map deleted without being removed still gives its textures back.
   if (mTextureEventRegistered)
      TextureManager::unregisterEventCallback(mTextureEventKey);
}

void z2dImageMapDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("imageName", TypeFilename, Offset(mImageName, z2dImageMapDatablock));
   addField("imageMode", TypeEnum, Offset(mImageMode, z2dImageMapDatablock), 1, &gImageModeTable);
   // With -1 the compile accepts however many frames it finds; with another value the count must
   // match exactly, or the compile ends with error 20.
   addField("frameCount", TypeS32, Offset(mFrameCount, z2dImageMapDatablock));
   addField("filterMode", TypeEnum, Offset(mFilterMode, z2dImageMapDatablock), 1, &gFilterModeTable);
   addField("filterPad", TypeBool, Offset(mFilterPad, z2dImageMapDatablock));
   addField("preferPerf", TypeBool, Offset(mPreferPerf, z2dImageMapDatablock));
   addField("cellRowOrder", TypeBool, Offset(mCellRowOrder, z2dImageMapDatablock));
   addField("cellOffsetX", TypeS32, Offset(mCellOffsetX, z2dImageMapDatablock));
   addField("cellOffsetY", TypeS32, Offset(mCellOffsetY, z2dImageMapDatablock));
   // A stride of 0 stands for the cell's own width or height, which puts cells edge to edge. A
   // negative stride steps left or up from the offset.
   addField("cellStrideX", TypeS32, Offset(mCellStrideX, z2dImageMapDatablock));
   addField("cellStrideY", TypeS32, Offset(mCellStrideY, z2dImageMapDatablock));
   // A count of -1 is worked out from the offset, the stride and the bitmap's size.
   addField("cellCountX", TypeS32, Offset(mCellCountX, z2dImageMapDatablock));
   addField("cellCountY", TypeS32, Offset(mCellCountY, z2dImageMapDatablock));
   addField("cellWidth", TypeS32, Offset(mCellWidth, z2dImageMapDatablock));
   addField("cellHeight", TypeS32, Offset(mCellHeight, z2dImageMapDatablock));
   addField("linkImageMaps", TypeString, Offset(mLinkImageMaps, z2dImageMapDatablock));
   addField("preload", TypeBool, Offset(mPreload, z2dImageMapDatablock));
   addField("allowUnload", TypeBool, Offset(mAllowUnload, z2dImageMapDatablock));
}

// A code outside the table gives an empty string, so the result can be printed or passed to script
// without a test.
const char* z2dImageMapDatablock::getErrorText(S32 code)
{
   return code >= 0 && code < kErrorCount ? kErrorTexts[code] : "";
}

// ---- lifecycle -----------------------------------------------------------------------------------

bool z2dImageMapDatablock::onAdd()
{
   // Preloading is one lock that the map holds on itself. The count is set directly because there
   // are no frames to build from yet; packImageMap sees it above zero and makes the textures as
   // part of the compile.
   if (mPreload)
      mLockCount = 1;
   // The compile's callbacks may delete the map: then it failed to add.
   const CheckedObjectPtr self(this);
   const bool compiled = compileImageMap();
   if (!self || !Parent::onAdd())
      return false;
   // A failed compile does not stop registration: the map is added but marked invalid, so it can
   // be corrected and compiled again.
   setIsValid(compiled);
   // A LINK map owns no textures, so it has nothing to rebuild after a context loss; the maps it
   // joins hand it their new handles.
   if (mImageMode != LINK)
   {
      mTextureEventKey = TextureManager::registerEventCallback(&z2dImageMapDatablock::textureEventCallback, this);
      mTextureEventRegistered = true;
   }
   return true;
}

void z2dImageMapDatablock::onRemove()
{
   // Set before the linking maps recompile below: their calculateLinkImageMap refuses a map that
   // is being removed, so they end with error 23 instead of copying records from a map about to
   // vanish.
   mRemoving = true;
   if (mTextureEventRegistered)
   {
      TextureManager::unregisterEventCallback(mTextureEventKey);
      mTextureEventRegistered = false;
   }
   // Must come after mRemoving is set and before the linking maps are told, so that they find no
   // frames or pages here to copy.
   clearImageMap();
   notifyLinkingMaps(true);
   Parent::onRemove();
}

void z2dImageMapDatablock::textureEventCallback(U32 eventCode, void* userData)
{
   z2dImageMapDatablock* imageMap = static_cast<z2dImageMapDatablock*>(userData);
   // A map whose textures are not loaded has nothing to restore; its pages are built by the next
   // lock or draw that needs them.
   if (eventCode != TextureManager::BeginResurrection || imageMap->mImageMode == LINK || !imageMap->mTexturesLoaded)
      return;
   // The old handles go first: their objects died with the old context, and the new pages must
   // not be registered over textures still counted here.
   imageMap->releaseTextures();
   if (!imageMap->createTextures())
      Con::warn("There was a problem loading the texture for %s during texture resurrection!", nameOf(imageMap));
   // The page layout is unchanged and only the handles are new, so the linking maps need a
   // refresh, not a recompile.
   imageMap->notifyLinkingMaps(false);
}

// ---- compiling -----------------------------------------------------------------------------------

bool z2dImageMapDatablock::compileImageMap()
{
   // The error lives in this call: a script that compiles another map from one of the callbacks
   // cannot overwrite it.
   S32 error = 0;
   // Saved rather than assumed false: a callback may compile this same map again, and the inner
   // call must not clear the mark while the outer one is still at work.
   const bool wasCompiling = mCompiling;
   mCompiling = true;
   setIsValid(false);
   // Each callback may delete this map (it is named to them): the compile then ends, failed.
   const CheckedObjectPtr self(this);
   // Copied because a callback may delete or rename the map, while the later callbacks and the
   // error text still need the name this compile started with.
   const std::string name = nameOf(this);
   if (Con::isFunction("onImageMapPackStart"))
   {
      Con::executeFunctionArgs(2, "onImageMapPackStart", name.c_str());
      if (!self)
         return false;
   }

   // The return value is not needed here: each path on which packing fails also sets error, and
   // that decides the outcome below.
   packImageMap(error);

   if (Con::isFunction("onImageMapPackEnd"))
   {
      Con::executeFunctionArgs(2, "onImageMapPackEnd", name.c_str());
      if (!self)
         return false;
   }

   mLastError = error;
   if (error == 0)
      setIsValid(true);
   else
   {
      // Leaves no half-built result: frames, pages and textures go, and locks on joined maps are
      // given back. The map's own lock count stays, so a later successful compile builds the
      // textures for those still holding it.
      clearImageMap();
      // The longest 32-bit number, -2147483648, takes 11 characters and a terminator, so 16 bytes
      // are enough.
      char code[16];
      std::snprintf(code, sizeof(code), "%d", error);
      if (Con::isFunction("onImageMapError"))
      {
         Con::executeFunctionArgs(4, "onImageMapError", name.c_str(), code, getErrorText(error));
         if (!self)
            return false;
      }
      if (Con::getBoolVariable("$pref::Z2D::imageMapEchoErrors", true))
         Con::error("ImageMap(%s)SrcBitmap(%s) Error: '%s' (%d)", name.c_str(), mImageName ? mImageName : "",
                    getErrorText(error), error);
   }
   // Still marked as compiling while the LINK maps joining this one recompile: maps that join
   // one another in a ring then take new handles instead of compiling each other for ever.
   if (!mRemoving && isProperlyAdded())
   {
      // This runs after a failed compile too. The map's lists are empty then, so the maps joining
      // it drop their copies of its old frames and pages.
      notifyLinkingMaps(true);
      if (!self)
         return false;
   }
   mCompiling = wasCompiling;
   return error == 0;
}

bool z2dImageMapDatablock::packImageMap(S32& error)
{
   // Clearing comes before the mode check, so even an invalid mode leaves an empty map and not the
   // result of the previous compile.
   clearImageMap();
   error = 0;

   if (mImageMode < FULL || mImageMode > LINK)
   {
      error = 1;
      return false;
   }
   // Joined pages were already padded, checked and packed by the maps that own them, so LINK mode
   // leaves before those steps.
   if (mImageMode == LINK)
      return calculateLinkImageMap(error);

   const U32 start = Platform::getRealMilliseconds();
   {
      // The source is needed only while frames are cut. It is freed at the end of this block,
      // before packing starts, and createTextures loads it again when the pages are filled.
      std::unique_ptr<GBitmap> source(loadSrcBitmap());
      if (!source)
      {
         error = 2;
         return false;
      }
      bool acquired = false;
      switch (mImageMode)
      {
         case FULL: acquired = calculateFullImageMap(*source, error); break;
         case KEY: acquired = calculateKeyImageMap(*source, error); break;
         default: acquired = calculateCellImageMap(error); break;
      }
      if (!acquired)
         return false;
   }
   // Padding adds one texel on each side, so a 64 x 32 frame becomes 66 x 34. This has to follow
   // the cutting step, because calculateFullImageMap may switch mFilterPad off.
   for (cFrameIn& frame : mAcquiredFrames)
   {
      frame.paddedX = frame.srcX;
      frame.paddedY = frame.srcY;
      frame.paddedWidth = frame.srcWidth + (mFilterPad ? 2 : 0);
      frame.paddedHeight = frame.srcHeight + (mFilterPad ? 2 : 0);
   }

   const bool showPacking = Con::getBoolVariable("$pref::Z2D::imageMapShowPacking", false);
   if (showPacking)
      printPackingInputs();
   // Besides checking the frames, this sets mMaxTextureSize, which the packer needs next.
   if (!validateFrames(error))
      return false;

   z2dPackingResult packed;
   packImageMapFrames(mAcquiredFrames, mMaxTextureSize, mPreferPerf, mFilterPad, packed);
   // The packer's output replaces the acquired frames from here on; anything that reports on the
   // input has to run before this point.
   mAcquiredFrames.clear();
   mFrames = std::move(packed.frames);
   for (const z2dPackedPage& packedPage : packed.pages)
   {
      cTexturePage page;
      page.pageIndex = packedPage.pageIndex;
      page.frameCount = packedPage.frameCount;
      page.width = packedPage.width;
      page.height = packedPage.height;
      mPages.push_back(page);
   }
   mUnusedTexels = packed.unusedTexels;
   mTotalTexels = packed.totalTexels;
   mPackingIterations = packed.iterations;

   // Pages are filled at once only when someone holds a lock, preloading included. Otherwise the
   // compile ends with records alone, and the first lock builds the textures. Without a display
   // device createTextures reports success, so that case is no compile error.
   if (mLockCount > 0)
   {
      releaseTextures();
      if (!createTextures())
      {
         error = 2;
         return false;
      }
   }
   // The time covers loading, cutting, packing and, when locked, filling the textures. The
   // unsigned subtraction stays right across one wrap of the millisecond counter.
   mPackingTime = F32(Platform::getRealMilliseconds() - start) / 1000.0f;
   if (showPacking)
      printPackingReport();
   return true;
}

// Textures and joined maps are released first, because both steps walk mPages to drop the handles.
// The lock count is left alone on purpose: holders keep their locks across a recompile and must
// still be able to give them back.
void z2dImageMapDatablock::clearImageMap()
{
   releaseTextures();
   unlockLinkedMaps();
   mFrames.clear();
   mPages.clear();
   mLinkedImageMaps.clear();
   mAcquiredFrames.clear();
   mUnusedTexels = mTotalTexels = 0;
   mPackingIterations = 0;
   mPackingTime = 0;
   mSrcWidth = mSrcHeight = 0;
}

// The caller owns the returned bitmap. Null means an empty name, a path that could not be expanded
// or a picture that could not be loaded. On success the source size is recorded as well, which the
// FULL and CELL cutters rely on.
GBitmap* z2dImageMapDatablock::loadSrcBitmap()
{
   if (!mImageName || !mImageName[0])
      return nullptr;
   char expanded[1024];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), mImageName))
      return nullptr;
   // The readers refuse images beyond the engine's limits before allocating, so an oversized
   // source arrives here as no bitmap at all.
   GBitmap* bitmap = TextureManager::loadBitmapInstance(expanded);
   if (!bitmap)
      return nullptr;
   mSrcWidth = S32(std::max<U32>(bitmap->getWidth(), 1));
   mSrcHeight = S32(std::max<U32>(bitmap->getHeight(), 1));
   return bitmap;
}

// One frame covers the whole source, using the size loadSrcBitmap recorded. The padding switch is
// settled here, before packImageMap works out padded sizes and before the packer and
// createTextures read it.
bool z2dImageMapDatablock::calculateFullImageMap(const GBitmap&, S32&)
{
   cFrameIn frame;
   frame.frameIndex = 0;
   frame.srcWidth = mSrcWidth;
   frame.srcHeight = mSrcHeight;
   mAcquiredFrames.push_back(frame);
   // An exact power-of-two image fills its page to the edge: there is nothing to pad into.
   if (mFilterPad && isPow2(mSrcWidth) && isPow2(mSrcHeight))
      mFilterPad = false;
   return true;
}

// The top-left pixel gives the separator colour. Column 0 divides the picture into strips, and the
// first row of each strip is scanned for runs of other colours, one frame per run. In a 7 x 4
// picture whose row 0 and column 3 are separators, the strip starts at row 1 and gives frame 0 at
// (0,1) and frame 1 at (4,1), both 3 x 3.
bool z2dImageMapDatablock::calculateKeyImageMap(const GBitmap& source, S32& error)
{
   ColorI key;
   if (!source.getColor(0, 0, key))
   {
      error = 18;
      return false;
   }
   const S32 width = S32(source.getWidth());
   const S32 height = S32(source.getHeight());
   auto isKey = [&](S32 x, S32 y) {
      ColorI color;
      // A pixel that cannot be read counts as a separator, so nothing unreadable becomes a frame.
      if (!source.getColor(U32(x), U32(y), color))
         return true;
      // Alpha counts too: a pixel with the separator's red, green and blue but another alpha
      // belongs to a frame.
      return color.red == key.red && color.green == key.green && color.blue == key.blue && color.alpha == key.alpha;
   };

   S32 index = 0;
   S32 y = 0;
   while (y < height)
   {
      // Only column 0 is looked at to tell a separator row, so a strip always has its first frame
      // at the left edge of the picture.
      if (isKey(0, y))
      {
         ++y;
         continue;
      }
      S32 x = 0;
      while (x < width)
      {
         if (isKey(x, y))
         {
            ++x;
            continue;
         }
         const S32 left = x;
         while (x < width && !isKey(x, y))
            ++x;
         // Height is measured down the frame's left column only, and separately for each frame, so
         // frames in one strip may differ in height. Reaching the bottom of the picture ends a
         // frame as a separator would.
         S32 bottom = y;
         while (bottom < height && !isKey(left, bottom))
            ++bottom;
         cFrameIn frame;
         frame.frameIndex = index++;
         frame.srcX = left;
         frame.srcY = y;
         frame.srcWidth = x - left;
         frame.srcHeight = bottom - y;
         mAcquiredFrames.push_back(frame);
      }
      // The rest of the strip is skipped down to the next separator in column 0. Without this each
      // further row of the same strip would be cut into frames again.
      ++y;
      while (y < height && !isKey(0, y))
         ++y;
   }
   return true;
}

bool z2dImageMapDatablock::calculateCellImageMap(S32& error)
{
   // The arithmetic below is done in 64 bits, because offsets, strides and counts come from 32-bit
   // fields and their products could overflow 32 bits before the range checks see them.
   const S64 width = mSrcWidth;
   const S64 height = mSrcHeight;
   // Cell sizes are checked first because a stride of 0 is replaced by them: with sizes of at
   // least 1 no stride is zero, and countFor can divide by it.
   if (mCellWidth < 1 || mCellWidth > width)
   {
      Con::warn("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell Width of %d.", mCellWidth);
      error = 15;
      return false;
   }
   if (mCellHeight < 1 || mCellHeight > height)
   {
      Con::warn("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell Height of %d.", mCellHeight);
      error = 15;
      return false;
   }
   if (mCellOffsetX < 0 || mCellOffsetX >= width)
   {
      Con::warn("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetX of %d.", mCellOffsetX);
      error = 13;
      return false;
   }
   if (mCellOffsetY < 0 || mCellOffsetY >= height)
   {
      Con::warn("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetY of %d.", mCellOffsetY);
      error = 14;
      return false;
   }
   const S64 strideX = mCellStrideX ? mCellStrideX : mCellWidth;
   const S64 strideY = mCellStrideY ? mCellStrideY : mCellHeight;
   // Works out a count given as -1. Stepping forward it is the number of whole strides after the
   // offset: side 256, offset 0 and stride 64 give 4. Stepping backward it counts the steps down
   // to zero plus the first cell: offset 192 and stride -64 give 192 / 64 + 1 = 4, at 192, 128, 64
   // and 0.
   auto countFor = [](S64 count, S64 stride, S64 offset, S64 side) {
      if (count != -1)
         return count;
      return stride > 0 ? (side - offset) / stride : offset / -stride + 1;
   };
   const S64 countX = countFor(mCellCountX, strideX, mCellOffsetX, width);
   const S64 countY = countFor(mCellCountY, strideY, mCellOffsetY, height);
   if (countX < 1 || countY < 1 || countX * countY > kMaxCellFrames)
   {
      Con::warn("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell CountX/Y of (%d,%d).", S32(countX),
                S32(countY));
      error = 16;
      return false;
   }

   // Every cell's whole rectangle must lie on the bitmap: the first and the last cell bound the
   // row, whichever way it steps.
   const S64 lastX = mCellOffsetX + strideX * (countX - 1);
   const S64 lastY = mCellOffsetY + strideY * (countY - 1);
   // With offset 192, stride -64, 4 cells and width 64, the last cell is at 0, so the row spans 0
   // to 256 and just fits a bitmap 256 wide. The cell size is added to the larger end only, since
   // positions are left and top edges.
   const S64 minX = std::min<S64>(mCellOffsetX, lastX), maxX = std::max<S64>(mCellOffsetX, lastX) + mCellWidth;
   const S64 minY = std::min<S64>(mCellOffsetY, lastY), maxY = std::max<S64>(mCellOffsetY, lastY) + mCellHeight;
   if (minX < 0 || maxX > width)
   {
      Con::warn(minX < 0 ? "z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetX(%d)/Width(%d)/CountX(%d); off bitmap left-hand-side."
                         : "z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetX(%d)/Width(%d)/CountX(%d); off bitmap right-hand-side.",
                mCellOffsetX, mCellWidth, S32(countX));
      error = 17;
      return false;
   }
   if (minY < 0 || maxY > height)
   {
      Con::warn(minY < 0 ? "z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetY(%d)/Height(%d)/CountY(%d); off bitmap top-side."
                         : "z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetY(%d)/Height(%d)/CountY(%d); off bitmap bottom-side.",
                mCellOffsetY, mCellHeight, S32(countY));
      error = 17;
      return false;
   }

   mAcquiredFrames.reserve(size_t(countX * countY));
   S32 index = 0;
   // Decides how cells are numbered. On a grid of 3 columns and 2 rows, frame 3 is column 0 of row
   // 1 in row order, but column 1 of row 1 in column order.
   const S64 outerCount = mCellRowOrder ? countY : countX;
   const S64 innerCount = mCellRowOrder ? countX : countY;
   for (S64 outer = 0; outer < outerCount; ++outer)
      for (S64 inner = 0; inner < innerCount; ++inner)
      {
         const S64 column = mCellRowOrder ? inner : outer;
         const S64 row = mCellRowOrder ? outer : inner;
         cFrameIn frame;
         frame.frameIndex = index++;
         // The narrowing is lossless: the bounds check above has shown that each cell lies inside
         // the bitmap.
         frame.srcX = S32(mCellOffsetX + strideX * column);
         frame.srcY = S32(mCellOffsetY + strideY * row);
         frame.srcWidth = mCellWidth;
         frame.srcHeight = mCellHeight;
         mAcquiredFrames.push_back(frame);
      }
   return true;
}

bool z2dImageMapDatablock::calculateLinkImageMap(S32& error)
{
   const char* separators = " \t\n";
   std::vector<std::string> words;
   for (const char* cursor = mLinkImageMaps ? mLinkImageMaps : ""; *cursor;)
   {
      // Runs of separators count as one. Trailing separators leave a word of length 0, which is
      // not stored, and the cursor then stands on the terminator and ends the loop.
      const size_t skip = std::strspn(cursor, separators);
      cursor += skip;
      const size_t length = std::strcspn(cursor, separators);
      if (length)
         words.emplace_back(cursor, length);
      cursor += length;
   }
   if (words.empty())
   {
      error = 21;
      return false;
   }
   // Counts the words as written; the same limit is tested again after the loop, since duplicates
   // are dropped there and two equal names leave a single map.
   if (words.size() < 2)
   {
      error = 22;
      return false;
   }
   for (size_t i = 0; i < words.size(); ++i)
   {
      z2dImageMapDatablock* linked = dynamic_cast<z2dImageMapDatablock*>(Sim::findObject(words[i].c_str()));
      // A map joining itself, or one being removed, is no map to join.
      if (!linked || linked == this || linked->mRemoving)
      {
         error = 23;
         return false;
      }
      mLinkedImageMaps.erase(std::remove_if(mLinkedImageMaps.begin(), mLinkedImageMaps.end(),
                                            [](SimObjectId id) { return findImageMap(id) == nullptr; }),
                             mLinkedImageMaps.end());
      if (std::find(mLinkedImageMaps.begin(), mLinkedImageMaps.end(), linked->getId()) != mLinkedImageMaps.end())
      {
         Con::warn("z2dImageMapDatablock::calculateLinkImageMap() - Duplicate Linked ImageMap '%s' (index %d) in imageMap '%s'.",
                   words[i].c_str(), S32(i), nameOf(this));
         continue;
      }
      // Ids are kept instead of pointers, so a joined map that is deleted later is simply not
      // found.
      mLinkedImageMaps.push_back(linked->getId());
   }
   if (mLinkedImageMaps.size() < 2)
   {
      error = 22;
      return false;
   }

   // Pages of each map are numbered on from those of the maps before it. If the first map has 2
   // pages, page 0 of the second becomes page 2 and its frames move along by 2, while linkedPage
   // keeps the 0 by which refreshLinkedTextures finds the owner's handle.
   S32 pageBase = 0;
   for (SimObjectId id : mLinkedImageMaps)
   {
      const z2dImageMapDatablock* linked = findImageMap(id);
      if (!linked)
         continue;
      for (const cTexturePage& page : linked->mPages)
      {
         cTexturePage copy;
         copy.pageIndex = page.pageIndex + pageBase;
         copy.frameCount = page.frameCount;
         copy.width = page.width;
         copy.height = page.height;
         copy.linkedMap = id;
         copy.linkedPage = page.pageIndex;
         mPages.push_back(copy);
      }
      // Taken by value, because the page number is changed for this map only. Frames are reached
      // by their position in mFrames: after a first map of 8 frames, the second map's frame 0 is
      // number 8 here, although its frameIndex stays 0.
      for (cFrameOut frame : linked->mFrames)
      {
         frame.page += pageBase;
         mFrames.push_back(frame);
      }
      pageBase += S32(linked->mPages.size());
   }
   if (mFrameCount != -1 && mFrameCount != S32(mFrames.size()))
   {
      Con::warn("z2dImageMapDatablock::calculateLinkImageMap() - Failed to find the specified number of imageMap frames in LINK mode imageMap! (Expected:%d / Found:%d / ImageMaps:%d",
                mFrameCount, S32(mFrames.size()), S32(mLinkedImageMaps.size()));
      error = 20;
      return false;
   }
   // Locks on the joined maps are taken last, after each check has passed, so a failed join never
   // takes them. Locking also fetches the texture handles that the copied pages still lack.
   if (mLockCount > 0)
      lockLinkedMaps();
   return true;
}

bool z2dImageMapDatablock::validateFrames(S32& error)
{
   // An empty list is refused first, so the packer is never called without frames.
   if (mAcquiredFrames.empty())
   {
      error = 19;
      return false;
   }
   if (mFrameCount != -1 && mFrameCount != S32(mAcquiredFrames.size()))
   {
      Con::warn("z2dImageMapDatablock::validateFrames() - Failed to find the specified number of imageMap frames! (Expected:%d / Found:%d)",
                mFrameCount, S32(mAcquiredFrames.size()));
      error = 20;
      return false;
   }

   // Before a display device exists the hardware answers nothing; 2048 stands in for it, also
   // when a fixed size is compared against it.
   S32 hardware = getHardwareMaxTextureSize();
   if (hardware < 1)
      hardware = 2048;
   // Zero means no fixed limit, so the hardware's is used. The comparison is unsigned, so a
   // negative setting becomes a huge number and is treated as one above the hardware limit: an
   // error by default, or a warning and the hardware limit.
   const S32 fixed = Con::getIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 0);
   if (fixed == 0)
      mMaxTextureSize = U32(hardware);
   else if (U32(fixed) > U32(hardware))
   {
      if (Con::getIntVariable("$pref::Z2D::imageMapFixedMaxTextureError", 1) != 0)
      {
         error = 12;
         return false;
      }
      Con::warn("z2dImageMapDatablock::validateFrames() - Maximum Fixed Texture Size is greater than current hardware limit! (%s)",
                nameOf(this));
      Con::warn("Using Hardware Size Limit of %d instead of specified size: %d", hardware, fixed);
      mMaxTextureSize = U32(hardware);
   }
   else
      mMaxTextureSize = U32(fixed);

   const S32 base = fixed != 0 ? 7 : 3;
   for (const cFrameIn& frame : mAcquiredFrames)
   {
      // The plain size is tested before the padded one, so the padding is blamed only when the
      // frame would fit without it. With a fixed limit of 1024, a frame 1023 wide pads to 1025 and
      // gives 7 + 2 = error 9.
      S32 failed = -1;
      if (U32(frame.srcWidth) > mMaxTextureSize)
         failed = 0;
      else if (U32(frame.srcHeight) > mMaxTextureSize)
         failed = 1;
      else if (U32(frame.paddedWidth) > mMaxTextureSize)
         failed = 2;
      else if (U32(frame.paddedHeight) > mMaxTextureSize)
         failed = 3;
      if (failed >= 0)
      {
         error = base + failed;
         return false;
      }
   }
   return true;
}

// The report's "%0.4d" fields are its published form (precision pads with zeros; the flag is
// redundant), so the compiler's note about the flag is silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
void z2dImageMapDatablock::printPackingInputs() const
{
   // Printed before validateFrames runs, so the list also shows the frames of a compile that is
   // then refused for their size or number.
   Con::print("\n********* Packing ImageMap: '%s' *********", nameOf(this));
   for (const cFrameIn& frame : mAcquiredFrames)
   {
      if (mFilterPad)
         Con::print("Frame Input: %0.4d at (%0.4d,%0.4d) sized %0.4d(w) x %0.4d(h) padded to size %0.4d(w) x %0.4d(h)",
                    frame.frameIndex, frame.srcX, frame.srcY, frame.srcWidth, frame.srcHeight, frame.paddedWidth,
                    frame.paddedHeight);
      else
         Con::print("Frame Input: %0.4d is %0.4d(w) x %0.4d(h)", frame.frameIndex, frame.srcWidth, frame.srcHeight);
   }
}

// Needs the finished result: frames, pages, texel totals and the packing time must be set before
// it is called.
void z2dImageMapDatablock::printPackingReport() const
{
   for (const cFrameOut& frame : mFrames)
      Con::print("Frame Output: %0.4d is %0.4d(w) x %0.4d(h) - Relocated Src:(%0.4d,%0.4d) to Dst:(%0.4d,%0.4d) on Page %0.4d)",
                 frame.frameIndex, frame.pageWidth, frame.pageHeight, frame.srcX, frame.srcY, frame.pageX, frame.pageY,
                 frame.page);
   for (const cTexturePage& page : mPages)
      Con::print("Texture Page: %0.4d is %0.4d(w) x %0.4d(h) and contains %0.4d frames", page.pageIndex, page.width,
                 page.height, page.frameCount);
   Con::print("Fitted in %0.4d texture(s) in %0.4d iteration(s) occupying %d texel(s) with %d unused texel(s).",
              S32(mPages.size()), mPackingIterations, mTotalTexels, mUnusedTexels);
   // Stands in for an empty total so that the division below is defined. With 65536 texels of
   // which 16384 are unused, the fit is 100 - 25 = 75%.
   const F64 total = mTotalTexels ? F64(mTotalTexels) : 1.0;
   Con::print("Fit Percentage is therefore %0.2f%%", 100.0 - 100.0 * F64(mUnusedTexels) / total);
   const F64 original = F64(z2dNextPow2(U32(std::max(mSrcWidth, 1)))) * F64(z2dNextPow2(U32(std::max(mSrcHeight, 1))));
   Con::print("Percentage change from original is %0.2f%%", 100.0 * F64(mTotalTexels) / original);
   Con::print("Total Time Taken: %0.3f sec(s)\n", mPackingTime);
}
#pragma GCC diagnostic pop

// ---- textures ------------------------------------------------------------------------------------

bool z2dImageMapDatablock::createTextures()
{
   // A LINK map has no pixels of its own; refreshLinkedTextures copies the handles of the maps it
   // joins.
   if (mImageMode == LINK)
      return true;
   // Without a display device an upload would reach only the binding's placeholders; the pages
   // are made on the first lock or draw once a device is active.
   if (!Video::getCurrentDevice() || !TextureManager::isCreated())
      return true;
   std::unique_ptr<GBitmap> source(loadSrcBitmap());
   if (!source)
      return false;
   const U32 bytes = source->getBytesPerPixel();
   std::vector<std::unique_ptr<GBitmap>> bitmaps;
   for (const cTexturePage& page : mPages)
   {
      // Each page takes the source's pixel format, so frame rows can be copied as raw bytes
      // without conversion.
      bitmaps.emplace_back(new GBitmap(page.width, page.height, false, source->getFormat()));
      if (source->getPalette())
      {
         // Pixels of a paletted picture are indices, which mean nothing without the colours. Each
         // page gets a copy of its own, as the source is freed before the pages are registered.
         GPalette* palette = new GPalette;
         std::memcpy(palette->getColors(), source->getPalette()->getColors(), sizeof(ColorI) * GPalette::NumColors);
         palette->setPaletteKind(source->getPalette()->getPaletteKind());
         bitmaps.back()->setPalette(palette);
      }
   }

   const S32 sourceWidth = S32(source->getWidth());
   const S32 sourceHeight = S32(source->getHeight());
   for (const cFrameOut& frame : mFrames)
   {
      if (frame.page < 0 || size_t(frame.page) >= bitmaps.size())
         continue;
      GBitmap& page = *bitmaps[size_t(frame.page)];
      // Frames were cut inside the source and packed inside the page; a source that changed on
      // disk since the compile is checked again rather than trusted.
      if (frame.srcX < 0 || frame.srcY < 0 || frame.srcX + frame.srcWidth > sourceWidth ||
          frame.srcY + frame.srcHeight > sourceHeight || frame.srcWidth != frame.pageWidth ||
          frame.srcHeight != frame.pageHeight)
         continue;
      // With padding, the page must have one more texel free on all four sides of the frame,
      // because the copies below write there.
      const S32 ring = mFilterPad ? 1 : 0;
      if (frame.pageX - ring < 0 || frame.pageY - ring < 0 || U32(frame.pageX + frame.pageWidth + ring) > page.getWidth() ||
          U32(frame.pageY + frame.pageHeight + ring) > page.getHeight())
         continue;
      const size_t rowBytes = size_t(frame.srcWidth) * bytes;
      for (S32 row = 0; row < frame.srcHeight; ++row)
      {
         const U8* from = source->getAddress(frame.srcX, frame.srcY + row);
         U8* to = page.getAddress(frame.pageX, frame.pageY + row);
         std::memcpy(to, from, rowBytes);
         if (mFilterPad)
         {
            // Repeats the row's first and last pixel beside it: for a frame 32 wide at pageX 1,
            // texel 0 copies texel 1 and texel 33 copies texel 32. Smooth filtering at the edge
            // then blends with the frame's own colour instead of a neighbour's.
            std::memcpy(to - bytes, from, bytes);
            std::memcpy(to + rowBytes, from + rowBytes - bytes, bytes);
         }
      }
      if (mFilterPad)
      {
         // The rows above and below repeat the frame's edge rows, then the corners repeat their
         // horizontal neighbours in the padded column.
         std::memcpy(page.getAddress(frame.pageX, frame.pageY - 1), source->getAddress(frame.srcX, frame.srcY), rowBytes);
         std::memcpy(page.getAddress(frame.pageX, frame.pageY + frame.pageHeight),
                     source->getAddress(frame.srcX, frame.srcY + frame.srcHeight - 1), rowBytes);
         const S32 left = frame.pageX - 1, right = frame.pageX + frame.pageWidth;
         const S32 top = frame.pageY - 1, bottom = frame.pageY + frame.pageHeight;
         // Each corner copies the texel next to it in the side column, which the row loop has
         // filled by now; running this earlier would copy texels not yet written.
         std::memcpy(page.getAddress(left, top), page.getAddress(left, top + 1), bytes);
         std::memcpy(page.getAddress(right, top), page.getAddress(right, top + 1), bytes);
         std::memcpy(page.getAddress(left, bottom), page.getAddress(left, bottom - 1), bytes);
         std::memcpy(page.getAddress(right, bottom), page.getAddress(right, bottom - 1), bytes);
      }
   }
   // The pages hold all the pixels now, so the source is freed before the uploads and the two do
   // not take up memory together.
   source.reset();

   // Pages are dumped only the first time this map builds textures, not on later reloads, and
   // before registration, since release() below gives the bitmaps away.
   if (Con::getBoolVariable("$pref::Z2D::imageMapDumpTextures", false) && !mTexturesCreatedOnce)
      for (size_t i = 0; i < bitmaps.size(); ++i)
         dumpPage(*bitmaps[i], S32(i));

   for (size_t i = 0; i < mPages.size(); ++i)
   {
      char textureName[256];
      std::snprintf(textureName, sizeof(textureName), "z2dImageMap/%u/page%u/%u", getId(), U32(i), ++sTextureSerial);
      // The bitmap passes to the texture manager here. The texture type opts out of the manager's
      // own restoring after a context loss; textureEventCallback rebuilds the pages for that case.
      TextureObject* object = TextureManager::registerTexture(textureName, bitmaps[i].release(), PlainNoResurrectTexture, true);
      mPages[i].texture = TextureHandle(object);
   }
   mTexturesLoaded = true;
   // Has to follow the registration loop: setTextureFilter passes over pages that have no texture
   // yet.
   setTextureFilter(FilterMode(mFilterMode));
   mTexturesCreatedOnce = true;
   return true;
}

// A dump is a debugging aid, so a failure to name, open or write the file never fails the texture
// build.
void z2dImageMapDatablock::dumpPage(const GBitmap& page, S32 index) const
{
   char name[1024];
   std::snprintf(name, sizeof(name), "imageMapDump/%s_Page_%d.png", nameOf(this), index);
   char expanded[1024];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), name))
      return;
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, expanded))
   {
      Con::warn("z2dImageMapDatablock - Could not write the page dump '%s'.", expanded);
      return;
   }
   if (!page.writePNG(stream) || !stream.commit())
      Con::warn("z2dImageMapDatablock - Could not write the page dump '%s'.", expanded);
}

// Page records stay, so textures can be rebuilt without compiling. For a LINK map only the flag is
// cleared here; its copied handles are dropped by unlockLinkedMaps.
void z2dImageMapDatablock::releaseTextures()
{
   if (mImageMode != LINK)
      for (cTexturePage& page : mPages)
         page.texture.unlock();
   mTexturesLoaded = false;
}

void z2dImageMapDatablock::ensureTextures()
{
   if (mImageMode == LINK)
   {
      // A link locked before the device existed asks the maps it holds to build their pages; they
      // hand the new handles back through notifyLinkingMaps.
      const bool missing = std::any_of(mPages.begin(), mPages.end(), [](const cTexturePage& page) { return page.texture.isNull(); });
      // Walks a copy of the list, because the maps called here call back into this one to refresh
      // its handles. Only maps this link holds a lock on are asked, since an unlocked map builds
      // nothing.
      if (missing && mLockCount > 0 && !mCompiling)
         for (SimObjectId id : std::vector<SimObjectId>(mHeldLinkLocks))
            if (z2dImageMapDatablock* linked = findImageMap(id))
               linked->ensureTextures();
      return;
   }
   // Drawing alone does not load a map: without a lock nothing is built. During a compile the
   // records are in flux, and packImageMap makes the textures itself.
   if (mTexturesLoaded || mLockCount == 0 || mFrames.empty() || mCompiling ||
       !Video::getCurrentDevice())
      return;
   if (createTextures())
      notifyLinkingMaps(false);
}

void z2dImageMapDatablock::lockImageMap()
{
   // The count goes up even when no texture can be built yet, so each call needs its own
   // unlockImageMap; ensureTextures makes up for the missing pages at a later draw.
   ++mLockCount;
   if (mImageMode == LINK)
   {
      // Only the first lock is passed on, as one lock per joined map is enough. It also ends the
      // recursion when two LINK maps join each other: the second visit finds a count of 2 and
      // stops.
      if (mLockCount == 1)
         lockLinkedMaps();
      return;
   }
   if (!mTexturesLoaded && !mFrames.empty() && Video::getCurrentDevice())
   {
      if (!createTextures())
         Con::warn("z2dImageMapDatablock::lockImageMap() - Could not build the textures of '%s'.", nameOf(this));
      else
         notifyLinkingMaps(false);
   }
}

void z2dImageMapDatablock::unlockImageMap()
{
   // Surplus unlocks are ignored; the unsigned-style count must not drop below zero, or later
   // locks would never reach the first-lock case again.
   if (mLockCount == 0)
      return;
   --mLockCount;
   if (mLockCount != 0)
      return;
   if (mImageMode == LINK)
      unlockLinkedMaps();
   else if (mAllowUnload)
   {
      // Linking maps hold copies of these handles, so they are told to fetch them again and let go
      // of the old ones. Without allowUnload the textures stay after the last unlock, and the next
      // lock finds them loaded.
      releaseTextures();
      notifyLinkingMaps(false);
   }
}

void z2dImageMapDatablock::setTextureWrap(bool clampX, bool clampY)
{
   // Applies to textures that exist at this moment; pages without a GL name are passed over.
   for (cTexturePage& page : mPages)
      if (page.texture.getGLName())
         dglSetTextureWrap(page.texture.getGLName(), clampX, clampY);
}

// Changes the live textures but not the filterMode field, so pages built later start from the
// field again. A LINK map shares its texture objects with the maps it joins, so a change made
// through it shows there as well.
void z2dImageMapDatablock::setTextureFilter(FilterMode mode)
{
   for (cTexturePage& page : mPages)
   {
      TextureObject* object = page.texture.getObject();
      // A page without a texture takes the filter field when it is built.
      if (!object || !object->texGLName)
         continue;
      object->filterNearest = mode == NONE;
      dglSetTextureFilter(object->texGLName, mode == NONE);
   }
}

// ---- frame accessors -----------------------------------------------------------------------------

U32 z2dImageMapDatablock::clampFrame(U32 frame) const
{
   // Numbers past the end give the last frame: with 8 frames, 11 becomes 7. An empty map gives 0,
   // which is no valid index, so callers test for an empty list before using the result.
   const U32 count = getFrameCount();
   if (frame >= count)
      return count ? count - 1 : 0;
   return frame;
}

// May build textures first, so a map locked before the display device existed gets its pages at
// the first draw. Null means no frames, a page number out of range or a page still without a
// texture.
TextureObject* z2dImageMapDatablock::getFrameTexture(U32 frame)
{
   ensureTextures();
   if (mFrames.empty())
      return nullptr;
   const cFrameOut& record = mFrames[clampFrame(frame)];
   if (record.page < 0 || size_t(record.page) >= mPages.size())
      return nullptr;
   return mPages[size_t(record.page)].texture.getObject();
}

z2dFrameArea z2dImageMapDatablock::getFrameArea(U32 frame) const
{
   // An empty map returns the area as default-constructed.
   z2dFrameArea area;
   if (mFrames.empty())
      return area;
   const cFrameOut& record = mFrames[clampFrame(frame)];
   area.left = record.areaLeft;
   area.top = record.areaTop;
   area.right = record.areaRight;
   area.bottom = record.areaBottom;
   area.width = record.areaWidth;
   area.height = record.areaHeight;
   return area;
}

RectI z2dImageMapDatablock::getFramePixelArea(U32 frame) const
{
   if (mFrames.empty())
      return RectI(0, 0, 0, 0);
   const cFrameOut& record = mFrames[clampFrame(frame)];
   // The rectangle is in texels on the frame's page and covers the frame alone; the padding ring
   // lies outside it.
   return RectI(record.pageX, record.pageY, record.pageWidth, record.pageHeight);
}

// ---- LINK mode -----------------------------------------------------------------------------------

void z2dImageMapDatablock::lockLinkedMaps()
{
   // Locks held from before are given back first, so calling this again never counts a joined map
   // twice.
   unlockLinkedMaps();
   const std::vector<SimObjectId> links = mLinkedImageMaps;
   for (SimObjectId id : links)
      if (z2dImageMapDatablock* linked = findImageMap(id))
      {
         // Noted before the call, because lockImageMap may build textures and call back into this
         // map, which should already know what it holds.
         mHeldLinkLocks.push_back(id);
         linked->lockImageMap();
      }
   refreshLinkedTextures();
}

void z2dImageMapDatablock::unlockLinkedMaps()
{
   // The copied handles go before the joined maps are unlocked, so a map that unloads on its last
   // unlock is not kept in memory by this one.
   if (mImageMode == LINK)
      for (cTexturePage& page : mPages)
         page.texture.unlock();
   std::vector<SimObjectId> held;
   // The list is emptied before the first unlock, so a nested call finds nothing to release and
   // each lock is given back once.
   held.swap(mHeldLinkLocks);
   for (SimObjectId id : held)
      if (z2dImageMapDatablock* linked = findImageMap(id))
         linked->unlockImageMap();
}

void z2dImageMapDatablock::refreshLinkedTextures()
{
   if (mImageMode != LINK)
      return;
   // Without a lock of its own the link shows no textures, even if the joined maps have theirs
   // loaded.
   const bool holding = mLockCount > 0;
   for (cTexturePage& page : mPages)
   {
      page.texture.unlock();
      const z2dImageMapDatablock* linked = holding ? findImageMap(page.linkedMap) : nullptr;
      // The joined map may have been recompiled into fewer pages since the copy was made, so the
      // stored page number is checked before use; a page that no longer exists is left without a
      // texture.
      if (linked && page.linkedPage >= 0 && size_t(page.linkedPage) < linked->mPages.size())
         page.texture = linked->mPages[size_t(page.linkedPage)].texture;
   }
   mTexturesLoaded = holding;
}

bool z2dImageMapDatablock::linksTo(SimObjectId id) const
{
   // Looks at direct members only. Chains of links are reached step by step, as each recompiled
   // map notifies the maps joining it in turn.
   return mImageMode == LINK && std::find(mLinkedImageMaps.begin(), mLinkedImageMaps.end(), id) != mLinkedImageMaps.end();
}

void z2dImageMapDatablock::notifyLinkingMaps(bool recompile)
{
   SimSet* set = getZ2DDatablockSet();
   if (!set)
      return;
   // Ids are gathered before anything is called, because a recompile runs script callbacks that
   // may delete maps or change the set during the walk.
   std::vector<SimObjectId> linking;
   for (U32 i = 0; i < set->size(); ++i)
      if (auto* other = dynamic_cast<z2dImageMapDatablock*>(set->at(i)))
         if (other != this && !other->mRemoving && other->linksTo(getId()))
            linking.push_back(other->getId());
   for (SimObjectId id : linking)
      if (z2dImageMapDatablock* other = findImageMap(id))
      {
         // A map already in the middle of a compile only takes new handles, which is what ends a
         // ring of maps joining one another.
         if (recompile && !other->mCompiling)
            other->compileImageMap();
         else
            other->refreshLinkedTextures();
      }
}

// ---- the lock holder -----------------------------------------------------------------------------

void ImageMapLockPtr::assign(z2dImageMapDatablock* imageMap)
{
   // Assigning the same map again does nothing. Releasing and locking it instead could drop its
   // last lock and make it unload and rebuild its textures.
   if (static_cast<SimObject*>(imageMap) == mObject)
      return;
   release();
   if (imageMap)
   {
      mObject = imageMap;
      mRegistration = mObject->addReference(&mObject);
      imageMap->lockImageMap();
   }
}

void ImageMapLockPtr::release()
{
   if (!mObject)
      return;
   // Fetched while mObject is still set. mObject is cleared before the unlock, so a release
   // reached from within that call finds nothing and cannot unlock twice.
   z2dImageMapDatablock* imageMap = get();
   mObject->removeReference(mRegistration);
   mObject = nullptr;
   imageMap->unlockImageMap();
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(z2dImageMapDatablock, compile, bool, 2, 2, "() Compile Image-Map.\n@return Returns true on success, false otherwise.")
{
   return object->compileImageMap();
}

CONSOLE_METHOD(z2dImageMapDatablock, setFilterMode, void, 3, 3, "(mode) Set Filter Mode.\n@return No return value.")
{
   // The comparison ignores case; an unknown mode only warns and leaves the textures as they are.
   if (Str::equalNoCase(argv[2], "NONE"))
      object->setTextureFilter(z2dImageMapDatablock::NONE);
   else if (Str::equalNoCase(argv[2], "SMOOTH"))
      object->setTextureFilter(z2dImageMapDatablock::SMOOTH);
   else
      Con::warn("z2dImageMapDatablock::setFilterMode() - Invalid Filter Mode Specified! (%s)", argv[2]);
}

CONSOLE_METHOD(z2dImageMapDatablock, getFilterMode, const char*, 2, 2, "() Get Filter Mode.\n@return Returns the filter mode as a string")
{
   return enumLabel(gFilterModeTable, object->getFilterMode());
}

CONSOLE_METHOD(z2dImageMapDatablock, getImageMapMode, const char*, 2, 2, "() Get ImageMap Mode.\n@return Returns the mode as a string.")
{
   return enumLabel(gImageModeTable, object->getImageMode());
}

CONSOLE_METHOD(z2dImageMapDatablock, getSrcBitmapName, const char*, 2, 2, "() Get Source Bitmap Name.\n@return Returns the bitmap name as a string.")
{
   return object->getImageName();
}

CONSOLE_METHOD(z2dImageMapDatablock, getSrcBitmapSize, const char*, 2, 2, "() Get Source Bitmap Size.\n@return Returns the size as a string formatted as \"width height\"")
{
   // Two 32-bit numbers of at most 11 characters, a space and the terminator need 24 bytes, so 32
   // always hold the text.
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", object->getSrcWidth(), object->getSrcHeight());
   return buffer;
}

CONSOLE_METHOD(z2dImageMapDatablock, getFrameCount, S32, 2, 2, "() Get ImageMap Frame Count.\n@return Returns the count as an integer")
{
   return S32(object->getFrameCount());
}

namespace
{
   /// The frame a script names, or -1 after the warning when it is out of range.
   S32 scriptFrame(const z2dImageMapDatablock* object, const char* text)
   {
      // Unlike clampFrame, script calls refuse a bad number instead of using the last frame. For 8
      // frames the warning names 0 to 7.
      const S32 frame = Str::toInt(text);
      if (frame < 0 || U32(frame) >= object->getFrameCount())
      {
         Con::warn("z2dImageMapDatablock::getImageMapFrameSize() - Invalid Frame; Allowed range is 0 to %d",
                   S32(object->getFrameCount()) - 1);
         return -1;
      }
      return frame;
   }

   S32 scriptPage(const z2dImageMapDatablock* object, const char* text, const char* message)
   {
      const S32 page = Str::toInt(text);
      if (page < 0 || size_t(page) >= object->getPages().size())
      {
         // The message must contain exactly one %d, which receives the highest valid page number.
         Con::warn(message, S32(object->getPages().size()) - 1);
         return -1;
      }
      return page;
   }
}

CONSOLE_METHOD(z2dImageMapDatablock, getFrameSize, const char*, 3, 3, "(int frame) - Get ImageMap Frame Size.\n@param frame The number of the frame to check\n@return Returns the frame's size as a string formatted as \"width height\"")
{
   const S32 frame = scriptFrame(object, argv[2]);
   if (frame < 0)
      return "";
   const cFrameOut& record = object->getFrames()[size_t(frame)];
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", record.pageWidth, record.pageHeight);
   return buffer;
}

CONSOLE_METHOD(z2dImageMapDatablock, getFrameTexturePage, S32, 3, 3, "(int frame) - Get ImageMap Frame Texture Page.\n@param frame The frame number\n@return The image mapo texture page index.")
{
   const S32 frame = scriptFrame(object, argv[2]);
   // An invalid frame gives 0, which is also a real page number; only the warning tells the two
   // apart.
   return frame < 0 ? 0 : object->getFrames()[size_t(frame)].page;
}

CONSOLE_METHOD(z2dImageMapDatablock, getTexturePageCount, S32, 2, 2, "() Get ImageMap Texture-Page Count.\n@return The number of texture-pages")
{
   return S32(object->getPages().size());
}

CONSOLE_METHOD(z2dImageMapDatablock, getTexturePageSize, const char*, 3, 3, "(int texturePage) - Get ImageMap Texture-Page Size.\n@param texturePage The index of texture-page.\n@return Returns the size of the object as a string formatted as \"width height\"")
{
   const S32 page = scriptPage(object, argv[2], "z2dImageMapDatablock::getImageMapTextureSize() - Invalid Texture Page; Allowed range is 0 to %d");
   if (page < 0)
      return "";
   const cTexturePage& record = object->getPages()[size_t(page)];
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", S32(record.width), S32(record.height));
   return buffer;
}

CONSOLE_METHOD(z2dImageMapDatablock, getTexturePageFrameCount, S32, 3, 3, "(int texturePage) - Get ImageMap Texture-Page Frame Count.\n@param texturePage The index of the texturePage\n@return Returns the numbers of frames in the page.")
{
   const S32 page = scriptPage(object, argv[2], "z2dImageMapDatablock::getTexturePageFrameCount() - Invalid Texture Page; Allowed range is 0 to %d");
   return page < 0 ? 0 : object->getPages()[size_t(page)].frameCount;
}

CONSOLE_METHOD(z2dImageMapDatablock, LoadImageMap, void, 2, 2, "Load Imagemap into memory.")
{
   object->lockImageMap();
}

CONSOLE_METHOD(z2dImageMapDatablock, UnloadImageMap, void, 2, 2, "Release our lock on the ImageMap.")
{
   // The count does not record who took a lock, so this can also give back the one taken by
   // preloading.
   object->unlockImageMap();
}

CONSOLE_FUNCTION(recompileAllImageMaps, void, 1, 1, "() Recompiles all image map datablocks\n@return No return value.")
{
   SimSet* set = getZ2DDatablockSet();
   if (!set)
      return;
   // Ids are collected first because the compiles run script callbacks, which may delete maps
   // later in the list; those are then not found and skipped.
   std::vector<SimObjectId> maps;
   for (U32 i = 0; i < set->size(); ++i)
      if (dynamic_cast<z2dImageMapDatablock*>(set->at(i)))
         maps.push_back(set->at(i)->getId());
   for (SimObjectId id : maps)
      if (z2dImageMapDatablock* imageMap = findImageMap(id))
         imageMap->compileImageMap();
}

#pragma once
// z2dImageMapDatablock: the image asset of the 2D scene. It reads one source bitmap (or, in LINK
// mode, joins other image maps), cuts it into numbered frames (FULL, KEY, CELL or LINK), packs the
// frames onto power-of-two texture pages (scene/imagemaps/imageMapPacking.h) and keeps, per frame, the page
// that holds it, where, and the texture coordinates to draw it with.
//
// The page textures exist only while some user holds a lock (ImageMapLockPtr): the first lock
// builds them, the last unlock releases them when `allowUnload` is set. Without an active display
// device no texture is made; a locked map makes its pages on the first lock or draw once a device
// is there. Users test validity before drawing; every accessor answers empty for a map without
// frames or textures.

#include "scene/baseDatablock.h"
#include "scene/imagemaps/imageMapPacking.h"
#include "dgl/gTexManager.h"
#include "math/mRect.h"

#include <vector>

/// A field holding a z2dImageMapDatablock pointer, set by name or id.
DECLARE_CONSOLE_TYPE(Typez2dImageMapDatablockPtr)

/// One texture page: its packed size, its frames and (while built) its texture.
struct cTexturePage
{
   /// Owned by the page; in LINK mode a counted copy of the linked map's page texture.
   TextureHandle texture;
   S32 pageIndex = 0;
   S32 frameCount = 0;
   U32 width = 0, height = 0;
   /// LINK mode: the linked map and its own page index this page mirrors.
   SimObjectId linkedMap = 0;
   S32 linkedPage = 0;
};

/// A frame's texture coordinates.
struct z2dFrameArea
{
   F32 left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
};

class z2dImageMapDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   enum ImageMode : S32
   {
      FULL = 0,
      KEY = 1,
      CELL = 2,
      LINK = 3,
   };
   enum FilterMode : S32
   {
      NONE = 0,
      SMOOTH = 1,
   };

   z2dImageMapDatablock();
   ~z2dImageMapDatablock() override;

   DECLARE_CONOBJECT(z2dImageMapDatablock);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;

   /// Cuts, validates, packs and (when locked) builds the textures; false leaves the map cleared
   /// and not valid, with the error raised to script and printed.
   bool compileImageMap();
   /// The error of the last compile (0 when it succeeded).
   S32 getLastError() const { return mLastError; }
   static const char* getErrorText(S32 code);

   U32 getFrameCount() const { return U32(mFrames.size()); }
   const std::vector<cFrameOut>& getFrames() const { return mFrames; }
   const std::vector<cTexturePage>& getPages() const { return mPages; }
   /// An index at or beyond the frame count (negative ones too) becomes the last frame; 0 when
   /// there are no frames.
   U32 clampFrame(U32 frame) const;
   /// The texture of the page holding the (clamped) frame, built first when the map is locked
   /// and a display device has become active since; null without frames or textures.
   TextureObject* getFrameTexture(U32 frame);
   z2dFrameArea getFrameArea(U32 frame) const;
   RectI getFramePixelArea(U32 frame) const;

   void lockImageMap();
   void unlockImageMap();
   U32 getLockCount() const { return mLockCount; }
   bool getTexturesLoaded() const { return mTexturesLoaded; }

   void setTextureWrap(bool clampX, bool clampY);
   void setTextureFilter(FilterMode mode);

   ImageMode getImageMode() const { return ImageMode(mImageMode); }
   FilterMode getFilterMode() const { return FilterMode(mFilterMode); }
   bool getFilterPad() const { return mFilterPad; }
   const char* getImageName() const { return mImageName; }
   S32 getSrcWidth() const { return mSrcWidth; }
   S32 getSrcHeight() const { return mSrcHeight; }
   U32 getMaxTextureSize() const { return mMaxTextureSize; }
   U32 getUnusedTexels() const { return mUnusedTexels; }
   U32 getTotalTexels() const { return mTotalTexels; }
   U32 getPackingIterations() const { return mPackingIterations; }
   F32 getPackingTime() const { return mPackingTime; }
   const std::vector<SimObjectId>& getLinkedImageMaps() const { return mLinkedImageMaps; }

private:
   bool packImageMap(S32& error);
   void clearImageMap();
   GBitmap* loadSrcBitmap();
   bool calculateFullImageMap(const GBitmap& source, S32& error);
   bool calculateKeyImageMap(const GBitmap& source, S32& error);
   bool calculateCellImageMap(S32& error);
   bool calculateLinkImageMap(S32& error);
   bool validateFrames(S32& error);
   void printPackingInputs() const;
   void printPackingReport() const;

   /// Builds the page textures (nothing without a display device); false when the source cannot
   /// be read.
   bool createTextures();
   void releaseTextures();
   void dumpPage(const GBitmap& page, S32 index) const;
   /// A locked map that has no textures yet builds them once a display device is active.
   void ensureTextures();

   // LINK mode: the locks and texture handles a locked link map holds on the maps it joins.
   void lockLinkedMaps();
   void unlockLinkedMaps();
   void refreshLinkedTextures();
   /// Tells the LINK maps joining this one that it changed: recompiled or removed (they
   /// recompile) or its textures rebuilt or released (they take the new handles).
   void notifyLinkingMaps(bool recompile);
   bool linksTo(SimObjectId id) const;

   static void textureEventCallback(U32 eventCode, void* userData);

   // Fields.
   const char* mImageName;
   S32 mImageMode = CELL;
   S32 mFrameCount = -1;
   S32 mFilterMode = SMOOTH;
   bool mFilterPad = true;
   bool mPreferPerf = true;
   bool mCellRowOrder = true;
   S32 mCellOffsetX = 0, mCellOffsetY = 0;
   S32 mCellStrideX = 0, mCellStrideY = 0;
   S32 mCellCountX = -1, mCellCountY = -1;
   S32 mCellWidth = 0, mCellHeight = 0;
   const char* mLinkImageMaps;
   bool mPreload = true;
   bool mAllowUnload = false;

   // Run-time state.
   U32 mTextureEventKey = 0;
   bool mTextureEventRegistered = false;
   S32 mSrcWidth = 0, mSrcHeight = 0;
   U32 mMaxTextureSize = 0;
   bool mTexturesLoaded = false;
   U32 mLockCount = 0;
   bool mTexturesCreatedOnce = false;
   /// Set while the map is being removed: links no longer find it.
   bool mRemoving = false;
   bool mCompiling = false;
   S32 mLastError = 0;
   std::vector<SimObjectId> mLinkedImageMaps;
   /// LINK mode: the maps this one holds a lock on (while it is locked itself).
   std::vector<SimObjectId> mHeldLinkLocks;
   std::vector<cFrameIn> mAcquiredFrames;
   std::vector<cFrameOut> mFrames;
   std::vector<cTexturePage> mPages;
   U32 mUnusedTexels = 0, mTotalTexels = 0;
   F32 mPackingTime = 0;
   U32 mPackingIterations = 0;
   /// Makes every page texture name unique, so rebuilt pages never reuse a texture still held.
   static U32 sTextureSerial;
};

/// Holds an image map for a user that draws from it: a pointer cleared when the map is deleted,
/// and one lock.
class ImageMapLockPtr
{
public:
   ImageMapLockPtr() = default;
   explicit ImageMapLockPtr(z2dImageMapDatablock* imageMap) { assign(imageMap); }
   ~ImageMapLockPtr() { release(); }
   ImageMapLockPtr(const ImageMapLockPtr&) = delete;
   ImageMapLockPtr& operator=(const ImageMapLockPtr&) = delete;
   ImageMapLockPtr& operator=(z2dImageMapDatablock* imageMap)
   {
      assign(imageMap);
      return *this;
   }

   /// Unlocks the old map and locks the new one (nothing when they are the same).
   void assign(z2dImageMapDatablock* imageMap);
   void release();
   z2dImageMapDatablock* get() const { return static_cast<z2dImageMapDatablock*>(mObject); }
   z2dImageMapDatablock* operator->() const { return get(); }
   bool isNull() const { return mObject == nullptr; }

private:
   SimObject* mObject = nullptr;
   SimObject::Notify* mRegistration = nullptr; ///< valid while mObject is set
};

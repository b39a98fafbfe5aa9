#pragma once
// DynamicTexture: a texture filled from a rectangle of the back buffer, so a frame already drawn
// can be redrawn elsewhere or distorted. It survives display changes: its texture goes with the
// GL textures and comes back empty, and the next grab fills it.

#include "dgl/gTexManager.h"
#include "math/mRect.h"

class DynamicTexture
{
public:
   DynamicTexture();
   ~DynamicTexture();
   DynamicTexture(const DynamicTexture&) = delete;
   DynamicTexture& operator=(const DynamicTexture&) = delete;

   /// Chooses the rectangle (window coordinates, top-left origin) the next copy grabs.
   void update(const RectI& rect);
   /// Copies the chosen rectangle of the back buffer into the texture (while a grab is pending).
   void copyBackBuffer();
   TextureHandle getTextureHandle() const { return mTexture ? *mTexture : TextureHandle(); }

   /// Another texture updated with the same rectangle (owned).
   void setChained(DynamicTexture* chained);
   DynamicTexture* getChained() const { return mChained; }

   F32 getUExtent() const { return mUExtent; }
   F32 getVExtent() const { return mVExtent; }
   F32 getWindowX() const { return mWindowX; }
   F32 getWindowY() const { return mWindowY; }
   Point2I getGrabPosition() const { return mGrabPosition; }
   Point2I getGrabExtent() const { return mGrabExtent; }
   U32 getTextureWidth() const { return mTextureWidth; }
   U32 getTextureHeight() const { return mTextureHeight; }

private:
   static void textureEvent(U32 eventCode, void* userData);
   void createTexture(U32 width, U32 height);
   void releaseTexture();

   TextureHandle* mTexture = nullptr;
   U32 mTextureWidth = 0;
   U32 mTextureHeight = 0;
   U32 mEventKey = 0;
   Point2I mGrabPosition;
   Point2I mGrabExtent;
   F32 mWindowX = 0;
   F32 mVExtent = 0;
   F32 mUExtent = 0;
   F32 mWindowY = 0;
   bool mGrabPending = false;
   DynamicTexture* mChained = nullptr;
};

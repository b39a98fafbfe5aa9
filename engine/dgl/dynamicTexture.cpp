/*
 * Fills a texture from a rectangle of the back buffer. update() chooses the rectangle, makes or
 * replaces the texture when it has to and derives the extents; copyBackBuffer() copies nothing
 * until update() has run. The texture manager's callback drops the texture at BeginZombification
 * and rebuilds it at EndResurrection from the remembered size.
 */
#include "dgl/dynamicTexture.h"

#include "platform/platformWindow.h"
#include "gl/platformGL.h"

DynamicTexture::DynamicTexture()
{
   mEventKey = TextureManager::registerEventCallback(textureEvent, this);
}

DynamicTexture::~DynamicTexture()
{
   // The callback holds a raw pointer to this object, so it goes before anything is freed.
   TextureManager::unregisterEventCallback(mEventKey);
   releaseTexture();
   delete mChained;
}

void DynamicTexture::setChained(DynamicTexture* chained)
{
   // Setting the same pointer again must not delete the object being kept.
   if (chained != mChained)
      delete mChained;
   mChained = chained;
}

void DynamicTexture::releaseTexture()
{
   if (mTexture)
      mTexture->unlock();
   delete mTexture;
   mTexture = nullptr;
}

void DynamicTexture::createTexture(U32 width, U32 height)
{
   releaseTexture();
   GBitmap* bitmap = new GBitmap(width ? width : 1, height ? height : 1, false, RGBA);
   mTexture = new TextureHandle(nullptr, bitmap, KeepBitmapTexture, true);
   mTextureWidth = width;
   mTextureHeight = height;
}

void DynamicTexture::textureEvent(U32 eventCode, void* userData)
{
   DynamicTexture* texture = static_cast<DynamicTexture*>(userData);
   if (eventCode == TextureManager::BeginZombification)
      texture->releaseTexture();
   else if (eventCode == TextureManager::EndResurrection && texture->mTextureWidth && texture->mTextureHeight)
      texture->createTexture(texture->mTextureWidth, texture->mTextureHeight);
}

void DynamicTexture::update(const RectI& rect)
{
   mGrabPending = true;
   const U32 width = U32(rect.extent.x > 0 ? rect.extent.x : 1);
   const U32 height = U32(rect.extent.y > 0 ? rect.extent.y : 1);
   if (!mTexture)
      createTexture(width, height);
   if (mChained)
      mChained->update(rect);

   // OpenGL counts rows from the bottom: in a window 600 high, a rectangle at y 100, 50 high,
   // starts at row 450.
   const Point2I position(rect.point.x, Platform::getWindowSize().y - rect.point.y - rect.extent.y);
   if (rect.extent == mGrabExtent)
      mGrabPosition = position;
   else
   {
      mGrabPosition = position;
      mGrabExtent = rect.extent;
      TextureObject* object = mTexture->getObject();
      // A texture already large enough is reused; only a larger rectangle needs a new one.
      if (object && object->downloadedWidth >= width && object->downloadedHeight >= height)
      {
         // Whole-bitmap draws then cover the grabbed part only.
         object->bitmapWidth = width;
         object->bitmapHeight = height;
      }
      else
         createTexture(width, height);
   }
   // Fetched again, since createTexture may have replaced the texture. 300 rows of a 512-row
   // texture give a V extent of about 0.586.
   const TextureObject* object = mTexture->getObject();
   mWindowX = F32(rect.point.x);
   mVExtent = object ? F32(rect.extent.y) / F32(object->texHeight) : 0.0f;
   mUExtent = object ? F32(rect.extent.x) / F32(object->texWidth) : 0.0f;
   mWindowY = F32(rect.point.y);
}

void DynamicTexture::copyBackBuffer()
{
   if (!mGrabPending || !mTexture)
      return;
   glReadBuffer(GL_BACK);
   glBindTexture(GL_TEXTURE_2D, mTexture->getGLName());
   glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mGrabPosition.x, mGrabPosition.y, mGrabExtent.x, mGrabExtent.y);
}

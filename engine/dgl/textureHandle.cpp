/*
 * Counts references to the texture objects that TextureManager hands out. The constructors here
 * take a pointer and call lock(), the destructor calls unlock(), and assignment and set() release
 * the old object before locking the new one, so refCount follows the number of handles. When the
 * last handle goes, the object returns to the manager, unless it is marked as holding.
 * ChunkedTextureHandle follows the same scheme for chunked objects, without the holding case.
 */
#include "dgl/gTexManager.h"

#include "core/stringFunctions.h"
#include "platform/platformAssert.h"
#include "gl/platformGL.h"

TextureHandle::TextureHandle(const char* name, TextureKind kind, bool clamp, bool checkOnly)
   : mObject(TextureManager::loadTexture(name, kind, clamp, checkOnly, false))
{
   // The manager may have returned null; lock() skips it and the handle stays empty.
   lock();
}

TextureHandle::TextureHandle(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp)
   : mObject(TextureManager::registerTexture(name, bitmap, kind, clamp))
{
   lock();
}

TextureHandle::TextureHandle(const char* name, GBitmap* bitmap, bool clamp)
   : mObject(TextureManager::registerTexture(name, bitmap, clamp))
{
   lock();
}

TextureHandle::TextureHandle(TextureObject* object) : mObject(object)
{
   lock();
}

TextureHandle::TextureHandle(const TextureHandle& other) : mObject(other.mObject)
{
   lock();
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other)
{
   // Without this test, assigning a handle to itself at a count of 1 would drop the count to 0 and
   // free the object before lock() could raise it again.
   if (other.mObject != mObject)
   {
      // Read before unlock(), so nothing released there can change what is assigned.
      TextureObject* incoming = other.mObject;
      unlock();
      mObject = incoming;
      lock();
   }
   return *this;
}

TextureHandle::~TextureHandle()
{
   unlock();
}

bool TextureHandle::set(const char* name, TextureKind kind, bool clamp)
{
   // The new texture is fetched while the old one is still counted, so asking for the same texture
   // again does not free it. When loading fails, the old texture is released all the same and the
   // handle ends up null.
   TextureObject* object = TextureManager::loadTexture(name, kind, clamp, false, false);
   if (object != mObject)
   {
      unlock();
      mObject = object;
      lock();
   }
   return mObject != nullptr;
}

void TextureHandle::lock()
{
   if (mObject)
      mObject->refCount++;
}

void TextureHandle::unlock()
{
   // A handle can outlive the manager, for example a static one; its object must then not be
   // touched, so only the pointer is dropped.
   if (!TextureManager::isCreated() || !mObject)
   {
      mObject = nullptr;
      return;
   }
   TextureObject* object = mObject;
   // Cleared before anything is freed, which makes a second unlock() do nothing.
   mObject = nullptr;
   object->refCount--;
   // A holding object stays alive at a count of 0, so only a negative count is an error. At -1 the
   // message shows -1 and its unsigned form 0xffffffff, and the count returns to 0 if the
   // assertion lets the program go on.
   if (object->holding)
   {
      if (object->refCount < 0)
      {
         char message[96];
         Str::format(message, sizeof(message), "Texture holding out of balance: %d (0x%x)", object->refCount,
                     U32(object->refCount));
         AssertFatal(false, message);
         object->refCount = 0;
      }
   }
   else if (object->refCount <= 0)
      TextureManager::freeTexture(object);
}

void TextureHandle::refresh()
{
   TextureManager::refreshTexture(mObject);
}

void TextureHandle::setFilterNearest()
{
   if (!mObject)
      return;
   // The flags are recorded even when no GL texture exists yet; the GL state is changed only when
   // there is one.
   mObject->filterNearest = true;
   mObject->linearOneLevel = false;
   if (mObject->texGLName)
   {
      // The texture stays bound afterwards; the previous binding is not restored.
      glBindTexture(GL_TEXTURE_2D, mObject->texGLName);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   }
}

// ---- chunked ------------------------------------------------------------------------------------

ChunkedTextureHandle::ChunkedTextureHandle(const char* name) : mObject(TextureManager::loadChunkedTexture(name))
{
   lock();
}

ChunkedTextureHandle::ChunkedTextureHandle(const char* name, GBitmap* bitmap, bool keepBitmap)
   : mObject(TextureManager::registerChunkedTexture(name, bitmap, keepBitmap))
{
   lock();
}

ChunkedTextureHandle::ChunkedTextureHandle(const ChunkedTextureHandle& other) : mObject(other.mObject)
{
   lock();
}

ChunkedTextureHandle& ChunkedTextureHandle::operator=(const ChunkedTextureHandle& other)
{
   if (other.mObject != mObject)
   {
      ChunkedTextureObject* incoming = other.mObject;
      unlock();
      mObject = incoming;
      lock();
   }
   return *this;
}

ChunkedTextureHandle::~ChunkedTextureHandle()
{
   unlock();
}

void ChunkedTextureHandle::lock()
{
   if (mObject)
      mObject->refCount++;
}

void ChunkedTextureHandle::unlock()
{
   ChunkedTextureObject* object = mObject;
   mObject = nullptr;
   // The pointer is already cleared, so a handle that outlives the manager ends up empty without
   // touching the object.
   if (!object || !TextureManager::isCreated())
      return;
   if (--object->refCount <= 0)
      TextureManager::freeChunkedTexture(object);
}

TextureHandle ChunkedTextureHandle::getSubTexture(U32 column, U32 row) const
{
   if (!mObject || !mObject->textureHandles || column >= mObject->texWidthCount || row >= mObject->texHeightCount)
      return TextureHandle();
   // Tiles are stored row by row: with 4 columns, column 2 of row 1 is index 1 * 4 + 2 = 6. The
   // returned handle holds its own reference to the tile.
   return mObject->textureHandles[row * mObject->texWidthCount + column];
}

#pragma once
// The texture manager: every OpenGL texture the engine draws with. A texture name (an image path
// without extension) becomes a shared, reference-counted TextureObject, found by (name, kind,
// clamp): the image is found across extensions and parent directories (with its ".alpha.jpg"
// companion), padded to power-of-two sides, mip-mapped and reduced as its kind says, uploaded,
// and its bitmap kept or freed.
//
// Around a display change all GL textures are released and later re-created from kept bitmaps or
// their files; texture events 0 (about to release), 1 (resurrection starts) and 2 (resurrection
// finished) tell other owners of GL state. Large images are cut into 256 x 256 chunk textures.
//
// Main thread only.

#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/types.h"

/// How an owner asks for a texture; the kind decides mips, reduction, and what happens to the
/// bitmap after upload.
enum TextureKind : U32
{
   PlainTexture = 0,             ///< level 0 only; bitmap freed
   KeepBitmapTexture = 1,        ///< level 0 only; bitmap kept
   NoUploadTexture = 2,          ///< no GL name; bitmap kept
   SuppliedMipsTexture = 3,      ///< the bitmap's own levels; kept (fonts, video frames)
   HeldMipTexture = 4,           ///< full chain, general reduction, held at no users
   BorrowedBitmapTexture = 5,    ///< the bitmap's own levels; the caller keeps the bitmap
   SkyMipTexture = 6,            ///< full chain, sky reduction
   InteriorMipTexture = 7,       ///< full chain, interior reduction, small texture
   HalvedTexture = 8,            ///< level 0 halved, full chain, trilinear
   InvertedHalvedTexture = 9,    ///< level 0 inverted then halved, full chain, trilinear
   FullMipTexture = 10,          ///< full chain
   ZeroBorderMipTexture = 11,    ///< full chain with zeroed borders, general reduction
   PlainNoResurrectTexture = 12, ///< level 0 only; freed; not re-created after a display change
   TextureKindCount
};

struct TextureObject
{
   TextureObject* next = nullptr;
   TextureObject* prev = nullptr;
   TextureObject* hashNext = nullptr;
   U32 texGLName = 0;
   /// The levels from the fifth uploaded one on (kinds 4 and 7), so distant surfaces can bind a
   /// small texture.
   U32 smallTexGLName = 0;
   InternedString texFileName = nullptr;
   GBitmap* bitmap = nullptr;
   U32 texWidth = 0, texHeight = 0;
   U32 bitmapWidth = 0, bitmapHeight = 0;
   U32 downloadedWidth = 0, downloadedHeight = 0;
   TextureKind type = PlainTexture;
   bool filterNearest = false;
   /// Level 0 in GL is the whole padded bitmap, filtered linearly without mipmaps: a copy of it
   /// at its own size on whole pixels samples every texel at its centre, which nearest filtering
   /// reads the same, and more cheaply (the batcher's exact bitmap runs).
   bool linearOneLevel = false;
   bool clamp = false;
   bool holding = false;
   S32 refCount = 0;
   /// Texels this object holds in GL now (counted into $Video::numTexelsLoaded).
   U32 texelsLoaded = 0;
};

struct ChunkedTextureObject;

typedef void (*TextureEventCallback)(U32 eventCode, void* userData);

class TextureManager
{
public:
   enum : U32
   {
      HashTableSize = 1023,
      ChunkSize = 256,
      MaxMipReduction = 5,
   };
   enum TextureEvent : U32
   {
      BeginZombification = 0,
      BeginResurrection = 1,
      EndResurrection = 2,
   };

   static void create();
   /// Deletes every GL name; the objects stay (shutdown, before the context goes).
   static void preDestroy();
   static void destroy();
   static bool isCreated();

   static TextureObject* loadTexture(const char* name, TextureKind kind, bool clamp, bool checkOnly = false,
                                     bool quiet = false);
   /// Takes the bitmap as the kind says (kept, borrowed or freed).
   static TextureObject* registerTexture(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp);
   /// The kind-3 form: the bitmap's own levels, kept (font sheets, video frames).
   static TextureObject* registerTexture(const char* name, GBitmap* bitmap, bool clamp);
   /// A new bitmap the caller owns, or null: the name, then ".jpg", ".png", ".gif", ".bmp"
   /// (merging a same-size ".alpha.jpg" into a JPEG), optionally up the directories.
   static GBitmap* loadBitmapInstance(const char* name, bool searchParents = true);
   /// Re-uploads the kept bitmap (a font sheet or video frame that changed in place).
   static void refreshTexture(TextureObject* object);
   /// Frees holding textures nobody uses; the others free at their last unlock. The count freed.
   static S32 clearHolds();
   static void freeTexture(TextureObject* object);

   static void releaseGLTextures();
   static void resurrect();
   static void flush();
   static bool isReleased();

   static U32 registerEventCallback(TextureEventCallback callback, void* userData);
   static void unregisterEventCallback(U32 key);
   static void postTextureEvent(U32 eventCode);

   static ChunkedTextureObject* loadChunkedTexture(const char* name);
   static ChunkedTextureObject* registerChunkedTexture(const char* name, GBitmap* bitmap, bool keepBitmap);
   static void freeChunkedTexture(ChunkedTextureObject* object);

   static void setMipReduction(S32 value);
   static void setSkyMipReduction(S32 value);
   static void setInteriorMipReduction(S32 value);
   static U32 getMipReduction();
   static U32 getSkyMipReduction();
   static U32 getInteriorMipReduction();
   /// GL_FASTEST, GL_NICEST or GL_DONT_CARE.
   static void setCompressionHint(U32 hint);
   static U32 getCompressionHint();

   /// The first object of the list of all textures (newest first), for walks and tests.
   static TextureObject* first();
   static ChunkedTextureObject* firstChunked();
};

/// Texels held in GL now: what every upload added, less what deleted names held.
extern S32 gNumTexelsLoaded;

/// The texture preferences ($pref::OpenGL::...).
struct TexturePreferences
{
   bool force16BitTexture = false;
   bool forcePalettedTexture = false;
   bool allowCompression = false;
   bool disableSubImage = false;
   bool textureTrilinear = false;
   F32 textureAnisotropy = 0.0f;
};
extern TexturePreferences gTexturePrefs;

/// A counted reference to a texture object (empty when null).
class TextureHandle
{
public:
   TextureHandle() = default;
   TextureHandle(const char* name, TextureKind kind = PlainTexture, bool clamp = false, bool checkOnly = false);
   TextureHandle(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp = false);
   /// The kind-3 form.
   TextureHandle(const char* name, GBitmap* bitmap, bool clamp = false);
   explicit TextureHandle(TextureObject* object);
   TextureHandle(const TextureHandle& other);
   TextureHandle& operator=(const TextureHandle& other);
   ~TextureHandle();

   bool set(const char* name, TextureKind kind = PlainTexture, bool clamp = false);
   void lock();
   /// Drops the reference (a holding texture stays cached at 0) and empties the handle.
   void unlock();
   void refresh();
   void setFilterNearest();

   bool isNull() const { return mObject == nullptr; }
   explicit operator bool() const { return mObject != nullptr; }
   TextureObject* getObject() const { return mObject; }
   U32 getGLName() const { return mObject ? mObject->texGLName : 0; }
   U32 getWidth() const { return mObject ? mObject->texWidth : 0; }
   U32 getHeight() const { return mObject ? mObject->texHeight : 0; }
   U32 getBitmapWidth() const { return mObject ? mObject->bitmapWidth : 0; }
   U32 getBitmapHeight() const { return mObject ? mObject->bitmapHeight : 0; }
   U32 getDownloadedWidth() const { return mObject ? mObject->downloadedWidth : 0; }
   U32 getDownloadedHeight() const { return mObject ? mObject->downloadedHeight : 0; }
   GBitmap* getBitmap() const { return mObject ? mObject->bitmap : nullptr; }
   const char* getName() const { return mObject ? mObject->texFileName : nullptr; }

private:
   TextureObject* mObject = nullptr;
};

struct ChunkedTextureObject
{
   ChunkedTextureObject* next = nullptr;
   InternedString texFileName = nullptr;
   U32 texWidthCount = 1;
   U32 texHeightCount = 1;
   U32 width = 1, height = 1;
   TextureHandle* textureHandles = nullptr;
   S32 refCount = 0;
   GBitmap* bitmap = nullptr;
};

class ChunkedTextureHandle
{
public:
   ChunkedTextureHandle() = default;
   /// Loads (or finds) the chunked texture of a name.
   explicit ChunkedTextureHandle(const char* name);
   ChunkedTextureHandle(const char* name, GBitmap* bitmap, bool keepBitmap = false);
   ChunkedTextureHandle(const ChunkedTextureHandle& other);
   ChunkedTextureHandle& operator=(const ChunkedTextureHandle& other);
   ~ChunkedTextureHandle();

   void lock();
   void unlock();
   bool isNull() const { return mObject == nullptr; }
   ChunkedTextureObject* getObject() const { return mObject; }
   U32 getTextureCountWidth() const { return mObject ? mObject->texWidthCount : 0; }
   U32 getTextureCountHeight() const { return mObject ? mObject->texHeightCount : 0; }
   U32 getWidth() const { return mObject ? mObject->width : 0; }
   U32 getHeight() const { return mObject ? mObject->height : 0; }
   /// A locked copy of chunk (column, row); empty outside the grid or while released.
   TextureHandle getSubTexture(U32 column, U32 row) const;

private:
   ChunkedTextureObject* mObject = nullptr;
};

// ---- what the display device offers (switched off by preference where one exists) ----------
bool glCapPalettedTextures();
bool glCapTextureCompression();
bool glCapMultitexture();
bool glCapCompiledVertexArrays();

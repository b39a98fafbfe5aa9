/*
 * Keeps the process-wide cache of OpenGL textures, found by interned name, kind and clamp mode.
 * Loading looks for a cached object, then for an image file in the named directory and its
 * parents, and hands the bitmap to registration, which prepares mip levels, uploads them and keeps
 * or deletes the bitmap according to the kind. Large images are cut into chunks that are textures
 * of their own. When the display changes, releaseGLTextures drops the GL names but keeps the
 * objects, and resurrect fills the same objects again from kept bitmaps or files. All of this
 * shares one state record, so create must run before anything is registered and destroy comes
 * last.
 */
#include "dgl/gTexManager.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/tVector.h"
#include "platform/platformAssert.h"
#include "gl/platformGL.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Running total of texels held in GL, counting padding, each uploaded mip level and the small
// textures. Full uploads add to it and deleting names subtracts each object's own texelsLoaded, so
// the two must change together.
S32 gNumTexelsLoaded = 0;
// Bound to console variables in create. A changed value acts on the next upload; textures already
// in GL keep their old form until they are set up again, for instance by flush.
TexturePreferences gTexturePrefs;

namespace
{
   struct EventCallbackRecord
   {
      TextureEventCallback callback;
      void* userData;
      U32 key;
   };

   // The manager's whole state. Released is meaningful only while created is true: the objects
   // still exist then, but their GL names are gone.
   struct ManagerState
   {
      bool created = false;
      bool released = false;
      // Doubly linked through next and prev, newest first. It holds named and unnamed textures,
      // whereas the hash table holds the named ones only.
      TextureObject* head = nullptr;
      TextureObject** hashTable = nullptr;
      ChunkedTextureObject* chunkedHead = nullptr;
      U32 mipReduction = 0, skyMipReduction = 0, interiorMipReduction = 0;
      U32 compressionHint = GL_FASTEST;
      std::vector<EventCallbackRecord> callbacks;
      // Not reset by destroy, so a key from before a restart does not match a later registration.
      U32 nextCallbackKey = 0;
   };
   ManagerState gState;

   // Hashes the pointer, not the characters, so the name must come from the string table; an equal
   // string at another address would land in a different bucket.
   U32 bucketOf(InternedString name)
   {
      return U32((reinterpret_cast<uintptr_t>(name) >> 2) % TextureManager::HashTableSize);
   }

   // The same name may be cached several times, once for each pairing of kind and clamp, because
   // each needs its own GL settings. Unnamed textures are never found and so never shared.
   TextureObject* findTexture(InternedString name, TextureKind kind, bool clamp)
   {
      if (!name || !gState.hashTable)
         return nullptr;
      for (TextureObject* object = gState.hashTable[bucketOf(name)]; object; object = object->hashNext)
         if (object->texFileName == name && object->type == kind && object->clamp == clamp)
            return object;
      return nullptr;
   }

   // Puts the object at the front of the list and, if it is named, of its hash bucket. The hash
   // table must exist, which callers ensure by testing created first.
   void insertTexture(TextureObject* object)
   {
      object->prev = nullptr;
      object->next = gState.head;
      if (gState.head)
         gState.head->prev = object;
      gState.head = object;
      if (object->texFileName)
      {
         TextureObject*& bucket = gState.hashTable[bucketOf(object->texFileName)];
         object->hashNext = bucket;
         bucket = object;
      }
   }

   void unlinkTexture(TextureObject* object)
   {
      if (object->prev)
         object->prev->next = object->next;
      else if (gState.head == object)
         gState.head = object->next;
      if (object->next)
         object->next->prev = object->prev;
      // The links are walked by address, so removing the first entry of a bucket needs no special
      // case.
      if (object->texFileName)
         for (TextureObject** link = &gState.hashTable[bucketOf(object->texFileName)]; *link; link = &(*link)->hashNext)
            if (*link == object)
            {
               *link = object->hashNext;
               break;
            }
      object->next = object->prev = object->hashNext = nullptr;
   }

   /// Deletes the object's GL names and takes its texels off the counter.
   void deleteGLNames(TextureObject* object)
   {
      // An object has at most two names, the main texture and the small one, and both go in a
      // single call.
      GLuint names[2];
      GLsizei count = 0;
      if (object->texGLName)
         names[count++] = object->texGLName;
      if (object->smallTexGLName)
         names[count++] = object->smallTexGLName;
      if (count)
         glDeleteTextures(count, names);
      // Zeroing the names and the texel count makes a second call harmless: nothing is deleted
      // twice and nothing is subtracted twice.
      object->texGLName = object->smallTexGLName = 0;
      gNumTexelsLoaded -= S32(object->texelsLoaded);
      object->texelsLoaded = 0;
   }

   // Sky and interior textures have their own setting; other kinds share the general one.
   // setupTexture decides which kinds are reduced at all.
   U32 reductionFor(TextureKind kind)
   {
      switch (kind)
      {
      case SkyMipTexture:
         return gState.skyMipReduction;
      case InteriorMipTexture:
         return gState.interiorMipReduction;
      default:
         return gState.mipReduction;
      }
   }

   // For these kinds further levels in the bitmap are ignored and the filter uses no mipmaps.
   bool uploadsFirstLevelOnly(TextureKind kind)
   {
      return kind == PlainTexture || kind == KeepBitmapTexture || kind == NoUploadTexture ||
             kind == PlainNoResurrectTexture;
   }

   // These kinds get a second GL texture whose level 0 is the main texture's level 4, a sixteenth
   // of the size along each side.
   bool hasSmallTexture(TextureKind kind)
   {
      return kind == HeldMipTexture || kind == InteriorMipTexture;
   }

   // 100 becomes 128 and 128 stays 128; a side of 0 counts as 1.
   U32 padSide(U32 side)
   {
      return nextPowerOfTwo(side ? side : 1);
   }

   /// The bitmap as uploaded: without the paletted extension, colour indices become RGB (palette
   /// kind 0) or RGBA colours, every level; the kept bitmap stays paletted.
   std::unique_ptr<GBitmap> expandPalette(const GBitmap& bitmap)
   {
      const GPalette* palette = bitmap.getPalette();
      const BitmapFormat format = palette && palette->getPaletteKind() != 0 ? RGBA : RGB;
      std::unique_ptr<GBitmap> expanded(
         new GBitmap(bitmap.getWidth(), bitmap.getHeight(), bitmap.getNumMipLevels() > 1, format));
      // The new bitmap may not have the same number of levels as the old one, so only those both
      // have are filled.
      const U32 levels = std::min(bitmap.getNumMipLevels(), expanded->getNumMipLevels());
      const U32 bpp = expanded->getBytesPerPixel();
      for (U32 level = 0; level < levels; ++level)
      {
         const U8* in = bitmap.getBits(level);
         U8* out = expanded->getBits(level);
         const size_t count = size_t(bitmap.getWidth(level)) * bitmap.getHeight(level);
         for (size_t i = 0; i < count; ++i, out += bpp)
         {
            // Without a palette each pixel becomes black.
            const ColorI color = palette ? palette->getColor(in[i]) : ColorI(0, 0, 0, 255);
            out[0] = color.red, out[1] = color.green, out[2] = color.blue;
            if (bpp == 4)
               out[3] = color.alpha;
         }
      }
      return expanded;
   }

   /// A copy with power-of-two sides (level 0 only), each row continued by its last pixel and
   /// the last row repeated below; null when the sides already are powers of two.
   std::unique_ptr<GBitmap> createPaddedBitmap(const GBitmap& bitmap)
   {
      const U32 width = bitmap.getWidth(), height = bitmap.getHeight();
      const U32 paddedWidth = padSide(width), paddedHeight = padSide(height);
      if (paddedWidth == width && paddedHeight == height)
         return nullptr;
      std::unique_ptr<GBitmap> padded(new GBitmap(paddedWidth, paddedHeight, false, bitmap.getFormat()));
      const U32 bpp = bitmap.getBytesPerPixel();
      for (U32 y = 0; y < height; ++y)
      {
         U8* row = padded->getAddress(0, S32(y));
         // Rows are copied by address, so the two bitmaps may have different row lengths. A 100 x
         // 50 bitmap becomes 128 x 64: columns 100 to 127 repeat column 99, and rows 50 to 63
         // repeat row 49.
         std::memcpy(row, bitmap.getAddress(0, S32(y)), size_t(width) * bpp);
         for (U32 x = width; x < paddedWidth; ++x)
            std::memcpy(row + size_t(x) * bpp, row + size_t(width - 1) * bpp, bpp);
      }
      // Runs after the rows have been widened, so the repeated last row brings its padded columns
      // with it.
      for (U32 y = height; y < paddedHeight; ++y)
         std::memcpy(padded->getAddress(0, S32(y)), padded->getAddress(0, S32(height - 1)), size_t(paddedWidth) * bpp);
      // The colour table is loaded from the bitmap that is uploaded, so the padded one needs the
      // palette as well.
      if (bitmap.getPalette())
      {
         GPalette* palette = new GPalette(*bitmap.getPalette());
         padded->setPalette(palette);
      }
      return padded;
   }

   struct UploadFormat
   {
      GLenum source;
      GLenum type;
      GLint internal;
   };

   // Chooses how GL reads the pixels and how it stores them. The 16-bit formats return early with
   // a fixed choice; for the others the storage format starts as the source format and is refined
   // below.
   UploadFormat getSourceAndDestFormat(const GBitmap& bitmap)
   {
      UploadFormat format{GL_RGB, GL_UNSIGNED_BYTE, GL_RGB};
      switch (bitmap.getFormat())
      {
      case Palettized:
         format.source = GL_COLOR_INDEX;
         break;
      case Intensity:
         format.source = GL_INTENSITY;
         break;
      case RGB:
         format.source = GL_RGB;
         break;
      case RGBA:
         format.source = GL_RGBA;
         break;
      case Alpha:
         format.source = GL_ALPHA;
         break;
      case Luminance:
         format.source = GL_LUMINANCE;
         break;
      case RGB565:
      case RGB5551:
         return UploadFormat{GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1};
      }
      format.internal = format.source == GL_COLOR_INDEX ? GL_COLOR_INDEX8_EXT : GLint(format.source);
      // Compression is limited to bitmaps with mip levels, so single-level images such as
      // interface art keep exact pixels.
      if (bitmap.getNumMipLevels() > 1 && bitmap.getFormat() != Palettized && gTexturePrefs.allowCompression &&
          glCapTextureCompression())
      {
         if (format.internal == GL_RGB)
            format.internal = GL_COMPRESSED_RGB_ARB;
         else if (format.internal == GL_RGBA)
            format.internal = GL_COMPRESSED_RGBA_ARB;
      }
      // A compressed format chosen above no longer equals GL_RGB or GL_RGBA, so the colour depth
      // preference touches uncompressed textures only.
      if (format.internal == GL_RGB)
         format.internal = gTexturePrefs.force16BitTexture ? GL_RGB5 : GL_RGB8;
      else if (format.internal == GL_RGBA)
         format.internal = gTexturePrefs.force16BitTexture ? GL_RGBA4 : GL_RGBA8;
      return format;
   }

   // The table belongs to the texture bound at the time, so this has to be called again after each
   // bind to a new paletted texture.
   void loadColorTable(const GBitmap& bitmap)
   {
      const GPalette* palette = bitmap.getPalette();
      if (!palette)
         return;
      glColorTableEXT(GL_TEXTURE_2D, palette->getPaletteKind() ? GL_RGBA : GL_RGB, GPalette::NumColors, GL_RGBA,
                      GL_UNSIGNED_BYTE, palette->getColors());
   }

   /// Uploads levels first..last of the bitmap as GL levels 0, 1, ...; the texels uploaded.
   U32 uploadLevels(const GBitmap& bitmap, const UploadFormat& format, U32 first, U32 last, bool subImage)
   {
      // Only full uploads are counted; a sub-image upload returns 0 because its storage was
      // counted when it was made. With first = 1, a 64 x 64 bitmap has its 32 x 32 level stored as
      // GL level 0.
      U32 texels = 0;
      for (U32 level = first; level <= last; ++level)
      {
         const U32 w = bitmap.getWidth(level), h = bitmap.getHeight(level);
         if (subImage)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level - first), 0, 0, GLsizei(w), GLsizei(h), format.source,
                            format.type, bitmap.getBits(level));
         else
         {
            glTexImage2D(GL_TEXTURE_2D, GLint(level - first), format.internal, GLsizei(w), GLsizei(h), 0,
                         format.source, format.type, bitmap.getBits(level));
            texels += w * h;
         }
      }
      return texels;
   }

   void setWrap(bool clamp)
   {
      // Edge clamping is preferred because plain GL_CLAMP can blend the border colour into the
      // outer texels.
      const GLint wrap = !clamp ? GL_REPEAT : OpenGL::gExtensionState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
   }

   void setAnisotropy()
   {
      // The preference scales the hardware maximum: 0 gives 1.0, which is no anisotropy, and 0.5
      // with a maximum of 16 gives 9.0.
      if (OpenGL::gExtensionState.anisotropic)
         glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                         1.0f + OpenGL::gExtensionState.maxAnisotropy * gTexturePrefs.textureAnisotropy);
   }

   /// The bitmap GL receives: padded to powers of two and, without the paletted extension,
   /// expanded to colours. `holder` keeps whatever had to be made.
   const GBitmap& uploadSource(const GBitmap& bitmap, std::unique_ptr<GBitmap>& holder)
   {
      // Expansion comes before padding, so the padding copies finished colours. The result refers
      // to either the argument or the holder, and is valid only while both live.
      const GBitmap* source = &bitmap;
      if (source->getFormat() == Palettized && !glCapPalettedTextures())
      {
         holder = expandPalette(*source);
         source = holder.get();
      }
      if (std::unique_ptr<GBitmap> padded = createPaddedBitmap(*source))
      {
         // The padded copy is complete by now, so replacing an expanded bitmap in the holder frees
         // only what is no longer needed.
         holder = std::move(padded);
         source = holder.get();
      }
      return *source;
   }

   // Creates the GL texture and, for kinds that have one, the small texture. The object's names
   // and texel count must be zero on entry, so callers run deleteGLNames first; otherwise old
   // names would leak and old texels would be counted twice. The GL texture binding is changed on
   // return.
   bool createGLName(const GBitmap& bitmap, bool clamp, U32 firstLevel, TextureKind kind, TextureObject* object)
   {
      GLuint name = 0;
      glGenTextures(1, &name);
      object->texGLName = name;
      glBindTexture(GL_TEXTURE_2D, name);
      // Bitmap rows are uploaded without padding bytes. GL's default alignment of 4 would misread
      // a row of three RGB pixels, which is 9 bytes long, as 12.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

      std::unique_ptr<GBitmap> holder;
      const GBitmap& padded = uploadSource(bitmap, holder);
      const UploadFormat format = getSourceAndDestFormat(padded);
      const U32 levelCount = padded.getNumMipLevels();
      // Paletted expansion or padding may leave fewer levels than the caller counted, so the first
      // level is held to the last one present.
      firstLevel = std::min(firstLevel, levelCount - 1);
      const U32 lastLevel = uploadsFirstLevelOnly(kind) ? firstLevel : levelCount - 1;
      if (padded.getFormat() == Palettized)
         loadColorTable(padded);
      object->texelsLoaded += uploadLevels(padded, format, firstLevel, lastLevel, false);

      const bool mipmapped = !(bitmap.getNumMipLevels() == 1 || uploadsFirstLevelOnly(kind));
      // Records that the texture has one full-size level with linear filtering, which is the case
      // only when no reduction was applied.
      object->linearOneLevel = !object->filterNearest && !mipmapped && firstLevel == 0;
      if (object->filterNearest)
      {
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      }
      else
      {
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         if (!mipmapped)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
         else
         {
            // The two halved kinds blend between mip levels whatever the preference says.
            const bool trilinear =
               gTexturePrefs.textureTrilinear || kind == HalvedTexture || kind == InvertedHalvedTexture;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
            setAnisotropy();
         }
      }
      setWrap(clamp);

      // With 9 levels (256 x 256) and no reduction, the small texture takes levels 4 to 8,
      // starting at 16 x 16. With 4 or fewer levels left there is nothing to start from and no
      // small texture is made.
      if (hasSmallTexture(kind) && levelCount > firstLevel + 4)
      {
         GLuint small = 0;
         glGenTextures(1, &small);
         object->smallTexGLName = small;
         glBindTexture(GL_TEXTURE_2D, small);
         if (padded.getFormat() == Palettized)
            loadColorTable(padded);
         object->texelsLoaded += uploadLevels(padded, format, firstLevel + 4, levelCount - 1, false);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         gTexturePrefs.textureTrilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
         setAnisotropy();
         setWrap(clamp);
      }
      // Adds main and small texture together, which is right only because the object's count
      // started at zero.
      gNumTexelsLoaded += S32(object->texelsLoaded);
      return object->texGLName != 0;
   }

   /// Steps shared by every registration once the object is chosen: sizes, mips, reduction,
   /// upload and what happens to the bitmap.
   void setupTexture(TextureObject* object, GBitmap* bitmap, TextureKind kind, bool clamp)
   {
      // Changes the pixels in place, so the caller's bitmap is altered. Halving turns 200 into
      // 100; inverting first turns 255 into 0 and 0 into 127. Only level 0 is changed, so this has
      // to come before the mip levels are made from it.
      if (kind == InvertedHalvedTexture || kind == HalvedTexture)
      {
         U8* bits = bitmap->getBits();
         const size_t count = size_t(bitmap->getWidth()) * bitmap->getHeight() * bitmap->getBytesPerPixel();
         for (size_t i = 0; i < count; ++i)
            bits[i] = U8((kind == InvertedHalvedTexture ? U8(~bits[i]) : bits[i]) >> 1);
      }
      // Tests the type the object had until now, so it must precede the assignment below.
      // Registering the same bitmap again must not delete it.
      if (object->bitmap && object->bitmap != bitmap && object->type != BorrowedBitmapTexture)
         delete object->bitmap;
      deleteGLNames(object);

      object->type = kind;
      object->bitmap = bitmap;
      object->bitmapWidth = bitmap->getWidth();
      object->bitmapHeight = bitmap->getHeight();
      object->texWidth = padSide(object->bitmapWidth);
      object->texHeight = padSide(object->bitmapHeight);
      object->clamp = clamp;
      // A held texture stays cached until clearHolds looks at it.
      object->holding = kind == HeldMipTexture;

      switch (kind)
      {
      case HalvedTexture:
      case InvertedHalvedTexture:
      case FullMipTexture:
      case SuppliedMipsTexture:
      case HeldMipTexture:
      case SkyMipTexture:
      case InteriorMipTexture:
      case ZeroBorderMipTexture:
         // Palette indices cannot be averaged like colours, so a paletted bitmap keeps the levels
         // it came with.
         if (bitmap->getFormat() != Palettized)
            bitmap->extrudeMipLevels(kind == ZeroBorderMipTexture);
         break;
      default:
         break;
      }

      // The halved kinds and FullMipTexture are left out, so they upload at full size whatever the
      // settings say.
      U32 reduction = 0;
      if (bitmap->getNumMipLevels() > 1 && (kind == SuppliedMipsTexture || kind == HeldMipTexture ||
                                            kind == SkyMipTexture || kind == InteriorMipTexture ||
                                            kind == ZeroBorderMipTexture))
         reduction = std::min(bitmap->getNumMipLevels() - 1, reductionFor(kind));
      // A 256-pixel side with a reduction of 2 is downloaded at 64; the floor of 1 covers narrow
      // bitmaps whose shorter side runs out first.
      object->downloadedWidth = std::max<U32>(1, object->bitmapWidth >> reduction);
      object->downloadedHeight = std::max<U32>(1, object->bitmapHeight >> reduction);

      if (kind != NoUploadTexture)
         createGLName(*bitmap, clamp, reduction, kind, object);

      // Settles who owns the bitmap. A borrowed one stays with the caller and is only forgotten
      // here, two kinds keep theirs in the object, and for the rest it is deleted because GL has
      // its copy.
      if (kind == BorrowedBitmapTexture)
         object->bitmap = nullptr;
      else if (kind != KeepBitmapTexture && kind != NoUploadTexture)
      {
         delete object->bitmap;
         object->bitmap = nullptr;
      }
   }

   /// The object for (name, kind, clamp): the cached one (its GL names deleted) or a new one.
   TextureObject* objectFor(const char* name, TextureKind kind, bool clamp)
   {
      // Interning gives equal names one address, which findTexture relies on. A null name always
      // leads to a new object.
      InternedString interned = name ? StringTable->insert(name) : nullptr;
      // The cached object is reused in place, so pointers to it remain valid when its picture is
      // replaced.
      if (TextureObject* object = findTexture(interned, kind, clamp))
         return object;
      TextureObject* object = new TextureObject;
      object->texFileName = interned;
      object->type = kind;
      object->clamp = clamp;
      insertTexture(object);
      return object;
   }

   /// "a/b/c/file" -> "a/b/file"; empty when there is no parent directory left.
   std::string parentName(const std::string& name)
   {
      // Each call drops one directory, so searches that repeat it come to an end: "/a/file" gives
      // "/file", which gives an empty string, as does "a/file".
      const size_t last = name.rfind('/');
      if (last == std::string::npos || last == 0)
         return std::string();
      const size_t previous = name.rfind('/', last - 1);
      if (previous == std::string::npos)
         return std::string();
      return name.substr(0, previous) + name.substr(last);
   }

   // Returns a bitmap the caller owns, or null. A resource of another type found under the name is
   // deleted instead of leaked.
   GBitmap* loadBitmapFile(const std::string& fullName)
   {
      ResourceInstance* instance = ResourceManager::loadUnshared(fullName.c_str());
      GBitmap* bitmap = dynamic_cast<GBitmap*>(instance);
      if (!bitmap)
         delete instance;
      return bitmap;
   }

   /// Joins a colour JPEG with its grey ".alpha.jpg" companion of the same size.
   GBitmap* mergeAlphaCompanion(GBitmap* color, const std::string& name)
   {
      // For "wall" the companion is "wall.alpha.jpg". If it is missing, differs in size or is not
      // one byte per pixel, the colour bitmap comes back unchanged.
      std::unique_ptr<GBitmap> alpha(loadBitmapFile(name + ".alpha.jpg"));
      if (!alpha || alpha->getWidth() != color->getWidth() || alpha->getHeight() != color->getHeight() ||
          alpha->getBytesPerPixel() != 1)
         return color;
      // Takes ownership of the colour bitmap and replaces it. The loop below reads three bytes per
      // pixel, so the caller must pass an RGB bitmap.
      GBitmap* merged = new GBitmap(color->getWidth(), color->getHeight(), false, RGBA);
      const U8* rgb = color->getBits();
      const U8* a = alpha->getBits();
      U8* out = merged->getBits();
      for (size_t i = 0, count = size_t(color->getWidth()) * color->getHeight(); i < count; ++i)
      {
         *out++ = *rgb++, *out++ = *rgb++, *out++ = *rgb++;
         *out++ = a[i];
      }
      delete color;
      return merged;
   }

   // Drops the handles but keeps the chunked objects, whose sizes and names are needed to fill
   // them again.
   void releaseChunkTextures()
   {
      for (ChunkedTextureObject* chunked = gState.chunkedHead; chunked; chunked = chunked->next)
      {
         delete[] chunked->textureHandles;
         chunked->textureHandles = nullptr;
      }
   }

   // Cuts the source into a row-major grid of textures. Size and chunk counts must already be set
   // on the object, and the source remains the caller's.
   void refillChunks(ChunkedTextureObject* chunked, GBitmap* source)
   {
      delete[] chunked->textureHandles;
      chunked->textureHandles = new TextureHandle[size_t(chunked->texWidthCount) * chunked->texHeightCount];
      const U32 bpp = source->getBytesPerPixel();
      for (U32 row = 0; row < chunked->texHeightCount; ++row)
         for (U32 column = 0; column < chunked->texWidthCount; ++column)
         {
            const U32 x = column * TextureManager::ChunkSize, y = row * TextureManager::ChunkSize;
            // The last column and row are cut to what remains: a source two and a half chunks wide
            // gets three columns, the third half a chunk wide.
            const U32 w = std::min<U32>(TextureManager::ChunkSize, chunked->width - x);
            const U32 h = std::min<U32>(TextureManager::ChunkSize, chunked->height - y);
            GBitmap* chunk = new GBitmap(w, h, false, source->getFormat());
            for (U32 line = 0; line < h; ++line)
               std::memcpy(chunk->getAddress(0, S32(line)), source->getAddress(S32(x), S32(y + line)), size_t(w) * bpp);
            // A paletted chunk takes its colours from the source's palette.
            if (source->getPalette())
               chunk->setPalette(new GPalette(*source->getPalette()));
            chunked->textureHandles[row * chunked->texWidthCount + column] =
               TextureHandle(nullptr, chunk, PlainTexture, true);
         }
   }
}

// ---- lifecycle ----------------------------------------------------------------------------------

void TextureManager::create()
{
   AssertFatal(!gState.created, "TextureManager::create - already created!");
   gState.head = nullptr;
   // The empty parentheses set each bucket to null, which the chain walks depend on.
   gState.hashTable = new TextureObject*[HashTableSize]();
   gState.chunkedHead = nullptr;
   gState.released = false;
   Con::bindVariable("$pref::OpenGL::force16BitTexture", TypeBool, &gTexturePrefs.force16BitTexture);
   Con::bindVariable("$pref::OpenGL::forcePalettedTexture", TypeBool, &gTexturePrefs.forcePalettedTexture);
   Con::bindVariable("$pref::OpenGL::allowCompression", TypeBool, &gTexturePrefs.allowCompression);
   Con::bindVariable("$pref::OpenGL::disableSubImage", TypeBool, &gTexturePrefs.disableSubImage);
   Con::bindVariable("$pref::OpenGL::textureTrilinear", TypeBool, &gTexturePrefs.textureTrilinear);
   Con::bindVariable("$pref::OpenGL::textureAnisotropy", TypeF32, &gTexturePrefs.textureAnisotropy);
   gState.created = true;
}

// Frees the GL names while leaving the objects listed, so that destroy later finds the names at
// zero and makes no GL calls for them.
void TextureManager::preDestroy()
{
   AssertFatal(gState.created, "TextureManager::preDestroy - nothing to destroy!");
   for (TextureObject* object = gState.head; object; object = object->next)
      deleteGLNames(object);
}

void TextureManager::destroy()
{
   AssertFatal(gState.created, "TextureManager::destroy - nothing to destroy!");
   // Chunked textures go first because their handles refer to texture objects that the next loop
   // frees.
   while (gState.chunkedHead)
      freeChunkedTexture(gState.chunkedHead);
   // Frees objects whatever their reference count. freeTexture unlinks through the hash table, so
   // the table may only be deleted afterwards.
   while (gState.head)
      freeTexture(gState.head);
   delete[] gState.hashTable;
   gState.hashTable = nullptr;
   gState.callbacks.clear();
   gState.created = false;
   gState.released = false;
}

bool TextureManager::isCreated()
{
   return gState.created;
}

bool TextureManager::isReleased()
{
   return gState.released;
}

TextureObject* TextureManager::first()
{
   return gState.head;
}

ChunkedTextureObject* TextureManager::firstChunked()
{
   return gState.chunkedHead;
}

// ---- loading and registering ----------------------------------------------------------------------

GBitmap* TextureManager::loadBitmapInstance(const char* name, bool searchParents)
{
   // Returns a new bitmap owned by the caller, or null. The name is first tried exactly as given,
   // then with each extension in turn, and the first file that loads as a bitmap wins.
   if (!name || !name[0])
      return nullptr;
   const bool paletted = gTexturePrefs.forcePalettedTexture && glCapPalettedTextures();
   // The loop below runs over six entries, so both lists must have that length.
   static const char* const normalList[] = {"", ".jpg", ".png", ".gif", ".bmp", ""};
   static const char* const palettedList[] = {"", ".bm8", ".bmp", ".jpg", ".png", ".gif"};
   const char* const* extensions = paletted ? palettedList : normalList;
   for (U32 i = 0; i < 6; ++i)
   {
      GBitmap* bitmap = loadBitmapFile(std::string(name) + extensions[i]);
      if (!bitmap)
         continue;
      // The companion is looked for only when ".jpg" was added here; a name that already carries
      // its extension is loaded as it is.
      if (!paletted && std::strcmp(extensions[i], ".jpg") == 0 && bitmap->getFormat() == RGB)
         bitmap = mergeAlphaCompanion(bitmap, name);
      return bitmap;
   }
   if (!searchParents)
      return nullptr;
   // Ends because each parent name has one directory fewer, down to an empty string.
   const std::string parent = parentName(name);
   return parent.empty() ? nullptr : loadBitmapInstance(parent.c_str(), true);
}

TextureObject* TextureManager::loadTexture(const char* name, TextureKind kind, bool clamp, bool checkOnly, bool quiet)
{
   // Finds or loads a texture. The order is cache, own directory, then each parent through
   // recursion. With checkOnly a file in the named directory is still loaded, but a miss returns
   // null without a warning.
   if (!name || !name[0] || !gState.created)
      return nullptr;
   if (TextureObject* cached = findTexture(StringTable->insert(name), kind, clamp))
      return cached;

   GBitmap* bitmap = loadBitmapInstance(name, false);
   if (!bitmap)
   {
      const std::string parent = parentName(name);
      // A file found in a parent is registered under the parent's name, so "a/b/wall" and
      // "a/c/wall" can share one texture "a/wall".
      if (!parent.empty())
         if (TextureObject* found = loadTexture(parent.c_str(), kind, clamp, true, false))
            return found;
      if (checkOnly)
         return nullptr;
      bitmap = loadBitmapInstance(name, true);
      if (!bitmap)
      {
         if (!quiet)
            Con::warn("Could not locate texture: %s", name);
         return nullptr;
      }
   }
   TextureObject* object = registerTexture(name, bitmap, kind, clamp);
   // A borrowed bitmap belongs to whoever lent it; this one nobody lent, so it goes here.
   if (kind == BorrowedBitmapTexture)
      delete bitmap;
   return object;
}

// Takes the bitmap except for BorrowedBitmapTexture, which stays the caller's. When null is
// returned nothing was taken.
TextureObject* TextureManager::registerTexture(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp)
{
   if (!bitmap || !gState.created)
      return nullptr;
   TextureObject* object = objectFor(name, kind, clamp);
   setupTexture(object, bitmap, kind, clamp);
   return object;
}

// Unlike the overload taking a kind, this one keeps the bitmap in the object, uploads just the mip
// levels it came with and applies no reduction. The kept bitmap lets resurrect rebuild the texture
// without a file.
TextureObject* TextureManager::registerTexture(const char* name, GBitmap* bitmap, bool clamp)
{
   if (!bitmap || !gState.created)
      return nullptr;
   TextureObject* object = objectFor(name, SuppliedMipsTexture, clamp);
   if (object->bitmap && object->bitmap != bitmap)
      delete object->bitmap;
   // Needed before createGLName, which expects no names and a texel count of zero.
   deleteGLNames(object);
   object->type = SuppliedMipsTexture;
   object->bitmap = bitmap;
   object->bitmapWidth = bitmap->getWidth();
   object->bitmapHeight = bitmap->getHeight();
   object->texWidth = object->downloadedWidth = padSide(object->bitmapWidth);
   object->texHeight = object->downloadedHeight = padSide(object->bitmapHeight);
   object->clamp = clamp;
   object->holding = false;
   createGLName(*bitmap, clamp, 0, SuppliedMipsTexture, object);
   return object;
}

// Sends changed pixels of a kept bitmap to GL again, reusing the existing storage where possible.
// Objects that gave up their bitmap after the upload are left alone.
void TextureManager::refreshTexture(TextureObject* object)
{
   if (!object || !object->bitmap)
      return;
   // A name made here has no storage yet: sub-image uploads into it would draw nothing.
   const bool freshName = object->texGLName == 0;
   if (freshName)
   {
      GLuint name = 0;
      glGenTextures(1, &name);
      object->texGLName = name;
   }
   glBindTexture(GL_TEXTURE_2D, object->texGLName);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   std::unique_ptr<GBitmap> holder;
   const GBitmap& padded = uploadSource(*object->bitmap, holder);
   const UploadFormat format = getSourceAndDestFormat(padded);
   const U32 levelCount = padded.getNumMipLevels();
   const U32 lastLevel = uploadsFirstLevelOnly(object->type) ? 0 : levelCount - 1;
   // Sub-image uploads are usually cheaper but need storage that already exists.
   const bool subImage = !gTexturePrefs.disableSubImage && !freshName;
   if (!subImage)
   {
      // A full upload replaces what the name held: its texels are counted afresh.
      gNumTexelsLoaded -= S32(object->texelsLoaded);
      object->texelsLoaded = 0;
   }
   if (padded.getFormat() == Palettized)
      loadColorTable(padded);
   // Yields 0 for a sub-image upload, so the additions below leave both counters unchanged in that
   // case.
   const U32 texels = uploadLevels(padded, format, 0, lastLevel, subImage);
   if (freshName)
   {
      const bool mipmapped = lastLevel > 0;
      object->linearOneLevel = !object->filterNearest && !mipmapped;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, object->filterNearest ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      object->filterNearest ? GL_NEAREST
                      : !mipmapped          ? GL_LINEAR
                      : gTexturePrefs.textureTrilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                       : GL_LINEAR_MIPMAP_NEAREST);
      setWrap(object->clamp);
   }
   gNumTexelsLoaded += S32(texels);
   object->texelsLoaded += texels;

   // Level 4 exists from five levels up, for example 16, 8, 4, 2, 1.
   if (hasSmallTexture(object->type) && levelCount >= 5)
   {
      // Decided apart from the main texture, since the small one may have to be created while the
      // main one already has storage.
      const bool freshSmall = object->smallTexGLName == 0;
      if (freshSmall)
      {
         GLuint small = 0;
         glGenTextures(1, &small);
         object->smallTexGLName = small;
      }
      glBindTexture(GL_TEXTURE_2D, object->smallTexGLName);
      if (padded.getFormat() == Palettized)
         loadColorTable(padded);
      const bool smallSubImage = !gTexturePrefs.disableSubImage && !freshSmall;
      const U32 smallTexels = uploadLevels(padded, format, 4, levelCount - 1, smallSubImage);
      gNumTexelsLoaded += S32(smallTexels);
      object->texelsLoaded += smallTexels;
      if (freshSmall)
      {
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         gTexturePrefs.textureTrilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
         setWrap(object->clamp);
      }
   }
   else if (object->smallTexGLName)
   {
      GLuint small = object->smallTexGLName;
      glDeleteTextures(1, &small);
      object->smallTexGLName = 0;
   }
}

// Frees the object without looking at its reference count, so the caller must know that nothing
// uses it any more.
void TextureManager::freeTexture(TextureObject* object)
{
   if (!object)
      return;
   deleteGLNames(object);
   // A borrowed bitmap belongs to its lender and must survive the texture.
   if (object->type != BorrowedBitmapTexture)
      delete object->bitmap;
   object->bitmap = nullptr;
   unlinkTexture(object);
   delete object;
}

// Frees held textures nobody refers to and returns how many. Those still in use merely lose the
// hold.
S32 TextureManager::clearHolds()
{
   S32 freed = 0;
   for (TextureObject* object = gState.head; object;)
   {
      // Taken before the object may be deleted.
      TextureObject* next = object->next;
      if (object->holding)
      {
         if (object->refCount == 0)
         {
            freeTexture(object);
            freed++;
         }
         else
            object->holding = false;
      }
      object = next;
   }
   return freed;
}

// ---- display changes ------------------------------------------------------------------------------

void TextureManager::releaseGLTextures()
{
   if (!gState.created || gState.released)
      return;
   // Set before the event goes out, so callbacks already see isReleased as true, and a nested call
   // returns at once.
   gState.released = true;
   // Posted while the GL names still exist, so listeners can give up their own GL objects first.
   postTextureEvent(BeginZombification);
   // Names are collected first, chunk textures included, so that freeing the chunks deletes
   // nothing on its own and every name goes in one call.
   std::vector<GLuint> names;
   for (TextureObject* object = gState.head; object; object = object->next)
   {
      if (object->type == NoUploadTexture)
         continue;
      if (object->texGLName)
         names.push_back(object->texGLName);
      if (object->smallTexGLName)
         names.push_back(object->smallTexGLName);
      // Zeroed before the chunks are released, so that freeing a chunk's object does not delete
      // its name a second time.
      object->texGLName = object->smallTexGLName = 0;
      gNumTexelsLoaded -= S32(object->texelsLoaded);
      object->texelsLoaded = 0;
   }
   releaseChunkTextures();
   if (!names.empty())
      glDeleteTextures(GLsizei(names.size()), names.data());
}

void TextureManager::resurrect()
{
   if (!gState.created || !gState.released)
      return;
   gState.released = false;
   // Handles are normally gone since the release; this clears chunks filled in between, which the
   // loop below would otherwise try to rebuild with neither a file name nor a bitmap.
   releaseChunkTextures();
   postTextureEvent(BeginResurrection);

   for (TextureObject* object = gState.head; object; object = object->next)
   {
      if (object->type == NoUploadTexture || object->type == PlainNoResurrectTexture)
         continue;
      if (object->bitmap)
      {
         if (object->type == SuppliedMipsTexture)
         {
            // Rebuilt at full size from the kept bitmap, just as registerTexture without a kind
            // did it.
            deleteGLNames(object);
            createGLName(*object->bitmap, object->clamp, 0, SuppliedMipsTexture, object);
            continue;
         }
         // A named kind-1 texture reloads its file; an unnamed one (a screen copy) has only the
         // bitmap it kept, so it is rebuilt from that.
         if (object->type != KeepBitmapTexture || !object->texFileName)
         {
            // Passing the object's own bitmap is fine: setupTexture deletes the old one only when
            // it differs.
            setupTexture(object, object->bitmap, object->type, object->clamp);
            continue;
         }
         delete object->bitmap;
         object->bitmap = nullptr;
      }
      // Everything that kept no bitmap comes back from its file, with parent directories searched
      // as on the first load.
      GBitmap* bitmap = object->texFileName ? loadBitmapInstance(object->texFileName, true) : nullptr;
      AssertFatal(bitmap, "Error resurrecting the texture cache.\n"
                          "Possible cause: a bitmap was deleted during the course of gameplay.");
      if (bitmap)
      {
         setupTexture(object, bitmap, object->type, object->clamp);
         // setupTexture only forgets a borrowed bitmap, and this copy was loaded here, so it has
         // to be deleted here.
         if (object->type == BorrowedBitmapTexture)
            delete bitmap;
      }
   }

   // Chunked textures come back from the kept bitmap or else from their file. If neither is
   // available the object stays without handles.
   for (ChunkedTextureObject* chunked = gState.chunkedHead; chunked; chunked = chunked->next)
   {
      if (chunked->bitmap)
         refillChunks(chunked, chunked->bitmap);
      else if (chunked->texFileName)
         if (std::unique_ptr<GBitmap> bitmap{loadBitmapInstance(chunked->texFileName, true)})
            refillChunks(chunked, bitmap.get());
   }
   // Posted after textures and chunks are rebuilt, so listeners can use them again.
   postTextureEvent(EndResurrection);
}

void TextureManager::flush()
{
   // Rebuilding reads the preferences and mip reductions anew, so this applies changed settings to
   // loaded textures. If the textures were already released, only the second step does anything.
   releaseGLTextures();
   resurrect();
}

// ---- events -------------------------------------------------------------------------------------

U32 TextureManager::registerEventCallback(TextureEventCallback callback, void* userData)
{
   // The key, not the callback, identifies a registration, so the same function can be registered
   // several times.
   const U32 key = gState.nextCallbackKey++;
   gState.callbacks.push_back({callback, userData, key});
   return key;
}

void TextureManager::unregisterEventCallback(U32 key)
{
   for (size_t i = 0; i < gState.callbacks.size(); ++i)
      if (gState.callbacks[i].key == key)
      {
         // Erasing keeps the order of the rest, and callbacks run in order of registration. An
         // unknown key changes nothing.
         gState.callbacks.erase(gState.callbacks.begin() + std::ptrdiff_t(i));
         return;
      }
}

void TextureManager::postTextureEvent(U32 eventCode)
{
   // A callback may unregister itself (or others): walk a copy.
   const std::vector<EventCallbackRecord> callbacks = gState.callbacks;
   // Because a copy is walked, a callback removed during the event is still called for that event,
   // so its user data must live until the event is over.
   for (const EventCallbackRecord& record : callbacks)
      record.callback(eventCode, record.userData);
}

// ---- chunked textures ---------------------------------------------------------------------------

ChunkedTextureObject* TextureManager::registerChunkedTexture(const char* name, GBitmap* bitmap, bool keepBitmap)
{
   // Takes ownership of the bitmap unless it returns null.
   if (!bitmap || !gState.created)
      return nullptr;
   InternedString interned = name ? StringTable->insert(name) : nullptr;
   ChunkedTextureObject* chunked = nullptr;
   // Only an object that kept its bitmap is reused; otherwise a new one goes to the front of the
   // list, where a search by name meets it first.
   if (interned)
      for (ChunkedTextureObject* walk = gState.chunkedHead; walk; walk = walk->next)
         if (walk->texFileName == interned && walk->bitmap)
         {
            chunked = walk;
            // The caller may pass the very bitmap the object already keeps, which must not be
            // deleted.
            if (chunked->bitmap != bitmap)
               delete chunked->bitmap;
            chunked->bitmap = bitmap;
            break;
         }
   if (!chunked)
   {
      chunked = new ChunkedTextureObject;
      chunked->texFileName = interned;
      chunked->next = gState.chunkedHead;
      gState.chunkedHead = chunked;
      chunked->bitmap = keepBitmap ? bitmap : nullptr;
   }
   chunked->width = bitmap->getWidth();
   chunked->height = bitmap->getHeight();
   // Rounds up: exactly ChunkSize pixels make one chunk, one pixel more makes two.
   chunked->texWidthCount = (chunked->width + ChunkSize - 1) / ChunkSize;
   chunked->texHeightCount = (chunked->height + ChunkSize - 1) / ChunkSize;
   refillChunks(chunked, bitmap);
   if (!keepBitmap)
   {
      // A reused object points at this bitmap, so the pointer is cleared before the bitmap is
      // deleted.
      if (chunked->bitmap == bitmap)
         chunked->bitmap = nullptr;
      delete bitmap;
   }
   return chunked;
}

ChunkedTextureObject* TextureManager::loadChunkedTexture(const char* name)
{
   if (!name || !name[0] || !gState.created)
      return nullptr;
   // An object already registered under the name is returned as it is, whether or not it kept a
   // bitmap.
   InternedString interned = StringTable->insert(name);
   for (ChunkedTextureObject* walk = gState.chunkedHead; walk; walk = walk->next)
      if (walk->texFileName == interned)
         return walk;
   GBitmap* bitmap = loadBitmapInstance(name, true);
   // The bitmap is not kept; resurrect loads the file again by name.
   return bitmap ? registerChunkedTexture(name, bitmap, false) : nullptr;
}

void TextureManager::freeChunkedTexture(ChunkedTextureObject* object)
{
   if (!object)
      return;
   // Unlinks before deleting. An object that is not in the list passes through the walk unchanged
   // and is still freed.
   for (ChunkedTextureObject** link = &gState.chunkedHead; *link; link = &(*link)->next)
      if (*link == object)
      {
         *link = object->next;
         break;
      }
   delete[] object->textureHandles;
   // Null when no bitmap was kept, which delete accepts.
   delete object->bitmap;
   delete object;
}

// ---- preferences ----------------------------------------------------------------------------------

void TextureManager::setMipReduction(S32 value)
{
   // Negative values become 0. The setting counts mip levels to skip and is read when a texture is
   // set up, so loaded textures change only after a flush.
   gState.mipReduction = U32(std::clamp<S32>(value, 0, MaxMipReduction));
}
void TextureManager::setSkyMipReduction(S32 value)
{
   gState.skyMipReduction = U32(std::clamp<S32>(value, 0, MaxMipReduction));
}
void TextureManager::setInteriorMipReduction(S32 value)
{
   gState.interiorMipReduction = U32(std::clamp<S32>(value, 0, MaxMipReduction));
}
U32 TextureManager::getMipReduction()
{
   return gState.mipReduction;
}
U32 TextureManager::getSkyMipReduction()
{
   return gState.skyMipReduction;
}
U32 TextureManager::getInteriorMipReduction()
{
   return gState.interiorMipReduction;
}
void TextureManager::setCompressionHint(U32 hint)
{
   // Only stores the value; no GL call is made here.
   gState.compressionHint = hint;
}
U32 TextureManager::getCompressionHint()
{
   return gState.compressionHint;
}

// ---- capabilities ---------------------------------------------------------------------------------

bool glCapPalettedTextures()
{
   return OpenGL::gExtensionState.palettedTexture;
}

bool glCapTextureCompression()
{
   // The console variable is read on each call, and compression is allowed when it is not set.
   return OpenGL::gExtensionState.arbTextureCompression &&
          !Con::getBoolVariable("$pref::OpenGL::disableARBTextureCompression", false);
}

bool glCapMultitexture()
{
   return OpenGL::gExtensionState.multitexture;
}

bool glCapCompiledVertexArrays()
{
   // Needs the extension and can be switched off from the console in the same way.
   return OpenGL::gExtensionState.compiledVertexArray &&
          !Con::getBoolVariable("$pref::OpenGL::disableEXTCompiledVertexArray", false);
}

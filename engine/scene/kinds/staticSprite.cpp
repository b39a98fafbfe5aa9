/*
 * Shows one frame of an image map as a textured quad. Fields, script methods and copies go through
 * setImageMap and setFrame, which check a request completely before storing anything, so a refused
 * one leaves the sprite as it was. The map's name, its lock and the frame are therefore set
 * together, and drawing reads them back through getValidImageMap. A map has to be set before a
 * frame can be.
 */
#include "scene/kinds/staticSprite.h"

#include "scene/quadBatch.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "sim/simManager.h"

IMPLEMENT_CONOBJECT(z2dStaticSprite);

namespace
{
   /// The batch the scene renderer flushes after each layer. Sprites draw their quads directly
   /// and queue nothing into it; it keeps the renderer's flush point for batched drawing.
   z2dQuadBatch& spriteQuadBatch()
   {
      static z2dQuadBatch batch;
      return batch;
   }

   // The cast goes through SimObject because a void pointer carries no type: casting it straight
   // to the sprite would skip any base-class pointer adjustment.
   z2dStaticSprite& spriteOf(void* object)
   {
      return *static_cast<z2dStaticSprite*>(static_cast<SimObject*>(object));
   }

   // Keeps the current frame, so a sprite on frame 5 refuses a map of 4 frames. False tells the
   // console that the setter has done the storing itself.
   bool setImageMapField(void* object, const char* data)
   {
      z2dStaticSprite& sprite = spriteOf(object);
      sprite.setImageMap(data, sprite.getFrame());
      return false;
   }

   bool setFrameField(void* object, const char* data)
   {
      // A negative number wraps when made unsigned, -1 becoming 4294967295, and so fails
      // setFrame's upper bound check.
      spriteOf(object).setFrame(U32(Str::toInt(data)));
      return false;
   }
}

z2dStaticSprite::z2dStaticSprite() : mImageMapName(StringTable->insert("")) {}

z2dStaticSprite::~z2dStaticSprite()
{
   mImageMap.release();
}

void z2dStaticSprite::registerPersistentFields()
{
   addProtectedField("imageMap", TypeString, Offset(mImageMapName, z2dStaticSprite), &setImageMapField);
   addProtectedField("frame", TypeS32, Offset(mFrame, z2dStaticSprite), &setFrameField);
   Parent::registerPersistentFields();
   // Constructs the batch during class registration instead of at some later first use.
   spriteQuadBatch();
}

// Validity is asked on each call, since holding the lock does not keep a map valid.
z2dImageMapDatablock* z2dStaticSprite::getValidImageMap() const
{
   z2dImageMapDatablock* imageMap = mImageMap.get();
   return imageMap && imageMap->getIsValid() ? imageMap : nullptr;
}

bool z2dStaticSprite::setImageMap(const char* name, U32 frame)
{
   if (!name || !*name)
      return false;
   z2dImageMapDatablock* imageMap = nullptr;
   Sim::findObject(name, imageMap);
   if (!imageMap || !imageMap->getIsValid())
   {
      Con::warn("z2dStaticSprite::setImageMap() - z2dImageMapDatablock Datablock is invalid! (%s)", name);
      return false;
   }
   // Frames count from 0: a map of 4 frames accepts 0 to 3.
   if (frame >= imageMap->getFrameCount())
   {
      Con::warn("z2dStaticSprite::setImageMap() - Invalid Frame #%d for z2dImageMapDatablock Datablock! (%s)", S32(frame),
                name);
      return false;
   }
   // The string table's copy outlives the caller's buffer, which may be a temporary such as a
   // stream reader's local array.
   mImageMapName = StringTable->insert(name);
   mImageMap.assign(imageMap);
   mFrame = frame;
   return true;
}

bool z2dStaticSprite::setFrame(U32 frame)
{
   z2dImageMapDatablock* imageMap = getValidImageMap();
   if (!imageMap)
   {
      Con::warn("z2dStaticSprite::setFrame() - Cannot set Frame without existing z2dImageMapDatablock Datablock!");
      return false;
   }
   if (frame >= imageMap->getFrameCount())
   {
      Con::warn("z2dStaticSprite::setFrame() - Invalid Frame #%d for z2dImageMapDatablock Datablock! (%s)", S32(frame),
                getIdString());
      return false;
   }
   mFrame = frame;
   return true;
}

void z2dStaticSprite::copyTo(SimObject* target)
{
   // Going through setImageMap gives the target a lock of its own instead of sharing this
   // sprite's.
   if (z2dStaticSprite* sprite = dynamic_cast<z2dStaticSprite*>(target))
      sprite->setImageMap(mImageMapName, mFrame);
   Parent::copyTo(target);
}

// Draws nothing without a valid map. The clamped frame is used for this drawing only and mFrame
// keeps the requested one. A frame without a texture is drawn with texture name 0.
void z2dStaticSprite::renderObject(const RectF& view, const RectF& clip)
{
   z2dImageMapDatablock* imageMap = getValidImageMap();
   if (!imageMap)
      return;
   // The map may have been recompiled with fewer frames since the frame was set.
   const U32 frame = imageMap->clampFrame(mFrame);
   // Queued with the layer's other quads: sprites sharing a page and a blend draw as one run.
   const TextureObject* texture = imageMap->getFrameTexture(frame);
   z2dDrawTexturedQuad(getBlendState(), texture ? texture->texGLName : 0, getWorldCorners(), imageMap->getFrameArea(frame));
   Parent::renderObject(view, clip);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dStaticSprite, setImageMap, bool, 3, 4,
               "(string imageMapName, [int frame]) - Sets imageMap/Frame.\n@param imageMapName The imagemap to display\n"
               "@param frame The frame of the imagemap to display\n@return Returns true on success.")
{
   // Without a frame argument the sprite goes to frame 0, whereas the imageMap field keeps the
   // current frame.
   return object->setImageMap(argv[2], argc > 3 ? U32(Str::toInt(argv[3])) : 0u);
}

CONSOLE_METHOD(z2dStaticSprite, setFrame, bool, 3, 3,
               "(int frame) - Sets imageMap frame.\n@param frame The frame to display\n@return Returns true on success.")
{
   return object->setFrame(U32(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dStaticSprite, getImageMap, const char*, 2, 2,
               "() - Gets current imageMap name.\n@return (string imageMapName) The imagemap being displayed")
{
   z2dImageMapDatablock* imageMap = object->getValidImageMap();
   if (!imageMap)
      return "";
   // An unnamed datablock is reported by its id string.
   return imageMap->getName() ? imageMap->getName() : imageMap->getIdString();
}

CONSOLE_METHOD(z2dStaticSprite, getFrame, S32, 2, 2,
               "() - Gets current imageMap Frame.\n@return (int frame) The frame currently being displayed")
{
   return S32(object->getFrame());
}

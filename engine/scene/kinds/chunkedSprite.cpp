/*
 * Draws an image that is cut into several chunk textures over the object's area, as a grid of
 * repeats. renderObject divides the object's edges into one step per repeat and hands each cell to
 * drawChunkedTexture, which lays out the chunks as one quad apiece. setChunkedImage and setRepeat
 * stand between scripts or streams and the stored state; the repeats they leave lie between 1 and
 * MaxRepeat, so drawing can divide by them freely.
 */
#include "scene/kinds/chunkedSprite.h"

#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dglScene.h"
#include "sim/simManager.h"

#include <cstdlib>

IMPLEMENT_CONOBJECT(z2dChunkedSprite);

namespace
{
   // Does not test the divisor: the repeats are at least one, and drawChunkedTexture leaves early
   // on a zero width or height.
   Point2F divided(const Point2F& point, F32 divisor)
   {
      return Point2F(point.x / divisor, point.y / divisor);
   }
}

z2dChunkedSprite::z2dChunkedSprite() = default;

z2dChunkedSprite::~z2dChunkedSprite() = default;

bool z2dChunkedSprite::setChunkedImage(const char* name)
{
   if (!name || !*name)
      return false;
   SimObject* found = Sim::findObject(name);
   z2dChunkedImageDatablock* image = dynamic_cast<z2dChunkedImageDatablock*>(found);
   // An unknown name and an object of another class both arrive here as null from the cast, and
   // are told apart only in the warning.
   if (!isValidDatablock(image))
   {
      const char* shown = !found ? "UNKNOWN!" : (found->getName() ? found->getName() : found->getIdString());
      Con::warn("z2dChunkedSprite::setChunkedImage() - z2dChunkedImageDatablock Datablock is invalid! (%s)", shown);
      return false;
   }
   mChunkedImage = image;
   return true;
}

void z2dChunkedSprite::setRepeat(S64 x, S64 y)
{
   if (x < 1 || y < 1)
      Con::warn("z2dChunkedSprite::setRepeat() - Repeats cannot be less than one!");
   if (x > S64(MaxRepeat) || y > S64(MaxRepeat))
      Con::warn("z2dChunkedSprite::setRepeat() - Repeats cannot be more than %u!", U32(MaxRepeat));
   // Bounded while still signed and 64 bits wide, so nothing wraps on the way to U32: -1 is stored
   // as 1, and 5000000000 as 1024.
   auto bounded = [](S64 value) { return U32(value < 1 ? 1 : (value > S64(MaxRepeat) ? S64(MaxRepeat) : value)); };
   mRepeatX = bounded(x);
   mRepeatY = bounded(y);
}

void z2dChunkedSprite::renderObject(const RectF& view, const RectF& clip)
{
   z2dChunkedImageDatablock* image = mChunkedImage.get();
   if (!image)
      return;
   const ChunkedTextureHandle& texture = image->getChunkedTexture();
   if (texture.isNull() || texture.getTextureCountWidth() == 0 || texture.getTextureCountHeight() == 0)
      return;

   setBlendOptions();
   const Point2F* corners = getWorldCorners();
   if (mRepeatX <= 1 && mRepeatY <= 1)
      drawChunkedTexture(texture, corners[0], corners[1], corners[3]);
   else
   {
      // Steps are vectors along the object's edges, so the grid turns with the object. An edge
      // from 0 to 8 with 4 repeats gives a step of 2, and column 3 starts at 6.
      const Point2F stepX = divided(corners[1] - corners[0], F32(mRepeatX));
      const Point2F stepY = divided(corners[3] - corners[0], F32(mRepeatY));
      for (U32 row = 0; row < mRepeatY; ++row)
         for (U32 column = 0; column < mRepeatX; ++column)
         {
            // Each cell is placed from the object's corner rather than from its neighbour, so
            // rounding errors do not add up along a row.
            const Point2F q0 = corners[0] + stepX * F32(column) + stepY * F32(row);
            drawChunkedTexture(texture, q0, q0 + stepX, q0 + stepY);
         }
   }
   // Unbinds the last chunk, so what the parent draws is not textured with it.
   dglSceneNoTexture();
   Parent::renderObject(view, clip);
}

void z2dChunkedSprite::drawChunkedTexture(const ChunkedTextureHandle& texture, const Point2F& p0, const Point2F& p1,
                                          const Point2F& p3) const
{
   const U32 width = texture.getWidth();
   const U32 height = texture.getHeight();
   const U32 columns = texture.getTextureCountWidth();
   const U32 rows = texture.getTextureCountHeight();
   if (width == 0 || height == 0)
      return;
   const F32 chunk = F32(TextureManager::ChunkSize);
   // The world vector covered by one texel of the whole image; chunk positions and sizes below are
   // texel counts times these.
   const Point2F texelX = divided(p1 - p0, F32(width));
   const Point2F texelY = divided(p3 - p0, F32(height));

   for (U32 row = 0; row < rows; ++row)
      for (U32 column = 0; column < columns; ++column)
      {
         TextureHandle piece = texture.getSubTexture(column, row);
         // A missing chunk leaves a gap, and the others keep their places.
         if (piece.isNull())
            continue;
         dglSceneTexture(piece.getGLName());
         const Point2F corner = p0 + texelX * (F32(column) * chunk) + texelY * (F32(row) * chunk);

         Point2F across = texelX * chunk;
         F32 u = 1.0f;
         // The last column may be narrower than a chunk, and its texture wider than its content.
         // With 256-texel chunks, an image 600 wide has 3 columns and the last holds 600 - 512 =
         // 88 texels; if the piece's getWidth() is 128, u stops at 88 / 128 = 0.6875.
         if (column == columns - 1)
         {
            across = texelX * F32(piece.getBitmapWidth());
            if (piece.getWidth() > 0)
               u = F32(width - TextureManager::ChunkSize * (columns - 1)) / F32(piece.getWidth());
         }
         Point2F down = texelY * chunk;
         F32 v = 1.0f;
         if (row == rows - 1)
         {
            down = texelY * F32(piece.getBitmapHeight());
            if (piece.getHeight() > 0)
               v = F32(height - TextureManager::ChunkSize * (rows - 1)) / F32(piece.getHeight());
         }

         dglSceneBegin(DglSceneMode::Quads);
         dglSceneTexCoord(0.0f, 0.0f);
         dglSceneVertex(corner.x, corner.y);
         dglSceneTexCoord(u, 0.0f);
         dglSceneVertex(corner.x + across.x, corner.y + across.y);
         dglSceneTexCoord(u, v);
         dglSceneVertex(corner.x + across.x + down.x, corner.y + across.y + down.y);
         dglSceneTexCoord(0.0f, v);
         dglSceneVertex(corner.x + down.x, corner.y + down.y);
         dglSceneEnd();
      }
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dChunkedSprite, setChunkedImage, bool, 3, 3,
               "(chunkedImageName$) - Sets Chunked-Image.\n@return Returns true on success.")
{
   return object->setChunkedImage(argv[2]);
}

CONSOLE_METHOD(z2dChunkedSprite, setRepeat, void, 3, 4,
               "(repeatX / repeatY) - Sets the Repeat X/Y repetition.\n@param x,y X and Y repeats values as either "
               "(\"x y\") or (x,y))\n@return No return value.")
{
   const U32 words = getWordElementCount(argv[2]);
   S64 x = 0, y = 0;
   // Takes either one argument "3 2" (argc 3, two words) or two arguments 3 and 2 (argc 4). Text
   // that is no number reads as 0, which setRepeat raises to 1 with its warning.
   if (argc == 3 && words == 2)
   {
      x = std::strtoll(getWordElement(argv[2], 0).c_str(), nullptr, 10);
      y = std::strtoll(getWordElement(argv[2], 1).c_str(), nullptr, 10);
   }
   else if (argc == 4 && words == 1)
   {
      x = std::strtoll(argv[2], nullptr, 10);
      y = std::strtoll(argv[3], nullptr, 10);
   }
   else
   {
      Con::warn("z2dChunkedSprite::setRepeat() - Invalid number of parameters!");
      return;
   }
   object->setRepeat(x, y);
}

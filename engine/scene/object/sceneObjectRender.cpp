// What the scene object itself draws: the debug overlays, selected by the object's debug mask
// together with its scene graph's. Kinds draw their picture in their own renderObject and then
// call this one, so the overlays lie on top of the picture and follow the layer order.
//
// The overlays are lines in world units under the projection the caller set up (the scene
// window's camera or the object view control), in a fixed order and fixed colours so that a
// picture of several overlays always reads the same way.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dglScene.h"

#include <algorithm>

namespace
{
   enum DebugBit : U32
   {
      BannerBit = 1u << 0,
      BoundingBoxBit = 1u << 1,
      LinkPointsBit = 1u << 2,
      MountLinesBit = 1u << 3,
      WorldLimitBit = 1u << 4,
      CollisionBoundsBit = 1u << 5,
      ContactHistoryBit = 1u << 6,
      SortPointBit = 1u << 7,
   };

   void color(U8 red, U8 green, U8 blue) { dglSceneColor(ColorI(red, green, blue, 255)); }

   void line(const Point2F& a, const Point2F& b)
   {
      dglSceneBegin(DglSceneMode::Lines);
      dglSceneVertex(a.x, a.y);
      dglSceneVertex(b.x, b.y);
      dglSceneEnd();
   }

   void loop(const Point2F& a, const Point2F& b, const Point2F& c, const Point2F& d)
   {
      dglSceneBegin(DglSceneMode::LineLoop);
      dglSceneVertex(a.x, a.y);
      dglSceneVertex(b.x, b.y);
      dglSceneVertex(c.x, c.y);
      dglSceneVertex(d.x, d.y);
      dglSceneEnd();
   }

   void rectangle(const RectF& rect)
   {
      const Point2F low = rect.point;
      const Point2F high = rect.point + rect.extent;
      loop(low, Point2F(high.x, low.y), high, Point2F(low.x, high.y));
   }

   void cross(const Point2F& centre, F32 halfLength)
   {
      line(Point2F(centre.x - halfLength, centre.y), Point2F(centre.x + halfLength, centre.y));
      line(Point2F(centre.x, centre.y - halfLength), Point2F(centre.x, centre.y + halfLength));
   }
}

void z2dSceneObject::renderObject(const RectF& view, const RectF& clip)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
      return;
   const U32 mask = mDebugMask | graph->getDebugMask();
   if ((mask & ~BannerBit) == 0)
      return;
   // Without its overlay the history would keep recording contacts nobody sees.
   if (!(mask & ContactHistoryBit) && mPhysics.getContactHistoryEnabled())
      mPhysics.setContactHistoryEnabled(false);

   dglSceneBlend(false);
   dglSceneNoTexture();
   const Point2F& size = mPhysics.getSize();
   const F32 markSize = 0.2f * std::min(size.x, size.y);

   if (mask & BoundingBoxBit)
   {
      color(0, 255, 255);
      loop(mWorldCorners[0], mWorldCorners[1], mWorldCorners[2], mWorldCorners[3]);
      color(0, 128, 128);
      rectangle(mWorldClip);
   }
   if (mask & SortPointBit)
   {
      const Point2F& half = mPhysics.getHalfSize();
      const Point2F& position = mPhysics.getPosition();
      color(128, 0, 128);
      cross(Point2F(position.x + mSortPoint.x * half.x, position.y + mSortPoint.y * half.y), markSize);
   }
   if ((mask & CollisionBoundsBit) && getCollisionActiveForOverlay())
   {
      color(0, 255, 0);
      mPhysics.renderCollisionBounds();
   }
   if (mask & ContactHistoryBit)
   {
      mPhysics.setContactHistoryEnabled(true);
      mPhysics.renderContactHistory();
   }
   if (mask & LinkPointsBit)
   {
      Vector<Point2F> linkPoints;
      getLinkPointWorldPositions(linkPoints);
      if (!linkPoints.empty())
      {
         color(255, 255, 0);
         for (const Point2F& point : linkPoints)
            cross(point, markSize);
      }
   }
   if (mask & MountLinesBit)
   {
      Point2F linkPoint, parentPosition;
      if (getMountLine(linkPoint, parentPosition))
      {
         color(255, 0, 0);
         line(mPhysics.getPosition(), linkPoint);
         color(255, 0, 128);
         line(parentPosition, linkPoint);
      }
   }
   if (mask & WorldLimitBit)
   {
      RectF limit;
      if (getWorldLimitForOverlay(limit))
      {
         color(255, 255, 255);
         rectangle(limit);
      }
   }
}

void z2dSceneObject::getLinkPointWorldPositions(Vector<Point2F>& positions) const
{
   for (const z2dLinkPoint& point : getLinkPoints())
      positions.push_back(point.worldPosition);
}

bool z2dSceneObject::getMountLine(Point2F& linkPoint, Point2F& parentPosition) const
{
   const z2dSceneObject* parent = getMountParent();
   if (!parent || !getMountPoint(linkPoint))
      return false;
   parentPosition = parent->getPhysics().getPosition();
   return true;
}

bool z2dSceneObject::getWorldLimitForOverlay(RectF& limit) const
{
   if (mWorldLimit.mode == z2dWorldLimit::OFF)
      return false;
   limit = RectF(mWorldLimit.min, mWorldLimit.max - mWorldLimit.min);
   return true;
}

// ---- debug modes ---------------------------------------------------------------------------------

namespace
{
   /// The modes of setDebugOn/setDebugOff as a mask: one argument holds them as words, several
   /// arguments one mode each. Modes outside 0-7 are skipped with a warning.
   bool objectDebugModeMask(const char* method, U32 maxWords, S32 argc, const char** argv, U32& mask)
   {
      mask = 0;
      const U32 words = getWordElementCount(argv[2]);
      if (words < 1 || words > maxWords)
      {
         Con::warn("z2dSceneObject::%s() - Invalid number of parameters!", method);
         return false;
      }
      auto take = [&](const char* text) {
         const S32 mode = Str::toInt(text);
         if (mode < 0 || mode > S32(z2dSceneGraph::MaxDebugMode))
            Con::warn("z2dSceneObject::%s() - Invalid debug mode specified (%d); skipped!", method, mode);
         else
            mask |= 1u << U32(mode);
      };
      if (argc == 3)
         for (U32 i = 0; i < words; ++i)
            take(getWordElement(argv[2], i).c_str());
      else
         for (S32 i = 2; i < argc; ++i)
            take(argv[i]);
      return true;
   }
}

CONSOLE_METHOD(z2dSceneObject, setDebugOn, void, 3, 10, "(modes) - Sets debug overlays 0-7.")
{
   U32 mask = 0;
   if (objectDebugModeMask("setDebugOn", 8, argc, argv, mask))
      object->setDebugOn(mask);
}

CONSOLE_METHOD(z2dSceneObject, setDebugOff, void, 3, 10, "(modes) - Clears debug overlays 0-7.")
{
   U32 mask = 0;
   if (!objectDebugModeMask("setDebugOff", U32(-1), argc, argv, mask))
      return;
   object->setDebugOff(mask);
   // The recorded contacts go with their overlay now, not only at the next render.
   z2dSceneGraph* graph = object->getSceneGraph();
   const U32 combined = object->getDebugMask() | (graph ? graph->getDebugMask() : 0u);
   if (!(combined & ContactHistoryBit))
      object->getPhysics().setContactHistoryEnabled(false);
}

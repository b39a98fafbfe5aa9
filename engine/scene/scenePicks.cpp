// The scene graph's picks: which objects lie under a point, along a line, in a rectangle or in a
// circle. Candidates come from the container; each then gets the precise test against its
// collision shape. Point, rectangle and radius picks answer front to back (layer 0 first, within a
// layer the latest drawn first when layers are sorted); line picks answer the nearest hit first.

#include "scene/sceneGraph.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
   /// The step the rectangle and radius picks test their shape over: one tenth of a 30 Hz frame.
   constexpr F32 PickTestTime = 0.0033333334f;

   void collectIntoLayer(z2dSceneObject* object, void* userData)
   {
      static_cast<Vector<z2dSceneObject*>*>(userData)[object->getLayer()].push_back(object);
   }

   void collectIntoList(z2dSceneObject* object, void* userData)
   {
      static_cast<Vector<z2dSceneObject*>*>(userData)->push_back(object);
   }

   /// Whether the candidate's shape meets the probe's over the pick step.
   bool probeMeets(z2dPhysics& probe, z2dSceneObject* candidate)
   {
      z2dCollisionStatus status;
      status.sourcePhysics = &probe;
      status.destinationPhysics = &candidate->getPhysics();
      status.destinationObject = candidate;
      return z2dPhysics::calculateCollision(PickTestTime, status);
   }
}

void z2dSceneGraph::clearPickList()
{
   mPickList.clear();
   for (Vector<z2dSceneObject*>& list : mPickLayerLists)
      list.clear();
}

void z2dSceneGraph::gatherPickCandidates(const RectF& area, U32 groupMask, U32 layerMask, bool showInvisible,
                                         z2dSceneObject* exclude)
{
   clearPickList();
   mContainer.findObjects(area, layerMask, groupMask, showInvisible, true, collectIntoLayer, mPickLayerLists, exclude);
}

template <class PreciseTest>
U32 z2dSceneGraph::takePickCandidates(PreciseTest test)
{
   for (Vector<z2dSceneObject*>& layer : mPickLayerLists)
   {
      if (mUseLayerSorting && layer.size() > 1)
         std::sort(layer.begin(), layer.end(),
                   [](const z2dSceneObject* a, const z2dSceneObject* b) { return a->getDrawOrder() > b->getDrawOrder(); });
      for (z2dSceneObject* candidate : layer)
         if (test(candidate))
            mPickList.push_back(candidate);
   }
   return mPickList.size();
}

U32 z2dSceneGraph::pickPointObjects(const Point2F& point, U32 groupMask, U32 layerMask, bool showInvisible,
                                    z2dSceneObject* exclude)
{
   gatherPickCandidates(RectF(point.x, point.y, 1.0f, 1.0f), groupMask, layerMask, showInvisible, exclude);
   return takePickCandidates([&](z2dSceneObject* candidate) { return candidate->getIsPointInObject(point); });
}

U32 z2dSceneGraph::pickRectObjects(const Point2F& corner1, const Point2F& corner2, U32 groupMask, U32 layerMask,
                                   bool showInvisible, z2dSceneObject* exclude)
{
   const Point2F low(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y));
   const Point2F high(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y));
   gatherPickCandidates(RectF(low.x, low.y, high.x - low.x, high.y - low.y), groupMask, layerMask, showInvisible,
                        exclude);
   z2dPhysics box;
   box.initialise(nullptr, "");
   box.setPosition(Point2F((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f));
   box.setCollisionPolyPrimitive(4);
   box.setSize(Point2F(high.x - low.x, high.y - low.y));
   return takePickCandidates([&](z2dSceneObject* candidate) { return probeMeets(box, candidate); });
}

U32 z2dSceneGraph::pickRadiusObjects(const Point2F& centre, F32 radius, U32 groupMask, U32 layerMask,
                                     bool showInvisible, z2dSceneObject* exclude)
{
   clearPickList();
   // Negated so that a radius that is not a number is refused too.
   if (!(radius > 0.0f))
   {
      Con::warn("z2dSceneGraph::pickRadius() - Radius must be greater than zero! (%f)", radius);
      return 0;
   }
   gatherPickCandidates(RectF(centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f), groupMask,
                        layerMask, showInvisible, exclude);
   z2dPhysics circle;
   circle.initialise(nullptr, "");
   circle.setPosition(centre);
   circle.setSize(Point2F(radius * 2.0f, radius * 2.0f));
   circle.setCollisionDetection(z2dPhysics::CIRCLE);
   circle.setCollisionCircleSuperscribed(false);
   // The swept circle test reports only circles that reach an edge or a vertex: one lying wholly
   // inside a shape would be missed, so a centre inside the shape counts as a hit too.
   return takePickCandidates([&](z2dSceneObject* candidate) {
      return probeMeets(circle, candidate) || candidate->getIsPointInObject(centre);
   });
}

bool z2dSceneGraph::pickLineObjects(const Point2F& start, const Point2F& end, U32 groupMask, U32 layerMask,
                                    bool showInvisible, z2dSceneObject* exclude)
{
   clearPickList();
   if (!mContainer.findObjectsAlongLine(start, end, layerMask, groupMask, showInvisible, collectIntoList, &mPickList,
                                        exclude))
      return false;
   if (mPickList.size() > 1)
      std::stable_sort(mPickList.begin(), mPickList.end(), [](const z2dSceneObject* a, const z2dSceneObject* b) {
         return a->getPickFraction() < b->getPickFraction();
      });
   return true;
}

// ---- script interface ----------------------------------------------------------------------------

namespace
{
   /// The optional arguments every pick shares, from argument `first` on.
   struct PickOptions
   {
      U32 groupMask = ~0u;
      U32 layerMask = ~0u;
      bool showInvisible = false;
      z2dSceneObject* exclude = nullptr;
   };

   /// False, with the method's message, when the exclude argument names no scene object.
   bool readPickOptions(const char* method, S32 argc, const char** argv, S32 first, PickOptions& options)
   {
      if (argc > first)
         options.groupMask = U32(Str::toInt(argv[first]));
      if (argc > first + 1)
         options.layerMask = U32(Str::toInt(argv[first + 1]));
      if (argc > first + 2)
         options.showInvisible = Str::toBool(argv[first + 2]);
      if (argc > first + 3)
      {
         options.exclude = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[first + 3]));
         if (!options.exclude)
         {
            Con::warn("z2dSceneGraph::%s() - Couldn't find/Invalid object '%s'.", method, argv[first + 3]);
            return false;
         }
      }
      return true;
   }

   /// The picked ids, each written "%d ", in one 4,096-byte return text; what does not fit is
   /// dropped with the method's warning. The pick lists are emptied.
   const char* pickResultText(const char* method, z2dSceneGraph* graph)
   {
      const Vector<z2dSceneObject*>& picked = graph->getPickList();
      if (picked.size() == 0)
      {
         graph->clearPickList();
         return "";
      }
      constexpr size_t Size = 4096;
      char* buffer = Con::allocReturnBuffer(U32(Size));
      size_t used = 0;
      buffer[0] = '\0';
      for (z2dSceneObject* object : picked)
      {
         char idText[16];
         const int length = std::snprintf(idText, sizeof(idText), "%d ", S32(object->getId()));
         if (used + size_t(length) >= Size)
         {
            Con::warn("z2dSceneGraph::%s() - Too many collisions to return to scripts!", method);
            break;
         }
         std::memcpy(buffer + used, idText, size_t(length) + 1);
         used += size_t(length);
      }
      graph->clearPickList();
      return buffer;
   }

   /// The two corners of pickLine and pickRect: one four-word argument (at most 8 arguments),
   /// two two-word arguments (4 to 9), or four numbers (at least 6). Answers the index of the
   /// first optional argument, or 0 for a form that fits none.
   S32 readPickAreaCorners(S32 argc, const char** argv, Point2F& corner1, Point2F& corner2)
   {
      const U32 firstWords = getWordElementCount(argv[2]);
      if (firstWords == 4 && argc <= 8)
      {
         corner1 = getWordElementPoint2F(argv[2], 0);
         corner2 = getWordElementPoint2F(argv[2], 2);
         return 3;
      }
      if (firstWords == 2 && argc >= 4 && argc <= 9 && getWordElementCount(argv[3]) == 2)
      {
         corner1 = getWordElementPoint2F(argv[2], 0);
         corner2 = getWordElementPoint2F(argv[3], 0);
         return 4;
      }
      if (argc >= 6)
      {
         corner1.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
         corner2.set(Str::toFloat(argv[4]), Str::toFloat(argv[5]));
         return 6;
      }
      return 0;
   }
}

CONSOLE_METHOD(z2dSceneGraph, pickPoint, const char*, 3, 8,
               "(\"x y\" or x, y, [groupMask], [layerMask], [showInvisible], [excludeObject]) - Returns the ids of "
               "the objects under the point, front to back.")
{
   Point2F point;
   S32 first = 0;
   const U32 words = getWordElementCount(argv[2]);
   if (words == 2 && argc <= 7)
   {
      point = getWordElementPoint2F(argv[2], 0);
      first = 3;
   }
   else if (words == 1 && argc >= 4)
   {
      point.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
      first = 4;
   }
   else
   {
      Con::warn("z2dSceneGraph::pickPoint() - Invalid number of parameters!");
      return "";
   }
   PickOptions options;
   if (!readPickOptions("pickPoint", argc, argv, first, options))
      return "";
   object->pickPointObjects(point, options.groupMask, options.layerMask, options.showInvisible, options.exclude);
   return pickResultText("pickPoint", object);
}

CONSOLE_METHOD(z2dSceneGraph, pickLine, const char*, 3, 10,
               "(\"x1 y1 x2 y2\" or \"x1 y1\", \"x2 y2\" or x1, y1, x2, y2, [groupMask], [layerMask], "
               "[showInvisible], [excludeObject]) - Returns the ids of the objects along the line, nearest first.")
{
   Point2F start, end;
   const S32 first = readPickAreaCorners(argc, argv, start, end);
   if (first == 0)
   {
      Con::warn("z2dSceneGraph::pickLine() - Invalid number of parameters!");
      return "";
   }
   PickOptions options;
   if (!readPickOptions("pickLine", argc, argv, first, options))
      return "";
   object->pickLineObjects(start, end, options.groupMask, options.layerMask, options.showInvisible, options.exclude);
   return pickResultText("pickLine", object);
}

CONSOLE_METHOD(z2dSceneGraph, pickRect, const char*, 3, 10,
               "(\"x1 y1 x2 y2\" or \"x1 y1\", \"x2 y2\" or x1, y1, x2, y2, [groupMask], [layerMask], "
               "[showInvisible], [excludeObject]) - Returns the ids of the objects in the rectangle, front to back.")
{
   Point2F corner1, corner2;
   const S32 first = readPickAreaCorners(argc, argv, corner1, corner2);
   if (first == 0)
   {
      Con::warn("z2dSceneGraph::pickRect() - Invalid number of parameters!");
      return "";
   }
   PickOptions options;
   if (!readPickOptions("pickRect", argc, argv, first, options))
      return "";
   object->pickRectObjects(corner1, corner2, options.groupMask, options.layerMask, options.showInvisible,
                           options.exclude);
   return pickResultText("pickRect", object);
}

CONSOLE_METHOD(z2dSceneGraph, pickRadius, const char*, 4, 9,
               "(\"x y\", radius or x, y, radius, [groupMask], [layerMask], [showInvisible], [excludeObject]) - "
               "Returns the ids of the objects within the circle, front to back.")
{
   Point2F centre;
   F32 radius = 0.0f;
   S32 first = 0;
   const U32 words = getWordElementCount(argv[2]);
   if (words == 2 && argc <= 8)
   {
      centre = getWordElementPoint2F(argv[2], 0);
      radius = Str::toFloat(argv[3]);
      first = 4;
   }
   else if (words == 1 && argc >= 5)
   {
      centre.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
      radius = Str::toFloat(argv[4]);
      first = 5;
   }
   else
   {
      Con::warn("z2dSceneGraph::pickRadius() - Invalid number of parameters!");
      return "";
   }
   PickOptions options;
   if (!readPickOptions("pickRadius", argc, argv, first, options))
      return "";
   object->pickRadiusObjects(centre, radius, options.groupMask, options.layerMask, options.showInvisible,
                             options.exclude);
   return pickResultText("pickRadius", object);
}

// The path's debug drawing: its curve in cyan and a square around every node, under the scene
// object's own overlays. Only drawn while debug bit 1 (value 2) of the path or its scene is set.
#include "scene/paths/path.h"
#include "scene/sceneGraph.h"
#include "dgl/dglScene.h"

#include <cmath>

void z2dPath::renderObject(const RectF& view, const RectF& clip)
{
   z2dSceneGraph* graph = getSceneGraph();
   const U32 mask = getDebugMask() | (graph ? graph->getDebugMask() : 0);
   if ((mask & 2) && !mNodes.empty())
   {
      dglSceneNoTexture();
      dglSceneColor3(0.0f, 255.0f, 255.0f);
      const S32 count = getNodeCount();
      dglSceneBegin(DglSceneMode::Lines);
      for (S32 i = 0; i < count; ++i)
      {
         const S32 next = (i + 1) % count;
         if (mPathType == LINEAR)
         {
            dglSceneVertex(mNodes[i].position.x, mNodes[i].position.y);
            dglSceneVertex(mNodes[next].position.x, mNodes[next].position.y);
         }
         else if (mPathType == BEZIER || mPathType == CATMULL)
         {
            const z2dBezierSegment bezier = bezierSegment(i, next, 1);
            const z2dCatmullSegment catmull = catmullSegment(i, next, 1);
            Point2F previous = mPathType == BEZIER ? bezier.pointAt(0.0f) : catmull.pointAt(0.0f);
            for (F32 t = 0.01f; t < 1.01f; t += 0.01f)
            {
               const Point2F point = mPathType == BEZIER ? bezier.pointAt(t) : catmull.pointAt(t);
               dglSceneVertex(previous.x, previous.y);
               dglSceneVertex(point.x, point.y);
               previous = point;
            }
         }
      }
      dglSceneEnd();
      const F32 size = mNodeMarkerSize;
      const Point2F corners[4] = {{-size, -size}, {-size, size}, {size, size}, {size, -size}};
      for (const z2dPathNode& node : mNodes)
      {
         // Only Bezier nodes show their rotation: it turns their handles.
         const F32 radians = mPathType == BEZIER ? node.rotation * F32(M_PI / 180.0) : 0.0f;
         const F32 c = std::cos(radians), s = std::sin(radians);
         dglSceneBegin(DglSceneMode::LineLoop);
         for (const Point2F& corner : corners)
            dglSceneVertex(node.position.x + corner.x * c - corner.y * s, node.position.y + corner.x * s + corner.y * c);
         dglSceneEnd();
      }
   }
   Parent::renderObject(view, clip);
}

// How a 3D shape draws in the scene: into the window rectangle its box covers, with an
// orthographic projection fitted to the shape's bounds, its own depth buffer range reset first so
// that the scene drawn before it never hides it.

#include "scene/sceneGraph.h"
#include "scene/sceneView.h"
#include "scene/kinds/shape3D.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "math/mMatrix.h"
#include "platform/platformWindow.h"
#include "platform/profiler.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
   /// The window rectangle, in canvas pixels, that a world rectangle covers in the window.
   RectI canvasRectOf(z2dSceneView& window, const RectF& world)
   {
      const Point2F low = window.worldToWindowPoint(world.point);
      const Point2F high = window.worldToWindowPoint(world.point + world.extent);
      const Point2I a = window.windowToCanvasPoint(Point2I(S32(low.x), S32(low.y)));
      const Point2I b = window.windowToCanvasPoint(Point2I(S32(high.x), S32(high.y)));
      return RectI(a.x, a.y, b.x - a.x, b.y - a.y);
   }
}

void z2dShape3D::renderObject(const RectF& view, const RectF& clip)
{
   const char* device = Con::getVariable("$pref::Video::displayDevice");
   if (!mShapeInstance || Str::compareNoCase(device ? device : "", "D3D") == 0)
   {
      Parent::renderObject(view, clip);
      return;
   }
   TSShape* shape = mShapeInstance->getShape();
   const F32 halfWidth = (shape->bounds.max.x - shape->bounds.min.x) * 0.5f;
   const F32 halfHeight = (shape->bounds.max.y - shape->bounds.min.y) * 0.5f;
   const Point2F& size = getPhysics().getSize();
   // A shape with no extent in the plane, or an object of no size, has no projection to fit.
   if (!(halfWidth > 0.0f) || !(halfHeight > 0.0f) || !(size.x > 0.0f) || !(size.y > 0.0f))
   {
      Parent::renderObject(view, clip);
      return;
   }

   {
      PROFILE_SCOPE(Z2D_z2dShape3D_renderObject);
      const RectI savedViewport = dglGetViewport();

      z2dSceneGraph* graph = getSceneGraph();
      z2dSceneView* window = graph ? graph->getRenderingWindow() : nullptr;
      if (window)
      {
         const RectI box = canvasRectOf(*window, getWorldClip());
         dglSetViewport(box);
         // No shared pixel: an empty scissor, so nothing is drawn.
         RectI scissor = box;
         if (!scissor.intersect(savedViewport))
            scissor.extent.set(0, 0);
         glEnable(GL_SCISSOR_TEST);
         const S32 windowHeight = Platform::getWindowSize().y;
         glScissor(scissor.point.x, windowHeight - scissor.point.y - scissor.extent.y, scissor.extent.x,
                   scissor.extent.y);
      }

      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();

      // The depth of the whole viewport back to the middle of the range, colours untouched.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_ALWAYS);
      glColor4f(0, 0, 0, 1);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glBegin(GL_TRIANGLE_FAN);
      glVertex3f(-1, -1, 0);
      glVertex3f(-1, 1, 0);
      glVertex3f(1, 1, 0);
      glVertex3f(1, -1, 0);
      glEnd();
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

      const F32 largestScale = std::max(mScale.x, std::max(mScale.y, mScale.z));
      const F32 depth = shape->radius * largestScale;
      dglSetFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, -depth, 10.0f * depth, true);

      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      MatrixF rotation;
      mRotation.toMatrix(&rotation);
      dglMultMatrix(rotation);
      glScalef(mScale.x, mScale.y, mScale.z);
      const Point3F& centre = shape->center;
      glTranslatef(-centre.x - mOffset.x / size.x, -centre.y - mOffset.y, -centre.z - mOffset.z / size.y);

      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      mShapeInstance->setCurrentDetail(mDetailLevel, mIntraDetail);
      mShapeInstance->setAlpha(getBlendState().color.alpha);
      mShapeInstance->render();

      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glDisable(GL_DEPTH_TEST);
      dglSetViewport(savedViewport);
      glDisable(GL_SCISSOR_TEST);
   }
   Parent::renderObject(view, clip);
}

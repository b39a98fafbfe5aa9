// The canvas's frame: pre-rendering, the update rectangles, drawing the children, the tooltip and
// the cursor, and presenting.
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiHost.h"
#include "gui/core/guiPainters.h"
#include "platform/profiler.h"
#include "sim/checkedObjectPtr.h"
#include "gl/platformGL.h"

namespace
{
/// onPreRender for every awake control of a tree, children before their parent.
void preRenderTree(GuiControl* control)
{
   WatchedObjectPtr<GuiControl> watched(control);
   // By index: a control's onPreRender may change the tree.
   for (U32 i = 0; watched && i < control->size(); ++i)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(control->at(i));
      if (child && child->isAwake())
         preRenderTree(child);
   }
   if (watched)
      control->onPreRender();
}

/// The rectangle a cursor covers at a point, grown by two pixels on each side.
RectI cursorDirtyRect(GuiCursor* cursor, const Point2I& point)
{
   const Point2I corner = point - cursor->getHotSpot();
   return RectI(corner.x - 2, corner.y - 2, cursor->getExtent().x + 4, cursor->getExtent().y + 4);
}
} // namespace

void GuiCanvas::renderFrame(bool preRenderOnly, bool bufferSwap)
{
   GuiHost& host = GuiHost::get();
   Point2I screen;
   {
      PROFILE_SCOPE(CanvasPreRender);
      glDrawBuffer(mRenderFront ? GL_FRONT : GL_BACK);
      screen = host.getWindowSize();
      if (screen.x <= 0 || screen.y <= 0)
         return;
      fitChildrenToScreen();
      preRenderTree(this);
   }
   if (preRenderOnly)
      return;

   // Every full frame redraws the whole canvas.
   clearUpdateRegions();
   {
      PROFILE_SCOPE(CanvasRenderControls);
      GuiCursor* cursor = nullptr;
      bool showCursor = true;
      if (GuiControl* locked = mMouseCapturedControl)
         locked->getCursor(cursor, showCursor, mLastEvent);
      else if (GuiControl* over = mMouseControl)
         over->getCursor(cursor, showCursor, mLastEvent);
      if (!cursor)
         cursor = mDefaultCursor;

      const Point2I cursorPoint = getCursorPos();
      if (mLastCursorEnabled && mLastCursor)
         addDirtyRect(cursorDirtyRect(mLastCursor, mLastCursorPt));
      if (showCursor && cursor)
         addDirtyRect(cursorDirtyRect(cursor, cursorPoint));
      mLastCursorEnabled = showCursor;
      mLastCursor = cursor;
      mLastCursorPt = cursorPoint;

      RectI update;
      mergeUpdateRegions(update);
      if (intersectRects(update, RectI(0, 0, screen.x, screen.y)))
      {
         // By index: drawing may run script that changes the children.
         for (U32 i = 0; i < size(); ++i)
         {
            GuiControl* child = dynamic_cast<GuiControl*>(at(i));
            if (!child)
               continue;
            dglSetClipRect(update);
            dglDisableCulling();
            child->onRender(child->getPosition(), update);
         }

         renderTooltipStep(cursorPoint);

         dglSetClipRect(update);
         if (mCursorEnabled && mShowCursor)
         {
            // The cursor object may have gone with a script run while drawing.
            GuiCursor* drawn = mLastCursor;
            if (!cursor)
            {
               glColor4ub(255, 0, 0, 255);
               glRecti(cursorPoint.x, cursorPoint.y, cursorPoint.x + 2, cursorPoint.y + 2);
            }
            else if (drawn)
               drawn->render(cursorPoint - drawn->getHotSpot());
         }
      }
   }
   // The frame's queued drawing goes out whole before the swap; this also reads the no-batching
   // switch once a frame.
   dglFlush();
   if (bufferSwap)
      swapBuffers();
   {
      PROFILE_SCOPE(glFinish);
      glFinish();
   }
}

void GuiCanvas::renderTooltipStep(const Point2I& cursorPoint)
{
   GuiControl* over = mMouseControl;
   if (!over)
      return;
   const U32 now = GuiHost::get().getRealMilliseconds();
   if (over != mHoverControl.get())
   {
      if (mTooltipShown)
      {
         mTooltipShown = false;
         mHoverLeftControlTime = now;
      }
      mHoverControl = over;
      mHoverControlStart = now;
      return;
   }
   if (!mTooltipShown)
   {
      const U32 hoverTime = U32(over->getTipHoverTime());
      // Moving on from a shown tooltip shows the next one at once.
      if (now - mHoverControlStart >= hoverTime || now - mHoverLeftControlTime <= hoverTime)
      {
         mHoverPosition = cursorPoint;
         mTooltipShown = true;
      }
   }
   if (mTooltipShown)
      mTooltipShown = over->renderTooltip(mHoverPosition);
}

void GuiCanvas::repaint()
{
   clearUpdateRegions();
   GuiHost& host = GuiHost::get();
   if (host.isWindowReady() && !host.isWindowMinimized())
      renderFrame(false, true);
}

void GuiCanvas::addDirtyRect(const RectI& rect)
{
   RectI& current = mUpdateRects[2];
   if (current.extent.x == 0)
      current = rect;
   else
      current = unionRects(current, rect);
}

void GuiCanvas::clearUpdateRegions()
{
   const RectI bounds(mPosition, mExtent);
   mUpdateRects[0] = mUpdateRects[1] = mUpdateRects[2] = bounds;
}

void GuiCanvas::mergeUpdateRegions(RectI& rect)
{
   // All three take part, even one of zero size.
   rect = unionRects(unionRects(mUpdateRects[0], mUpdateRects[1]), mUpdateRects[2]);
   mUpdateRects[0] = mUpdateRects[1];
   mUpdateRects[1] = mUpdateRects[2];
   mUpdateRects[2] = RectI(0, 0, 0, 0);
}

void GuiCanvas::swapBuffers()
{
   PROFILE_SCOPE(SwapBuffers);
   if (!mRenderFront)
      GuiHost::get().swapBuffers();
}

void GuiCanvas::fitChildrenToScreen()
{
   const Point2I screen = GuiHost::get().getWindowSize();
   if (screen.x == 0 || screen.y == 0)
      return;
   mPosition.set(0, 0);
   mExtent = screen;
   // A child's resize callbacks may delete other children (the walk goes by index) or the canvas.
   const CheckedObjectPtr self(this);
   for (U32 i = 0; i < size(); ++i)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child || (child->getPosition() == Point2I(0, 0) && child->getExtent() == screen))
         continue;
      child->resize(Point2I(0, 0), screen);
      if (!self)
         return;
      clearUpdateRegions();
   }
}

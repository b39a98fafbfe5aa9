/*
 * Redraws the whole ruler on each render: it walks the pixels of its longer axis, subtracts the
 * scroll origin to get a content coordinate, and draws a line wherever tickStart gives a start.
 */
#include "gui/editor/guiEditorRuler.h"

#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "sim/simManager.h"

IMPLEMENT_CONOBJECT(GuiEditorRuler);

void GuiEditorRuler::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("refCtrl", TypeString, Offset(mRefCtrl, GuiEditorRuler));
}

Point2I GuiEditorRuler::contentOrigin() const
{
   GuiScrollCtrl* scroll = nullptr;
   // The name is looked up on every call, so no pointer to the scroll control is kept between
   // frames.
   if (mRefCtrl && mRefCtrl[0] && Sim::findObject(mRefCtrl, scroll))
      return scroll->getChildPosition();
   return Point2I(0, 0);
}

S32 GuiEditorRuler::tickStart(S32 v)
{
   // Every tenth pixel; longer every twentieth, longest every hundredth.
   if (v % 10 != 0)
      return -1;
   // The longest case is tested first because hundreds are also multiples of twenty. With an
   // origin of -130, pixel 70 measures 200 and starts at 1; 40 starts at 4, 30 at 6.
   if (v % 100 == 0)
      return 1;
   return v % 20 == 0 ? 4 : 6;
}

void GuiEditorRuler::onRender(Point2I offset, const RectI& updateRect)
{
   static const ColorI white(255, 255, 255, 255);
   static const ColorI black(0, 0, 0, 255);
   dglFillRect(updateRect, white);
   const Point2I origin = contentOrigin();
   if (isHorizontal())
   {
      for (S32 i = 0; i < mExtent.x; ++i)
      {
         const S32 start = tickStart(i - origin.x);
         if (start >= 0)
            dglDrawLine(offset.x + i, offset.y + start, offset.x + i, offset.y + 10, black);
      }
   }
   else
   {
      for (S32 j = 0; j < mExtent.y; ++j)
      {
         const S32 start = tickStart(j - origin.y);
         if (start >= 0)
            dglDrawLine(offset.x + start, offset.y + j, offset.x + 10, offset.y + j, black);
      }
   }
}

/*
 * Draws the picture and then a black rectangle over it whose alpha depends on the time since the
 * control woke. onWake records the start, onPreRender asks for another frame each time, and
 * onRender passes the elapsed time to coverAlpha. That call also sets the done flag, so the end of
 * the fade is noticed only when a frame is drawn.
 */
#include "gui/controls/guiFadeinBitmapCtrl.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/core/guiHost.h"

IMPLEMENT_CONOBJECT(GuiFadeinBitmapCtrl);

void GuiFadeinBitmapCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("fadeinTime", TypeS32, Offset(mFadeinTime, GuiFadeinBitmapCtrl));
   addField("waitTime", TypeS32, Offset(mWaitTime, GuiFadeinBitmapCtrl));
   addField("fadeoutTime", TypeS32, Offset(mFadeoutTime, GuiFadeinBitmapCtrl));
   addField("done", TypeBool, Offset(mDone, GuiFadeinBitmapCtrl));
}

bool GuiFadeinBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   mStartTime = GuiHost::get().getRealMilliseconds();
   mDone = false;
   return true;
}

void GuiFadeinBitmapCtrl::onPreRender()
{
   Parent::onPreRender();
   // Redrawn every frame while the fade runs.
   setDirty();
}

void GuiFadeinBitmapCtrl::onMouseDown(const GuiEvent& event)
{
   Con::executeArgs(this, 1, "click");
}

bool GuiFadeinBitmapCtrl::onKeyDown(const GuiEvent& event)
{
   Con::executeArgs(this, 1, "click");
   return true;
}

U32 GuiFadeinBitmapCtrl::coverAlpha(U32 elapsed)
{
   const U32 fadein = U32(mFadeinTime);
   const U32 wait = U32(mWaitTime);
   const U32 fadeout = U32(mFadeoutTime);
   // Sums in 64 bits: the times are script fields, and a huge one must not wrap the phases.
   const U64 t = elapsed;
   // A zero fade-in never enters this branch, which avoids the division by zero. With 1000 ms, t =
   // 250 gives 191.
   if (t < fadein)
      return U32(255.0 - F64(t) / F64(fadein) * 255.0);
   if (t < U64(fadein) + wait)
      return 0;
   // With the default times, t = 3500 is 500 ms into the fade-out and gives 127.
   if (t < U64(fadein) + wait + fadeout)
      return U32(F64(t - wait - fadein) * 255.0 / F64(fadeout));
   mDone = true;
   // Without a fade-out the picture stays uncovered at the end.
   return fadeout == 0 ? 0 : 255;
}

void GuiFadeinBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   // Unsigned subtraction keeps the elapsed time right across a wrap of the 32-bit clock.
   const U32 alpha = coverAlpha(GuiHost::get().getRealMilliseconds() - mStartTime);
   dglFillRect(RectI(offset, mExtent), ColorI(0, 0, 0, U8(alpha)));
}

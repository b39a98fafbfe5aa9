#pragma once
// A splash image: the picture fades in from black, stays, and fades out to black on the real
// clock (the GUI host's, which tests replace) from the moment the control wakes; a mouse press or
// a key raises "click".

#include "gui/controls/guiBitmapCtrl.h"

class GuiFadeinBitmapCtrl : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiFadeinBitmapCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// The black cover's alpha t milliseconds after the wake (255 hides the picture); marks the
   /// control done once the fade-out has ended.
   U32 coverAlpha(U32 elapsed);
   bool isDone() const { return mDone; }

protected:
   U32 mStartTime = 0;
   bool mDone = false;
   S32 mFadeinTime = 1000;
   S32 mWaitTime = 2000;
   S32 mFadeoutTime = 1000;
};

#pragma once
// The push button: a bitmap array of states from its profile, or a filled frame, with the caption
// justified inside.

#include "gui/controls/guiButtonBaseCtrl.h"

class GuiButtonCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   GuiButtonCtrl();
   DECLARE_CONOBJECT(GuiButtonCtrl);

   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The state picture drawn now: 1 normal, 2 pressed or on, 3 highlighted, 4 inactive (always
   /// 1 when the profile has only one set).
   S32 getStatePicture() const;
   bool hasBitmapArray() const { return mHasTheme; }
   bool hasOneSetOnly() const { return mOneSetOnly; }

protected:
   /// The push button's look; the picture buttons fall back to it.
   void renderButton(Point2I offset, const RectI& updateRect);

   bool mHasTheme = false;  ///< the profile's array has at least one nine-piece set
   bool mOneSetOnly = true; ///< fewer than four sets: every state draws set 1
};

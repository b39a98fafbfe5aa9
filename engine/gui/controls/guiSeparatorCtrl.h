#pragma once
// A thin raised line across the control, vertical or horizontal, that a horizontal one can
// interrupt with a caption; it divides groups of controls.

#include "gui/core/guiControl.h"

class GuiSeparatorCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum SeparatorType : S32
   {
      SeparatorTypeVertical = 0,
      SeparatorTypeHorizontal = 1,
   };

   GuiSeparatorCtrl();
   DECLARE_CONOBJECT(GuiSeparatorCtrl);
   static void registerPersistentFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

protected:
   bool mInvisible = false;
   const char* mText = nullptr;
   S32 mTextLeftMargin = 0;
   S32 mMargin = 2;
   S32 mSeparatorType = SeparatorTypeVertical;
};

/// A plain control that carries one flag for scripts, `done`, and does nothing else.
class GuiAviBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiAviBitmapCtrl);
   static void registerPersistentFields();

protected:
   bool mDone = true;
};

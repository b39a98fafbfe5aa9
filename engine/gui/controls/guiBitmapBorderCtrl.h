#pragma once
// A frame of eight pieces cut from the profile's bitmap array, drawn around the children.

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class GuiBitmapBorderCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiBitmapBorderCtrl);

   /// Fails (the control stays asleep) when the profile's array has fewer than eight pieces.
   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The pieces: top-left, top-right, top, left, right, bottom-left, bottom, bottom-right.
   enum Piece
   {
      TopLeft,
      TopRight,
      Top,
      Left,
      Right,
      BottomLeft,
      Bottom,
      BottomRight,
      PieceCount
   };

protected:
   TextureHandle mTextureHandle;
};

/// A container that draws nothing but its children.
class GuiBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiBackgroundCtrl();
   DECLARE_CONOBJECT(GuiBackgroundCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override;
};

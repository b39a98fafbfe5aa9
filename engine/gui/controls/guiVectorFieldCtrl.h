#pragma once
// A test control for the screen-copy helpers: it keeps a swirled distortion grid and a screen
// copy sized to itself, and on screen adds a faint green to whatever lies below its rectangle, so
// its place shows without hiding what is under it. Its children are not drawn; its ticks do
// nothing.

#include "dgl/dynamicTexture.h"
#include "dgl/gTexManager.h"
#include "dgl/vectorField.h"
#include "gui/core/guiTickCtrl.h"

#include <memory>

class GuiVectorFieldCtrl : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   enum : S32
   {
      FieldColumns = 16,
      FieldRows = 21,
   };

   DECLARE_CONOBJECT(GuiVectorFieldCtrl);

   bool onAdd() override;
   void onRemove() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   const VectorField* getField() const { return mField.get(); }
   const DynamicTexture& getScreenCopy() const { return mScreenCopy; }
   const TextureHandle& getTexture() const { return mTexture; }

   /// The swirl: each grid point's texture coordinate turned about the texture's middle, the more
   /// the farther the point lies from the grid's middle.
   static void swirl(S32 column, S32 row, const VectorField* field, F32 extentX, F32 extentY, Point2F& coordinate);

private:
   std::unique_ptr<VectorField> mField;
   DynamicTexture mScreenCopy;
   ColorF mColor{1.0f, 0.0f, 0.0f, 1.0f};
   TextureHandle mTexture;
};

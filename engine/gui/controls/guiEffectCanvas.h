#pragma once
// A canvas that can play a full-screen effect over the GUI: once started it copies the finished
// frame into a screen copy and, frame after frame, draws that copy back over the window through a
// grid whose texture coordinates are shifted, tinted by a constant blend colour, copying the
// result again on every 32 ms tick, so the picture drifts left and takes the tint; after 101
// ticks it renders like a plain canvas again. Until started it is a plain canvas.
//
// Nothing in the engine starts the effect or turns on the grid lines: requestEffect and
// setShowGrid are there for whoever drives it from C++ (the tests do).

#include "core/iTickable.h"
#include "dgl/dynamicTexture.h"
#include "dgl/vectorField.h"
#include "gui/core/guiCanvas.h"

#include <memory>

class GuiEffectCanvas : public GuiCanvas, public ITickable
{
   typedef GuiCanvas Parent;

public:
   enum : S32
   {
      GridColumns = 16,
      GridRows = 12,
      /// Ticks counted (from 0) while the effect still recaptures; the next one ends it.
      LastEffectTick = 100,
   };

   GuiEffectCanvas();
   ~GuiEffectCanvas() override;
   DECLARE_CONOBJECT(GuiEffectCanvas);

   void renderFrame(bool preRenderOnly, bool bufferSwap = true) override;
   void setContent(GuiControl* control) override;
   /// Points the screen copy at the canvas and rebuilds the grid over the copy's texture.
   virtual void rebuildEffectField();

   void interpolateTick(F32 delta) override {}
   void processTick() override;
   void advanceTime(F32 timeDelta) override {}

   /// The effect starts with the next frame.
   void requestEffect() { mStartRequested = true; }
   void setShowGrid(bool show) { mShowGrid = show; }
   bool isEffectActive() const { return mEffectActive; }
   U32 getTickCounter() const { return mTickCounter; }
   const VectorField& getField() const { return *mField; }
   const DynamicTexture& getScreenCopy() const { return mScreenCopy; }

private:
   /// The grid point's texture coordinate moved right by 1 % of the texture, so the copy drawn
   /// through the grid moves left.
   static void shiftLeft(S32 column, S32 row, const VectorField* field, F32 extentX, F32 extentY, Point2F& coordinate);
   void drawCopy();

   bool mEffectActive = false;
   bool mShowGrid = false;
   bool mRecapturePending = false;
   bool mStartRequested = false;
   U32 mTickCounter = 0;
   std::unique_ptr<VectorField> mField;
   DynamicTexture mScreenCopy;
   ColorF mBlendColor{1.0f, 0.0f, 0.0f, 1.0f};
   Point2I mLastWindowSize;
};

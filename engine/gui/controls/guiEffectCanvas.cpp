#include "gui/controls/guiEffectCanvas.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/core/guiHost.h"
#include "platform/platformAssert.h"

IMPLEMENT_CONOBJECT(GuiEffectCanvas);

GuiEffectCanvas::GuiEffectCanvas()
   : mField(new VectorField(Point2I(GridColumns, GridRows), 1.0f, 1.0f))
{
   // No size seen yet: the first frame points the copy at the window and builds the grid, even
   // when the window happens to be as large as the canvas was made (the copy would otherwise
   // have no texture, and a started effect would paint the window in the bare tint).
   mLastWindowSize.set(0, 0);
}

GuiEffectCanvas::~GuiEffectCanvas() = default;

void GuiEffectCanvas::shiftLeft(S32, S32, const VectorField*, F32, F32, Point2F& coordinate)
{
   coordinate.x += 0.01f;
}

void GuiEffectCanvas::rebuildEffectField()
{
   mScreenCopy.update(RectI(mPosition, mExtent));
   const TextureHandle texture = mScreenCopy.getTextureHandle();
   const F32 u = texture.getWidth() ? F32(texture.getBitmapWidth()) / F32(texture.getWidth()) : 1.0f;
   const F32 v = texture.getHeight() ? F32(texture.getBitmapHeight()) / F32(texture.getHeight()) : 1.0f;
   mField->buildField(u, v, 0, shiftLeft);
}

void GuiEffectCanvas::setContent(GuiControl* control)
{
   Parent::setContent(control);
   mTickCounter = 0;
}

void GuiEffectCanvas::processTick()
{
   if (!mEffectActive)
      return;
   if (mTickCounter++ > LastEffectTick)
      mEffectActive = false;
   else
      mRecapturePending = true;
}

void GuiEffectCanvas::drawCopy()
{
   // The tint goes through the constant blend colour; without it the frame stays as drawn.
   if (!OpenGL::gExtensionState.blendColor)
      return;
   glDisable(GL_LIGHTING);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBindTexture(GL_TEXTURE_2D, mScreenCopy.getTextureHandle().getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
   const F32 color[4] = {mBlendColor.red, mBlendColor.green, mBlendColor.blue, mBlendColor.alpha};
   glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
   glBlendColorEXT(color[0], color[1], color[2], color[3]);
   // Each drawn pixel becomes the copy's pixel times the blend colour.
   glBlendFunc(GL_CONSTANT_COLOR_EXT, GL_ZERO);
   F32 current[4] = {color[0], color[1], color[2], color[3]};
   glGetFloatv(GL_BLEND_COLOR_EXT, current);
   mBlendColor = ColorF(current[0], current[1], current[2], current[3]);
   mField->renderField(true, false);
   glDisable(GL_TEXTURE_2D);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GuiEffectCanvas::renderFrame(bool preRenderOnly, bool bufferSwap)
{
   if (mEffectActive)
      clearUpdateRegions();
   Parent::renderFrame(preRenderOnly, false);

   // No window, nothing to copy, draw or show.
   const Point2I window = GuiHost::get().getWindowSize();
   if (window.x <= 0 || window.y <= 0)
      return;
   if (window != mLastWindowSize)
   {
      rebuildEffectField();
      mLastWindowSize = window;
   }
   if (mStartRequested)
   {
      mStartRequested = false;
      mScreenCopy.copyBackBuffer();
      mEffectActive = true;
      // Each run counts its own ticks (a second run would otherwise end on its first tick).
      mTickCounter = 0;
   }
   if (mEffectActive)
   {
      // The grid spans the viewport: the whole window.
      dglSetClipRect(RectI(0, 0, window.x, window.y));
      drawCopy();
   }
   if (mRecapturePending)
   {
      mScreenCopy.copyBackBuffer();
      mRecapturePending = false;
   }
   if (mShowGrid)
      mField->visualizeField(1.0f);
   // Every call presents, pre-render-only ones too.
   swapBuffers();
}

CONSOLE_FUNCTION(createEffectCanvas, bool, 2, 2, "(string windowTitle) Creates the window and a canvas that can play a full-screen effect.")
{
   if (GuiCanvas::getCanvas())
   {
      PlatformAssert::report(PlatformAssert::Fatal_ISV, "gui/controls/guiEffectCanvas", __LINE__,
                             "createEffectCanvas: canvas has already been instantiated");
      return false;
   }
   if (!GuiHost::get().initWindow(Point2I(800, 600), argv[1]))
      return false;

   GuiEffectCanvas* canvas = new GuiEffectCanvas();
   // Its "onAdd" may delete it.
   canvas->assignName("Canvas");
   if (!Sim::registerOrDelete(canvas))
      return false;
   GuiCanvas::setCanvas(canvas);
   return true;
}

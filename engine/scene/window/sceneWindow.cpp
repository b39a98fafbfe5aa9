// The scene window as a GUI control: its scene graph, point conversions, rendering through the
// camera and the debug banner.
#include "scene/window/sceneWindow.h"
#include "console/console.h"
#include "dgl/dgl.h"
#include "console/consoleTypes.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "math/mRandom.h"
#include "platform/profiler.h"
#include "sim/checkedObjectPtr.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(z2dSceneWindow);

namespace
{
   // The banner pads its values to fixed widths, so its columns line up only in a font like this
   // one, whose characters are all equally wide.
   const char* const DefaultBannerFont = "Lucida Console";
   const S32 DefaultBannerFontSize = 12;
}

z2dSceneWindow::z2dSceneWindow() = default;

z2dSceneWindow::~z2dSceneWindow() = default;

void z2dSceneWindow::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // These fields are bound to the members by offset, so a value set through one is stored without
   // running a setter.
   addField("lockMouse", TypeBool, Offset(mLockMouse, z2dSceneWindow));
   addField("useWindowMouseEvents", TypeBool, Offset(mUseWindowMouseEvents, z2dSceneWindow));
   addField("useObjectMouseEvents", TypeBool, Offset(mUseObjectMouseEvents, z2dSceneWindow));
   addField("cameraInterpolationMode", TypeS32, Offset(mCameraInterpolationMode, z2dSceneWindow));

   registerEventModifierNames();
}

bool z2dSceneWindow::onAdd()
{
   if (!Parent::onAdd())
      return false;
   setCurrentCameraPosition(0.0f, 0.0f, 100.0f, 75.0f);
   setCurrentCameraZoom(1.0f);
   resetMoveClock();
   // The two colours passed are this window's own members, taken by reference, so assigning them
   // back changes nothing: the call only loads the font.
   setDebugFont(DefaultBannerFont, DefaultBannerFontSize, mBannerTextColour, mBannerBackgroundColour);
   return true;
}

void z2dSceneWindow::onRemove()
{
   // A removed window waits for its memory until the pass ends; it ticks no more meanwhile.
   setProcessTicks(false);
   // The camera and the graph are let go before the parent's removal runs.
   resetSceneGraph();
   Parent::onRemove();
}

void z2dSceneWindow::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // A child's resize callback may delete this window.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self)
      return;
   char bounds[64];
   // The text comes from the members, not the arguments, so scripts see the bounds the parent
   // settled on. Four numbers of up to 11 characters, three spaces and the terminator take 48
   // bytes at most.
   std::snprintf(bounds, sizeof(bounds), "%d %d %d %d", mPosition.x, mPosition.y, mExtent.x, mExtent.y);
   // This stays last because the script may delete the window, and nothing of it is touched
   // afterwards.
   Con::executeArgs(this, 2, "onExtentChange", bounds);
}

// Switches graphs by first detaching from the old one. The list of objects under the mouse is
// emptied because it was gathered from the old graph. Null leaves the window without a scene.
void z2dSceneWindow::setSceneGraph(z2dSceneGraph* graph)
{
   resetSceneGraph();
   mObjectsUnderMouse.clear();
   mSceneGraph = graph;
}

void z2dSceneWindow::resetSceneGraph()
{
   // Dismounting comes first, while the window still has the graph it is leaving.
   dismountCamera();
   mSceneGraph = nullptr;
}

// Scales a pixel counted from the window's own top left corner and adds the view's minimum corner.
// With viewMin.x at -50 and 0.125 world units per pixel, pixel 400 is world x 0. It reads the
// camera as last calculated, so callers here run calculateCurrentView first.
Point2F z2dSceneWindow::windowToWorldPoint(const Point2F& windowPoint) const
{
   const CameraView& c = mCurrentCamera;
   return Point2F(c.viewMin.x + windowPoint.x * c.worldPerPixel.x, c.viewMin.y + windowPoint.y * c.worldPerPixel.y);
}

// The inverse of windowToWorldPoint: with the same numbers, world x 25 gives (25 + 50) / 0.125 =
// pixel 600. The result is not rounded and may lie outside the window.
Point2F z2dSceneWindow::worldToWindowPoint(const Point2F& worldPoint) const
{
   const CameraView& c = mCurrentCamera;
   return Point2F((worldPoint.x - c.viewMin.x) / c.worldPerPixel.x, (worldPoint.y - c.viewMin.y) / c.worldPerPixel.y);
}

// Answers in world units with a scene graph attached, but in window pixels without one. A window
// that is not on a canvas gives (0, 0).
Point2F z2dSceneWindow::getMousePosition()
{
   calculateCurrentView();
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return Point2F(0, 0);
   const Point2I local = globalToLocalCoord(canvas->getCursorPos());
   const Point2F windowPoint(F32(local.x), F32(local.y));
   return mSceneGraph ? windowToWorldPoint(windowPoint) : windowPoint;
}

void z2dSceneWindow::setMousePosition(const Point2F& worldPoint)
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return;
   if (!mSceneGraph)
   {
      Con::error("z2dSceneWindow::setMousePosition() - No scene graph attached!");
      return;
   }
   calculateCurrentView();
   const Point2F windowPoint = worldToWindowPoint(worldPoint);
   // Far-off points stay within what a pixel coordinate can hold.
   auto toPixel = [](F32 v) { return S32(std::fmax(-1.0e9f, std::fmin(1.0e9f, std::isfinite(v) ? v : 0.0f))); };
   // NaN and infinity become 0 and the rest is limited to a thousand million either way. That
   // keeps the conversion to S32 defined and leaves room for adding the window's offset.
   canvas->setCursorPos(localToGlobalCoord(Point2I(toPixel(windowPoint.x), toPixel(windowPoint.y))));
}

bool z2dSceneWindow::getIsWindowPoint(const Point2F& worldPoint)
{
   calculateCurrentView();
   const Point2F windowPoint = worldToWindowPoint(worldPoint);
   // Rounding down matters at the edges: -0.3 becomes -1 and is outside, where cutting the
   // fraction would give 0 and count as inside. In a window 800 wide, 799.9 is inside and 800 is
   // not. The sums run in F64 so that large coordinates neither overflow nor lose whole pixels.
   const F64 x = std::floor(F64(windowPoint.x)) + mPosition.x;
   const F64 y = std::floor(F64(windowPoint.y)) + mPosition.y;
   return x >= mPosition.x && x < F64(mPosition.x) + mExtent.x && y >= mPosition.y && y < F64(mPosition.y) + mExtent.y;
}

void z2dSceneWindow::setDebugFont(const char* name, S32 size, const ColorF& text, const ColorF& background)
{
   const char* cache = GuiControlProfile::getFontCacheDirectory();
   // A size below 1 is raised to 1 first, since a negative one would turn into a huge unsigned
   // number.
   mDebugFont = GFont::create(name, U32(std::max(size, 1)), cache, 0);
   if (!mDebugFont)
   {
      Con::warn("z2dSceneWindow::setDebugFont() - Invalid font selected! '%s' (%d). (Using default)", name, size);
      // This fallback may fail too, in which case renderBanner draws just the box. The colours
      // below are taken whichever font was loaded.
      mDebugFont = GFont::create(DefaultBannerFont, DefaultBannerFontSize, cache, 0);
   }
   mBannerTextColour = text;
   mBannerBackgroundColour = background;
}

std::vector<std::string> z2dSceneWindow::formatBannerLines(z2dSceneGraph& graph, const CameraView& camera)
{
   const z2dDebugStats& stats = graph.getDebugStats();
   const char* realFps = Con::getVariable("fps::real");
   // The frame rate comes from a script variable; while it is missing or empty the banner shows 0.
   const F32 fps = (realFps && *realFps) ? F32(std::atof(realFps)) : 0.0f;
   const RectF& area = camera.area;
   std::vector<std::string> lines;
   char text[BannerTextSize];
   // snprintf cuts a line that huge values would lengthen past the buffer.
   auto add = [&](int) { lines.emplace_back(text); };
   // The argument is evaluated before the call, so snprintf has filled the shared buffer by the
   // time add copies it. The int it returns is ignored.
   add(std::snprintf(text, sizeof(text), "TotalObj : %7.1d /", S32(graph.getSceneObjectCount())));
   add(std::snprintf(text, sizeof(text),
                     "SceneTime: %7.1f / ActualFPS: %7.1f /    MinFPS: %7.1f  /    MaxFPS: %7.1f / DeltaFPS: %7.1f /",
                     graph.getSceneTime(), fps, graph.getMinFps(), graph.getMaxFps(),
                     graph.getMaxFps() - graph.getMinFps()));
   // The camera position shown is the centre of the area: a corner at -50 with a width of 100
   // gives 0.
   add(std::snprintf(text, sizeof(text),
                     "X-Pos    : %7.1f / Y-Pos    : %7.1f / X-Width  : %7.1f  / Y-Height : %7.1f / Zoom    : %7.1f /",
                     area.point.x + area.extent.x * 0.5f, area.point.y + area.extent.y * 0.5f, area.extent.x,
                     area.extent.y, camera.zoom));
   add(std::snprintf(text, sizeof(text), "X-Min    : %7.1f / Y-Min    : %7.1f / X-Max    : %7.1f  / Y-Max    : %7.1f /",
                     area.point.x, area.point.y, area.point.x + area.extent.x, area.point.y + area.extent.y));
   // The counters are cast to S32 because %d must be given an int.
   add(std::snprintf(text, sizeof(text),
                     "BinReloc : %7.1d / MaxReloc : %7.1d / BinCollis: %7.1d  / MaxCollis: %7.1d / BinSearch: %7.1d",
                     S32(stats.binRelocations), S32(graph.getPeakBinRelocations()), S32(stats.binCollisions),
                     S32(graph.getPeakBinCollisions()), S32(stats.binSearches)));
   add(std::snprintf(text, sizeof(text), "PotCol   : %7.1d / ActCol   : %7.1d / ColHit   : %7.1f%% / Contacts : %7.1d /",
                     S32(stats.potCol), S32(stats.actCol), stats.colHit, S32(stats.contacts)));
   add(std::snprintf(text, sizeof(text),
                     "PotRender: %7.1d / ActRender: %7.1d / RenderHit: %7.1f%% / SortedObj: %7.1d /",
                     S32(stats.potRender), S32(stats.actRender), stats.renderHit, S32(stats.sortedObjects)));
   add(std::snprintf(text, sizeof(text), "ParFree  : %7.1d / ParUsed  : %7.1d /", S32(stats.particlesFree),
                     S32(stats.particlesUsed)));
   return lines;
}

void z2dSceneWindow::renderBanner(const RectI& updateRect)
{
   GFont* font = mDebugFont ? static_cast<GFont*>(mDebugFont.operator->()) : nullptr;
   // The box height must follow the number of lines: eight lines starting at row 2 make ten rows,
   // plus 8 pixels above and below. At a font height of 16 the box is 176 high, and the last line
   // runs from 152 to 168.
   const S32 fontHeight = font ? S32(font->getHeight()) : 0;
   // A rectangle fill blends by alpha, and text drawing turns blending off after it.
   dglFillRect(RectI(updateRect.point, Point2I(updateRect.extent.x, 16 + 10 * fontHeight)),
               mBannerBackgroundColour.toColorI());
   // Without a font the box stays empty rather than drawing text with nothing.
   if (!font)
      return;
   dglSetBitmapTint(mBannerTextColour);
   const std::vector<std::string> lines = formatBannerLines(*mSceneGraph, mCurrentCamera);
   const S32 left = updateRect.point.x + 8;
   for (size_t k = 0; k < lines.size(); ++k)
   {
      const S32 top = updateRect.point.y + 8 + S32(k + 2) * fontHeight;
      dglDrawText(font, Point2I(left, top), reinterpret_cast<const UTF8*>(lines[k].c_str()));
   }
   // The tint is shared drawing state and would otherwise colour what is drawn next.
   dglClearBitmapTint();
}

void z2dSceneWindow::onRender(Point2I offset, const RectI& updateRect)
{
   PROFILE_SCOPE(Z2D_z2dSceneWindow_onRender);
   // Kept in a local so that the calls after rendering reach the graph that was rendered, even if
   // a callback gave the window another.
   z2dSceneGraph* graph = mSceneGraph;
   // Without a graph, or with no pixels in an axis, there is nothing to show, children included.
   if (!graph || mExtent.x <= 0 || mExtent.y <= 0 || updateRect.extent.x <= 0 || updateRect.extent.y <= 0)
      return;

   calculateCurrentView();
   const CameraView& camera = mCurrentCamera;
   // Only the part of the view under updateRect is projected, so a partial redraw keeps its scale.
   // With the window at canvas x 100, updateRect from 300 to 500, viewMin.x at -50 and 0.125 units
   // per pixel, left is -50 + 200 * 0.125 = -25 and right is 0.
   F32 left = camera.viewMin.x + F32(updateRect.point.x - offset.x) * camera.worldPerPixel.x;
   F32 right = camera.viewMin.x + F32(updateRect.point.x + updateRect.extent.x - offset.x) * camera.worldPerPixel.x;
   F32 top = camera.viewMin.y + F32(updateRect.point.y - offset.y) * camera.worldPerPixel.y;
   F32 bottom = camera.viewMin.y + F32(updateRect.point.y + updateRect.extent.y - offset.y) * camera.worldPerPixel.y;
   if (mCameraShaking)
   {
      // The magnitude is a full swing in pixels, half to each side: 8 at 0.125 units per pixel
      // moves the view by up to 0.5 units. Opposite edges move together, so the scale stays the
      // same.
      const F32 sx = mShakeMagnitude * camera.worldPerPixel.x * 0.5f;
      const F32 sy = mShakeMagnitude * camera.worldPerPixel.y * 0.5f;
      mShakeOffset.set(getRandomF(-sx, sx), getRandomF(-sy, sy));
      left += mShakeOffset.x;
      right += mShakeOffset.x;
      top += mShakeOffset.y;
      bottom += mShakeOffset.y;
   }

   const RectI savedClip = dglGetClipRect();
   // World y grows downward, as window y does.
   dglPushWorldView(left, top, right, bottom, updateRect);

   // The hidden object is held by a watched reference: once deleted it is simply gone.
   z2dSceneObject* hidden = mDontRenderObject;
   // An object that is already invisible is left alone, or restoring it afterwards would make it
   // visible.
   const bool hide = hidden && hidden->getVisible();
   if (hide)
      hidden->setVisible(false);
   // The scene's callbacks ("onUpdateScene", tile scripts) may delete the graph, this window or
   // the hidden object: each is looked at again before it is touched. The GL state is put back
   // whatever happened.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr graphAlive(graph);
   const CheckedObjectPtr hiddenAlive(hidden);
   graph->setRenderingWindow(this);
   graph->renderView(camera.viewArea, mRenderLayerMask, mRenderGroupMask, graph->getDebugStatsForRender());
   if (graphAlive)
      graph->setRenderingWindow(nullptr);
   if (hide && hiddenAlive)
      hidden->setVisible(true);

   // These two lines use no member of the window, so they can run before the check that it still
   // exists.
   dglPopWorldView();
   dglSetClipRect(savedClip);
   if (!self)
      return;

   // Drawn after the world view is popped, so the banner is in window coordinates, above the scene
   // and below the child controls.
   if (graphAlive && graph->getDebugOn(0))
      renderBanner(updateRect);

   renderChildren(offset, updateRect);
   if (!self)
      return;
   // Marking the window dirty on each completed render keeps a moving scene being redrawn.
   setDirty();
   dglSetClipRect(savedClip);
}

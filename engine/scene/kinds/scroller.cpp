/*
 * Draws the first frame of an image map over the object with texture coordinates that slide as
 * time passes. integrateObject moves the scroll position on each tick and keeps the last two
 * positions, interpolateObject blends them into a render offset, and renderObject turns that
 * offset into texture coordinates. Fields, script methods and copyTo all enter through the same
 * setters. Setting the speed or position also brings the tick and render offsets back to the
 * position, so no blend runs across a jump.
 */
#include "scene/kinds/scroller.h"

#include "scene/object/sceneObjectDatablock.h"
#include "scene/words.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dglScene.h"
#include "math/mMathFn.h"
#include "sim/simManager.h"

#include <cmath>

IMPLEMENT_CONOBJECT(z2dScroller);

namespace
{
   // Serves both as the slack of nearlyEqual and as the smallest repeat that setRepeat stores.
   constexpr F32 kTolerance = 0.0001f;

   bool nearlyEqual(F32 a, F32 b) { return std::fabs(a - b) <= kTolerance; }

   /// The remainder of 1, so offsets stay inside one texture repeat; a value that is not finite
   /// (a zero-sized object, a hostile speed) becomes 0 rather than spreading through the offsets.
   F32 wrapOffset(F32 value)
   {
      // fmod keeps the sign, so 2.75 becomes 0.75 and -1.25 becomes -0.25; an infinite value gives
      // NaN, which the next line catches.
      const F32 wrapped = std::fmod(value, 1.0f);
      return std::isfinite(wrapped) ? wrapped : 0.0f;
   }
}

/// The protected fields' setters: each goes through the checking setter and stores nothing itself.
struct z2dScrollerFieldAccess
{
   static z2dScroller& of(void* object) { return *static_cast<z2dScroller*>(static_cast<SimObject*>(object)); }
   static bool imageMap(void* object, const char* data)
   {
      of(object).setImageMap(data);
      return false;
   }
   static bool repeatX(void* object, const char* data)
   {
      // The setter takes both axes, so the one not being written is passed back as it stands.
      of(object).setRepeat(Str::toFloat(data), of(object).mRepeatY);
      return false;
   }
   static bool repeatY(void* object, const char* data)
   {
      of(object).setRepeat(of(object).mRepeatX, Str::toFloat(data));
      return false;
   }
   static bool scrollX(void* object, const char* data)
   {
      of(object).setScroll(Str::toFloat(data), of(object).mScrollY);
      return false;
   }
   static bool scrollY(void* object, const char* data)
   {
      of(object).setScroll(of(object).mScrollX, Str::toFloat(data));
      return false;
   }
   static bool scrollPositionX(void* object, const char* data)
   {
      of(object).setScrollPosition(Str::toFloat(data), of(object).mScrollPositionY);
      return false;
   }
   static bool scrollPositionY(void* object, const char* data)
   {
      of(object).setScrollPosition(of(object).mScrollPositionX, Str::toFloat(data));
      return false;
   }
};

z2dScroller::z2dScroller() : mImageMapName(StringTable->insert(""))
{
   // Objects written to a file leave out the fields still at these values.
   if (z2dSceneObjectDatablock* defaults = getDefaultSceneObjectDatablock())
   {
      defaults->setFieldValue(StringTable->insert("repeatX"), nullptr, "1");
      defaults->setFieldValue(StringTable->insert("repeatY"), nullptr, "1");
      defaults->setFieldValue(StringTable->insert("scrollX"), nullptr, "0");
      defaults->setFieldValue(StringTable->insert("scrollY"), nullptr, "0");
      defaults->setFieldValue(StringTable->insert("scrollPositionY"), nullptr, "0");
      defaults->setFieldValue(StringTable->insert("scrollPositionX"), nullptr, "0");
   }
}

z2dScroller::~z2dScroller()
{
   mImageMap.release();
}

void z2dScroller::registerPersistentFields()
{
   typedef z2dScroller O;
   typedef z2dScrollerFieldAccess A;
   // These fields have no getter, so a read comes straight from the member at the offset. The name
   // is therefore kept as text beside the map itself.
   addProtectedField("imageMap", TypeString, Offset(mImageMapName, O), &A::imageMap);
   addProtectedField("repeatX", TypeF32, Offset(mRepeatX, O), &A::repeatX);
   addProtectedField("repeatY", TypeF32, Offset(mRepeatY, O), &A::repeatY);
   addProtectedField("scrollX", TypeF32, Offset(mScrollX, O), &A::scrollX);
   addProtectedField("scrollY", TypeF32, Offset(mScrollY, O), &A::scrollY);
   addProtectedField("scrollPositionX", TypeF32, Offset(mScrollPositionX, O), &A::scrollPositionX);
   addProtectedField("scrollPositionY", TypeF32, Offset(mScrollPositionY, O), &A::scrollPositionY);
   Parent::registerPersistentFields();
}

bool z2dScroller::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Starts the previous, current and render offsets at the position, so the first frames do not
   // blend from somewhere else.
   resetTickOffsets();
   return true;
}

// Asks for validity at each call, because a map that was valid when assigned may not be so later.
// Callers need to test only for null.
z2dImageMapDatablock* z2dScroller::getValidImageMap() const
{
   z2dImageMapDatablock* imageMap = mImageMap.get();
   return imageMap && imageMap->getIsValid() ? imageMap : nullptr;
}

bool z2dScroller::setImageMap(const char* name)
{
   // The pointer is kept in mImageMapName, so it must come from the string table and not from the
   // caller's buffer, which may not last. A null name is looked up as an empty one.
   const char* interned = StringTable->insert(name ? name : "");
   z2dImageMapDatablock* imageMap = nullptr;
   Sim::findObject(interned, imageMap);
   if (!imageMap || !imageMap->getIsValid())
   {
      Con::warn("z2dScroller::setImageMap() - Invalid z2dImageMapDatablock datablock (%s)", interned);
      return false;
   }
   // Repeating is left to texture wrapping, which repeats a whole texture; a frame that is only
   // part of one would show its neighbours.
   if (imageMap->getImageMode() != z2dImageMapDatablock::FULL)
   {
      Con::warn("z2dScroller::setImageMap() - z2dImageMapDatablock datablock *must* be in FULL mode! (%s)", interned);
      return false;
   }
   // Map and name change together and only after both checks, so a refused name leaves the
   // previous pair in use.
   mImageMap.assign(imageMap);
   mImageMapName = interned;
   return true;
}

void z2dScroller::setRepeat(F32 x, F32 y)
{
   // The tests are negated rather than written as <=, so NaN is warned about too.
   if (!(x > kTolerance) || !(y > kTolerance))
      Con::warn("z2dScroller::setRepeat() - Repeats must be greater than zero!");
   // Written so that NaN, which compares false, takes the floor too.
   mRepeatX = x > kTolerance ? x : kTolerance;
   mRepeatY = y > kTolerance ? y : kTolerance;
}

void z2dScroller::setScroll(F32 x, F32 y)
{
   // Speeds are world units per second along the object; integrateObject converts them to texture
   // repeats. They are stored unchecked, and a value that is not finite is dropped there.
   mScrollX = x;
   mScrollY = y;
   resetTickOffsets();
}

void z2dScroller::setScrollPosition(F32 x, F32 y)
{
   mScrollPositionX = wrapOffset(x);
   mScrollPositionY = wrapOffset(y);
   resetTickOffsets();
}

Point2F z2dScroller::worldToScrollOffset(F32 x, F32 y) const
{
   // Converts world units to texture repeats: on an object 100 wide with 2 repeats, 25 units give
   // 25 * 2 / 100 = 0.5. A size of zero gives a value that is not finite, which setScrollPosition
   // turns into 0.
   const Point2F& size = getPhysics().getSize();
   return Point2F(x * mRepeatX / size.x, y * mRepeatY / size.y);
}

void z2dScroller::resetTickOffsets()
{
   // With both ticks equal, any interpolation fraction yields the position itself.
   mPreviousTickX = mCurrentTickX = mRenderOffsetX = mScrollPositionX;
   mPreviousTickY = mCurrentTickY = mRenderOffsetY = mScrollPositionY;
}

void z2dScroller::copyTo(SimObject* target)
{
   if (!copySceneObjectTo(target))
      return;
   z2dScroller* scroller = dynamic_cast<z2dScroller*>(target);
   if (!scroller)
      return;
   // Goes by name through the full check, so a map that is no longer valid is not passed on and
   // the target keeps its own.
   scroller->setImageMap(mImageMapName);
   scroller->setRepeat(mRepeatX, mRepeatY);
   scroller->setScroll(mScrollX, mScrollY);
   scroller->setScrollPosition(mScrollPositionX, mScrollPositionY);
}

void z2dScroller::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   Parent::integrateObject(sceneTime, elapsed, stats);
   // Without a usable map the position stands still, so scrolling resumes from the same place once
   // there is one.
   if (!getValidImageMap())
      return;
   const Point2F& size = getPhysics().getSize();
   // The share of a repeat moved in this tick. An object 50 wide with 2 repeats shows each over 25
   // units; at speed 10, a tick of 0.1 seconds moves 1 unit, and 2 / 50 * 10 * 0.1 = 0.04.
   const F32 dx = mRepeatX / size.x * mScrollX * elapsed;
   const F32 dy = mRepeatY / size.y * mScrollY * elapsed;
   // A zero size makes the step infinite or NaN. Added once, it would stay in the position for
   // good, so such a step is skipped.
   if (std::isfinite(dx))
      mScrollPositionX += dx;
   if (std::isfinite(dy))
      mScrollPositionY += dy;
   // The old current must be saved before it is overwritten, or both ticks would be equal and the
   // blend would do nothing.
   mPreviousTickX = mCurrentTickX;
   mPreviousTickY = mCurrentTickY;
   mCurrentTickX = mScrollPositionX;
   mCurrentTickY = mScrollPositionY;

   // Wrapped only when no wrap happened between the two ticks: across a wrap the raw values stay
   // for this tick, so the interpolation between them stays continuous.
   auto settle = [](F32 delta, F32& position, F32& previous, F32& current) {
      // Moving from 0.98 to 1.02 gives a = 0.98 and b = 0.02, so the raw values stay. The next
      // tick, from 1.02 to 1.06, gives 0.02 and 0.06, and all three values are brought back below
      // 1.
      const F32 a = std::fmod(previous, 1.0f);
      const F32 b = std::fmod(current, 1.0f);
      // The second half is for backward scrolling, where the remainder falls from tick to tick
      // until it wraps. With no movement a equals b and nothing changes.
      if ((delta > 0.0f && a < b) || (!(delta > 0.0f) && a > b))
      {
         position = b;
         previous = a;
         current = b;
      }
   };
   settle(dx, mScrollPositionX, mPreviousTickX, mCurrentTickX);
   settle(dy, mScrollPositionY, mPreviousTickY, mCurrentTickY);
}

void z2dScroller::interpolateObject(F32 fraction)
{
   Parent::interpolateObject(fraction);
   // The fraction is the share of the previous tick: 1 draws the previous offset and 0 the current
   // one. Between 0.98 and 1.02, a fraction of 0.25 gives 0.245 + 0.765 = 1.01.
   mRenderOffsetX = fraction * mPreviousTickX + (1.0f - fraction) * mCurrentTickX;
   mRenderOffsetY = fraction * mPreviousTickY + (1.0f - fraction) * mCurrentTickY;
}

void z2dScroller::renderObject(const RectF& view, const RectF& clip)
{
   z2dImageMapDatablock* imageMap = getValidImageMap();
   // Returns before the parent's draw, so its drawing is skipped as well.
   if (!imageMap)
      return;
   TextureObject* texture = imageMap->getFrameTexture(0);

   // The blended offset can pass 1 during a wrap, so it is wrapped once more here, where a jump by
   // a whole repeat cannot be seen.
   const F32 ox = wrapOffset(mRenderOffsetX);
   const F32 oy = wrapOffset(mRenderOffsetY);
   const z2dFrameArea area = imageMap->getFrameArea(0);
   const F32 s0 = area.left + ox;
   const F32 t0 = area.top + oy;
   // The repeats stretch the far edge only, and the offset shifts both. For an area from 0 to 1, 3
   // repeats and an offset of 0.25, s runs from 0.25 to 3.25.
   const F32 s1 = ox + area.right * mRepeatX;
   const F32 t1 = oy + area.bottom * mRepeatY;

   setBlendOptions();
   // An axis is clamped only when it shows one unmoving, unshifted repeat. There, wrapping would
   // let filtering blend the opposite edge of the texture into the border; in all other cases the
   // coordinates leave the texture and need the wrap.
   const bool clampX = nearlyEqual(mRepeatX, 1.0f) && nearlyEqual(mScrollX, 0.0f) && nearlyEqual(ox, 0.0f);
   const bool clampY = nearlyEqual(mRepeatY, 1.0f) && nearlyEqual(mScrollY, 0.0f) && nearlyEqual(oy, 0.0f);
   // The wrap is the texture's own state, read when the quad is drawn: setting it draws what is
   // queued first, and the quad is drawn before the clamp is put back.
   imageMap->setTextureWrap(clampX, clampY);
   dglSceneTexture(texture ? texture->texGLName : 0);

   const Point2F* corners = getWorldCorners();
   dglSceneBegin(DglSceneMode::Quads);
   dglSceneTexCoord(s0, t0);
   dglSceneVertex(corners[0].x, corners[0].y);
   dglSceneTexCoord(s1, t0);
   dglSceneVertex(corners[1].x, corners[1].y);
   dglSceneTexCoord(s1, t1);
   dglSceneVertex(corners[2].x, corners[2].y);
   dglSceneTexCoord(s0, t1);
   dglSceneVertex(corners[3].x, corners[3].y);
   dglSceneEnd();

   // Unbound before the parent draws, so its overlays do not pick up this texture.
   dglSceneNoTexture();
   imageMap->setTextureWrap(true, true);
   Parent::renderObject(view, clip);
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
   /// The two-value forms: one argument of exactly two words, or two arguments of which the
   /// first is one word. False (and the method's warning) for any other shape.
   bool twoValues(const char* method, S32 argc, const char** argv, F32& x, F32& y)
   {
      const U32 words = getWordElementCount(argv[2]);
      if (argc == 3 && words == 2)
      {
         x = Str::toFloat(getWordElement(argv[2], 0).c_str());
         y = Str::toFloat(getWordElement(argv[2], 1).c_str());
         return true;
      }
      // The first argument must be a single word, so a call with "5 6" and 7 is refused instead of
      // dropping a number. Reading argv[2] above relies on callers being registered with at least
      // three arguments.
      if (argc == 4 && words == 1)
      {
         x = Str::toFloat(argv[2]);
         y = Str::toFloat(argv[3]);
         return true;
      }
      Con::warn("z2dScroller::%s() - Invalid number of parameters!", method);
      return false;
   }
}

CONSOLE_METHOD(z2dScroller, setImageMap, void, 3, 3, "(imageMapName$) - Sets the imageMap Name.@return No return value.")
{
   object->setImageMap(argv[2]);
}

CONSOLE_METHOD(z2dScroller, getImageMap, const char*, 2, 2, "()\n @return Returns the image map.")
{
   // A map that has become invalid is reported as none, although the imageMap field still holds
   // its name.
   z2dImageMapDatablock* imageMap = object->getValidImageMap();
   if (!imageMap)
      return "";
   return imageMap->getName() ? imageMap->getName() : imageMap->getIdString();
}

CONSOLE_METHOD(z2dScroller, setRepeatX, void, 3, 3,
               "(repeatX) Sets the number of times to repeat the texture over x direction\n@return No return value.")
{
   object->setRepeat(Str::toFloat(argv[2]), object->getRepeatY());
}

CONSOLE_METHOD(z2dScroller, setRepeatY, void, 3, 3,
               "(repeatY) Sets the number of timnes to repeat the texture in y direction.\n@return No return value.")
{
   object->setRepeat(object->getRepeatX(), Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dScroller, getRepeatX, F32, 2, 2, "() \n @return Returns repeat X value")
{
   return object->getRepeatX();
}

CONSOLE_METHOD(z2dScroller, getRepeatY, F32, 2, 2, "() \n @return Returns repeat Y value")
{
   return object->getRepeatY();
}

CONSOLE_METHOD(z2dScroller, setScrollX, void, 3, 3, "(ScrollX) Sets the scroll speed in x direction\n@return No return value.")
{
   // Passing through setScroll also snaps the tick offsets to the position, so a change of speed
   // takes effect without finishing the running blend.
   object->setScroll(Str::toFloat(argv[2]), object->getScrollY());
}

CONSOLE_METHOD(z2dScroller, setScrollY, void, 3, 3, "(ScrollY) Sets the scroll speed in the Y direction\n@return No return value.")
{
   object->setScroll(object->getScrollX(), Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dScroller, getScrollX, F32, 2, 2, "() \n @return Returns Scroll speed in x direction.")
{
   return object->getScrollX();
}

CONSOLE_METHOD(z2dScroller, getScrollY, F32, 2, 2, "() \n @return Returns Scroll speed in y direction.")
{
   return object->getScrollY();
}

CONSOLE_METHOD(z2dScroller, setScrollPositionX, void, 3, 3,
               "(ScrollPositionX) Set the texture's position in x direction\n@return No return value.")
{
   object->setScrollPosition(Str::toFloat(argv[2]), object->getScrollPositionY());
}

CONSOLE_METHOD(z2dScroller, setScrollPositionY, void, 3, 3,
               "(ScrollPositionY) Set the texture's position in y direction\n@return No return value.")
{
   object->setScrollPosition(object->getScrollPositionX(), Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dScroller, getScrollPositionX, F32, 2, 2, "() \nReturns  texture's position in x direction")
{
   // Counted in texture repeats, not world units. It is negative after scrolling backwards from 0
   // and can lie slightly past 1 for the tick that crosses a wrap.
   return object->getScrollPositionX();
}

CONSOLE_METHOD(z2dScroller, getScrollPositionY, F32, 2, 2, "() \nReturns texture's position in y direction")
{
   return object->getScrollPositionY();
}

CONSOLE_METHOD(z2dScroller, setRepeat, void, 3, 4,
               "(repeatX / repeatY) Sets the Repeat X/Y repetition in each direction.\n@param repeatX/Y The number of "
               "times to repeat in each direction as either (\"x y\") or (x, y)\n@return No return value.")
{
   F32 x = 0, y = 0;
   if (twoValues("setRepeat", argc, argv, x, y))
      object->setRepeat(x, y);
}

CONSOLE_METHOD(z2dScroller, setScroll, void, 3, 4,
               "(offsetX / offsetY) Sets the Scroll speed.@param offsetX/Y The scroll speed in each direction as either "
               "(\"x y\") or (x, y)\n@return No return value.")
{
   F32 x = 0, y = 0;
   if (twoValues("setScroll", argc, argv, x, y))
      object->setScroll(x, y);
}

CONSOLE_METHOD(z2dScroller, setScrollPolar, void, 4, 4,
               "(angle, scrollSpeed) Sets Auto-Pan Polarwise.\n@param angle Polar angle.\n@param scrollSpeed Speed as "
               "polar magnitude\n@return No return value.")
{
   // Whole turns are taken off while the angle is still in degrees, which keeps large angles
   // precise: 450 becomes 90 before it is turned into radians.
   const F32 radians = std::fmod(Str::toFloat(argv[2]), 360.0f) * (3.14159265358979323846f / 180.0f);
   const F32 speed = Str::toFloat(argv[3]);
   // Angle 0 gives (0, -speed) and 90 gives (speed, 0), up to rounding, so the angle runs from
   // negative y towards positive x.
   object->setScroll(std::sin(radians) * speed, -std::cos(radians) * speed);
}

CONSOLE_METHOD(z2dScroller, setScrollPosition, void, 3, 4,
               "(positionX / positionY) Sets the Scroll position X/Y.@param positionX/Y The scroll texture position as "
               "either (\"x y\") or (x, y)\n@return No return value.")
{
   F32 x = 0, y = 0;
   if (!twoValues("setScrollPosition", argc, argv, x, y))
      return;
   // The one place that takes world units along the object; everything else passes offsets.
   const Point2F offset = object->worldToScrollOffset(x, y);
   object->setScrollPosition(offset.x, offset.y);
}

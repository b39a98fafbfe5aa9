/*
 * Edits a curve through evenly spaced knots. A press picks the nearest knot, drags change its
 * height, and the release runs the control's command. The knot count is also a field that can
 * change on its own, so waking and pre-rendering bring the vector into line with it before
 * anything is drawn. Drawing samples evaluate, which interpolates between the knots.
 */
#include "gui/editor/guiFilterCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(GuiFilterCtrl);

GuiFilterCtrl::GuiFilterCtrl()
{
   mFilter.setSize(U32(mControlPoints));
   identity();
}

void GuiFilterCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("controlPoints", TypeS32, Offset(mControlPoints, GuiFilterCtrl));
   addField("filter", TypeF32Vector, Offset(mFilter, GuiFilterCtrl));
}

void GuiFilterCtrl::identity()
{
   const U32 count = mFilter.size();
   // Five knots give 0, 0.25, 0.5, 0.75 and 1. A lone knot gets 0, which avoids dividing by zero.
   for (U32 i = 0; i < count; i++)
      mFilter[i] = count > 1 ? F32(i) / F32(count - 1) : 0.0f;
}

void GuiFilterCtrl::set(const Vector<F32>& values)
{
   mFilter = values;
   // The count must follow the vector, or the next syncKnotCount would replace these values with a
   // straight line.
   mControlPoints = S32(mFilter.size());
}

// Returns true when the knots were rebuilt. A changed count discards the old shape, and a negative
// one counts as zero. A "filter" value whose length differs from "controlPoints" is therefore
// replaced too.
bool GuiFilterCtrl::syncKnotCount()
{
   const U32 wanted = U32(std::max(mControlPoints, 0));
   if (wanted == mFilter.size())
      return false;
   mFilter.setSize(wanted);
   identity();
   return true;
}

bool GuiFilterCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   syncKnotCount();
   return true;
}

void GuiFilterCtrl::onPreRender()
{
   if (syncKnotCount())
      setDirty();
}

F32 GuiFilterCtrl::evaluate(F32 x) const
{
   const S32 count = S32(mFilter.size());
   if (count < 2)
      return 0.0f;
   // With five knots, x = 0.6 scales to 2.4: span 2, at t = 0.4.
   const F32 scaled = std::clamp(x, 0.0f, 1.0f) * F32(count - 1);
   // x = 1 lands on the last knot: the last span at its end.
   const S32 i = std::min(S32(std::floor(scaled)), count - 2);
   const F32 t = scaled - F32(i);
   const F32 p1 = mFilter[U32(i)], p2 = mFilter[U32(i + 1)];
   // The end spans lack an outer neighbour, so one is extended in a straight line: knots 0.2 and
   // 0.5 give p0 = -0.1.
   const F32 p0 = i > 0 ? mFilter[U32(i - 1)] : p1 + (p1 - p2);
   const F32 p3 = i + 2 < count ? mFilter[U32(i + 2)] : p2 + (p2 - p1);
   // Catmull-Rom interpolation: t = 0 yields p1 and t = 1 yields p2, so the curve passes through
   // its knots.
   const F32 value = 0.5f * (t * t * t * (3 * p1 - 3 * p2 + p3 - p0) + t * t * (2 * p0 - 5 * p1 + 4 * p2 - p3) +
                             t * (p2 - p0) + 2 * p1);
   // The cubic can overshoot between steep knots, and set accepts values outside 0 to 1.
   return std::clamp(value, 0.0f, 1.0f);
}

void GuiFilterCtrl::setKnotFromMouse(Point2I point, bool choose)
{
   const S32 count = S32(mFilter.size());
   // Editing needs two knots to space them.
   if (count < 2 || mExtent.y <= 0)
      return;
   if (choose)
   {
      const F32 step = F32(mExtent.x - 4) / F32(count - 1);
      // Half a step is added to round to the nearest knot: at width 204 with five knots the step
      // is 50, and x = 80 gives 105 / 50, knot 2.
      const S32 knot = step > 0 ? S32((step / 2 + F32(point.x)) / step) : 0;
      mActiveKnot = std::clamp(knot, 0, count - 1);
   }
   // The count may have shrunk since the press that chose this knot.
   if (mActiveKnot < 0 || mActiveKnot >= count)
      return;
   const F32 height = F32(mExtent.y);
   // The top edge is 1 and the bottom 0: at height 100, y = 25 gives 0.75. A pointer dragged
   // beyond either edge holds the limit.
   mFilter[U32(mActiveKnot)] = 1.0f - std::min(height, std::max(0.0f, F32(point.y))) / height;
   setDirty();
}

void GuiFilterCtrl::onMouseDown(const GuiEvent& event)
{
   mouseLock();
   setFirstResponder();
   setKnotFromMouse(globalToLocalCoord(event.mousePoint), true);
}

void GuiFilterCtrl::onMouseDragged(const GuiEvent& event)
{
   mouseLock();
   setFirstResponder();
   // Passing false keeps the pressed knot, even when the pointer moves sideways past another.
   setKnotFromMouse(globalToLocalCoord(event.mousePoint), false);
}

void GuiFilterCtrl::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   // The command runs once per gesture, on release, rather than at every drag step.
   if (const char* command = getCommand(); command && *command)
      Con::evaluate(command, false);
}

void GuiFilterCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const S32 w = mExtent.x, h = mExtent.y;
   const RectI bounds(offset, mExtent);
   dglFillRect(bounds, ColorI(255, 255, 255, 255));
   dglDrawRect(bounds, ColorI(0, 0, 0, 255));
   dglDrawLine(offset.x + 2, offset.y + h - 2, offset.x + w - 2, offset.y + 2, ColorI(230, 230, 230, 255));

   // The curve, one point per pixel column.
   const ColorI curve(102, 102, 102, 255);
   if (w > 4)
   {
      Point2I previous;
      for (S32 i = 0; i <= w - 5; i++)
      {
         // Screen y grows downward, so the value is flipped to put 1 at the top.
         const Point2I point(offset.x + 2 + i, offset.y + 2 + S32((1.0f - evaluate(F32(i) / F32(w - 4))) * F32(h - 4)));
         if (i > 0)
            dglDrawLine(previous, point, curve);
         previous = point;
      }
   }

   // The knots, which need two to be spaced.
   const U32 count = mFilter.size();
   if (count >= 2)
      for (U32 k = 0; k < count; k++)
      {
         const Point2I corner(offset.x + S32(F32(w - 4) / F32(count - 1) * F32(k)),
                              offset.y + S32(F32(h - 4) * (1.0f - mFilter[k])));
         dglFillRect(RectI(corner, Point2I(5, 5)), ColorI(255, 0, 0, 255));
      }
   renderChildren(offset, updateRect);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(GuiFilterCtrl, getValue, const char*, 2, 2, "() The knot values, each followed by a blank.")
{
   // Every knot, however many: "controlPoints" is a free field.
   const Vector<F32>& knots = object->getKnots();
   std::string text;
   char value[64];
   for (F32 knot : knots)
   {
      // The buffer holds even the largest F32, whose 39 digits, sign, decimals and blank stay
      // below 64 characters.
      std::snprintf(value, sizeof(value), "%1.5f ", double(knot));
      text += value;
   }
   char* result = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(result, text.c_str(), text.size() + 1);
   return result;
}

CONSOLE_METHOD(GuiFilterCtrl, setValue, void, 3, 20, "(f1, f2, ...) Sets the knots: one text of values, or one value each.")
{
   Vector<F32> values;
   // argc includes the method name and the object, so 3 means a single argument.
   if (argc == 3)
   {
      // At most 1,023 characters of one text, split at blanks.
      const std::string text(argv[2], std::min<size_t>(std::strlen(argv[2]), 1023));
      size_t start = 0;
      while (start < text.size())
      {
         const size_t blank = text.find(' ', start);
         const size_t end = blank == std::string::npos ? text.size() : blank;
         // Repeated blanks make empty pieces, which are skipped rather than read as zeros.
         if (end > start)
            values.push_back(Str::toFloat(text.substr(start, end - start).c_str()));
         start = end + 1;
      }
   }
   else
      for (S32 i = 2; i < argc; i++)
         values.push_back(Str::toFloat(argv[i]));
   // The number of values becomes the knot count; an empty text leaves no knots, and evaluate then
   // returns 0.
   object->set(values);
}

CONSOLE_METHOD(GuiFilterCtrl, identity, void, 2, 2, "() Resets the knots to a straight line.")
{
   object->identity();
}

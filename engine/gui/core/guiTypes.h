#pragma once
// Small records every control shares: the input record the canvas hands to a control's input
// operations, and the range of the coordinates controls are placed with.

#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

#include <algorithm>
#include <cmath>

/// The largest magnitude of a control's position, extent or minimum extent, and of a point a
/// script hands a control: far beyond any screen and room for the content of a scroll control
/// holding millions of list rows, yet small enough that the sums drawing and hit testing make of
/// positions, extents and offsets through a tree of controls 30 levels deep stay within 32 bits.
/// Values from scripts and files are clamped to it where they enter.
constexpr S32 GuiMaxCoordinate = 1 << 26;

inline Point2I clampGuiPoint(const Point2I& point)
{
   return Point2I(std::clamp(point.x, -GuiMaxCoordinate, GuiMaxCoordinate),
                  std::clamp(point.y, -GuiMaxCoordinate, GuiMaxCoordinate));
}

/// A sum of coordinates and script-set sizes, made in 64 bits so it cannot overflow, brought back
/// into the coordinate range.
inline S32 clampToGuiCoordinate(S64 value)
{
   return S32(std::clamp<S64>(value, -GuiMaxCoordinate, GuiMaxCoordinate));
}

/// A coordinate computed in floating point, as a whole pixel within the coordinate range; a value
/// that is no number (a script may set "nan") is 0 rather than an undefined conversion.
inline S32 clampRealToGuiCoordinate(F64 value)
{
   if (std::isnan(value))
      return 0;
   return S32(std::clamp<F64>(value, -GuiMaxCoordinate, GuiMaxCoordinate));
}

/// Whether the point lies within the rectangle (its right and bottom edges excluded).
inline bool rectContainsPoint(const RectI& rect, const Point2I& point)
{
   return point.x >= rect.point.x && point.y >= rect.point.y && point.x < rect.point.x + rect.extent.x &&
          point.y < rect.point.y + rect.extent.y;
}

/// One input event as a control sees it. The canvas keeps one record and refills it for every
/// event: a key event keeps the mouse point and click count of the last mouse event, a mouse event
/// keeps the character and key code of the last key event. Handlers read it and never keep it.
/// Names the modifier bits of GuiEvent for scripts ($EventModifier::LSHIFT ... ALT); the
/// controls whose callbacks carry the bits call it when they register.
void registerEventModifierNames();

struct GuiEvent
{
   U16 ascii = 0;          ///< the character of a key event (0 for mouse events)
   U8 modifier = 0;        ///< the input event's modifier bits (left shift 0x01 ... right alt 0x20)
   U8 keyCode = 0;         ///< the low byte of the engine key code of a key event
   Point2I mousePoint;     ///< the cursor in canvas coordinates
   U8 mouseClickCount = 0; ///< 1 for a single click, 2 for a double click, then 3 and more
};

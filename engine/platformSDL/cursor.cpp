// The cursor shapes: a stack of shapes whose top is shown, with the arrow at the bottom for good.
#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/keyboard.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"

#include <vector>

namespace
{
   struct CursorShape
   {
      const char* name; ///< as scripts name it; null for shapes scripts cannot name
      Host::SystemCursor cursor;
   };
   // "ResizeVert" is the west-east arrow and "ResizeHorz" the north-south one: scripts rely on
   // those names for those shapes.
   constexpr CursorShape kShapes[] = {
      {"Arrow", Host::SystemCursor::Arrow},
      {"Wait", Host::SystemCursor::Wait},
      {"Plus", Host::SystemCursor::Crosshair},
      {"ResizeVert", Host::SystemCursor::SizeWestEast},
      {"ResizeHorz", Host::SystemCursor::SizeNorthSouth},
      {"ResizeAll", Host::SystemCursor::SizeAll},
      {"ibeam", Host::SystemCursor::TextBeam},
      {"ResizeNESW", Host::SystemCursor::SizeNorthEastSouthWest},
      {nullptr, Host::SystemCursor::SizeNorthWestSouthEast},
   };
   constexpr S32 ShapeCount = S32(sizeof(kShapes) / sizeof(kShapes[0]));

   bool gCursorManager = false;
   std::vector<S32> gCursorStack;
}

void Input::createCursorManager()
{
   if (gCursorManager)
      return;
   gCursorManager = true;
   gCursorStack.clear();
   gCursorStack.push_back(0);
}

void Input::setCursorShape(S32 shape)
{
   if (shape >= 0 && shape < ShapeCount)
      Host::setSystemCursor(kShapes[shape].cursor);
}

void Input::pushCursor(S32 shape)
{
   if (!gCursorManager)
      return;
   gCursorStack.push_back(shape);
   if (shape >= 0)
      setCursorShape(shape);
}

void Input::popCursor()
{
   if (!gCursorManager || gCursorStack.size() < 2)
      return;
   gCursorStack.pop_back();
   setCursorShape(gCursorStack.back());
}

S32 Input::getCursorShape()
{
   return gCursorStack.empty() ? 0 : gCursorStack.back();
}

void Input::setCursorState(bool visible)
{
   Platform::setCursorVisible(visible);
}

S32 Input::getDoubleClickTime()
{
   // The display library has no such setting: the common desktop default.
   return 500;
}

S32 Input::getDoubleClickWidth()
{
   return 4;
}

S32 Input::getDoubleClickHeight()
{
   return 4;
}

/// The shape of a script's name (any case); unknown names are the arrow.
static S32 shapeOfName(const char* name)
{
   for (S32 shape = 0; shape < ShapeCount; ++shape)
      if (kShapes[shape].name && Str::compareNoCase(kShapes[shape].name, name) == 0)
         return shape;
   return 0;
}

CONSOLE_FUNCTION(inputPushCursor, void, 2, 2,
                 "(cursorShapeName) Set's the current cursor to one specified@param cursorShapeName Name "
                 "corresponding to enumerated shape value: \"Arrow\", \"Wait\", \"Plus\", \"ResizeVert\", "
                 "\"ResizeHorz\", \"ResizeAll\", \"ibeam\", \"ResizeNESW\", \"ResizeNWSE\"\n@return No Return Value")
{
   Input::pushCursor(shapeOfName(argv[1]));
}

CONSOLE_FUNCTION(inputPopCursor, void, 1, 1, "() Pops the current cursor shape from manager stack\n@return No Return Value.")
{
   Input::popCursor();
}

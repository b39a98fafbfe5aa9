// The canvas's script functions and methods. Apart from getContent and getMouseControl, the
// methods act on the process's one canvas whatever object they are called on.

#include "console/console.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformVideo.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiHost.h"
#include "platform/platformAssert.h"

#include <cstdio>

namespace
{
/// The control a method argument names, or null after printing the method's complaint.
GuiControl* controlArgument(const char* method, const char* name)
{
   GuiControl* control = nullptr;
   // The lookup sets control to null before it searches, so after a failure the pointer returned
   // below is null and callers need only that one test.
   if (!findGuiControl(name, control))
      Con::print("%s(): Invalid control: %s", method, name);
   return control;
}
} // namespace

CONSOLE_FUNCTION_GROUP_BEGIN(Canvas, "The window and its canvas.");

CONSOLE_FUNCTION(createCanvas, bool, 2, 4, "(string windowTitle, [int width, int height]) Creates the window and the canvas.")
{
   // Checked before the window is touched: a second call while a canvas exists leaves the running
   // window as it is and returns false if the report comes back.
   if (GuiCanvas::getCanvas())
   {
      // The reported place is the one every build of the engine has named for this check.
      PlatformAssert::report(PlatformAssert::Fatal_ISV, "gui/core/guiCanvas", 249,
                             "CreateCanvas: canvas has already been instantiated");
      return false;
   }
   Point2I size(800, 600);
   // The size counts only when both numbers are given. A title and a width alone make argc 3, and
   // the window keeps 800 by 600.
   if (argc == 4)
      size.set(Str::toInt(argv[2]), Str::toInt(argv[3]));
   // The window's set-up raises "resetCanvas", and a script there may delete the canvas and call
   // createCanvas again: the window being set up serves that canvas, as setting it up once more
   // would destroy the device the outer set-up is still using.
   static bool settingUpWindow = false;
   // A nested call skips the whole block and goes straight to making a canvas. The static flag
   // covers a set-up begun here, the Video test one begun by any other route.
   if (!settingUpWindow && !Video::isSettingUpDevice())
   {
      settingUpWindow = true;
      const bool windowReady = GuiHost::get().initWindow(size, argv[1]);
      // Cleared before the result is looked at, so a failed set-up does not make later calls skip
      // the window.
      settingUpWindow = false;
      if (!windowReady)
         return false;
      // A canvas made from inside the set-up is the canvas.
      if (GuiCanvas::getCanvas())
         return true;
   }

   GuiCanvas* canvas = new GuiCanvas();
   // Its "onAdd" may delete it.
   canvas->assignName("Canvas");
   // On failure the canvas is already deleted, so the pointer must not be used again.
   if (!Sim::registerOrDelete(canvas))
      return false;
   // The process's pointer is set only after registration has succeeded, so a canvas that failed
   // to add is not published from here.
   GuiCanvas::setCanvas(canvas);
   return true;
}

CONSOLE_FUNCTION(setCanvasTitle, void, 2, 2, "(string windowTitle) Sets the window's title.")
{
   GuiHost::get().setWindowTitle(argv[1]);
}

CONSOLE_FUNCTION_GROUP_END(Canvas);

// ---- methods ----------------------------------------------------------------------------------------

#define CANVAS_OR_RETURN(...)                                                                      \
   GuiCanvas* canvas = GuiCanvas::getCanvas();                                                     \
   if (!canvas)                                                                                    \
      return __VA_ARGS__;                                                                          \
   (void)object

CONSOLE_METHOD(GuiCanvas, getContent, S32, 2, 2, "() The id of the content control, -1 when there is none.")
{
   GuiControl* content = object->getContent();
   // No content gives -1, while getMouseControl gives 0 for no control; a script has to test each
   // with its own value.
   return content ? S32(content->getId()) : -1;
}

CONSOLE_METHOD(GuiCanvas, setContent, void, 3, 3, "(GuiControl control) Makes the control the canvas's content.")
{
   CANVAS_OR_RETURN();
   // An empty name is passed over without a message and the present content stays. A name that
   // finds nothing gets the complaint.
   if (!argv[2][0])
      return;
   if (GuiControl* control = controlArgument(argv[0], argv[2]))
      canvas->setContent(control);
}

CONSOLE_METHOD(GuiCanvas, pushDialog, void, 3, 4, "(GuiControl dialog, [int layer = 0]) Opens a dialog on a layer.")
{
   CANVAS_OR_RETURN();
   GuiControl* control = controlArgument(argv[0], argv[2]);
   if (!control)
      return;
   // The method name and the object take the first two places of argv, so a layer is present only
   // when argc is 4.
   canvas->pushDialog(control, argc == 4 ? Str::toInt(argv[3]) : 0);
}

CONSOLE_METHOD(GuiCanvas, popDialog, void, 2, 3, "([GuiControl dialog]) Closes the dialog, or the top one of layer 0.")
{
   CANVAS_OR_RETURN();
   // Once a dialog is named, the layer call below is out of reach: a misspelt name prints its
   // complaint and closes nothing, instead of closing whatever is on top.
   if (argc == 3)
   {
      if (GuiControl* control = controlArgument(argv[0], argv[2]))
         canvas->popDialog(control);
      return;
   }
   canvas->popLayer(0);
}

CONSOLE_METHOD(GuiCanvas, popLayer, void, 2, 3, "([int layer = 0]) Closes the top dialog of the layer.")
{
   CANVAS_OR_RETURN();
   canvas->popLayer(argc == 3 ? Str::toInt(argv[2]) : 0);
}

CONSOLE_METHOD(GuiCanvas, cursorOn, void, 2, 2, "() Turns the cursor on.")
{
   CANVAS_OR_RETURN();
   canvas->setCursorOn(true);
}

CONSOLE_METHOD(GuiCanvas, cursorOff, void, 2, 2, "() Turns the cursor off.")
{
   CANVAS_OR_RETURN();
   canvas->setCursorOn(false);
}

CONSOLE_METHOD(GuiCanvas, useSoftCursor, void, 3, 3, "(bool on) Whether the canvas draws the cursor itself.")
{
   (void)object;
   // The switch is static, so it can be set before createCanvas has run and outlasts any one
   // canvas.
   GuiCanvas::setSoftCursor(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiCanvas, setCursor, void, 3, 3, "(GuiCursor cursor) The cursor the canvas draws by default.")
{
   CANVAS_OR_RETURN();
   GuiCursor* cursor = nullptr;
   // An empty name skips the lookup and passes null on as the default cursor. A name that is not
   // found returns early and leaves the present cursor in place.
   if (argv[2][0] && !Sim::findObject(argv[2], cursor))
   {
      Con::print("%s is not a valid cursor.", argv[2]);
      return;
   }
   canvas->setCursor(cursor);
}

CONSOLE_METHOD(GuiCanvas, renderFront, void, 3, 3, "(bool front) Draws into the front buffer, without swaps.")
{
   CANVAS_OR_RETURN();
   // While this is on, the canvas's swapBuffers does nothing, as the drawing already goes to the
   // front buffer.
   canvas->setRenderFront(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiCanvas, showCursor, void, 2, 2, "() Shows the cursor.")
{
   CANVAS_OR_RETURN();
   canvas->setShowCursor(true);
}

CONSOLE_METHOD(GuiCanvas, hideCursor, void, 2, 2, "() Hides the cursor.")
{
   CANVAS_OR_RETURN();
   canvas->setShowCursor(false);
}

CONSOLE_METHOD(GuiCanvas, isCursorOn, bool, 2, 2, "() Whether the cursor is on.")
{
   CANVAS_OR_RETURN(false);
   return canvas->isCursorOn();
}

CONSOLE_METHOD(GuiCanvas, setDoubleClickDelay, void, 3, 3, "(int milliseconds) The longest time between the clicks of a double click.")
{
   CANVAS_OR_RETURN();
   canvas->setDoubleClickTime(U32(Str::toInt(argv[2])));
}

CONSOLE_METHOD(GuiCanvas, setDoubleClickMoveBuffer, void, 4, 4, "(int x, int y) The farthest the mouse may move between the clicks of a double click.")
{
   CANVAS_OR_RETURN();
   // The distances are read as floats and cut toward zero, so "4.7" counts as 4 pixels.
   canvas->setDoubleClickDistance(S32(Str::toFloat(argv[2])), S32(Str::toFloat(argv[3])));
}

CONSOLE_METHOD(GuiCanvas, repaint, void, 2, 2, "() Draws a frame now.")
{
   CANVAS_OR_RETURN();
   // Nothing is drawn while the window is not ready or is minimized; the update rectangles are
   // reset all the same.
   canvas->repaint();
}

CONSOLE_METHOD(GuiCanvas, reset, void, 2, 2, "() Marks the whole canvas for redrawing.")
{
   CANVAS_OR_RETURN();
   // Draws nothing itself: it sets the three update rectangles to the canvas's bounds for a later
   // frame to use.
   canvas->clearUpdateRegions();
}

CONSOLE_METHOD(GuiCanvas, getCursorPos, const char*, 2, 2, "() The cursor's position as \"x y\".")
{
   CANVAS_OR_RETURN("0 0");
   const Point2I point = canvas->getCursorPos();
   // Two 32-bit numbers at their longest take 11 characters each; with the space and the
   // terminator that is 24 bytes, within the 32.
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", point.x, point.y);
   return buffer;
}

CONSOLE_METHOD(GuiCanvas, setCursorPos, void, 3, 4, "(\"x y\") or (x, y) Moves the cursor.")
{
   CANVAS_OR_RETURN();
   // Starts at zero because sscanf leaves alone what it cannot read: "120" gives (120, 0), and
   // text without numbers gives (0, 0).
   Point2I point(0, 0);
   if (argc == 4)
      point.set(Str::toInt(argv[2]), Str::toInt(argv[3]));
   else
      std::sscanf(argv[2], "%d %d", &point.x, &point.y);
   canvas->setCursorPos(point);
}

CONSOLE_METHOD(GuiCanvas, getMouseControl, S32, 2, 2, "() The id of the control under the cursor, 0 when none.")
{
   GuiControl* control = object->getMouseControl();
   return control ? S32(control->getId()) : 0;
}

// Local to this file: a unity build compiles the next file right after it.
#undef CANVAS_OR_RETURN

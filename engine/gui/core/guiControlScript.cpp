// The script methods of GuiControl.

#include "console/console.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"
#include "gui/core/guiControl.h"

namespace
{
/// "%d %d" of a point in a console return buffer of 64 bytes.
const char* pointText(const Point2I& point)
{
   // Two 32-bit numbers need at most 11 characters each, so with the space and terminator 24 bytes
   // are enough. The buffer comes from the console, so callers can return it to script directly.
   char* buffer = Con::allocReturnBuffer(64);
   Str::format(buffer, 64, "%d %d", point.x, point.y);
   return buffer;
}

/// A point from script, clamped to the range controls are placed in.
Point2I pointArgs(const char* x, const char* y)
{
   // The same clamp serves widths and heights, since resize and setExtent also read their sizes
   // through here.
   return clampGuiPoint(Point2I(Str::toInt(x), Str::toInt(y)));
}
} // namespace

// The method and the object take argv[0] and argv[1], so script arguments start at argv[2]. The
// limits 3, 3 therefore mean exactly one argument; the other methods here count the same way.
CONSOLE_METHOD(GuiControl, setCanSave, void, 3, 3, "(bool canSave) Whether the control is written when its tree is saved.")
{
   object->setCanSave(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiControl, pointInControl, bool, 4, 4, "(int x, int y) Whether the point, in the parent's coordinates, lies inside the control.")
{
   return object->pointInControl(pointArgs(argv[2], argv[3]));
}

CONSOLE_METHOD(GuiControl, addGuiControl, void, 3, 3, "(GuiControl control) Adds a child control.")
{
   GuiControl* child = nullptr;
   // A control that cannot be found is skipped without a message.
   if (findGuiControl(argv[2], child))
      object->addObject(child);
}

CONSOLE_METHOD(GuiControl, reorderChild, void, 4, 4, "(child1, child2) Moves child1 to just before child2.")
{
   GuiControl* first = nullptr;
   GuiControl* second = nullptr;
   // Numeric ids only, as the tools pass them.
   Sim::findObject(SimObjectId(Str::toInt(argv[2])), first);
   // Both pointers start as null and both lookups must succeed; otherwise the order of the
   // children is left alone.
   Sim::findObject(SimObjectId(Str::toInt(argv[3])), second);
   if (first && second)
      object->reorderObject(first, second);
}

CONSOLE_METHOD(GuiControl, getParent, S32, 2, 2, "() The parent control's id, or 0.")
{
   GuiControl* parent = object->getParent();
   // Script receives ids rather than pointers, and 0 stands for no parent.
   return parent ? S32(parent->getId()) : 0;
}

CONSOLE_METHOD(GuiControl, setValue, void, 3, 3, "(value) Sets the control's value.")
{
   object->setValueText(argv[2]);
}

CONSOLE_METHOD(GuiControl, getValue, const char*, 2, 2, "() The control's value.")
{
   const char* value = object->getValueText();
   // A control may have no value text; script then gets an empty string instead of a null pointer.
   return value ? value : "";
}

CONSOLE_METHOD(GuiControl, setActive, void, 3, 3, "(bool active)")
{
   object->setActive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiControl, isActive, bool, 2, 2, "()")
{
   return object->isActive();
}

CONSOLE_METHOD(GuiControl, setVisible, void, 3, 3, "(bool visible)")
{
   object->setVisible(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiControl, makeFirstResponder, void, 3, 3, "(bool isFirst) Takes or gives up the key focus.")
{
   object->makeFirstResponder(Str::toBool(argv[2]));
}

// Lets a game mark the control that has the keyboard: buttons draw no focus of their own.
CONSOLE_METHOD(GuiControl, isFirstResponder, bool, 2, 2, "() Whether the control has the key focus.")
{
   return object->isFirstResponder();
}

CONSOLE_METHOD(GuiControl, isVisible, bool, 2, 2, "()")
{
   return object->isVisible();
}

CONSOLE_METHOD(GuiControl, isAwake, bool, 2, 2, "()")
{
   return object->isAwake();
}

CONSOLE_METHOD(GuiControl, setProfile, void, 3, 3, "(GuiControlProfile profile)")
{
   GuiControlProfile* profile = nullptr;
   // An unknown profile leaves the current one in place. This differs from assigning a
   // TypeGuiProfile field, where an unknown name selects the default profile.
   if (Sim::findObject(argv[2], profile))
      object->changeProfile(profile);
}

CONSOLE_METHOD(GuiControl, resize, void, 6, 6, "(int x, int y, int width, int height)")
{
   // The first pair is the position, the second the extent.
   object->resize(pointArgs(argv[2], argv[3]), pointArgs(argv[4], argv[5]));
}

CONSOLE_METHOD(GuiControl, getPosition, const char*, 2, 2, "() \"x y\" in the parent's coordinates.")
{
   return pointText(object->getPosition());
}

CONSOLE_METHOD(GuiControl, getCenter, const char*, 2, 2, "() \"x y\" of the centre in the parent's coordinates.")
{
   const Point2I& ext = object->getExtent();
   // Halves are whole numbers: with position 10 and width 101 the centre is 10 + 50 = 60.
   return pointText(object->getPosition() + Point2I(ext.x / 2, ext.y / 2));
}

CONSOLE_METHOD(GuiControl, setCenter, void, 4, 4, "(int x, int y) Centres the control on the point.")
{
   const Point2I& ext = object->getExtent();
   const Point2I center = pointArgs(argv[2], argv[3]);
   // Uses the same rounded half as getCenter, so the two agree: centre 60 with width 101 gives
   // position 60 - 50 = 10. The clamp applies to the centre, before the half extent is taken off.
   object->setPosition(Point2I(center.x - ext.x / 2, center.y - ext.y / 2));
}

CONSOLE_METHOD(GuiControl, getGlobalCenter, const char*, 2, 2, "() \"x y\" of the centre in canvas coordinates.")
{
   const Point2I& ext = object->getExtent();
   // The control's own (0, 0) maps to its corner on the canvas, and half the extent leads from
   // there to the centre.
   return pointText(object->localToGlobalCoord(Point2I(0, 0)) + Point2I(ext.x / 2, ext.y / 2));
}

CONSOLE_METHOD(GuiControl, getGlobalPosition, const char*, 2, 2, "() \"x y\" of the upper-left corner in canvas coordinates.")
{
   return pointText(object->localToGlobalCoord(Point2I(0, 0)));
}

CONSOLE_METHOD(GuiControl, setPositionGlobal, void, 4, 4, "(int x, int y) Puts the upper-left corner at a canvas point.")
{
   // localToGlobal of (0, 0) includes the control's own position; take the ancestors' part only.
   const Point2I global = pointArgs(argv[2], argv[3]);
   // With position (10, 20) and a canvas corner of (110, 70), the ancestors contribute (100, 50).
   // Asking for the canvas point (130, 90) then stores (30, 40).
   const Point2I ancestors = object->localToGlobalCoord(Point2I(0, 0)) - object->getPosition();
   object->storePosition(global - ancestors);
}

CONSOLE_METHOD(GuiControl, setPosition, void, 4, 4, "(int x, int y) Moves the control without resizing it.")
{
   // Goes to storePosition, as setPositionGlobal does, while setCenter calls the control's
   // setPosition; keep the two apart when changing either.
   object->storePosition(pointArgs(argv[2], argv[3]));
}

CONSOLE_METHOD(GuiControl, getExtent, const char*, 2, 2, "() \"width height\".")
{
   return pointText(object->getExtent());
}

CONSOLE_METHOD(GuiControl, setExtent, void, 4, 4, "(int width, int height) Resizes the control.")
{
   object->setExtent(pointArgs(argv[2], argv[3]));
}

CONSOLE_METHOD(GuiControl, getMinExtent, const char*, 2, 2, "() \"width height\" of the minimum extent.")
{
   return pointText(object->getMinExtent());
}

CONSOLE_METHOD(GuiControl, findHitControl, S32, 4, 4, "(int x, int y) The control that a click at the point would reach.")
{
   GuiControl* hit = object->findHitControl(pointArgs(argv[2], argv[3]), -1);
   // Reaching no control gives 0, as getParent does without a parent.
   return hit ? S32(hit->getId()) : 0;
}

CONSOLE_METHOD(GuiControl, setFirstResponder, void, 2, 2, "() Gives the control the key focus.")
{
   object->setFirstResponder();
}

CONSOLE_METHOD(GuiControl, getScriptFile, const char*, 2, 2, "() The script file the control was made in.")
{
   const char* file = object->getScriptFile();
   // A control with no recorded script file gives an empty string, never a null pointer.
   return file ? file : "";
}

// Each left or right key has a bit of its own, and the plain name joins both: 0x04 | 0x08 = 0x0C
// for CTRL. Script should test with a bitwise and, because the left key alone gives 0x04, which
// matches the mask but does not equal it.
void registerEventModifierNames()
{
   Con::setIntVariable("$EventModifier::LSHIFT", 0x01);
   Con::setIntVariable("$EventModifier::RSHIFT", 0x02);
   Con::setIntVariable("$EventModifier::SHIFT", 0x03);
   Con::setIntVariable("$EventModifier::LCTRL", 0x04);
   Con::setIntVariable("$EventModifier::RCTRL", 0x08);
   Con::setIntVariable("$EventModifier::CTRL", 0x0C);
   Con::setIntVariable("$EventModifier::LALT", 0x10);
   Con::setIntVariable("$EventModifier::RALT", 0x20);
   Con::setIntVariable("$EventModifier::ALT", 0x30);
}

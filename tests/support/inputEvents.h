#pragma once
// Input records as the platform's event pumps post them, for tests that feed the canvas, the
// controls or a journal: a mouse button or a key, pressed or released with modifier bits held.

#include "platform/event.h"

/// Any input record: a device (and its number), an object of it, an action and modifier bits.
InputEvent inputEvent(U16 deviceType, U32 deviceInst, U16 objType, U16 objInst, U8 action, U8 modifier = 0);
/// A mouse button (0x100 left, 0x101 right, 0x102 middle) of the window's mouse.
InputEvent mouseButtonEvent(U16 button, U8 action, U8 modifier = 0);
/// A key of the window's keyboard, by its engine key code.
InputEvent keyEvent(U16 keyCode, U8 action, U8 modifier = 0);

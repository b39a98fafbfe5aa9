#pragma once
// The input converters: window input becomes InputEvents with the engine's codes and the current
// modifier byte. The window procedure calls them.

#include "host/events.h"
#include "platform/types.h"

/// Mouse button objects: 0x100 plus the button number (left 0, right 1, middle 2).
constexpr U16 KEY_BUTTON0 = 0x100;
/// Mouse axis objects (the object type of a move).
constexpr U16 SI_XAXIS = 0x20B;
constexpr U16 SI_YAXIS = 0x20C;
constexpr U16 SI_ZAXIS = 0x20D;

/// A make or break of a mouse button; keeps the button state.
void postMouseButtonEvent(U8 action, U16 button);
/// Mouse motion as x and y axis moves of the amounts moved, while the mouse is locked in the
/// active window or the mouse device is active; false (nothing posted) otherwise.
bool postRelativeMouseMotion(const Host::Event& motion);
/// A wheel move of delta (120 per notch, positive away from the user).
void postMouseWheelEvent(S32 delta);
/// A key pressed or released, text typed, or the layout switched (the tables are made again). A
/// key-down waits for the text it types, until flushKeyboardEvents.
void postKeyboardEvent(const Host::Event& event);
/// Posts a key-down still waiting for its text.
void flushKeyboardEvents();
/// Text that came without a key (an input method): a make and a break with key code 0 (1 for
/// backspace) carrying the character.
void postImeCharEvent(U16 character);
/// Fills the layout's characters for the key codes (at input start-up and when the layout changes).
void buildCharacterTable();

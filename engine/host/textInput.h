#pragma once
// The desktop's input method (the composition of characters a keyboard has no keys for). While it
// is on, the text it composes arrives as text events; while it is off, plain keys still type
// their characters, as they do on a desktop without an input method.

#include <cstdint>

namespace Host
{
   /// Hands the keyboard's text to the input method (on) or takes it back (off).
   void setInputMethodEnabled(bool enabled);
   bool isInputMethodEnabled();
   /// Where the text being composed sits, in the focused window's client coordinates: the input
   /// method shows its candidates next to it.
   void setInputMethodArea(int32_t x, int32_t y, int32_t width, int32_t height);
}

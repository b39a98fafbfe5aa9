#pragma once
// The host's text clipboard. While a display is open (the SDL video subsystem is running, which the
// video layer starts with the window) the system clipboard is used; without one, a clipboard kept
// inside the process stands in, so copy and paste still work between the engine's own text fields
// in a headless run.

#include <string>

namespace Host
{
   /// The clipboard's text; empty when it holds none.
   std::string getClipboardText();
   /// Puts text on the clipboard; false when the system clipboard refused it.
   bool setClipboardText(const char* text);
}

#pragma once
// The clipboard as the engine sees it: plain 8-bit text.

namespace Platform
{
   /// The clipboard's text in a script return buffer; "" when it holds no text.
   const char* getClipboard();
   /// Puts text on the clipboard; false for a null text or when the clipboard refuses it.
   bool setClipboard(const char* text);
}

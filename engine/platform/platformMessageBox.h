#pragma once
// Message boxes of the engine. With no display, or while the automatic-answer switch is set,
// the text goes to stderr and the box takes its default answer.

namespace Platform
{
   /// A box with an OK button.
   void showInfoBox(const char* title, const char* message);
}

#pragma once
// Modal message boxes. With no display, or while the automatic-answer switch is on
// (host/autoAnswer.h), the box's title and text go to stderr and the default answer is taken, so
// nothing ever waits for a click in tests or CI.

namespace Host
{
   enum class MessageBoxButtons
   {
      Ok,
      OkCancel,
      RetryCancel,
   };

   /// Shows a box and returns true for OK (OK/Cancel) or Retry (Retry/Cancel), false for Cancel;
   /// an OK-only box returns defaultAnswer. defaultAnswer is also the answer when no one can be
   /// asked.
   bool showMessageBox(const char* title, const char* message, MessageBoxButtons buttons, bool defaultAnswer);

   /// True when a display is there to show a box on.
   bool hasDisplay();
}

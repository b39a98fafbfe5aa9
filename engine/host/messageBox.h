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

   enum class MessageBoxIcon
   {
      Information,
      Warning,
      Error,
   };

   /// Shows a box with count buttons labelled in order and returns the index of the one pressed.
   /// The first button is the return key's and the answer taken when no one can be asked (no
   /// display, the automatic-answer switch, or a box that could not be shown); the last is the
   /// escape key's.
   int showChoiceBox(const char* title, const char* message, const char* const* labels, int count, MessageBoxIcon icon);

   /// True when a display is there to show a box on.
   bool hasDisplay();
}

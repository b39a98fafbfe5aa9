#pragma once
#include "platform/types.h"

// Message boxes of the engine. With no display, or while the automatic-answer switch is set,
// the text goes to stderr and the box takes its default answer.

namespace Platform
{
   /// A box with an OK button.
   void showInfoBox(const char* title, const char* message);
   /// A box with OK and Cancel: true for OK. Without anyone to ask, OK.
   bool askOkCancel(const char* title, const char* message);
   /// A box with Retry and Cancel: true for Retry. Without anyone to ask, Cancel: no answer can
   /// change while no one is there, so a caller retrying on the answer would never stop.
   bool askRetryCancel(const char* title, const char* message);
   /// A box with a button set (0 OK, 1 OK and Cancel, 2 Retry and Cancel, 3 Yes and No, 4 Yes, No
   /// and Cancel) and an icon (0 warning, 1 information, 2 question, 3 stop); answers 1 for OK or
   /// Yes, 2 Cancel, 3 Retry, 4 No. Without anyone to ask, the first button's answer.
   S32 messageBox(const char* title, const char* message, S32 buttonSet, S32 icon);
}

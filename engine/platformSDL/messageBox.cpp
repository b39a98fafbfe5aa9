/*
 * Shows modal message boxes through the host layer and turns the answer into the engine's terms.
 * The two yes-or-no questions go through one helper that returns a bool, while the general box
 * picks a row of labels, gets back the index of the pressed button and maps it to a result code.
 * Scripts reach the general box by name: their button and icon names are first looked up as
 * numbers. Around the boxes that ask something, the shared window state is marked as without
 * focus, then put back as it was.
 */
#include "platform/platformMessageBox.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/messageBox.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"

namespace
{
   struct NamedValue
   {
      const char* name;
      S32 value;
   };
   // Each value is an index into kSets, so the two tables must keep the same order.
   constexpr NamedValue kButtonSets[] = {
      {"Ok", 0}, {"OkCancel", 1}, {"RetryCancel", 2}, {"SaveDontSave", 3}, {"SaveDontSaveCancel", 4},
   };
   constexpr NamedValue kIcons[] = {
      {"Warning", 0}, {"Information", 1}, {"Question", 2}, {"Stop", 3},
   };

   /// The value of a name (any case); fallback for a missing or unknown name.
   template <size_t N> S32 lookUp(const NamedValue (&table)[N], const char* name, S32 fallback)
   {
      // The first match wins, and a null name skips the search.
      if (name)
         for (const NamedValue& entry : table)
            if (Str::compareNoCase(entry.name, name) == 0)
               return entry.value;
      return fallback;
   }

   struct Button
   {
      const char* label;
      S32 result; ///< 1 OK or Yes, 2 Cancel, 3 Retry, 4 No
   };
   struct ButtonSet
   {
      // Rows with fewer buttons leave the rest null, so only the first count entries may be read.
      Button buttons[3];
      S32 count;
   };
   // The first button is the default, taken when no one can be asked.
   constexpr ButtonSet kSets[] = {
      {{{"OK", 1}}, 1},
      {{{"OK", 1}, {"Cancel", 2}}, 2},
      {{{"Retry", 3}, {"Cancel", 2}}, 2},
      {{{"Yes", 1}, {"No", 4}}, 2},
      {{{"Yes", 1}, {"No", 4}, {"Cancel", 2}}, 3},
   };
}

namespace
{
   /// The window layer must not hide the system cursor while a box is up.
   bool askWithCursor(const char* title, const char* message, Host::MessageBoxButtons buttons, bool defaultAnswer)
   {
      // Saved rather than cleared afterwards, so a flag that was already set stays set.
      const bool withoutFocus = winState.windowWithoutFocus;
      winState.windowWithoutFocus = true;
      Platform::setCursorVisible(true);
      const bool answer = Host::showMessageBox(title, message, buttons, defaultAnswer);
      winState.windowWithoutFocus = withoutFocus;
      return answer;
   }
}

void Platform::showInfoBox(const char* title, const char* message)
{
   Host::showMessageBox(title, message, Host::MessageBoxButtons::Ok, true);
}

bool Platform::askOkCancel(const char* title, const char* message)
{
   return askWithCursor(title, message, Host::MessageBoxButtons::OkCancel, true);
}

bool Platform::askRetryCancel(const char* title, const char* message)
{
   return askWithCursor(title, message, Host::MessageBoxButtons::RetryCancel, false);
}

S32 Platform::messageBox(const char* title, const char* message, S32 buttonSet, S32 icon)
{
   // Keeps the index inside kSets; 7, for example, becomes 1, OK and Cancel.
   if (buttonSet < 0 || buttonSet > 4)
      buttonSet = 1;
   const ButtonSet& set = kSets[buttonSet];
   const char* labels[3] = {};
   for (S32 i = 0; i < set.count; ++i)
      labels[i] = set.buttons[i].label;
   // Question (2) and unknown numbers get the Information icon.
   const Host::MessageBoxIcon hostIcon = icon == 0   ? Host::MessageBoxIcon::Warning
                                         : icon == 3 ? Host::MessageBoxIcon::Error
                                                     : Host::MessageBoxIcon::Information;
   // The window layer must not hide the system cursor while the box is up.
   const bool withoutFocus = winState.windowWithoutFocus;
   winState.windowWithoutFocus = true;
   const int pressed = Host::showChoiceBox(title, message, labels, set.count, hostIcon);
   winState.windowWithoutFocus = withoutFocus;
   // The index becomes a result code: in set 4, index 1 is No and gives 4. An index outside the
   // set gives 0, which no button uses.
   return pressed >= 0 && pressed < set.count ? set.buttons[pressed].result : 0;
}

CONSOLE_FUNCTION(messageBox, S32, 3, 5,
                 "(title, message[, buttons[, icon]]) Pops up a message box\n"
                 "@param title The message box's title to display\n"
                 "@param message The message to display in the box\n"
                 "@param buttons The buttons to include on box (default MBOkCancel)\n"
                 "@param icon The displayed icon (default MIInformation)\n"
                 "@return Returns the ID of the box")
{
   // argv[0] is the function's own name, so a third script argument makes argc 4.
   const S32 buttons = lookUp(kButtonSets, argc > 3 ? argv[3] : nullptr, 1);
   const S32 icon = lookUp(kIcons, argc > 4 ? argv[4] : nullptr, 1);
   return Platform::messageBox(argv[1], argv[2], buttons, icon);
}

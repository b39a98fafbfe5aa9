// Showing a pop-up menu: the desktop offers no native menus here, so the menu opens nowhere and
// nothing is chosen; the window layer still treats the window as without focus meanwhile, as it
// does while any modal interface is up.
#include "platformSDL/popupMenu.h"

#include "platformSDL/window.h"

void PopupMenu::showPopup(S32 x, S32 y)
{
   (void)x, (void)y;
   const bool withoutFocus = winState.windowWithoutFocus;
   winState.windowWithoutFocus = true;
   const U32 chosen = 0; // no item: the menu closed without a choice
   winState.windowWithoutFocus = withoutFocus;
   if (chosen)
      handleSelect(chosen, nullptr);
}

// Showing a pop-up menu: the desktop's own menu (host/menus.h), tracked until the player chooses
// an item or dismisses it. The window layer treats the window as without focus meanwhile, as it
// does while any modal interface is up, so it does not hide the system cursor over the menu.
#include "platformSDL/popupMenu.h"

#include "host/menus.h"
#include "host/video.h"
#include "platformSDL/window.h"
#include "sim/simManager.h"

#include <algorithm>

namespace
{
   /// Submenus deeper than this are not shown: the menus refuse cycles, and this bounds the
   /// walk whatever a script built.
   constexpr int MaxShownDepth = 32;

   void describe(const PopupMenu& menu, std::vector<Host::MenuEntry>& out, int depth)
   {
      for (const PopupMenu::Item& item : menu.getItems())
      {
         Host::MenuEntry entry;
         entry.text = item.text;
         entry.id = item.id;
         entry.separator = item.separator;
         entry.enabled = item.enabled;
         entry.checked = item.checked;
         entry.radio = item.radio;
         if (item.submenu)
         {
            entry.separator = false;
            entry.hasSubmenu = true;
            if (const PopupMenu* submenu = dynamic_cast<PopupMenu*>(Sim::findObjectById(item.submenu));
                submenu && depth < MaxShownDepth)
               describe(*submenu, entry.submenu, depth + 1);
         }
         out.push_back(std::move(entry));
      }
   }
}

void PopupMenu::describeEntries(std::vector<Host::MenuEntry>& out) const
{
   describe(*this, out, 0);
}

void PopupMenu::showPopup(S32 x, S32 y)
{
   std::vector<Host::MenuEntry> entries;
   describeEntries(entries);
   const bool atPointer = x == -1 && y == -1;
   // A point is in the window's client area; the menu opens at that point of the screen.
   S32 screenX = x, screenY = y;
   if (!atPointer && winState.window)
   {
      S32 windowX = 0, windowY = 0;
      Host::getWindowPosition(winState.window, windowX, windowY);
      const auto add = [](S32 a, S32 b) { return S32(std::clamp<S64>(S64(a) + b, S32_MIN, S32_MAX)); };
      screenX = add(windowX, x);
      screenY = add(windowY, y);
   }

   // Nothing of the engine runs while the menu is tracked, so this menu is still there after.
   const bool withoutFocus = winState.windowWithoutFocus;
   winState.windowWithoutFocus = true;
   const U32 chosen = Host::trackPopupMenu(entries, screenX, screenY, atPointer);
   winState.windowWithoutFocus = withoutFocus;
   if (chosen)
      handleSelect(chosen, nullptr);
}

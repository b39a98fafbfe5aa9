#pragma once
// The desktop's own menus: a pop-up menu tracked until the player chooses an item or dismisses it,
// and a menu bar across the top of the game's window. They are GTK menus on the display's X
// server, so a player gets what every desktop program offers: hovering, submenus opening, check
// and radio marks, keyboard navigation, Escape and a click outside to close.
//
// Everything here runs on the main thread. The toolkit starts on first use and only with a real
// display; without one (or while the automatic-answer switch is on, for pop-ups) nothing is shown
// and nothing is chosen.

#include <cstdint>
#include <string>
#include <vector>

namespace Host
{
   struct MenuEntry
   {
      /// What the player sees: the title, then after a tab the accelerator shown at the right.
      std::string text;
      /// What choosing it answers; never 0 for an item that can be chosen.
      uint32_t id = 0;
      bool separator = false;
      bool enabled = true;
      bool checked = false;
      bool radio = false; ///< a checked item drawn with a radio mark instead of a tick
      /// The entries of the submenu this item opens (empty for a plain item).
      std::vector<MenuEntry> submenu;
      bool hasSubmenu = false;

      bool operator==(const MenuEntry&) const = default;
   };

   /// Shows a pop-up menu with its top-left corner at (x, y) of the screen, or at the pointer
   /// when atPointer, and returns once it closed: the chosen item's id, or 0 when nothing was
   /// chosen (Escape, a click outside, no display, the automatic answer, or a menu the display
   /// could not show). The game's window is not serviced meanwhile, as with any modal menu.
   uint32_t trackPopupMenu(const std::vector<MenuEntry>& entries, int32_t x, int32_t y, bool atPointer);

   struct MenuBarMenu
   {
      std::string title;
      std::vector<MenuEntry> entries;

      bool operator==(const MenuBarMenu&) const = default;
   };

   /// Shows the menus across the top of the window (an SDL window, as getWindowDrawable gives
   /// it), replacing what was there, or takes the bar away when menus is empty. False when no bar
   /// can be shown (no display, no window).
   bool showMenuBar(void* windowDrawable, const std::vector<MenuBarMenu>& menus);
   /// True while a menu bar is on a window.
   bool isMenuBarShown();
   /// Lets the menu bar handle what the player did since the last call without waiting; once the
   /// player opens one of its menus, returns only after that menu closed (menus are modal).
   /// Appends the ids of the items chosen.
   void serviceMenuBar(std::vector<uint32_t>& chosen);
}

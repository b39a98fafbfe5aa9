#pragma once
// Pop-up menus and the menus of the window's menu bar. Scripts address items by position; every
// menu hands out ids from its own range (menu id x 100 + 1 to + 99), so an id tells which menu
// holds the item. A chosen item reaches the script as "onSelectItem" on the menu that holds it. A
// menu also listens to message queues and passes what it receives on to the script.
//
// The menus are kept here whole, with their items, states, submenus and menu-bar places; the
// desktop shows them (host/menus.h) as they are when shown: showPopup tracks a pop-up until the
// player chooses or dismisses it, and the menu bar follows the menus attached to it. A selection
// arrives through handleSelect or selectMenuBarItem, from a click or from a test.

#include "sim/simBase.h"
#include "util/messaging/dispatcher.h"

#include <string>
#include <vector>

namespace Host
{
   struct MenuEntry;
}

class PopupMenu : public SimObject, public virtual Dispatcher::IMessageListener
{
   typedef SimObject Parent;

public:
   /// The most ids one menu hands out: the next would be the next menu's.
   static constexpr U32 MaxItemIds = 99;

   struct Item
   {
      U32 id = 0;
      std::string text;             ///< title, a tab and the accelerator; empty for a separator
      bool separator = false;
      bool enabled = true;
      bool checked = false;
      bool radio = false;
      SimObjectId submenu = 0;      ///< the PopupMenu this item opens, 0 for none
   };

   PopupMenu();
   ~PopupMenu() override;
   DECLARE_CONOBJECT(PopupMenu);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;

   bool onMessageReceived(InternedString queue, const char* event, const char* data) override;
   bool onMessageObjectReceived(InternedString queue, Message* message) override;

   S32 insertItem(S32 pos, const char* title, const char* accelerator);
   void removeItem(S32 pos);
   S32 insertSubMenu(S32 pos, const char* title, PopupMenu* subMenu);
   void enableItem(S32 pos, bool enabled);
   void checkItem(S32 pos, bool checked);
   void checkRadioItem(S32 firstPos, S32 lastPos, S32 checkPos);
   bool isItemChecked(S32 pos) const;
   void attachToMenuBar(S32 pos, const char* title);
   void removeFromMenuBar();
   /// Opens the menu at (x, y) of the window, or at the cursor when both are -1.
   void showPopup(S32 x, S32 y);

   /// A chosen item: the submenu that owns the id answers, else this menu's item raises
   /// "onSelectItem". text null means the item's own text.
   bool handleSelect(U32 id, const char* text);
   /// True when menu is one of this menu's submenus, at any depth.
   bool containsMenu(const PopupMenu* menu) const;
   /// True for the ids of this menu and of its submenus.
   bool ownsId(U32 id) const;
   /// The items as the desktop shows them, submenus included.
   void describeEntries(std::vector<Host::MenuEntry>& out) const;

   U32 getMenuId() const { return mMenuId; }
   bool isPopup() const { return mIsPopup; }
   const std::vector<Item>& getItems() const { return mItems; }
   /// The set of submenus; null once a script deleted it.
   SimSet* getSubmenus() const { return mSubmenus; }

   // ---- the window's menu bar -----------------------------------------------------------------
   struct MenuBarItem
   {
      std::string title;
      U32 id = 0;
      PopupMenu* menu = nullptr;
   };
   static const std::vector<MenuBarItem>& getMenuBar();
   /// A menu-bar command as the window would send it: every menu-bar menu that owns the id
   /// handles it. False when none took it.
   static bool selectMenuBarItem(U32 id);

private:
   /// The next id of this menu, or 0 once its range is used up.
   U32 nextItemId();
   /// The submenu set, made again when a script deleted it; null only when it cannot register.
   SimSet* makeSubmenuSet();
   Item* itemAt(S32 pos);
   void insertAt(S32 pos, Item&& item);

   U32 mMenuId;
   U32 mItemCount = 0;
   /// Weak: a script may delete the set by its id; the menu then has no submenus, and makes a
   /// new set for the next one.
   WatchedObjectPtr<SimSet> mSubmenus;
   bool mIsPopup = false;
   std::vector<Item> mItems;
};

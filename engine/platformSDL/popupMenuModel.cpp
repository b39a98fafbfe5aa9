// The PopupMenu script class: items and their ids, submenus, the menu bar, the message queues a
// menu listens to, and the script methods. Showing a pop-up is popupMenu.cpp's, the menu bar's
// place on the window popupMenuBar.cpp's.
#include "platformSDL/popupMenu.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platformWindow.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "util/messaging/message.h"

IMPLEMENT_CONOBJECT(PopupMenu);

namespace
{
   // The counter only goes up: a deleted menu's range is not given to a later menu. The first menu
   // gets id 0 and so hands out item ids 1 to 99, which leaves 0 free to mean that there is no id.
   U32 gNextMenuId = 0;
   // Plain pointers that own nothing: a menu has to leave this list before its memory goes, so the
   // destructor calls removeFromMenuBar.
   std::vector<PopupMenu::MenuBarItem> gMenuBar;
}

PopupMenu::PopupMenu() : SimObject(LinkClassName | LinkSuperClassName), mMenuId(gNextMenuId++)
{
   makeSubmenuSet();
}

// The watched pointer is set only after registration succeeds. A set that cannot register is
// deleted here, null comes back, and insertSubMenu turns that into -1.
SimSet* PopupMenu::makeSubmenuSet()
{
   if (!mSubmenus)
   {
      SimSet* set = new SimSet;
      if (set->registerObject())
         mSubmenus = set;
      else
         delete set;
   }
   return mSubmenus;
}

PopupMenu::~PopupMenu()
{
   // Done before anything else goes, so that the menu-bar service and selectMenuBarItem no longer
   // meet this menu.
   removeFromMenuBar();
   // Submenus go with their menu (and theirs with them).
   if (mSubmenus)
   {
      // The walk uses a copy because deleting a submenu can change the set under the loop.
      std::vector<SimObject*> submenus(mSubmenus->begin(), mSubmenus->end());
      for (SimObject* submenu : submenus)
         if (Sim::findObjectById(submenu->getId()) == submenu)
            submenu->deleteObject();
      // A submenu's deletion may have deleted the set; at shutdown it may have gone with the rest
      // of the objects already: the watch says so.
      if (mSubmenus)
         mSubmenus->deleteObject();
      mSubmenus = nullptr;
   }
   leaveAllQueues();
}

void PopupMenu::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("isPopup", TypeBool, Offset(mIsPopup, PopupMenu));
}

bool PopupMenu::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The count given to executeArgs includes the callback's name, hence 1 for a call without
   // arguments. The script hears of the menu only once the base class has accepted it.
   Con::executeArgs(this, 1, "onAdd");
   return true;
}

void PopupMenu::onRemove()
{
   // The script runs before the base class takes the object out, so its handler still has a
   // registered menu to work with.
   Con::executeArgs(this, 1, "onRemove");
   Parent::onRemove();
}

bool PopupMenu::onMessageReceived(InternedString queue, const char* event, const char* data)
{
   Con::executeArgs(this, 4, "onMessageReceived", queue, event, data);
   return true;
}

bool PopupMenu::onMessageObjectReceived(InternedString queue, Message* message)
{
   // The script sees the same callback as for text messages, with the message's id string in place
   // of the event and no data argument.
   Con::executeArgs(this, 3, "onMessageReceived", queue, message->getIdString());
   return true;
}

// ---- items --------------------------------------------------------------------------------------

U32 PopupMenu::nextItemId()
{
   // A hundredth id would be the next menu's first: refusing it keeps every selection with the
   // menu that owns it.
   if (mItemCount >= MaxItemIds)
      return 0;
   // With menu id 3 the first item gets 301 and the last 399; dividing by 100 gives 3 back, which
   // ownsId relies on. Removing an item does not lower the count, so the limit is 99 insertions
   // over the menu's life, separators and submenu items included.
   return mMenuId * 100 + ++mItemCount;
}

PopupMenu::Item* PopupMenu::itemAt(S32 pos)
{
   return pos >= 0 && pos < S32(mItems.size()) ? &mItems[size_t(pos)] : nullptr;
}

// A position equal to the item count is still a valid insertion point. Anything outside the range
// appends: with three items, 3, 7 and -1 all put the new one last.
void PopupMenu::insertAt(S32 pos, Item&& item)
{
   if (pos < 0 || pos > S32(mItems.size()))
      mItems.push_back(std::move(item));
   else
      mItems.insert(mItems.begin() + pos, std::move(item));
}

// Returns the new id, or -1 once the range is used up. A null or empty title makes a separator,
// and its accelerator is then ignored; the separator still uses up an id.
S32 PopupMenu::insertItem(S32 pos, const char* title, const char* accelerator)
{
   const U32 id = nextItemId();
   if (!id)
      return -1;
   Item item;
   item.id = id;
   if (title && *title)
   {
      item.text = title;
      item.text += '\t';
      item.text += accelerator ? accelerator : "";
      // The limit covers title, tab and accelerator together, so a very long title pushes the
      // accelerator out.
      if (item.text.size() > 1023)
         item.text.resize(1023);
   }
   else
      item.separator = true;
   insertAt(pos, std::move(item));
   return S32(id);
}

// Later items move up by one position but keep their ids. A submenu is only taken out of the set,
// not deleted: from then on this menu's destructor no longer deletes it.
void PopupMenu::removeItem(S32 pos)
{
   Item* item = itemAt(pos);
   if (!item)
      return;
   if (item->submenu && mSubmenus)
      if (SimObject* submenu = Sim::findObjectById(item->submenu))
         mSubmenus->removeObject(submenu);
   mItems.erase(mItems.begin() + pos);
}

// A submenu is recorded twice: by id in the item that opens it, and as a member of the set, which
// selection, ownership and deletion walk. Both must change together, as they do here and in
// removeItem.
S32 PopupMenu::insertSubMenu(S32 pos, const char* title, PopupMenu* subMenu)
{
   if (!subMenu)
   {
      Con::error("PopupMenu::insertSubMenu - Invalid PopupMenu object specified for submenu");
      return -1;
   }
   // A menu inside its own submenus would make selection and deletion go round for ever.
   SimSet* submenus = makeSubmenuSet();
   if (!submenus)
      return -1;
   // If A holds B and B holds C, adding A to C is refused because A already contains C. The
   // membership test looks at direct submenus only.
   if (subMenu == this || submenus->isMember(subMenu) || subMenu->containsMenu(this))
   {
      Con::error("PopupMenu::insertSubMenu - Attempting to add submenu twice");
      return -1;
   }
   // Taken after the checks, so that a refused submenu does not use up an id.
   const U32 id = nextItemId();
   if (!id)
      return -1;
   Item item;
   item.id = id;
   item.separator = !title || !*title;
   item.text = title ? title : "";
   item.submenu = subMenu->getId();
   insertAt(pos, std::move(item));
   submenus->addObject(subMenu);
   return S32(id);
}

void PopupMenu::enableItem(S32 pos, bool enabled)
{
   if (Item* item = itemAt(pos))
      item->enabled = enabled;
}

void PopupMenu::checkItem(S32 pos, bool checked)
{
   // The item's whole state is set: checking also brings a greyed item back.
   if (Item* item = itemAt(pos))
   {
      item->checked = checked;
      item->enabled = true;
   }
}

// Positions are inclusive, and an invalid group or a choice outside it changes nothing. With 2, 4
// and 3, item 3 becomes checked and items 2 and 4 unchecked; only the chosen item gets the radio
// mark, and marks set by earlier calls stay.
void PopupMenu::checkRadioItem(S32 firstPos, S32 lastPos, S32 checkPos)
{
   if (!itemAt(firstPos) || !itemAt(lastPos) || firstPos > lastPos || checkPos < firstPos || checkPos > lastPos)
      return;
   for (S32 pos = firstPos; pos <= lastPos; ++pos)
   {
      Item& item = mItems[size_t(pos)];
      item.checked = pos == checkPos;
      if (pos == checkPos)
         item.radio = true;
   }
}

bool PopupMenu::isItemChecked(S32 pos) const
{
   return pos >= 0 && pos < S32(mItems.size()) && mItems[size_t(pos)].checked;
}

// Searches depth first. The recursion ends only because no menu lies inside itself, which
// insertSubMenu sees to.
bool PopupMenu::containsMenu(const PopupMenu* menu) const
{
   if (!mSubmenus)
      return false;
   for (SimObject* member : *mSubmenus)
      if (const PopupMenu* submenu = dynamic_cast<const PopupMenu*>(member); submenu == menu || (submenu && submenu->containsMenu(menu)))
         return true;
   return false;
}

bool PopupMenu::ownsId(U32 id) const
{
   // This tests the range, not the items: menu 3 also claims 350 when it has no such item, or has
   // it no longer. handleSelect is where the item itself is looked up.
   if (id / 100 == mMenuId)
      return true;
   if (!mSubmenus)
      return false;
   for (SimObject* member : *mSubmenus)
      if (const PopupMenu* submenu = dynamic_cast<const PopupMenu*>(member); submenu && submenu->ownsId(id))
         return true;
   return false;
}

// An item that opens a submenu has its id from this menu, so choosing it is answered here; ids
// from a submenu's own range go down to that submenu. The result is the script handler's answer
// read as a boolean.
bool PopupMenu::handleSelect(U32 id, const char* text)
{
   if (mSubmenus)
      for (SimObject* member : *mSubmenus)
         if (PopupMenu* submenu = dynamic_cast<PopupMenu*>(member); submenu && submenu->ownsId(id))
            return submenu->handleSelect(id, text);

   for (size_t pos = 0; pos < mItems.size(); ++pos)
   {
      const Item& item = mItems[pos];
      if (item.id != id)
         continue;
      // A greyed item cannot be chosen.
      if (!item.enabled)
         return false;
      // The string table keeps the text alive during the callback, even if the script removes the
      // item. The text includes the tab and the accelerator and is cut at 511 bytes.
      if (!text)
         text = StringTable->insert(item.text.substr(0, 511).c_str(), true);
      char position[16];
      // The script gets the item's present position, counted from 0, not its id. If 302 was
      // inserted in front of 301, choosing 302 reports 0.
      Str::format(position, sizeof(position), "%u", unsigned(pos));
      return Str::toBool(Con::executeArgs(this, 3, "onSelectItem", position, text ? text : ""));
   }
   Con::error("PopupMenu::handleSelect - Could not find menu item position for ID %d ... this shouldn't happen!", S32(id));
   return false;
}

// ---- the menu bar -------------------------------------------------------------------------------

void PopupMenu::attachToMenuBar(S32 pos, const char* title)
{
   // The entry goes into the list before the bar is created, because createMenuBar shows the list
   // at once. Later attachments are picked up by the scheduled service.
   MenuBarItem item;
   item.title = title ? title : "";
   item.id = mMenuId;
   item.menu = this;
   if (pos < 0 || pos > S32(gMenuBar.size()))
      gMenuBar.push_back(item);
   else
      gMenuBar.insert(gMenuBar.begin() + pos, item);
   // The window shows its menu bar from the first menu attached on.
   if (!Platform::hasMenuBar())
      Platform::createMenuBar();
}

void PopupMenu::removeFromMenuBar()
{
   for (size_t i = 0; i < gMenuBar.size(); ++i)
   {
      if (gMenuBar[i].menu == this)
      {
         gMenuBar.erase(gMenuBar.begin() + std::ptrdiff_t(i));
         return;
      }
   }
}

const std::vector<PopupMenu::MenuBarItem>& PopupMenu::getMenuBar()
{
   return gMenuBar;
}

bool PopupMenu::selectMenuBarItem(U32 id)
{
   // A selection may change the menu bar: walk a copy, skipping menus that left it meanwhile.
   const std::vector<MenuBarItem> items = gMenuBar;
   // True means that a menu on the bar owned the id; what its handler answered is not passed on.
   bool handled = false;
   for (const MenuBarItem& item : items)
   {
      bool stillThere = false;
      // Only pointers are compared here. The copied entry's menu may have been deleted by an
      // earlier handler, so it must not be used until it is found in the live list.
      for (const MenuBarItem& current : gMenuBar)
         stillThere = stillThere || current.menu == item.menu;
      if (stillThere && item.menu->ownsId(id))
      {
         item.menu->handleSelect(id, nullptr);
         handled = true;
      }
   }
   return handled;
}

// ---- script methods -----------------------------------------------------------------------------

CONSOLE_METHOD(PopupMenu, insertItem, S32, 3, 5,
               "(pos[, title][, accelerator) Insert a new menu item\n@param pos The position of the item\n@param title The title of the item to add (optional)\n@param accelerator A keyboard accelerator for the menu item\n@return Returns the id of the new menu item as a nonnegative integer (-1 on fail)")
{
   // Script arguments start at argv[2], and argc counts the two entries before them. A call with
   // only a position therefore has argc 3 and inserts a separator.
   return object->insertItem(Str::toInt(argv[2]), argc > 3 ? argv[3] : nullptr, argc > 4 ? argv[4] : nullptr);
}

CONSOLE_METHOD(PopupMenu, removeItem, void, 3, 3,
               "(pos) Removes the menu item at the given position\n@param pos The position of the desired menu item to obliterate\n@return No return value")
{
   object->removeItem(Str::toInt(argv[2]));
}

CONSOLE_METHOD(PopupMenu, insertSubMenu, S32, 5, 5,
               "(pos, title, subMenu) Inserts a menu item into the current object\n@param pos The position of the menu item\n@param The desired title of the sub menu\n@param subMenu The submenu you are inserting.\n@return Returns the ID of the inserted item or -1 on failure")
{
   // The cast gives null for an unknown object as well as for one of another class; insertSubMenu
   // reports both and returns -1.
   return object->insertSubMenu(Str::toInt(argv[2]), argv[3], dynamic_cast<PopupMenu*>(Sim::findObject(argv[4])));
}

CONSOLE_METHOD(PopupMenu, enableItem, void, 4, 4,
               "(pos, enabled) Enables the item at the given position\n@param pos The item's position\n@param enabled A boolean value to set its current status\n@return No return value")
{
   object->enableItem(Str::toInt(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(PopupMenu, checkItem, void, 4, 4,
               "(pos, checked) Sets the given item's \"checked\" status\n@param pos The item's position\n@return No return value")
{
   object->checkItem(Str::toInt(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(PopupMenu, checkRadioItem, void, 5, 5,
               "(firstPos, lastPos, checkPos) Checks the specified menu item and makes it a radio item\n@param firstPos The position of the first item in the group\n@param lastPos The position of the last item in the group\n@param checkPos The position of the item to check\n@return No return value.")
{
   object->checkRadioItem(Str::toInt(argv[2]), Str::toInt(argv[3]), Str::toInt(argv[4]));
}

CONSOLE_METHOD(PopupMenu, isItemChecked, bool, 3, 3,
               "(pos) Checks (no pun intended) the \"checked\" flag of the given menu item\n@param pos The position of the desired item\n@return Returns true if checked, false otherwise")
{
   return object->isItemChecked(Str::toInt(argv[2]));
}

CONSOLE_METHOD(PopupMenu, attachToMenuBar, void, 4, 4,
               "(pos, title) Attaches given menu item to menu bar\n@param pos The position of the desired menu item\n@param title The menu item title\n@return No return value")
{
   object->attachToMenuBar(Str::toInt(argv[2]), argv[3]);
}

CONSOLE_METHOD(PopupMenu, removeFromMenuBar, void, 2, 2, "() Removes current item from menu bar@return No return value")
{
   object->removeFromMenuBar();
}

CONSOLE_METHOD(PopupMenu, showPopup, void, 2, 4,
               "([x, y]) Show the menu (optional: specify position)\n@param x,y Coodinates to display menu (upper left corner)\n@return No return value.")
{
   // A missing coordinate becomes -1, so a call without arguments opens the menu at the cursor.
   object->showPopup(argc > 2 ? Str::toInt(argv[2]) : -1, argc > 3 ? Str::toInt(argv[3]) : -1);
}

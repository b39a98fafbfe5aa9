#pragma once
// The menu bar of the tool windows: a row of menus that scripts build (addMenu, addMenuItem,
// addSubmenuItem, ...), each opening a drop-down list of items with accelerators, check marks,
// separators, bitmaps from the profile's bitmap array and one level of submenus. Choices reach the
// bar's script callbacks "onMenuSelect", "onMenuItemSelect" and "onSubmenuSelect"; resting over
// the bar raises "onMouseInMenu" (with tick processing on, which is off until a script asks).
//
// An open drop-down is three temporary controls: a canvas-sized background pushed as a dialog
// (GuiMenuBackgroundCtrl, a click on it closes the menu), a plain frame on it and the item list
// (GuiMenuTextListCtrl). A submenu has the same three, with a GuiSubmenuBackgroundCtrl that lets
// clicks outside its list through to the menu's background. Closing is reached from their own
// handlers, so it pops the background at once and deletes the three after the dispatch returns.
//
// Scripts rebuild their menus inside "onMenuSelect": every removal closes a drop-down that shows
// what it frees and forgets the records it freed, and the bar looks a menu and item up again after
// each callback instead of trusting a pointer it held across it.
//
// Not the window's own desktop menu bar (engine/host/menus.h): this one is drawn on the canvas.

#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiTickCtrl.h"

#include <memory>
#include <string>
#include <vector>

class GuiMenuBar;
class GuiMenuTextListCtrl;

/// Covers the canvas while a menu is open: a click on it closes the menu without a choice, and
/// moving over another menu of the bar switches to it.
class GuiMenuBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiMenuBackgroundCtrl() = default;
   GuiMenuBackgroundCtrl(GuiMenuBar* bar, GuiMenuTextListCtrl* list) : mMenuBar(bar), mList(list) {}
   DECLARE_CONOBJECT(GuiMenuBackgroundCtrl);

   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override { renderChildren(offset, updateRect); }
   /// After closing, the companions belong to nobody.
   void forgetMenuBar() { mMenuBar = nullptr, mList = nullptr; }

protected:
   // Watched: the bar and its companions are script objects, each deletable on its own.
   WatchedObjectPtr<GuiMenuBar> mMenuBar;
   WatchedObjectPtr<GuiMenuTextListCtrl> mList;
};

/// A submenu's background: only its children count as inside, so a click elsewhere reaches the
/// menu's background below.
class GuiSubmenuBackgroundCtrl : public GuiMenuBackgroundCtrl
{
   typedef GuiMenuBackgroundCtrl Parent;

public:
   GuiSubmenuBackgroundCtrl() = default;
   GuiSubmenuBackgroundCtrl(GuiMenuBar* bar, GuiMenuTextListCtrl* list) : GuiMenuBackgroundCtrl(bar, list) {}
   DECLARE_CONOBJECT(GuiSubmenuBackgroundCtrl);

   bool pointInControl(const Point2I& parentCoordPoint) override;
   void onMouseDown(const GuiEvent& event) override {}
   void onMouseMove(const GuiEvent& event) override {}
   void onMouseDragged(const GuiEvent& event) override {}
};

/// The items of an open menu or submenu. Each row's text is the bitmap code, the submenu code, a
/// tab, the item's text, a tab and its accelerator.
class GuiMenuTextListCtrl : public GuiTextListCtrl
{
   typedef GuiTextListCtrl Parent;

public:
   GuiMenuTextListCtrl() = default;
   GuiMenuTextListCtrl(GuiMenuBar* bar, bool isSubmenu) : mMenuBar(bar), mIsSubmenu(isSubmenu) {}
   DECLARE_CONOBJECT(GuiMenuTextListCtrl);

   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override { onMouseDown(event); }
   bool onKeyDown(const GuiEvent& event) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
   void onCellHighlighted(Point2I cell) override;
   /// Keeps the cell size the bar measured: the rows' extra columns and the submenu's taller
   /// rows are the bar's layout, not the text list's own.
   void setSize(Point2I size) override;
   void forgetMenuBar() { mMenuBar = nullptr; }
   bool isSubmenuList() const { return mIsSubmenu; }

private:
   WatchedObjectPtr<GuiMenuBar> mMenuBar;
   bool mIsSubmenu = false;
};

class GuiMenuBar : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   struct Menu;
   struct Item
   {
      std::string text;
      S32 id = 0;
      std::string accelerator; ///< empty: none
      S32 acceleratorIndex = 0;
      bool enabled = true;
      bool visible = true;
      S32 bitmapIndex = -1;
      S32 checkGroup = -1;
      bool isSubmenu = false;
      std::vector<std::unique_ptr<Item>> submenuItems;
      Menu* parentMenu = nullptr; ///< for submenu items: the menu of the holding item
      U32 serial = 0;             ///< unique for the bar's life: finds the record again after a callback
   };
   struct Menu
   {
      std::string text;
      S32 id = 0;
      RectI bounds;
      bool visible = true;
      S32 bitmapIndex = -1;
      bool drawBitmapOnly = false;
      bool drawBorder = true;
      std::vector<std::unique_ptr<Item>> items;
      U32 serial = 0;
   };

   GuiMenuBar();
   ~GuiMenuBar() override;
   DECLARE_CONOBJECT(GuiMenuBar);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void registerAccelerators() override;
   void onAcceleratorDown(U32 index) override;
   /// Opens the pressed menu.
   void onAction() override;
   void processTick() override;

   // ---- the model, as the script methods reach it ---------------------------------------------
   /// A menu by id (an argument beginning with a digit) or by text without case; null for none.
   Menu* findMenu(const char* argument);
   Item* findMenuItem(Menu* menu, const char* argument);
   /// A submenu item of a holder; the holder's argument decides whether both match by id or text.
   Item* findSubmenuItem(Item* holder, const char* holderArgument, const char* argument);
   Menu* addMenu(const char* text, S32 id);
   Item* addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator, S32 checkGroup);
   Item* addSubmenuItem(Item* holder, const char* text, S32 id, const char* accelerator, S32 checkGroup);
   void clearMenus();
   void clearMenuItems(Menu* menu);
   void removeMenuItem(Menu* menu, Item* item);
   void clearSubmenuItems(Item* holder);
   void setItemChecked(std::vector<std::unique_ptr<Item>>& list, Item* item, bool checked);
   void markLayoutDirty() { mLayoutDirty = true; }
   void setCheckmarkBitmapIndex(S32 index) { mCheckmarkBitmapIndex = index; }
   void setMargins(S32 horizontal, S32 vertical, S32 bitmapToText)
   {
      mHorizontalMargin = horizontal, mVerticalMargin = vertical, mBitmapToTextSpacing = bitmapToText;
   }

   // ---- menus open and closed ----------------------------------------------------------------
   /// The first visible menu whose bounds hold the point (bar coordinates), or null.
   Menu* menuAt(const Point2I& localPoint);
   /// Makes the menu under the event's point the hovered one; changed tells whether it differs.
   Menu* hoverOver(const GuiEvent& event, bool& changed);
   /// Closes the open menu (its open submenu first); the list's selected row is chosen.
   void closeMenu();
   /// Closes the open submenu; its list's selected row is chosen.
   void closeSubmenu();
   /// A row of the open menu's list is under the mouse: opens its submenu when it holds one.
   void highlightedMenuItem(S32 row, const Point2I& listPosition, const Point2I& listExtent, const Point2I& cellSize);
   /// Lays the menus out now when anything changed.
   void updateLayout();

   const std::vector<std::unique_ptr<Menu>>& getMenus() const { return mMenus; }
   Menu* getPressedMenu() const { return mPressedMenu; }
   Menu* getHoverMenu() const { return mHoverMenu; }
   Item* getOpenSubmenuItem() const { return mOpenSubmenuItem; }
   GuiMenuTextListCtrl* getItemList() const { return mItemList; }
   GuiMenuTextListCtrl* getSubmenuList() const { return mSubmenuList; }
   GuiMenuBackgroundCtrl* getBackground() const { return mBackground; }
   GuiSubmenuBackgroundCtrl* getSubmenuBackground() const { return mSubmenuBackground; }
   const Point2I& getLargestBitmapSize() const { return mLargestBitmapSize; }
   S32 getHoverTicks() const { return mHoverTicks; }
   /// Whether the profile's bitmap array holds the three images of a bitmap index.
   bool hasBitmapImages(S32 bitmapIndex) const;
   /// The image rectangle of one picture of the profile's bitmap array.
   const RectI& bitmapRect(S32 image) const { return mBitmapBounds[size_t(image)]; }

private:
   Item* visibleItem(std::vector<std::unique_ptr<Item>>& list, S32 row);
   /// Raises "onMenuItemSelect" for an enabled item.
   void chooseItem(Menu* menu, Item* item);
   /// Fills a list with the visible items; the cell size is its result.
   Point2I fillList(GuiMenuTextListCtrl* list, std::vector<std::unique_ptr<Item>>& items, S32 extraHeight,
                    bool submenuCodes);
   /// Closes an open menu or submenu that shows the items about to be freed, and forgets them.
   void forgetBeforeFreeing(Menu* menu, Item* item);
   /// Takes one drop-down off the canvas; it is deleted after the current dispatch.
   static void takeDown(GuiMenuBackgroundCtrl* background);
   Menu* menuBySerial(U32 serial);
   static Item* itemBySerial(std::vector<std::unique_ptr<Item>>& list, U32 serial);
   void callback(const char* name, std::initializer_list<const char*> args);

   // The open lists are script objects a script may delete while they show: watched.
   WatchedObjectPtr<GuiMenuBackgroundCtrl> mBackground;
   WatchedObjectPtr<GuiMenuTextListCtrl> mItemList;
   WatchedObjectPtr<GuiSubmenuBackgroundCtrl> mSubmenuBackground;
   WatchedObjectPtr<GuiMenuTextListCtrl> mSubmenuList;
   std::vector<std::unique_ptr<Menu>> mMenus;
   Menu* mPressedMenu = nullptr;
   Menu* mHoverMenu = nullptr;
   Item* mOpenSubmenuItem = nullptr;
   bool mLayoutDirty = true;
   Point2I mLargestBitmapSize{0, 0};
   std::vector<RectI> mBitmapBounds;
   S32 mCheckmarkBitmapIndex = 0;
   S32 mPadding = 0;
   S32 mHorizontalMargin = 6;
   S32 mVerticalMargin = 1;
   S32 mBitmapToTextSpacing = 2;
   S32 mHoverTicks = 0;
   bool mHoverCounting = false;
   S32 mHoverTickLimit = 30;
   U32 mNextSerial = 1;
};

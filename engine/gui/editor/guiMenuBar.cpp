/*
 * Draws a row of menus and runs their drop-downs and one level of submenus, reporting choices to
 * script through callbacks. The menus and items form a small model owned by the bar; an open
 * drop-down is a separate full-canvas dialog holding a frame and a text list filled from that
 * model. A press or drag sets the pressed menu and goes through onAction to build the dialog, and
 * the list's selected row is read back when closeMenu takes it down. Callbacks may rebuild the
 * model or delete the bar, so code that continues after one checks a watched pointer and looks its
 * records up again by serial.
 */
#include "gui/editor/guiMenuBar.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "input/actionMap.h"
#include "platform/keyCodes.h"
#include "sim/simDeleteEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiMenuBar);
IMPLEMENT_CONOBJECT(GuiMenuBackgroundCtrl);
IMPLEMENT_CONOBJECT(GuiSubmenuBackgroundCtrl);
IMPLEMENT_CONOBJECT(GuiMenuTextListCtrl);

namespace
{
// Lookups treat an argument that starts with a digit as an id and anything else as text. A minus
// sign is not a digit, so "-1" is looked up as text.
bool beginsWithDigit(const char* text) { return text && text[0] >= '0' && text[0] <= '9'; }

std::string number(S32 value)
{
   // Sixteen bytes hold the longest case, "-2147483648", which takes eleven characters and the
   // terminator.
   char buffer[16];
   std::snprintf(buffer, sizeof(buffer), "%d", value);
   return buffer;
}

S32 textWidth(GFont* font, const std::string& text) { return font ? S32(font->getStrWidth(text.c_str())) : 0; }

/// Row text pieces: the codes, the item text and the accelerator.
struct RowPieces
{
   // Code 1 stands for "nothing to draw" in both fields, and a row too short to hold the codes
   // keeps it.
   char bitmapCode = 1;
   char submenuCode = 1;
   std::string text;
   std::string accelerator;
};

// Undoes the packing done by fillList. For a row of two code characters, a tab, "Open", a tab and
// "Ctrl O", the tabs are at 2 and 7, so the text is the 4 characters from 3 and the accelerator is
// everything from 8. Without a first tab both texts stay empty; without a second one only the
// accelerator does.
RowPieces splitRow(const std::string& row)
{
   RowPieces pieces;
   if (row.size() >= 2)
      pieces.bitmapCode = row[0], pieces.submenuCode = row[1];
   const size_t first = row.find('\t');
   if (first == std::string::npos)
      return pieces;
   const size_t second = row.find('\t', first + 1);
   pieces.text = row.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
   if (second != std::string::npos)
      pieces.accelerator = row.substr(second + 1);
   return pieces;
}

/// A filled triangle pointing right, 8 pixels high, drawn a column of pixels at a time (the
/// drawing library has no filled triangle).
void drawRightArrow(S32 x, S32 y, const ColorI& color)
{
   // Each column loses half a pixel at both ends: column 0 runs from y to y + 8, column 4 from y +
   // 2 to y + 6, and column 8 is the tip at y + 4.
   for (S32 column = 0; column <= 8; ++column)
      dglDrawLine(x + column, y + column / 2, x + column, y + 8 - column / 2, color);
}
} // namespace

// ---- the bar -------------------------------------------------------------------------------------

GuiMenuBar::GuiMenuBar()
{
   // Hover counting is for bars that ask for it; a tick control processes from construction.
   setProcessTicks(false);
}

GuiMenuBar::~GuiMenuBar()
{
   mPressedMenu = mHoverMenu = nullptr;
   mOpenSubmenuItem = nullptr;
}

void GuiMenuBar::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("Padding", TypeS32, Offset(mPadding, GuiMenuBar));
}

// Calls a script method on the bar if one is defined and does nothing otherwise, so scripts need
// to handle only the callbacks they want. The argument pointers are used only during the call,
// which is why callers may pass c_str() of temporaries. The script may delete the bar or rebuild
// its menus before this returns.
void GuiMenuBar::callback(const char* name, std::initializer_list<const char*> args)
{
   if (!isMethod(name))
      return;
   std::vector<const char*> argv;
   // Two slots go ahead of the arguments, the method name and one more, matching the console
   // methods below, whose own arguments start at argv[2].
   argv.push_back(name);
   argv.push_back("");
   argv.insert(argv.end(), args.begin(), args.end());
   Con::execute(this, S32(argv.size()), argv.data());
}

bool GuiMenuBar::onWake()
{
   if (!Parent::onWake())
      return false;
   // Emptied before the profile is asked, so a profile without a bitmap array leaves no rectangles
   // from an earlier wake and hasBitmapImages refuses each index.
   mBitmapBounds.clear();
   mLargestBitmapSize.set(0, 0);
   if (mProfile && mProfile->createBitmapArray() > 0)
      mBitmapBounds = mProfile->getBitmapArrayRects();
   // The largest width and height set the bitmap column of the drop-down lists and the box in
   // which each item's bitmap is centred.
   for (const RectI& rect : mBitmapBounds)
   {
      mLargestBitmapSize.x = std::max(mLargestBitmapSize.x, rect.extent.x);
      mLargestBitmapSize.y = std::max(mLargestBitmapSize.y, rect.extent.y);
   }
   // The bitmap sizes may differ from those of the last wake, and menu widths depend on them.
   mLayoutDirty = true;
   return true;
}

void GuiMenuBar::onSleep()
{
   // An open drop-down is a dialog on the canvas and not a child of the bar, so it has to be
   // closed here. Clearing the selections first makes both close calls find row -1 and report no
   // choice.
   if (mBackground)
   {
      if (mItemList)
         mItemList->setSelectedCell(Point2I(-1, -1));
      if (mSubmenuList)
         mSubmenuList->setSelectedCell(Point2I(-1, -1));
      closeMenu();
   }
   Parent::onSleep();
}

// Each bitmap index owns three consecutive images. Index 2 uses images 6, 7 and 8, so the array
// needs at least 9 rectangles. Call this before bitmapRect with an index that came from script.
bool GuiMenuBar::hasBitmapImages(S32 bitmapIndex) const
{
   return bitmapIndex >= 0 && size_t(bitmapIndex) * 3 + 2 < mBitmapBounds.size() && mProfile &&
          bool(mProfile->mTextureHandle);
}

// ---- layout and drawing --------------------------------------------------------------------------

void GuiMenuBar::onPreRender()
{
   updateLayout();
}

// Places the visible menus from left to right, and does so only when something has marked the
// layout dirty. It also drops the hovered and pressed menus, so a caller that still needs them
// must set them again, as onAction does.
void GuiMenuBar::updateLayout()
{
   if (!mLayoutDirty)
      return;
   mLayoutDirty = false;
   GFont* font = mProfile ? static_cast<GFont*>(mProfile->mFont) : nullptr;
   const S32 barHeight = mExtent.y;
   S32 x = mPadding;
   for (const std::unique_ptr<Menu>& menu : mMenus)
   {
      if (!menu->visible)
         continue;
      const S32 tw = textWidth(font, menu->text);
      const S32 bw = hasBitmapImages(menu->bitmapIndex) ? bitmapRect(menu->bitmapIndex * 3).extent.x : 0;
      S32 width, height;
      if (menu->bitmapIndex < 0)
         width = tw + 2 * mHorizontalMargin, height = barHeight - 2 * mVerticalMargin;
      else if (menu->drawBitmapOnly)
         width = bw + 2 * mHorizontalMargin + mBitmapToTextSpacing, height = barHeight + 2 * mVerticalMargin;
      else
         width = tw + bw + 2 * mHorizontalMargin, height = barHeight + 2 * mVerticalMargin;
      // Bounds are in the bar's own coordinates. With a padding of 2 and a horizontal margin of 6,
      // a text menu 40 pixels wide takes x 2 to 54, and the next menu starts at 54.
      menu->bounds.set(x, 0, width, height);
      x += width;
   }
   mHoverMenu = nullptr;
   mPressedMenu = nullptr;
}

void GuiMenuBar::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
      return;
   const RectI whole(offset, mExtent);
   if (mProfile->mOpaque)
      dglFillRect(whole, mProfile->mFillColor);
   if (mProfile->mBorder)
      dglDrawRect(whole, mProfile->mBorderColor);

   GFont* font = mProfile->mFont;
   for (const std::unique_ptr<Menu>& menu : mMenus)
   {
      if (!menu->visible)
         continue;
      const bool pressed = menu.get() == mPressedMenu;
      // A pressed menu suppresses the hover look on the whole bar, so at most one menu is
      // highlighted.
      const bool hovered = !mPressedMenu && menu.get() == mHoverMenu;
      const RectI bounds(offset + menu->bounds.point, menu->bounds.extent);
      if (menu->drawBorder && (pressed || hovered))
      {
         const RectI inset(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 2, bounds.extent.y - 2);
         if (pressed)
            renderFilledBorder(inset, mProfile->mBorderColorHL, mProfile->mFillColorHL);
         else
            renderFilledBorder(inset, mProfile->mBorderColor, mProfile->mFillColor);
      }

      S32 x = bounds.point.x + mHorizontalMargin;
      bool drawText = true;
      if (menu->bitmapIndex >= 0)
      {
         // An index whose images the array lacks draws no bitmap, instead of reading past it.
         if (hasBitmapImages(menu->bitmapIndex))
         {
            // The bar's images are ordered normal, pressed, hovered: index 2 uses image 6 at rest,
            // 7 when pressed and 8 when hovered. The drop-down lists give the second and third
            // images other meanings.
            const S32 image = menu->bitmapIndex * 3 + (pressed ? 1 : hovered ? 2 : 0);
            const RectI& source = bitmapRect(image);
            dglClearBitmapTint();
            dglDrawBitmapRegion(mProfile->mTextureHandle,
                                Point2I(x, bounds.point.y + (bounds.extent.y - source.extent.y) / 2), source);
            // Advances by the width of the normal image, whichever one was drawn, so the text does
            // not shift when the state changes.
            x += bitmapRect(menu->bitmapIndex * 3).extent.x;
         }
         // The spacing applies to a menu with a bitmap index even when the array lacks its images.
         x += mBitmapToTextSpacing;
         drawText = !menu->drawBitmapOnly;
      }
      if (drawText && font)
      {
         // The tint was cleared if a bitmap was drawn, so it is set again for the text of each
         // menu.
         dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
         guiDrawText(font, Point2I(x, bounds.point.y + (bounds.extent.y - S32(font->getHeight())) / 2),
                     menu->text.c_str(), mProfile->mFontColors);
      }
   }
   renderChildren(offset, updateRect);
}

// ---- mouse and ticks ----------------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::menuAt(const Point2I& localPoint)
{
   // The point is in the bar's coordinates and is tested against the bounds of the last
   // updateLayout. Hidden menus are skipped because layout does not refresh their bounds.
   for (const std::unique_ptr<Menu>& menu : mMenus)
      if (menu->visible && rectContainsPoint(menu->bounds, localPoint))
         return menu.get();
   return nullptr;
}

// Sets the pressed menu, which may be null, and lets onAction decide whether to open anything. The
// drop-down's background also calls this with a copied event to open a neighbouring menu.
void GuiMenuBar::onMouseDown(const GuiEvent& event)
{
   mPressedMenu = mHoverMenu = menuAt(globalToLocalCoord(event.mousePoint));
   setDirty();
   onAction();
}

void GuiMenuBar::onMouseUp(const GuiEvent& event)
{
   mPressedMenu = nullptr;
   setDirty();
}

// Finds the menu under the pointer and records it as hovered, telling the caller through changed
// whether it differs from the last one. Moving from a menu to a bare part of the bar clears the
// hover but leaves the tick count as it was.
GuiMenuBar::Menu* GuiMenuBar::hoverOver(const GuiEvent& event, bool& changed)
{
   Menu* menu = menuAt(globalToLocalCoord(event.mousePoint));
   changed = menu != mHoverMenu;
   if (!changed)
      return menu;
   // A new menu under the pointer starts the count towards "onMouseInMenu" again.
   if (menu)
   {
      mHoverTicks = 0;
      mHoverCounting = true;
   }
   mHoverMenu = menu;
   setDirty();
   return menu;
}

void GuiMenuBar::onMouseMove(const GuiEvent& event)
{
   bool changed = false;
   hoverOver(event, changed);
}

void GuiMenuBar::onMouseDragged(const GuiEvent& event)
{
   bool changed = false;
   Menu* menu = hoverOver(event, changed);
   if (!changed)
      return;
   // Another menu's drop-down goes first, choosing nothing.
   if (mBackground)
   {
      if (mItemList)
         mItemList->setSelectedCell(Point2I(-1, -1));
      closeMenu();
      mHoverMenu = menu;
   }
   // May be null when the pointer is between menus; onAction then returns at once and nothing
   // opens.
   mPressedMenu = menu;
   onAction();
}

void GuiMenuBar::onMouseLeave(const GuiEvent& event)
{
   if (mHoverMenu)
      setDirty();
   mHoverMenu = nullptr;
   // Worked out before the counters are reset, since the reset wipes the value it needs. The
   // callback comes last because the script may do anything, including deleting the bar.
   const bool raised = mHoverCounting && mHoverTicks >= mHoverTickLimit;
   mHoverCounting = false;
   mHoverTicks = 0;
   if (raised)
      callback("onMouseInMenu", {"0"});
}

// Counts up to the limit, then steps one past it while making the callback, so the callback
// happens once per hover. With a limit of 3, ticks one to three bring the count to 3, the fourth
// makes it 4 and calls "onMouseInMenu", and later ticks match neither branch.
void GuiMenuBar::processTick()
{
   if (!mHoverCounting)
      return;
   if (mHoverTicks < mHoverTickLimit)
      ++mHoverTicks;
   else if (mHoverTicks == mHoverTickLimit)
   {
      ++mHoverTicks;
      callback("onMouseInMenu", {"1"});
   }
}

// ---- opening and closing ------------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::menuBySerial(U32 serial)
{
   // Serials come from one counter shared by menus and items, so unlike ids, which scripts choose
   // and may repeat, they identify one record. They are kept across callbacks in place of
   // pointers, which a rebuild would leave dangling.
   for (const std::unique_ptr<Menu>& menu : mMenus)
      if (menu->serial == serial)
         return menu.get();
   return nullptr;
}

// Searches just the list it is given and does not descend into submenus.
GuiMenuBar::Item* GuiMenuBar::itemBySerial(std::vector<std::unique_ptr<Item>>& list, U32 serial)
{
   for (const std::unique_ptr<Item>& item : list)
      if (item->serial == serial)
         return item.get();
   return nullptr;
}

// Turns a list row into an item by counting visible items only, the same numbering that fillList
// gives its rows; the two must stay in step. With A shown, B hidden and C shown, row 1 is C. A
// negative row, or one past the end, gives null.
GuiMenuBar::Item* GuiMenuBar::visibleItem(std::vector<std::unique_ptr<Item>>& list, S32 row)
{
   if (row < 0)
      return nullptr;
   for (const std::unique_ptr<Item>& item : list)
      if (item->visible && row-- == 0)
         return item.get();
   return nullptr;
}

// Copies the visible items into a list control and returns its cell size, from which the callers
// compute the list's extent. The rows are copies: changing an Item later does not alter a list
// that is already filled.
Point2I GuiMenuBar::fillList(GuiMenuTextListCtrl* list, std::vector<std::unique_ptr<Item>>& items, S32 extraHeight,
                             bool submenuCodes)
{
   GFont* font = mProfile ? static_cast<GFont*>(mProfile->mFont) : nullptr;
   S32 tw = 0, aw = 0;
   for (const std::unique_ptr<Item>& item : items)
      if (item->visible)
      {
         tw = std::max(tw, textWidth(font, item->text));
         aw = std::max(aw, textWidth(font, item->accelerator));
      }
   // With a largest bitmap 16 wide, text 80, accelerator 30, a font 14 high and 2 extra, the cell
   // is 30 + 32 + 80 + 6 = 148 by 16, and the columns start at -1, 17 and 101. The widest text of
   // all rows is used so that the accelerators line up.
   const Point2I cell(aw + 2 * mLargestBitmapSize.x + tw + 6, (font ? S32(font->getHeight()) : 0) + extraHeight);
   list->setCellSize(cell);
   list->setFieldValue(StringTable->insert("columns"),
                       ("-1 " + number(mLargestBitmapSize.x + 1) + " " + number(mLargestBitmapSize.x + tw + 5)).c_str());
   S32 row = 0;
   for (const std::unique_ptr<Item>& item : items)
   {
      if (!item->visible)
         continue;
      std::string text;
      // The first character is the bitmap index plus 2, so index 0 becomes 2, and 1 means no
      // bitmap. Zero cannot serve as "none" because it would end the C string handed to addEntry.
      // onRenderCell subtracts the 2 again.
      text += char(hasBitmapImages(item->bitmapIndex) ? item->bitmapIndex + 2 : 1);
      text += char(submenuCodes && item->isSubmenu ? 2 : 1);
      text += "\t" + item->text + "\t" + item->accelerator;
      list->addEntry(row, text.c_str());
      if (!item->enabled)
         list->setEntryActive(row, false);
      ++row;
   }
   return cell;
}

// Opens the drop-down of the pressed menu. The script is told first, so it can fill or adjust the
// menu before its items are read. Does nothing without a pressed menu or while a drop-down is
// already open.
void GuiMenuBar::onAction()
{
   if (!mPressedMenu || mBackground)
      return;
   WatchedObjectPtr<GuiMenuBar> alive(this);
   // Copied before the callback, because the script may free the record mPressedMenu points to.
   const U32 serial = mPressedMenu->serial;
   const S32 menuId = mPressedMenu->id;
   callback("onMenuSelect", {number(mPressedMenu->id).c_str(), mPressedMenu->text.c_str()});
   if (!alive)
      return;
   // The script may have rebuilt the menus: find the menu again, by record or else by id.
   Menu* menu = menuBySerial(serial);
   if (!menu)
      for (const std::unique_ptr<Menu>& candidate : mMenus)
         if (candidate->id == menuId && candidate->visible)
         {
            menu = candidate.get();
            break;
         }
   if (!menu || !menu->visible || mBackground)
   {
      mPressedMenu = nullptr;
      return;
   }
   // The callback may have added, renamed or hidden menus, and the drop-down is placed from the
   // menu's bounds, so the layout has to be current. This clears the pressed and hovered menus,
   // which is why they are set only afterwards.
   updateLayout();
   mPressedMenu = mHoverMenu = menu;

   GuiCanvas* canvas = getRootCanvas();
   // A menu with no visible item still gets its callback but shows no drop-down.
   if (!canvas || !visibleItem(menu->items, 0))
   {
      mPressedMenu = nullptr;
      return;
   }

   GuiMenuTextListCtrl* list = new GuiMenuTextListCtrl(this, false);
   list->changeProfile(mProfile);
   GuiMenuBackgroundCtrl* background = new GuiMenuBackgroundCtrl(this, list);
   background->changeProfile(mProfile);
   // The background covers the whole canvas so that a click outside the list reaches it and closes
   // the menu.
   background->resize(Point2I(0, 0), canvas->getExtent());
   const Point2I cell = fillList(list, menu->items, 2, true);
   const Point2I listExtent(cell.x, S32(list->getRowCount()) * cell.y);

   GuiControl* frame = new GuiControl();
   frame->changeProfile(mProfile);
   Point2I at = localToGlobalCoord(Point2I(menu->bounds.point.x, menu->bounds.point.y + menu->bounds.extent.y));
   const Point2I frameExtent = listExtent + Point2I(6, 6);
   // A drop-down that would pass the bottom of the canvas goes above the bar instead. On a canvas
   // 600 high, with the menu from 560 to 580 and a frame of 106, 580 + 106 is too far, so the
   // frame starts at 560 - 106 = 454.
   if (at.y + frameExtent.y > canvas->getExtent().y)
      at.y = localToGlobalCoord(menu->bounds.point).y - frameExtent.y;
   frame->resize(at, frameExtent);

   // Registration stops at the first failure, so some of the three may be registered and others
   // not. None has been added to another yet, so each is freed on its own: registered ones through
   // deleteObject, the rest with plain delete.
   if (!list->registerObject() || !background->registerObject() || !frame->registerObject())
   {
      for (GuiControl* made : std::initializer_list<GuiControl*>{list, background, frame})
         made->isProperlyAdded() ? made->deleteObject() : delete made;
      mPressedMenu = nullptr;
      return;
   }
   background->addObject(frame);
   frame->addObject(list);
   // The frame is 6 pixels larger than the list both ways, so an offset of 3 leaves an equal
   // margin on all sides.
   list->resize(Point2I(3, 3), listExtent);
   // A non-null mBackground is what marks a drop-down as open for the rest of the class.
   mBackground = background;
   mItemList = list;
   canvas->pushDialog(background, mLayer + 1);
   // Key presses have to reach the list, whose onKeyDown handles Return and Escape.
   list->setFirstResponder();
}

// Takes one of the two backgrounds off the screen and schedules its deletion. The controls live on
// for a while after this, so their handlers test mMenuBar before using it.
void GuiMenuBar::takeDown(GuiMenuBackgroundCtrl* background)
{
   if (!background)
      return;
   background->forgetMenuBar();
   // A background shown as a dialog is grouped under the canvas and has to be popped there; one in
   // any other group is simply removed from it.
   if (GuiCanvas* canvas = dynamic_cast<GuiCanvas*>(background->getGroup()))
      canvas->popDialog(background);
   else if (SimGroup* group = background->getGroup())
      group->removeObject(background);
   // Closing is reached from the companions' own handlers: they go once those have returned.
   Sim::deleteObjectLater(background);
}

// Closes the submenu and reports its selected row, if there is one, as the choice. Callers that
// want no choice set the selected cell to (-1, -1) first. The bar may be gone when this returns,
// because the choice runs script.
void GuiMenuBar::closeSubmenu()
{
   if (!mSubmenuBackground)
      return;
   GuiSubmenuBackgroundCtrl* background = mSubmenuBackground;
   GuiMenuTextListCtrl* list = mSubmenuList;
   Item* holder = mOpenSubmenuItem;
   // The members are cleared before anything else happens, so a nested call finds no submenu and
   // returns at once.
   mSubmenuBackground = nullptr;
   mSubmenuList = nullptr;
   mOpenSubmenuItem = nullptr;
   // The row is read while the list is still in place, but acted on only after everything has been
   // taken down.
   const S32 row = list ? list->getSelectedCell().y : -1;
   if (list)
   {
      list->forgetMenuBar();
      // Releases the mouse in case the list holds it, since the list is about to go.
      list->mouseUnlock();
   }
   takeDown(background);
   // The choice comes last because its callback may rebuild the menus. The holder's own menu is
   // preferred for the report, with the pressed menu as the fallback.
   if (row != -1 && holder)
      chooseItem(holder->parentMenu ? holder->parentMenu : mPressedMenu, visibleItem(holder->submenuItems, row));
}

// Closes the submenu first and then the drop-down, and reports the drop-down's selected row as the
// choice. As with closeSubmenu, a selected cell of (-1, -1) means that nothing was chosen, and the
// bar may be deleted by the time this returns.
void GuiMenuBar::closeMenu()
{
   WatchedObjectPtr<GuiMenuBar> alive(this);
   closeSubmenu();
   // Closing the submenu may have run script that deleted the bar or already closed this
   // drop-down.
   if (!alive || !mBackground)
      return;
   GuiMenuBackgroundCtrl* background = mBackground;
   GuiMenuTextListCtrl* list = mItemList;
   mBackground = nullptr;
   mItemList = nullptr;
   const S32 row = list ? list->getSelectedCell().y : -1;
   if (list)
   {
      list->forgetMenuBar();
      list->mouseUnlock();
   }
   takeDown(background);
   // Kept in a local because the member is cleared before the callback, so the script sees a bar
   // with no menu pressed.
   Menu* menu = mPressedMenu;
   mPressedMenu = nullptr;
   setDirty();
   if (row != -1 && menu)
      chooseItem(menu, visibleItem(menu->items, row));
}

// The single point where a choice reaches script, for drop-downs, submenus and accelerators alike.
// Null arguments and disabled items are ignored, which covers a row that no longer matches an item
// and a separator left disabled.
void GuiMenuBar::chooseItem(Menu* menu, Item* item)
{
   if (!menu || !item || !item->enabled)
      return;
   callback("onMenuItemSelect",
            {number(menu->id).c_str(), menu->text.c_str(), number(item->id).c_str(), item->text.c_str()});
}

// Called by the main list when its highlighted row changes; opens that row's submenu and closes
// any other. The position is the list's top left corner on the canvas. Row -1 is ignored, so an
// open submenu stays when the pointer leaves the rows to enter it.
void GuiMenuBar::highlightedMenuItem(S32 row, const Point2I& listPosition, const Point2I& listExtent,
                                     const Point2I& cellSize)
{
   if (row == -1 || !mPressedMenu)
      return;
   Item* item = visibleItem(mPressedMenu->items, row);
   if (!item || item == mOpenSubmenuItem)
      return;
   WatchedObjectPtr<GuiMenuBar> alive(this);
   closeSubmenu();
   if (!alive || !mPressedMenu || !mBackground)
      return;
   // Looked up again because closing the previous submenu may have run script that freed or
   // reordered the items.
   item = visibleItem(mPressedMenu->items, row);
   if (!item || !item->isSubmenu || item->submenuItems.empty())
      return;

   mOpenSubmenuItem = item;
   const U32 serial = item->serial;
   callback("onSubmenuSelect", {number(item->id).c_str(), item->text.c_str()});
   if (!alive || !mPressedMenu || !mBackground)
      return;
   // The script may have replaced the items during the callback, so the old pointer is not used
   // again; an item that is gone gives null and no submenu opens.
   item = itemBySerial(mPressedMenu->items, serial);
   mOpenSubmenuItem = item;
   GuiCanvas* canvas = getRootCanvas();
   // The callback can refill or hide the submenu's items, so whether there is something to show is
   // decided only now.
   if (!item || !canvas || !visibleItem(item->submenuItems, 0))
   {
      mOpenSubmenuItem = nullptr;
      return;
   }

   GuiMenuTextListCtrl* list = new GuiMenuTextListCtrl(this, true);
   list->changeProfile(mProfile);
   GuiSubmenuBackgroundCtrl* background = new GuiSubmenuBackgroundCtrl(this, list);
   background->changeProfile(mProfile);
   background->resize(Point2I(0, 0), canvas->getExtent());
   const Point2I cell = fillList(list, item->submenuItems, 3, false);
   const Point2I subExtent(cell.x, S32(list->getRowCount()) * cell.y);

   GuiControl* frame = new GuiControl();
   frame->changeProfile(mProfile);
   const Point2I frameExtent = subExtent + Point2I(6, 6);
   // Starts at the right edge of the list, 6 pixels above the row. For a list at (3, 23), 150
   // wide, with cells 20 high, row 2 gives (153, 57).
   Point2I at(listPosition.x + listExtent.x, row * cellSize.y + listPosition.y - 6);
   if (at.y + frameExtent.y > canvas->getExtent().y)
      at.y += cellSize.y - subExtent.y + 9;
   if (at.x + frameExtent.x > canvas->getExtent().x)
      at.x -= subExtent.x + cellSize.x + 6;
   frame->resize(at, frameExtent);

   if (!list->registerObject() || !background->registerObject() || !frame->registerObject())
   {
      for (GuiControl* made : std::initializer_list<GuiControl*>{list, background, frame})
         made->isProperlyAdded() ? made->deleteObject() : delete made;
      mOpenSubmenuItem = nullptr;
      return;
   }
   background->addObject(frame);
   frame->addObject(list);
   list->resize(Point2I(3, 3), subExtent);
   mSubmenuBackground = background;
   mSubmenuList = list;
   canvas->pushDialog(background, mLayer + 1);
   list->setFirstResponder();
}

// ---- accelerators -------------------------------------------------------------------------------

void GuiMenuBar::registerAccelerators()
{
   Parent::registerAccelerators();
   GuiCanvas* canvas = getRootCanvas();
   // Indexes start at 1 and rise only for accelerators that parse, so 0 on an item means it has
   // none registered. Only the items directly in a menu are visited; those in submenus are not
   // registered.
   S32 counter = 1;
   for (const std::unique_ptr<Menu>& menu : mMenus)
      for (const std::unique_ptr<Item>& item : menu->items)
      {
         item->acceleratorIndex = 0;
         if (item->accelerator.empty() || !canvas)
            continue;
         // A text that does not parse registers nothing: the parse leaves the descriptor unset.
         EventDescriptor descriptor;
         if (!ActionMap::parseEventDescriptor(item->accelerator.c_str(), &descriptor))
            continue;
         canvas->addAccelerator(this, U32(counter), descriptor.eventCode, descriptor.flags);
         item->acceleratorIndex = counter++;
      }
}

// Acts as if the menu had been opened and the item chosen, without showing anything.
// "onMenuSelect" goes first, so the script can update the items, and chooseItem then tests the
// enabled state that results. Items of a hidden menu do not respond.
void GuiMenuBar::onAcceleratorDown(U32 index)
{
   for (const std::unique_ptr<Menu>& menu : mMenus)
   {
      if (!menu->visible)
         continue;
      for (const std::unique_ptr<Item>& item : menu->items)
      {
         if (item->acceleratorIndex != S32(index))
            continue;
         const U32 menuSerial = menu->serial, itemSerial = item->serial;
         WatchedObjectPtr<GuiMenuBar> alive(this);
         callback("onMenuSelect", {number(menu->id).c_str(), menu->text.c_str()});
         if (!alive)
            return;
         // The callback may have rebuilt the menus: only records that still exist are chosen.
         Menu* found = menuBySerial(menuSerial);
         Item* chosen = found ? itemBySerial(found->items, itemSerial) : nullptr;
         if (chosen && chosen->visible)
            chooseItem(found, chosen);
         // The loops must end here: after the callback, the lists they walk may have been rebuilt.
         return;
      }
   }
}

// ---- the model ----------------------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::findMenu(const char* argument)
{
   if (!argument)
      return nullptr;
   // "12" finds the menu with id 12, and "file" finds "File", since case is ignored. This is why
   // the script methods refuse texts that begin with a digit: such a menu could not be found by
   // name. The first match wins when ids or names repeat.
   const bool byId = beginsWithDigit(argument);
   const S32 id = byId ? Str::toInt(argument) : 0;
   for (const std::unique_ptr<Menu>& menu : mMenus)
      if (byId ? menu->id == id : Str::equalNoCase(menu->text.c_str(), argument))
         return menu.get();
   return nullptr;
}

GuiMenuBar::Item* GuiMenuBar::findMenuItem(Menu* menu, const char* argument)
{
   if (!menu || !argument)
      return nullptr;
   // Follows the same id-or-text rule as findMenu, over the menu's direct items only.
   const bool byId = beginsWithDigit(argument);
   const S32 id = byId ? Str::toInt(argument) : 0;
   for (const std::unique_ptr<Item>& item : menu->items)
      if (byId ? item->id == id : Str::equalNoCase(item->text.c_str(), argument))
         return item.get();
   return nullptr;
}

GuiMenuBar::Item* GuiMenuBar::findSubmenuItem(Item* holder, const char* holderArgument, const char* argument)
{
   if (!holder || !argument)
      return nullptr;
   const bool byId = beginsWithDigit(holderArgument);
   const S32 id = byId ? Str::toInt(argument) : 0;
   for (const std::unique_ptr<Item>& item : holder->submenuItems)
      if (byId ? item->id == id : Str::equalNoCase(item->text.c_str(), argument))
         return item.get();
   return nullptr;
}

// The text must not be null. Menus are held through unique_ptr, so pointers to them, such as
// mPressedMenu, stay valid when the vector grows.
GuiMenuBar::Menu* GuiMenuBar::addMenu(const char* text, S32 id)
{
   std::unique_ptr<Menu> menu(new Menu);
   menu->text = text;
   menu->id = id;
   menu->serial = mNextSerial++;
   mMenus.push_back(std::move(menu));
   mLayoutDirty = true;
   return mMenus.back().get();
}

GuiMenuBar::Item* GuiMenuBar::addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator, S32 checkGroup)
{
   std::unique_ptr<Item> item(new Item);
   item->text = text;
   item->id = id;
   item->accelerator = accelerator ? accelerator : "";
   // Items whose text starts with '-' begin disabled, so a separator cannot be chosen. Only the
   // exact text "-" without an accelerator is drawn as a line.
   item->enabled = text[0] != '-';
   item->checkGroup = checkGroup;
   item->serial = mNextSerial++;
   menu->items.push_back(std::move(item));
   return menu->items.back().get();
}

GuiMenuBar::Item* GuiMenuBar::addSubmenuItem(Item* holder, const char* text, S32 id, const char* accelerator,
                                             S32 checkGroup)
{
   std::unique_ptr<Item> item(new Item);
   item->text = text;
   item->id = id;
   item->accelerator = accelerator ? accelerator : "";
   item->enabled = text[0] != '-';
   item->checkGroup = checkGroup;
   item->serial = mNextSerial++;
   // Copied from the holder, so the holder's parentMenu has to be set before this is called, as
   // the addSubmenuItem script method does.
   item->parentMenu = holder->parentMenu;
   holder->submenuItems.push_back(std::move(item));
   return holder->submenuItems.back().get();
}

// Must run before records are freed, since the open lists and the bar's pointers refer to them. A
// null menu means that all of them are going. Otherwise the drop-down closes if it belongs to that
// menu, even when just one of its items is being removed.
void GuiMenuBar::forgetBeforeFreeing(Menu* menu, Item* item)
{
   // A drop-down that shows the records about to go closes first, choosing nothing.
   const bool submenuShown =
      mOpenSubmenuItem && (!menu || mOpenSubmenuItem->parentMenu == menu || mOpenSubmenuItem == item);
   if (submenuShown && mSubmenuBackground)
   {
      if (mSubmenuList)
         mSubmenuList->setSelectedCell(Point2I(-1, -1));
      closeSubmenu();
   }
   if (submenuShown)
      mOpenSubmenuItem = nullptr;
   const bool menuShown = mPressedMenu && (!menu || menu == mPressedMenu);
   if (menuShown && mBackground)
   {
      if (mItemList)
         mItemList->setSelectedCell(Point2I(-1, -1));
      closeMenu();
   }
}

void GuiMenuBar::clearMenus()
{
   forgetBeforeFreeing(nullptr, nullptr);
   // The menus themselves are freed here, so the hovered menu has to be forgotten too; clearing
   // only items leaves it valid.
   mPressedMenu = mHoverMenu = nullptr;
   mOpenSubmenuItem = nullptr;
   mMenus.clear();
   mLayoutDirty = true;
}

void GuiMenuBar::clearMenuItems(Menu* menu)
{
   forgetBeforeFreeing(menu, nullptr);
   if (mOpenSubmenuItem && mOpenSubmenuItem->parentMenu == menu)
      mOpenSubmenuItem = nullptr;
   menu->items.clear();
}

void GuiMenuBar::removeMenuItem(Menu* menu, Item* item)
{
   forgetBeforeFreeing(menu, item);
   if (mOpenSubmenuItem == item)
      mOpenSubmenuItem = nullptr;
   // Exactly the one record is freed, and the order of the others is kept.
   menu->items.erase(std::remove_if(menu->items.begin(), menu->items.end(),
                                    [&](const std::unique_ptr<Item>& candidate) { return candidate.get() == item; }),
                     menu->items.end());
}

// Closes only the submenu, leaving the main drop-down open, because the holder itself survives.
void GuiMenuBar::clearSubmenuItems(Item* holder)
{
   if (mOpenSubmenuItem == holder && mSubmenuBackground)
   {
      if (mSubmenuList)
         mSubmenuList->setSelectedCell(Point2I(-1, -1));
      closeSubmenu();
   }
   if (mOpenSubmenuItem == holder)
      mOpenSubmenuItem = nullptr;
   holder->submenuItems.clear();
}

// A check mark is just the item's bitmap index, so checking replaces a bitmap the item had, and
// unchecking leaves it with none. The list passed in limits the check group: items in other menus
// or submenus that share the number are untouched.
void GuiMenuBar::setItemChecked(std::vector<std::unique_ptr<Item>>& list, Item* item, bool checked)
{
   if (!checked)
   {
      item->bitmapIndex = -1;
      return;
   }
   // Group -1 means no group. In a group, only items that carry the check mark are cleared, so
   // others keep their own bitmaps. With A checked and B in the same group, checking B sets A to
   // -1 and gives B the mark.
   if (item->checkGroup != -1)
      for (const std::unique_ptr<Item>& other : list)
         if (other->checkGroup == item->checkGroup && other->bitmapIndex == mCheckmarkBitmapIndex)
            other->bitmapIndex = -1;
   item->bitmapIndex = mCheckmarkBitmapIndex;
}

// ---- the drop-down's controls --------------------------------------------------------------------

void GuiMenuBackgroundCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mMenuBar)
      return;
   // A press here is outside the list, so the menu closes without a choice.
   if (mList)
      mList->setSelectedCell(Point2I(-1, -1));
   mMenuBar->closeMenu();
}

void GuiMenuBackgroundCtrl::onMouseMove(const GuiEvent& event)
{
   GuiCanvas* canvas = getRootCanvas();
   if (!mMenuBar || !canvas)
      return;
   // The background covers the bar, so the canvas is asked what lies in the layers below it. This
   // lets the pointer slide along the bar from one open menu to the next.
   GuiControl* under = canvas->findHitControl(event.mousePoint, mLayer - 1);
   if (under != mMenuBar)
      return;
   GuiMenuBar* bar = mMenuBar;
   GuiMenuBar::Menu* menu = bar->menuAt(bar->globalToLocalCoord(event.mousePoint));
   if (!menu || menu == bar->getPressedMenu())
      return;
   // Switch menus: close this one without a choice, then open the other.
   if (mList)
      mList->setSelectedCell(Point2I(-1, -1));
   // Closing may run script that frees the menu, so it is found again by serial afterwards.
   const U32 serial = menu->serial;
   WatchedObjectPtr<GuiMenuBar> alive(bar);
   bar->closeMenu();
   if (!alive)
      return;
   for (const auto& candidate : bar->getMenus())
      if (candidate->serial == serial)
      {
         GuiEvent press = event;
         bar->onMouseDown(press);
         // Pressing the bar runs script that may change the list being walked, so the loop must
         // not go on.
         break;
      }
}

void GuiMenuBackgroundCtrl::onMouseDragged(const GuiEvent& event)
{
   onMouseMove(event);
}

bool GuiSubmenuBackgroundCtrl::pointInControl(const Point2I& parentCoordPoint)
{
   // Only the visible children count as part of this control. Although it spans the canvas, a
   // point outside the submenu's frame misses it and can still reach the main drop-down beneath.
   const Point2I local = parentCoordPoint - mPosition;
   for (SimObject* object : *this)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         if (child->isVisible() && child->pointInControl(local))
            return true;
   return false;
}

void GuiMenuTextListCtrl::onMouseDown(const GuiEvent& event)
{
   // The parent handles the press first, because closeMenu takes the list's selected cell as the
   // choice.
   Parent::onMouseDown(event);
   if (GuiMenuBar* bar = mMenuBar)
      bar->closeMenu();
}

// With no modifier held, Return closes the menu and chooses the selected row, while Escape clears
// the selection first so that nothing is chosen. Everything else goes to the parent.
bool GuiMenuTextListCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake || event.modifier != 0)
      return Parent::onKeyDown(event);
   if (event.keyCode == KeyCode::KeyReturn)
   {
      if (GuiMenuBar* bar = mMenuBar)
         bar->closeMenu();
      return true;
   }
   if (event.keyCode == KeyCode::KeyEscape)
   {
      setSelectedCell(Point2I(-1, -1));
      if (GuiMenuBar* bar = mMenuBar)
         bar->closeMenu();
      return true;
   }
   return Parent::onKeyDown(event);
}

void GuiMenuTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   if (!isRowInList(cell.y) || !mProfile)
      return;
   const RowPieces row = splitRow(getRow(U32(cell.y)).text);
   // A separator is two touching lines, grey above white, across the middle of the cell. The early
   // return leaves out the text, bitmap and arrow.
   if (row.text == "-" && row.accelerator.empty())
   {
      const S32 y = offset.y + mCellSize.y / 2;
      dglDrawLine(offset.x, y, offset.x + mCellSize.x, y, ColorI(128, 128, 128, 255));
      dglDrawLine(offset.x, y + 1, offset.x + mCellSize.x, y + 1, ColorI(255, 255, 255, 255));
      return;
   }
   Parent::onRenderCell(offset, cell, selected, mouseOver);

   GuiMenuBar* bar = mMenuBar;
   if (row.bitmapCode != 1 && bar)
   {
      const S32 index = row.bitmapCode - 2;
      if (bar->hasBitmapImages(index))
      {
         const bool active = getRow(U32(cell.y)).active;
         // In a list the three images mean normal, highlighted and disabled, and disabled wins
         // over highlighted. Index 1 on an inactive row uses image 3 + 2 = 5.
         const S32 image = 3 * index + (!active ? 2 : (selected || mouseOver) ? 1 : 0);
         const RectI& source = bar->bitmapRect(image);
         const Point2I box = bar->getLargestBitmapSize();
         dglClearBitmapTint();
         // Centred in a box of the largest bitmap size, so bitmaps of different sizes share one
         // axis. A 10 by 10 image in a 16 by 16 box is shifted by 3 each way.
         dglDrawBitmapRegion(mProfile->mTextureHandle,
                             offset + Point2I((box.x - source.extent.x) / 2, (box.y - source.extent.y) / 2), source);
      }
   }
   // The arrow is 8 high, so starting 4 above the middle centres it, and starting 12 from the
   // right edge keeps its tip inside the cell.
   if (row.submenuCode == 2)
      drawRightArrow(offset.x + mCellSize.x - 12, offset.y + mCellSize.y / 2 - 4,
                     mProfile->mFontColors[(selected || mouseOver) ? GuiControlProfile::FontColorHL
                                                                    : GuiControlProfile::FontColor]);
}

// The size counts columns and rows, and the control's extent follows from it. One column of 5
// rows, with cells of 148 by 20 and no header, gives 148 by 100.
void GuiMenuTextListCtrl::setSize(Point2I size)
{
   mSize = size;
   resize(mPosition, Point2I(size.x * mCellSize.x + mHeaderDim.x, size.y * mCellSize.y + mHeaderDim.y));
}

void GuiMenuTextListCtrl::onCellHighlighted(Point2I cell)
{
   Parent::onCellHighlighted(cell);
   // A submenu's own list stops here, so submenus do not open further submenus.
   if (mIsSubmenu || !mMenuBar)
      return;
   mMenuBar->highlightedMenuItem(cell.y, localToGlobalCoord(Point2I(0, 0)), mExtent, mCellSize);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(GuiMenuBar, clearMenus, void, 2, 2, "() Removes every menu.")
{
   object->clearMenus();
}

CONSOLE_METHOD(GuiMenuBar, setMenuMargins, void, 5, 5,
               "(horizontalMargin, verticalMargin, bitmapToTextSpacing) The menus' margins, from the next layout.")
{
   object->setMargins(Str::toInt(argv[2]), Str::toInt(argv[3]), Str::toInt(argv[4]));
}

CONSOLE_METHOD(GuiMenuBar, addMenu, void, 4, 4, "(menuName, menuID) Appends a menu.")
{
   if (beginsWithDigit(argv[2]))
   {
      Con::error("Cannot add menu %s (id = %s).  First character of a menu's text cannot be a digit.", argv[2], argv[3]);
      return;
   }
   object->addMenu(argv[2], Str::toInt(argv[3]));
}

CONSOLE_METHOD(GuiMenuBar, addMenuItem, void, 5, 7,
               "(menu, menuItemName, menuItemID [, accelerator [, checkGroup]]) Appends an item to a menu.")
{
   if (beginsWithDigit(argv[3]))
   {
      Con::error("Cannot add menu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                 argv[3], argv[4]);
      return;
   }
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::error("Cannot find menu %s for addMenuItem.", argv[2]);
      return;
   }
   // The optional arguments exist only when argc reaches past them. With five arguments in argv
   // the accelerator is empty and the check group is -1, which means no group.
   object->addMenuItem(menu, argv[3], Str::toInt(argv[4]), argc > 5 ? argv[5] : "",
                       argc > 6 ? Str::toInt(argv[6]) : -1);
}

namespace
{
/// The menu and item of a method's arguments, or null after printing the method's error.
GuiMenuBar::Item* findItemFor(GuiMenuBar* bar, const char* menuArg, const char* itemArg, const char* method,
                              const char* itemWord = "menu item", GuiMenuBar::Menu** menuOut = nullptr)
{
   GuiMenuBar::Menu* menu = bar->findMenu(menuArg);
   if (!menu)
   {
      Con::error("Cannot find menu %s for %s.", menuArg, method);
      return nullptr;
   }
   GuiMenuBar::Item* item = bar->findMenuItem(menu, itemArg);
   if (!item)
   {
      Con::error("Cannot find %s %s for %s.", itemWord, itemArg, method);
      return nullptr;
   }
   // Written only on success, so a caller may use the menu whenever the returned item is not null.
   if (menuOut)
      *menuOut = menu;
   return item;
}
} // namespace

// A drop-down that is already open keeps the look its row was filled with, but chooseItem reads
// the item itself, so the new state decides whether it can be chosen.
CONSOLE_METHOD(GuiMenuBar, setMenuItemEnable, void, 5, 5, "(menu, menuItem, enabled) Enables or disables an item.")
{
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemEnable"))
      item->enabled = Str::toBool(argv[4]);
}

CONSOLE_METHOD(GuiMenuBar, setCheckmarkBitmapIndex, void, 3, 3, "(bitmapindex) The bitmap index of the check mark.")
{
   object->setCheckmarkBitmapIndex(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiMenuBar, setMenuItemChecked, void, 5, 5,
               "(menu, menuItem, checked) Checks an item (unchecking its check group) or unchecks it.")
{
   GuiMenuBar::Menu* menu = nullptr;
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemChecked", "menu item", &menu))
      object->setItemChecked(menu->items, item, Str::toBool(argv[4]));
}

CONSOLE_METHOD(GuiMenuBar, setMenuText, void, 4, 4, "(menu, newMenuText) Renames a menu.")
{
   if (beginsWithDigit(argv[3]))
   {
      Con::error("Cannot name menu %s to %s.  First character of a menu's text cannot be a digit.", argv[2], argv[3]);
      return;
   }
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::error("Cannot find menu %s for setMenuText.", argv[2]);
      return;
   }
   menu->text = argv[3];
   // A menu's width comes from its text, so this menu and the ones to its right have to be placed
   // again.
   object->markLayoutDirty();
}

CONSOLE_METHOD(GuiMenuBar, setMenuBitmapIndex, void, 6, 6,
               "(menu, bitmapindex, bitmaponly, drawborder) The menu's bitmap and how it is drawn.")
{
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::error("Cannot find menu %s for setMenuBitmapIndex.", argv[2]);
      return;
   }
   menu->bitmapIndex = Str::toInt(argv[3]);
   menu->drawBitmapOnly = Str::toBool(argv[4]);
   menu->drawBorder = Str::toBool(argv[5]);
   object->markLayoutDirty();
}

CONSOLE_METHOD(GuiMenuBar, setMenuVisible, void, 4, 4, "(menu, visible) Shows or hides a menu.")
{
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::error("Cannot find menu %s for setMenuVisible.", argv[2]);
      return;
   }
   menu->visible = Str::toBool(argv[3]);
   // Layout skips hidden menus, so the menus to the right close the gap or make room.
   object->markLayoutDirty();
   object->setDirty();
}

CONSOLE_METHOD(GuiMenuBar, setMenuItemText, void, 5, 5, "(menu, menuItem, newMenuItemText) Renames an item.")
{
   if (beginsWithDigit(argv[4]))
   {
      Con::error("Cannot name menu item %s to %s.  First character of a menu item's text cannot be a digit.", argv[3],
                 argv[4]);
      return;
   }
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemText"))
      item->text = argv[4];
}

CONSOLE_METHOD(GuiMenuBar, setMenuItemVisible, void, 5, 5, "(menu, menuItem, visible) Shows or hides an item.")
{
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemVisible"))
      item->visible = Str::toBool(argv[4]);
}

CONSOLE_METHOD(GuiMenuBar, setMenuItemBitmap, void, 5, 5, "(menu, menuItem, bitmapIndex) The item's bitmap; -1 for none.")
{
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemBitmap"))
      item->bitmapIndex = Str::toInt(argv[4]);
}

CONSOLE_METHOD(GuiMenuBar, removeMenuItem, void, 4, 4, "(menu, menuItem) Removes an item.")
{
   GuiMenuBar::Menu* menu = nullptr;
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "removeMenuItem", "menu item", &menu))
      object->removeMenuItem(menu, item);
}

CONSOLE_METHOD(GuiMenuBar, clearMenuItems, void, 3, 3, "(menu) Removes every item of a menu.")
{
   if (GuiMenuBar::Menu* menu = object->findMenu(argv[2]))
      object->clearMenuItems(menu);
}

CONSOLE_METHOD(GuiMenuBar, removeMenu, void, 3, 3, "(menu) Removes every item of a menu; the menu stays.")
{
   if (GuiMenuBar::Menu* menu = object->findMenu(argv[2]))
   {
      object->clearMenuItems(menu);
      object->markLayoutDirty();
   }
}

// Turning the state off keeps the submenu items; they are just no longer shown, and they reappear
// if it is turned on again.
CONSOLE_METHOD(GuiMenuBar, setMenuItemSubmenuState, void, 5, 5,
               "(menu, menuItem, isSubmenu) Whether the item holds a submenu.")
{
   if (GuiMenuBar::Item* item = findItemFor(object, argv[2], argv[3], "setMenuItemSubmenuState", "menuitem"))
      item->isSubmenu = Str::toBool(argv[4]);
}

CONSOLE_METHOD(GuiMenuBar, addSubmenuItem, void, 6, 8,
               "(menu, menuItem, submenuItemText, submenuItemId [, accelerator [, checkGroup]]) Appends a submenu item.")
{
   if (beginsWithDigit(argv[4]))
   {
      Con::error("Cannot add submenu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                 argv[4], argv[5]);
      return;
   }
   GuiMenuBar::Menu* menu = nullptr;
   GuiMenuBar::Item* holder = findItemFor(object, argv[2], argv[3], "addSubmenuItem", "menuitem", &menu);
   if (!holder)
      return;
   if (!holder->isSubmenu)
   {
      Con::error("GuiMenuBar::addSubmenuItem: Attempting to add menuitem '%s' to an invalid submenu", argv[4]);
      return;
   }
   // Set before the item is added, which copies it. It also lets the bar tell which menu an open
   // submenu belongs to when choices are reported or records are freed.
   holder->parentMenu = menu;
   object->addSubmenuItem(holder, argv[4], Str::toInt(argv[5]), argc > 6 ? argv[6] : "",
                          argc > 7 ? Str::toInt(argv[7]) : -1);
}

CONSOLE_METHOD(GuiMenuBar, clearSubmenuItems, void, 4, 4, "(menu, menuItem) Removes every submenu item of a holder.")
{
   GuiMenuBar::Item* holder = findItemFor(object, argv[2], argv[3], "clearSubmenuItems", "menuitem");
   if (!holder)
      return;
   if (!holder->isSubmenu)
   {
      Con::error("GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu");
      return;
   }
   object->clearSubmenuItems(holder);
}

CONSOLE_METHOD(GuiMenuBar, setSubmenuItemChecked, void, 6, 6,
               "(menu, menuItem, submenuItemText, checked) Checks or unchecks a submenu item.")
{
   GuiMenuBar::Item* holder = findItemFor(object, argv[2], argv[3], "setSubmenuItemChecked");
   if (!holder)
      return;
   GuiMenuBar::Item* item = object->findSubmenuItem(holder, argv[3], argv[4]);
   if (!item)
   {
      Con::error("Cannot find submenu item %s for setSubmenuItemChecked.", argv[4]);
      return;
   }
   // Passing the holder's own list keeps the check group within this submenu.
   object->setItemChecked(holder->submenuItems, item, Str::toBool(argv[5]));
}

/*
 * Runs a tabbed book: mPages holds one entry per child page, in the order the pages were added,
 * and layout, hit testing and drawing all read that list. onChildAdded enters a page, lays the
 * tabs out, fits the page to mPageRect and selects it; forgetPage takes it out again. layoutTabs
 * turns text lengths and the book's extent into tab rectangles, the strip mTabRect and mPageRect,
 * so it has to run before pages are resized or the mouse is tested against tabs. Script callbacks
 * may delete pages or the book, which is why the selecting and resizing loops work on copies and
 * recheck after each step.
 */
#include "gui/containers/guiTabBookCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/containers/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiEditorHooks.h"
#include "gui/core/guiPainters.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiTabBookCtrl);
IMPLEMENT_CONOBJECT(GuiTabPageCtrl);

namespace
{
const FieldEnumTable::Entry gTabPositionEntries[] = {
   {GuiTabBookCtrl::AlignTop, "Top"},
   {GuiTabBookCtrl::AlignLeft, "Left"},
   {GuiTabBookCtrl::AlignBottom, "Bottom"},
   {GuiTabBookCtrl::AlignRight, "Right"},
};
// The 4 is the number of entries above and has to change together with them.
const FieldEnumTable gTabPositionTable = {4, gTabPositionEntries};

bool isSideways(S32 position)
{
   return position == GuiTabBookCtrl::AlignLeft || position == GuiTabBookCtrl::AlignRight;
}

/// Where text of that width goes along a length, by the profile's justification.
S32 justified(S32 alignment, S32 length, S32 textWidth)
{
   // Text too long for its tab starts at the tab's edge whatever the justification, since the
   // subtractions below would give a negative offset. For a length of 100 and text of 40, right
   // gives 60, centre 30 and left 0.
   if (textWidth > length)
      return 0;
   if (alignment == GuiControlProfile::RightJustify)
      return length - textWidth;
   if (alignment == GuiControlProfile::CenterJustify)
      return (length - textWidth) / 2;
   return 0;
}

/// The callbacks receive the text through a buffer of this size.
constexpr size_t CallbackTextBytes = 512;
} // namespace

// ---- the book -----------------------------------------------------------------------------------

GuiTabBookCtrl::GuiTabBookCtrl()
{
   mExtent.set(400, 300);
   mIsContainer = true;
   mPages.reserve(12);
}

GuiTabBookCtrl::~GuiTabBookCtrl() = default;

void GuiTabBookCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("TabPosition", TypeEnum, Offset(mTabPosition, GuiTabBookCtrl), 1, &gTabPositionTable);
   addField("TabHeight", TypeS32, Offset(mTabHeight, GuiTabBookCtrl));
   addField("TabMargin", TypeS32, Offset(mTabMargin, GuiTabBookCtrl));
   addField("MinTabWidth", TypeS32, Offset(mMinTabWidth, GuiTabBookCtrl));
}

bool GuiTabBookCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The rectangles are dropped first, so that a book waking with a profile that yields no
   // pictures does not keep those of an earlier wake. createBitmapArray comes before the
   // rectangles are read, and its zero result makes drawTab and onRender fall back to plain fills.
   mBitmapBounds.clear();
   mHasBitmap = mProfile && mProfile->createBitmapArray() != 0;
   if (mHasBitmap)
      mBitmapBounds = mProfile->getBitmapArrayRects();
   return true;
}

// ---- pages --------------------------------------------------------------------------------------

void GuiTabBookCtrl::onChildAdded(GuiControl* child)
{
   if (GuiTabPageCtrl* page = dynamic_cast<GuiTabPageCtrl*>(child))
   {
      // The entry must be in mPages before layoutTabs, because one more tab may start another row
      // and so shrink mPageRect. Only then is the page resized to that rectangle and selected,
      // which also hides the page shown before.
      TabEntry entry;
      entry.page = page;
      mPages.push_back(entry);
      layoutTabs();
      page->resize(mPageRect.point, mPageRect.extent);
      selectPage(page);
      return;
   }

   // The book holds pages only: anything else goes where it can be seen.
   Con::warn("GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child page");
   // The child leaves the book before it is handed on. It is not in mPages, so the forgetPage
   // calls this causes change nothing about the tabs.
   removeObject(child);
   if (mActivePage)
   {
      mActivePage->addObject(child);
      return;
   }
   Con::warn("GuiTabBookCtrl::onChildAdded - unable to find active page to reassign ownership of new child control "
             "to, placing on parent");
   if (GuiControl* parent = getParent())
      parent->addObject(child);
}

// Drops the page's tab and each pointer the book keeps to it. Only addresses are compared and the
// control itself is not read, so the call is valid for a control on its way out, and one that has
// no tab matches nothing.
void GuiTabBookCtrl::forgetPage(GuiControl* page)
{
   // Idempotent: a page leaves the book both when it is moved elsewhere and when it is deleted.
   for (auto it = mPages.begin(); it != mPages.end(); ++it)
      if (static_cast<GuiControl*>(it->page) == page)
      {
         mPages.erase(it);
         break;
      }
   if (static_cast<GuiControl*>(mActivePage) == page)
      mActivePage = nullptr;
   if (static_cast<GuiControl*>(mHoverPage) == page)
      mHoverPage = nullptr;
   // A book with pages keeps a non-null mActivePage, which onChildAdded relies on to find a home
   // for a control that is no page.
   if (mPages.empty())
      mActivePage = nullptr;
   else if (!mActivePage)
      mActivePage = mPages.front().page; // active, though not shown until selected
}

void GuiTabBookCtrl::onChildRemoved(GuiControl* child)
{
   forgetPage(child);
}

void GuiTabBookCtrl::removeObject(SimObject* object)
{
   // The parent class goes first, because the group tested below shows whether the object really
   // left. An object that still belongs to the book keeps its tab.
   Parent::removeObject(object);
   // A page moved to another parent would otherwise leave its tab pointing at it.
   if (GuiControl* control = dynamic_cast<GuiControl*>(object))
      if (control->getGroup() != this)
         forgetPage(control);
}

// Goes through the pages in order, showing the chosen one and hiding the others. A null page
// matches none of them: all get hidden, mActivePage stays as it is and no callback is made.
void GuiTabBookCtrl::selectPage(GuiTabPageCtrl* page)
{
   // The callback may change the book; walk a copy and stop if the book goes.
   std::vector<GuiTabPageCtrl*> pages;
   for (const TabEntry& entry : mPages)
      pages.push_back(entry.page);
   // Turns false once the book is deleted, so the loop can tell before it touches mPages, a member
   // of the book.
   WatchedObjectPtr<GuiTabBookCtrl> self(this);
   for (GuiTabPageCtrl* candidate : pages)
   {
      if (!self)
         return;
      // The candidate may have been deleted by the callback. Its address is looked up in the
      // current mPages, and the pointer is used only if it is still listed there.
      bool stillHere = false;
      for (const TabEntry& entry : mPages)
         stillHere = stillHere || entry.page == candidate;
      if (!stillHere)
         continue;
      if (candidate == page)
      {
         mActivePage = candidate;
         candidate->setVisible(true);
         if (isMethod("onTabSelected"))
         {
            // The callback gets a copy on the stack, so it does not depend on the page's own text,
            // which the script may change or delete with the page. Longer labels are cut to 511
            // bytes, leaving one for the terminator.
            char text[CallbackTextBytes];
            copyTextCut(text, candidate->getText(), CallbackTextBytes - 1);
            Con::executeArgs(this, 2, "onTabSelected", text);
         }
      }
      else
         candidate->setVisible(false);
   }
}

void GuiTabBookCtrl::selectPageByName(const char* name)
{
   // The matches are gathered before any callback runs, since a callback may rename pages or alter
   // mPages.
   std::vector<GuiTabPageCtrl*> matches;
   for (const TabEntry& entry : mPages)
      if (Str::compareNoCase(entry.page->getText(), name) == 0)
         matches.push_back(entry.page);
   if (matches.empty())
   {
      // With no match each page is hidden and the script is not told; mActivePage keeps its value.
      selectPage(static_cast<GuiTabPageCtrl*>(nullptr));
      return;
   }
   // Every match is shown and made active in turn; the last one stays active.
   WatchedObjectPtr<GuiTabBookCtrl> self(this);
   for (GuiTabPageCtrl* page : matches)
   {
      if (!self)
         return;
      // Pages outside the matches are hidden anew on each turn, because the callback of the turn
      // before may have shown or added one. The search compares addresses only, so a match deleted
      // meanwhile does no harm here.
      for (const TabEntry& entry : mPages)
         if (std::find(matches.begin(), matches.end(), entry.page) == matches.end())
            entry.page->setVisible(false);
      bool stillHere = false;
      for (const TabEntry& entry : mPages)
         stillHere = stillHere || entry.page == page;
      if (!stillHere)
         continue;
      mActivePage = page;
      page->setVisible(true);
      if (isMethod("onTabSelected"))
      {
         char text[CallbackTextBytes];
         copyTextCut(text, page->getText(), CallbackTextBytes - 1);
         Con::executeArgs(this, 2, "onTabSelected", text);
      }
   }
}

void GuiTabBookCtrl::selectPage(S32 index)
{
   // The index counts entries of mPages, which is the order of the tabs. Scripts reach this with
   // unchecked numbers, so negative and too large ones leave the selection alone.
   if (index < 0 || index >= S32(mPages.size()))
      return;
   selectPage(mPages[size_t(index)].page);
}

// ---- layout -------------------------------------------------------------------------------------

S32 GuiTabBookCtrl::tabLength(GuiTabPageCtrl* page)
{
   S32 textWidth = mTabWidth;
   const char* text = page->getText();
   if (text && text[0] && mProfile && !mProfile->mFont.isNull())
      textWidth = S32(mProfile->mFont->getStrWidth(reinterpret_cast<const UTF8*>(text)));
   // The margin is added on both sides before the minimum applies. With a margin of 7 and a
   // minimum of 64, text of 40 gives 54 and is raised to 64, while text of 80 gives 94. The sum is
   // made in 64 bits so that large field values cannot overflow before the clamp.
   return clampToGuiCoordinate(std::max(S64(textWidth) + 2 * S64(mTabMargin), S64(mMinTabWidth)));
}

// The row argument is a column number when the tabs stand at the left or right, and used is the
// length the tabs took before stretching.
void GuiTabBookCtrl::spreadRow(S32 row, S32 used)
{
   const bool sideways = isSideways(mTabPosition);
   const S32 side = sideways ? mExtent.y : mExtent.x;
   std::vector<TabEntry*> members;
   for (TabEntry& entry : mPages)
      if ((sideways ? entry.column : entry.row) == row)
         members.push_back(&entry);
   if (members.empty())
      return;
   // For a side of 400, 340 used and three members, each grows by 20 and they shift by 0, 20 and
   // 40. Division drops the rest: with 341 used each grows by 19 and two pixels stay free at the
   // end. If one tab alone is longer than the side, extra is negative and shrinks it: 500 on a
   // side of 400 gives -100.
   const S32 extra = clampToGuiCoordinate((S64(side) - used) / S64(members.size()));
   S32 handedOut = 0;
   for (TabEntry* entry : members)
   {
      if (sideways)
      {
         // Each tab moves by what the tabs before it gained, so the tabs stay edge to edge.
         entry->rect.point.y += handedOut;
         entry->rect.extent.y += extra;
      }
      else
      {
         entry->rect.point.x += handedOut;
         entry->rect.extent.x += extra;
      }
      handedOut = clampToGuiCoordinate(S64(handedOut) + extra);
   }
}

void GuiTabBookCtrl::layoutTabs()
{
   // Without tabs there is nothing to place, and the strip and page rectangles keep their last
   // values. The test also guarantees a positive TH below.
   if (mPages.empty() || mTabHeight <= 0)
      return;
   const S64 TH = std::min(mTabHeight, GuiMaxCoordinate);
   const S32 W = mExtent.x;
   const S32 H = mExtent.y;
   const bool sideways = isSideways(mTabPosition);

   S32 row = 0;
   S32 column = 0;
   S64 run = 0;
   for (TabEntry& entry : mPages)
   {
      const S32 length = tabLength(entry.page);
      if (!sideways)
      {
         // Tabs of 150 each in a book 400 wide: the third would end at 450, so it opens row 1 at x
         // 0. The test for run > 0 lets a tab longer than the whole side stay at the start of its
         // row instead of leaving an empty row before it.
         if (run + length > W && run > 0)
         {
            // Only a row that overflowed is stretched; the last one is not passed to spreadRow and
            // its tabs keep their natural lengths.
            spreadRow(row, clampToGuiCoordinate(run));
            ++row;
            run = 0;
         }
         // Rows grow away from the book's edge towards the page. With H 300 and TH 24, bottom tabs
         // have row 0 at 276 and row 1 at 252; top tabs have them at 0 and 24.
         const S64 y = mTabPosition == AlignBottom ? H - (row + 1) * TH : TH * row;
         entry.rect.set(clampToGuiCoordinate(run), clampToGuiCoordinate(y), length, S32(TH));
         entry.row = row;
         entry.column = -1;
      }
      else
      {
         if (run + length > H && run > 0)
         {
            spreadRow(column, clampToGuiCoordinate(run));
            ++column;
            run = 0;
         }
         const S64 x = mTabPosition == AlignRight ? W - (column + 1) * TH : TH * column;
         entry.rect.set(clampToGuiCoordinate(x), clampToGuiCoordinate(run), S32(TH), length);
         entry.column = column;
         entry.row = -1;
      }
      run += length;
   }

   // row and column are indexes of the last one used, hence the + 1. Two rows of 24 in a 400 by
   // 300 book with tabs on top give a strip 48 high and a page rectangle of 400 by 252 starting at
   // y 48.
   const S32 rows = clampToGuiCoordinate(TH * (row + 1));
   const S32 columns = clampToGuiCoordinate(TH * (column + 1));
   switch (mTabPosition)
   {
   case AlignBottom:
      mTabRect.set(0, H - rows, W, rows);
      mPageRect.set(0, 0, W, H - rows);
      break;
   case AlignLeft:
      mTabRect.set(0, 0, columns, H);
      mPageRect.set(columns, 0, W - columns, H);
      break;
   case AlignRight:
      mTabRect.set(W - columns, 0, columns, H);
      mPageRect.set(0, 0, W - columns, H);
      break;
   // A position field outside the four values is laid out like tabs on top, which agrees with the
   // loop above, where such a value is neither sideways nor bottom.
   default:
      mTabRect.set(0, 0, W, rows);
      mPageRect.set(0, rows, W, H - rows);
      break;
   }
}

GuiTabPageCtrl* GuiTabBookCtrl::tabAt(const Point2I& point)
{
   // With a tab height of zero or less layoutTabs places nothing and the entries may hold old
   // rectangles, so they must not be tested.
   if (mPages.empty() || mTabHeight <= 0)
      return nullptr;
   for (const TabEntry& entry : mPages)
      if (rectContainsPoint(entry.rect, point))
         return entry.page;
   return nullptr;
}

void GuiTabBookCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // A page's resize callbacks may delete another page or the book: pages deleted before their
   // turn are passed over, and the pass stops once the book is gone.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self)
      return;
   // Has to follow the parent's resize, as the layout reads mExtent, and precede the loop, as the
   // pages take the new mPageRect.
   layoutTabs();
   // A copy of the child list, because callbacks may add or remove children while it is walked. A
   // deleted child reads as null, which the cast passes on as null.
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      if (GuiControl* child = dynamic_cast<GuiControl*>(held.get()))
         child->resize(mPageRect.point, mPageRect.extent);
      if (!self)
         return;
   }
}

void GuiTabBookCtrl::childResized(GuiControl* child)
{
   child->resize(mPageRect.point, mPageRect.extent);
}

void GuiTabBookCtrl::setDirty()
{
   Parent::setDirty();
   if (GuiCanvas* canvas = getRootCanvas())
      canvas->addDirtyRect(RectI(localToGlobalCoord(Point2I(0, 0)), mExtent));
   // Callers such as the page's setText rely on this: marking the book dirty also measures the
   // labels again.
   layoutTabs();
}

void GuiTabBookCtrl::onPreRender()
{
   // The position and height fields can be written directly, without any method of the book
   // running, so a change is noticed here by comparing with the values of the last pass.
   if (mTabPosition == mLastTabPosition && mTabHeight == mLastTabHeight && mTabWidth == mLastTabWidth)
      return;
   mLastTabPosition = mTabPosition;
   mLastTabHeight = mTabHeight;
   mLastTabWidth = mTabWidth;
   layoutTabs();
   // The bounds stay the same; the call is made to carry the new page rectangle to the children.
   resize(mPosition, mExtent);
}

// ---- input --------------------------------------------------------------------------------------

void GuiTabBookCtrl::onMouseDown(const GuiEvent& event)
{
   const Point2I p = globalToLocalCoord(event.mousePoint);
   if (!rectContainsPoint(mTabRect, p))
      return;
   if (GuiTabPageCtrl* page = tabAt(p))
      selectPage(page);
}

void GuiTabBookCtrl::onMouseMove(const GuiEvent& event)
{
   const Point2I p = globalToLocalCoord(event.mousePoint);
   GuiTabPageCtrl* hover = rectContainsPoint(mTabRect, p) ? tabAt(p) : nullptr;
   if (hover != mHoverPage)
   {
      mHoverPage = hover;
      // The parent's version repaints without the layout that the book's own setDirty adds, since
      // hovering changes no tab's size.
      Parent::setDirty();
   }
   Parent::onMouseMove(event);
}

void GuiTabBookCtrl::onMouseLeave(const GuiEvent& event)
{
   mHoverPage = nullptr;
}

bool GuiTabBookCtrl::onEditorMouseDown(const GuiEvent& event, Point2I offset)
{
   bool handled = false;
   const Point2I p = globalToLocalCoord(event.mousePoint);
   if (GuiTabPageCtrl* page = tabAt(p))
   {
      selectPage(page);
      handled = true;
   }
   GuiEditorHooks& editor = GuiEditorHooks::get();
   // When the book itself is the set that receives new controls, the editor's selection is moved
   // to the active page. The cast makes both sides SimSet pointers, so that the same object
   // compares equal.
   if (editor.isActive() && editor.getCurrentAddSet() == static_cast<SimSet*>(this) && mActivePage)
      editor.setSelection(mActivePage);
   return handled;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiTabBookCtrl::drawTab(const TabEntry& entry, Point2I offset)
{
   const RectI rect(entry.rect.point + offset, entry.rect.extent);
   const bool sideways = isSideways(mTabPosition);
   const bool active = entry.page == mActivePage;
   const bool hover = !active && entry.page == mHoverPage;

   if (mHasBitmap && mBitmapBounds.size() > 8)
   {
      // The sets count 1 active, 2 idle, 3 hovered, and three higher for side tabs, so a hovered
      // tab on the left uses set 6. A position outside the four values falls back to set 1.
      S32 set = active ? 1 : hover ? 3 : 2;
      if (sideways)
         set += 3;
      if (mTabPosition < AlignTop || mTabPosition > AlignRight)
         set = 1;
      renderBitmapArrayBar(rect, set, mProfile);
   }
   else
      dglFillRect(rect, active ? mProfile->mFillColor : hover ? mProfile->mFillColorHL : mProfile->mFillColorNA);

   GFont* font = mProfile->mFont;
   if (!font)
      return;
   ColorI previous;
   dglGetBitmapTint(previous);
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   const UTF8* text = reinterpret_cast<const UTF8*>(entry.page->getText());
   const S32 textWidth = S32(font->getStrWidth(text));
   const S32 fontHeight = S32(font->getHeight());
   Point2I at = rect.point + mProfile->mTextOffset;
   F32 rotation = 0.0f;
   if (!sideways)
   {
      at.x += justified(mProfile->mAlignment, rect.extent.x, textWidth);
      at.y += (rect.extent.y - fontHeight) / 2;
   }
   else
   {
      // Side tabs read upwards: the text is turned a quarter to the left about its origin.
      at.y += justified(mProfile->mAlignment, rect.extent.y, textWidth);
      // For a tab 24 wide and a font 14 high the origin lies at 5 + 14 = 19 from the left edge,
      // one font height further than for upright text.
      at.x += (rect.extent.x - fontHeight) / 2 + fontHeight;
      rotation = -90.0f;
   }
   dglDrawText(font, at, text, mProfile->mFontColors, 9, rotation);
   dglSetBitmapTint(previous.toColorF());
}

void GuiTabBookCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // The tint is shared drawing state; the caller's value is put back at the end, after the tabs
   // and children have changed it.
   ColorI saved;
   dglGetBitmapTint(saved);
   dglClearBitmapTint();

   if (mProfile)
   {
      if (mHasBitmap && mBitmapBounds.size() >= size_t(BmpCountWithBackground))
         renderBitmapArrayBorderAt(RectI(offset, mExtent), BmpBackground, mProfile);
      else
         dglFillRect(RectI(offset, mExtent), mProfile->mFillColor);

      if (!mPages.empty() && mTabHeight > 0)
         for (const TabEntry& entry : mPages)
            if (entry.page)
               drawTab(entry, offset);
   }

   // Children come last so that the page is drawn over the book's background.
   renderChildren(offset, updateRect);
   dglSetBitmapTint(saved.toColorF());
}

// ---- the page -----------------------------------------------------------------------------------

GuiTabPageCtrl::GuiTabPageCtrl()
{
   mExtent.set(100, 200);
   mInitialText.assign("TabPage");
   // Gives a new page a label from the start, so its tab has text to measure before anyone sets
   // one.
   copyTextCut(mText, mInitialText, MaxTextBytes);
   mActive = true;
   mIsContainer = true;
}

void GuiTabPageCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // The label belongs on the tab, not on the page.
   GuiControl::onRender(offset, updateRect);
}

void GuiTabPageCtrl::onMouseDown(const GuiEvent& event)
{
   setDirty();
   GuiControl* hit = findHitControl(globalToLocalCoord(event.mousePoint));
   // The hit test can answer with the page itself, and passing the event on then would call this
   // method again without end.
   if (hit && hit != this)
      hit->onMouseDown(event);
}

bool GuiTabPageCtrl::onEditorMouseDown(const GuiEvent& event, Point2I offset)
{
   GuiEditorHooks& editor = GuiEditorHooks::get();
   if (editor.isActive())
      editor.setSelection(this);
   return false;
}

GuiControl* GuiTabPageCtrl::findNextTabable(GuiControl* curResponder, bool firstCall)
{
   // mFirstResponder goes by reference: the search stores there the control it settles on.
   return findTabableWithin(this, curResponder, firstCall, true, mFirstResponder);
}

GuiControl* GuiTabPageCtrl::findPrevTabable(GuiControl* curResponder, bool firstCall)
{
   return findTabableWithin(this, curResponder, firstCall, false, mFirstResponder);
}

void GuiTabPageCtrl::setText(const char* text)
{
   // The new text has to be stored before the book is marked dirty, because that measures it. A
   // page outside a book has no tab to update.
   Parent::setText(text);
   // The tab's length follows the text.
   if (GuiTabBookCtrl* book = dynamic_cast<GuiTabBookCtrl*>(getParent()))
      book->setDirty();
}

// ---- script -------------------------------------------------------------------------------------

CONSOLE_METHOD(GuiTabBookCtrl, addPage, void, 2, 2, "() Adds a new empty page.")
{
   GuiTabPageCtrl* page = new GuiTabPageCtrl();
   // Field names are looked up by their interned pointer.
   page->setFieldValue(StringTable->insert("profile"), "GuiTabPageProfile");
   // The page's "onAdd" may delete it or the book.
   if (!registerControlsOrDelete(object, {page}))
   {
      Con::error("GuiTabBookCtrl::addPage - could not register a new page");
      return;
   }
   char name[64];
   // The ids are read after registration, and the two together make the name distinct: book 12 and
   // page 15 give TabBookPage12_15. The longest possible result takes 35 bytes with its
   // terminator, so 64 are enough.
   std::snprintf(name, sizeof(name), "TabBookPage%d_%d", S32(object->getId()), S32(page->getId()));
   page->assignName(name);
   // Adding the page comes last, as it leads to onChildAdded, which measures the label, selects
   // the page and may run a script callback.
   object->addObject(page);
}

CONSOLE_METHOD(GuiTabBookCtrl, selectPage, void, 3, 3, "(int pageIndex) Selects the page of that tab, counted from 0.")
{
   object->selectPage(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTabBookCtrl, selectPageName, void, 3, 3, "(string pageName) Selects the pages of that text.")
{
   object->selectPageByName(argv[2]);
}

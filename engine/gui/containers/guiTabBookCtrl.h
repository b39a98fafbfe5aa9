#pragma once
// A book of pages with a strip of tabs along one of its four sides. Only the active page shows;
// a click on a tab selects its page and tells the script. Tabs that do not fit wrap into further
// rows (or columns), and every row that had to wrap is stretched across the whole side. The pages
// fill the rest of the book and are put back into it whenever their size changes. Anything else
// added to the book goes into the active page, since the book holds pages only.
//
// GuiTabPageCtrl is the page: a plain container whose text is the label of its tab, and which
// keeps Tab focus among its own controls.

#include "gui/controls/guiTextCtrl.h"

#include <vector>

class GuiTabPageCtrl;

class GuiTabBookCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum TabPosition : S32
   {
      AlignTop = 0,
      AlignBottom = 1,
      AlignLeft = 2,
      AlignRight = 3,
   };

   struct TabEntry
   {
      GuiTabPageCtrl* page = nullptr;
      S32 row = -1;
      S32 column = -1;
      RectI rect; ///< book coordinates
   };

   /// Pictures of the profile's bitmap array: three-piece tab sets, then the nine-piece background.
   static constexpr S32 BmpBackground = 19;
   static constexpr S32 BmpCountWithBackground = 28;

   GuiTabBookCtrl();
   ~GuiTabBookCtrl() override;
   DECLARE_CONOBJECT(GuiTabBookCtrl);
   static void registerPersistentFields();

   void removeObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void setDirty() override;
   bool onWake() override;
   void onPreRender() override;
   void onChildRemoved(GuiControl* child) override;
   void onChildAdded(GuiControl* child) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   bool onEditorMouseDown(const GuiEvent& event, Point2I offset) override;

   /// Shows the page, makes it active and tells the script (also when it was active already);
   /// every other page is hidden.
   void selectPage(GuiTabPageCtrl* page);
   /// The same for every page whose text is the name, compared without case.
   void selectPageByName(const char* name);
   /// The page of the tab entry at that index; nothing for an index out of range.
   void selectPage(S32 index);
   /// Tab rectangles, the strip and the page rectangle.
   void layoutTabs();
   /// The page whose tab holds the point (book coordinates), or null.
   GuiTabPageCtrl* tabAt(const Point2I& point);

   const std::vector<TabEntry>& getTabs() const { return mPages; }
   const RectI& getPageRect() const { return mPageRect; }
   const RectI& getTabRect() const { return mTabRect; }
   GuiTabPageCtrl* getActivePage() const { return mActivePage; }
   GuiTabPageCtrl* getHoverPage() const { return mHoverPage; }

private:
   /// The length of a page's tab along the strip.
   S32 tabLength(GuiTabPageCtrl* page);
   /// Stretches the tabs of a finished row (or column) across the side.
   void spreadRow(S32 row, S32 used);
   void forgetPage(GuiControl* page);
   void drawTab(const TabEntry& entry, Point2I offset);

   RectI mPageRect;
   RectI mTabRect;
   std::vector<TabEntry> mPages;
   GuiTabPageCtrl* mActivePage = nullptr;
   GuiTabPageCtrl* mHoverPage = nullptr;
   S32 mTabPosition = AlignTop;
   S32 mLastTabPosition = AlignTop;
   S32 mTabHeight = 24;
   S32 mLastTabHeight = 24;
   S32 mTabMargin = 7;
   S32 mMinTabWidth = 64;
   /// The text length of a tab without text or without a font: nothing, so such a tab is as long
   /// as its margins and at least the minimum.
   S32 mTabWidth = 0;
   S32 mLastTabWidth = 0;
   bool mHasBitmap = false;
   std::vector<RectI> mBitmapBounds;
};

class GuiTabPageCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   GuiTabPageCtrl();
   DECLARE_CONOBJECT(GuiTabPageCtrl);

   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   bool onEditorMouseDown(const GuiEvent& event, Point2I offset) override;
   GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true) override;
   GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true) override;
   void setText(const char* text) override;
};

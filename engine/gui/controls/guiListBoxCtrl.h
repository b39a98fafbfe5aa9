#pragma once
// A vertical list of text items, each with an optional colour swatch and a data value, with
// single or multiple selection (Ctrl toggles, Shift selects a range), script callbacks on
// selection changes and double clicks, and a script interface to fill and query it. It sizes
// itself to its items so that an enclosing scroll control scrolls it.

#include "core/color.h"
#include "gui/core/guiControl.h"

#include <memory>
#include <string>
#include <vector>

class GuiListBoxCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   struct Item
   {
      std::string text;
      bool selected = false;
      S32 data = 0;
      ColorF color;
      bool hasColor = false;
   };

   GuiListBoxCtrl();
   DECLARE_CONOBJECT(GuiListBoxCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;

   /// Draws one item's text (and its selection fill) in the rectangle.
   virtual void onRenderItem(const RectI& itemRect, const Item& item);

   /// Inserts at min(index, count); answers the index, or -1 for a null text.
   S32 insertItem(S32 index, const char* text, S32 data = 0, const ColorF* color = nullptr);
   S32 addItem(const char* text, S32 data = 0, const ColorF* color = nullptr);
   /// Removes the item; the size stays until the next insertion, wake or parent resize.
   void deleteItem(S32 index);
   void clearItems();
   void clearSelection();
   /// Selects the item: in single mode the others are deselected first (silently).
   /// Both answer whether the list still exists: "onSelect" / "onUnSelect" may delete it.
   bool addSelection(S32 index);
   bool removeSelection(S32 index);
   /// Selects every item from start to stop, both clamped to the items.
   void setCurSelRange(S32 start, S32 stop);
   void setMultipleSelection(bool allow) { mMultipleSelections = allow; }
   void updateSize();

   S32 getItemCount() const { return S32(mItems.size()); }
   S32 getSelCount() const { return S32(mSelectedItems.size()); }
   /// The first selected item in list order, -1 when none.
   S32 getSelectedItem() const;
   /// The indexes of the selected items in list order, each followed by a space; "-1" for none.
   std::string getSelectedItems() const;
   S32 findItemText(const char* text, bool caseSensitive) const;
   bool isValidIndex(S32 index) const { return index >= 0 && index < getItemCount(); }
   const Item& getItem(S32 index) const { return *mItems[size_t(index)]; }
   Item& getItem(S32 index) { return *mItems[size_t(index)]; }
   S32 getItemHeight() const { return mItemHeight; }
   S32 getItemWidth() const { return mItemWidth; }

protected:
   S32 indexOf(const Item* item) const;
   /// Answers whether the list still exists after the callback.
   bool raise(const char* callback, S32 index);

   std::vector<std::unique_ptr<Item>> mItems;
   std::vector<Item*> mSelectedItems; ///< the most recently selected first
   bool mMultipleSelections = true;
   S32 mItemWidth = 10;
   S32 mItemHeight = 20;
   bool mFitParentWidth = true;
   Item* mLastClickItem = nullptr;
};

/// "r g b" as three words of floats 0..1 (alpha 1); false for another word count.
bool parseListBoxColor(const char* text, ColorF& color);

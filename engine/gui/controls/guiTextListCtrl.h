#pragma once
// A one-column grid whose rows are texts with an integer id and an active flag. A row's text is
// split at tab characters into columns drawn at fixed pixel offsets. Scripts fill, sort, search
// and select it by row number or by id; selecting a row raises "onSelect" with the row's id and
// text. Inside a scroll control it can take the scroll control's content width as its own.

#include "core/tVector.h"
#include "gui/controls/guiArrayCtrl.h"

#include <string>
#include <vector>

class GuiTextListCtrl : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   struct Entry
   {
      std::string text; ///< UTF-8, tabs included
      S32 id = 0;       ///< any value; ids need not be unique
      bool active = true;
      /// Pixel width as last measured with the control's font and columns; -1 when not measured.
      S32 width = -1;
   };

   GuiTextListCtrl();
   DECLARE_CONOBJECT(GuiTextListCtrl);
   static void registerPersistentFields();

   void onRemove() override;
   bool onWake() override;
   const char* getValueText() override;
   void setValueText(const char* text) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onCellSelected(Point2I cell) override;
   void setSize(Point2I size) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   virtual void setCellSize(const Point2I& size) { mCellSize = size; }
   virtual Point2I getCellSize() const { return mCellSize; }
   virtual void addEntry(S32 id, const char* text);
   /// A position above the row count appends; a negative position inserts at the top.
   virtual void insertEntry(S32 id, const char* text, S32 index);
   virtual void removeEntry(S32 index);
   /// Orders the rows by their text from the column-th tab on, without regard to case.
   virtual void sort(U32 column, bool ascending);
   /// Orders the rows by the number their text starts with from the column-th tab on.
   virtual void sortNumerical(U32 column, bool ascending);

   S32 findEntryById(S32 id) const;
   /// The first row whose whole text equals the text, case ignored; -1 when none.
   S32 findEntryByText(const char* text) const;
   void setEntryText(S32 id, const char* text);
   void setEntryActive(S32 id, bool active);
   bool isEntryActive(S32 id) const;
   void clear();

   U32 getRowCount() const { return U32(mList.size()); }
   const Entry& getRow(U32 index) const { return mList[index]; }
   bool isRowInList(S32 row) const { return row >= 0 && row < S32(mList.size()); }
   /// The selected row, -1 when none.
   S32 getSelectedRow() const { return mSelectedCell.y; }
   /// The selected row's id, -1 when no row in the list is selected.
   S32 getSelectedId() const;
   const Vector<S32>& getColumnOffsets() const { return mColumnOffsets; }

protected:
   /// The row's pixel width: the largest column offset plus its piece's width, at least 1.
   S32 measureRow(const Entry& entry);
   /// The widest row, found again (measuring the rows not yet measured) when unknown.
   S32 widestRow();
   /// Every width must be measured again (the font or the columns changed).
   void forgetWidths();
   void rowWidthChanged(S32 oldWidth);
   /// Measures a new or changed row when the widest row is being kept up to date.
   void rowAdded(Entry& entry);

   std::vector<Entry> mList;
   bool mEnumerate = false;
   bool mResizeCell = true;
   Vector<S32> mColumnOffsets;
   bool mFitParentWidth = true;
   bool mClipColumnText = false;

private:
   static bool setColumnsField(void* object, const char* data);
   S32 mWidest = -1; ///< -1 when it must be found again
   bool mWidthsStale = true;
};

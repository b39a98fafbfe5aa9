#pragma once
// A grid of frames: column offsets and row offsets cut the control into cells, and the children
// fill the cells row by row. The dividers between columns and rows can be dragged (each frame has
// a minimum size and may forbid moving its dividers), the pointer shows a resize cursor over a
// divider, and on a resize the offsets are spread evenly again or scaled in proportion. Children
// beyond the last cell are parked just outside the control.

#include "core/tVector.h"
#include "gui/core/guiControl.h"

#include <unordered_map>

class GuiFrameSetCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// Who may show or move a divider: `borderEnable` and `borderMovable`, and each frame's own.
   enum FrameState : S32
   {
      FrameStateOn = 0,   ///< "alwaysOn"
      FrameStateOff = 1,  ///< "alwaysOff"
      FrameStateAuto = 2, ///< "dynamic"
   };

   /// Which dividers a point lies on.
   enum Region : S32
   {
      VerticalDivider = 0,
      HorizontalDivider = 1,
      BothDividers = 2,
      NoDivider = 3,
   };

   /// Platform cursor shapes shown over the dividers.
   enum DividerCursor : S32
   {
      CursorEastWest = 3,
      CursorNorthSouth = 4,
      CursorAllWays = 5,
   };

   struct FrameSettings
   {
      S32 borderWidth = 4;
      ColorI borderColor{0, 0, 0, 255};
      S32 borderEnable = FrameStateAuto; ///< stored for scripts; drawing reads the control's
      S32 borderMovable = FrameStateAuto;
      Point2I minExtent{0, 0};
   };

   /// A divider hit: the region, the column and row of the dividers (-1 for none) and where the
   /// pointer held them.
   struct DividerHit
   {
      Region region = NoDivider;
      S32 column = -1;
      S32 row = -1;
      Point2I grabOffset{0, 0};
   };

   GuiFrameSetCtrl();
   DECLARE_CONOBJECT(GuiFrameSetCtrl);
   static void registerPersistentFields();

   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   using Parent::addObject;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;

   /// Places the children into the frames; with balance the offsets are first spread evenly.
   void layoutFrames(bool balance);
   /// The child at index and its frame settings; false when there is none or it is no control.
   bool frameAt(S32 index, GuiControl*& control, FrameSettings*& settings);

   // ---- the grid, for the script methods -------------------------------------------------------
   void addColumn();
   void addRow();
   void removeColumn();
   void removeRow();
   S32 getColumnCount() const { return S32(mColumnOffsets.size()); }
   S32 getRowCount() const { return S32(mRowOffsets.size()); }
   S32 getColumnOffset(S32 column);
   S32 getRowOffset(S32 row);
   void setColumnOffset(S32 column, S32 offset);
   void setRowOffset(S32 row, S32 offset);
   void setFrameBorder(S32 index, const char* state);
   void setFrameMovable(S32 index, const char* state);
   void setFrameMinExtent(S32 index, const Point2I& extent);

   const DividerHit& getDividerHit() const { return mHit; }

private:
   /// The dividers under a point in control coordinates.
   DividerHit findDivider(const Point2I& point) const;
   /// Drops the parts of the current hit that a frame forbids to move; false when nothing can move.
   bool checkMovability();
   /// The range a column's (or row's) divider may be dragged in.
   void dividerRange(bool vertical, S32 index, S32& low, S32& high);
   /// The minimum extent of the child at a child index (0 0 for none).
   Point2I frameMinExtent(S32 index);
   void endDrag();
   FrameSettings& settingsOf(SimObject* child);

   Vector<S32> mColumnOffsets;
   Vector<S32> mRowOffsets;
   S32 mBorderWidth = 4;
   ColorI mBorderColor{0, 0, 0, 255};
   S32 mBorderEnable = FrameStateAuto;
   S32 mBorderMovable = FrameStateAuto;
   Point2I mFramesetMinExtent{64, 64};
   bool mAutoBalance = false;
   S32 mFudgeFactor = 0;
   /// Keyed by child, so that the settings follow a child however the child list is reordered.
   std::unordered_map<SimObject*, FrameSettings> mFrames;
   DividerHit mHit;
};

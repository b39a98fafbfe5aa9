#pragma once
// The in-game console's log: one row per line of the console's in-memory log, coloured by level
// (normal, warning, error). It grows as lines are printed and, when its scroll control was at the
// bottom, keeps the newest line in view.

#include "gui/controls/guiArrayCtrl.h"

class GuiConsole : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   GuiConsole();
   DECLARE_CONOBJECT(GuiConsole);

   bool onWake() override;
   void onPreRender() override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   /// Matches the control's size to the log; what onPreRender does every frame.
   void followLog();

private:
   /// Log lines whose widths have set the cell width already (the log's earlier entries).
   S32 mLinesMeasured = 0;
};

// The frame set, form, pane and the two control arrays as a game script sees them: a form asked
// for a menu holds its menu bar and still takes one content child. Hostile values (empty and huge offsets, huge sizes and counts, text where numbers go)
// are taken without harm.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

// ---- frame set ----
new GuiFrameSetCtrl(Frames) {
   extent = "204 104";
   new GuiControl(FrameA) { minExtent = "0 0"; };
   new GuiControl(FrameB) { minExtent = "0 0"; };
};
Frames.addColumn();
checkEqual("two columns", Frames.getColumnCount() SPC Frames.getColumnOffset(0) SPC Frames.getColumnOffset(1), "2 0 104");
checkEqual("frames side by side", FrameA.position SPC FrameA.extent SPC FrameB.position SPC FrameB.extent,
           "0 0 100 104 104 0 100 104");
Frames.setColumnOffset(1, 150);
checkEqual("a set offset lays out again", FrameB.position SPC FrameB.extent, "150 0 54 104");
checkEqual("text where a number goes reads 0", Frames.getColumnOffset("abc"), 0);
Frames.removeColumn();
Frames.removeColumn();
Frames.removeRow();
checkEqual("nothing left", Frames.getColumnCount() SPC Frames.getRowCount(), "0 0");
Frames.extent = "300 200";
Frames.setExtent(300, 200);
checkEqual("without cells the children wait outside", FrameA.position SPC FrameA.extent, "300 200 64 64");
// Offsets from a file may be anything; a resize spreads them out again.
Frames.columns = "5000000000 -7 99999999";
Frames.rows = "";
Frames.addRow();
checkEqual("columns spread again", Frames.columns, "0 101 202");
Frames.borderWidth = -2000000000;
Frames.setExtent(310, 200);
checkTrue("a huge negative divider width leaves the frames in range", getWord(FrameA.position, 0) > -70000000);
Frames.delete();

// ---- form with a menu bar ----
new GuiControl(FormHolder) {
   extent = "640 480";
   new GuiFormCtrl(Form) { HasMenu = true; Caption = "Tools"; ContentLibrary = "Lib"; Content = "Entry"; };
};
checkEqual("the menu bar", Form.getMenuID().getClassName(), "GuiMenuBar");
checkEqual("the bar is the only child", Form.getCount() SPC Form.getObject(0).getId(), "1" SPC Form.getMenuID());
Form.add(new GuiControl(FormContent));
Form.add(new GuiControl(FormExtra));
checkEqual("one content child", Form.getCount() SPC FormContent.getGroup().getName(), "2 Form");
checkEqual("a second child goes to the parent", FormExtra.getGroup().getName(), "FormHolder");
checkEqual("stored names", Form.ContentLibrary SPC Form.Content, "Lib Entry");
Form.setCaption("Other");
checkEqual("setCaption stores the caption", Form.Caption, "Other");
FormHolder.delete();

// ---- pane ----
new GuiPaneControl(Pane) {
   extent = "200 150";
   new GuiControl(PaneChild) { minExtent = "0 0"; };
};
Pane.setExtent(200, 150);
Pane.setCollapsed(true);
checkEqual("collapsed to the title", Pane.extent SPC PaneChild.visible, "200 20 0");
Pane.setCollapsed(1);
checkEqual("a second collapse changes nothing", Pane.extent, "200 20");
Pane.setCollapsed(false);
checkEqual("back", Pane.extent SPC PaneChild.visible SPC PaneChild.extent, "200 150 1 200 130");
Pane.delete();

// ---- control arrays ----
new GuiControlArrayControl(Fixed) {
   colCount = 2; colSizes = "50 -1";
   new GuiControl(FixedA) { minExtent = "0 0"; };
   new GuiControl(FixedB) { minExtent = "0 0"; };
   new GuiControl(FixedC) { minExtent = "0 0"; };
};
Fixed.setExtent(300, 100);
checkEqual("fixed grid", FixedA.position SPC FixedB.position SPC FixedB.extent SPC FixedC.position, "0 0 50 0 250 30 0 32");
Fixed.colCount = 2147483647;
Fixed.rowSize = 2147483647;
Fixed.rowSpacing = 2147483647;
Fixed.setExtent(301, 100);
checkEqual("a huge column count leaves later columns empty", FixedC.position SPC FixedC.extent, "301 0 0 67108864");
Fixed.delete();

new GuiDynamicCtrlArrayControl(Flow) {
   extent = "200 10";
   new GuiControl(FlowA) { minExtent = "0 0"; };
   new GuiControl(FlowB) { minExtent = "0 0"; };
   new GuiControl(FlowC) { minExtent = "0 0"; };
   new GuiControl(FlowD) { minExtent = "0 0"; };
};
checkEqual("flowing grid", FlowD.position SPC Flow.extent SPC Flow.colCount, "0 64 200 128 3");
Flow.colSize = 0;
Flow.refresh();
checkEqual("cells of no width make one column", Flow.colCount SPC FlowB.position, "1 0 64");
Flow.delete();

checkDone();

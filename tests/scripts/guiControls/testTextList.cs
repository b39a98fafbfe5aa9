// The text list as a game script sees it: every method of its table, the orders of its sorts,
// the rows outside the list that are ignored, its `clear` over the group's, and its fields saved
// and read back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

function rows(%list)
{
   %text = "";
   for (%i = 0; %i < %list.rowCount(); %i++)
      %text = %text @ (%i ? "," : "") @ %list.getRowText(%i);
   return %text;
}

function SelectList::onSelect(%this, %id, %text)
{
   $selected = $selected @ "[" @ %id @ ":" @ %text @ "]";
}

%list = new GuiTextListCtrl(SelectList) { command = "$commands++;"; };

// ---- filling ----------------------------------------------------------------------------------
checkEqual("first addRow", %list.addRow(5, "b"), 0);
checkEqual("inserting addRow", %list.addRow(3, "a", 0), 1);
checkEqual("rows after the insert", rows(%list), "a,b");
checkEqual("row count", %list.rowCount(), 2);
checkEqual("a position past the end appends", %list.addRow(9, "z", 100), 2);
checkEqual("a negative position inserts at the top", %list.addRow(8, "top", -4), 3);
checkEqual("rows after odd positions", rows(%list), "top,a,b,z");
checkEqual("getRowId", %list.getRowId(1), 3);
checkEqual("getRowTextById", %list.getRowTextById(9), "z");
checkEqual("getRowNumById", %list.getRowNumById(5), 2);
%list.setRowById(5, "B2");
checkEqual("setRowById replaces", %list.getRowText(2), "B2");
%list.setRowById(77, "new");
checkEqual("setRowById adds a missing id", %list.getRowText(4), "new");
checkEqual("findTextIndex ignores case", %list.findTextIndex("b2"), 2);
checkEqual("findTextIndex wants the whole text", %list.findTextIndex("b"), -1);

// ---- rows outside the list --------------------------------------------------------------------
checkEqual("getRowId outside", %list.getRowId(99), -1);
checkEqual("getRowId negative", %list.getRowId(-1), -1);
checkEqual("getRowText outside", %list.getRowText(99), "");
checkEqual("getRowTextById missing", %list.getRowTextById(12345), "");
checkEqual("getRowNumById missing", %list.getRowNumById(12345), -1);
%list.removeRow(99);
%list.removeRow(-1);
%list.removeRowById(12345);
checkEqual("nothing removed", %list.rowCount(), 5);

// ---- selection --------------------------------------------------------------------------------
$selected = ""; $commands = 0;
%list.setSelectedRow(1);
checkEqual("selected row", %list.getSelectedRow(), 1);
checkEqual("selected id", %list.getSelectedId(), 3);
checkEqual("onSelect gives the id and the text", $selected, "[3:a]");
checkEqual("the command ran", $commands, 1);
%list.setSelectedById(9);
checkEqual("setSelectedById", %list.getSelectedRow(), 3);
%list.setSelectedById(12345);
checkEqual("a missing id keeps the selection", %list.getSelectedRow(), 3);
%list.setSelectedRow(42);
checkEqual("a row outside clears the selection", %list.getSelectedRow() SPC %list.getSelectedId(), "-1 -1");
%list.setSelectedRow(0);
%list.clearSelection();
checkEqual("clearSelection", %list.getSelectedId(), -1);
%list.setSelectedRow(2);
%list.removeRow(0);
checkEqual("removing a row clears the selection", %list.getSelectedRow(), -1);
checkEqual("removeRow", rows(%list), "a,B2,z,new");
%list.removeRowById(9);
checkEqual("removeRowById", rows(%list), "a,B2,new");

// ---- active rows ------------------------------------------------------------------------------
%list.setSelectedById(5);
%list.setRowActive(5, false);
checkEqual("deactivating the selected row clears the selection", %list.getSelectedRow(), -1);
checkEqual("isRowActive false", %list.isRowActive(5), 0);
checkEqual("isRowActive true", %list.isRowActive(3), 1);
checkEqual("isRowActive missing", %list.isRowActive(12345), 0);
%list.setRowActive(5, true);
checkEqual("reactivated", %list.isRowActive(5), 1);

// ---- sorting ----------------------------------------------------------------------------------
%list.clear();
checkEqual("the list's clear empties the rows", %list.rowCount(), 0);
%list.addRow(1, "b"); %list.addRow(2, "A"); %list.addRow(3, "c");
%list.sort(0);
checkEqual("sort ignores case", rows(%list), "A,b,c");
%list.sort(0, false);
checkEqual("sort descending", rows(%list), "c,b,A");
%list.clear();
%list.addRow(1, "x\t10"); %list.addRow(2, "y\t9"); %list.addRow(3, "z");
%list.sortNumerical(1);
checkEqual("sortNumerical: no column reads as 0", rows(%list), "z,y\t9,x\t10");
%list.sortNumerical(1, false);
checkEqual("sortNumerical descending", rows(%list), "x\t10,y\t9,z");
%list.clear();
%list.addRow(1, "p\tb\tz"); %list.addRow(2, "q\tb\ta");
%list.sort(1);
checkEqual("keys run to the end of the row", rows(%list), "q\tb\ta,p\tb\tz");
%list.addRow(3, "only");
%list.sort(0); %list.sort(5);
checkEqual("a column past every tab sorts without harm", %list.rowCount(), 3);

// ---- the list's clear, not the group's -----------------------------------------------------------
%child = new GuiControl();
%list.addGuiControl(%child);
%list.clear();
checkEqual("clear leaves the children", %list.getCount(), 1);
%list.remove(%child);
checkEqual("children still leave by remove", %list.getCount(), 0);
%child.delete();

// ---- fields -------------------------------------------------------------------------------------
checkEqual("field defaults", %list.enumerate SPC %list.resizeCell SPC %list.fitParentWidth SPC %list.clipColumnText, "0 1 1 0");
checkEqual("columns default", trim(%list.columns), "0");
%list.columns = "0 -1 60";
%list.enumerate = true;
%list.resizeCell = false;
%list.clipColumnText = true;
%list.scrollVisible(0);
%list.scrollVisible(-3);
%file = "script-userdata/textList.gui";
checkTrue("save", %list.save(%file));
%list.delete();
checkTrue("exec of the saved list", exec(%file));
checkTrue("read back", isObject(SelectList));
checkEqual("columns read back", trim(SelectList.columns), "0 -1 60");
checkEqual("flags read back", SelectList.enumerate SPC SelectList.resizeCell SPC SelectList.clipColumnText, "1 0 1");
SelectList.delete();

// ---- the scroll control ---------------------------------------------------------------------------
%scroll = new GuiScrollCtrl() {
   extent = "200 202"; hScrollBar = "alwaysOff";
   new GuiControl() { position = "1 1"; extent = "100 500"; };
};
checkEqual("scroll field defaults", %scroll.vScrollBar SPC %scroll.willFirstRespond SPC %scroll.constantThumbHeight SPC %scroll.childMargin, "alwaysOn 1 0 0 0");
%scroll.scrollToBottom();
checkEqual("scrollToBottom", %scroll.getScrollPositionY(), 300);
%scroll.setScrollPosition(40, 120);
checkEqual("setScrollPosition", %scroll.getScrollPositionX() SPC %scroll.getScrollPositionY(), "0 120");
%scroll.setScrollPosition("junk", -50);
checkEqual("setScrollPosition clamps", %scroll.getScrollPositionY(), 0);
%scroll.scrollToTop();
checkEqual("scrollToTop", %scroll.getScrollPositionY(), 0);
%scroll.delete();

checkDone();

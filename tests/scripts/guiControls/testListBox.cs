// The list box as a game script sees it: filling, selecting in both modes through the methods,
// the answers of its queries, the warnings' no-change, and its fields saved and read back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

function Box::onSelect(%this, %index, %text) { $log = $log @ "[+" @ %index @ " " @ %text @ "]"; }
function Box::onUnSelect(%this, %index, %text) { $log = $log @ "[-" @ %index @ " " @ %text @ "]"; }

%box = new GuiListBoxCtrl(Box);
checkEqual("defaults", %box.AllowMultipleSelections SPC %box.FitParentWidth, "1 1");
%box.addItem("zero");
%box.addItem("one", "0 1 0");
%box.addItem("two");
%box.insertItem("first", 0);
checkEqual("count", %box.getItemCount(), 4);
checkEqual("insert at the top", %box.getItemText(0) SPC %box.getItemText(1), "first zero");
checkEqual("nothing selected", %box.getSelectedItems() SPC %box.getSelectedItem(), "-1 -1");

$log = "";
%box.setSelected(3);
%box.setSelected(1);
checkEqual("multiple selections", %box.getSelectedItems(), "1 3 ");
checkEqual("first in list order", %box.getSelectedItem(), 1);
%box.setSelected(3, false);
checkEqual("callbacks", $log, "[+3 two][+1 zero][-3 two]");
%box.clearSelection();
checkEqual("clearSelection", %box.getSelCount(), 0);

%box.setMultipleSelection(false);
$log = "";
%box.setCurSel(2);
%box.setCurSel(0);
checkEqual("single mode keeps one", %box.getSelectedItems() SPC $log, "0 [+2 one][+0 first]");

%box.setItemText(0, "renamed");
checkEqual("setItemText", %box.getItemText(0), "renamed");
checkEqual("findItemText ignores case", %box.findItemText("TWO"), 3);
%box.setItemColor(0, "1 0 0");
%box.clearItemColor(0);
%box.setItemText(0, "");
checkEqual("an empty new text is refused", %box.getItemText(0), "renamed");
%box.deleteItem(0);
checkEqual("deleteItem", %box.getItemCount() SPC %box.getItemText(0), "3 zero");
%box.clearItems();
checkEqual("clearItems", %box.getItemCount() SPC %box.getSelCount(), "0 0");

%box.AllowMultipleSelections = false;
%box.FitParentWidth = false;
%file = "script-userdata/listBox.gui";
checkTrue("save", %box.save(%file));
%box.delete();
checkTrue("exec of the saved list box", exec(%file));
checkEqual("fields read back", Box.AllowMultipleSelections SPC Box.FitParentWidth, "0 0");
Box.delete();

checkDone();

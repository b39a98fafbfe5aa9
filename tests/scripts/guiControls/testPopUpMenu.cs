// The drop-down lists as a game script sees them without a window: the methods of both classes,
// `add` and `clear` taking precedence over the group's, the callbacks of selection, the fields
// saved and read back, and opening refused while no canvas holds the menu.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

function Menu::onSelect(%this, %id, %text) { $log = $log @ "[select " @ %id @ " " @ %text @ "]"; }
function Menu::onCancel(%this) { $log = $log @ "[cancel]"; }

for (%c = 0; %c < 2; %c++)
{
   %class = getWord("GuiPopUpMenuCtrl GuiPopUpMenuCtrlEx", %c);
   $log = "";
   %menu = eval("return new " @ %class @ "(Menu) { profile = GuiDefaultProfile; command = \"$log = $log @ \\\"[cmd]\\\";\"; maxPopupHeight = 77; sbUsesNAColor = true; reverseTextList = true; bitmapBounds = \"8 9\"; };");
   checkTrue(%class @ " is a text control", %menu.isMemberOfClass("GuiTextCtrl"));
   %menu.add("Red|255|0|0", 3);
   %menu.add("b", 1, 0);
   %menu.add("A", 2);
   checkEqual(%class @ " size", %menu.size(), 3);
   checkEqual(%class @ " the colour is cut off the text", %menu.getTextById(3), "Red");
   checkEqual(%class @ " getSelected with none", %menu.getSelected(), 0);
   checkEqual(%class @ " findText counts case", %menu.findText("a"), -1);
   checkEqual(%class @ " findText", %menu.findText("A"), 2);
   %menu.setSelected(1);
   checkEqual(%class @ " setSelected reports", $log, "[select 1 b]");
   checkEqual(%class @ " the text follows", %menu.getText(), "b");
   $log = "";
   %menu.setFirstSelected();
   checkEqual(%class @ " setFirstSelected", $log @ %menu.getText(), "[select 3 Red]Red");
   %menu.setNoneSelected();
   checkEqual(%class @ " setNoneSelected", %menu.getSelected() @ "|" @ %menu.getText(), "0|");
   // Opening needs the menu on a canvas: refused quietly here, so nothing is left open.
   %menu.forceOnAction();
   %menu.forceClose();
   %menu.clear();
   checkEqual(%class @ " clear empties the entries", %menu.size() SPC %menu.getCount(), "0 0");

   %file = "script-userdata/popUpMenu" @ %class @ ".gui";
   checkTrue(%class @ " save", %menu.save(%file));
   %menu.delete();
   checkTrue(%class @ " exec of the saved menu", exec(%file));
   checkEqual(%class @ " fields saved", Menu.maxPopupHeight SPC Menu.sbUsesNAColor SPC Menu.reverseTextList SPC Menu.bitmapBounds, "77 1 1 8 9");
   Menu.delete();
}

%ex = new GuiPopUpMenuCtrlEx(Menu) { hotTrackCallback = true; };
%ex.addCategory("Colours");
%ex.add("Red", 1);
checkEqual("a category has the id -1", %ex.findText("Colours"), -1);
checkEqual("a category is an entry", %ex.size(), 2);
$log = "";
%ex.setSelected(1);
checkEqual("the category variant's setSelected reports", $log, "[select 1 Red]");
%ex.delete();

checkDone();

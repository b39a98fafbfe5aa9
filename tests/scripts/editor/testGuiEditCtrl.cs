// The GUI editor's work surface as a tool script drives it without a window: choosing the root and
// the add set, selecting, nudging and aligning, the trash, copying a selection through a clipboard
// file into another screen, the class list of the add-control menu and the ruler's field.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

new GuiControl(Screen) {
   extent = "400 300";
   new GuiButtonCtrl(OkButton) { position = "10 10"; extent = "60 20"; text = "OK"; };
   new GuiButtonCtrl(CancelButton) { position = "90 14"; extent = "60 20"; text = "Cancel"; };
};
new GuiEditCtrl(Editor) { extent = "400 300"; };

function Editor::onAddSelected(%this, %id) { $added = $added @ %id.getName() @ " "; }
function Editor::onPostSelectionNudged(%this, %set) { $nudged = %set.getCount(); }
function Editor::onAddNewCtrlSet(%this, %set) { $pasted = %set.getCount(); }

Editor.setRoot(Screen);
checkEqual("the root is the add set", Editor.getCurrentAddSet(), Screen.getId());
checkTrue("the root is a container", Screen.isContainer);

$added = "";
Editor.selectAll();
checkEqual("select all", $added, "OkButton CancelButton ");
checkEqual("the selection set", Editor.getSelected().getCount(), 2);

Editor.setSnapToGrid(8);
Editor.moveSelection(1, 0);
checkEqual("nudged to the next grid line", OkButton.position SPC CancelButton.position, "16 10 96 14");
checkEqual("nudge reported", $nudged, 2);
Editor.justify(3);
checkEqual("aligned to the top", getWord(OkButton.position, 1) SPC getWord(CancelButton.position, 1), "10 10");

// Copy both buttons into a second screen through a clipboard file.
%file = "saved/guiEditClipboard.gui";
Editor.saveSelection(%file);
checkTrue("the clipboard file", isFile(%file));
new GuiControl(OtherScreen) { extent = "400 300"; };
Editor.setRoot(OtherScreen);
Editor.loadSelection(%file);
checkEqual("pasted", $pasted, 2);
checkEqual("the copies", OtherScreen.getCount() SPC OtherScreen.getObject(1).text, "2 Cancel");

// Deleting moves into the trash, which the editor keeps.
Editor.select(OtherScreen.getObject(0));
Editor.deleteSelection();
checkEqual("trashed", OtherScreen.getCount() SPC Editor.getTrash().getCount(), "1 1");

// The class list offers controls but never a canvas.
new GuiControlListPopUp(ClassList);
checkTrue("GuiButtonCtrl offered", ClassList.findText("GuiButtonCtrl") != -1);
checkTrue("GuiEditCtrl offered", ClassList.findText("GuiEditCtrl") != -1);
checkEqual("no canvas", ClassList.findText("GuiCanvas"), -1);

new GuiEditorRuler(Ruler) { refCtrl = "NoSuchScroll"; extent = "300 18"; };
checkEqual("the ruler's field", Ruler.refCtrl, "NoSuchScroll");

fileDelete(%file);
Ruler.delete();
ClassList.delete();
Editor.delete();
Screen.delete();
OtherScreen.delete();
checkDone();

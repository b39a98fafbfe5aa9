// The text field as a game script sees it: its fields and their defaults, the text methods, the
// cursor kept inside the text, validation on demand, and a field saved and read back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

// ---- defaults -----------------------------------------------------------------------------
%edit = new GuiTextEditCtrl();
checkEqual("validate", %edit.validate, "");
checkEqual("escape command", %edit.escapeCommand, "");
checkEqual("history size", %edit.historySize, 0);
checkEqual("password", %edit.password, 0);
checkEqual("password mask", %edit.passwordMask, "*");
checkEqual("tab complete", %edit.tabComplete, 0);
checkEqual("sink all keys", %edit.sinkAllKeyEvents, 0);
checkEqual("cannot paste", %edit.cannotPaste, 0);
checkEqual("denied sound without InputDeniedSound", %edit.deniedSound, "");
checkEqual("max length", %edit.maxLength, 1024);
checkEqual("empty text", %edit.getText(), "");
%edit.delete();

new AudioProfile(InputDeniedSound) { filename = "~/none.wav"; };
%edit = new GuiTextEditCtrl();
checkEqual("denied sound", %edit.deniedSound, InputDeniedSound.getId());
%edit.deniedSound = "";
%edit.delete();
InputDeniedSound.delete();

// ---- the text and the cursor --------------------------------------------------------------
new GuiTextEditCtrl(Field) { text = "Grüße";
   validate = "$TextEdit::validated = $ThisControl;"; };
checkEqual("text from the field", Field.getText(), "Grüße");
checkEqual("cursor at the end, in UTF-16 units", Field.getCursorPos(), 5);
Field.setCursorPos(2);
checkEqual("cursor moved", Field.getCursorPos(), 2);
Field.setCursorPos(-3);
checkEqual("cursor kept at 0", Field.getCursorPos(), 0);
Field.setCursorPos(400);
checkEqual("cursor kept at the end", Field.getCursorPos(), 5);
Field.setCursorPos("not a number");
checkEqual("a word is position 0", Field.getCursorPos(), 0);
Field.setText("other");
checkEqual("setText", Field.getText(), "other");
Field.setValue("shown only");
checkEqual("setValue changes the text", Field.getValue(), "shown only");
%long = "";
for (%i = 0; %i < 128; %i++)
   %long = %long @ "abcdefgh";
Field.setText(%long);
checkEqual("the whole text comes back", strlen(Field.getText()), 1024);
Field.selectAllText();
$TextEdit::validated = "";
Field.forceValidateText();
checkEqual("validate sees the control", $TextEdit::validated, Field.getId());

// ---- saved and read back ------------------------------------------------------------------
new GuiTextEditCtrl(SavedField) { historySize = 5; password = true; passwordMask = "•"; tabComplete = true;
   sinkAllKeyEvents = true; cannotPaste = true; escapeCommand = "cancel();"; validate = "check();"; };
checkTrue("save", SavedField.save("saved/textEdit.gui"));
SavedField.delete();
exec("saved/textEdit.gui");
checkEqual("read back", SavedField.historySize SPC SavedField.password SPC SavedField.passwordMask SPC
   SavedField.tabComplete SPC SavedField.sinkAllKeyEvents SPC SavedField.cannotPaste SPC
   SavedField.escapeCommand SPC SavedField.validate, "5 1 • 1 1 1 cancel(); check();");
SavedField.delete();
Field.delete();

checkDone();

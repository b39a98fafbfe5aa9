// The controls' fields as a game script sees them: defaults, enumeration names, and a screen of
// text, buttons and pictures saved to a file and read back with every field intact.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

// ---- defaults -----------------------------------------------------------------------------
%button = new GuiButtonCtrl();
checkEqual("push button caption", %button.text, "");
checkEqual("push button extent", %button.extent, "140 30");
checkEqual("push button type", %button.buttonType, "PushButton");
checkEqual("push button group", %button.groupNum, -1);
%button.delete();

%box = new GuiCheckBoxCtrl();
checkEqual("check box caption", %box.text, "Button");
checkEqual("check box type", %box.buttonType, "ToggleButton");
checkEqual("check box inactive state", %box.useInactiveState, 0);
%box.delete();
%radio = new GuiRadioCtrl();
checkEqual("radio type", %radio.buttonType, "RadioButton");
%radio.delete();

%icon = new GuiIconButtonCtrl();
checkEqual("icon location", %icon.iconLocation, "Left");
checkEqual("text location", %icon.textLocation, "Left");
checkEqual("text margin", %icon.textMargin, 4);
checkEqual("button margin", %icon.buttonMargin, "4 4");
checkEqual("size icon to button", %icon.sizeIconToButton, 0);
%icon.delete();

%border = new GuiBorderButtonCtrl();
checkEqual("border button extent", %border.extent, "64 64");
checkEqual("border button caption", %border.text, "Button");
%border.delete();

%fade = new GuiFadeinBitmapCtrl();
checkEqual("fade times", %fade.fadeinTime SPC %fade.waitTime SPC %fade.fadeoutTime SPC %fade.done, "1000 2000 1000 0");
%fade.delete();

%text = new GuiTextCtrl();
checkEqual("text max length", %text.maxLength, 1024);
%text.delete();

// ---- a screen saved and read back ----------------------------------------------------------
new GuiControl(FieldScreen) {
   new GuiTextCtrl(FieldTitle) { text = "Mixed Case Title"; textID = "$Lang::title"; maxLength = 20; };
   new GuiButtonCtrl(FieldToggle) { text = "Sound On"; buttonType = "ToggleButton"; groupNum = 3; useMouseEvents = true; };
   new GuiCheckBoxCtrl(FieldBox) { useInactiveState = true; };
   new GuiIconButtonCtrl(FieldIcon) { iconLocation = "Right"; textLocation = "Center"; textMargin = 7; buttonMargin = "2 3"; sizeIconToButton = true; };
   new GuiToolboxButtonCtrl(FieldTool) { normalBitmap = "tools/brush"; };
   new GuiBitmapCtrl(FieldPicture) { wrap = true; };
   new GuiChunkedBitmapCtrl(FieldChunked) { tile = true; useVariable = true; };
   new GuiSeparatorCtrl(FieldSeparator) { Type = "Horizontal"; Caption = "Options"; LeftMargin = 10; BorderMargin = 3; Invisible = true; };
   new GuiMouseEventCtrl(FieldMouse) { lockMouse = true; };
   new GuiAviBitmapCtrl(FieldVideoFlag) { done = false; };
};
checkTrue("save", FieldScreen.save("saved/fieldScreen.gui"));
FieldScreen.delete();
checkTrue("exec of the saved screen", exec("saved/fieldScreen.gui"));

checkEqual("text kept with its case", FieldTitle.text, "Mixed Case Title");
checkEqual("text id", FieldTitle.textID, "$Lang::title");
checkEqual("max length", FieldTitle.maxLength, 20);
checkEqual("caption kept with its case", FieldToggle.text, "Sound On");
checkEqual("button type by name", FieldToggle.buttonType, "ToggleButton");
checkEqual("group", FieldToggle.groupNum, 3);
checkEqual("mouse events", FieldToggle.useMouseEvents, 1);
checkEqual("inactive state", FieldBox.useInactiveState, 1);
checkEqual("icon fields", FieldIcon.iconLocation SPC FieldIcon.textLocation SPC FieldIcon.textMargin SPC FieldIcon.buttonMargin SPC FieldIcon.sizeIconToButton,
           "Right Center 7 2 3 1");
checkEqual("toolbox pictures", FieldTool.normalBitmap, "tools/brush");
checkEqual("toolbox default lowered picture", FieldTool.loweredBitmap, "sceneeditor/client/images/buttondown");
checkEqual("wrap", FieldPicture.wrap, 1);
checkEqual("chunked fields", FieldChunked.tile SPC FieldChunked.useVariable, "1 1");
checkEqual("separator fields", FieldSeparator.Type SPC FieldSeparator.Caption SPC FieldSeparator.LeftMargin SPC FieldSeparator.BorderMargin SPC FieldSeparator.Invisible,
           "Horizontal Options 10 3 1");
checkEqual("lock mouse", FieldMouse.lockMouse, 1);
checkEqual("video flag", FieldVideoFlag.done, 0);
FieldScreen.delete();

// ---- radio groups and the three-state box from script -------------------------------------
new GuiControl(RadioScreen) {
   new GuiRadioCtrl(RadioA) { groupNum = 1; };
   new GuiRadioCtrl(RadioB) { groupNum = 1; };
   new GuiRadioCtrl(RadioC) { groupNum = 2; };
   new GuiCheckBoxCtrl(Tristate) { useInactiveState = true; };
};
RadioA.performClick();
RadioC.performClick();
RadioB.performClick();
checkEqual("radio group", RadioA.getValue() SPC RadioB.getValue() SPC RadioC.getValue(), "0 1 1");
%values = "";
for (%i = 0; %i < 3; %i++)
{
   Tristate.performClick();
   %values = %values SPC Tristate.getValue();
}
checkEqual("three states", trim(%values), "-1 1 0");
RadioScreen.delete();

checkDone();

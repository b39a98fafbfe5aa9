// needs: display
// The object inspector as a tool script drives it, reaching the rows by their "IE_" names: the
// groups and rows of a control, of a profile (its ten font colours) and of a sprite, inspecting the
// same object again, and dynamic fields added, renamed, refused a hostile name and removed by script
// under a shown row.
exec("../lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

%profiles = "GuiDefaultProfile GuiInspectorGroupProfile GuiInspectorFieldProfile GuiInspectorTextEditProfile " @
   "GuiInspectorTextEditRightProfile InspectorTypeEnumProfile InspectorTypeCheckboxProfile " @
   "GuiInspectorTypeFileNameProfile GuiTransparentProfile";
for (%i = 0; %i < getWordCount(%profiles); %i++)
   eval("new GuiControlProfile(" @ getWord(%profiles, %i) @ ") { fontType = \"DejaVu Sans\"; fontSize = 12; };");

checkTrue("createCanvas opens the window", createCanvas("Zemora inspector test", 640, 480));
new GuiControl(Screen) {
   extent = "640 480";
   new GuiScrollCtrl(InspectorScroll) {
      position = "300 0"; extent = "340 480";
      new GuiInspector(Inspector) { extent = "320 480"; };
   };
};
Canvas.setContent(Screen);

function fieldBox(%class, %object, %field) { return "IE_" @ %class @ "_" @ %object.getId() @ "_" @ %field @ "_Field"; }

// ---- a control: its groups, no "General" ----
new GuiControl(Target) { position = "5 6"; };
Inspector.inspect(Target);
checkEqual("the inspected object", Inspector.getInspectObject(), Target.getId());
%captions = "";
for (%i = 0; %i < Inspector.getCount(); %i++)
   %captions = %captions @ Inspector.getObject(%i).caption @ ",";
checkEqual("groups of a control", %captions, "SimBase,Namespace Linking,Gui Editing,GuiControl,ToolTip,Localization,Dynamic Fields,");
checkEqual("position row shows the value", fieldBox(GuiTextEditCtrl, Target, position).getText(), "5 6");
checkTrue("visible is a check box", isObject(fieldBox(GuiCheckBoxCtrl, Target, visible)));
checkTrue("horizSizing is a drop-down", isObject(fieldBox(GuiPopUpMenuCtrl, Target, horizSizing)));

// Editing through the row's command; inspecting again keeps the row and refreshes its value.
%box = fieldBox(GuiTextEditCtrl, Target, position);
%boxId = %box.getId();
%box.setText("30 40");
eval(%box.altCommand);
checkEqual("the edit reached the control", Target.position, "30 40");
Target.position = "1 2";
Inspector.inspect(Target);
checkEqual("the same row after inspecting again", fieldBox(GuiTextEditCtrl, Target, position).getId(), %boxId);
checkEqual("its value refreshed", %box.getText(), "1 2");

// ---- a profile: the ten font colours in "General" ----
new GuiControlProfile(TargetProfile);
Inspector.inspect(TargetProfile);
checkEqual("a profile shows General first", Inspector.getObject(0).caption, "General");
%rows = 0;
for (%i = 0; %i < 10; %i++)
   %rows += isObject(fieldBox(GuiTextEditCtrl, TargetProfile, "fontColors" @ %i));
checkEqual("ten font colour rows", %rows, 10);
checkFalse("no eleventh", isObject(fieldBox(GuiTextEditCtrl, TargetProfile, "fontColors10")));

// ---- a sprite ----
new z2dSceneGraph(TargetScene);
new z2dStaticSprite(TargetSprite) { scenegraph = TargetScene; };
Inspector.inspect(TargetSprite);
checkEqual("a sprite shows General first", Inspector.getObject(0).caption, "General");
checkTrue("WorldLimitMode is a drop-down", isObject(fieldBox(GuiPopUpMenuCtrl, TargetSprite, WorldLimitMode)));
checkTrue("FlipX is a check box", isObject(fieldBox(GuiCheckBoxCtrl, TargetSprite, FlipX)));

// ---- dynamic fields ----
new ScriptObject(TargetDynamic) { zeta = "z"; Alpha = "a"; dynamicField = "d"; };
Inspector.inspect(TargetDynamic);
%dynamic = Inspector.getObject(Inspector.getCount() - 1);
checkEqual("the dynamic group", %dynamic.caption, "Dynamic Fields");
%stack = %dynamic.getObject(0);
checkEqual("sorted without case", %stack.getObject(0).getObject(0).getText() SPC %stack.getObject(2).getObject(0).getText(), "Alpha zeta");
%dynamic.addDynamicField();
checkEqual("the added field", TargetDynamic.dynamicField001, "defaultValue");
checkEqual("the add strip stays last", %stack.getObject(%stack.getCount() - 1).getObject(0).getName(), "zAddButton");
%rename = "IE_GuiTextEditCtrl_" @ TargetDynamic.getId() @ "_dynamicField001_Rename";
%rename.setText("renamed");
eval(%rename.altCommand);
checkEqual("renamed", TargetDynamic.renamed TAB TargetDynamic.dynamicField001, "defaultValue\t");
// A refused name leaves the value box's command harmless.
$quitCalled = 0;
%row = %rename.getGroup();
%row.renameField("x;$quitCalled=1;//");
eval(%row.getObject(%row.getCount() - 1).altCommand);
checkEqual("a refused rename runs nothing", $quitCalled, 0);
// Removed by script under a shown row: the row shows nothing and ignores edits.
%zetaRow = ("IE_GuiTextEditCtrl_" @ TargetDynamic.getId() @ "_zeta_Rename").getGroup();
TargetDynamic.zeta = "";
%zetaRow.apply("x");
checkEqual("edits of a gone field are ignored", TargetDynamic.zeta, "");

Inspector.inspect(0);
checkEqual("inspect(0) clears", Inspector.getCount(), 0);

Target.delete();
TargetProfile.delete();
TargetSprite.delete();
TargetScene.delete();
TargetDynamic.delete();
checkDone();

// A tree of controls saved to a file and read back: fields come back, a control that may not be
// saved is left out together with everything below it, and profiles find their way by name.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(PanelProfile) { opaque = true; fillColor = "10 20 30 255"; };

new GuiControl(SaveRoot) {
   profile = PanelProfile;
   position = "5 6";
   extent = "300 200";
   horizSizing = "width";
   new GuiControl(SaveKept) { position = "1 2"; extent = "30 40"; vertSizing = "center"; command = "echo(1);"; };
   new GuiControl(SaveSkipped) {
      canSave = false;
      new GuiControl(SaveSkippedChild);
   };
};
checkEqual("children before saving", SaveRoot.getCount(), 2);
checkEqual("profile by name", SaveRoot.profile, "PanelProfile");

checkTrue("save", SaveRoot.save("saved/controlTree.gui"));
setCompanyAndProduct("ZemoraTests", "Scripts");
SaveRoot.delete();
checkFalse("deleted with its children", isObject(SaveSkippedChild));

checkTrue("exec of the saved tree", exec("saved/controlTree.gui"));
checkTrue("root restored", isObject(SaveRoot));
checkEqual("position", SaveRoot.getPosition(), "5 6");
checkEqual("extent", SaveRoot.getExtent(), "300 200");
checkEqual("sizing", SaveRoot.horizSizing, "width");
checkEqual("profile", SaveRoot.profile, "PanelProfile");
checkTrue("kept child", isObject(SaveKept));
checkEqual("kept child's parent", SaveKept.getParent(), SaveRoot.getId());
checkEqual("kept child's command", SaveKept.command, "echo(1);");
checkEqual("kept child's sizing", SaveKept.vertSizing, "center");
checkFalse("control that may not be saved", isObject(SaveSkipped));
checkFalse("its child", isObject(SaveSkippedChild));
checkEqual("children after reading back", SaveRoot.getCount(), 1);
checkDone();

// Saving objects whose name or field names are no plain names: the saved file runs nothing but the
// object's creation, and the valid fields come back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

$injected = 0;
function markInjected() { $injected++; }

function findKept(%value)
{
   for (%i = 0; %i < RootGroup.getCount(); %i++)
      if (RootGroup.getObject(%i).kept $= %value)
         return RootGroup.getObject(%i);
   return 0;
}

// A field name that would close the block and run a statement.
new ScriptObject(FieldHost) { kept = "field host"; };
FieldHost.setFieldValue("x = 1; }; markInjected(); new ScriptObject() { y", 1);
FieldHost.setFieldValue("if", 2); // a keyword reads back as no field name either
checkEqual("the odd field is still readable by its name",
           FieldHost.getFieldValue("x = 1; }; markInjected(); new ScriptObject() { y"), 1);
checkTrue("save with an odd field name", FieldHost.save("saved/oddField.cs"));
FieldHost.delete();
setCompanyAndProduct("ZemoraTests", "Scripts");
checkTrue("exec of the saved file", exec("saved/oddField.cs"));
checkEqual("no injected statement ran", $injected, 0);
checkTrue("the object came back", isObject(FieldHost));
checkEqual("its valid field came back", FieldHost.kept, "field host");
checkEqual("the odd field was skipped", FieldHost.getFieldValue("x = 1; }; markInjected(); new ScriptObject() { y"), "");
checkEqual("the keyword field was skipped", FieldHost.getFieldValue("if"), "");
FieldHost.delete();

// An object name that would do the same.
%object = new ScriptObject() { kept = "named"; };
%object.setName("Odd) { }; markInjected(); new ScriptObject(Other");
checkEqual("the odd name still finds the object", nameToID("Odd) { }; markInjected(); new ScriptObject(Other"),
           %object.getId());
checkTrue("save with an odd name", %object.save("saved/oddName.cs"));
%object.delete();
setCompanyAndProduct("ZemoraTests", "Scripts");
checkTrue("exec of the second file", exec("saved/oddName.cs"));
checkEqual("still no injected statement", $injected, 0);
checkFalse("no second object was made", isObject(Other));
%restored = findKept("named");
checkTrue("the object came back without its name", isObject(%restored));
checkEqual("its name was left out", %restored.getName(), "");
%restored.delete();

checkDone();

// The game starts with GlobalActionMap as the first active map; pushed maps stack after it, and
// a map saved to a file (in the player's folder) comes back when the file runs.
exec("../lib/check.cs");

checkTrue("the global map exists at start", isObject(GlobalActionMap));
checkEqual("it is the first active map", ActiveActionMapSet.getObject(0), GlobalActionMap.getId());
checkEqual("it belongs to the map group", GlobalActionMap.getGroup(), ActionMapGroup.getId());

new ActionMap(firstMap);
new ActionMap(secondMap);
checkEqual("a new map joins the map group", secondMap.getGroup(), ActionMapGroup.getId());
firstMap.push();
secondMap.push();
firstMap.push();
%count = ActiveActionMapSet.getCount();
checkEqual("push moves a map to the top", ActiveActionMapSet.getObject(%count - 1), firstMap.getId());
checkEqual("the other map is below it", ActiveActionMapSet.getObject(%count - 2), secondMap.getId());
firstMap.pop();
checkEqual("pop takes the map off", ActiveActionMapSet.getObject(ActiveActionMapSet.getCount() - 1), secondMap.getId());
checkEqual("the global map stays first", ActiveActionMapSet.getObject(0), GlobalActionMap.getId());

secondMap.bind(keyboard, "shift-ctrl f5", quickSave);
secondMap.bind(mouse, "zaxis", D, "-2 2", zoom);
secondMap.bindCmd(keyboard, "escape", "openMenu(\"main\");", "");
%file = "input/binds.cs";
secondMap.save(%file);
secondMap.delete();
exec(%file);
checkTrue("the saved map is back", isObject(secondMap));
checkEqual("its function binding", secondMap.getBinding(quickSave), "keyboard\tshift-ctrl f5");
checkEqual("its dead zone", secondMap.getDeadZone(mouse0, zaxis), "-2 2");
checkEqual("its command texts", secondMap.getCommand(keyboard, escape), "openMenu(\"main\");\t");

checkDone();

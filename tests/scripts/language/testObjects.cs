// Objects, groups, scheduled events and an object file saved and executed again.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new ScriptObject(Alpha) { class = "Greeter"; greeting = "hello"; };
function Greeter::greet(%this, %name) { return %this.greeting SPC %name; }
checkEqual("method through the class namespace", Alpha.greet("world"), "hello world");

new SimGroup(Crowd);
for (%i = 0; %i < 3; %i++)
   Crowd.add(new ScriptObject() { index = %i; });
checkEqual("group count", Crowd.getCount(), 3);
checkEqual("group member field", Crowd.getObject(2).index, 2);

// An object saved to a file comes back when the file is executed.
checkTrue("save", Alpha.save("saved/alpha.cs"));
// Joining the per-user folder again makes sure the file system knows the new file.
setCompanyAndProduct("ZemoraTests", "Scripts");
Alpha.delete();
checkFalse("deleted", isObject(Alpha));
checkTrue("exec of the saved file", exec("saved/alpha.cs"));
checkTrue("restored", isObject(Alpha));
checkEqual("restored field", Alpha.greeting, "hello");

// Scheduled events run in time order as the main loop advances the simulation.
$order = "";
function note(%text) { $order = $order @ %text; }
schedule(60, 0, "note", "c");
schedule(20, 0, "note", "a");
schedule(40, 0, "note", "b");
Alpha.schedule(80, "finish");
function ScriptObject::finish(%this)
{
   checkEqual("schedule order", $order, "abc");
   checkTrue("simulation time advanced", getSimTime() >= 80);
   checkDone();
}

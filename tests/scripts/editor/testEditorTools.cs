// The small tool controls from script: the debugger's source view (open, find, breaks, the stop
// line), the response-curve filter and the strip chart.
exec("../lib/check.cs");

// ---- source view ---------------------------------------------------------------------------------
new GuiControl(Holder) { extent = "400 60"; new DbgFileView(View) { extent = "400 60"; }; };
checkTrue("open", View.open("dbgSample.cs"));
checkTrue("open the same again", View.open("dbgSample.cs"));
checkFalse("open nothing", View.open(""));
checkFalse("open a missing file", View.open("noSuchFile.cs"));
// Tabs became three blanks, carriage returns went.
checkTrue("find an expanded tab", View.findString("   $total"));
checkTrue("find, first", View.findString("FOO"));
checkTrue("find, second on the same line", View.findString("foo"));
checkFalse("find, no third", View.findString("foo"));
checkTrue("find, from the top again", View.findString("foo"));
checkFalse("find nothing", View.findString(""));

View.setCurrentLine(3, true);
checkEqual("current line", View.getCurrentLine(), "dbgSample.cs" TAB "3");
View.setCurrentLine(-1, true);
checkEqual("current line cleared", getField(View.getCurrentLine(), 1), "-1");

function View::onSetBreakPoint(%this, %line) { $heard = $heard @ "set" @ %line; }
View.setBreakPosition(0);
View.setBreakPosition(6);
View.setBreak(99);
View.clearBreakPositions();
View.setBreakPosition(2);
View.setBreak(2);
View.removeBreak(2);
checkTrue("the view lives through every call", isObject(View));
Holder.delete();

// ---- filter --------------------------------------------------------------------------------------
new GuiFilterCtrl(Filter) { extent = "104 100"; };
checkEqual("a new filter", Filter.getValue(), "0.00000 0.16667 0.33333 0.50000 0.66667 0.83333 1.00000 ");
Filter.setValue("0 1");
checkEqual("two knots", Filter.controlPoints, 2);
checkEqual("two knots back", Filter.getValue(), "0.00000 1.00000 ");
Filter.setValue(1, 0.5, 0);
checkEqual("one value each", Filter.getValue(), "1.00000 0.50000 0.00000 ");
Filter.identity();
checkEqual("identity", Filter.getValue(), "0.00000 0.50000 1.00000 ");
Filter.delete();

// ---- graph ---------------------------------------------------------------------------------------
new GuiGraphCtrl(Graph) { extent = "400 100"; };
Graph.addDatum(0, 5);
checkEqual("newest sample", Graph.getDatum(0, 0), 5);
checkEqual("oldest sample", Graph.getDatum(0, 199), 0);
checkEqual("bad plot", Graph.getDatum(6, 0), -1);
checkEqual("bad sample", Graph.getDatum(0, 200), -1);
Graph.addDatum(1, 2);
Graph.matchScale(0, 1);
Graph.setGraphType(0, "bar");
Graph.setGraphType(1, "nonsense");
$Test::load = 3;
Graph.addAutoPlot(2, "$Test::load", 10);
checkEqual("the sampled variable starts at 0", $Test::load, 0);
Graph.removeAutoPlot(2);
Graph.delete();

checkDone();

// Starting a program from script through the game's own loop: the completion callback runs on
// the main thread, and a program still running at quit neither holds up nor crashes the shutdown.
exec("../lib/check.cs");

checkFalse("missing program", shellExecute("no-such-program-here"));
checkTrue("true starts", shellExecute("/bin/true"));

function onExecuteDone(%ended)
{
   checkEqual("program ended", %ended, 1);
   // Left running: quitting must stop its waiter without waiting for it.
   checkTrue("sleep starts", shellExecute("/bin/sleep", "1"));
   checkDone();
}

// Script functions that reach into the interpreter itself: running text as script, calling a
// function whose name is computed at run time, and call tracing.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringFunctions.h"
#include "script/interpreter.h"

CONSOLE_FUNCTION(call, const char*, 2, 0,
                 "( funcName [ , args ... ] ) Use the call function to dynamically build and call a function.")
{
   // The function name becomes argument 0 of the called function.
   return Con::executeFunction(argc - 1, argv + 1);
}

CONSOLE_FUNCTION(eval, const char*, 2, 2,
                 "( script ) Use the eval function to execute any valid script statement.")
{
   return Con::evaluate(argv[1], false, nullptr);
}

CONSOLE_FUNCTION(trace, void, 2, 2,
                 "( enable ) Use the trace function to enable (or disable) function call tracing. If enabled, "
                 "tracing will print a message every time a function is entered, showing what arguments it "
                 "received, and it will print a message every time a function is exited, showing the return value "
                 "(or last value of last statement) for that function.")
{
   Interpreter::running().frames.tracing = Str::toBool(argv[1]);
   Con::print("Console trace is %s", Interpreter::running().frames.tracing ? "on." : "off.");
}

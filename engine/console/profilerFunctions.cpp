// The script functions of the profiler: markers on and off, dumps to the console or a file.

#include "console/console.h"
#include "core/stringFunctions.h"
#include "platform/profiler.h"

CONSOLE_FUNCTION_GROUP_BEGIN(Profiler, "Profiler functionality.");

// argv[0] is the slot of the function's name, so the bounds 3, 3 mean exactly two script
// arguments, found in argv[1] and argv[2].
CONSOLE_FUNCTION(profilerMarkerEnable, void, 3, 3,
                 "(string markerName, bool enable) Enables (or disables) a marker for the profiler\n"
                 "@param markerName The name of the marker to (un)set\n"
                 "@param enable Boolean value. Set if true, unset if false\n"
                 "@return No Return Value")
{
   // gProfiler may be null; the call then does nothing and tells the script nothing, as in the
   // other functions of this group.
   if (gProfiler)
      gProfiler->enableMarker(argv[1], Str::toBool(argv[2]));
}

CONSOLE_FUNCTION(profilerEnable, void, 2, 2,
                 "( enable ) Use the profileEnable function to enable (or disable) engine profiling.\n"
                 "@param enable A boolean value. If set to true and the engine was compiled with DEBUG specified, "
                 "engine profiling is enabled, otherwise it is disabled.\n"
                 "@return No return value.")
{
   if (gProfiler)
      gProfiler->enableProfiling(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION(profilerDump, void, 1, 1,
                 "() Use the profilerDump function to dump engine profile statistics to the console.\n"
                 "@return No return value")
{
   // Only asks for a report; clearing the data is left to profilerReset, so a script that wants
   // separate measurements calls that between dumps.
   if (gProfiler)
      gProfiler->dumpToConsole();
}

CONSOLE_FUNCTION(profilerDumpToFile, void, 2, 2, "(string filename) Dump profiling stats to a file.")
{
   // The name goes on exactly as the script wrote it: no "~/" or "./" prefix is expanded here.
   if (gProfiler)
      gProfiler->dumpToFile(argv[1]);
}

CONSOLE_FUNCTION(profilerReset, void, 1, 1, "Resets the profiler, clearing all of its data.")
{
   if (gProfiler)
      gProfiler->reset();
}

CONSOLE_FUNCTION_GROUP_END(Profiler);

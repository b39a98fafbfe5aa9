#pragma once
// Start-up shared by the fuzz targets that feed the script console: the string table and the
// console, with its messages silenced so that the fuzzer's own log stays readable.

#include "console/console.h"
#include "core/stringTable.h"

namespace FuzzConsole
{
   inline void quiet(U32, const char*) {}

   /// Starts what the console needs; only the first call in a process does anything.
   inline void startOnce()
   {
      static const bool started = [] {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         Con::addOutputListener(&quiet);
         // A fuzzer runs millions of inputs in one process: lines kept for the console's view
         // would only pile up and make every later print slower.
         Con::setBoolVariable("$Con::logBufferEnabled", false);
         return true;
      }();
      (void)started;
   }
}

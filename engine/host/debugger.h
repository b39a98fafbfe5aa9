#pragma once
// Debugger presence and breaking into it.

namespace Host
{
   /// True when a debugger (or any tracer) is attached to the process.
   bool isDebuggerAttached();
   /// Stops in the attached debugger; does nothing when none is attached, since the trap would
   /// otherwise end the process.
   void debugBreak();
}

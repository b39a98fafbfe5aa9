// The script side of CD audio: the callback that tells script a track finished, and the script
// functions of the "Redbook" group.

#include "console/console.h"
#include "platform/platformRedBook.h"

#include <cstdlib>

namespace
{
   void notifyScript(U32 status)
   {
      // Only a finished track reaches script; other statuses are dropped here. The count 2 covers
      // the callback's name and its single argument.
      if (status == RedBook::PlayFinished)
         Con::executeFunctionArgs(2, "RedBookCallback", "PlayFinished");
   }

   // Set before main, as the console's other hooks are, so a drive's notice is never lost.
   [[maybe_unused]] const bool gNotifyHookInstalled = [] {
      // The lambda runs while the constant is initialized, so the constant exists only to get the
      // hook installed; its value is not read.
      RedBook::setNotifyHook(&notifyScript);
      return true;
   }();
}

// ---- script functions ----------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Redbook, "Control functions for Redbook audio (ie, CD audio).");

CONSOLE_FUNCTION(redbookOpen, bool, 1, 2, "([device]) Opens a CD device, the first one without a name.")
{
   // With argc 1 the script gave no device, so argv[1] must not be read and the name of device 0
   // is used instead.
   return RedBook::open(argc == 1 ? RedBook::getDeviceName(0) : argv[1]);
}

CONSOLE_FUNCTION(redbookClose, bool, 1, 1, "() Closes the open CD device.")
{
   return RedBook::close();
}

CONSOLE_FUNCTION(redbookPlay, bool, 2, 2, "(track) Plays a track (0 is the first).")
{
   // atoi gives 0 for text that is not a number, so such an argument asks for the first track.
   return RedBook::play(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(redbookStop, bool, 1, 1, "() Stops playing.")
{
   return RedBook::stop();
}

CONSOLE_FUNCTION(redbookGetTrackCount, S32, 1, 1, "() The number of tracks, 0 on failure.")
{
   U32 count = 0;
   // The count is used only when the call succeeds, so a script sees 0 both for a failure and for
   // a disc reporting no tracks.
   return RedBook::getTrackCount(&count) ? S32(count) : 0;
}

CONSOLE_FUNCTION(redbookGetVolume, F32, 1, 1, "() The CD volume, 0 to 1; 0 on failure.")
{
   F32 volume = 0.0f;
   // A script cannot tell a failure from a muted volume by this result alone.
   return RedBook::getVolume(&volume) ? volume : 0.0f;
}

CONSOLE_FUNCTION(redbookSetVolume, bool, 2, 2, "(volume) Sets the CD volume, 0 to 1.")
{
   return RedBook::setVolume(F32(std::atof(argv[1])));
}

CONSOLE_FUNCTION(redbookGetDeviceCount, S32, 1, 1, "() The number of CD devices.")
{
   return RedBook::getDeviceCount();
}

CONSOLE_FUNCTION(redbookGetDeviceName, const char*, 2, 2, "(index) The name of a CD device.")
{
   return RedBook::getDeviceName(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(redbookGetLastError, const char*, 1, 1, "() What the last CD operation reported; empty after a success.")
{
   return RedBook::getLastError();
}

CONSOLE_FUNCTION_GROUP_END(Redbook);

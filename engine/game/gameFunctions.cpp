// The application's script functions: screenshots, the mouse lock, the network port, journals,
// clocks, the company and product names and the version texts; and switching input polling.

#include "console/console.h"
#include "sim/simManager.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "game/demoGame.h"
#include "game/screenShot.h"
#include "platform/gameInterface.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "platform/platformWindow.h"

CONSOLE_FUNCTION_GROUP_BEGIN(GameFunctions, "General game functionality.");

// The two counts include the function's own name in argv[0], so 3, 3 means exactly two script
// arguments. The format is compared with "JPEG" letter for letter, capitals included; other text,
// "jpeg" among it, gives a PNG, and the file name's extension plays no part.
CONSOLE_FUNCTION(screenShot, void, 3, 3,
                 "(string file, string format)Take a screenshot.\n\n@param format One of JPEG or PNG.")
{
   // False means there is no video device or the window's width or height is not positive. A file
   // that cannot be opened is reported by writeScreenShot itself, which then answers true, so this
   // message is not printed on top of that one.
   if (!writeScreenShot(argv[1], argv[2]))
      Con::error("screenShot - no display is open; nothing was captured.");
}

CONSOLE_FUNCTION_GROUP_END(GameFunctions);

CONSOLE_FUNCTION_GROUP_BEGIN(Platform, "General platform functions.");

CONSOLE_FUNCTION(lockMouse, void, 2, 2,
                 "( isLocked ) Use the lockMouse function to un/lock the mouse.\n@param isLocked A boolean "
                 "value.\n@return No return value")
{
   // The script's text is turned into a boolean first, and the platform layer does the locking.
   Platform::setMouseLock(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION(setNetPort, bool, 2, 2,
                 "(int port)Set the network port for the game to use.\n@param The requested port as an "
                 "integer\n@return Returns true on success, flase on fail")
{
   // The outcome of opening the port goes straight back to the script, which can try another
   // number when it gets false.
   return Net::openPort(Str::toInt(argv[1]));
}

CONSOLE_FUNCTION(saveJournal, void, 2, 2,
                 "( namedFile ) Use the saveJournal function to save a new journal of the current game.\n@param "
                 "namedFile A full path specifying the file to save this journal to. Usually, journal names end "
                 "with the extension .jrn.\n@return No return value.\n@sa playJournal")
{
   // Without a game object the call does nothing and prints nothing.
   if (Game)
      Game->saveJournal(argv[1]);
}

CONSOLE_FUNCTION(playJournal, void, 2, 3,
                 "( namedFile , doBreak ) Use the playJournal function to play back a journal from namedFile and "
                 "to optionally break (into an active debugger) after loading the Journal. This allow us to debug "
                 "engine bugs by reproducing them consistently repeatedly.\nThe journaling system is a vital tool "
                 "for debugging complex or hard to reproduce engine and script bugs.\n@param namedFile A full path "
                 "to a valid journal file. Usually, journal names end with the extension .jrn.\n@param doBreak A "
                 "boolean value. If true, the engine will load the journal and then assert a break (to break into "
                 "an active debugger). If not true, the engine will play back the journal with no break.\n@return "
                 "No return value.\n@sa saveJournal")
{
   // argc counts the function name, so playJournal("a.jrn") arrives with argc 2 and argv[2] must
   // not be read; the break then defaults to false. While a journal is being read, DemoGame::loop
   // sets no idle wait, even without a canvas.
   if (Game)
      Game->playJournal(argv[1], argc > 2 && Str::toBool(argv[2]));
}

CONSOLE_FUNCTION(getSimTime, S32, 1, 1,
                 "() Use the getSimTime function to get the time, in ticks, that has elapsed since the engine "
                 "started executing.\n@return Returns the time in ticks since the engine was started.\n@sa "
                 "getRealTime")
{
   // This is the simulation's clock, the same one DemoGame::processConsoleEvent uses to stamp the
   // events it posts. Scripts receive it as a signed 32-bit number.
   return S32(Sim::getCurrentTime());
}

CONSOLE_FUNCTION(getRealTime, S32, 1, 1,
                 "() Use the getRealTime function to the computer time in milliseconds.\n@return Returns the "
                 "current real time in milliseconds.\n@sa getSimTime")
{
   // Read from the platform's millisecond clock and not from the simulation, so the two times
   // should not be mixed in one subtraction.
   return S32(Platform::getRealMilliseconds());
}

CONSOLE_FUNCTION(getLocalTime, const char*, 1, 1,
                 "Return the current local time as: month day year hour min sec.\n\nLocal time is platform "
                 "defined.")
{
   LocalTime time;
   Platform::getLocalTime(time);
   // The text has to outlive this function, so it is built in a buffer the console hands out for
   // return values; a local array would be gone by the time the script reads it. The 128 here and
   // in the format call must stay equal.
   char* out = Con::allocReturnBuffer(128);
   // The month is counted from 0 and the year from 1900, so both are shifted for the script. Month
   // 0, day 19, year 109 at 14:05:09 gives "1 19 2009 14 05 09": the time fields are padded to two
   // digits, the month and day are not.
   Str::format(out, 128, "%d %d %d %02d %02d %02d", time.month + 1, time.monthday, time.year + 1900, time.hour,
               time.min, time.sec);
   return out;
}

CONSOLE_FUNCTION_GROUP_END(Platform);

CONSOLE_FUNCTION(setCompanyAndProduct, void, 3, 3, "(company, product) Sets the company and product information.")
{
   // Both names are interned in the string table, so the pointers used below do not depend on the
   // storage of the script's arguments.
   const char* company = StringTable->insert(argv[1]);
   const char* product = StringTable->insert(argv[2]);
   Con::setVariable("$Game::CompanyName", company);
   Con::setVariable("$Game::ProductName", product);
   // The per-user folder joins the file system, so saved preferences are found like game files.
   char folder[1024];
   // With a user data folder of /data, company A and product B, this gives /data/A/B. The names go
   // in as they are, so a slash inside one adds a folder level.
   Str::format(folder, sizeof(folder), "%s/%s/%s", Platform::getUserDataDirectory(), company, product);
   // The path is added to those runEntryScript has already registered. A second call with other
   // names adds another folder, and nothing here takes the earlier one away.
   ResourceManager::addPath(folder);
}

CONSOLE_FUNCTION_GROUP_BEGIN(CompileInformation, "Functions to get version information about the current executable.");

CONSOLE_FUNCTION(isDebugBuild, bool, 1, 1,
                 "() Use the isDebugBuild function to determine if this is a debug build.\n@return Returns true if "
                 "this is a debug build, otherwise false.\n@sa getBuildString, getCompileTimeString, "
                 "getVersionNumber, getVersionString")
{
   // A constant that has to agree with the "Release" text of getBuildString; change the two
   // together.
   return false;
}

CONSOLE_FUNCTION(getVersionNumber, S32, 1, 1,
                 "() Use the getVersionNumber function to get the version number of the currently executing "
                 "engine.\n@return Returns an integer representing the engine's version number.\n@sa "
                 "getBuildString, getCompileTimeString, getVersionString, isDebugBuild")
{
   // The same number is handed to the server query code by NetworkSubsystems and DemoNetInterface,
   // so changing it affects more than what scripts see.
   return getAppVersionNumber();
}

CONSOLE_FUNCTION(getVersionString, const char*, 1, 1,
                 "() Use the getVersionString function to get the version name and number for the currently "
                 "executing engine.\n@return Returns a string containing a name and an integer representing the "
                 "engine's version type and version number.\n@sa getBuildString, getCompileTimeString, "
                 "getVersionNumber, isDebugBuild")
{
   // The text is a string literal that lives as long as the program, so it needs no console return
   // buffer, unlike getLocalTime.
   return getAppVersionString();
}

CONSOLE_FUNCTION(getCompileTimeString, const char*, 1, 1,
                 "() Use the getCompileTimeString function to determine when the currently running engine was "
                 "built.\n@return Returns a string containing \"Month Day Year at Hour:Minute:Second\" showing "
                 "when this executable was built.\n@sa getBuildString, getVersionNumber, getVersionString, "
                 "isDebugBuild")
{
   return "Jan 19 2009 at 14:33:21";
}

CONSOLE_FUNCTION(getBuildString, const char*, 1, 1,
                 "() Use the getBuildString function to determine if this build is a \"Debug\" release, or a "
                 "\"Release\" build.\n@return Returns a string, either \"Debug\" for a debug build, or \"Release\" "
                 "for a release build.\n@sa getCompileTimeString, getVersionNumber, getVersionString, isDebugBuild")
{
   return "Release";
}

CONSOLE_FUNCTION_GROUP_END(CompileInformation);

CONSOLE_FUNCTION_GROUP_BEGIN(InputManagement, "Functions that let you deal with input from scripts");

CONSOLE_FUNCTION(deactivateDirectInput, void, 1, 1,
                 "() Use the deactivateDirectInput function to de-activate polling of direct input devices "
                 "(keyboard, mouse, joystick, et cetera).")
{
   // Only an active input system is deactivated, so repeated calls do nothing more. Input stays
   // enabled, whereas deactivateGameWindow also disables it.
   if (Input::isActive())
      Input::deactivate();
}

CONSOLE_FUNCTION(activateDirectInput, void, 1, 1,
                 "() Use the activateDirectInput function to activate polling of direct input devices (keyboard, "
                 "mouse, joystick, et cetera).")
{
   // The counterpart of deactivateDirectInput. It does not enable input first, as
   // reactivateGameWindow does when the window returns to the front.
   if (!Input::isActive())
      Input::activate();
}

CONSOLE_FUNCTION_GROUP_END(InputManagement);

/*
 * Copies console output lines into log files, one file for each logger object. One listener,
 * installed once for the class, receives the lines and passes them to the loggers in a shared list
 * whose level admits them. attach() opens the file and joins the list; detach() closes the file
 * and leaves it, so a listed logger has had its file opened.
 */
#include "sim/consoleLogger.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CONOBJECT(ConsoleLogger);

namespace
{
// Not owned. The destructor detaches so that no pointer to a deleted logger stays here.
std::vector<ConsoleLogger*> gActiveLoggers;
bool gListenerInstalled = false;

const FieldEnumTable::Entry gLevelEntries[] = {
   {ConsoleLogger::Normal, "normal"},
   {ConsoleLogger::Warning, "warning"},
   {ConsoleLogger::Error, "error"},
};
// The count must match the entries above.
const FieldEnumTable gLevelTable = {3, gLevelEntries};
} // namespace

void ConsoleLogger::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Logging");
   addField("level", TypeEnum, Offset(mLevel, ConsoleLogger), 1, &gLevelTable);
   endFieldGroup("Logging");
}

ConsoleLogger::~ConsoleLogger()
{
   detach();
   mStream.close();
}

void ConsoleLogger::onRemove()
{
   detach();
   mStream.close();
   Parent::onRemove();
}

bool ConsoleLogger::initialize()
{
   if (!gListenerInstalled)
   {
      Con::addOutputListener(&ConsoleLogger::logListener);
      gListenerInstalled = true;
   }
   return true;
}

bool ConsoleLogger::processArguments(S32 argc, const char** argv)
{
   if (argc == 0)
      return false;
   // The flag is read only when exactly two arguments are given; with a name alone the file opens
   // in Write mode.
   mAppend = argc == 2 && Str::toBool(argv[1]);
   mFileName = StringTable->insert(argv[0]);
   initialize();
   // A failed open is not passed on: the object is still created, detached, and attach() can be
   // called again later.
   attach();
   return true;
}

bool ConsoleLogger::attach()
{
   if (!mFileName || !*mFileName)
   {
      Con::error("ConsoleLogger failed to attach: no filename supplied.");
      return false;
   }
   if (!initialize())
   {
      Con::error("ConsoleLogger failed to initalize.");
      return false;
   }
   // A second entry in the list would write each line twice. This case returns false without a
   // message.
   if (mAttached)
      return false;

   // A file that cannot be opened is reported and leaves the logger detached, instead of a logger
   // that claims to log while every line is lost.
   if (!mStream.open(mFileName, mAppend ? FileStream::WriteAppend : FileStream::Write))
   {
      Con::error("ConsoleLogger::attach - Unable to open the log file \"%s\"", mFileName);
      return false;
   }
   if (mAppend)
      mStream.setPosition(mStream.getStreamSize());
   gActiveLoggers.push_back(this);
   mAttached = true;
   return true;
}

bool ConsoleLogger::detach()
{
   if (!mAttached)
      return false;
   mStream.close();
   auto it = std::find(gActiveLoggers.begin(), gActiveLoggers.end(), this);
   if (it != gActiveLoggers.end())
      gActiveLoggers.erase(it);
   mAttached = false;
   return true;
}

void ConsoleLogger::log(const char* text)
{
   if (!gListenerInstalled)
   {
      Con::error("I don't know how this happened, but log called on this without it being initialized");
      return;
   }
   mStream.writeLine(text);
}

// With mLevel at Warning (1), a line of level 0 fails 1 <= 0 and is skipped, while lines of level
// 1 and 2 are written.
void ConsoleLogger::logListener(U32 level, const char* text)
{
   // A copy: a logger's line could print, and printing must not change the list being walked.
   const std::vector<ConsoleLogger*> loggers = gActiveLoggers;
   for (ConsoleLogger* logger : loggers)
      if (U32(logger->mLevel) <= level)
         logger->log(text);
}

CONSOLE_METHOD(ConsoleLogger, attach, bool, 2, 2,
               "() Attaches this object to the console and begins logging\n@return Returns true on success, and "
               "false on failure.")
{
   return object->attach();
}

CONSOLE_METHOD(ConsoleLogger, detach, bool, 2, 2,
               "() Detaches this object from the console and stops logging\n@return Returns true on success, and "
               "false on failure.")
{
   return object->detach();
}

#pragma once
// ConsoleLogger: writes every printed console line of at least a chosen level into a file of its own.
//
//   new ConsoleLogger(Log, "game.log", true);   // file name, append flag (optional)
//   Log.level = "warning";                       // "normal", "warning" or "error"

#include "sim/simBase.h"
#include "core/fileStream.h"

class ConsoleLogger : public SimObject
{
   typedef SimObject Parent;

public:
   enum Level : S32
   {
      Normal = 0,
      Warning = 1,
      Error = 2,
   };

   ConsoleLogger() = default;
   ~ConsoleLogger() override;
   /// The log stops and its file closes when the object is removed.
   void onRemove() override;
   DECLARE_CONOBJECT(ConsoleLogger);
   static void registerPersistentFields();

   /// (file name, optional append flag); without a file name the object cannot be created.
   bool processArguments(S32 argc, const char** argv) override;

   /// Opens the file and starts logging. False (with an error) without a file name, when already
   /// attached, or when the file cannot be opened; the logger then stays detached.
   bool attach();
   bool detach();
   bool isAttached() const { return mAttached; }
   S32 getLevel() const { return mLevel; }

private:
   static void logListener(U32 level, const char* text);
   static bool initialize();
   void log(const char* text);

   bool mAttached = false;
   FileStream mStream;
   bool mAppend = false;
   const char* mFileName = nullptr;
   S32 mLevel = Normal;
};

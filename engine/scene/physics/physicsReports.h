#pragma once
// Where the physics' warnings go and where its contact-history settings come from. The physics
// knows neither the console nor the script: the scene-object layer above installs a reporter
// that writes warnings to the console and reads the settings from the preferences. Without one,
// warnings are dropped and the settings keep their defaults.

#include "platform/types.h"

class z2dPhysicsReporter
{
public:
   virtual void warn(const char* message) = 0;
   /// Contacts a body's history keeps at most (below one: one).
   virtual S32 getContactHistoryLimit() = 0;
   /// The length of the arrows the contact history draws.
   virtual F32 getContactHistoryArrowLength() = 0;
   /// Whether the history records solved collisions only.
   virtual bool getContactHistorySolvedOnly() = 0;

   /// The reporter in force, or null.
   static z2dPhysicsReporter* get() { return sInstalled; }
   static void install(z2dPhysicsReporter* reporter) { sInstalled = reporter; }

protected:
   ~z2dPhysicsReporter() = default;

private:
   static inline z2dPhysicsReporter* sInstalled = nullptr;
};

namespace z2dPhysicsReports
{
   /// A warning in printf form, handed to the reporter.
   void warn(const char* format, ...);
   S32 contactHistoryLimit();
   F32 contactHistoryArrowLength();
   bool contactHistorySolvedOnly();
}

/*
 * Forwards warnings and settings queries to the reporter, fetched anew on each call, so installing
 * or removing one takes effect at the next call.
 */
#include "scene/physics/physicsReports.h"

#include <cstdarg>
#include <cstdio>

namespace z2dPhysicsReports
{
   void warn(const char* format, ...)
   {
      z2dPhysicsReporter* reporter = z2dPhysicsReporter::get();
      if (!reporter)
         return;
      // Longer text is cut to 511 characters plus the terminator.
      char message[512];
      va_list args;
      va_start(args, format);
      std::vsnprintf(message, sizeof(message), format, args);
      va_end(args);
      // The text lives on this stack frame, so a reporter that keeps it must copy it.
      reporter->warn(message);
   }

   S32 contactHistoryLimit()
   {
      z2dPhysicsReporter* reporter = z2dPhysicsReporter::get();
      // The reporter's value passes through unclamped, even below one.
      return reporter ? reporter->getContactHistoryLimit() : 1;
   }

   F32 contactHistoryArrowLength()
   {
      z2dPhysicsReporter* reporter = z2dPhysicsReporter::get();
      return reporter ? reporter->getContactHistoryArrowLength() : 5.0f;
   }

   bool contactHistorySolvedOnly()
   {
      z2dPhysicsReporter* reporter = z2dPhysicsReporter::get();
      return reporter ? reporter->getContactHistorySolvedOnly() : true;
   }
}

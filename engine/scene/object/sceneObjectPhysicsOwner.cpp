// The scene object as the owner of its physics: the body's notifications become script callbacks
// here, and the physics' warnings and contact-history settings reach the console through the
// reporter installed below.

#include "scene/object/sceneObject.h"
#include "scene/physics/physicsReports.h"

#include "console/console.h"
#include "sim/checkedObjectPtr.h"

namespace
{
   class ConsolePhysicsReporter final : public z2dPhysicsReporter
   {
   public:
      void warn(const char* message) override { Con::warn("%s", message); }
      S32 getContactHistoryLimit() override { return Con::getIntVariable("$pref::Z2D::contactHistoryMax", 1); }
      F32 getContactHistoryArrowLength() override
      {
         return Con::getFloatVariable("$pref::Z2D::contactHistoryArrowLength", 5.0f);
      }
      bool getContactHistorySolvedOnly() override
      {
         return Con::getBoolVariable("$pref::Z2D::contactHistorySolvedOnly", true);
      }
   };

   ConsolePhysicsReporter gConsoleReporter;
   // Installed as the program starts: bodies warn before any scene object exists (a body a test or
   // a pick makes on its own).
   [[maybe_unused]] const bool gInstalled = (z2dPhysicsReporter::install(&gConsoleReporter), true);
}

const char* z2dSceneObject::getPhysicsOwnerName() const
{
   return getIdString();
}

void z2dSceneObject::onPositionTargetReached()
{
   Con::executeArgs(this, 1, "onPositionTarget");
}

bool z2dSceneObject::onRotationTargetReached()
{
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 1, "onRotationTarget");
   return self.isAlive();
}

// The trigger's "2DTR" stream (version 3: its three callback flags after the scene object's
// stream) and its copy.

#include "scene/kinds/trigger.h"

namespace
{
   const z2dStreamClass kTriggerStream{"z2dTrigger", z2dTrigger::StreamHeaderId};

   bool readVersion3(z2dTrigger& trigger, z2dStreamReader& in, const z2dStreamContext&)
   {
      // Read into locals first, so a failed read leaves the trigger's switches as they were.
      bool enter = false, stay = false, leave = false;
      if (!in.read(enter).read(stay).read(leave).ok())
         return false;
      trigger.setEnterCallback(enter);
      trigger.setStayCallback(stay);
      trigger.setLeaveCallback(leave);
      return true;
   }

   bool writeVersion3(z2dTrigger& trigger, z2dStreamWriter& out, U32, U32)
   {
      // The order enter, stay, leave has to match readVersion3, as the three flags carry no names
      // in the stream.
      return out.write(trigger.getEnterCallback()).write(trigger.getStayCallback()).write(trigger.getLeaveCallback()).ok();
   }

   const z2dStreamVersion<z2dTrigger> kTriggerVersions[] = {{3, false, readVersion3, writeVersion3}};
}

bool z2dTrigger::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   // The scene object's part comes first in the stream, as saveStream writes it, so it must be
   // read before the flags.
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kTriggerStream, kTriggerVersions, stream, {graph, &loaded, isCopy});
}

bool z2dTrigger::saveStream(Stream& stream, U32 key, U32 serial)
{
   // A key that cannot be claimed writes nothing and still counts as success, so the caller
   // carries on with its save.
   if (!mTriggerStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kTriggerStream, kTriggerVersions, stream, key, serial);
}

void z2dTrigger::copyTo(SimObject* target)
{
   if (!copySceneObjectTo(target))
      return;
   // A target that is a scene object but not a trigger keeps what the scene object's copy gave it
   // and gets no flags.
   if (z2dTrigger* trigger = dynamic_cast<z2dTrigger*>(target))
   {
      trigger->setEnterCallback(mEnterCallback);
      trigger->setStayCallback(mStayCallback);
      trigger->setLeaveCallback(mLeaveCallback);
   }
}

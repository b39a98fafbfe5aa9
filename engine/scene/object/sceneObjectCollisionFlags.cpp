// Whether and with what a scene object collides: the send and receive flags checked against the
// kind's capability, the physics flags, the group and layer masks, the callback and suppress
// switches, and the look-ahead queries, with their script methods.
#include "scene/object/sceneObject.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>
#include <string>

// Stores false when sending is not allowed, so a refused request also clears a flag that was on.
// Switching the flag off needs no permission and gives no warning.
void z2dSceneObject::setCollisionActiveSend(bool send)
{
   if (send && !mCollisionSendAllowed)
   {
      Con::warn("z2dSceneObject::setCollisionActive() - Send collision not allowed for this object! (%d).", S32(getId()));
      send = false;
   }
   mCollisionActiveSend = send;
}

void z2dSceneObject::setCollisionActiveReceive(bool receive)
{
   // Receiving has a permission of its own, so an object may be allowed one side and refused the
   // other.
   if (receive && !mCollisionReceiveAllowed)
   {
      Con::warn("z2dSceneObject::setCollisionActive() - Receive collision not allowed for this object! (%d).",
                S32(getId()));
      receive = false;
   }
   mCollisionActiveReceive = receive;
}

void z2dSceneObject::setCollisionActive(bool send, bool receive)
{
   // Going through the two checked setters lets one side be refused while the other takes effect:
   // where receiving is not allowed, (true, true) stores send true and receive false.
   setCollisionActiveSend(send);
   setCollisionActiveReceive(receive);
}

// Unlike the active flags these are stored without a permission check. Both are written together,
// so a caller changing one must pass the current value of the other.
void z2dSceneObject::setCollisionPhysics(bool send, bool receive)
{
   mCollisionPhysicsSend = send;
   mCollisionPhysicsReceive = receive;
}

void z2dSceneObject::setCollisionMasks(U32 groups, U32 layers)
{
   // Replaces both masks whole. A caller that wants to add bits must first combine them with the
   // current masks, as setCollisionAgainst does.
   mCollisionGroups = groups;
   mCollisionLayers = layers;
}

namespace
{
   const char* flagPair(bool first, bool second)
   {
      char* buffer = Con::allocReturnBuffer(8);
      std::snprintf(buffer, 8, "%d %d", first ? 1 : 0, second ? 1 : 0);
      return buffer;
   }

   /// The mask of the numbers: the first argument's words when it is the only one, else one
   /// number per argument. A number outside 0-31 is reported with message and skipped.
   U32 readBitList(S32 argc, const char** argv, const char* message)
   {
      // Bits are gathered by OR from zero, so order and repeats do not matter: "0 3 5" gives 1 + 8
      // + 32 = 41. If each number is skipped the result is 0, which selects nothing.
      U32 mask = 0;
      const auto take = [&](const char* text) {
         const S32 bit = Str::toInt(text);
         // The range is checked before the shift, because shifting a 32-bit value by a negative
         // amount or by 32 or more is undefined. The caller's message must hold one %d for the
         // number.
         if (bit < 0 || bit > 31)
            Con::warn(message, bit);
         else
            mask |= 1u << U32(bit);
      };
      // The script methods that call this allow argc up to 34, which leaves room for 32 separate
      // numbers, one for each bit.
      if (argc == 3)
      {
         const U32 words = getWordElementCount(argv[2]);
         for (U32 i = 0; i < words; ++i)
            take(getWordElement(argv[2], i).c_str());
      }
      else
      {
         for (S32 i = 2; i < argc; ++i)
            take(argv[i]);
      }
      return mask;
   }

   /// The set bits' numbers, ascending, separated by single blanks.
   const char* bitList(U32 mask)
   {
      // All 32 numbers take 54 digits and 31 blanks, 86 bytes with the terminator, so 128 suffice
      // and 128 - length cannot wrap around.
      char* buffer = Con::allocReturnBuffer(128);
      U32 length = 0;
      buffer[0] = '\0';
      // length is 0 until the first number is written, which picks the format without a leading
      // blank. Mask 41 gives "0 3 5", which readBitList turns back into 41; mask 0 leaves the text
      // empty.
      for (U32 bit = 0; bit < 32; ++bit)
         if (mask & (1u << bit))
            length += U32(std::snprintf(buffer + length, 128 - length, length ? " %u" : "%u", bit));
      return buffer;
   }
}

CONSOLE_METHOD(z2dSceneObject, setCollisionActive, void, 4, 4, "(send, receive) - Sets both collision flags.")
{
   object->setCollisionActive(Str::toBool(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(z2dSceneObject, setCollisionActiveSend, void, 3, 3, "(send) - Whether the object looks for collisions.")
{
   object->setCollisionActiveSend(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, setCollisionActiveReceive, void, 3, 3, "(receive) - Whether others can collide with it.")
{
   object->setCollisionActiveReceive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionActiveSend, bool, 2, 2, "() - Whether the object sends collisions.")
{
   return object->getCollisionActiveSend();
}

CONSOLE_METHOD(z2dSceneObject, getCollisionActiveReceive, bool, 2, 2, "() - Whether the object receives collisions.")
{
   return object->getCollisionActiveReceive();
}

CONSOLE_METHOD(z2dSceneObject, getCollisionActive, const char*, 2, 2, "() - Returns send and receive.")
{
   return flagPair(object->getCollisionActiveSend(), object->getCollisionActiveReceive());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionPhysics, void, 4, 4, "(send, receive) - Sets both physical-response flags.")
{
   object->setCollisionPhysics(Str::toBool(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(z2dSceneObject, setCollisionPhysicsSend, void, 3, 3, "(send) - Sets the sending side's physical response.")
{
   // The receiving flag is read and passed back unchanged, since setCollisionPhysics writes both.
   object->setCollisionPhysics(Str::toBool(argv[2]), object->getCollisionPhysicsReceive());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionPhysicsReceive, void, 3, 3, "(receive) - Sets the receiving side's physical response.")
{
   object->setCollisionPhysics(object->getCollisionPhysicsSend(), Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPhysicsSend, bool, 2, 2, "() - Whether the sending side responds.")
{
   return object->getCollisionPhysicsSend();
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPhysicsReceive, bool, 2, 2, "() - Whether the receiving side responds.")
{
   return object->getCollisionPhysicsReceive();
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPhysics, const char*, 2, 2, "() - Returns both physical-response flags.")
{
   return flagPair(object->getCollisionPhysicsSend(), object->getCollisionPhysicsReceive());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionMasks, void, 3, 4, "(groupMask, [layerMask]) - Sets the masks; all layers by default.")
{
   const U32 groups = U32(Str::toInt(argv[2]));
   // A left-out layer mask selects all 32 layers; the former layer mask is not kept.
   const U32 layers = argc > 3 ? U32(Str::toInt(argv[3])) : 0xFFFFFFFFu;
   object->setCollisionMasks(groups, layers);
}

CONSOLE_METHOD(z2dSceneObject, getCollisionMasks, const char*, 2, 2, "() - Returns the group and layer masks.")
{
   char* buffer = Con::allocReturnBuffer(32);
   // The masks are printed as signed numbers, so one with all 32 bits set reads -1; converting -1
   // back to U32 gives the same bits.
   std::snprintf(buffer, 32, "%d %d", S32(object->getCollisionGroupMask()), S32(object->getCollisionLayerMask()));
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setCollisionAgainst, void, 3, 4,
               "(object, [clearMasks]) - Collides with the other object's group and layer.")
{
   z2dSceneObject* other = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!other)
   {
      Con::warn("z2dSceneObject::setCollisionAgainst() - Couldn't find/Invalid object '%s'.", argv[2]);
      return;
   }
   const bool clearMasks = argc > 3 && Str::toBool(argv[3]);
   // The change is one-sided: the other object's own masks are not altered. Without clearMasks its
   // bits are added, so group mask 2 and an object in group 3, mask 8, give 10; with it the former
   // bits are dropped. The bits are taken at the time of the call, so a later change of the
   // other's group or layer is not followed.
   if (clearMasks)
      object->setCollisionMasks(other->getGraphGroupMask(), other->getLayerMask());
   else
      object->setCollisionMasks(object->getCollisionGroupMask() | other->getGraphGroupMask(),
                                object->getCollisionLayerMask() | other->getLayerMask());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionGroups, void, 3, 34, "(\"g1 g2 ...\") or (g1, g2, ...) - The groups collided with.")
{
   object->setCollisionGroupMask(readBitList(argc, argv, "z2dSceneObject::setCollisionGroups() - Invalid group specified (%d); skipped!"));
}

CONSOLE_METHOD(z2dSceneObject, setCollisionLayers, void, 3, 34, "(\"l1 l2 ...\") or (l1, l2, ...) - The layers collided with.")
{
   object->setCollisionLayerMask(readBitList(argc, argv, "z2dSceneObject::setCollisionLayers() - Invalid layer specified (%d); skipped!"));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionGroups, const char*, 2, 2, "() - The groups collided with, ascending.")
{
   return bitList(object->getCollisionGroupMask());
}

CONSOLE_METHOD(z2dSceneObject, getCollisionLayers, const char*, 2, 2, "() - The layers collided with, ascending.")
{
   return bitList(object->getCollisionLayerMask());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionCallback, void, 3, 3, "(on) - Raises onCollision.")
{
   object->setCollisionCallback(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionCallback, bool, 2, 2, "() - Whether onCollision is raised.")
{
   return object->getCollisionCallback();
}

CONSOLE_METHOD(z2dSceneObject, setCollisionSuppress, void, 3, 3, "(on) - Turns sending and receiving off, keeping the flags.")
{
   object->setCollisionSuppress(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionSuppress, bool, 2, 2, "() - Whether collisions are suppressed.")
{
   return object->getCollisionSuppress();
}

CONSOLE_METHOD(z2dSceneObject, castCollision, const char*, 3, 3,
               "(elapsed) - The first collision ahead: id, time, position at that time, normal; empty when none.")
{
   z2dCollisionStatus status;
   if (!object->getSceneGraph() || !object->castCollision(Str::toFloat(argv[2]), status))
      return "";
   // A hit without physics, or whose owner yields no scene object, is still returned, with 0 in
   // place of the id.
   const z2dPhysicsOwner* owner = status.destinationPhysics ? status.destinationPhysics->getOwner() : nullptr;
   const z2dSceneObject* other = z2dSceneObject::fromOwner(owner);
   const z2dPhysics& physics = object->getPhysics();
   Point2F position = physics.getPosition();
   // Moves the position in a straight line to the moment of the hit: from (10, 0) at velocity (4,
   // 0) with time 0.5 it becomes (12, 0). For a time of 0 or less the current position is
   // reported.
   if (status.time > 0.0f)
      position += physics.getGrossLinearVelocity() * status.time;
   // A float printed with %f takes at most 47 characters, so five of them, an id of up to 11, five
   // blanks and the terminator come to 252 bytes.
   char* buffer = Con::allocReturnBuffer(320);
   std::snprintf(buffer, 320, "%d %f %f %f %f %f", other ? S32(other->getId()) : 0, status.time, position.x,
                 position.y, status.normal.x, status.normal.y);
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, castCollisionList, const char*, 3, 3,
               "(elapsed) - The ids of the objects ahead, by collision time; empty when none.")
{
   constexpr U32 MaxText = 4096;
   if (!object->getSceneGraph() || !object->castCollisionList(Str::toFloat(argv[2])))
      return "";
   // A reference to the object's own list, not a copy, so clearing it below empties what the cast
   // left in the object.
   Vector<z2dCollisionStatus>& list = object->getCollisionStatusList();
   std::string text;
   for (const z2dCollisionStatus& status : list)
   {
      const z2dPhysicsOwner* owner = status.destinationPhysics ? status.destinationPhysics->getOwner() : nullptr;
      const z2dSceneObject* other = z2dSceneObject::fromOwner(owner);
      char id[16];
      std::snprintf(id, sizeof(id), "%d ", other ? S32(other->getId()) : 0);
      // Testing before the append ends the text on a whole id and keeps it, terminator included,
      // within 4096 bytes. The ids gathered so far are still returned.
      if (text.size() + std::strlen(id) >= MaxText)
      {
         Con::warn("z2dSceneObject::castCollisionList() - Too many collisions to return to scripts!");
         break;
      }
      text += id;
   }
   // Reached after the early stop as well, so the statuses of this cast do not stay behind in the
   // object.
   list.clear();
   // Allocated once the length is known, with one byte more for the terminator that the copy
   // includes. Each id brings its own blank, the last one too: ids 12 and 7 give "12 7 ".
   char* buffer = Con::allocReturnBuffer(U32(text.size()) + 1);
   std::memcpy(buffer, text.c_str(), text.size() + 1);
   return buffer;
}

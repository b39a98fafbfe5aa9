/*
 * Gathers state changes on the server side and passes them to the ghosts of each object, and
 * carries whole objects to clients as events. A changed object joins one process-wide linked list
 * and collects its bits there; collectDirtyMasks later empties that list and merges the bits into
 * the update mask of each ghost, so several changes between two collections cost one entry.
 * Removing an object detaches its ghosts and takes it off the list. GhostAlwaysObjectEvent looks
 * its object up by id when packing, rebuilds it when unpacking and hands it to the connection when
 * processed. The script methods at the end force scope and translate between ghost indices and
 * object ids.
 */
#include "net/netObject.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/netConnection.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <cstdio>
#include <cstdlib>

IMPLEMENT_CO_NETOBJECT_V1(NetObject);
IMPLEMENT_CO_SERVEREVENT_V1(GhostAlwaysObjectEvent);

namespace
{
   /// The objects with bits waiting for collectDirtyMasks, newest first.
   NetObject* gDirtyList = nullptr;
}

NetObject::~NetObject()
{
   // The dirty list holds raw pointers and markDirty doesn't check for registration, so an object
   // that never went through onRemove can still be linked here.
   unlinkDirty();
   // An object deleted without ever being removed (never registered) still has no ghosts: only
   // registered objects are put in scope.
}

bool NetObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Now that it has an id it can join "GhostAlwaysSet".
   if (mNetFlags & ScopeAlways)
      setScopeAlways();
   return true;
}

void NetObject::onRemove()
{
   // The loop relies on detachObject taking the reference off the front of this list; otherwise it
   // would not end.
   while (mFirstObjectRef)
      mFirstObjectRef->connection->detachObject(mFirstObjectRef);
   unlinkDirty();
   if (isGhost())
      if (NetConnection* connection = dynamic_cast<NetConnection*>(getGroup()))
         connection->forgetGhost(this);
   Parent::onRemove();
}

F32 NetObject::getUpdatePriority(U32 updateMask, S32 skippedSends)
{
   (void)updateMask;
   // Priority grows with waiting alone: 10 skipped sends give 1.0. The mask plays no part unless a
   // subclass overrides this.
   return F32(skippedSends) * 0.1f;
}

U32 NetObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   (void)connection;
   (void)mask;
   (void)stream;
   // Nothing is written and no bits are left over, which matches the base unpackUpdate reading
   // nothing. An override of one needs a matching override of the other.
   return 0;
}

void NetObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   (void)stream;
}

GhostInfo* NetObject::findGhost(const NetConnection* connection) const
{
   for (GhostInfo* walk = mFirstObjectRef; walk; walk = walk->nextObjectRef)
      if (walk->connection == connection)
         return walk;
   return nullptr;
}

// ---- dirty state ---------------------------------------------------------------------------------

void NetObject::markDirty(U32 mask)
{
   // A non-zero mask is what marks an object as linked, so an empty one must not reach the linking
   // below.
   if (mask == 0)
      return;
   // Only the first bits link the object: markDirty(1) and then markDirty(4) leave one entry with
   // mask 5.
   if (mDirtyMask == 0)
   {
      mPrevDirtyList = nullptr;
      mNextDirtyList = gDirtyList;
      if (gDirtyList)
         gDirtyList->mPrevDirtyList = this;
      gDirtyList = this;
   }
   mDirtyMask |= mask;
}

void NetObject::unlinkDirty()
{
   // An unlinked object has no previous entry, so going on would set the list head to null and
   // lose everyone else's entries.
   if (mDirtyMask == 0)
      return;
   if (mPrevDirtyList)
      mPrevDirtyList->mNextDirtyList = mNextDirtyList;
   else
      gDirtyList = mNextDirtyList;
   if (mNextDirtyList)
      mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
   mPrevDirtyList = mNextDirtyList = nullptr;
   mDirtyMask = 0;
}

void NetObject::collectDirtyMasks()
{
   while (NetObject* object = gDirtyList)
   {
      // Copied first, because unlinkDirty clears it. Unlinking also moves the head on, which is
      // what ends the loop.
      const U32 mask = object->mDirtyMask;
      object->unlinkDirty();
      if (object->isDeleted())
         continue;
      for (GhostInfo* ghost = object->mFirstObjectRef; ghost; ghost = ghost->nextObjectRef)
      {
         // The connection is told only when a ghost goes from nothing to send to something. A
         // ghost at 0 receiving 5 is pushed; receiving 2 after that, it just becomes 7.
         if (ghost->updateMask == 0)
         {
            ghost->updateMask = mask;
            ghost->connection->ghostPushNonZero(ghost);
         }
         else
            ghost->updateMask |= mask;
      }
   }
}

// ---- scope ---------------------------------------------------------------------------------------

void NetObject::setScopeAlways()
{
   // Needs Ghostable set and IsGhost clear: flags 0x100 pass, while 0x102 and 0 are turned away.
   if ((mNetFlags & (Ghostable | IsGhost)) != Ghostable)
      return;
   // Set before the registration test, since this flag is how onAdd knows to call again.
   mNetFlags |= ScopeAlways;
   if (!isProperlyAdded())
      return; // onAdd comes back here
   if (SimSet* alwaysSet = Sim::getGhostAlwaysSet())
      alwaysSet->addObject(this);
   // Connections already in the client group get the object at once; members that are not a
   // NetConnection are skipped.
   if (SimGroup* clients = Sim::getClientGroup())
      for (U32 i = 0; i < clients->size(); i++)
         if (NetConnection* connection = dynamic_cast<NetConnection*>(clients->at(i)))
            connection->objectInScope(this);
}

CONSOLE_METHOD(NetObject, scopeToClient, void, 3, 3, "(NetConnection %client)")
{
   NetConnection* connection = nullptr;
   if (!Sim::findObject(argv[2], connection) || !connection)
   {
      Con::error("NetObject::scopeToClient: Couldn't find connection %s", argv[2]);
      return;
   }
   connection->setForcedScope(object, true);
}

CONSOLE_METHOD(NetObject, clearScopeToClient, void, 3, 3, "(NetConnection %client)")
{
   NetConnection* connection = nullptr;
   if (!Sim::findObject(argv[2], connection) || !connection)
   {
      Con::error("NetObject::clearScopeToClient: Couldn't find connection %s", argv[2]);
      return;
   }
   connection->setForcedScope(object, false);
}

CONSOLE_METHOD(NetObject, setScopeAlways, void, 2, 2, "()")
{
   object->setScopeAlways();
}

CONSOLE_METHOD(NetObject, getGhostID, S32, 2, 2, "()")
{
   return object->getNetIndex();
}

// ---- GhostAlwaysObjectEvent ----------------------------------------------------------------------

GhostAlwaysObjectEvent::GhostAlwaysObjectEvent(NetObject* object, U32 ghostIndex)
   : mObjectId(object ? object->getId() : 0), mGhostIndex(ghostIndex)
{
}

GhostAlwaysObjectEvent::~GhostAlwaysObjectEvent()
{
   delete mObject; // made here, never registered
}

void GhostAlwaysObjectEvent::pack(NetConnection* connection, BitStream* stream)
{
   // Packed anew each time it is sent: the object may have gone, or changed, meanwhile.
   NetObject* object = nullptr;
   // Holding an id rather than a pointer lets the object be deleted while the event waits; the
   // lookup then leaves null.
   Sim::findObject(mObjectId, object);
   if (object && object->isDeleted())
      object = nullptr;
   const U32 classGroup = connection->getNetClassGroup();
   // The index goes out even when the object is gone, so the client knows which place the
   // placeholder takes.
   stream->writeInt(S32(mGhostIndex), NetConnection::GhostIdBitSize);
   if (stream->writeFlag(object != nullptr))
   {
      AbstractClassRep::writeClassId(stream, U32(object->getClassRep()->getClassId(classGroup)),
                                     AbstractClassRep::NetClassTypeObject, classGroup);
      // All bits are asked for because the receiving ghost starts without any state.
      object->packUpdate(connection, 0xFFFFFFFF, stream);
   }
}

void GhostAlwaysObjectEvent::unpack(NetConnection* connection, BitStream* stream)
{
   // The reads below must keep the order and widths used in pack.
   const U32 classGroup = connection->getNetClassGroup();
   mGhostIndex = U32(stream->readInt(NetConnection::GhostIdBitSize));
   if (!stream->readFlag())
   {
      // The object went before the event was written: a placeholder keeps the index's place.
      mObject = new NetObject;
      return;
   }
   const S32 classId = AbstractClassRep::readClassId(stream, AbstractClassRep::NetClassTypeObject, classGroup);
   ConsoleObject* made = (stream->isValid() && classId >= 0)
                            ? ConsoleObject::createById(classGroup, AbstractClassRep::NetClassTypeObject, U32(classId))
                            : nullptr;
   // A valid class id may still name something other than a NetObject, so made is kept for
   // deletion in that case.
   mObject = dynamic_cast<NetObject*>(made);
   if (!mObject)
   {
      delete made;
      NetConnection::setLastError("Invalid packet.");
      return;
   }
   // Replaces whatever flags the constructor set, and does so before unpackUpdate, so the object
   // already counts as a ghost while reading. It also keeps setScopeAlways from acting on it.
   mObject->setNetFlags(NetObject::IsGhost);
   mObject->unpackUpdate(connection, stream);
}

void GhostAlwaysObjectEvent::process(NetConnection* connection)
{
   // The script callback may delete the connection; the watched pointer shows that afterwards,
   // where the raw one would dangle.
   WatchedObjectPtr<NetConnection> alive(connection);
   Con::executeFunctionArgs(1, "onGhostAlwaysObjectReceived");
   if (!alive.get() || !mObject)
      return; // the object dies with the event
   NetObject* object = mObject;
   // Ownership passes to the connection, so the pointer is cleared to keep the destructor from
   // deleting the object.
   mObject = nullptr;
   connection->addGhostAlwaysObject(object, mGhostIndex);
}

// ---- the connection's script methods -------------------------------------------------------------

namespace
{
   /// An index argument; text that is no number in range gives -1.
   S32 parseIndex(const char* text)
   {
      char* end = nullptr;
      // The wide type lets 3000000000 be seen as out of range instead of wrapping. Digits followed
      // by other text still count, so "12x" gives 12.
      const long long value = std::strtoll(text, &end, 10);
      if (end == text || value < 0 || value > 0x7FFFFFFF)
         return -1;
      return S32(value);
   }
}

CONSOLE_METHOD(NetConnection, resolveGhostID, S32, 3, 3, "( S32 ghostID )")
{
   NetObject* ghost = object->resolveGhost(parseIndex(argv[2]));
   return ghost ? S32(ghost->getId()) : 0;
}

CONSOLE_METHOD(NetConnection, resolveObjectFromGhostIndex, S32, 3, 3, "( S32 ghostIdx)")
{
   NetObject* server = object->resolveObjectFromGhostIndex(parseIndex(argv[2]));
   return server ? S32(server->getId()) : 0;
}

CONSOLE_METHOD(NetConnection, getGhostID, S32, 3, 3, "( S32 realID)")
{
   NetObject* target = nullptr;
   if (!Sim::findObject(argv[2], target) || !target)
   {
      Con::error("NetConnection::serverToGhostID - could not find specified object");
      return -1;
   }
   return object->getGhostIndex(target);
}

CONSOLE_METHOD(NetConnection, getGhostsActive, S32, 2, 2, "()")
{
   return S32(object->getGhostsActive());
}

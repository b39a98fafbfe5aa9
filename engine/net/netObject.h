#pragma once
// NetObject: an object a server mirrors onto its clients. The server-side object keeps, for every
// connection that ghosts it, a GhostInfo (netConnection.h's ghost arrays hold them); the client
// makes a ghost of the same class and feeds it the state the server packs. Subclasses name their
// state in bits of a mask: markDirty(bits) when it changes, packUpdate writes what the bits ask
// for, unpackUpdate reads it on the ghost.
//
// The objects of "GhostAlwaysSet" reach every client before anything else, as reliable events
// (GhostAlwaysObjectEvent below); every other object is ghosted while it is in scope of the
// connection (setScopeAlways, scopeToClient).

#include "net/netEvent.h"
#include "sim/simObject.h"

class BitStream;
class NetConnection;
class NetObject;
struct GhostInfo;

/// What a packet carried of one ghost: the state bits sent, and whether it created or deleted it.
struct GhostRef
{
   U32 mask = 0;
   U32 flags = 0;
   GhostInfo* ghost = nullptr;
   /// Next entry of the same packet.
   GhostRef* nextRef = nullptr;
   /// The next older entry of the same ghost.
   GhostRef* updateChain = nullptr;
};

/// One object's ghost on one connection (ghosting side).
struct GhostInfo
{
   enum Flags : U32
   {
      Scoped = 2,
      AlwaysScoped = 4,
      NotCreated = 8,
      Creating = 0x10,
      Kill = 0x20,
      Killing = 0x40,
      AlwaysPhase = 0x80,
      ForcedScope = 0x100,
   };

   NetObject* object = nullptr;
   U32 updateMask = 0;
   U32 skippedSends = 0;
   U32 flags = 0;
   F32 priority = 0.0f;
   /// The newest entry sent of this ghost; older ones follow through GhostRef::updateChain.
   GhostRef* updateChain = nullptr;
   /// The object's ghosts on the other connections.
   GhostInfo* nextObjectRef = nullptr;
   GhostInfo* prevObjectRef = nullptr;
   NetConnection* connection = nullptr;
   GhostInfo* nextLookupInfo = nullptr;
   /// Fixed: the record's place in the connection's block of records.
   U32 index = 0;
   /// Where it stands in the connection's ghost array (which zone it is in).
   U32 arrayIndex = 0;
};

class NetObject : public SimObject
{
   typedef SimObject Parent;
   friend class NetConnection;

public:
   enum NetFlags : U32
   {
      IsGhost = 2,
      ScopeAlways = 0x40,
      ScopeLocal = 0x80,
      Ghostable = 0x100,
   };

   NetObject() = default;
   ~NetObject() override;
   DECLARE_CONOBJECT(NetObject);

   bool onAdd() override;
   void onRemove() override;

   /// How urgent this ghost's update is against the others of the packet; higher goes first.
   virtual F32 getUpdatePriority(U32 updateMask, S32 skippedSends);
   /// Writes the state the mask's bits ask for; answers the bits still to send.
   virtual U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream);
   /// Reads what packUpdate wrote (on the ghost). A stream left invalid counts as a bad packet.
   virtual void unpackUpdate(NetConnection* connection, BitStream* stream);

   /// Queues mask's bits for every connection ghosting the object (collected before each send).
   void markDirty(U32 mask);
   /// Moves every dirty object's bits into the update masks of its ghosts.
   static void collectDirtyMasks();

   /// Ghosts the object to every client from now on (it joins "GhostAlwaysSet").
   void setScopeAlways();

   U32 getNetFlags() const { return mNetFlags; }
   void setNetFlags(U32 flags) { mNetFlags = flags; }
   bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
   /// On a ghost, its index on the connection; -1 elsewhere.
   S32 getNetIndex() const { return mNetIndex; }
   /// On a ghost of a local pair, the server's object it mirrors.
   NetObject* getServerObject() const { return mServerObject.get(); }
   /// The ghost of this object on that connection, or null.
   GhostInfo* findGhost(const NetConnection* connection) const;
   U32 getDirtyMask() const { return mDirtyMask; }

protected:
   void unlinkDirty();

   U32 mDirtyMask = 0;
   NetObject* mPrevDirtyList = nullptr;
   NetObject* mNextDirtyList = nullptr;
   WatchedObjectPtr<NetObject> mServerObject;
   U32 mNetFlags = 0;
   S32 mNetIndex = -1;
   GhostInfo* mFirstObjectRef = nullptr;
};

/// Carries one object of the ghost-always phase to a client: its index and its whole state, or a
/// placeholder when the object went away before the event was written.
class GhostAlwaysObjectEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   GhostAlwaysObjectEvent() = default;
   GhostAlwaysObjectEvent(NetObject* object, U32 ghostIndex);
   ~GhostAlwaysObjectEvent() override;
   DECLARE_CONOBJECT(GhostAlwaysObjectEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

private:
   SimObjectId mObjectId = 0;
   U32 mGhostIndex = 0;
   /// The client's new object until the connection takes it (deleted with an unprocessed event).
   NetObject* mObject = nullptr;
};

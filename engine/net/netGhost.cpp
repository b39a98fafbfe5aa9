// The connection's ghosting: on the server the ghost array of GhostInfo records, scoping, the ghost
// part of each data packet and what becomes of it; on the client the ghost slots and the ghost-always
// phase's waiting list.
//
// The ghost array keeps three zones so a packet only looks at ghosts with something to send:
// positions [0, zero) hold ghosts with a non-zero update mask, [zero, free) ghosts in use with
// nothing to send, [free, MaxGhostCount) free records. A move between zones swaps the ghost with
// the record at the boundary and moves the boundary by one.

#include "net/netConnection.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/blockPool.h"
#include "core/resManager.h"
#include "net/missingFileCollection.h"
#include "net/netObject.h"
#include "net/netStats.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
   BlockPool<GhostRef>& ghostRefPool()
   {
      static BlockPool<GhostRef> pool(512);
      return pool;
   }

   const char* const InvalidPacket = "Invalid packet.";

   /// Bits needed for value, at least 3 (the narrowest index width the ghost part has).
   U32 indexWidth(U32 largestIndex)
   {
      // The reader adds the 3 back, so the two sides must agree on it. An index up to 7 gives 3
      // bits, 8 gives 4 and 1023 gives 10. The test against 32 keeps the shift within the width of
      // the type.
      U32 width = 3;
      while (width < 32 && (largestIndex >> width) != 0)
         width++;
      return width;
   }
}

// ---- the arrays ----------------------------------------------------------------------------------

void NetConnection::setGhostFrom()
{
   // Calling it again keeps the ghosts in use. The arrays alone start nothing: objectInScope
   // refuses objects until activateGhosting sets mScoping.
   if (mGhostArray)
      return;
   mGhostArray = new GhostInfo*[MaxGhostCount];
   mGhostRecords = new GhostInfo[MaxGhostCount];
   mGhostLookupTable = new GhostInfo*[GhostLookupTableSize];
   // A record never moves and its index is the number sent to the client. mGhostArray holds
   // pointers in zone order, and mGhostArray[g->arrayIndex] == g must hold for each record after
   // any move.
   for (U32 i = 0; i < MaxGhostCount; i++)
   {
      mGhostRecords[i].index = i;
      mGhostRecords[i].arrayIndex = i;
      mGhostArray[i] = &mGhostRecords[i];
   }
   std::fill(mGhostLookupTable, mGhostLookupTable + GhostLookupTableSize, nullptr);
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

void NetConnection::setGhostTo()
{
   if (mLocalGhosts)
      return;
   mLocalGhosts = new NetObject*[MaxGhostCount];
   std::fill(mLocalGhosts, mLocalGhosts + MaxGhostCount, nullptr);
   mGhostsActive = 0;
}

void NetConnection::releaseGhostArrays()
{
   // Both clears need the arrays, so they come first. The pointers are then set to null because
   // other methods use them to tell which side of ghosting this connection has.
   clearGhostInfo();
   clearLocalGhosts();
   delete[] mGhostArray;
   delete[] mGhostRecords;
   delete[] mGhostLookupTable;
   delete[] mLocalGhosts;
   mGhostArray = nullptr;
   mGhostRecords = nullptr;
   mGhostLookupTable = nullptr;
   mLocalGhosts = nullptr;
}

// ---- zone moves ----------------------------------------------------------------------------------

void NetConnection::ghostPushNonZero(GhostInfo* ghost)
{
   // The ghost must lie in the middle zone, and the caller sets its mask. With the boundary at 2
   // and the ghost at 5, the record at 2 goes to 5, the ghost to 2, and the boundary becomes 3.
   const U32 position = ghost->arrayIndex;
   GhostInfo* other = mGhostArray[mGhostZeroUpdateIndex];
   mGhostArray[position] = other;
   other->arrayIndex = position;
   mGhostArray[mGhostZeroUpdateIndex] = ghost;
   ghost->arrayIndex = mGhostZeroUpdateIndex;
   mGhostZeroUpdateIndex++;
}

void NetConnection::ghostPushToZero(GhostInfo* ghost)
{
   // The ghost must lie in the first zone, and the caller clears its mask. The boundary moves down
   // first, so it names the last place of that zone: from 3 it becomes 2, and a ghost at 0 trades
   // places with the record at 2.
   mGhostZeroUpdateIndex--;
   const U32 position = ghost->arrayIndex;
   GhostInfo* other = mGhostArray[mGhostZeroUpdateIndex];
   mGhostArray[position] = other;
   other->arrayIndex = position;
   mGhostArray[mGhostZeroUpdateIndex] = ghost;
   ghost->arrayIndex = mGhostZeroUpdateIndex;
}

void NetConnection::ghostPushZeroToFree(GhostInfo* ghost)
{
   // Works only for a ghost in the middle zone. One with a non-zero mask has to pass through
   // ghostPushToZero first, or the swap would put a record with nothing to send into the first
   // zone.
   mGhostFreeIndex--;
   const U32 position = ghost->arrayIndex;
   GhostInfo* other = mGhostArray[mGhostFreeIndex];
   mGhostArray[position] = other;
   other->arrayIndex = position;
   mGhostArray[mGhostFreeIndex] = ghost;
   ghost->arrayIndex = mGhostFreeIndex;
}

void NetConnection::ghostPushFreeToZero(GhostInfo* ghost)
{
   // Takes a free record into the middle zone. objectInScope passes the first free one, which
   // swaps with itself and only moves the boundary.
   const U32 position = ghost->arrayIndex;
   GhostInfo* other = mGhostArray[mGhostFreeIndex];
   mGhostArray[position] = other;
   other->arrayIndex = position;
   mGhostArray[mGhostFreeIndex] = ghost;
   ghost->arrayIndex = mGhostFreeIndex;
   mGhostFreeIndex++;
}

// ---- scope ---------------------------------------------------------------------------------------

void NetConnection::objectInScope(NetObject* object)
{
   if (!mScoping || !mGhostArray || !object)
      return;
   // An object marked ScopeLocal is ghosted only over a connection that has its other end in this
   // process.
   if ((object->mNetFlags & NetObject::ScopeLocal) && !getRemoteConnection())
      return;
   if (GhostInfo* ghost = object->findGhost(this))
   {
      // An object that already has a ghost is only marked in scope again. A ghost being deleted
      // has been unlinked by detachObject, so its object gets a new record and a new index.
      ghost->flags |= GhostInfo::Scoped;
      return;
   }
   // With all records in use the object is left out without an error, so callers cannot assume a
   // ghost exists afterwards.
   if (mGhostFreeIndex == MaxGhostCount)
      return;

   GhostInfo* ghost = mGhostArray[mGhostFreeIndex];
   ghostPushFreeToZero(ghost);
   // All bits set means that the first update carries the whole state. The mask is set together
   // with the move to the first zone, which holds the ghosts with a non-zero mask.
   ghost->updateMask = 0xFFFFFFFF;
   ghostPushNonZero(ghost);
   ghost->flags = GhostInfo::NotCreated | GhostInfo::Scoped;
   if (object->mNetFlags & NetObject::ScopeAlways)
      ghost->flags |= GhostInfo::AlwaysScoped;
   ghost->object = object;
   ghost->updateChain = nullptr;
   ghost->skippedSends = 0;
   ghost->priority = 0.0f;
   ghost->connection = this;

   // The ghost joins two lists: the object's doubly linked one, which ties together its ghosts on
   // different connections, and this connection's lookup chain.
   ghost->prevObjectRef = nullptr;
   ghost->nextObjectRef = object->mFirstObjectRef;
   if (object->mFirstObjectRef)
      object->mFirstObjectRef->prevObjectRef = ghost;
   object->mFirstObjectRef = ghost;

   // Taking the bucket with a bit mask needs a table size that is a power of two. unlinkGhost
   // computes it again, so the object's id must not change while it is linked.
   const U32 bucket = object->getId() & (GhostLookupTableSize - 1);
   ghost->nextLookupInfo = mGhostLookupTable[bucket];
   mGhostLookupTable[bucket] = ghost;
}

void NetConnection::unlinkGhost(GhostInfo* ghost)
{
   NetObject* object = ghost->object;
   // A null object means already unlinked, so the call may be repeated: freeGhostInfo makes it for
   // ghosts that detachObject has handled before.
   if (!object)
      return;
   if (ghost->prevObjectRef)
      ghost->prevObjectRef->nextObjectRef = ghost->nextObjectRef;
   else
      object->mFirstObjectRef = ghost->nextObjectRef;
   if (ghost->nextObjectRef)
      ghost->nextObjectRef->prevObjectRef = ghost->prevObjectRef;
   ghost->prevObjectRef = ghost->nextObjectRef = nullptr;

   const U32 bucket = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo** link = &mGhostLookupTable[bucket]; *link; link = &(*link)->nextLookupInfo)
   {
      if (*link == ghost)
      {
         *link = ghost->nextLookupInfo;
         break;
      }
   }
   ghost->nextLookupInfo = nullptr;
   ghost->object = nullptr;
}

void NetConnection::detachObject(GhostInfo* ghost)
{
   // Already on its way out: detached once, it has no object to unlink any more.
   if (ghost->flags & (GhostInfo::Kill | GhostInfo::Killing))
      return;
   ghost->flags |= GhostInfo::Kill;
   // writeGhosts looks only at ghosts with a non-zero mask, so an idle ghost needs one for its
   // deletion to be sent. The bits no longer stand for any state, as the object is unlinked next.
   if (ghost->updateMask == 0)
   {
      ghost->updateMask = 0xFFFFFFFF;
      ghostPushNonZero(ghost);
   }
   unlinkGhost(ghost);
}

void NetConnection::freeGhostInfo(GhostInfo* ghost)
{
   // A ghost with updates pending crosses two boundaries, first to the middle zone and then to the
   // free one. The index can be given out again from here on.
   if (ghost->arrayIndex < mGhostZeroUpdateIndex)
   {
      ghost->updateMask = 0;
      ghostPushToZero(ghost);
   }
   ghostPushZeroToFree(ghost);
   unlinkGhost(ghost);
   // Entries of packets still out must not reach the record once it serves another object.
   for (GhostRef* ref = ghost->updateChain; ref; ref = ref->updateChain)
      ref->ghost = nullptr;
   ghost->updateChain = nullptr;
   ghost->flags = 0;
   ghost->skippedSends = 0;
}

void NetConnection::setForcedScope(NetObject* object, bool forced)
{
   if (!mGhostArray || !object)
      return;
   if (forced)
      objectInScope(object);
   // Looked up again because objectInScope may have refused the object. Dropping the force only
   // clears the flag; the ghost itself stays for now.
   if (GhostInfo* ghost = object->findGhost(this))
   {
      if (forced)
         ghost->flags |= GhostInfo::ForcedScope;
      else
         ghost->flags &= ~U32(GhostInfo::ForcedScope);
   }
}

S32 NetConnection::getGhostIndex(NetObject* object) const
{
   if (!object)
      return -1;
   // Without a ghost array this is the receiving side, where the object itself knows its index.
   if (!mGhostArray)
      return object->getNetIndex();
   GhostInfo* ghost = object->findGhost(this);
   if (!ghost)
      return -1;
   // The index is given out only when the client can be expected to hold the ghost: not before its
   // creation is confirmed, nor once its deletion has begun.
   if (ghost->flags & (GhostInfo::NotCreated | GhostInfo::Creating | GhostInfo::Kill | GhostInfo::Killing))
      return -1;
   return S32(ghost->index);
}

NetObject* NetConnection::resolveGhost(S32 ghostIndex) const
{
   if (!mLocalGhosts || ghostIndex < 0 || U32(ghostIndex) >= MaxGhostCount)
      return nullptr;
   return mLocalGhosts[ghostIndex];
}

NetObject* NetConnection::resolveObjectFromGhostIndex(S32 ghostIndex) const
{
   if (!mGhostRecords || ghostIndex < 0 || U32(ghostIndex) >= MaxGhostCount)
      return nullptr;
   const GhostInfo& ghost = mGhostRecords[ghostIndex];
   // Records at or past mGhostFreeIndex are free. A ghost being deleted is still in use but has
   // lost its object, so it gives null as well.
   return ghost.arrayIndex < mGhostFreeIndex ? ghost.object : nullptr;
}

// ---- starting and stopping -----------------------------------------------------------------------

void NetConnection::activateGhosting()
{
   if (!mGhostArray)
      return;
   // Laying the array out anew under ghosts in use would lose them: a second start restarts.
   if (mScoping || mGhostFreeIndex != 0)
      resetGhosting();

   // Each phase has its own number, which the client sends back when it is done, so an answer to
   // an earlier phase can be told apart.
   mGhostingSequence++;
   SimSet* alwaysSet = Sim::getGhostAlwaysSet();
   const U32 count = std::min<U32>(alwaysSet ? alwaysSet->size() : 0, MaxGhostCount);
   // The ghost-always objects take the top indices, the others the rest from 0 up.
   for (U32 i = 0; i < count; i++)
   {
      // With 3 such objects, positions 0 to 2 get records MaxGhostCount - 3 to MaxGhostCount - 1,
      // and position 3 gets record 0. The other ghosts thus start from small indices, which need
      // fewer bits in the ghost part.
      mGhostArray[i] = &mGhostRecords[MaxGhostCount - count + i];
      mGhostArray[i]->arrayIndex = i;
   }
   for (U32 i = count; i < MaxGhostCount; i++)
   {
      mGhostArray[i] = &mGhostRecords[i - count];
      mGhostArray[i]->arrayIndex = i;
   }
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;

   // Must be set before the loop, as objectInScope returns at once without it.
   mScoping = true;
   if (alwaysSet)
   {
      for (U32 i = 0; i < alwaysSet->size(); i++)
      {
         NetObject* object = dynamic_cast<NetObject*>(alwaysSet->at(i));
         if (object && (object->getNetFlags() & NetObject::Ghostable))
            objectInScope(object);
      }
   }

   sendConnectionMessage(GhostAlwaysStarting, mGhostingSequence, count);
   // These objects travel as events, so their masks are cleared and they no longer count as
   // uncreated; writeGhosts would otherwise create them a second time. Going down from the
   // boundary, each ghost swaps with itself. Changes made during the phase collect in the mask
   // until mGhosting is set.
   for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; i--)
   {
      GhostInfo* ghost = mGhostArray[i];
      ghost->updateMask = 0;
      ghostPushToZero(ghost);
      ghost->flags &= ~U32(GhostInfo::NotCreated);
      ghost->flags |= GhostInfo::AlwaysPhase;
      postNetEvent(new GhostAlwaysObjectEvent(ghost->object, ghost->index));
   }
   sendConnectionMessage(GhostAlwaysDone, mGhostingSequence, count);
}

void NetConnection::resetGhosting()
{
   if (!mGhostArray)
      return;
   mGhosting = false;
   mScoping = false;
   // The message carries the number of the phase being ended, and only then does the number move
   // on. If phase 4 is reset, the number becomes 5 and a late answer to 4 is ignored.
   sendConnectionMessage(EndGhosting, mGhostingSequence, 0);
   mGhostingSequence++;
   clearGhostInfo();
}

void NetConnection::clearGhostInfo()
{
   if (!mGhostArray)
      return;
   // The client drops every ghost: what packets still out carried needs no answer.
   for (PacketRecord* walk = mPacketRecordHead; walk; walk = walk->nextPacket)
      releaseRecordGhosts(walk);
   // Going down from the last used record, each one already sits at the boundary when it is freed,
   // so no record still to be visited is moved.
   for (S32 i = S32(mGhostFreeIndex) - 1; i >= 0; i--)
   {
      GhostInfo* ghost = mGhostArray[i];
      unlinkGhost(ghost);
      freeGhostInfo(ghost);
   }
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

void NetConnection::clearLocalGhosts()
{
   for (GhostSave& save : mGhostAlwaysSaveList)
      delete save.object; // never registered
   mGhostAlwaysSaveList.clear();
   if (!mLocalGhosts)
      return;
   for (U32 i = 0; i < MaxGhostCount; i++)
   {
      if (NetObject* ghost = mLocalGhosts[i])
      {
         // The slot is emptied before the object goes, so forgetGhost no longer finds it there and
         // leaves the count alone; the count is reset once at the end.
         mLocalGhosts[i] = nullptr;
         ghost->deleteObject();
      }
   }
   mGhostsActive = 0;
}

void NetConnection::forgetGhost(NetObject* ghost)
{
   const S32 index = ghost->getNetIndex();
   // The slot is compared with the object itself, since it may be empty or hold another ghost by
   // now. Without that test the count would drop twice for one ghost.
   if (mLocalGhosts && index >= 0 && U32(index) < MaxGhostCount && mLocalGhosts[index] == ghost)
   {
      mLocalGhosts[index] = nullptr;
      mGhostsActive--;
   }
}

// ---- writing the ghost part ----------------------------------------------------------------------

void NetConnection::writeGhosts(BitStream* stream, PacketRecord* record)
{
   // Without a ghost array not even the flag is written, and readGhosts likewise reads nothing
   // without ghost slots. The two ends must agree on the direction of ghosting, or the rest of the
   // packet is read out of step.
   if (!mGhostArray)
      return;
   if (!stream->writeFlag(mGhosting))
      return;

   const U32 keepScoped = GhostInfo::AlwaysScoped | GhostInfo::ForcedScope;
   for (U32 i = 0; i < mGhostZeroUpdateIndex; i++)
   {
      GhostInfo* ghost = mGhostArray[i];
      ghost->skippedSends++;
      if (!(ghost->flags & keepScoped))
         ghost->flags &= ~U32(GhostInfo::Scoped);
   }
   // Nothing else puts an object back in scope: a ghost with state to send that lost its scope is
   // deleted on the client. (Detaching only ever moves ghosts within this zone.)
   for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; i--)
      if (!(mGhostArray[i]->flags & GhostInfo::Scoped))
         detachObject(mGhostArray[i]);

   U32 largestIndex = 0;
   for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; i--)
   {
      GhostInfo* ghost = mGhostArray[i];
      if ((ghost->flags & GhostInfo::Kill) && (ghost->flags & GhostInfo::NotCreated))
      {
         // The client never had it. The record swapped into this place was looked at already.
         freeGhostInfo(ghost);
         continue;
      }
      largestIndex = std::max(largestIndex, ghost->index);
      // The order of these tests matters: a ghost marked Kill has no object any more and must not
      // reach getUpdatePriority. Deletions get a high fixed priority, while ghosts awaiting an
      // answer get none because the writing loop skips them.
      if (ghost->flags & (GhostInfo::Creating | GhostInfo::Killing))
         ghost->priority = 0.0f;
      else if (ghost->flags & GhostInfo::Kill)
         ghost->priority = 10000.0f;
      else
         ghost->priority = ghost->object->getUpdatePriority(ghost->updateMask, S32(ghost->skippedSends));
   }

   // Sorted upwards and written from the end, so the highest priority goes first. Ghosts that are
   // sent completely then swap only with places already done.
   std::sort(mGhostArray, mGhostArray + mGhostZeroUpdateIndex,
             [](const GhostInfo* a, const GhostInfo* b) { return a->priority < b->priority; });
   // The sort moved the pointers without the records knowing, so each position has to be restored
   // before the next zone move.
   for (U32 i = 0; i < mGhostZeroUpdateIndex; i++)
      mGhostArray[i]->arrayIndex = i;

   // One width serves the whole packet, taken from the largest index in the first zone, including
   // ghosts that end up not being written.
   const U32 width = indexWidth(largestIndex);
   stream->writeInt(S32(width - 3), GhostIndexWidthBits);

   // As the event part: no entry starts past the packet size, nor so late that a large update
   // could run off the end of the buffer.
   const U32 limitBytes = std::min<U32>(getCurrentRate().size, U32(BitStream::MaxPacketDataSize) - U32(MaxEventBytes));
   const S32 limitBits = S32(limitBytes * 8);
   const U32 classGroup = getNetClassGroup();

   // Ghosts that no longer fit keep their mask and their skippedSends count, which is passed to
   // getUpdatePriority for the next packet.
   for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0 && stream->getCurPos() < limitBits; i--)
   {
      // Ghosts leaving the zone swap with places already passed, so i stays right.
      GhostInfo* ghost = mGhostArray[i];
      // While a creation or deletion is unanswered nothing more is sent for the ghost, so no
      // update can reach the client ahead of its creation.
      if (ghost->flags & (GhostInfo::Creating | GhostInfo::Killing))
         continue;

      stream->writeFlag(true);
      stream->writeInt(S32(ghost->index), S32(width));

      // Notes what this packet carries for the ghost. The entry hangs in two lists: the record's,
      // for when the packet is reported, and the ghost's chain, with the newest packet first.
      GhostRef* ref = ghostRefPool().alloc();
      ref->mask = ghost->updateMask;
      ref->flags = 0;
      ref->ghost = ghost;
      ref->nextRef = record->ghosts;
      record->ghosts = ref;
      ref->updateChain = ghost->updateChain;
      ghost->updateChain = ref;

      if (ghost->flags & GhostInfo::Kill)
      {
         ghost->flags &= ~U32(GhostInfo::Kill);
         ghost->flags |= GhostInfo::Killing;
         // The deletion now waits only for its answer. ref->mask still holds the old non-zero
         // mask, which ghostsLost uses to bring the ghost back for another try.
         ghost->updateMask = 0;
         ghostPushToZero(ghost);
         ref->flags = GhostInfo::Killing;
         stream->writeFlag(true);
      }
      else
      {
         stream->writeFlag(false);
         // The class id goes only with the first update. The reader has no flag for this: it
         // expects one exactly when its slot for the index is empty.
         if (ghost->flags & GhostInfo::NotCreated)
         {
            AbstractClassRep::writeClassId(stream, U32(ghost->object->getClassRep()->getClassId(classGroup)),
                                           AbstractClassRep::NetClassTypeObject, classGroup);
            ghost->flags &= ~U32(GhostInfo::NotCreated);
            ghost->flags |= GhostInfo::Creating;
            ref->flags = GhostInfo::Creating;
         }
         // packUpdate returns the bits it could not send yet. If 0b111 was due and 0b100 comes
         // back, the entry notes 0b011 and the ghost stays in the first zone with 0b100.
         const U32 sent = ghost->updateMask;
         const U32 remaining = ghost->object->packUpdate(this, sent, stream);
         ghost->updateMask = remaining;
         if (remaining == 0)
            ghostPushToZero(ghost);
         ref->mask = sent & ~remaining;
      }
      ghost->skippedSends = 0;
   }
   stream->writeFlag(false);
}

// ---- what became of a packet ---------------------------------------------------------------------

void NetConnection::ghostsDelivered(PacketRecord* record)
{
   GhostRef* ref = record->ghosts;
   record->ghosts = nullptr;
   while (ref)
   {
      GhostRef* next = ref->nextRef;
      if (GhostInfo* ghost = ref->ghost)
      {
         // Older entries of this ghost were reported before this one: cutting here leaves only
         // the newer ones on the chain.
         GhostRef** link = &ghost->updateChain;
         while (*link && *link != ref)
            link = &(*link)->updateChain;
         *link = nullptr;
         if (ref->flags & GhostInfo::Creating)
            ghost->flags &= ~U32(GhostInfo::Creating);
         // Only a confirmed deletion frees the record, so its index cannot serve another object
         // while the client may still hold the old ghost.
         if (ref->flags & GhostInfo::Killing)
            freeGhostInfo(ghost);
      }
      ghostRefPool().free(ref);
      ref = next;
   }
}

void NetConnection::ghostsLost(PacketRecord* record)
{
   GhostRef* ref = record->ghosts;
   record->ghosts = nullptr;
   while (ref)
   {
      GhostRef* next = ref->nextRef;
      if (GhostInfo* ghost = ref->ghost)
      {
         // Bits a newer packet carries again need not be sent once more.
         U32 newerBits = 0;
         // The entries in front of this one belong to newer packets. If the lost packet carried
         // 0b0110 and a newer one 0b0010, only 0b0100 is sent again; should the newer one be lost
         // as well, its own entry brings back the rest.
         GhostRef** link = &ghost->updateChain;
         while (*link && *link != ref)
         {
            newerBits |= (*link)->mask;
            link = &(*link)->updateChain;
         }
         *link = nullptr;

         U32 resend = ref->mask & ~newerBits;
         if (ref->flags & GhostInfo::Killing)
         {
            // The deletion must be sent again. The mask may not stay zero, or the ghost would
            // remain outside the first zone and never be written.
            ghost->flags &= ~U32(GhostInfo::Killing);
            ghost->flags |= GhostInfo::Kill;
            if (resend == 0 && ghost->updateMask == 0)
               resend = 0xFFFFFFFF;
         }
         if (ref->flags & GhostInfo::Creating)
         {
            // Back to uncreated, so the next write includes the class id again. If the object left
            // meanwhile, the ghost also has Kill set and writeGhosts frees it without sending
            // anything.
            ghost->flags &= ~U32(GhostInfo::Creating);
            ghost->flags |= GhostInfo::NotCreated;
            if (resend == 0 && ghost->updateMask == 0)
               resend = 0xFFFFFFFF;
         }
         if (resend)
         {
            // A zero mask means the ghost lies in the middle zone and has to move; otherwise it is
            // already in the first zone and only gains bits.
            if (ghost->updateMask == 0)
            {
               ghost->updateMask = resend;
               ghostPushNonZero(ghost);
            }
            else
               ghost->updateMask |= resend;
         }
      }
      ghostRefPool().free(ref);
      ref = next;
   }
}

void NetConnection::releaseRecordGhosts(PacketRecord* record)
{
   GhostRef* ref = record->ghosts;
   record->ghosts = nullptr;
   while (ref)
   {
      GhostRef* next = ref->nextRef;
      if (GhostInfo* ghost = ref->ghost)
      {
         // Takes out just this one entry and keeps the older ones behind it, whereas the delivery
         // and loss paths cut the chain here. Packets are not being answered in order in this
         // case.
         GhostRef** link = &ghost->updateChain;
         while (*link && *link != ref)
            link = &(*link)->updateChain;
         if (*link)
            *link = ref->updateChain;
      }
      ghostRefPool().free(ref);
      ref = next;
   }
}

// ---- reading the ghost part ----------------------------------------------------------------------

void NetConnection::readGhosts(BitStream* stream)
{
   if (!mLocalGhosts)
      return;
   if (!stream->readFlag())
      return;
   WatchedObjectPtr<NetConnection> self(this);
   const U32 width = U32(stream->readInt(GhostIndexWidthBits)) + 3;
   const U32 classGroup = getNetClassGroup();

   while (stream->readFlag())
   {
      NetStats::ghostUpdates++;
      const U32 index = U32(stream->readInt(S32(width)));
      const bool isDelete = stream->readFlag();
      if (!stream->isValid() || index >= MaxGhostCount)
      {
         setLastError(InvalidPacket);
         return;
      }
      NetObject* ghost = mLocalGhosts[index];
      if (isDelete)
      {
         // Deleting a ghost that is not there means the two ends disagree, so it is treated as an
         // error and not skipped.
         if (!ghost)
         {
            setLastError(InvalidPacket);
            return;
         }
         // Slot and count are settled before the object is deleted. Its removal may take the
         // connection with it, and nothing of this may be touched then.
         mLocalGhosts[index] = nullptr;
         mGhostsActive--;
         ghost->deleteObject();
         if (!self.get())
            return;
         continue;
      }
      if (ghost)
      {
         // A filled slot means an update to a known ghost, so no class id is read.
         ghost->unpackUpdate(this, stream);
         if (!self.get())
            return;
         if (!stream->isValid() && !getLastError()[0])
            setLastError(InvalidPacket);
         if (getLastError()[0])
            return;
         continue;
      }

      // A new ghost; its slot must not be promised to a ghost-always object still waiting.
      for (const GhostSave& save : mGhostAlwaysSaveList)
      {
         if (save.object && save.ghostIndex == index)
         {
            setLastError(InvalidPacket);
            return;
         }
      }
      const S32 classId = AbstractClassRep::readClassId(stream, AbstractClassRep::NetClassTypeObject, classGroup);
      ConsoleObject* made = (stream->isValid() && classId >= 0)
                               ? ConsoleObject::createById(classGroup, AbstractClassRep::NetClassTypeObject, U32(classId))
                               : nullptr;
      NetObject* object = dynamic_cast<NetObject*>(made);
      if (!object)
      {
         delete made;
         setLastError(InvalidPacket);
         return;
      }
      // Set before unpackUpdate, so the object already counts as a ghost and knows its index while
      // it reads its first state.
      object->mNetFlags = NetObject::IsGhost;
      object->mNetIndex = S32(index);
      object->unpackUpdate(this, stream);
      if (!stream->isValid() || getLastError()[0])
      {
         delete object;
         if (!getLastError()[0])
            setLastError(InvalidPacket);
         return;
      }
      // The slot is filled before registration, so resolveGhost already finds the object while its
      // registration runs.
      mLocalGhosts[index] = object;
      mGhostsActive++;
      if (!object->registerObject())
      {
         if (mLocalGhosts[index] == object)
         {
            mLocalGhosts[index] = nullptr;
            mGhostsActive--;
         }
         delete object;
         if (self.get() && !getLastError()[0])
            setLastError(InvalidPacket);
         return;
      }
      if (!self.get())
         return;
      // If both ends live in this process, the ghost is linked directly to the server's object
      // with the same index.
      if (NetConnection* server = getRemoteConnection())
         object->mServerObject = server->resolveObjectFromGhostIndex(S32(index));
      addObject(object);
      if (getLastError()[0])
         return;
   }
   if (!stream->isValid())
      setLastError(InvalidPacket);
}

// ---- the packet's parts --------------------------------------------------------------------------

void NetConnection::readPacketContents(BitStream* stream)
{
   // The events run script, which may delete this connection: its ghosts are read only while it lives.
   WatchedObjectPtr<NetConnection> self(this);
   readEvents(stream);
   if (self.get() && !getLastError()[0])
      readGhosts(stream);
}

void NetConnection::writePacketContents(BitStream* stream, PacketRecord* record)
{
   // readPacketContents takes the parts in the same order, events first; the two must be changed
   // together.
   writeEvents(stream, record);
   writeGhosts(stream, record);
}

void NetConnection::onPacketDelivered(PacketRecord* record)
{
   eventsDelivered(record);
   ghostsDelivered(record);
}

void NetConnection::onPacketLost(PacketRecord* record)
{
   eventsLost(record);
   ghostsLost(record);
}

// ---- connection messages -------------------------------------------------------------------------

void NetConnection::onConnectionMessage(U32 message, U32 sequence, U32 count)
{
   if (!isConnectionToServer())
   {
      onServerConnectionMessage(message, sequence);
      return;
   }
   switch (message)
   {
   case GhostAlwaysStarting: {
      char text[16];
      std::snprintf(text, sizeof(text), "%u", count);
      Con::executeFunctionArgs(2, "onGhostAlwaysStarted", text);
      break;
   }
   case GhostAlwaysDone:
      mGhostingSequence = sequence;
      // The entry without an object marks the end of the list, and reaching it sends the answer to
      // the server. A size of 1 means nothing is being loaded, so loading has to be started here;
      // otherwise the running load gets to it in turn.
      mGhostAlwaysSaveList.push_back(GhostSave{nullptr, 0});
      if (mGhostAlwaysSaveList.size() == 1)
         loadNextGhostAlwaysObject(true);
      break;
   case EndGhosting:
      clearLocalGhosts();
      break;
   case SendNextDownloadRequest:
      onSendNextDownloadRequest();
      break;
   case FileDownloadSizeMessage:
      onFileDownloadSize(sequence);
      break;
   default:
      setLastError(InvalidPacket);
      break;
   }
}

void NetConnection::onServerConnectionMessage(U32 message, U32 sequence)
{
   if (message == SendNextDownloadRequest || message == FileDownloadSizeMessage)
   {
      // Only a server sends the download's messages: the download refuses (and counts) them.
      if (message == SendNextDownloadRequest)
         onSendNextDownloadRequest();
      else
         onFileDownloadSize(sequence);
      return;
   }
   if (message != ReadyForNormalGhosts)
   {
      setLastError(InvalidPacket);
      return;
   }
   // A late answer to a phase that was reset since starts nothing.
   if (!mGhostArray || !mScoping || sequence != mGhostingSequence || mGhosting)
      return;
   WatchedObjectPtr<NetConnection> self(this);
   Con::executeArgs(this, 1, "onGhostAlwaysObjectsReceived");
   if (!self.get())
      return;
   Con::print("Ghost Always objects received.");
   mGhosting = true;
   // From here the ghost-always objects are treated like the other ghosts, and the changes
   // collected in their masks go out with the next packets.
   for (U32 i = 0; i < mGhostFreeIndex; i++)
   {
      GhostInfo* ghost = mGhostArray[i];
      if (ghost->flags & GhostInfo::AlwaysPhase)
         ghost->flags &= ~U32(GhostInfo::AlwaysPhase | GhostInfo::Creating);
   }
}

// ---- the ghost-always phase, client side ---------------------------------------------------------

void NetConnection::addGhostAlwaysObject(NetObject* object, U32 ghostIndex)
{
   if (!object)
      return;
   // An index is taken if its slot is filled or an object still waiting was promised it. A refused
   // object is deleted here, so the caller gives up ownership in either case.
   bool taken = !mLocalGhosts || ghostIndex >= MaxGhostCount || mLocalGhosts[ghostIndex];
   for (U32 i = 0; i < mGhostAlwaysSaveList.size() && !taken; i++)
      taken = mGhostAlwaysSaveList[i].object && mGhostAlwaysSaveList[i].ghostIndex == ghostIndex;
   if (taken)
   {
      delete object;
      failGhostAlwaysLoad(InvalidPacket);
      return;
   }
   object->mNetFlags = NetObject::IsGhost;
   object->mNetIndex = S32(ghostIndex);
   if (NetConnection* server = getRemoteConnection())
      object->mServerObject = server->resolveObjectFromGhostIndex(S32(ghostIndex));
   mGhostAlwaysSaveList.push_back(GhostSave{object, ghostIndex});
   // A size above 1 means an earlier entry is still loading or waiting for a download. Starting
   // again would register that one twice.
   if (mGhostAlwaysSaveList.size() == 1)
      loadNextGhostAlwaysObject(true);
}

// Registers the waiting objects one by one from the head. An object that fails for want of files
// stays at the head while they are downloaded, and a later call takes it up again. newFiles tells
// whether a failure may lead to another download; when it is false, a failure is final.
void NetConnection::loadNextGhostAlwaysObject(bool newFiles)
{
   WatchedObjectPtr<NetConnection> self(this);
   bool logging = false;
   while (mGhostAlwaysSaveList.size() != 0)
   {
      if (newFiles)
      {
         // The log is emptied for each object, so the list taken after a failure names only files
         // that this object asked for.
         ResourceManager::setLogNotFound(true);
         ResourceManager::clearNotFoundLog();
         logging = true;
      }
      // Copied, because the entry is erased from the list while its object is still needed.
      const GhostSave save = mGhostAlwaysSaveList[0];
      if (!save.object)
      {
         mGhostAlwaysSaveList.erase(U32(0));
         sendConnectionMessage(ReadyForNormalGhosts, mGhostingSequence, 0);
         break;
      }

      // Clears old text, so an error found after registration belongs to this object.
      setLastError(nullptr);
      MissingFileCollection::setActive(logging);
      const bool registered = save.object->registerObject();
      MissingFileCollection::setActive(false);
      if (!self.get())
      {
         ResourceManager::setLogNotFound(false);
         return;
      }
      if (registered)
      {
         mGhostAlwaysSaveList.erase(U32(0));
         if (mLocalGhosts[save.ghostIndex])
         {
            // Its own script filled the slot meanwhile; the promise of the index was broken.
            save.object->deleteObject();
            failGhostAlwaysLoad(InvalidPacket);
            break;
         }
         addObject(save.object);
         mLocalGhosts[save.ghostIndex] = save.object;
         mGhostsActive++;
         // The next object has had no download yet, so it gets its own chance even if this call
         // began without one.
         newFiles = true;
         continue;
      }

      if (!newFiles)
      {
         // Reports the error saved from the first attempt, before the download, if there is one.
         failGhostAlwaysLoad(mGhostAlwaysError[0] ? mGhostAlwaysError : InvalidPacket);
         break;
      }
      Vector<char*> missing;
      if (ResourceManager::takeNotFoundList(missing))
      {
         // The error is kept aside and cleared, so the connection carries on while the download
         // runs. The logging is turned off here because this return bypasses the end of the
         // method.
         std::snprintf(mGhostAlwaysError, sizeof(mGhostAlwaysError), "%s", getLastError());
         setLastError(nullptr);
         ResourceManager::setLogNotFound(false);
         startFileDownload(missing);
         return;
      }
      failGhostAlwaysLoad(getLastError()[0] ? getLastError() : InvalidPacket);
      break;
   }
   ResourceManager::setLogNotFound(false);
}

void NetConnection::failGhostAlwaysLoad(const char* text)
{
   char error[256];
   // Copied first, because text may point into the connection's own error buffer, which the calls
   // below change.
   std::snprintf(error, sizeof(error), "%s", text);
   setLastError(error);
   // Outside a packet's reading (a download that finished) nothing else would act on it.
   if (!mReadingPacket)
   {
      setLastError(nullptr);
      onProtocolError(error);
   }
}

/*
 * Queues events on a connection, packs them into outgoing packets, and unpacks and runs the peer's
 * on arrival. A posted event waits in the ordered or unordered send queue, moves as the same node
 * into the packet record when written, and leaves it once the packet is reported delivered or
 * lost. Lost guaranteed events go back to their send queue, while delivered ordered ones wait
 * until the sequences before them are confirmed too. The reader runs unordered events at once and
 * ordered ones strictly by sequence. Nodes come from one shared pool, and each holds a reference
 * on its event.
 */
#include "net/netEvent.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/blockPool.h"
#include "net/connectionStringTable.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(NetEvent);
IMPLEMENT_CO_NETEVENT_V1(ConnectionMessageEvent);
IMPLEMENT_CO_NETEVENT_V1(NetStringEvent);

namespace
{
   typedef NetConnection::EventNode EventNode;

   /// Sequences on the wire: the low 7 bits, widened against the next sequence expected. (Named
   /// apart from the packet header's 9-bit sequence constants, which NetConnection inherits.)
   constexpr S32 EventSequenceBits = 7;
   // 127 for 7 bits. The reader rebuilds the full number from these low bits, which works only
   // while the sequences in flight span no more than 128 values.
   constexpr S32 EventSequenceMask = (1 << EventSequenceBits) - 1;
   constexpr S32 PoolBlockBytes = 16376;

   BlockPool<EventNode>& eventNodePool()
   {
      // Built on first use and shared by all connections. The block holds as many nodes as fit in
      // PoolBlockBytes, but at least one: a node of 24 bytes gives 16376 / 32 = 511.
      static BlockPool<EventNode> pool(std::max<S32>(1, PoolBlockBytes / S32(sizeof(EventNode) + 8)));
      return pool;
   }

   // Takes no reference itself: the caller must already have called incRef, because releaseNode
   // drops one for each node.
   EventNode* newNode(NetEvent* event, S32 sequence)
   {
      EventNode* node = eventNodePool().alloc();
      node->event = event;
      node->sequence = sequence;
      node->next = nullptr;
      return node;
   }

   /// Releases the node's event and the node.
   void releaseNode(EventNode* node)
   {
      node->event->decRef();
      eventNodePool().free(node);
   }

   void releaseList(EventNode*& head)
   {
      while (EventNode* node = head)
      {
         // The head moves on before the node is released, so the list never points at a node
         // already back in the pool.
         head = node->next;
         releaseNode(node);
      }
   }

   /// Inserts node into a list sorted by sequence. The search starts at *cursor when that node
   /// does not lie past the new one (a packet's events come in rising order, so each insertion of
   /// one pass continues from the last), and *cursor is left at the inserted node.
   void insertBySequence(EventNode*& head, EventNode* node, EventNode** cursor)
   {
      EventNode** link = &head;
      if (cursor && *cursor && (*cursor)->sequence < node->sequence)
         link = &(*cursor)->next;
      // Walking the links rather than the nodes lets the head be replaced like any other place.
      // With 5 and 9 in the list, a 7 stops at the link inside 5 and is put before 9.
      while (*link && (*link)->sequence < node->sequence)
         link = &(*link)->next;
      node->next = *link;
      *link = node;
      if (cursor)
         *cursor = node;
   }

   U32 countList(const EventNode* head)
   {
      U32 count = 0;
      for (; head; head = head->next)
         count++;
      return count;
   }
}

// ---- the connection's queues ---------------------------------------------------------------------

bool NetConnection::postNetEvent(NetEvent* event)
{
   if (!event)
      return false;
   // A refused event is still consumed, so callers may pass a fresh object and ignore the result,
   // as sendConnectionMessage does.
   if (!mSendingEvents)
   {
      // Nothing may hold it yet: a reference taken and dropped deletes it.
      event->incRef();
      event->decRef();
      return false;
   }
   event->incRef();
   if (event->getGuaranteeType() == NetEvent::OrderedGuaranteed)
   {
      // The sequence is fixed when the event is posted, not when it is written, so a resent event
      // keeps its place in the order.
      EventNode* node = newNode(event, mNextSendSequence++);
      if (mOrderedSendTail)
         mOrderedSendTail->next = node;
      else
         mOrderedSendHead = node;
      mOrderedSendTail = node;
   }
   else
   {
      // The sequence -1 marks a node as unordered. eventsDelivered tests for exactly this value,
      // so no ordered event may carry it.
      EventNode* node = newNode(event, -1);
      if (mUnorderedSendTail)
         mUnorderedSendTail->next = node;
      else
         mUnorderedSendHead = node;
      mUnorderedSendTail = node;
   }
   return true;
}

void NetConnection::setTranslatesStrings(bool on)
{
   // Turning the setting off does nothing here: a table once made stays, and a second call with
   // true keeps it.
   if (on && !mStringTable)
      mStringTable = new ConnectionStringTable(this);
}

void NetConnection::sendConnectionMessage(U32 message, U32 sequence, U32 count)
{
   postNetEvent(new ConnectionMessageEvent(message, sequence, count));
}

U32 NetConnection::getWaitingEventCount() const
{
   return mWaitingCount;
}

U32 NetConnection::getQueuedEventCount() const
{
   // Walks both lists at each call. Events already moved into a packet record are not counted
   // until a loss puts them back.
   return countList(mOrderedSendHead) + countList(mUnorderedSendHead);
}

U32 NetConnection::getEventNodesInUse()
{
   return eventNodePool().getInUse();
}

void NetConnection::clearEvents()
{
   // Events are dropped without notifyDelivered, and the sequence counters keep their values.
   // Events held by packet records are not touched; releaseRecordEvents lets go of those.
   releaseList(mWaitingHead);
   mWaitingCount = 0;
   releaseList(mNotifyHead);
   releaseList(mUnorderedSendHead);
   mUnorderedSendTail = nullptr;
   releaseList(mOrderedSendHead);
   mOrderedSendTail = nullptr;
}

void NetConnection::releaseRecordEvents(PacketRecord* record)
{
   releaseList(record->events);
   record->lastEvent = nullptr;
}

// ---- writing -------------------------------------------------------------------------------------

void NetConnection::writeEvents(BitStream* stream, PacketRecord* record)
{
   // No event starts past the packet size, nor so late that the largest event could run off the
   // end of the packet buffer.
   const U32 limitBytes = std::min<U32>(getCurrentRate().size, U32(BitStream::MaxPacketDataSize) - U32(MaxEventBytes));
   // The limit is tested only before an event starts, so the last one may run past it. With a
   // limit of 400 bytes, or 3200 bits, an event starting at bit 3199 is still written whole.
   const S32 limitBits = S32(limitBytes * 8);
   const U32 classGroup = getNetClassGroup();

   auto appendToRecord = [record](EventNode* node) {
      node->next = nullptr;
      if (record->lastEvent)
         record->lastEvent->next = node;
      else
         record->events = node;
      record->lastEvent = node;
   };

   // Each event is preceded by a true flag and the part ends with a false one. The node is moved,
   // not copied, from the queue to the record, which takes over its reference.
   while (mUnorderedSendHead && stream->getCurPos() < limitBits)
   {
      EventNode* node = mUnorderedSendHead;
      mUnorderedSendHead = node->next;
      if (!mUnorderedSendHead)
         mUnorderedSendTail = nullptr;
      stream->writeFlag(true);
      AbstractClassRep::writeClassId(stream, U32(node->event->getClassRep()->getClassId(classGroup)),
                                     AbstractClassRep::NetClassTypeEvent, classGroup);
      node->event->pack(this, stream);
      appendToRecord(node);
   }
   stream->writeFlag(false);

   // No ordered sequence equals -2 + 1, so the first ordered event of a packet always has its 7
   // bits written. Sequences 40, 41, 43 go out as 40 in full, a single flag for 41, and 43 in
   // full.
   S32 previousSequence = -2;
   // The queue is sorted by sequence, so once its head lies beyond the window nothing behind it
   // can be sent either. The window moves on when eventsDelivered raises mLastAckedSequence.
   while (mOrderedSendHead && stream->getCurPos() < limitBits &&
          mOrderedSendHead->sequence <= mLastAckedSequence + S32(OrderedEventWindow))
   {
      EventNode* node = mOrderedSendHead;
      mOrderedSendHead = node->next;
      if (!mOrderedSendHead)
         mOrderedSendTail = nullptr;
      stream->writeFlag(true);
      if (!stream->writeFlag(node->sequence == previousSequence + 1))
         stream->writeInt(node->sequence & EventSequenceMask, EventSequenceBits);
      previousSequence = node->sequence;
      AbstractClassRep::writeClassId(stream, U32(node->event->getClassRep()->getClassId(classGroup)),
                                     AbstractClassRep::NetClassTypeEvent, classGroup);
      node->event->pack(this, stream);
      appendToRecord(node);
   }
   stream->writeFlag(false);

   // Runs after both lists are closed, so the callback cannot disturb the bits being written. An
   // event sent again after a loss is notified again.
   for (EventNode* walk = record->events; walk; walk = walk->next)
      walk->event->notifySent(this);
}

// ---- reading -------------------------------------------------------------------------------------

void NetConnection::readEvents(BitStream* stream)
{
   // Processing runs script, which may delete this connection: every step after one checks.
   WatchedObjectPtr<NetConnection> self(this);
   const U32 classGroup = getNetClassGroup();
   bool unorderedPhase = true;
   S32 previousSequence = -2;
   EventNode* insertCursor = nullptr;

   for (;;)
   {
      // A false flag ends the current list, but only while the stream is still valid. The first
      // one switches from unordered to ordered events, the second ends the event part.
      if (!stream->readFlag())
      {
         if (!stream->isValid())
         {
            setLastError("Invalid packet.");
            return;
         }
         if (unorderedPhase)
         {
            unorderedPhase = false;
            continue;
         }
         break;
      }

      S32 sequence = -1;
      if (!unorderedPhase)
      {
         S32 low;
         if (stream->readFlag())
            low = (previousSequence + 1) & EventSequenceMask;
         else
            low = stream->readInt(EventSequenceBits);
         // Only the low bits are remembered, which is enough for the next step: after 127 the
         // following sequence gives (127 + 1) & 127 = 0.
         previousSequence = low;
         // Picks the first number at or after the next expected one that has these low bits. With
         // 130 expected, low 5 gives 133; low 1 gives 129, which lies behind, so it becomes 257.
         sequence = (mNextReceiveSequence & ~EventSequenceMask) | low;
         if (sequence < mNextReceiveSequence)
            sequence += EventSequenceMask + 1;
      }

      const S32 classId = AbstractClassRep::readClassId(stream, AbstractClassRep::NetClassTypeEvent, classGroup);
      if (!stream->isValid() || classId < 0)
      {
         setLastError("Invalid packet.");
         return;
      }
      NetEvent* event = dynamic_cast<NetEvent*>(
         ConsoleObject::createById(classGroup, AbstractClassRep::NetClassTypeEvent, U32(classId)));
      if (!event)
      {
         setLastError("Invalid packet.");
         return;
      }
      const S32 direction = event->getClassRep()->getEventDirection();
      if ((direction == AbstractClassRep::NetEventDirServerToClient && !isConnectionToServer()) ||
          (direction == AbstractClassRep::NetEventDirClientToServer && isConnectionToServer()))
      {
         delete event;
         NetPacketDrops::count(NetPacketDrops::EventWrongDirection);
         setLastError("Invalid Packet.");
         return;
      }

      // Set before unpack and process, so both can already ask which connection the event came
      // from.
      event->setSourceConnection(getId());
      event->unpack(this, stream);
      // An event cut off by the end of the packet is as malformed as one its reader refused.
      if (!getLastError()[0] && !stream->isValid())
         setLastError("Invalid packet.");
      if (getLastError()[0])
      {
         // No reference has been taken yet, so the event is deleted directly instead of through
         // decRef.
         delete event;
         return;
      }

      if (unorderedPhase)
      {
         // Holds the event while it is processed, so code that takes and drops a reference of its
         // own does not delete it halfway. The release comes before the test of the connection, so
         // the event is let go even if the connection is gone.
         event->incRef();
         event->process(this);
         event->decRef();
         if (!self.get() || getLastError()[0])
            return;
         continue;
      }

      // A sequence already passed or already waiting is a duplicate: kept, it would sit at the
      // head of the waiting list for ever and hold back every later event.
      bool duplicate = sequence < mNextReceiveSequence;
      for (EventNode* walk = mWaitingHead; walk && !duplicate && walk->sequence <= sequence; walk = walk->next)
         duplicate = walk->sequence == sequence;
      if (duplicate || mWaitingCount >= MaxWaitingEvents)
      {
         delete event;
         continue;
      }
      event->incRef();
      insertBySequence(mWaitingHead, newNode(event, sequence), &insertCursor);
      mWaitingCount++;
   }

   // Ordered events run only after the whole event part has been read, so a malformed packet runs
   // none of those it brought. The loop stops at the first gap: with 8 expected and 8, 9, 11
   // waiting, 8 and 9 run and 11 stays.
   while (mWaitingHead && mWaitingHead->sequence == mNextReceiveSequence)
   {
      // The node is unlinked and the counters moved on before process runs, so the queue is
      // consistent whatever the event does. After it, members are used only if the connection
      // still lives.
      EventNode* node = mWaitingHead;
      mWaitingHead = node->next;
      mWaitingCount--;
      mNextReceiveSequence++;
      node->event->process(this);
      releaseNode(node);
      if (!self.get() || getLastError()[0])
         return;
   }
}

// ---- what became of a packet ---------------------------------------------------------------------

void NetConnection::eventsDelivered(PacketRecord* record)
{
   EventNode* cursor = nullptr;
   EventNode* node = record->events;
   // The record is emptied before any callback, so its nodes have one owner at a time.
   record->events = record->lastEvent = nullptr;
   while (node)
   {
      EventNode* next = node->next;
      if (node->sequence == -1)
      {
         node->event->notifyDelivered(this, true);
         releaseNode(node);
      }
      else
         insertBySequence(mNotifyHead, node, &cursor);
      node = next;
   }
   // Delivery is reported in sequence even when packets are confirmed out of order. With 9 the
   // last one confirmed, a packet carrying 11 and 12 leaves both waiting here; when 10 arrives,
   // all three are notified.
   while (mNotifyHead && mNotifyHead->sequence == mLastAckedSequence + 1)
   {
      EventNode* head = mNotifyHead;
      mNotifyHead = head->next;
      mLastAckedSequence++;
      head->event->notifyDelivered(this, true);
      releaseNode(head);
   }
}

void NetConnection::eventsLost(PacketRecord* record)
{
   EventNode* orderedCursor = nullptr;
   // Unordered events go back in front of the queue in the order they were sent.
   EventNode* unorderedFront = nullptr;
   EventNode* unorderedFrontTail = nullptr;
   EventNode* node = record->events;
   record->events = record->lastEvent = nullptr;
   while (node)
   {
      EventNode* next = node->next;
      node->next = nullptr;
      switch (node->event->getGuaranteeType())
      {
      case NetEvent::NotGuaranteed:
         node->event->notifyDelivered(this, false);
         releaseNode(node);
         break;
      case NetEvent::UnorderedGuaranteed:
         if (unorderedFrontTail)
            unorderedFrontTail->next = node;
         else
            unorderedFront = node;
         unorderedFrontTail = node;
         break;
      case NetEvent::OrderedGuaranteed:
         // Sorted back in by sequence, so a lost event goes out ahead of later ones still queued.
         // The tail must follow when the node lands at the end, or postNetEvent would append
         // behind the wrong node.
         insertBySequence(mOrderedSendHead, node, &orderedCursor);
         if (!node->next)
            mOrderedSendTail = node;
         break;
      }
      node = next;
   }
   if (unorderedFront)
   {
      // The lost events are joined in front of the queue. The tail changes only if the queue was
      // empty, because otherwise its last node stays last.
      unorderedFrontTail->next = mUnorderedSendHead;
      if (!mUnorderedSendHead)
         mUnorderedSendTail = unorderedFrontTail;
      mUnorderedSendHead = unorderedFront;
   }
}

// ---- ConnectionMessageEvent ----------------------------------------------------------------------

void ConnectionMessageEvent::pack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   // Sent as a full 32 bits, unlike the other two fields, because some messages use it for a size:
   // onConnectionMessage hands it to onFileDownloadSize. The message must fit 0 to 7 and the count
   // 0 to 8191.
   stream->write(mSequence);
   stream->writeInt(S32(mMessage), MessageBits);
   stream->writeInt(S32(mCount), CountBits);
}

void ConnectionMessageEvent::unpack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   stream->read(&mSequence);
   mMessage = U32(stream->readInt(MessageBits));
   mCount = U32(stream->readInt(CountBits));
}

void ConnectionMessageEvent::process(NetConnection* connection)
{
   connection->onConnectionMessage(mMessage, mSequence, mCount);
}

// ---- NetStringEvent ------------------------------------------------------------------------------

void NetStringEvent::pack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   stream->writeInt(S32(mIndex), ConnectionStringTable::EntryBitSize);
   const char* text = mString.getString();
   stream->writeString(text ? text : "");
}

void NetStringEvent::unpack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   char text[256];
   mIndex = U32(stream->readInt(ConnectionStringTable::EntryBitSize));
   stream->readString(text);
   // A cut-off string is not turned into a handle. readEvents sees the invalid stream right after
   // this and discards the event.
   if (stream->isValid())
      mString = NetStringHandle(text);
}

void NetStringEvent::process(NetConnection* connection)
{
   const char* text = mString.getString();
   Con::print("Mapping string: %s to index: %d", text ? text : "", S32(mIndex));
   // On a connection without a string table the mapping is printed but otherwise ignored.
   if (ConnectionStringTable* table = connection->getStringTable())
      table->mapString(mIndex, mString);
}

void NetStringEvent::notifyDelivered(NetConnection* connection, bool arrived)
{
   if (!arrived || connection->isBeingRemoved())
      return;
   // Confirmed only once the event is reported delivered, which for an ordered event means all
   // earlier ones were too.
   if (ConnectionStringTable* table = connection->getStringTable())
      table->confirmString(mIndex, mString);
}

#pragma once
// Net events: small objects of registered event classes that a connection packs into the event
// part of its data packets and the peer unpacks and processes. Ordered events (every class here)
// arrive reliably and in the order posted, however the packets carrying them are lost or
// reordered; the sender keeps at most 126 of them unacknowledged.
//
// An event is counted: each queue node and packet record holding it takes a reference, and the
// last release deletes it. The connection's side of the queues (postNetEvent, the writer and
// reader of the event part, delivery and loss) lives in netEvent.cpp too.

#include "console/consoleObject.h"
#include "net/netStringTable.h"

class BitStream;
class NetConnection;

class NetEvent : public ConsoleObject
{
   typedef ConsoleObject Parent;

public:
   enum GuaranteeType : U32
   {
      OrderedGuaranteed = 0,
      UnorderedGuaranteed = 1,
      NotGuaranteed = 2,
   };

   NetEvent() = default;
   ~NetEvent() override = default;
   DECLARE_CONOBJECT(NetEvent);

   void incRef() { mRefCount++; }
   /// Drops a reference; the last one deletes the event.
   void decRef()
   {
      if (--mRefCount <= 0)
         delete this;
   }
   S32 getRefCount() const { return mRefCount; }

   GuaranteeType getGuaranteeType() const { return mGuaranteeType; }
   /// On receipt: the id of the connection that read the event.
   U32 getSourceConnection() const { return mSourceConnection; }
   void setSourceConnection(U32 id) { mSourceConnection = id; }

   virtual void pack(NetConnection* connection, BitStream* stream) { (void)connection; (void)stream; }
   /// Reads what pack wrote; a malformed event sets the connection error (NetConnection::setLastError).
   virtual void unpack(NetConnection* connection, BitStream* stream) { (void)connection; (void)stream; }
   virtual void process(NetConnection* connection) { (void)connection; }
   virtual void notifySent(NetConnection* connection) { (void)connection; }
   /// The packet carrying the event arrived (ordered events are confirmed in sequence) or, for an
   /// event that is not guaranteed, was lost.
   virtual void notifyDelivered(NetConnection* connection, bool arrived) { (void)connection; (void)arrived; }

protected:
   GuaranteeType mGuaranteeType = OrderedGuaranteed;

private:
   S32 mRefCount = 0;
   U32 mSourceConnection = 0;
};

/// Carries one of the connection messages of the ghosting and download layers.
class ConnectionMessageEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum : U32
   {
      MessageBits = 3,
      CountBits = 13,
   };

   ConnectionMessageEvent() = default;
   ConnectionMessageEvent(U32 message, U32 sequence, U32 count)
      : mMessage(message), mSequence(sequence), mCount(count)
   {
   }
   DECLARE_CONOBJECT(ConnectionMessageEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   U32 getMessage() const { return mMessage; }
   U32 getSequence() const { return mSequence; }
   U32 getCount() const { return mCount; }

private:
   U32 mMessage = 0;
   U32 mSequence = 0;
   U32 mCount = 0;
};

/// Tells the peer which text stands for one index of the connection's string table.
class NetStringEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   NetStringEvent() = default;
   NetStringEvent(U32 index, const NetStringHandle& string) : mIndex(index), mString(string) {}
   DECLARE_CONOBJECT(NetStringEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;
   void notifyDelivered(NetConnection* connection, bool arrived) override;

private:
   U32 mIndex = 0;
   NetStringHandle mString;
};

#include "net/tcpObject.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "net/netPacketDrops.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(TCPObject);

namespace
{
   /// The objects by socket tag: 256 buckets, tag & 255.
   constexpr U32 BucketCount = 256;
   TCPObject* gBuckets[BucketCount] = {};

   /// Accepted sockets announced through "onConnectRequest" that no object has adopted yet. Only
   /// these may be adopted: a tag taken on trust would let a script close (or read) any
   /// descriptor of the process, a file or another object's socket.
   std::vector<S32> gOfferedSockets;

   U32 bucketOf(S32 tag) { return U32(tag) & (BucketCount - 1); }

   /// Hands a finished line on after dropping one carriage return at its end.
   void dropTrailingReturn(std::string& line)
   {
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
   }
}

TCPObject::~TCPObject()
{
   disconnect();
}

void TCPObject::onRemove()
{
   disconnect();
   Parent::onRemove();
}

bool TCPObject::processArguments(S32 argc, const char** argv)
{
   if (argc == 0)
      return true;
   if (argc > 1)
      return false;
   S32 tag = Str::toInt(argv[0]);
   auto offered = std::find(gOfferedSockets.begin(), gOfferedSockets.end(), tag);
   if (offered == gOfferedSockets.end())
   {
      Con::error("TCPObject::processArguments - socket %s was offered by no connection request!", argv[0]);
      return false;
   }
   gOfferedSockets.erase(offered);
   setTag(tag);
   return true;
}

bool TCPObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimGroup* group = Sim::getTCPGroup())
      group->addObject(this);
   return true;
}

// ---- the socket table ---------------------------------------------------------------------------

TCPObject* TCPObject::find(S32 tag)
{
   if (tag == InvalidSocket)
      return nullptr;
   for (TCPObject* walk = gBuckets[bucketOf(tag)]; walk; walk = walk->mNextInBucket)
      if (walk->mTag == tag)
         return walk;
   return nullptr;
}

void TCPObject::setTag(S32 tag)
{
   leaveTable();
   mTag = tag;
   if (tag == InvalidSocket)
      return;
   TCPObject*& head = gBuckets[bucketOf(tag)];
   mNextInBucket = head;
   head = this;
}

void TCPObject::leaveTable()
{
   if (mTag == InvalidSocket)
      return;
   for (TCPObject** link = &gBuckets[bucketOf(mTag)]; *link; link = &(*link)->mNextInBucket)
   {
      if (*link == this)
      {
         *link = mNextInBucket;
         break;
      }
   }
   mNextInBucket = nullptr;
   mTag = InvalidSocket;
}

// ---- what scripts ask ---------------------------------------------------------------------------

void TCPObject::listen(U16 port)
{
   // An object holds one socket: one it had before would stay open with nobody to close it.
   disconnect();
   mState = Listening;
   setTag(Net::openListenPort(port));
}

void TCPObject::connect(const char* addressText)
{
   disconnect();
   setTag(Net::openConnectTo(addressText));
}

void TCPObject::disconnect()
{
   if (mTag == InvalidSocket)
      return;
   Net::closeConnectTo(mTag);
   leaveTable();
}

bool TCPObject::send(const U8* bytes, size_t count)
{
   if (count > 0xFFFFFFFFu)
      count = 0xFFFFFFFFu;  // refused by the bound below, as any send past it is
   const Net::SendPiece piece{bytes, U32(count)};
   return send(&piece, 1);
}

bool TCPObject::send(const Net::SendPiece* pieces, U32 pieceCount)
{
   size_t count = 0;
   for (U32 i = 0; i < pieceCount; i++)
      count += pieces[i].count;
   const U32 limit = Net::getSendQueueLimit(mTag);
   Net::Error result = Net::WouldBlock;
   if (count <= limit)
      result = Net::sendtoSocket(mTag, pieces, pieceCount);
   if (result != Net::WouldBlock)
      return result == Net::NoError;
   NetPacketDrops::count(NetPacketDrops::StreamSendOverLimit);
   Con::error("TCPObject::send - %s: %zu bytes would leave more than %u waiting for the peer; none of them was sent.",
              getName() ? getName() : getIdString(), count, limit);
   return false;
}

// ---- line splitting -----------------------------------------------------------------------------

U32 TCPObject::onReceive(U8* bytes, U32 count)
{
   return splitLine(bytes, count);
}

U32 TCPObject::splitLine(U8* bytes, U32 count)
{
   U32 scanned = 0;
   while (scanned < count && bytes[scanned] != '\n' && bytes[scanned] != 0)
      scanned++;
   const bool ended = scanned < count;

   if (!ended || !mPartialLine.empty())
   {
      // A line that would pass the bound is handed on as it stands once it reaches it; the rest
      // of the bytes start the next line.
      const U32 room = MaxPartialLineLength - U32(mPartialLine.size());
      if (scanned > room || (scanned == room && !ended))
      {
         mPartialLine.append(reinterpret_cast<const char*>(bytes), room);
         NetPacketDrops::count(NetPacketDrops::StreamLineTooLong);
         std::string line = std::move(mPartialLine);
         mPartialLine = std::string();
         onLine(line.c_str());
         return room;
      }
      mPartialLine.append(reinterpret_cast<const char*>(bytes), scanned);
      if (!ended)
         return count;
      std::string line = std::move(mPartialLine);
      mPartialLine = std::string();
      dropTrailingReturn(line);
      onLine(line.c_str());
      return scanned + 1;
   }

   // The whole line lies in these bytes: it is ended in place.
   bytes[scanned] = 0;
   if (scanned > 0 && bytes[scanned - 1] == '\r')
      bytes[scanned - 1] = 0;
   onLine(reinterpret_cast<const char*>(bytes));
   return scanned + 1;
}

// ---- callbacks ------------------------------------------------------------------------------------

void TCPObject::onLine(const char* line)
{
   Con::executeArgs(this, 2, "onLine", line);
}

void TCPObject::onDNSResolved()
{
   mState = DNSResolved;
   Con::executeArgs(this, 1, "onDNSResolved");
}

void TCPObject::onDNSFailed()
{
   mState = Disconnected;
   Con::executeArgs(this, 1, "onDNSFailed");
}

void TCPObject::onConnected()
{
   mState = Connected;
   Con::executeArgs(this, 1, "onConnected");
}

void TCPObject::onConnectFailed()
{
   mState = Disconnected;
   Con::executeArgs(this, 1, "onConnectFailed");
}

void TCPObject::onConnectRequest(const NetAddress* address, S32 tag)
{
   char addressText[Net::AddressStringSize];
   Net::addressToString(address, addressText);
   char tagText[16];
   std::snprintf(tagText, sizeof(tagText), "%d", tag);
   Con::executeArgs(this, 3, "onConnectRequest", addressText, tagText);
}

void TCPObject::onDisconnect()
{
   if (!mPartialLine.empty())
   {
      // The last line had no end; the script may delete the object when it hears it.
      WatchedObjectPtr<TCPObject> self(this);
      std::string line = std::move(mPartialLine);
      mPartialLine = std::string();
      onLine(line.c_str());
      if (!self.get())
         return;
   }
   mState = Disconnected;
   Con::executeArgs(this, 1, "onDisconnect");
}

// ---- the socket layer's events -------------------------------------------------------------------

void TCPObject::onReceiveEvent(ConnectedReceiveEvent* event)
{
   const S32 tag = S32(event->tag);
   TCPObject* object = find(tag);
   if (!object)
   {
      Con::error("Got bad connected receive event.");
      return;
   }
   if (event->size <= ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize ||
       event->size > sizeof(ConnectedReceiveEvent))
      return;
   object->receiveBytes(event->data, event->size - ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize);
}

void TCPObject::receiveBytes(U8* bytes, U32 count)
{
   const S32 tag = mTag;
   WatchedObjectPtr<TCPObject> self(this);
   while (count)
   {
      U32 consumed = onReceive(bytes, count);
      // A script that deleted the object, or closed or replaced its socket, in "onLine" has
      // done with these bytes.
      if (!self.get() || mTag != tag || consumed == 0)
         return;
      consumed = std::min(consumed, count);
      bytes += consumed;
      count -= consumed;
   }
}

void TCPObject::onAcceptEvent(ConnectedAcceptEvent* event)
{
   TCPObject* listener = find(S32(event->portTag));
   const S32 accepted = S32(event->connectionTag);
   if (!listener)
      return;
   NetAddress address;
   std::memcpy(&address, event->address, sizeof(address));
   gOfferedSockets.push_back(accepted);
   listener->onConnectRequest(&address, accepted);
}

void TCPObject::onNotifyEvent(ConnectedNotifyEvent* event)
{
   const S32 tag = S32(event->tag);
   TCPObject* object = find(tag);
   if (!object)
   {
      // An offered socket nobody adopted is closed when its peer leaves, not kept for good.
      auto offered = std::find(gOfferedSockets.begin(), gOfferedSockets.end(), tag);
      if (offered != gOfferedSockets.end() && event->state == ConnectedNotifyEvent::Disconnected)
      {
         gOfferedSockets.erase(offered);
         Net::closeConnectTo(tag);
      }
      return;
   }
   switch (event->state)
   {
   case ConnectedNotifyEvent::DNSResolved: object->onDNSResolved(); break;
   case ConnectedNotifyEvent::DNSFailed: object->onDNSFailed(); break;
   case ConnectedNotifyEvent::Connected: object->onConnected(); break;
   case ConnectedNotifyEvent::ConnectFailed: object->onConnectFailed(); break;
   case ConnectedNotifyEvent::Disconnected: object->onDisconnect(); break;
   default: break;
   }
}

// ---- script methods -------------------------------------------------------------------------------

CONSOLE_METHOD(TCPObject, send, void, 3, 0, "( ... )")
{
   // The texts go as one message, so that a refused send leaves none of them half-sent; they are
   // handed on as they stand, since gathering megabytes first would copy them once more.
   std::vector<Net::SendPiece> pieces;
   pieces.reserve(size_t(argc - 2));
   for (S32 i = 2; i < argc; i++)
      pieces.push_back(Net::SendPiece{reinterpret_cast<const U8*>(argv[i]), U32(std::strlen(argv[i]))});
   object->send(pieces.data(), U32(pieces.size()));
}

CONSOLE_METHOD(TCPObject, listen, void, 3, 3, "( port )")
{
   object->listen(U16(Str::toInt(argv[2])));
}

CONSOLE_METHOD(TCPObject, connect, void, 3, 3, "( addr )")
{
   object->connect(argv[2]);
}

CONSOLE_METHOD(TCPObject, disconnect, void, 2, 2, "()")
{
   object->disconnect();
}

// The socket layer over the host's POSIX sockets.
//
// The layer's notifications (accept, connect, read and close on the sockets of openListenPort
// and openConnectTo, and finished host look-ups) come from polling: Net::process asks every
// watched socket for its readiness once per main-loop pass and posts the same connected-socket
// events, in the same order, that an asynchronous notification scheme would. Host names are
// resolved on a background thread per request; the main thread picks the answer up in
// Net::process.
//
// Stream sends never wait for a peer: each socket keeps its own queue of the bytes the system did
// not take at once, which every pass (and an idle loop woken by writability) writes on in order.

#include "platform/platformNet.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/socket.h"
#include "platform/event.h"
#include "platform/gameInterface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
   /// Stream reads handed out per watched socket and pass, so that one busy peer cannot hold the
   /// main loop; what is left is read on the next pass.
   constexpr U32 MaxReadsPerPass = 64;
   constexpr S32 UdpBufferSize = 32768;

   NetSocket gUdpSocket = InvalidSocket;
   S32 gCurrentPort = 0;
   Net::Error gLastError = Net::NoError;

   enum class WatchState
   {
      Listening,   ///< accepts are announced
      Connecting,  ///< the connect's outcome is announced, then reads and the close
      Connected,   ///< reads and the close are announced
   };

   struct WatchedSocket
   {
      NetSocket socket;
      WatchState state;
      /// A connect that ended at once: 0 connected, 1 refused, -1 still under way.
      S32 immediateOutcome;
      bool finished;  ///< nothing more will be announced; dropped after the pass
   };
   std::vector<WatchedSocket> gWatched;

   struct LookupAnswer
   {
      std::atomic<bool> done{false};
      bool found = false;
      U8 octets[4] = {};
   };

   struct HostLookupRequest
   {
      NetSocket socket;
      U16 port;
      std::shared_ptr<LookupAnswer> answer;
      std::thread worker;
   };
   /// Pending look-ups, newest first.
   std::vector<std::unique_ptr<HostLookupRequest>> gLookups;

   /// Small sends share pieces of this size, so a stream of short lines costs one allocation per
   /// piece, not per line; a larger send gets a piece of its own, so its bytes are copied once.
   constexpr size_t SharedPieceBytes = 64u << 10;
   /// Input of a closing socket read and dropped per pass: a peer that floods cannot hold the
   /// main loop, and what is left waits for the next pass.
   constexpr U32 MaxDiscardReadsPerPass = 64;

   /// A stream socket's bytes that the system has not taken yet, in the pieces they were queued
   /// in, and the bound on them. Sockets without an entry have nothing waiting and the default
   /// bound. A closed socket keeps its entry until its close has finished: the entries of closing
   /// sockets are the layer's own list, independent of whoever owned the socket before.
   struct SendQueue
   {
      std::deque<std::vector<U8>> pieces;
      size_t head = 0;     ///< the first piece's bytes before it have gone
      U32 queued = 0;      ///< bytes waiting, over every piece
      U32 limit = Net::DefaultSendQueueLimit;
      /// A piece that went out, kept for the next small sends.
      std::vector<U8> spare;

      /// Its owner closed it: it sends what waits, then ends its sending side and reads and drops
      /// input until the peer ends too, or until the deadline, and closes.
      bool closing = false;
      bool sendingShut = false;
      std::chrono::steady_clock::time_point closeDeadline;

      U32 waiting() const { return queued; }
      void append(const U8* data, U32 count)
      {
         std::vector<U8>* piece = pieces.empty() ? nullptr : &pieces.back();
         if (!piece || piece->capacity() - piece->size() < count)
         {
            if (count >= SharedPieceBytes)
               pieces.emplace_back().reserve(count);
            else if (spare.capacity() >= SharedPieceBytes)
            {
               pieces.push_back(std::move(spare));
               spare = std::vector<U8>();
            }
            else
               pieces.emplace_back().reserve(SharedPieceBytes);
            piece = &pieces.back();
         }
         piece->insert(piece->end(), data, data + count);
         queued += count;
      }
      /// The bytes of the first piece still to go (queued must not be 0).
      const U8* front() const { return pieces.front().data() + head; }
      U32 frontCount() const { return U32(pieces.front().size() - head); }
      void consume(U32 count)
      {
         head += count;
         queued -= count;
         if (head < pieces.front().size())
            return;
         std::vector<U8>& done = pieces.front();
         if (done.capacity() == SharedPieceBytes && spare.capacity() < SharedPieceBytes)
         {
            done.clear();
            spare = std::move(done);
         }
         pieces.pop_front();
         head = 0;
      }
      void drop()
      {
         pieces.clear();
         spare = std::vector<U8>();
         head = 0;
         queued = 0;
      }
   };
   std::unordered_map<NetSocket, SendQueue> gSendQueues;

   /// Writes what the system takes of the queue now; false when the connection is broken.
   bool writeQueued(NetSocket socket, SendQueue& queue)
   {
      while (queue.waiting())
      {
         S32 sent = Host::sendBytes(socket, queue.front(), queue.frontCount());
         if (sent == Host::SocketWouldBlock)
            break;
         if (sent < 0)
            return false;
         queue.consume(U32(sent));
      }
      if (!queue.waiting())
         queue.drop();  // a burst of megabytes is not kept allocated for good
      return true;
   }

   /// One step of a closing socket's close; true once it is closed. Its queue goes first; then
   /// its sending side ends, so the peer reads an orderly end after the last byte, and input is
   /// read and dropped until the peer ends too. Closing with unread input would answer the peer
   /// with a reset, and the system would throw away what it still held to send.
   bool advanceClose(NetSocket socket, SendQueue& queue, std::chrono::steady_clock::time_point now)
   {
      bool over = now >= queue.closeDeadline;
      if (queue.waiting() && !writeQueued(socket, queue))
         over = true;  // a broken connection: its bytes are lost with it
      else if (!queue.waiting() && !queue.sendingShut)
      {
         queue.sendingShut = true;
         // Not connected (never, or no more): nothing is on its way to a peer.
         if (!Host::shutdownSending(socket))
            over = true;
      }
      if (queue.sendingShut && !over)
      {
         static U8 discarded[16384];
         for (U32 reads = 0; reads < MaxDiscardReadsPerPass; reads++)
         {
            const S32 count = Host::receiveBytes(socket, discarded, sizeof(discarded));
            if (count == Host::SocketWouldBlock)
               break;
            if (count <= 0)
            {
               over = true;  // the peer has ended (or the connection broke)
               break;
            }
         }
      }
      if (!over)
         return false;
      Host::closeSocket(socket);
      return true;
   }

   Net::Error noteFailure(S32 transferResult)
   {
      gLastError = transferResult == Host::SocketWouldBlock ? Net::WouldBlock : Net::UnknownError;
      return gLastError;
   }

   Net::Error noteFailure()
   {
      gLastError = Net::UnknownError;
      return gLastError;
   }

   void postNetEvent(const PlatformEvent& event)
   {
      if (Game)
         Game->postEvent(event);
   }

   void postNotify(U32 state, NetSocket socket)
   {
      ConnectedNotifyEvent event;
      event.state = state;
      event.tag = U32(socket);
      postNetEvent(event);
   }

   void watch(NetSocket socket, WatchState state, S32 immediateOutcome = -1)
   {
      gWatched.push_back(WatchedSocket{socket, state, immediateOutcome, false});
   }

   void unwatch(NetSocket socket)
   {
      gWatched.erase(std::remove_if(gWatched.begin(), gWatched.end(),
                                    [socket](const WatchedSocket& entry) { return entry.socket == socket; }),
                     gWatched.end());
   }

   void fillAddress(const Host::Ipv4Endpoint& endpoint, NetAddress* address)
   {
      std::memset(address, 0, sizeof(*address));
      address->type = NetAddress::IPAddress;
      std::memcpy(address->netNum, endpoint.octets, 4);
      address->port = endpoint.port;
   }

   /// Starts the connect of a socket whose peer is known; false (after printing the error) when
   /// the connect could not even start.
   bool startConnect(NetSocket socket, const U8 octets[4], U16 port)
   {
      Host::Ipv4Endpoint peer;
      std::memcpy(peer.octets, octets, 4);
      peer.port = port;
      S32 error = 0;
      switch (Host::connectSocket(socket, peer, error))
      {
      case Host::ConnectResult::Connected:
         watch(socket, WatchState::Connecting, 0);
         return true;
      case Host::ConnectResult::InProgress:
         watch(socket, WatchState::Connecting);
         return true;
      case Host::ConnectResult::Refused:
         // Reported through the connect notification, as a refusal that took longer would be.
         watch(socket, WatchState::Connecting, 1);
         return true;
      case Host::ConnectResult::Failed:
      default:
         Con::error("Connect error: %d", error);
         return false;
      }
   }

   /// The address text of a stream connect: host and port, or false when it cannot name one.
   bool splitStreamAddress(const char* addressText, std::string& host, U16& port)
   {
      if (Str::compareNNoCase(addressText, "ipx:", 4) == 0 || std::strlen(addressText) > 255)
         return false;
      if (Str::compareNNoCase(addressText, "ip:", 3) == 0)
         addressText += 3;
      host = addressText;
      port = Net::DefaultPort;
      size_t colon = host.find(':');
      if (colon != std::string::npos)
      {
         port = U16(Str::toInt(host.c_str() + colon + 1));
         host.resize(colon);
      }
      return Str::compareNoCase(host.c_str(), "broadcast") != 0;
   }

   void forgetLookup(std::vector<std::unique_ptr<HostLookupRequest>>::iterator where)
   {
      HostLookupRequest& request = **where;
      // A cancelled look-up may still be waiting on the system; its answer lands in the shared
      // record nobody reads any more.
      if (request.worker.joinable())
      {
         if (request.answer->done.load())
            request.worker.join();
         else
            request.worker.detach();
      }
      gLookups.erase(where);
   }

   void drainDatagrams()
   {
      if (gUdpSocket == InvalidSocket)
         return;
      PacketReceiveEvent event;
      // Bounded, so that peers sending faster than a pass can post cannot hold the main loop
      // (or grow the event queue) for as long as they keep sending; the rest waits in the port.
      for (U32 reads = 0; reads < Net::MaxDatagramsPerPass; reads++)
      {
         Host::Ipv4Endpoint from;
         bool isIpv4 = false;
         S32 count = Host::receiveDatagram(gUdpSocket, event.data, Net::MaxPacketSize, from, isIpv4);
         if (count < 0)
            break;
         if (!isIpv4 || U32(count) > Net::MaxPacketSize)
            continue;  // another address family, or larger than any packet of ours: dropped
         // Our own broadcasts come back from the loopback address on our own port.
         if (from.octets[0] == 127 && from.octets[1] == 0 && from.octets[2] == 0 && from.octets[3] == 1 &&
             from.port == gCurrentPort)
            continue;
         if (count < 1)
            continue;
         NetAddress address;
         fillAddress(from, &address);
         std::memcpy(event.sourceAddress, &address, sizeof(address));
         event.size = U16(PacketReceiveEvent::PacketReceiveEventHeaderSize + U32(count));
         postNetEvent(event);
      }
   }

   void finishLookups()
   {
      // Oldest first, so that requests finishing in one pass are announced in the order made.
      for (size_t i = gLookups.size(); i-- > 0;)
      {
         HostLookupRequest& request = *gLookups[i];
         if (!request.answer->done.load())
            continue;
         U32 state;
         if (!request.answer->found)
            state = ConnectedNotifyEvent::DNSFailed;
         else if (startConnect(request.socket, request.answer->octets, request.port))
            state = ConnectedNotifyEvent::DNSResolved;
         else
            state = ConnectedNotifyEvent::ConnectFailed;
         // The socket stays open for its owner's closeConnectTo: a handle closed here could be
         // handed to a new socket at once, which that later close would then hit.
         NetSocket socket = request.socket;
         forgetLookup(gLookups.begin() + std::ptrdiff_t(i));
         postNotify(state, socket);
      }
   }

   /// Posts every chunk waiting on a connected socket; false once the connection is over.
   bool readConnected(NetSocket socket)
   {
      ConnectedReceiveEvent event;
      event.tag = U32(socket);
      for (U32 reads = 0; reads < MaxReadsPerPass; reads++)
      {
         S32 count = Host::receiveBytes(socket, event.data, Net::MaxPacketSize);
         if (count == Host::SocketWouldBlock)
            return true;
         if (count <= 0)
         {
            postNotify(ConnectedNotifyEvent::Disconnected, socket);
            return false;
         }
         event.size = U16(ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize + U32(count));
         postNetEvent(event);
      }
      return true;
   }

   void acceptPending(NetSocket listener)
   {
      for (;;)
      {
         Host::Ipv4Endpoint peer;
         NetSocket accepted = Host::acceptConnection(listener, peer);
         if (accepted == InvalidSocket)
            return;
         Host::setSocketBlocking(accepted, false);
         watch(accepted, WatchState::Connected);
         ConnectedAcceptEvent event;
         event.portTag = U32(listener);
         event.connectionTag = U32(accepted);
         NetAddress address;
         fillAddress(peer, &address);
         std::memcpy(event.address, &address, sizeof(address));
         postNetEvent(event);
      }
   }

   void pumpWatchedSockets()
   {
      const size_t count = gWatched.size();
      if (!count)
         return;
      std::vector<Host::SocketReadiness> readiness(count);
      for (size_t i = 0; i < count; i++)
         readiness[i] = Host::SocketReadiness{gWatched[i].socket, gWatched[i].state == WatchState::Connecting,
                                              false, false, false};
      Host::pollSockets(readiness.data(), U32(count));

      // Accepting appends to the list, so entries are reached by index.
      for (size_t i = 0; i < count; i++)
      {
         const Host::SocketReadiness& ready = readiness[i];
         NetSocket socket = gWatched[i].socket;
         switch (gWatched[i].state)
         {
         case WatchState::Listening:
            if (ready.readable)
               acceptPending(socket);
            break;
         case WatchState::Connecting:
         {
            S32 outcome = gWatched[i].immediateOutcome;
            if (outcome < 0)
            {
               if (!ready.writable && !ready.failed)
                  break;
               outcome = Host::pendingSocketError(socket) == 0 ? 0 : 1;
            }
            if (outcome != 0)
            {
               postNotify(ConnectedNotifyEvent::ConnectFailed, socket);
               gWatched[i].finished = true;
               break;
            }
            postNotify(ConnectedNotifyEvent::Connected, socket);
            gWatched[i].state = WatchState::Connected;
            if (!readConnected(socket))
               gWatched[i].finished = true;
            break;
         }
         case WatchState::Connected:
            if ((ready.readable || ready.failed) && !readConnected(socket))
               gWatched[i].finished = true;
            break;
         }
      }
      gWatched.erase(std::remove_if(gWatched.begin(), gWatched.end(),
                                    [](const WatchedSocket& entry) { return entry.finished; }),
                     gWatched.end());
   }

   /// Closes a socket: gracefully when sendQueued (it joins the closing sockets, which finish
   /// their closes pass by pass, never waiting for a peer), else at once, dropping what waits.
   Net::Error closeStreamSocket(NetSocket socket, bool sendQueued)
   {
      if (socket == InvalidSocket)
         return Net::NotASocket;
      // A listener has no peer to end with: its port is freed at once, for a new listener.
      const bool listener = std::any_of(gWatched.begin(), gWatched.end(),
                                        [socket](const WatchedSocket& entry)
                                        { return entry.socket == socket && entry.state == WatchState::Listening; });
      unwatch(socket);
      auto found = gSendQueues.find(socket);
      if (found != gSendQueues.end() && found->second.closing)
      {
         // Closed already: it goes on closing, or goes now when its bytes are to be dropped.
         if (sendQueued)
            return Net::NoError;
         gSendQueues.erase(found);
         return Host::closeSocket(socket) ? Net::NoError : noteFailure();
      }
      if (!sendQueued || listener)
      {
         if (found != gSendQueues.end())
            gSendQueues.erase(found);
         return Host::closeSocket(socket) ? Net::NoError : noteFailure();
      }
      SendQueue& queue = found != gSendQueues.end() ? found->second : gSendQueues[socket];
      queue.closing = true;
      queue.closeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Net::CloseFlushMs);
      // Its input is read only to be dropped, and a read must never hold the main loop.
      Host::setSocketBlocking(socket, false);
      // The descriptor stays open (and its number taken) until the close has finished; one that
      // cannot even start finishes here.
      if (advanceClose(socket, queue, std::chrono::steady_clock::now()))
         gSendQueues.erase(socket);
      return Net::NoError;
   }

   Net::Error bindTo(NetSocket socket, U16 port, const char* addressText, const char* emptyMeaning)
   {
      U8 octets[4] = {0, 0, 0, 0};
      if (!addressText[0] && emptyMeaning)
         addressText = emptyMeaning;
      if (!addressText[0])
         Con::print("Binding server port to default IP");
      else if (Net::parseDottedAddress(addressText, octets))
         Con::print("Binding server port to %s", addressText);
      else
      {
         Con::warn("inet_addr() failed for %s while binding!", addressText);
         // An unreadable address falls back to what an empty one means: a mistyped setting must
         // not open a listener meant for this machine to every interface.
         std::memset(octets, 0, 4);
         if (emptyMeaning)
            Net::parseDottedAddress(emptyMeaning, octets);
      }
      if (!Host::bindSocket(socket, octets, port))
         return noteFailure();
      return Net::NoError;
   }
}

// ---- start and stop ---------------------------------------------------------------------------

bool Net::init()
{
   Host::ignoreBrokenPipe();
   return true;
}

void Net::shutdown()
{
   while (!gLookups.empty())
   {
      NetSocket socket = gLookups.front()->socket;
      forgetLookup(gLookups.begin());
      Host::closeSocket(socket);
   }
   gWatched.clear();
   closePort();

   // The last words a game sent before quitting (a goodbye, a final save to a peer) get one short
   // chance to leave, and closes under way one short chance to end in order; a peer that reads
   // nothing, or never ends, cannot hold the exit longer than that.
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ShutdownFlushMs);
   for (;;)
   {
      flushSendQueues();
      std::vector<Host::SocketReadiness> readiness;
      for (const auto& [socket, queue] : gSendQueues)
         if (queue.waiting() || queue.closing)
            readiness.push_back(
               Host::SocketReadiness{socket, queue.waiting() != 0, false, false, false, queue.sendingShut});
      const auto now = std::chrono::steady_clock::now();
      if (readiness.empty() || now >= deadline)
         break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
      Host::waitForSockets(readiness.data(), U32(readiness.size()), U32(left) + 1);
   }
   // What is left is dropped: closed sockets close now, the others stay their owners' to close.
   for (const auto& [socket, queue] : gSendQueues)
      if (queue.closing)
         Host::closeSocket(socket);
   gSendQueues.clear();
}

// ---- UDP --------------------------------------------------------------------------------------

bool Net::openPort(S32 port)
{
   closePort();
   gCurrentPort = port;
   NetSocket socket = Host::openDatagramSocket();
   Error error = socket == InvalidSocket ? noteFailure() : NoError;
   if (error == NoError)
      error = bind(socket, U16(port));
   if (error == NoError)
      error = setBufferSize(socket, UdpBufferSize);
   if (error == NoError)
      error = setBroadcast(socket, true);
   if (error == NoError)
      error = setBlocking(socket, false);
   if (error != NoError)
   {
      if (socket != InvalidSocket)
         Host::closeSocket(socket);
      socket = InvalidSocket;
      Con::error("Unable to initialize UDP - error %d", int(error));
   }
   else
      Con::print("UDP initialized on port %d", port);
   gUdpSocket = socket;
   return gUdpSocket != InvalidSocket;
}

void Net::closePort()
{
   if (gUdpSocket != InvalidSocket)
      Host::closeSocket(gUdpSocket);
   gUdpSocket = InvalidSocket;
}

S32 Net::getCurrentPort() { return gCurrentPort; }

void Net::process()
{
   drainDatagrams();
   finishLookups();
   pumpWatchedSockets();
   flushSendQueues();
}

void Net::appendWakeSockets(std::vector<WakeSocket>& sockets)
{
   if (gUdpSocket != InvalidSocket)
      sockets.push_back(WakeSocket{gUdpSocket, false});
   for (const WatchedSocket& entry : gWatched)
      if (!entry.finished)
         sockets.push_back(WakeSocket{entry.socket, entry.state == WatchState::Connecting});
   // Room for queued bytes wakes the loop to send them; their input is the owner's to watch. A
   // closing socket whose sending side has ended wakes it with input (read and dropped) and with
   // its peer's end, which finishes the close.
   for (const auto& [socket, queue] : gSendQueues)
      if (queue.waiting())
         sockets.push_back(WakeSocket{socket, true, false});
      else if (queue.closing && queue.sendingShut)
         sockets.push_back(WakeSocket{socket, false, true});
}

bool Net::waitForSockets(const WakeSocket* sockets, U32 count, U32 timeoutMs)
{
   std::vector<Host::SocketReadiness> readiness(count);
   for (U32 i = 0; i < count; i++)
      readiness[i] = Host::SocketReadiness{sockets[i].socket, sockets[i].onWritable, false, false, false,
                                           sockets[i].onReadable};
   return Host::waitForSockets(readiness.data(), count, timeoutMs);
}

void Net::flushSendQueues()
{
   const auto now = std::chrono::steady_clock::now();
   for (auto it = gSendQueues.begin(); it != gSendQueues.end();)
   {
      const NetSocket socket = it->first;
      SendQueue& queue = it->second;
      if (queue.closing)
      {
         if (advanceClose(socket, queue, now))
            it = gSendQueues.erase(it);
         else
            ++it;
         continue;
      }
      // Bytes of a broken connection are lost with it; its owner hears of it as a close.
      if (queue.waiting() && !writeQueued(socket, queue))
         queue.drop();
      if (!queue.waiting() && queue.limit == DefaultSendQueueLimit)
      {
         it = gSendQueues.erase(it);
         continue;
      }
      ++it;
   }
}

void Net::setSendQueueLimit(NetSocket socket, U32 bytes)
{
   if (socket != InvalidSocket)
      gSendQueues[socket].limit = bytes;
}

U32 Net::getSendQueueLimit(NetSocket socket)
{
   auto found = gSendQueues.find(socket);
   return found == gSendQueues.end() ? DefaultSendQueueLimit : found->second.limit;
}

U32 Net::getQueuedBytes(NetSocket socket)
{
   auto found = gSendQueues.find(socket);
   return found == gSendQueues.end() ? 0 : found->second.waiting();
}

Net::Error Net::sendto(const NetAddress* address, const U8* data, S32 count)
{
   if (GameInterface::isJournalReading())
      return NoError;
   // No IPX socket is ever opened, so IPX datagrams fail as a send on no socket does.
   if (address->type != NetAddress::IPAddress || gUdpSocket == InvalidSocket || count < 0)
      return noteFailure();
   Host::Ipv4Endpoint to;
   std::memcpy(to.octets, address->netNum, 4);
   to.port = address->port;
   S32 sent = Host::sendDatagram(gUdpSocket, to, data, U32(count));
   return sent < 0 ? noteFailure(sent) : NoError;
}

// ---- TCP, plain -------------------------------------------------------------------------------

NetSocket Net::openSocket()
{
   NetSocket socket = Host::openStreamSocket();
   if (socket == InvalidSocket)
      noteFailure();
   return socket;
}

Net::Error Net::closeSocket(NetSocket socket) { return closeStreamSocket(socket, true); }

Net::Error Net::closeSocketDiscardingQueue(NetSocket socket) { return closeStreamSocket(socket, false); }

Net::Error Net::bind(NetSocket socket, U16 port)
{
   return bindTo(socket, port, Con::getVariable("$Pref::Net::BindAddress"), nullptr);
}

Net::Error Net::bindRemoteAdministration(NetSocket socket, U16 port)
{
   return bindTo(socket, port, Con::getVariable("$Pref::Net::TelnetBindAddress"), "127.0.0.1");
}

Net::Error Net::listen(NetSocket socket, S32 backlog)
{
   return Host::listenSocket(socket, backlog) ? NoError : noteFailure();
}

NetSocket Net::accept(NetSocket socket, NetAddress* remoteAddress)
{
   Host::Ipv4Endpoint peer;
   bool wouldBlock = false;
   NetSocket accepted = Host::acceptConnection(socket, peer, &wouldBlock);
   if (accepted == InvalidSocket)
   {
      noteFailure(wouldBlock ? Host::SocketWouldBlock : Host::SocketFailed);
      return InvalidSocket;
   }
   if (remoteAddress)
      fillAddress(peer, remoteAddress);
   return accepted;
}

Net::Error Net::setBlocking(NetSocket socket, bool blocking)
{
   return Host::setSocketBlocking(socket, blocking) ? NoError : noteFailure();
}

Net::Error Net::setBufferSize(NetSocket socket, S32 bytes)
{
   return Host::setSocketBufferSizes(socket, bytes) ? NoError : noteFailure();
}

Net::Error Net::setNoDelay(NetSocket socket, bool noDelay)
{
   return Host::setSocketNoDelay(socket, noDelay) ? NoError : noteFailure();
}

Net::Error Net::setBroadcast(NetSocket socket, bool allow)
{
   return Host::setSocketBroadcast(socket, allow) ? NoError : noteFailure();
}

Net::Error Net::send(NetSocket socket, const U8* data, S32 count)
{
   if (count < 0)
      return noteFailure();
   const SendPiece piece{data, U32(count)};
   return send(socket, &piece, 1);
}

Net::Error Net::send(NetSocket socket, const SendPiece* pieces, U32 pieceCount)
{
   if (socket == InvalidSocket)
      return noteFailure();
   auto found = gSendQueues.find(socket);
   SendQueue* queue = found == gSendQueues.end() ? nullptr : &found->second;
   if (queue && queue->closing)
      return noteFailure();  // its owner has closed it
   if (queue && queue->waiting() && !writeQueued(socket, *queue))
   {
      queue->drop();
      return noteFailure(Host::SocketFailed);
   }

   // The bound counts this call whole, so a send either goes (now or later) or is refused
   // before any of it leaves: a peer never receives half of a message.
   U64 total = 0;
   for (U32 i = 0; i < pieceCount; i++)
      total += pieces[i].count;
   const U64 waiting = queue ? queue->waiting() : 0;
   const U32 limit = queue ? queue->limit : DefaultSendQueueLimit;
   if (waiting + total > limit)
      return noteFailure(Host::SocketWouldBlock);

   // Bytes may go straight to the system only behind everything queued before them.
   U32 piece = 0;
   U32 offset = 0;  // of the piece, already gone
   while (!waiting && piece < pieceCount)
   {
      if (offset == pieces[piece].count)
      {
         piece++;
         offset = 0;
         continue;
      }
      S32 sent = Host::sendBytes(socket, pieces[piece].data + offset, pieces[piece].count - offset);
      if (sent == Host::SocketWouldBlock)
         break;
      if (sent < 0)
         return noteFailure(sent);
      offset += U32(sent);
   }
   for (; piece < pieceCount; piece++, offset = 0)
   {
      if (offset == pieces[piece].count)
         continue;
      if (!queue)
         queue = &gSendQueues[socket];
      queue->append(pieces[piece].data + offset, pieces[piece].count - offset);
   }
   return NoError;
}

Net::Error Net::recv(NetSocket socket, U8* buffer, S32 size, S32& bytesRead)
{
   bytesRead = -1;
   if (size < 0)
      return noteFailure();
   S32 count = Host::receiveBytes(socket, buffer, U32(size));
   if (count < 0)
      return noteFailure(count);
   bytesRead = count;
   return NoError;
}

Net::Error Net::getLastError() { return gLastError; }

const char* Net::getLastBindErrorText() { return Host::lastBindErrorText(); }

// ---- TCP, journaled ---------------------------------------------------------------------------

NetSocket Net::openListenPort(U16 port)
{
   if (GameInterface::isJournalReading())
   {
      U32 recorded = U32(InvalidSocket);
      GameInterface::journalReadValue(recorded);
      return NetSocket(recorded);
   }
   NetSocket socket = openSocket();
   if (socket != InvalidSocket)
   {
      bind(socket, port);
      listen(socket, 4);
      setBlocking(socket, false);
      watch(socket, WatchState::Listening);
   }
   if (GameInterface::isJournalWriting())
      GameInterface::journalWriteValue(U32(socket));
   return socket;
}

NetSocket Net::openConnectTo(const char* addressText)
{
   if (GameInterface::isJournalReading())
   {
      U32 recorded = U32(InvalidSocket);
      GameInterface::journalReadValue(recorded);
      return NetSocket(recorded);
   }

   NetSocket socket = InvalidSocket;
   std::string host;
   U16 port = DefaultPort;
   if (splitStreamAddress(addressText, host, port))
      socket = openSocket();
   if (socket != InvalidSocket)
   {
      setBlocking(socket, false);
      U8 octets[4];
      if (parseDottedAddress(host.c_str(), octets))
      {
         if (!startConnect(socket, octets, port))
         {
            Host::closeSocket(socket);
            socket = InvalidSocket;
         }
      }
      else
      {
         auto request = std::make_unique<HostLookupRequest>();
         request->socket = socket;
         request->port = port;
         request->answer = std::make_shared<LookupAnswer>();
         try
         {
            request->worker = std::thread(
               [answer = request->answer, name = host]()
               {
                  answer->found = Net::resolveHost(name.c_str(), answer->octets);
                  answer->done.store(true);
               });
            gLookups.insert(gLookups.begin(), std::move(request));
         }
         catch (const std::system_error&)
         {
            Host::closeSocket(socket);
            socket = InvalidSocket;
         }
      }
   }
   if (GameInterface::isJournalWriting())
      GameInterface::journalWriteValue(U32(socket));
   return socket;
}

void Net::closeConnectTo(NetSocket socket)
{
   if (GameInterface::isJournalReading() || socket == InvalidSocket)
      return;
   for (auto it = gLookups.begin(); it != gLookups.end(); ++it)
   {
      if ((*it)->socket == socket)
      {
         forgetLookup(it);
         break;
      }
   }
   closeSocket(socket);
}

Net::Error Net::sendtoSocket(NetSocket socket, const U8* data, S32 count)
{
   if (count < 0 && !GameInterface::isJournalReading())
   {
      const Error result = noteFailure();
      if (GameInterface::isJournalWriting())
         GameInterface::journalWriteValue(U32(result));
      return result;
   }
   const SendPiece piece{data, U32(count < 0 ? 0 : count)};
   return sendtoSocket(socket, &piece, 1);
}

Net::Error Net::sendtoSocket(NetSocket socket, const SendPiece* pieces, U32 pieceCount)
{
   if (GameInterface::isJournalReading())
   {
      U32 recorded = UnknownError;  // what a journal that ends here answers
      GameInterface::journalReadValue(recorded);
      switch (recorded)
      {
      case NoError:
      case WouldBlock:
      case NotASocket:
      case UnknownError: return Error(recorded);
      default: break;
      }
      // No send gives this: the journal is out of step with the game here.
      Con::error("Net::sendtoSocket - the journal holds %u where a send's result belongs; playback stopped.", recorded);
      GameInterface::stopPlayback();
      return UnknownError;
   }
   Error result = send(socket, pieces, pieceCount);
   if (GameInterface::isJournalWriting())
      GameInterface::journalWriteValue(U32(result));
   return result;
}

#pragma once
// The socket layer: one UDP port for the game protocol and server queries, non-blocking TCP
// sockets for the TCP objects and the remote console and debugger, and the NetAddress record
// with its text forms.
//
// Nothing here blocks the main thread except the host-name look-up inside
// Net::stringToAddress. Datagrams, and the readiness of the sockets opened by openListenPort and
// openConnectTo (accepts, connects, received bytes, closes, finished host look-ups), are turned
// into platform events (platform/event.h) by Net::process, once per main-loop pass, and posted
// through the game interface in the order they happened.

#include "platform/types.h"

#include <vector>

/// A network address: 16 bytes, the layout events and journals store.
struct NetAddress
{
   enum Type : U32
   {
      IPAddress = 0,
      IPXAddress = 1,
   };
   U32 type;
   U8 netNum[4];   ///< IPv4 octets in network order (first octet first); the IPX network number
   U8 nodeNum[6];  ///< the IPX node; left as found for IP addresses
   U16 port;       ///< host order
};
static_assert(sizeof(NetAddress) == 16, "NetAddress is a stored 16-byte record");

/// A socket handle of the layer; -1 is never a socket.
typedef S32 NetSocket;
constexpr NetSocket InvalidSocket = -1;

namespace Net
{
   enum Error
   {
      NoError = 0,
      WouldBlock = 3,
      NotASocket = 4,
      UnknownError = 5,
   };

   /// The port that address texts without one, and openConnectTo, use.
   constexpr U16 DefaultPort = 28000;
   /// Bytes of one datagram or stream read.
   constexpr U32 MaxPacketSize = 1500;
   /// Datagrams posted per pass at most. More than the port's receive buffer can hold at once,
   /// so it only ever cuts in when peers send faster than the loop can post.
   constexpr U32 MaxDatagramsPerPass = 256;
   /// Size of the buffers the address texts are written into.
   constexpr U32 AddressStringSize = 256;

   // ---- start and stop ------------------------------------------------------------------------
   bool init();
   /// Cancels pending host look-ups, stops watching sockets and closes the UDP port. Bytes still
   /// queued and closes under way get ShutdownFlushMs in all; then closed sockets close, dropping
   /// the rest.
   void shutdown();

   // ---- UDP -----------------------------------------------------------------------------------
   /// Opens the game's UDP port (broadcast allowed, 32 KB buffers, non-blocking); the port is
   /// remembered as current even when opening fails.
   bool openPort(S32 port);
   void closePort();
   /// The port last passed to openPort (0 before any).
   S32 getCurrentPort();
   /// Drains waiting datagrams into packet events, then turns the readiness of the watched TCP
   /// sockets and finished host look-ups into connected-socket events. Once per main-loop pass.
   void process();
   Error sendto(const NetAddress* address, const U8* data, S32 count);

   // ---- waiting for input ---------------------------------------------------------------------
   /// A socket whose readiness should end the main loop's idle wait: readable or failed, or
   /// writable as well when onWritable is set (a connect under way, bytes waiting to be sent).
   /// onReadable false watches writability alone (a socket whose input nobody reads now).
   struct WakeSocket
   {
      NetSocket socket;
      bool onWritable;
      bool onReadable = true;
   };
   /// Adds the sockets process serves: the UDP port, the sockets of openListenPort and
   /// openConnectTo, every stream socket with bytes waiting to be sent (for writability), and
   /// closing sockets that wait for their peer's end (for input).
   /// Other owners of sockets add those they read on their next pass.
   void appendWakeSockets(std::vector<WakeSocket>& sockets);
   /// Waits up to timeoutMs until one of the sockets is ready; true when one is.
   bool waitForSockets(const WakeSocket* sockets, U32 count, U32 timeoutMs);

   // ---- TCP, plain ----------------------------------------------------------------------------
   NetSocket openSocket();
   /// Closes a socket in order, without waiting: the caller is done with it at once, and the layer
   /// finishes the close pass by pass. Bytes still waiting go on leaving; then the sending side
   /// ends, so the peer reads the end after the last byte, and input is read and dropped until the
   /// peer ends too (a socket closed with unread input would answer with a reset, and the system
   /// would drop what it still held to send). After CloseFlushMs it closes whatever the peer has
   /// not taken. A listener, or a socket that never connected, closes at once. It announces
   /// nothing more meanwhile.
   Error closeSocket(NetSocket socket);
   /// Closes a socket at once, dropping whatever waits to be sent (a peer that fell too far behind).
   Error closeSocketDiscardingQueue(NetSocket socket);
   constexpr U32 CloseFlushMs = 5000;
   /// At shutdown, sends and closes still under way get this long in all.
   constexpr U32 ShutdownFlushMs = 1000;
   /// Binds to port on the address in $Pref::Net::BindAddress (any address when empty).
   Error bind(NetSocket socket, U16 port);
   /// Binds a remote administration listener (telnet console, debugger) to port on the address
   /// in $Pref::Net::TelnetBindAddress, or on 127.0.0.1 when that is empty: whoever logs in there
   /// runs script, so it is reachable from this machine only unless a preference says otherwise.
   Error bindRemoteAdministration(NetSocket socket, U16 port);
   Error listen(NetSocket socket, S32 backlog);
   /// A pending connection's socket (address filled when given), or InvalidSocket.
   NetSocket accept(NetSocket socket, NetAddress* remoteAddress);
   Error setBlocking(NetSocket socket, bool blocking);
   Error setBufferSize(NetSocket socket, S32 bytes);
   Error setBroadcast(NetSocket socket, bool allow);
   /// Small writes of a TCP socket leave at once (an interactive console's prompt and lines),
   /// instead of waiting for the peer to acknowledge the last one.
   Error setNoDelay(NetSocket socket, bool noDelay);
   /// Sends count bytes of a stream socket without ever waiting: what the system takes at once
   /// goes out, the rest joins the socket's queue of unsent bytes, which process writes as the
   /// peer makes room, in order after everything sent before. NoError means every byte went out
   /// or waits in the queue. When the queue would pass its bound (getSendQueueLimit) nothing of
   /// the call is sent or queued and it answers WouldBlock; a broken connection answers
   /// UnknownError and drops what was queued.
   Error send(NetSocket socket, const U8* data, S32 count);
   /// One run of the bytes of a message sent in several (a script's send of several texts).
   struct SendPiece
   {
      const U8* data;
      U32 count;
   };
   /// Sends the pieces as one message, as send sends one run: all of it goes (now or from the
   /// queue) or none of it. Its bytes are never gathered first: the queue copies what waits.
   Error send(NetSocket socket, const SendPiece* pieces, U32 pieceCount);
   /// The bound of a stream socket's queue of unsent bytes: a send that would leave more than this
   /// waiting fails whole. Large enough for any text a script builds at once, small enough that a
   /// peer that stops reading cannot make the engine hold more.
   constexpr U32 DefaultSendQueueLimit = 16u << 20;
   void setSendQueueLimit(NetSocket socket, U32 bytes);
   U32 getSendQueueLimit(NetSocket socket);
   /// Bytes of the socket waiting in its queue (not those the system already took).
   U32 getQueuedBytes(NetSocket socket);
   /// Writes what the peers take now of every queue, and finishes closes whose queue emptied or
   /// whose time ran out. process does it each pass; a loop that holds the main thread without
   /// running process (the debugger's break) calls it itself.
   void flushSendQueues();
   /// bytesRead: the count (0: the peer closed), -1 when nothing was read.
   Error recv(NetSocket socket, U8* buffer, S32 size, S32& bytesRead);
   /// WouldBlock when the last socket call failed for want of data or room, else UnknownError.
   Error getLastError();
   /// Why the last failed bind or listen of this thread failed, in the system's words.
   const char* getLastBindErrorText();

   // ---- TCP, journaled (TCP objects): results come from the journal during playback ----------
   NetSocket openListenPort(U16 port);
   /// A non-blocking connect to "host:port" (the default port when none); names are resolved in
   /// the background. InvalidSocket when the text cannot be a stream address or connect fails.
   NetSocket openConnectTo(const char* addressText);
   void closeConnectTo(NetSocket socket);
   Error sendtoSocket(NetSocket socket, const U8* data, S32 count);
   Error sendtoSocket(NetSocket socket, const SendPiece* pieces, U32 pieceCount);

   // ---- addresses -----------------------------------------------------------------------------
   bool stringToAddress(const char* addressText, NetAddress* address);
   /// Writes one of the text forms into text (AddressStringSize bytes).
   void addressToString(const NetAddress* address, char text[AddressStringSize]);
   bool compareAddresses(const NetAddress* a, const NetAddress* b);
   /// Parses a strict dotted IPv4 address ("a.b.c.d", each 0-255).
   bool parseDottedAddress(const char* text, U8 octets[4]);

   /// Resolves a host name to an IPv4 address. The default asks the system; tests install their
   /// own so that no look-up leaves the machine. May run on a background thread.
   typedef bool (*HostResolver)(const char* name, U8 octets[4]);
   /// Installs a resolver; null restores the default.
   void setHostResolver(HostResolver resolver);
   /// Dotted addresses and "localhost" are answered at once; other names go to the resolver.
   bool resolveHost(const char* name, U8 octets[4]);
}

#pragma once
// Host sockets: IPv4 datagram and stream sockets, non-blocking readiness polling and host-name
// look-up. The engine's socket layer (platform/platformNet.h) is built on these and never on a
// system header. Sockets are the system's small integer handles; -1 is never a socket.

#include "platform/types.h"

namespace Host
{
   /// Results of a send or receive that moved no bytes (a count of 0 or more means success).
   enum SocketTransferResult : S32
   {
      SocketWouldBlock = -1,  ///< nothing can be moved now on a non-blocking socket
      SocketFailed = -2,      ///< the socket is broken or the call was refused
   };

   enum class ConnectResult
   {
      Connected,   ///< connected at once
      InProgress,  ///< a non-blocking connect is under way
      Refused,     ///< the peer or the route refused at once (reported later, as a late failure would be)
      Failed,      ///< the call itself was refused (a bad socket or address)
   };

   /// An IPv4 address (octets in network order, first octet first) and a port in host order.
   struct Ipv4Endpoint
   {
      U8 octets[4];
      U16 port;
   };

   /// Makes writes to a closed peer fail with an error instead of ending the process. Idempotent.
   void ignoreBrokenPipe();

   /// New sockets, or -1. Stream sockets may re-bind a port whose old connections are still
   /// closing, as listeners restarted by a script expect.
   S32 openStreamSocket();
   S32 openDatagramSocket();
   /// False when handle was not a socket of ours.
   bool closeSocket(S32 handle);
   /// Ends the sending side of a connected stream socket: the peer reads an orderly end once it
   /// has every byte the system already holds, and the socket can still receive. False when the
   /// socket is not connected (a listener, a connect not made, a connection already broken).
   bool shutdownSending(S32 handle);

   bool bindSocket(S32 handle, const U8 octets[4], U16 port);
   bool listenSocket(S32 handle, S32 backlog);
   /// The system's reason for the last bind or listen of this thread that failed ("Address already
   /// in use", ...).
   const char* lastBindErrorText();
   /// A pending connection's new socket, or -1 (none waiting, or a failure). *wouldBlock tells
   /// the two apart when given.
   S32 acceptConnection(S32 handle, Ipv4Endpoint& peer, bool* wouldBlock = nullptr);
   bool setSocketBlocking(S32 handle, bool blocking);
   bool setSocketBufferSizes(S32 handle, S32 bytes);
   bool setSocketBroadcast(S32 handle, bool allow);
   /// Sends small writes of a stream socket at once instead of holding them back until the
   /// peer has acknowledged what went before.
   bool setSocketNoDelay(S32 handle, bool noDelay);
   /// Starts or makes a connection; errorCode receives the system's error for Refused and Failed.
   ConnectResult connectSocket(S32 handle, const Ipv4Endpoint& peer, S32& errorCode);
   /// The local port a socket is bound to (0 when it is not bound).
   U16 localPort(S32 handle);
   /// The error a non-blocking connect ended with (0 when it succeeded), or -1 when unknown.
   S32 pendingSocketError(S32 handle);

   /// Bytes sent or received, or a SocketTransferResult. A receive of 0 bytes means the peer
   /// closed the connection. Sends never raise a signal.
   S32 sendBytes(S32 handle, const void* data, U32 count);
   S32 receiveBytes(S32 handle, void* buffer, U32 size);
   S32 sendDatagram(S32 handle, const Ipv4Endpoint& to, const void* data, U32 count);
   /// Answers the datagram's whole length, which exceeds size when it did not fit (the rest is
   /// lost). isIpv4 is false for a datagram from any other kind of address (from is left zero).
   S32 receiveDatagram(S32 handle, void* buffer, U32 size, Ipv4Endpoint& from, bool& isIpv4);

   /// One socket's readiness, filled by pollSockets.
   struct SocketReadiness
   {
      S32 handle;
      bool wantWrite;  ///< ask about writability too (a connect under way)
      bool readable;
      bool writable;
      bool failed;     ///< an error or hang-up is pending
      bool wantRead = true;  ///< false: readability does not end a wait (input nobody reads now)
   };
   /// Fills the readiness of each entry without waiting.
   void pollSockets(SocketReadiness* entries, U32 count);
   /// Waits up to timeoutMs until any entry is ready (readable, writable when asked, failed),
   /// fills the readiness of each and answers whether one is. A signal ends the wait early.
   bool waitForSockets(SocketReadiness* entries, U32 count, U32 timeoutMs);

   /// Resolves a host name to its first IPv4 address; blocks until the system answers.
   bool resolveHostIPv4(const char* name, U8 octets[4]);
   /// The system's error number of the calling thread's last failed call.
   S32 lastSystemError();
}

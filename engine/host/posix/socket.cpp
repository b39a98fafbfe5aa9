/*
 * Wraps the kernel's IPv4 stream and datagram sockets behind integer handles, with -1 for no
 * socket. Two small converters carry endpoints into sockaddr_in and back, and the four transfer
 * calls share one translation of their results: a byte count, would-block or failed. A
 * non-blocking connect is followed up by waiting for the socket to become writable and then asking
 * for its pending error. Failures of bind and listen are noted per thread for a later message;
 * other errors have to be read from errno straight after the call.
 */
#include "host/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
   // The octets already lie in network order, so they are copied as they stand and only the port
   // is converted: on a little-endian machine port 80 (0x0050) is stored as 0x5000.
   sockaddr_in toSocketAddress(const Host::Ipv4Endpoint& endpoint)
   {
      sockaddr_in address;
      std::memset(&address, 0, sizeof(address));
      address.sin_family = AF_INET;
      address.sin_port = htons(endpoint.port);
      std::memcpy(&address.sin_addr.s_addr, endpoint.octets, 4);
      return address;
   }

   void fromSocketAddress(const sockaddr_in& address, Host::Ipv4Endpoint& endpoint)
   {
      std::memcpy(endpoint.octets, &address.sin_addr.s_addr, 4);
      endpoint.port = ntohs(address.sin_port);
   }

   bool isWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

   /// Kept at the failure itself: printing the message may change errno before anyone reads it.
   thread_local int gLastBindError = 0;

   // Must run right after the system call, before errno can change. A success leaves the stored
   // error alone, so it remains that of this thread's last failed bind or listen.
   bool noteBindResult(bool succeeded)
   {
      if (!succeeded)
         gLastBindError = errno;
      return succeeded;
   }

   // Zero passes through as a count: from a stream receive with room in the buffer it means that
   // the peer has finished sending, not that nothing has arrived yet.
   S32 transferResult(ssize_t result)
   {
      if (result >= 0)
         return S32(result);
      return isWouldBlock(errno) ? Host::SocketWouldBlock : Host::SocketFailed;
   }
}

void Host::ignoreBrokenPipe()
{
   // Stream sends already pass MSG_NOSIGNAL; this also covers any other write to a dead peer.
   struct sigaction action;
   std::memset(&action, 0, sizeof(action));
   action.sa_handler = SIG_IGN;
   sigemptyset(&action.sa_mask);
   ::sigaction(SIGPIPE, &action, nullptr);
}

S32 Host::openStreamSocket()
{
   int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   if (handle < 0)
      return -1;
   // Windows lets a listener re-bind a port whose old connections linger in TIME_WAIT; Linux only
   // with this option (which, for stream sockets, still refuses two live listeners on one port).
   int on = 1;
   ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
   return handle;
}

S32 Host::openDatagramSocket()
{
   int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
   return handle < 0 ? -1 : handle;
}

bool Host::closeSocket(S32 handle) { return handle >= 0 && ::close(handle) == 0; }

// Ends only the outgoing half: the peer reads up to the end of the stream, and this side can still
// receive. The handle still needs closeSocket.
bool Host::shutdownSending(S32 handle) { return handle >= 0 && ::shutdown(handle, SHUT_WR) == 0; }

bool Host::bindSocket(S32 handle, const U8 octets[4], U16 port)
{
   Ipv4Endpoint endpoint;
   std::memcpy(endpoint.octets, octets, 4);
   endpoint.port = port;
   sockaddr_in address = toSocketAddress(endpoint);
   return noteBindResult(::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
}

bool Host::listenSocket(S32 handle, S32 backlog)
{
   // A socket that holds no port (its bind failed) is refused, as Windows refuses it: POSIX would
   // bind it to every interface on a port nobody chose and listen there.
   if (localPort(handle) == 0)
   {
      // getsockname succeeds on an unbound socket and sets no errno, so one is supplied here for
      // lastBindErrorText to report.
      errno = EINVAL;
      return noteBindResult(false);
   }
   return noteBindResult(::listen(handle, backlog) == 0);
}

const char* Host::lastBindErrorText() { return std::strerror(gLastBindError); }

S32 Host::acceptConnection(S32 handle, Ipv4Endpoint& peer, bool* wouldBlock)
{
   sockaddr_in address;
   socklen_t length = sizeof(address);
   std::memset(&address, 0, sizeof(address));
   // On Linux the new socket does not inherit O_NONBLOCK from the listener, so it starts out
   // blocking.
   int accepted = ::accept4(handle, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
   // Tells an empty queue on a non-blocking listener from a real failure; errno is read before
   // another call can change it.
   if (wouldBlock)
      *wouldBlock = accepted < 0 && isWouldBlock(errno);
   if (accepted < 0)
      return -1;
   std::memset(&peer, 0, sizeof(peer));
   if (address.sin_family == AF_INET)
      fromSocketAddress(address, peer);
   return accepted;
}

bool Host::setSocketBlocking(S32 handle, bool blocking)
{
   int flags = ::fcntl(handle, F_GETFL, 0);
   if (flags < 0)
      return false;
   flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
   return ::fcntl(handle, F_SETFL, flags) == 0;
}

// The kernel may cap either size at its own limit and still report success, so true does not
// promise the full amount.
bool Host::setSocketBufferSizes(S32 handle, S32 bytes)
{
   int value = bytes;
   return ::setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value)) == 0 &&
          ::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value)) == 0;
}

bool Host::setSocketBroadcast(S32 handle, bool allow)
{
   int value = allow ? 1 : 0;
   return ::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0;
}

// With noDelay, small writes go out at once instead of being held back while earlier data awaits
// its acknowledgement.
bool Host::setSocketNoDelay(S32 handle, bool noDelay)
{
   int value = noDelay ? 1 : 0;
   return ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0;
}

Host::ConnectResult Host::connectSocket(S32 handle, const Ipv4Endpoint& peer, S32& errorCode)
{
   errorCode = 0;
   sockaddr_in address = toSocketAddress(peer);
   if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
      return ConnectResult::Connected;
   errorCode = errno;
   switch (errorCode)
   {
   // The attempt carries on in the kernel, also after EINTR. Connecting again meanwhile gives
   // EALREADY, which counts as Failed below, so the outcome is to be taken from pendingSocketError
   // once the socket is writable.
   case EINPROGRESS:
   case EAGAIN:
   case EINTR:
      return ConnectResult::InProgress;
   case ECONNREFUSED:
   case ENETUNREACH:
   case EHOSTUNREACH:
   case ETIMEDOUT:
   case ECONNRESET:
   case EADDRNOTAVAIL:
      return ConnectResult::Refused;
   default:
      return ConnectResult::Failed;
   }
}

// After a bind to port 0 this gives the port the kernel chose. The result 0 covers an unbound
// socket, a failed query and an address that is not IPv4.
U16 Host::localPort(S32 handle)
{
   sockaddr_in address;
   socklen_t length = sizeof(address);
   std::memset(&address, 0, sizeof(address));
   if (::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
      return 0;
   return ntohs(address.sin_port);
}

// Reading SO_ERROR also clears it, so the value has to be kept by the caller. -1 means that the
// query itself failed.
S32 Host::pendingSocketError(S32 handle)
{
   int error = 0;
   socklen_t length = sizeof(error);
   if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
      return -1;
   return error;
}

// A stream may take fewer bytes than count; the caller sends the rest from there.
S32 Host::sendBytes(S32 handle, const void* data, U32 count)
{
   return transferResult(::send(handle, data, count, MSG_NOSIGNAL));
}

S32 Host::receiveBytes(S32 handle, void* buffer, U32 size) { return transferResult(::recv(handle, buffer, size, 0)); }

S32 Host::sendDatagram(S32 handle, const Ipv4Endpoint& to, const void* data, U32 count)
{
   sockaddr_in address = toSocketAddress(to);
   return transferResult(
      ::sendto(handle, data, count, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
}

S32 Host::receiveDatagram(S32 handle, void* buffer, U32 size, Ipv4Endpoint& from, bool& isIpv4)
{
   sockaddr_storage address;
   socklen_t length = sizeof(address);
   std::memset(&address, 0, sizeof(address));
   std::memset(&from, 0, sizeof(from));
   // MSG_TRUNC returns the datagram's full length even when it did not fit: 1500 bytes read into a
   // buffer of 1000 give 1500, with 1000 stored. A result above size therefore marks a cut
   // datagram and is not the number of valid bytes.
   ssize_t result = ::recvfrom(handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length);
   isIpv4 = result >= 0 && address.ss_family == AF_INET;
   if (isIpv4)
      fromSocketAddress(*reinterpret_cast<sockaddr_in*>(&address), from);
   return transferResult(result);
}

void Host::pollSockets(SocketReadiness* entries, U32 count)
{
   waitForSockets(entries, count, 0);
}

bool Host::waitForSockets(SocketReadiness* entries, U32 count, U32 timeoutMs)
{
   std::vector<pollfd> descriptors(count);
   for (U32 i = 0; i < count; i++)
   {
      // poll skips a negative handle and reports no events for it.
      descriptors[i].fd = entries[i].handle;
      descriptors[i].events = short((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
      descriptors[i].revents = 0;
   }
   // poll waits without limit on a negative timeout, and 0xffffffff would turn into -1; the cap is
   // about 24.8 days.
   const int timeout = timeoutMs > 0x7fffffffu ? 0x7fffffff : int(timeoutMs);
   // With nothing to watch poll is a plain sleep; a signal (a request to quit) ends it early.
   const int ready = ::poll(count ? descriptors.data() : nullptr, nfds_t(count), timeout);
   for (U32 i = 0; i < count; i++)
   {
      // After a timeout or an error every flag is cleared, so no entry keeps the readiness of an
      // earlier call.
      short events = ready > 0 ? descriptors[i].revents : short(0);
      entries[i].readable = (events & POLLIN) != 0;
      entries[i].writable = (events & POLLOUT) != 0;
      // These events come even when neither reading nor writing was asked for. A hang-up can
      // arrive with data still unread, so readable and failed may both be set.
      entries[i].failed = (events & (POLLERR | POLLHUP | POLLNVAL)) != 0;
   }
   return ready > 0;
}

// Can block while a name server is asked. The first IPv4 address wins, and octets stays untouched
// when there is none.
bool Host::resolveHostIPv4(const char* name, U8 octets[4])
{
   addrinfo hints;
   std::memset(&hints, 0, sizeof(hints));
   hints.ai_family = AF_INET;
   hints.ai_socktype = SOCK_STREAM;
   addrinfo* found = nullptr;
   if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
      return false;
   bool ok = false;
   for (addrinfo* walk = found; walk; walk = walk->ai_next)
   {
      if (walk->ai_family == AF_INET && walk->ai_addr)
      {
         std::memcpy(octets, &reinterpret_cast<sockaddr_in*>(walk->ai_addr)->sin_addr.s_addr, 4);
         ok = true;
         break;
      }
   }
   ::freeaddrinfo(found);
   return ok;
}

S32 Host::lastSystemError() { return errno; }

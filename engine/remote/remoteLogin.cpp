/*
 * Shares the login work of the remote services: opening their listener, comparing passwords and
 * slowing down repeated guesses. A service asks waitFor before it reads an attempt, then reports
 * the outcome through recordWrongPassword or recordSuccess. The throttle keeps one entry per IPv4
 * address in mEntries, and all times are unsigned milliseconds whose differences stay right when
 * the clock wraps.
 */
#include "remote/remoteLogin.h"

#include "console/console.h"
#include "platform/platformTime.h"

#include <cstring>

NetSocket RemoteLogin::reopenListener(NetSocket listener, S32 port, const char* service)
{
   // The old listener goes first, so the same port can be bound again.
   if (listener != InvalidSocket)
      Net::closeSocket(listener);
   if (port == 0 || port == -1)
      return InvalidSocket;
   NetSocket socket = Net::openSocket();
   if (socket == InvalidSocket)
   {
      Con::errorTyped(ConsoleLogEntry::General, "%s - could not open a socket for port %d.", service, port);
      return InvalidSocket;
   }
   // The range test comes before the cast to U16, which would turn 65537 into port 1.
   if (port < 1 || port > 65535 || Net::bindRemoteAdministration(socket, U16(port)) != Net::NoError ||
       Net::listen(socket, 4) != Net::NoError)
   {
      const char* reason = (port < 1 || port > 65535) ? "no such port" : Net::getLastBindErrorText();
      Con::errorTyped(ConsoleLogEntry::General, "%s - could not listen on port %d: %s.", service, port, reason);
      Net::closeSocket(socket);
      return InvalidSocket;
   }
   Net::setBlocking(socket, false);
   return socket;
}

void RemoteLogin::noteSlowClientDisconnected(const NetAddress& address, const char* service)
{
   const U8* peer = address.netNum;
   Con::warn("%s - disconnected %i.%i.%i.%i: more than %u bytes of its output waited unread.", service, peer[0],
             peer[1], peer[2], peer[3], ClientSendQueueLimit);
}

U32 RemoteLogin::recordWrongPassword(LoginThrottle& throttle, const NetAddress& address, const char* service)
{
   const U8* peer = address.netNum;
   const U32 wait = throttle.recordFailure(address, Platform::getRealMilliseconds());
   Con::warn("%s::process - wrong password from %i.%i.%i.%i; that address waits %u ms before its next try.",
             service, peer[0], peer[1], peer[2], peer[3], wait);
   return wait;
}

bool RemoteLogin::passwordMatches(const std::string& password, const char* attempt)
{
   const size_t passwordLength = password.size();
   const size_t attemptLength = std::strlen(attempt);
   // Without this test an empty attempt would match an empty password.
   if (passwordLength == 0)
      return false;
   // Every byte of the longer text is looked at, whatever the outcome.
   const size_t length = passwordLength > attemptLength ? passwordLength : attemptLength;
   // Different lengths leave a bit set here, so "ab" against "abc" (2 ^ 3 = 1) fails whatever the
   // bytes say.
   unsigned difference = unsigned(passwordLength ^ attemptLength);
   for (size_t i = 0; i < length; i++)
   {
      unsigned char a = i < passwordLength ? static_cast<unsigned char>(password[i]) : 0;
      unsigned char b = i < attemptLength ? static_cast<unsigned char>(attempt[i]) : 0;
      difference |= unsigned(a ^ b);
   }
   return difference == 0;
}

LoginThrottle::Entry* LoginThrottle::find(const NetAddress& address)
{
   for (Entry& entry : mEntries)
      if (std::memcmp(entry.octets, address.netNum, 4) == 0)
         return &entry;
   return nullptr;
}

const LoginThrottle::Entry* LoginThrottle::find(const NetAddress& address) const
{
   return const_cast<LoginThrottle*>(this)->find(address);
}

U32 LoginThrottle::waitFor(const NetAddress& address, U32 nowMs) const
{
   const Entry* entry = find(address);
   if (!entry)
      return 0;
   // Unsigned subtraction survives the wrap: a failure at 0xFFFFFFFB seen at 5 is 10 ms old.
   U32 elapsed = nowMs - entry->lastFailureMs;
   return elapsed >= entry->delayMs ? 0 : entry->delayMs - elapsed;
}

U32 LoginThrottle::recordFailure(const NetAddress& address, U32 nowMs)
{
   // Old entries go first, then the oldest one when the table is full.
   for (size_t i = mEntries.size(); i-- > 0;)
      if (nowMs - mEntries[i].lastFailureMs > ForgetAfterMs)
         mEntries.erase(mEntries.begin() + std::ptrdiff_t(i));
   Entry* entry = find(address);
   if (!entry)
   {
      // New entries are appended and a repeated failure updates its entry in place, so the front
      // is the address added earliest.
      if (mEntries.size() >= MaxAddresses)
         mEntries.erase(mEntries.begin());
      Entry fresh{};
      std::memcpy(fresh.octets, address.netNum, 4);
      mEntries.push_back(fresh);
      // Taken after push_back, which may move the entries.
      entry = &mEntries.back();
   }
   entry->failures++;
   entry->lastFailureMs = nowMs;
   U32 delay = FirstDelayMs;
   // The waits run 200, 400, 800, 1600, 3200, 6400, then 12800 cut to 10000. Stopping at the limit
   // also keeps the doubling from overflowing.
   for (U32 i = 1; i < entry->failures && delay < MaxDelayMs; i++)
      delay *= 2;
   entry->delayMs = delay < MaxDelayMs ? delay : MaxDelayMs;
   return entry->delayMs;
}

void LoginThrottle::recordSuccess(const NetAddress& address)
{
   for (size_t i = 0; i < mEntries.size(); i++)
   {
      if (std::memcmp(mEntries[i].octets, address.netNum, 4) == 0)
      {
         mEntries.erase(mEntries.begin() + std::ptrdiff_t(i));
         // An address has one entry at most, since recordFailure adds one only after find came
         // back empty.
         return;
      }
   }
}

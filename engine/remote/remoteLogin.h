#pragma once
// What the telnet console and the telnet debugger share about logging in: the password check and
// the throttle that slows down guessing from one address.

#include "platform/platformNet.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace RemoteLogin
{
   /// Whether attempt is the whole password. The time taken does not depend on where the two
   /// differ. An empty password never matches: it turns its access level off.
   bool passwordMatches(const std::string& password, const char* attempt);
}

/// Counts wrong passwords per peer address and makes that address wait longer after each one
/// (from a fifth of a second, doubling, up to ten seconds). A right password forgets the address.
class LoginThrottle
{
public:
   static constexpr U32 FirstDelayMs = 200;
   static constexpr U32 MaxDelayMs = 10000;
   /// Addresses are forgotten after this long without a wrong password.
   static constexpr U32 ForgetAfterMs = 10 * 60 * 1000;
   static constexpr U32 MaxAddresses = 256;

   /// Milliseconds until address may try a password again (0: now).
   U32 waitFor(const NetAddress& address, U32 nowMs) const;
   /// Notes a wrong password; answers the wait it imposes.
   U32 recordFailure(const NetAddress& address, U32 nowMs);
   void recordSuccess(const NetAddress& address);

private:
   struct Entry
   {
      U8 octets[4];
      U32 failures;
      U32 lastFailureMs;
      U32 delayMs;
   };
   Entry* find(const NetAddress& address);
   const Entry* find(const NetAddress& address) const;
   std::vector<Entry> mEntries;
};

namespace RemoteLogin
{
   /// How long a connection may take to log in before it is dropped: one that never does would
   /// otherwise hold its descriptor (and the debugger's only place) forever.
   constexpr U32 DefaultLoginTimeoutMs = 30000;

   /// Closes `listener` if it is open and, for a port other than 0 or -1, opens a non-blocking
   /// listener there, bound where remote administration may listen. Answers the new listener
   /// (InvalidSocket when there is none, with an error naming `service`, the port and the reason
   /// when the port could not be had).
   NetSocket reopenListener(NetSocket listener, S32 port, const char* service);

   /// Whether a connection made at connectedMs has run out of time to log in at nowMs.
   inline bool loginTimedOut(U32 connectedMs, U32 nowMs, U32 timeoutMs) { return nowMs - connectedMs >= timeoutMs; }

   /// Bytes sent to a client that may wait unread (beyond what the system holds) before the client
   /// is disconnected: printing never waits for a watcher, nor piles up without end for one.
   constexpr U32 ClientSendQueueLimit = 4u << 20;
   /// The console note, on behalf of `service`, that the client at address was disconnected for
   /// leaving that much unread. Printed from the service's own pass, never from inside a print.
   void noteSlowClientDisconnected(const NetAddress& address, const char* service);

   /// Notes a wrong password from address in the throttle and warns about it on behalf of
   /// `service` (the class name leading the message); answers the wait imposed on the address.
   U32 recordWrongPassword(LoginThrottle& throttle, const NetAddress& address, const char* service);
}

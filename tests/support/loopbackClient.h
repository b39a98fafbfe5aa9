#pragma once
// A TCP client on the loopback address for tests of the engine's listeners, and helpers that
// find free loopback ports and capture the platform events the socket layer posts.

#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/types.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

/// A port on 127.0.0.1 that nothing listens on right now.
U16 freeLoopbackPort();
/// A datagram port on 127.0.0.1 that nothing is bound to right now.
U16 freeLoopbackDatagramPort();

/// Runs pump (if any) until done() holds or the time runs out: waitUntil (support/waitUntil.h)
/// with a pump and a step of a millisecond, since the listeners under test are served by it.
bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& pump, U32 timeoutMs = 30000);

class LoopbackClient
{
public:
   /// Connects to 127.0.0.1:port (the connect completes once the engine accepts or its backlog
   /// takes it); isOpen tells whether it worked.
   explicit LoopbackClient(U16 port);
   ~LoopbackClient();
   LoopbackClient(const LoopbackClient&) = delete;
   LoopbackClient& operator=(const LoopbackClient&) = delete;

   bool isOpen() const { return mSocket >= 0; }
   void send(const std::string& bytes);
   void close();

   /// Reads until text arrives after what earlier waits consumed, then consumes through it.
   /// pump runs between reads (for listeners served by the calling thread).
   bool waitFor(const std::string& text, const std::function<void()>& pump = {}, U32 timeoutMs = 30000);
   /// Reads until the engine closes the connection.
   bool waitForClose(const std::function<void()>& pump = {}, U32 timeoutMs = 30000);
   /// Reads what arrives within the time given (never for a verdict: what is awaited, waitFor waits for).
   void drain(const std::function<void()>& pump, U32 milliseconds);
   /// What has arrived and was not consumed by waitFor.
   std::string unread() const { return mReceived.substr(mConsumed); }
   /// Everything that has arrived, consumed or not.
   const std::string& received() const { return mReceived; }
   bool peerClosed() const { return mPeerClosed; }
   /// Whether the connection ended with a failure (a reset) rather than the peer's orderly end.
   bool peerReset() const { return mPeerReset; }

private:
   void readAvailable();
   S32 mSocket = -1;
   std::string mReceived;
   size_t mConsumed = 0;
   bool mPeerClosed = false;
   bool mPeerReset = false;
};

/// A game interface that keeps a copy of every posted event, in order.
class RecordingGame : public GameInterface
{
public:
   void postEvent(const PlatformEvent& event) override;
   std::vector<std::vector<U8>> events;

   /// The events of one type, as their records.
   template <typename T> std::vector<T> eventsOf(U16 type) const
   {
      std::vector<T> found;
      for (const std::vector<U8>& bytes : events)
      {
         if (reinterpret_cast<const PlatformEvent*>(bytes.data())->type != type)
            continue;
         T record;
         std::memcpy(static_cast<void*>(&record), bytes.data(), bytes.size());
         found.push_back(record);
      }
      return found;
   }
};

#include "support/loopbackClient.h"

#include "support/waitUntil.h"

#include "host/socket.h"

#include <cstring>

namespace
{
   const U8 Loopback[4] = {127, 0, 0, 1};

   // Binding to port 0 makes the system pick an unused port; the socket is closed again so that
   // the caller can bind it. Answers 0 when the socket could not be opened or bound.
   U16 freePort(S32 socket)
   {
      U16 port = 0;
      if (socket >= 0 && Host::bindSocket(socket, Loopback, 0))
         port = Host::localPort(socket);
      Host::closeSocket(socket);
      return port;
   }
}

U16 freeLoopbackPort() { return freePort(Host::openStreamSocket()); }

U16 freeLoopbackDatagramPort() { return freePort(Host::openDatagramSocket()); }

bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& pump, U32 timeoutMs)
{
   return waitUntil(
      [&]
      {
         if (pump)
            pump();
         return done();
      },
      std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(1));
}

LoopbackClient::LoopbackClient(U16 port)
{
   mSocket = Host::openStreamSocket();
   if (mSocket < 0)
      return;
   Host::Ipv4Endpoint peer{{127, 0, 0, 1}, port};
   S32 error = 0;
   if (Host::connectSocket(mSocket, peer, error) != Host::ConnectResult::Connected)
   {
      close();
      return;
   }
   // From here on readAvailable relies on SocketWouldBlock when nothing has arrived; a blocking
   // receive would stall the pump.
   Host::setSocketBlocking(mSocket, false);
}

LoopbackClient::~LoopbackClient() { close(); }

void LoopbackClient::close()
{
   if (mSocket >= 0)
      Host::closeSocket(mSocket);
   mSocket = -1;
}

void LoopbackClient::send(const std::string& bytes)
{
   // Kept across polls so that a partial send resumes: if 4 of 10 bytes are taken, the next call
   // offers 6 from offset 4.
   size_t sent = 0;
   waitUntil(
      [&]
      {
         while (mSocket >= 0 && sent < bytes.size())
         {
            const S32 count = Host::sendBytes(mSocket, bytes.data() + sent, U32(bytes.size() - sent));
            if (count == Host::SocketFailed)
               return true;
            if (count <= 0)
               return false; // the buffer is full: look again after a step
            sent += size_t(count);
         }
         return true;
      },
      TestSupport::kWaitDeadline, std::chrono::milliseconds(1));
}

void LoopbackClient::readAvailable()
{
   char buffer[4096];
   while (mSocket >= 0 && !mPeerClosed)
   {
      S32 count = Host::receiveBytes(mSocket, buffer, sizeof(buffer));
      if (count == Host::SocketWouldBlock)
         return;
      // Zero is the peer's orderly end, a negative count a failure; would-block has to be ruled
      // out first.
      if (count <= 0)
      {
         mPeerClosed = true;
         mPeerReset = count < 0;
         return;
      }
      mReceived.append(buffer, size_t(count));
   }
}

bool LoopbackClient::waitFor(const std::string& text, const std::function<void()>& pump, U32 timeoutMs)
{
   size_t found = std::string::npos;
   bool ok = pumpUntil(
      [&]
      {
         readAvailable();
         found = mReceived.find(text, mConsumed);
         // A close ends the wait early, but text that came before it still counts, since the
         // search follows the read.
         return found != std::string::npos || mPeerClosed;
      },
      pump, timeoutMs);
   if (!ok || found == std::string::npos)
      return false;
   mConsumed = found + text.size();
   return true;
}

bool LoopbackClient::waitForClose(const std::function<void()>& pump, U32 timeoutMs)
{
   return pumpUntil(
      [&]
      {
         readAvailable();
         return mPeerClosed;
      },
      pump, timeoutMs);
}

void LoopbackClient::drain(const std::function<void()>& pump, U32 milliseconds)
{
   pumpUntil(
      [&]
      {
         readAvailable();
         return false;
      },
      pump, milliseconds);
}

void RecordingGame::postEvent(const PlatformEvent& event)
{
   const U8* bytes = reinterpret_cast<const U8*>(&event);
   // Copies event.size bytes rather than sizeof(PlatformEvent), so a larger record keeps its tail.
   events.emplace_back(bytes, bytes + event.size);
}

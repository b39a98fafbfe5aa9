#pragma once
// What the TCP and HTTP object tests share: a game object that hands the connected-socket events
// to the TCP objects, a listener and a resolver of the test's own, script callbacks that log, and
// outside peers (Python programs, curl) run in the background.

#include "platform/gameInterface.h"
#include "platform/types.h"
#include "support/tempDirectory.h"

#include <string>
#include <vector>
#include <sys/types.h>

namespace TcpTestSupport
{
   /// The game's dispatch of connected-socket events, and one main-loop pass of networking.
   class DispatchingGame : public GameInterface
   {
   public:
      void processConnectedAcceptEvent(ConnectedAcceptEvent* event) override;
      void processConnectedReceiveEvent(ConnectedReceiveEvent* event) override;
      void processConnectedNotifyEvent(ConnectedNotifyEvent* event) override;
      /// Net::process, then the queued events.
      void pump();
   };

   /// Answers "loopback.test" with 127.0.0.1 and refuses every other name, so no look-up leaves
   /// the machine.
   bool testResolver(const char* name, U8 octets[4]);

   /// Script callbacks on the named object that append "name:callback;" (and the line, for
   /// "onLine") to $tcpLog.
   void defineLoggingCallbacks(const std::string& name);

   /// A listening socket on 127.0.0.1 that accepts and can tell when its last peer closed.
   class LoopbackListener
   {
   public:
      LoopbackListener();
      ~LoopbackListener();
      bool isOpen() const { return mSocket >= 0; }
      U16 port() const { return mPort; }
      /// Accepts one waiting connection; false when none waits.
      bool acceptOne();
      /// Whether the last accepted connection was closed by its peer.
      bool lastPeerClosed();
      /// Sends bytes on the last accepted connection; false when they did not all go.
      bool sendToLast(const std::string& bytes);
      void closeLast();
      /// What has arrived on the last accepted connection since the previous read.
      std::string readFromLast();

   private:
      S32 mSocket = -1;
      U16 mPort = 0;
      std::vector<S32> mAccepted;
   };

   /// A program run in the background with its output collected in a file; killed when the
   /// object goes if it has not ended.
   class BackgroundProgram
   {
   public:
      explicit BackgroundProgram(const std::vector<std::string>& command, const std::string& directory = ".");
      ~BackgroundProgram();
      BackgroundProgram(const BackgroundProgram&) = delete;
      BackgroundProgram& operator=(const BackgroundProgram&) = delete;

      bool started() const { return mPid > 0; }
      /// Everything it printed on its standard output so far.
      std::string output() const;
      /// The whole lines it printed so far.
      std::vector<std::string> outputLines() const;
      /// Whether it has ended (reaping it); its exit status in status.
      bool ended(int* status = nullptr);

   private:
      TempDirectory mFolder;
      pid_t mPid = -1;
      bool mReaped = false;
      int mStatus = -1;
   };

   /// The system's Python, which carries the packages the tests lean on.
   std::string python();

   /// A one-connection HTTP responder in Python: prints its port, then the hex of the request it
   /// read (up to the empty line), answers response, and closes (or, with keepOpen, waits for
   /// the client to close first).
   std::vector<std::string> responderCommand(const std::string& response, bool keepOpen);

   std::string toHex(const std::string& bytes);
   std::string fromHex(const std::string& hex);
}

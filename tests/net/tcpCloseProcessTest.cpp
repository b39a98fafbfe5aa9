// A game's TCP object sends megabytes and lets go of its socket (disconnect, or delete) before the
// peer has read them: the peer still reads every byte, then an orderly end, never a reset. A peer
// that talks meanwhile (a keep-alive every 50 ms) is the hard case: a socket closed with its
// input unread answers with a reset, and the system throws away what it still held to send.
//
// What it costs besides its own process (a child engine): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "tcpGameScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

using TcpGameScript::replaced;

namespace
{
   /// Generous, for an engine started on a loaded machine; every wait ends as soon as it is met.
   constexpr int kRunSeconds = 60;
   constexpr auto kKeepAliveEvery = std::chrono::milliseconds(50);

   struct CloseRow
   {
      const char* name;
      int megabytes;       ///< sent in one pass, each its index and the script's megabyte
      const char* close;   ///< how the script lets go: "disconnect" or "delete"
      bool fromFirstLine;  ///< at the peer's first line, once the system had a few passes to take them
      bool talking;        ///< the peer sends a keep-alive at once and every 50 ms while it reads
   };

   const CloseRow kRows[] = {
      {"QueuedSilentPeer", 8, "disconnect", false, false},
      {"QueuedTalkingPeerDeleted", 8, "delete", false, true},
      {"SentThenDisconnectedTalkingPeer", 2, "disconnect", true, true},
   };

   const std::string Script = std::string(TcpGameScript::Opening) + R"(
function letGo()
{
   if ("@HOW@" $= "delete")
      Peer.delete();
   else
      Peer.disconnect();
   echo("CLOSED: let go");
}

new TCPObject(Server);
function Server::onConnectRequest(%this, %address, %tag)
{
   new TCPObject(Peer, %tag);
   for (%i = 0; %i < @MEGABYTES@; %i++)
      Peer.send(%i, $chunk);
   if (!@FROMLINE@)
      letGo();
}
function Peer::onLine(%this, %line)
{
   if (@FROMLINE@)
      letGo();
}
Server.listen(@PORT@);
echo("CLOSED: listening");
)";

   class TcpCloseProcess : public ::testing::TestWithParam<CloseRow>
   {
   };
}

TEST_P(TcpCloseProcess, ThePeerGetsEveryByteThenAnOrderlyEnd)
{
   const CloseRow& row = GetParam();
   const U16 port = freeLoopbackPort();
   TempDirectory dir;
   std::string script = replaced(Script, "@MEGABYTES@", std::to_string(row.megabytes));
   script = replaced(script, "@HOW@", row.close);
   script = replaced(script, "@FROMLINE@", row.fromFirstLine ? "1" : "0");
   dir.writeFile("main.cs", replaced(script, "@PORT@", std::to_string(port)));
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   ASSERT_TRUE(game.waitForOutput("CLOSED: listening", kRunSeconds)) << game.output();

   // The peer reads nothing until the game has let go, so that more waits than the system holds.
   LoopbackClient peer(port);
   ASSERT_TRUE(peer.isOpen());
   auto lastKeepAlive = std::chrono::steady_clock::now();
   if (row.talking)
      peer.send("keep-alive\n");
   ASSERT_TRUE(game.waitForOutput("CLOSED: let go", kRunSeconds)) << game.output();
   // A word from the peer right after the game let go, before it reads anything: the game's side
   // must take it without answering with a reset, whether its queue has emptied yet or not.
   if (row.talking)
   {
      peer.send("keep-alive\n");
      lastKeepAlive = std::chrono::steady_clock::now();
   }

   const bool ended = peer.waitForClose(
      [&]
      {
         const auto now = std::chrono::steady_clock::now();
         if (row.talking && now - lastKeepAlive >= kKeepAliveEvery && !peer.peerClosed())
         {
            peer.send("keep-alive\n");
            lastKeepAlive = now;
         }
      },
      kRunSeconds * 1000);
   EXPECT_TRUE(ended) << "no end after " << peer.unread().size() << " bytes";
   EXPECT_FALSE(peer.peerReset()) << "a reset after " << peer.unread().size() << " bytes";

   std::string expected;
   const std::string megabyte = TcpGameScript::megabyte();
   for (int i = 0; i < row.megabytes; ++i)
      expected += std::to_string(i) + megabyte;
   EXPECT_EQ(peer.unread().size(), expected.size());
   EXPECT_TRUE(peer.unread() == expected) << "the bytes differ from what was sent";

   peer.close();
   game.sendSignal(SIGTERM);
   EXPECT_EQ(game.waitForExit(kRunSeconds), 0) << game.output();
}

INSTANTIATE_TEST_SUITE_P(Rows, TcpCloseProcess, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CloseRow>& info) { return std::string(info.param.name); });

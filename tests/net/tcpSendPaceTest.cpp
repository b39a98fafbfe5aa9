// A game whose TCP object sends megabytes to a peer that reads nothing for seconds, then
// everything: its scheduled beats keep their pace throughout (the game measures the longest gap
// between two), and the peer receives every byte in order.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "tcpGameScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using TcpGameScript::replaced;

namespace
{
   constexpr int Sends = 8;
   /// Beats of 10 ms the peer lets pass, reading nothing, after the sends.
   constexpr int QuietBeats = 200;
   /// Longest gap between two beats that counts as keeping pace: generous for a loaded machine,
   /// yet far below the seconds a send that waits for its peer takes.
   constexpr int GapBoundMs = 1000;

   const std::string Script = std::string(TcpGameScript::Opening) + R"(
$beats = 0;
$maxGap = 0;
$last = getRealTime();
function beat()
{
   %now = getRealTime();
   if (%now - $last > $maxGap)
      $maxGap = %now - $last;
   $last = %now;
   $beats++;
   if ($beats == $quietUntil)
      echo("PACE: quiet beats done");
   schedule(10, 0, beat);
}

new TCPObject(Server);
function Server::onConnectRequest(%this, %address, %tag)
{
   new TCPObject(Peer, %tag);
   // Measured from the beat before the sends, so that their own time counts.
   $maxGap = 0;
   for (%i = 0; %i < SENDS; %i++)
      Peer.send(%i, $chunk);
   $quietUntil = $beats + QUIET;
   echo("PACE: sent");
}
function Peer::onLine(%this, %line)
{
   echo("PACE: " @ %line @ " maxGap " @ $maxGap @ " drops " @ $Stats::netPacketsDropped @ ";");
   if (%line $= "done")
      quit();
}
Server.listen(PORT);
beat();
echo("PACE: listening");
)";

   /// The longest gap the game reported after the line it was sent; -1 when it reported none.
   int reportedGap(const std::string& output, const std::string& line)
   {
      const std::string start = "PACE: " + line + " maxGap ";
      const size_t at = output.find(start);
      return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + start.size());
   }
}

TEST(TcpSendPace, BeatsKeepTheirPaceWhileAPeerReadsNothingAndEveryByteArrivesInOrder)
{
   const U16 port = freeLoopbackPort();
   TempDirectory dir;
   std::string script = replaced(Script, "SENDS", std::to_string(Sends));
   script = replaced(script, "QUIET", std::to_string(QuietBeats));
   dir.writeFile("main.cs", replaced(script, "PORT", std::to_string(port)));
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   ASSERT_TRUE(game.waitForOutput("PACE: listening", 60)) << game.output();

   // More than the system's buffers hold goes to a peer that reads nothing for a while.
   LoopbackClient peer(port);
   ASSERT_TRUE(peer.isOpen());
   ASSERT_TRUE(game.waitForOutput("PACE: sent", 60)) << game.output();
   ASSERT_TRUE(game.waitForOutput("PACE: quiet beats done", 120)) << game.output();
   peer.send("quiet\n");
   ASSERT_TRUE(game.waitForOutput("PACE: quiet maxGap", 60)) << game.output();
   const int quietGap = reportedGap(game.output(), "quiet");
   std::printf("longest gap between beats while the peer read nothing: %d ms\n", quietGap);
   RecordProperty("quietMaxGapMs", std::to_string(quietGap));
   EXPECT_GE(quietGap, 0);
   EXPECT_LT(quietGap, GapBoundMs);

   // Now it reads everything: all of it, in order, and nothing else.
   const std::string bytes = TcpGameScript::megabyte();
   std::string expected;
   for (int i = 0; i < Sends; ++i)
      expected += std::to_string(i) + bytes;
   EXPECT_TRUE(peer.waitFor(expected, {}, 120000)) << peer.unread().size() << " of " << expected.size() << " bytes";
   EXPECT_EQ(peer.unread(), "");

   peer.send("done\n");
   ASSERT_EQ(game.waitForExit(60), 0) << game.output();
   const std::string output = game.output();
   const int gap = reportedGap(output, "done");
   std::printf("longest gap between beats from the sends to the last byte read: %d ms\n", gap);
   RecordProperty("maxGapMs", std::to_string(gap));
   EXPECT_GE(gap, 0);
   EXPECT_LT(gap, GapBoundMs);
   EXPECT_NE(output.find("PACE: done maxGap " + std::to_string(gap) + " drops 0;"), std::string::npos) << output;
}

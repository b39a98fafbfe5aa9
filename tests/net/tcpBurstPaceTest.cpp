// Bursts a TCP object meets in one pass keep the game's pace: a hundred sends of 5 MB in one pass
// (most refused by the queue's bound) followed by small sends behind the queued megabytes, and a
// peer that sends 40 MB without a line end, which reaches script as cut lines. The game measures
// the longest gap between its 10 ms beats; the bounds only catch a hitch of seconds (each byte
// copied again and again, a line of many megabytes handed to script at once), never a busy
// machine. What arrives is checked whole: every accepted send, in order, and nothing else.
//
// What it costs besides its own process (a child engine): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "net/tcpObject.h"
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
   /// Generous, for an engine started on a loaded machine; every wait ends as soon as it is met.
   constexpr int kRunSeconds = 120;
   constexpr int kBigSends = 100;
   constexpr size_t kBigSendBytes = 5u << 20;
   constexpr int kSmallSends = 500;
   constexpr size_t kLineBytes = 40u << 20;

   struct BurstRow
   {
      const char* name;
      const char* mode;  ///< "sends" or "line"
      int gapBoundMs;
   };

   const BurstRow kRows[] = {
      {"ManyBigSendsThenSmallOnes", "sends", 1000},
      {"FortyMegabytesWithoutALineEnd", "line", 500},
   };

   const char* const Script = R"(
$Pref::Net::BindAddress = "127.0.0.1";
$beats = 0;
$maxGap = 0;
$last = getRealTime();
$smallSent = 0;
function beat()
{
   %now = getRealTime();
   if (%now - $last > $maxGap)
      $maxGap = %now - $last;
   $last = %now;
   $beats++;
   // Small sends behind what the big ones left queued, ten a beat.
   if ($bigDone && $smallSent < @SMALL@)
   {
      for (%i = 0; %i < 10; %i++)
      {
         Peer.send("#s" @ $smallSent @ "|");
         $smallSent++;
      }
      if ($smallSent == @SMALL@)
         Peer.send("#end|");
   }
   schedule(10, 0, beat);
}

// Made before any beat: building it is the interpreter's work, not the network's.
function makeFiller()
{
   %mebibyte = "y";
   while (strlen(%mebibyte) < 1048576)
      %mebibyte = %mebibyte @ %mebibyte;
   return %mebibyte @ %mebibyte @ %mebibyte @ %mebibyte @ %mebibyte;
}
if ("@MODE@" $= "sends")
   $filler = makeFiller();

new TCPObject(Server);
function Server::onConnectRequest(%this, %address, %tag)
{
   new TCPObject(Peer, %tag);
   if ("@MODE@" !$= "sends")
      return;
   // Measured from the beat before the sends, so that their own time counts.
   $maxGap = 0;
   %dropsBefore = $Stats::netPacketsDropped;
   for (%i = 0; %i < @BIG@; %i++)
      Peer.send("#" @ %i @ "|", $filler);
   echo("BURST: big sends done, refused " @ $Stats::netPacketsDropped - %dropsBefore @ ";");
   $bigDone = true;
}
$lines = 0;
$fullLines = 0;
$restBytes = 0;
function Peer::onLine(%this, %line)
{
   if (%line $= "done")
   {
      echo("BURST: done maxGap " @ $maxGap @ " lines " @ $lines @ " full " @ $fullLines @ " rest " @ $restBytes @ ";");
      quit();
      return;
   }
   if ($lines == 0 && "@MODE@" $= "line")
      $maxGap = 0;  // from the first cut line on
   %length = strlen(%line);
   // A line end that arrives just after a cut ends an empty line: whether it does depends on
   // how the bytes were split on the way.
   if (%length == 0)
      return;
   $lines++;
   if (%length == @BOUND@)
      $fullLines++;
   else
      $restBytes += %length;
}
Server.listen(@PORT@);
beat();
echo("BURST: listening");
)";

   /// The number the game printed after `label`, or -1.
   long long reported(const std::string& output, const std::string& label)
   {
      const size_t at = output.find(label);
      return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + label.size());
   }

   /// Checks what the peer received in the sends row: accepted big sends ("#<index>|" and the
   /// filler) with rising indexes, then every small send in order, then the end; answers how many
   /// big sends arrived, or -1 (after a failure) when the bytes are not that.
   int checkSendsReceived(const std::string& bytes)
   {
      const std::string filler(kBigSendBytes, 'y');
      size_t at = 0;
      int bigCount = 0;
      int lastIndex = -1;
      while (at < bytes.size() && bytes.compare(at, 2, "#s") != 0)
      {
         const size_t bar = bytes.find('|', at);
         if (bytes[at] != '#' || bar == std::string::npos)
         {
            ADD_FAILURE() << "no big send's start at byte " << at;
            return -1;
         }
         const int index = std::atoi(bytes.c_str() + at + 1);
         if (index <= lastIndex || index >= kBigSends || bytes.compare(bar + 1, filler.size(), filler) != 0)
         {
            ADD_FAILURE() << "big send " << index << " after " << lastIndex << " is not whole at byte " << at;
            return -1;
         }
         lastIndex = index;
         bigCount++;
         at = bar + 1 + filler.size();
      }
      std::string small;
      for (int i = 0; i < kSmallSends; ++i)
         small += "#s" + std::to_string(i) + "|";
      small += "#end|";
      EXPECT_EQ(bytes.substr(at), small) << "the small sends are not whole and in order";
      return bigCount;
   }

   class TcpBurstPace : public ::testing::TestWithParam<BurstRow>
   {
   };
}

TEST_P(TcpBurstPace, BeatsKeepTheirPaceAndEveryByteArrives)
{
   const BurstRow& row = GetParam();
   const U16 port = freeLoopbackPort();
   TempDirectory dir;
   std::string script = replaced(Script, "@MODE@", row.mode);
   script = replaced(script, "@BOUND@", std::to_string(TCPObject::MaxPartialLineLength));
   script = replaced(script, "@BIG@", std::to_string(kBigSends));
   script = replaced(script, "@SMALL@", std::to_string(kSmallSends));
   dir.writeFile("main.cs", replaced(script, "@PORT@", std::to_string(port)));
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   ASSERT_TRUE(game.waitForOutput("BURST: listening", kRunSeconds)) << game.output();
   LoopbackClient peer(port);
   ASSERT_TRUE(peer.isOpen());

   const std::string mode = row.mode;
   if (mode == "sends")
   {
      // Read only once the burst is over, so that the queue is full when the small sends come.
      ASSERT_TRUE(game.waitForOutput("BURST: big sends done", kRunSeconds)) << game.output();
      ASSERT_TRUE(peer.waitFor("#end|", {}, kRunSeconds * 1000)) << peer.unread().size() << " bytes";
      const long long refused = reported(game.output(), "big sends done, refused ");
      const int arrived = checkSendsReceived(peer.received());
      EXPECT_EQ(arrived, kBigSends - refused) << "of " << kBigSends << ", " << refused << " refused";
      EXPECT_GT(arrived, 0);
   }
   else
      peer.send(std::string(kLineBytes, 'z'));
   peer.send("\ndone\n");

   ASSERT_EQ(game.waitForExit(kRunSeconds), 0) << game.output();
   const std::string output = game.output();
   const long long gap = reported(output, "BURST: done maxGap ");
   std::printf("%s: longest gap between beats %lld ms\n", row.name, gap);
   RecordProperty("maxGapMs", std::to_string(gap));
   EXPECT_GE(gap, 0) << output;
   EXPECT_LT(gap, row.gapBoundMs);
   if (mode == "line")
   {
      // Cut at every full bound; the last piece is ended by the line feed.
      const long long bound = TCPObject::MaxPartialLineLength;
      EXPECT_EQ(reported(output, " full "), (long long)kLineBytes / bound) << output;
      EXPECT_EQ(reported(output, " rest "), (long long)kLineBytes % bound) << output;
      EXPECT_EQ(reported(output, " lines "), ((long long)kLineBytes + bound - 1) / bound) << output;
   }
}

INSTANTIATE_TEST_SUITE_P(Rows, TcpBurstPace, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BurstRow>& info) { return std::string(info.param.name); });

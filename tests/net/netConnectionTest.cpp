// Connections on the virtual clock: rate negotiation, pacing and send credit, pings and time-outs,
// simulated loss and latency, and what script sees of a connection.

#include "net/netTestSupport.h"

#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "platform/platformTime.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
   /// One main-loop step of 16 ms as the time step runs it: the server loop when a 32 ms tick
   /// boundary was crossed, the client loop every step, then the time-out check.
   void gameStep()
   {
      const U32 before = Platform::getVirtualMilliseconds();
      advanceClocks(16);
      if ((before & ~31u) != (Platform::getVirtualMilliseconds() & ~31u))
         NetConnection::sendServerPackets();
      NetConnection::sendClientPackets();
      NetInterface::get().checkTimeouts();
   }

   void runGame(U32 milliseconds)
   {
      for (U32 t = 0; t < milliseconds; t += 16)
         gameStep();
   }

   /// The intervals between a connection's consecutive data packets.
   std::vector<U32> sendIntervals(const TestConnection* connection)
   {
      std::vector<U32> intervals;
      for (size_t i = 1; i < connection->sentTimes.size(); i++)
         intervals.push_back(connection->sentTimes[i] - connection->sentTimes[i - 1]);
      return intervals;
   }

   F64 averagePeriod(const TestConnection* connection)
   {
      const std::vector<U32>& times = connection->sentTimes;
      if (times.size() < 2)
         return 0;
      return F64(times.back() - times.front()) / F64(times.size() - 1);
   }

   U32 rateBlocks(const std::vector<WireHeader>& headers, bool current)
   {
      return U32(std::count_if(headers.begin(), headers.end(),
                               [current](const WireHeader& h) { return current ? h.hasCurrentRate : h.hasMaxRate; }));
   }
}

using NetConnectionTest = ConnectionTest;

TEST_F(NetConnectionTest, DefaultRatesSendNoRateBlockAndPaceAt32And102Milliseconds)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinLocalPair(client, server);
   runGame(5000);

   const std::vector<WireHeader> fromClient = client->transmittedOfType(ConnectionProtocol::DataPacket);
   const std::vector<WireHeader> fromServer = server->transmittedOfType(ConnectionProtocol::DataPacket);
   EXPECT_EQ(rateBlocks(fromClient, true) + rateBlocks(fromClient, false), 0u);
   EXPECT_EQ(rateBlocks(fromServer, true) + rateBlocks(fromServer, false), 0u);

   for (U32 interval : sendIntervals(client))
      ASSERT_EQ(interval, 32u);
   // The server sends on 32 ms ticks; its credit keeps the average at its 102 ms period.
   EXPECT_NEAR(averagePeriod(server), 102.0, 2.0);
   for (U32 interval : sendIntervals(server))
      EXPECT_TRUE(interval == 96 || interval == 128) << interval;
   EXPECT_EQ(checkReports(*client, *server, false), "");
   EXPECT_EQ(checkReports(*server, *client, false), "");
}

TEST_F(NetConnectionTest, AFastClientAsksAndTheServerKeepsItsOwnLimit)
{
   struct Case
   {
      S32 clientRateToClient;
      U32 wirePeriod; ///< the client's maximum-rate block as the 10-bit field carries it
   };
   // 1 packet per 1024 ms is a period of 1024, which 10 bits carry as 0.
   for (const Case& c : {Case{32, 32}, Case{1, 0}})
   {
      SCOPED_TRACE(c.clientRateToClient);
      setPreference("$pref::Net::PacketRateToClient", 10);
      TestConnection* server = make();
      setPreference("$pref::Net::PacketRateToClient", c.clientRateToClient);
      TestConnection* client = make();
      joinLocalPair(client, server);
      runGame(3000);

      const std::vector<WireHeader> fromClient = client->transmittedOfType(ConnectionProtocol::DataPacket);
      ASSERT_FALSE(fromClient.empty());
      EXPECT_TRUE(fromClient[0].hasMaxRate);
      EXPECT_EQ(fromClient[0].maxPeriod, c.wirePeriod);
      EXPECT_EQ(fromClient[0].maxSize, 200u);
      EXPECT_EQ(rateBlocks(fromClient, false), 1u);

      // Raised to the server's own 102 ms, which is its current rate already: nothing goes back.
      EXPECT_EQ(server->getCurrentRate().period, 102u);
      EXPECT_EQ(server->getCurrentRate().size, 200u);
      const std::vector<WireHeader> fromServer = server->transmittedOfType(ConnectionProtocol::DataPacket);
      EXPECT_EQ(rateBlocks(fromServer, true) + rateBlocks(fromServer, false), 0u);
      // The client paces by its own rate to the server.
      for (U32 interval : sendIntervals(client))
         ASSERT_EQ(interval, 32u);
      EXPECT_NEAR(averagePeriod(server), 102.0, 2.0);
      client->deleteObject();
      server->deleteObject();
   }
}

TEST_F(NetConnectionTest, ASlowServerSendsItsNegotiatedRateBack)
{
   // A server allowing 5 packets a second and 150 bytes, a client asking for the defaults.
   setPreference("$pref::Net::PacketRateToClient", 5);
   setPreference("$pref::Net::PacketSize", 150);
   TestConnection* server = make();
   setPreference("$pref::Net::PacketRateToClient", 16);
   setPreference("$pref::Net::PacketSize", 200);
   TestConnection* client = make();
   joinLocalPair(client, server);
   runGame(3000);

   EXPECT_EQ(server->getCurrentRate().period, 204u);
   EXPECT_EQ(server->getCurrentRate().size, 150u);
   const std::vector<WireHeader> fromServer = server->transmittedOfType(ConnectionProtocol::DataPacket);
   ASSERT_FALSE(fromServer.empty());
   EXPECT_TRUE(fromServer[0].hasCurrentRate);
   EXPECT_EQ(fromServer[0].currentPeriod, 204u);
   EXPECT_EQ(fromServer[0].currentSize, 150u);
   EXPECT_EQ(client->getCurrentRate().period, 204u);
   EXPECT_NEAR(averagePeriod(server), 204.0, 4.0);
}

TEST_F(NetConnectionTest, CheckMaxRateClampsThePreferences)
{
   struct Case
   {
      const char* name;
      S32 value;
      S32 stored;
   };
   const Case cases[] = {
      {"$pref::Net::PacketSize", 1000, 450},      {"$pref::Net::PacketSize", 50, 100},
      {"$pref::Net::PacketSize", 300, 300},       {"$pref::Net::PacketSize", -1, 450},
      {"$pref::Net::PacketRateToClient", 0, 1},   {"$pref::Net::PacketRateToClient", -5, 32},
      {"$pref::Net::PacketRateToClient", 33, 32}, {"$pref::Net::PacketRateToClient", 12, 12},
      {"$pref::Net::PacketRateToServer", 1, 8},   {"$pref::Net::PacketRateToServer", 100, 32},
      {"$pref::Net::PacketRateToServer", -1, 32}, {"$pref::Net::PacketRateToServer", 16, 16},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
      setPreference(c.name, c.value);
      runScript("%c = new NetConnection(); %c.checkMaxRate(); %c.delete();");
      EXPECT_EQ(getPreference(c.name), c.stored);
      // The bound variable and the name of the overview's spelling are one.
      EXPECT_EQ(Con::getIntVariable((std::string("$Pref") + (c.name + 5)).c_str()), c.stored);
      setPreference(c.name, c.name == std::string("$pref::Net::PacketSize") ? 200 : c.name[19] == 'C' ? 10 : 32);
   }

   setPreference("$pref::Net::PacketRateToServer", 16);
   setPreference("$pref::Net::PacketRateToClient", 4);
   setPreference("$pref::Net::PacketSize", 300);
   TestConnection* connection = make();
   EXPECT_EQ(NetConnection::getServerSendPeriod(), 64u);
   EXPECT_EQ(connection->getMaxRate().period, 256u);
   EXPECT_EQ(connection->getMaxRate().size, 300u);
   EXPECT_TRUE(connection->getMaxRate().changed);
}

TEST_F(NetConnectionTest, ALostRateBlockIsSentAgain)
{
   TestConnection* server = make();
   setPreference("$pref::Net::PacketRateToClient", 32);
   TestConnection* client = make();
   client->setTypeFlag(NetConnection::ConnectionToServer);
   // The client's first two packets are lost.
   int dataPackets = 0;
   WatchedObjectPtr<TestConnection> to(server);
   client->divert = [&](const U8* bytes, U32 length) {
      if (++dataPackets <= 2)
         return;
      if (to.get())
         to->receiveDatagram(std::vector<U8>(bytes, bytes + length));
   };
   wireDirectly(server, client);
   for (int step = 0; step < 200; step++)
   {
      advanceClocks(16);
      client->sendPacketIfDue(false);
      server->sendPacketIfDue(false);
   }
   const std::vector<WireHeader> fromClient = client->transmittedOfType(ConnectionProtocol::DataPacket);
   ASSERT_GT(fromClient.size(), 4u);
   EXPECT_TRUE(fromClient[0].hasMaxRate);
   // Sent once, lost; sent again once the loss was reported, and then no more.
   EXPECT_EQ(rateBlocks(fromClient, false), 2u);
   EXPECT_FALSE(client->reports[0].delivered);
   EXPECT_EQ(server->getCurrentRate().period, 102u);
   EXPECT_EQ(checkReports(*client, *server, false), "");
}

TEST_F(NetConnectionTest, ASendThreeSecondsLateCarriesAtMostOneSecondOfCredit)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinLocalPair(client, server);
   runGame(1000);
   ASSERT_LE(server->getSendDelayCredit(), 102u);

   // A stall of 3 s: the next send may go at once and keeps at most 1000 ms of credit.
   advanceClocks(3000);
   const size_t before = server->sentTimes.size();
   server->sendPacketIfDue(false);
   ASSERT_EQ(server->sentTimes.size(), before + 1);
   EXPECT_EQ(server->getSendDelayCredit(), 1000u);

   // The burst that follows: at most about 1000 / 102 extra packets over the normal rate.
   U32 maxCredit = 0;
   const size_t afterStall = server->sentTimes.size();
   for (int step = 0; step < 125; step++) // 2 s
   {
      gameStep();
      maxCredit = std::max(maxCredit, server->getSendDelayCredit());
   }
   const size_t burst = server->sentTimes.size() - afterStall;
   EXPECT_LE(maxCredit, 1000u);
   EXPECT_LE(burst, size_t((2000 + 1000) / 102 + 1));
   EXPECT_GE(burst, size_t(2000 / 102 + 1000 / 102 - 2));
   EXPECT_EQ(checkReports(*server, *client, false), "");
}

TEST_F(NetConnectionTest, ASilentPeerIsPingedThenTimedOutAndDeleted)
{
   int timeOuts = 0;
   std::vector<TestConnection::Report> reports;
   TestConnection* silentPeer = make();
   TestConnection* localClient = make();
   TestConnection* localServer = make();
   joinLocalPair(localClient, localServer);
   silentPeer->divert = [](const U8*, U32) {}; // nothing ever answers
   silentPeer->timedOutSink = &timeOuts;
   silentPeer->alsoReportTo = &reports;
   joinNetworkPeer(silentPeer, 9, false, 0);
   const U32 lastHeard = Platform::getVirtualMilliseconds();
   WatchedObjectPtr<TestConnection> watched(silentPeer);

   std::vector<U32> pings;
   size_t seen = 0;
   U32 goneAt = 0;
   for (int step = 0; step < 6000 && !goneAt; step++) // up to 96 s
   {
      gameStep();
      if (!watched.get())
      {
         goneAt = Platform::getVirtualMilliseconds();
         break;
      }
      for (; seen < silentPeer->transmitted.size(); seen++)
         if (decodeHeader(silentPeer->transmitted[seen].bytes.data(), U32(silentPeer->transmitted[seen].bytes.size()), false)
                .type == ConnectionProtocol::PingPacket)
            pings.push_back(silentPeer->transmitted[seen].time - lastHeard);
   }
   ASSERT_EQ(pings.size(), 15u);
   // The first ping goes at the first check (every 1.5 s at most) past 4.5 s, each next one 4.5 s on.
   EXPECT_GT(pings[0], 4500u);
   EXPECT_LE(pings[0], 4500u + NetInterface::TimeoutCheckInterval + 16);
   for (size_t i = 1; i < pings.size(); i++)
      EXPECT_GT(pings[i] - pings[i - 1], 4500u);
   ASSERT_NE(goneAt, 0u);
   std::printf("silent peer: first ping after %u ms, timed out after %u ms\n", pings[0], goneAt - lastHeard);
   EXPECT_GE(goneAt - lastHeard, 72000u);
   EXPECT_EQ(timeOuts, 1);
   // Its packets in flight were reported lost as it went, in order.
   EXPECT_FALSE(reports.empty());
   for (size_t i = 0; i < reports.size(); i++)
      EXPECT_FALSE(reports[i].delivered);
   // A local pair has no pings to miss.
   EXPECT_EQ(localClient->getPingSendCount(), 0u);
   EXPECT_TRUE(localClient->isOnConnectionList());
}

TEST_F(NetConnectionTest, SimulatedLossOfEverythingSilencesTheConnectionUntilItTimesOut)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinNetworkPeer(client, 9001, true, 0);
   joinNetworkPeer(server, 9002, false, 0);
   wireDirectly(client, server);
   wireDirectly(server, client);
   int timeOuts = 0;
   client->timedOutSink = &timeOuts;
   server->timedOutSink = &timeOuts;
   WatchedObjectPtr<TestConnection> clientAlive(client), serverAlive(server);

   Con::evaluate((std::string(client->getIdString()) + ".setSimulatedNetParams(1, 0);").c_str(), false, "lossTest.cs");
   EXPECT_EQ(client->getSimulatedPacketLoss(), 1.0f);

   U32 serverGone = 0, clientGone = 0;
   const U32 start = Platform::getVirtualMilliseconds();
   for (int step = 0; step < 12000 && !clientGone; step++) // up to 192 s
   {
      gameStep();
      ASSERT_TRUE(!clientAlive.get() || client->transmitted.empty()) << "a packet left";
      if (!serverGone && !serverAlive.get())
         serverGone = Platform::getVirtualMilliseconds();
      if (!clientAlive.get())
         clientGone = Platform::getVirtualMilliseconds();
   }
   // The server hears nothing and gives up first; the client, which heard the server's pings,
   // gives up 72 s after the last of them.
   EXPECT_GE(serverGone - start, 72000u);
   EXPECT_GT(clientGone, serverGone);
   EXPECT_EQ(timeOuts, 2);
}

TEST_F(NetConnectionTest, SimulatedDelayHoldsEveryPacketInOrder)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinLocalPair(client, server);
   client->setSimulatedNetParams(0, 200);
   server->setSimulatedNetParams(0, 200);
   runGame(4000);

   ASSERT_GT(server->receivedPayloads.size(), 100u);
   for (size_t i = 0; i < server->receivedPayloads.size(); i++)
   {
      const U32 payload = server->receivedPayloads[i];
      ASSERT_EQ(payload, U32(i + 1));
      // Held on the simulation's queue, which the step runs in 16 ms strides.
      const U32 delay = server->receivedTimes[i] - client->sentTimes[payload - 1];
      ASSERT_GE(delay, 200u) << payload;
      ASSERT_LT(delay, 216u) << payload;
   }
   EXPECT_EQ(checkReports(*client, *server, false), "");
   EXPECT_EQ(checkReports(*server, *client, false), "");
   // Both ways 200 ms, plus the wait for the server's next packet: the ping follows the round trip.
   const S32 ping = S32(client->getRoundTripTime());
   EXPECT_EQ(runScript(std::string("return ") + client->getIdString() + ".getPing();"), std::to_string(ping));
   EXPECT_GE(ping, 400);
   EXPECT_LE(ping, 400 + 2 * 16 + 102 + 32);
}

TEST_F(NetConnectionTest, ThirtyPercentLossOnBothEndsKeepsTheReportsExact)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinNetworkPeer(client, 9011, true, 0);
   joinNetworkPeer(server, 9012, false, 0);
   wireDirectly(client, server);
   wireDirectly(server, client);
   client->setSimulatedNetParams(0.3f, 0);
   server->setSimulatedNetParams(0.3f, 0);
   while (client->sentPayloads.size() < 2000)
      gameStep();

   EXPECT_EQ(checkReports(*client, *server, false), "");
   EXPECT_EQ(checkReports(*server, *client, false), "");
   for (const TestConnection* side : {client, server})
   {
      const size_t lost = size_t(std::count_if(side->reports.begin(), side->reports.end(),
                                               [](const TestConnection::Report& r) { return !r.delivered; }));
      const double ratio = double(lost) / double(side->reports.size());
      std::printf("loss 0.3 on both ends: %zu of %zu reported lost (%.3f)\n", lost, side->reports.size(), ratio);
      EXPECT_NEAR(ratio, 0.3, 0.05);
   }
}

TEST_F(NetConnectionTest, ScriptSurfaceAndDeletion)
{
   TestConnection* client = make();
   TestConnection* server = make();
   joinLocalPair(client, server);
   TestConnection* first = make();
   TestConnection* second = make();
   joinNetworkPeer(first, 9021, false, 0);
   joinNetworkPeer(second, 9022, false, 0);
   first->divert = [](const U8*, U32) {};
   second->divert = [](const U8*, U32) {};

   const std::string c = client->getIdString();
   EXPECT_EQ(runScript("return " + c + ".getAddress();"), "local");
   EXPECT_EQ(runScript(std::string("return ") + first->getIdString() + ".getAddress();"), "IP:127.0.0.1:9021");
   EXPECT_EQ(runScript("return " + c + ".getPacketLoss();"), "0");
   EXPECT_EQ(runScript("return " + c + ".getPing();"), "0");
   runScript(c + ".setSimulatedNetParams(0.25, 40);");
   EXPECT_EQ(client->getSimulatedPacketLoss(), 0.25f);
   EXPECT_EQ(client->getSimulatedLatency(), 40u);
   runScript(c + ".setSimulatedNetParams(0.5);"); // refused: both arguments are needed
   EXPECT_EQ(client->getSimulatedPacketLoss(), 0.25f);
   runScript(c + ".setSimulatedNetParams(0, 0);");

   // Both peers are 127.0.0.1, so they share an address-table bucket; each is found by its port.
   NetAddress firstAddress = first->getNetAddress();
   NetAddress secondAddress = second->getNetAddress();
   EXPECT_EQ(NetConnection::findByAddress(firstAddress), first);
   EXPECT_EQ(NetConnection::findByAddress(secondAddress), second);
   EXPECT_EQ(NetConnection::findByAddress(client->getNetAddress()), nullptr); // local: not in the table

   for (int i = 0; i < 5; i++)
      first->sendPacketIfDue(true);
   std::vector<TestConnection::Report> reports;
   first->alsoReportTo = &reports;
   runScript(std::string(first->getIdString()) + ".delete();");
   ASSERT_EQ(reports.size(), 5u);
   for (U32 i = 0; i < 5; i++)
   {
      EXPECT_EQ(reports[i].payload, i + 1);
      EXPECT_FALSE(reports[i].delivered);
   }
   EXPECT_EQ(NetConnection::findByAddress(firstAddress), nullptr);
   EXPECT_EQ(NetConnection::findByAddress(secondAddress), second);
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
      EXPECT_NE(walk->getNetAddress().port, 9021);

   // The statistics are bound: the last packet sent and read.
   EXPECT_GT(Con::getIntVariable("$Stats::netBitsSent"), 0);
   EXPECT_EQ(Con::getIntVariable("$Stats::netGhostUpdates"), 0);
}

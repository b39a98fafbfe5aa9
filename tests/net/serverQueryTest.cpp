// Finding servers in one process: datagrams the query code sends are caught in memory, and the
// answers of masters and servers are written here field by field from the packet table (a bit
// writer of the test's own, least significant bit first, strings in the bit stream's plain form),
// with the virtual and simulation clocks stepped by the test. Covers the master's time-outs and
// switch, a lost list packet, the ping and info loop with its filters, the sender checks and cut
// packets (each dropped and counted), the bound on a query's addresses, the local-network query,
// the single query, the server's answers and the heartbeat.

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "net/serverQuery.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   // Serves as this process's own version, passed to setGameVersion and to handleInfoPacket, and
   // as the default version in a ServerReply. The two agree unless a test changes the reply, so
   // the version filter lets default servers through.
   constexpr U32 kVersion = 1430;

   NetAddress loopback(U16 port)
   {
      NetAddress address = {};
      address.type = NetAddress::IPAddress;
      address.netNum[0] = 127;
      address.netNum[3] = 1;
      address.port = port;
      return address;
   }

   // A resolver that fails for every name. With it installed, a text that is not a numeric address
   // is refused at once, and no test depends on the machine's name lookup.
   bool resolveNothing(const char*, U8[4]) { return false; }

   /// Writes fields the way the packet table lays them out: bits least significant first.
   class Wire
   {
   public:
      // Appends the lowest count bits of value, lowest first, and adds a zero byte whenever the
      // position passes the end. Fields need not start on a byte: after bits(0, 1), u8(4) has its
      // set bit 2 at position 3, so the first byte becomes 0x08. The count may be at most 32, the
      // width of the shifted value.
      Wire& bits(U32 value, U32 count)
      {
         for (U32 i = 0; i < count; i++, mBit++)
         {
            if (mBit / 8 >= mBytes.size())
               mBytes.push_back(0);
            if ((value >> i) & 1)
               mBytes[mBit / 8] |= U8(1u << (mBit % 8));
         }
         return *this;
      }
      // The mask keeps callers free to pass wider values, such as a loop counter or a shifted
      // number, without stray high bits reaching the stream.
      Wire& u8(U32 value) { return bits(value & 0xFF, 8); }
      Wire& u16(U32 value) { return bits(value & 0xFFFF, 16); }
      Wire& u32(U32 value) { return bits(value, 32); }
      /// A U8 length and the bytes.
      Wire& shortString(const std::string& text)
      {
         // The length takes a single byte, so a text must have at most 255 characters for length
         // and content to agree. An empty text writes one zero byte.
         u8(U32(text.size()));
         for (char c : text)
            u8(U8(c));
         return *this;
      }
      /// The bit stream's string writer, uncoded form: a clear flag, the length, the bytes.
      Wire& bitString(const std::string& text)
      {
         // This single flag bit moves everything after it off the byte boundary. A packet with
         // four such strings ends four bits into its last byte, which matters to any test that
         // patches bytes by index.
         bits(0, 1);
         return shortString(text);
      }
      // Six bytes in all: type, flags and a 32-bit key. Body fields therefore start at byte 6, the
      // offset used wherever a test looks into a sent packet.
      Wire& header(U8 type, U8 flags, U32 key) { return u8(type).u8(flags).u32(key); }
      const std::vector<U8>& bytes() const { return mBytes; }

   private:
      std::vector<U8> mBytes;
      U32 mBit = 0;
   };

   // One datagram caught by the fixture's sender, with the virtual time at which it was sent, so
   // that tests can measure the gaps between repeats without real waiting.
   struct Sent
   {
      NetAddress to;
      U32 time;
      std::vector<U8> bytes;
      // An empty datagram reports type 0 instead of reading past the end of the vector.
      U8 type() const { return bytes.empty() ? 0 : bytes[0]; }
      U8 flags() const { return bytes.size() > 1 ? bytes[1] : 0; }
      U32 key() const
      {
         // Copied with memcpy because the key starts at offset 2, which is not aligned for a U32.
         // The bytes are taken in the machine's order, so this agrees with Wire on a little-endian
         // machine. A packet shorter than the six-byte header gives 0.
         U32 key = 0;
         if (bytes.size() >= 6)
            std::memcpy(&key, &bytes[2], 4);
         return key;
      }
   };

   /// The server answers a test sends for one ping and one info request.
   struct ServerReply
   {
      // The defaults describe a server that passes kAnyFilter. A test changes a single field to
      // trigger a single rule, so a new default that fails a check would disturb many tests at
      // once.
      std::string version = "VER1";
      U32 currentProtocol = 12;
      U32 minimumProtocol = 12;
      U32 gameVersion = kVersion;
      std::string name = "Server";
      std::string gameType = "Race";
      std::string missionType = "Day";
      std::string missionName = "meadow.mis";
      // Bit 1 marks a dedicated server and bit 2 one with a password: filter flag 1 refuses status
      // 0 below, and filter flag 2 refuses status 3. The default 1 passes both.
      U8 status = 1;
      U8 players = 4;
      U8 maxPlayers = 16;
      U8 bots = 0;
      U16 cpu = 1000;
      std::string info = "Welcome";
      std::string statusText = "running";
   };
}

// The test plays the network: what the query code sends collects in sent, what it receives goes
// through deliver straight into handleInfoPacket, and time moves when advanceClocks is called. An
// answer must repeat the key of the request it belongs to, so the helpers look that request up in
// sent first.
class ServerQueryTest : public ConnectionTest
{
protected:
   void SetUp() override
   {
      ConnectionTest::SetUp();
      Net::setHostResolver(&resolveNothing);
      // The query state belongs to ServerQuery and not to the fixture, so it outlives each test
      // and is cleared both here and in TearDown.
      ServerQuery::reset();
      ServerQuery::setGameVersion(kVersion);
      // The bytes are copied because the pointer is only known to be good during the call. The
      // lambda captures this, so it has to be removed before the fixture is destroyed.
      NetInterface::setDatagramSender([this](const NetAddress& to, const U8* bytes, U32 length) {
         sent.push_back({to, Platform::getVirtualMilliseconds(), std::vector<U8>(bytes, bytes + length)});
      });
      // The script callbacks append to two text logs that tests compare as a whole, which also
      // proves the order of calls. Masters, favourites and server variables are given fixed values
      // so that nothing set by an earlier test decides a result. The server type must be
      // multiplayer, or pings would go unanswered.
      runScript("$statusLog = \"\"; $typeLog = \"\";"
                "function onServerQueryStatus(%s, %m, %v) { $statusLog = $statusLog @ %s @ \"|\" @ %m @ \"|\" @ %v @ \"\\n\"; }"
                "function onClearGameTypes() { $typeLog = $typeLog @ \"clear games;\"; }"
                "function onAddGameType(%n) { $typeLog = $typeLog @ \"game \" @ %n @ \";\"; }"
                "function onClearMissionTypes() { $typeLog = $typeLog @ \"clear missions;\"; }"
                "function onAddMissionType(%n) { $typeLog = $typeLog @ \"mission \" @ %n @ \";\"; }"
                "for (%i = 0; %i < 10; %i++) $Pref::Master[%i] = \"\";"
                "$pref::Net::RegionMask = 2; $pref::Client::ServerFavoriteCount = 0;"
                "$Server::ServerType = \"MultiPlayer\"; $Pref::Server::Name = \"\"; $Pref::Server::Password = \"\";"
                "$Server::GuidList = \"\"; $Server::PlayerCount = 0; $Server::Dedicated = 0;");
   }
   void TearDown() override
   {
      // Taken out because it refers to this fixture; a later send through it would write into a
      // destroyed object.
      NetInterface::setDatagramSender(nullptr);
      // One test refuses connections, and the setting belongs to the shared interface. Without
      // this line the tests after it would get no answers to their info requests.
      NetInterface::get().setAllowsConnections(true);
      ServerQuery::reset();
      Net::setHostResolver(nullptr);
      ConnectionTest::TearDown();
   }

   void deliver(const NetAddress& from, const Wire& wire) { deliver(from, wire.bytes()); }
   // Takes the bytes by value so that the stream works on a private, writable copy and a test can
   // use its packet again.
   void deliver(const NetAddress& from, std::vector<U8> bytes)
   {
      BitStream stream(bytes.data(), U32(bytes.size()));
      U8 type = 0;
      // The type is read here because handleInfoPacket receives it as an argument and continues
      // with the flags byte. Skipping this read would shift each later field by one byte.
      stream.read(&type);
      ServerQuery::handleInfoPacket(from, type, &stream, kVersion);
   }

   // Returns copies in sending order, so the result stays usable after more packets are sent or
   // sent is cleared. Without an address it collects the packets to all receivers.
   std::vector<Sent> sentOfType(U8 type, const NetAddress* to = nullptr) const
   {
      std::vector<Sent> found;
      for (const Sent& packet : sent)
         if (packet.type() == type && (!to || Net::compareAddresses(&packet.to, to)))
            found.push_back(packet);
      return found;
   }
   // Searches from the end, so a repeated request gives its newest key. The pointer leads into
   // sent and becomes invalid when another packet is caught or the vector is cleared: use it
   // before stepping the clocks or delivering anything that could cause a send.
   const Sent* lastOfType(U8 type, const NetAddress& to) const
   {
      for (auto walk = sent.rbegin(); walk != sent.rend(); ++walk)
         if (walk->type() == type && Net::compareAddresses(&walk->to, &to))
            return &*walk;
      return nullptr;
   }

   /// Steps both clocks in 10 ms steps until done holds or limit ms have passed.
   bool stepUntil(const std::function<bool()>& done, U32 limit)
   {
      // The condition is tested before each step, so nothing moves if it already holds. The loop
      // includes its limit: with 100 it takes 11 steps, 110 ms in all, and the last step is
      // followed by one more test of the condition.
      for (U32 spent = 0; spent <= limit; spent += 10)
      {
         if (done())
            return true;
         advanceClocks(10);
      }
      return done();
   }
   static std::string statusLog() { return Con::getVariable("$statusLog"); }
   // Looks for "done|" anywhere in the log, including one left by an earlier query. A test that
   // waits for a second query must empty $statusLog before starting it, or the wait ends
   // immediately.
   static bool queryDone() { return statusLog().find("done|") != std::string::npos; }

   void answerPing(const NetAddress& server, const ServerReply& reply)
   {
      // Answers the newest ping to this server and repeats its key. If no ping was sent, the
      // assertion leaves this helper but not the calling test, so the failure is recorded and the
      // test goes on.
      const Sent* ping = lastOfType(ServerQuery::PingRequest, server);
      ASSERT_NE(ping, nullptr);
      deliver(server, Wire()
                         .header(ServerQuery::PingAnswer, 0, ping->key())
                         .bitString(reply.version)
                         .u32(reply.currentProtocol)
                         .u32(reply.minimumProtocol)
                         .u32(reply.gameVersion)
                         .bitString(reply.name));
   }
   // Kept apart from answerInfo so that a test can damage the bytes before delivering them. The
   // reply's name is not written, because a server's name travels in the ping answer, and neither
   // are the protocol numbers or the version.
   Wire infoAnswer(U32 key, const ServerReply& reply) const
   {
      Wire wire;
      wire.header(ServerQuery::InfoAnswer, 0, key)
         .bitString(reply.gameType)
         .bitString(reply.missionType)
         .bitString(reply.missionName)
         .u8(reply.status)
         .u8(reply.players)
         .u8(reply.maxPlayers)
         .u8(reply.bots)
         .u16(reply.cpu)
         .bitString(reply.info)
         .u16(U32(reply.statusText.size()));
      // The status text has a 16-bit length and no flag bit, unlike the four strings before it, so
      // its bytes are written one by one behind the length.
      for (char c : reply.statusText)
         wire.u8(U8(c));
      return wire;
   }
   void answerInfo(const NetAddress& server, const ServerReply& reply)
   {
      // A server has an info request only after its ping answer was accepted and the clocks were
      // stepped, since the query loop sends it. Calling this too early fails the assertion below.
      const Sent* request = lastOfType(ServerQuery::InfoRequest, server);
      ASSERT_NE(request, nullptr);
      deliver(server, infoAnswer(request->key(), reply));
   }

   /// Starts a master query against the master at 127.0.0.1:7000 with script arguments and hands
   /// it a one-packet list of servers.
   void startMasterQueryWithList(const std::string& arguments, const std::vector<NetAddress>& servers)
   {
      // The "2:" prefix is the master's region and matches the mask set in SetUp.
      runScript("$Pref::Master0 = \"2:127.0.0.1:7000\"; queryMasterServer(" + arguments + ");");
      const std::vector<Sent> requests = sentOfType(ServerQuery::ListRequest, &master);
      // Exactly one request must have gone to this master. A test that starts a second query has
      // to clear sent first, or the old request makes this fail.
      ASSERT_EQ(requests.size(), 1u);
      Wire list;
      // Index 0 of 1 makes the list complete with a single packet, so pinging can start at the
      // next step. Each server takes six bytes, four for the address and two for the port.
      list.header(ServerQuery::ListAnswer, 0, requests[0].key()).u8(0).u8(1).u16(U32(servers.size()));
      for (const NetAddress& server : servers)
         list.u8(server.netNum[0]).u8(server.netNum[1]).u8(server.netNum[2]).u8(server.netNum[3]).u16(server.port);
      deliver(master, list);
   }

   // Grows for the whole test unless the test clears it. Many expectations compare its size, so a
   // send added to the query code will show up in them.
   std::vector<Sent> sent;
   const NetAddress master = loopback(7000);
};

// In order: query flags 0, both type filters "any", 0 to 255 players, at most 16 bots and region
// mask -1, which travels as 0xFFFFFFFF. The ninth argument is the lowest processor speed and the
// last the filter flags, both 0 here.
static const char* kAnyFilter = "0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 0";

TEST_F(ServerQueryTest, ASilentMasterGetsThreeRequestsThenTheNextMasterThenTheQueryEnds)
{
   ConsoleCapture capture;
   // Two of the four entries cannot be used: region 0 and an entry with no address. Region 7
   // shares bit 2 with the mask, so the fourth is the one switched to. Filter flag 0x80 turns the
   // version filter on, which puts 1430 into the request.
   runScript("$Pref::Master0 = \"2:127.0.0.1:7001\"; $Pref::Master1 = \"0:127.0.0.1:7002\";"
             "$Pref::Master2 = \"5\"; $Pref::Master3 = \"7:127.0.0.1:7003\";"
             "queryMasterServer(0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 0x80);");
   EXPECT_TRUE(capture.contains("Bad master server address: 0:127.0.0.1:7002"));
   EXPECT_TRUE(capture.contains("Bad master server address: 5"));
   EXPECT_TRUE(capture.contains("Found master server IP:127.0.0.1:7001 in same region."));
   // Two masters with three requests of 2,000 ms each need about 12 seconds of virtual time, so
   // 20,000 leaves room without hiding an endless repeat.
   ASSERT_TRUE(stepUntil(queryDone, 20000)) << statusLog();

   const NetAddress first = loopback(7001), second = loopback(7003);
   const std::vector<Sent> toFirst = sentOfType(ServerQuery::ListRequest, &first);
   const std::vector<Sent> toSecond = sentOfType(ServerQuery::ListRequest, &second);
   ASSERT_EQ(toFirst.size(), 3u);
   ASSERT_EQ(toSecond.size(), 3u);
   for (size_t i = 1; i < 3; i++)
   {
      // The lower bound is the master time-out. The upper one leaves 100 ms for the 10 ms clock
      // steps and the loop's own rhythm.
      EXPECT_GE(toFirst[i].time - toFirst[i - 1].time, 2000u);
      EXPECT_LE(toFirst[i].time - toFirst[i - 1].time, 2100u);
   }
   // The second master is asked only after the first one's third request has had its full time
   // too, so a slow answer to the last try is still waited for.
   EXPECT_GE(toSecond[0].time - toFirst[2].time, 2000u);
   // Packet 255 with the filter: U8 index, two empty-or-"any" types, player limits, region,
   // version 1430 (flag 0x80), filter flags, bots, processor, no buddies.
   const std::vector<U8> expected = Wire()
                                       .header(ServerQuery::ListRequest, 0, toFirst[0].key())
                                       .u8(255)
                                       .shortString("any")
                                       .shortString("any")
                                       .u8(0)
                                       .u8(255)
                                       .u32(0xFFFFFFFF)
                                       .u32(kVersion)
                                       .u8(0x80)
                                       .u8(16)
                                       .u16(0)
                                       .u8(0)
                                       .bytes();
   // Comparing whole packets also catches surplus bytes at the end, which checks of single fields
   // would miss.
   EXPECT_EQ(toFirst[0].bytes, expected);

   const std::vector<std::string> texts = capture.texts();
   const auto position = [&](const std::string& text) {
      return std::find(texts.begin(), texts.end(), text) - texts.begin();
   };
   // Three requests are allowed, and the text counts those still left: the first says 2 and the
   // third says 0. The order check shows that the time-out is reported after the first request and
   // not before it.
   EXPECT_LT(position("Requesting the server list from master server IP:127.0.0.1:7001 (2 tries left)..."),
             position("Server list request to IP:127.0.0.1:7001 timed out."));
   EXPECT_TRUE(capture.contains("Requesting the server list from master server IP:127.0.0.1:7003 (0 tries left)..."));
   EXPECT_TRUE(capture.contains("There are no more master servers to try!"));
   // Seven lines: one start, two retries for each master, one switch between them and one end. The
   // comparison is exact, so an extra or repeated callback fails as well.
   EXPECT_EQ(statusLog(), "start|Querying master server|0\n"
                          "update|Retrying the master server...|0\n"
                          "update|Retrying the master server...|0\n"
                          "update|Switching master servers...|0\n"
                          "update|Retrying the master server...|0\n"
                          "update|Retrying the master server...|0\n"
                          "done|No master servers found.|0\n");
   EXPECT_FALSE(ServerQuery::isQueryInProgress());
}

TEST_F(ServerQueryTest, ALostListPacketIsAskedForAgainFourTimesThenEveryListedServerIsPinged)
{
   ConsoleCapture capture;
   runScript(std::string("$Pref::Master0 = \"2:127.0.0.1:7000\"; queryMasterServer(") + kAnyFilter + ");");
   // List answers must carry the key of the request they answer, so it is read from the packet the
   // query really sent.
   const U32 key = sentOfType(ServerQuery::ListRequest)[0].key();
   // Packets 1 and 3 of 3 arrive, 2 never does.
   deliver(master, Wire().header(ServerQuery::ListAnswer, 0, key).u8(0).u8(3).u16(1).u8(127).u8(0).u8(0).u8(1).u16(8001));
   // Packet indexes on the wire start at 0 while the messages count from 1. Index 2 is logged as
   // packet 3, and the gap left open is index 1, called #2 below.
   deliver(master, Wire().header(ServerQuery::ListAnswer, 0, key).u8(2).u8(3).u16(2)
                      .u8(127).u8(0).u8(0).u8(1).u16(8003).u8(127).u8(0).u8(0).u8(1).u16(8004));
   EXPECT_TRUE(capture.contains("Received server list packet 1 of 3 from the master server (1 servers)."));
   EXPECT_TRUE(capture.contains("Received server list packet 3 of 3 from the master server (2 servers)."));
   // The first packet to arrive tells the query how many there are, so it knows that one is
   // outstanding although nothing has mentioned index 1.
   EXPECT_EQ(ServerQuery::getMissingListPacketCount(), 1u);

   // The count falls to 0 here because the query gives the packet up, not because it came. Four
   // repeats about a second apart fit well within the 10,000 ms limit.
   ASSERT_TRUE(stepUntil([] { return ServerQuery::getMissingListPacketCount() == 0; }, 10000));
   const std::vector<Sent> rerequests = sentOfType(ServerQuery::ListRequest, &master);
   ASSERT_EQ(rerequests.size(), 5u); // the first request and four for packet #2
   for (size_t i = 1; i < rerequests.size(); i++)
   {
      // Byte 6 is the first after the header, the index of the wanted packet. The opening request
      // has 255 there, and these ask for index 1.
      EXPECT_EQ(rerequests[i].bytes[6], 1) << "packet index";
      EXPECT_GE(rerequests[i].time - rerequests[i - 1].time, 1000u);
      // With the query flags and every filter field empty or 0.
      EXPECT_EQ(rerequests[i].bytes, Wire().header(ServerQuery::ListRequest, 0, rerequests[i].key())
                                        .u8(1).shortString("").shortString("").u8(0).u8(0).u32(0).u32(0).u8(0).u8(0)
                                        .u16(0).u8(0).bytes());
   }
   const std::vector<std::string> texts = capture.texts();
   EXPECT_EQ(std::count(texts.begin(), texts.end(), "Rerequesting server list packet #2..."), 4);
   EXPECT_TRUE(capture.contains("Server list packet #2 timed out."));

   // Then the three listed servers are pinged, four times each, and time out.
   ASSERT_TRUE(stepUntil(queryDone, 10000)) << statusLog();
   // Servers from the packets that did arrive are used even though the list stayed incomplete.
   // Port 8002 is absent because it belongs to no packet sent here.
   for (U16 port : {8001, 8003, 8004})
   {
      const NetAddress server = loopback(port);
      EXPECT_EQ(sentOfType(ServerQuery::PingRequest, &server).size(), 4u) << port;
   }
   EXPECT_TRUE(capture.contains("Ping to server IP:127.0.0.1:8003 timed out."));
   // A query with no server left still ends normally, with progress 1, and the text differs from
   // the one for having no master.
   EXPECT_NE(statusLog().find("done|No servers found.|1"), std::string::npos) << statusLog();
}

TEST_F(ServerQueryTest, AnsweredServersAreQueriedTwoAtATimeAndListed)
{
   const std::vector<NetAddress> servers = {loopback(8001), loopback(8002), loopback(8003)};
   startMasterQueryWithList(kAnyFilter, servers);
   // One step lets the loop send the pings. They have to be in sent before answerPing can look up
   // their keys.
   advanceClocks(10);
   for (const NetAddress& server : servers)
   {
      ServerReply reply;
      // The name is given in the ping answer alone. The info answers below are built from default
      // replies, so finding "Server 8002" at the end shows that the later packet leaves the name
      // as it was.
      reply.name = "Server " + std::to_string(server.port);
      answerPing(server, reply);
   }
   EXPECT_EQ(ServerQuery::getQueryListSize(), 3u);
   advanceClocks(10);
   EXPECT_EQ(sentOfType(ServerQuery::InfoRequest).size(), 2u) << "two queries at a time";
   for (const NetAddress& server : servers)
   {
      // With two requests in flight the third server has none yet. Answering 8001 and 8002 frees
      // both places, and one more step sends the request to 8003, which answerInfo needs.
      if (!lastOfType(ServerQuery::InfoRequest, server))
         advanceClocks(10);
      answerInfo(server, ServerReply());
   }
   ASSERT_TRUE(stepUntil(queryDone, 1000));
   // The two progress lines mark the range of the info phase: it opens at 0.5 with three servers
   // left and closes at 1 with none.
   EXPECT_NE(statusLog().find("query|Querying servers: 3 left...|0.5\n"), std::string::npos) << statusLog();
   EXPECT_NE(statusLog().find("query|Querying servers: 0 left...|1\n"), std::string::npos) << statusLog();
   EXPECT_NE(statusLog().find("done|3 servers found.|1"), std::string::npos) << statusLog();

   ASSERT_EQ(runScript("return getServerCount();"), "3");
   // Three servers have the indexes 0 to 2, so 3 is the first one past the end. It must be
   // reported as 0 and not select anything.
   EXPECT_EQ(runScript("return setServerInfo(3);"), "0");
   ASSERT_EQ(runScript("return setServerInfo(1);"), "1");
   // Most values repeat the reply, and some are derived: the mission loses its ".mis", State comes
   // from the status text, and Dedicated and Password are bits of the status byte. Status is
   // 0x40000001, that byte with bit 30 set.
   const std::pair<const char*, const char*> expected[] = {
      {"$ServerInfo::Address", "IP:127.0.0.1:8002"}, {"$ServerInfo::Name", "Server 8002"},
      {"$ServerInfo::GameType", "Race"},             {"$ServerInfo::MissionName", "meadow"},
      {"$ServerInfo::MissionType", "Day"},           {"$ServerInfo::State", "running"},
      {"$ServerInfo::Info", "Welcome"},              {"$ServerInfo::PlayerCount", "4"},
      {"$ServerInfo::MaxPlayers", "16"},             {"$ServerInfo::BotCount", "0"},
      {"$ServerInfo::Version", "1430"},              {"$ServerInfo::CPUSpeed", "1000"},
      {"$ServerInfo::Favorite", "0"},                {"$ServerInfo::Dedicated", "1"},
      {"$ServerInfo::Password", "0"},                {"$ServerInfo::Status", "1073741825"},
   };
   for (const auto& [name, value] : expected)
      EXPECT_STREQ(Con::getVariable(name), value) << name;
}

TEST_F(ServerQueryTest, EachFilterRemovesItsServerWithItsMessage)
{
   // One run of the query: its arguments, the single change to a default reply, and the message
   // expected. A null message means the server must be listed. The change is a plain function
   // pointer, so the lambdas cannot capture anything.
   struct Case
   {
      const char* arguments;
      void (*change)(ServerReply&);
      const char* message;
   };
   // The limits sit right beside the default reply: at least 5 or at most 3 players against its 4,
   // and a speed of 1001 against its 1000. The last case tests the passing side: "ANY" in
   // capitals, a speed of exactly 1000, and flags 3, which status 1 satisfies.
   const Case cases[] = {
      {kAnyFilter, [](ServerReply& r) { r.version = "VER2"; }, "Server IP:127.0.0.1:8001 is a different version."},
      {kAnyFilter, [](ServerReply& r) { r.currentProtocol = 11; },
       "Protocol for server IP:127.0.0.1:8001 does not meet minimum protocol."},
      {kAnyFilter, [](ServerReply& r) { r.minimumProtocol = 13; },
       "You do not meet the minimum protocol for server IP:127.0.0.1:8001."},
      {"0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 0x80", [](ServerReply& r) { r.gameVersion = 1429; },
       "Server IP:127.0.0.1:8001 filtered out by version number."},
      {"0, \"Race\", \"any\", 0, 255, 16, -1, 0, 0, 0", [](ServerReply& r) { r.gameType = "Chase"; },
       "Server IP:127.0.0.1:8001 filtered out by rules set. (Race:Chase)"},
      {"0, \"any\", \"Night\", 0, 255, 16, -1, 0, 0, 0", [](ServerReply&) {},
       "Server IP:127.0.0.1:8001 filtered out by mission type. (Night:Day)"},
      {"0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 1", [](ServerReply& r) { r.status = 0; },
       "Server IP:127.0.0.1:8001 filtered out by dedicated flag."},
      {"0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 2", [](ServerReply& r) { r.status = 3; },
       "Server IP:127.0.0.1:8001 filtered out by no-password flag."},
      {"0, \"any\", \"any\", 5, 255, 16, -1, 0, 0, 0", [](ServerReply&) {},
       "Server IP:127.0.0.1:8001 filtered out by player count."},
      {"0, \"any\", \"any\", 0, 3, 16, -1, 0, 0, 0", [](ServerReply&) {},
       "Server IP:127.0.0.1:8001 filtered out by player count."},
      {"0, \"any\", \"any\", 0, 255, 2, -1, 0, 0, 0", [](ServerReply& r) { r.bots = 3; },
       "Server IP:127.0.0.1:8001 filtered out by maximum bot count."},
      {"0, \"any\", \"any\", 0, 255, 16, -1, 0, 1001, 0", [](ServerReply&) {},
       "Server IP:127.0.0.1:8001 filtered out by minimum CPU speed."},
      {"0, \"ANY\", \"any\", 0, 255, 16, -1, 0, 1000, 3", [](ServerReply& r) { r.gameType = "race"; }, nullptr},
   };
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.message ? entry.message : "passes every filter");
      // A new capture for each case, because two cases expect the same player count message and an
      // earlier one must not satisfy a later check.
      ConsoleCapture capture;
      // Both logs are emptied for each case. A stale list request would break the count in
      // startMasterQueryWithList, a stale info request would be answered with the wrong key, and
      // an old "done" would end the wait at once.
      sent.clear();
      runScript("$statusLog = \"\";");
      const NetAddress server = loopback(8001);
      startMasterQueryWithList(entry.arguments, {server});
      advanceClocks(10);
      ServerReply reply;
      entry.change(reply);
      answerPing(server, reply);
      advanceClocks(10);
      // Servers refused at the ping, by version text or protocol, never get an info request.
      // Answering without this test would fail inside answerInfo for those three cases.
      if (lastOfType(ServerQuery::InfoRequest, server))
         answerInfo(server, reply);
      ASSERT_TRUE(stepUntil(queryDone, 10000)) << statusLog();
      if (entry.message)
      {
         EXPECT_TRUE(capture.contains(entry.message));
         // The kind of refusal is read from the message: the two protocol cases and the different
         // version text. The filter by version number counts as filtered, not refused, so the info
         // request count is not checked for it.
         const bool refused = std::string(entry.message).find("protocol") != std::string::npos ||
                              std::string(entry.message).find("different version") != std::string::npos;
         // Refused or filtered, it is not listed; a refused one is never queried.
         EXPECT_EQ(runScript("return getServerCount();"), "0");
         if (refused)
         {
            EXPECT_EQ(sentOfType(ServerQuery::InfoRequest).size(), 0u);
         }
      }
      else
         EXPECT_EQ(runScript("return getServerCount();"), "1");
   }
}

TEST_F(ServerQueryTest, AnswersFromUnaskedSendersAndCutPacketsAreDroppedAndCounted)
{
   const NetAddress server = loopback(8001), stranger = loopback(9999);
   // The query is open and waiting for its list, so a packet with the right sender and key would
   // be accepted now. That makes each drop below the result of the one thing wrong with that
   // packet.
   runScript(std::string("$Pref::Master0 = \"2:127.0.0.1:7000\"; queryMasterServer(") + kAnyFilter + ");");
   const U32 key = sentOfType(ServerQuery::ListRequest)[0].key();

   struct Case
   {
      const char* what;
      NetAddress from;
      Wire packet;
      NetPacketDrops::Reason reason;
   };
   // Packets from strangers carry the correct key where one applies, so the sender alone condemns
   // them. The list that claims three servers holds one, and the cut header has four of six bytes.
   // The info answer has no body at all yet counts as unexpected, which shows that the sender is
   // checked before the body is read.
   const Case cases[] = {
      {"a list from a stranger", stranger,
       Wire().header(ServerQuery::ListAnswer, 0, key).u8(0).u8(1).u16(1).u8(10).u8(0).u8(0).u8(1).u16(1),
       NetPacketDrops::QueryUnexpectedSender},
      {"a list of an older request", master,
       Wire().header(ServerQuery::ListAnswer, 0, key + 1).u8(0).u8(1).u16(0), NetPacketDrops::QueryUnmatched},
      {"a list whose count runs past its end", master,
       Wire().header(ServerQuery::ListAnswer, 0, key).u8(0).u8(1).u16(3).u8(127).u8(0).u8(0).u8(1).u16(8001),
       NetPacketDrops::QueryTooShort},
      {"a ping answer nobody asked for", stranger,
       Wire().header(ServerQuery::PingAnswer, 0, key).bitString("VER1").u32(12).u32(12).u32(kVersion).bitString("x"),
       NetPacketDrops::QueryUnexpectedSender},
      {"an info answer nobody asked for", server, Wire().header(ServerQuery::InfoAnswer, 0, key),
       NetPacketDrops::QueryUnexpectedSender},
      {"a type list from a stranger", stranger,
       Wire().header(ServerQuery::QueryTypesAnswer, 0, 0).u8(1).shortString("Race").u8(0),
       NetPacketDrops::QueryUnexpectedSender},
      {"a type list cut short", master, Wire().header(ServerQuery::QueryTypesAnswer, 0, 0).u8(2).shortString("Race"),
       NetPacketDrops::QueryTooShort},
      {"a header cut short", master, Wire().u8(ServerQuery::ListAnswer).u8(0).u16(1), NetPacketDrops::QueryTooShort},
      {"a list request (for masters)", stranger, Wire().header(ServerQuery::ListRequest, 0, 0),
       NetPacketDrops::UnknownPacketType},
   };
   // All cases run against the same open query, so a dropped packet that changed its state would
   // upset the cases after it.
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.what);
      const U32 before = NetPacketDrops::get(entry.reason);
      // The total is compared along with the reason, so a packet counted twice or under a second
      // reason is noticed.
      const U32 totalBefore = NetPacketDrops::total();
      deliver(entry.from, entry.packet);
      EXPECT_EQ(NetPacketDrops::get(entry.reason), before + 1);
      EXPECT_EQ(NetPacketDrops::total(), totalBefore + 1);
      // No address and no type may be taken from a packet that fails partway. The cut list did
      // contain one whole server, and the cut type list one whole name, but neither shows up.
      EXPECT_EQ(ServerQuery::getPingListSize(), 0u);
      EXPECT_EQ(runScript("return $typeLog;"), "");
   }

   // The master's own type list is announced.
   deliver(master, Wire().header(ServerQuery::QueryTypesAnswer, 0, 0).u8(2).shortString("Race").shortString("Chase")
                      .u8(1).shortString("Day"));
   // Game types are cleared before the new ones are added, and mission types follow in the same
   // way, so a script can rebuild its menus from these calls in the order they come.
   EXPECT_EQ(runScript("return $typeLog;"), "clear games;game Race;game Chase;clear missions;mission Day;");

   // An info answer whose status text claims more bytes than it carries changes nothing.
   deliver(master, Wire().header(ServerQuery::ListAnswer, 0, key).u8(0).u8(1).u16(1)
                      .u8(127).u8(0).u8(0).u8(1).u16(8001));
   // The list delivered above uses the original key, and the query still accepts it after nine
   // dropped packets.
   advanceClocks(10);
   answerPing(server, ServerReply());
   advanceClocks(10);
   // Points into sent, so the key is read from it before the clocks are stepped again.
   const Sent* request = lastOfType(ServerQuery::InfoRequest, server);
   ASSERT_NE(request, nullptr);
   std::vector<U8> overlong = infoAnswer(request->key(), ServerReply()).bytes();
   // Four flag bits come before the length, so it does not lie on byte borders: its lowest four
   // bits are in the byte at size - 10. Setting the bytes at size - 8 and size - 9 turns the
   // length 7 into 0xFFF7, or 65,527, far more than the seven bytes that follow.
   overlong[overlong.size() - 8] = 0xFF; // the U16 length before "running"
   overlong[overlong.size() - 9] = 0xFF;
   const U32 before = NetPacketDrops::get(NetPacketDrops::QueryTooShort);
   deliver(server, overlong);
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::QueryTooShort), before + 1);
   // The server stays in the query list, so the drop does not end its query and a later proper
   // answer can still be used.
   EXPECT_EQ(ServerQuery::getQueryListSize(), 1u);
   runScript("setServerInfo(0);");
   // Game type, mission and the rest come before the damaged length and could be read without
   // trouble. They stay empty all the same, so the answer is taken over as a whole or not at all.
   EXPECT_STREQ(Con::getVariable("$ServerInfo::State"), "");
   EXPECT_STREQ(Con::getVariable("$ServerInfo::GameType"), "");
}

// A list packet can name any number of servers up to its size, so the query limits what it stores.
// The test sends 255 times 248, or 63,240 addresses, and checks that the surplus is counted and
// that pinging still works in small groups.
TEST_F(ServerQueryTest, OneQueryHoldsABoundedNumberOfAddresses)
{
   runScript(std::string("$Pref::Master0 = \"2:127.0.0.1:7000\"; queryMasterServer(") + kAnyFilter + ");");
   const U32 key = sentOfType(ServerQuery::ListRequest)[0].key();
   // 255 packets of 248 distinct servers each: far more than a query keeps.
   for (U32 packet = 0; packet < 255; packet++)
   {
      Wire list;
      list.header(ServerQuery::ListAnswer, 0, key).u8(packet).u8(255).u16(248);
      for (U32 i = 0; i < 248; i++)
      {
         // The running number is spread over the last three address bytes, so no two servers are
         // equal and none can be left out as a duplicate. The last one, 63,239, becomes
         // 10.0.247.7.
         const U32 n = packet * 248 + i;
         list.u8(10).u8((n >> 16) & 0xFF).u8((n >> 8) & 0xFF).u8(n & 0xFF).u16(28000);
      }
      deliver(master, list);
   }
   // Packets count as received even when the query is full and their addresses are dropped.
   // Otherwise the query would ask again for packets it could not store.
   EXPECT_EQ(ServerQuery::getMissingListPacketCount(), 0u);
   EXPECT_EQ(ServerQuery::getPingListSize(), U32(ServerQuery::MaxQueryAddresses));
   EXPECT_EQ(ServerQuery::getDroppedAddressCount(), 255u * 248u - ServerQuery::MaxQueryAddresses);
   // The ping loop starts once the list is whole, and pings the first ten at a time.
   advanceClocks(40);
   // The number of pings in flight is limited as well, so a full list does not send thousands of
   // datagrams in one step. No answers arrive here, so the same ten still occupy all the places
   // after another 10 ms.
   EXPECT_EQ(sentOfType(ServerQuery::PingRequest).size(), 10u);
   advanceClocks(10);
   EXPECT_EQ(sentOfType(ServerQuery::PingRequest).size(), 10u) << "the ten wait 800 ms for answers";
   // Cancelling must empty even a full list; without it thousands of pings would still be waiting
   // to go out.
   ServerQuery::cancelServerQuery();
   EXPECT_EQ(ServerQuery::getPingListSize(), 0u);
}

TEST_F(ServerQueryTest, ALocalQueryTakesUnaskedAnswersOnlyWhileItsBroadcastWaits)
{
   ConsoleCapture capture;
   // Four favourites, one of them usable: the second has an empty name, the third no tab between
   // name and address, and the fourth is empty. The query asks for Race and Day, so a Chase server
   // later shows that these are ignored.
   runScript("$pref::Client::ServerFavoriteCount = 4;"
             "$Pref::Client::ServerFavorite0 = \"A very long favourite server name\\t127.0.0.1:8005\";"
             "$Pref::Client::ServerFavorite1 = \"\\t127.0.0.1:8006\";"
             "$Pref::Client::ServerFavorite2 = \"no tab\";"
             "$Pref::Client::ServerFavorite3 = \"\";"
             "queryLanServers(28050, 0, \"Race\", \"Day\", 0, 255, 16, -1, 0, 0, 0);");
   EXPECT_TRUE(capture.contains("LAN server ping: IP:Broadcast:28050..."));
   // The address is written out with all four bytes at 255, because loopback() builds nothing but
   // 127.0.0.1.
   const NetAddress broadcast = {NetAddress::IPAddress, {255, 255, 255, 255}, {}, 28050};
   ASSERT_EQ(sentOfType(ServerQuery::PingRequest, &broadcast).size(), 1u);
   // The favourite is listed before it has answered anything; its entry is made from the
   // preference text. The three unusable entries add nothing.
   ASSERT_EQ(runScript("return getServerCount();"), "1");
   runScript("setServerInfo(0);");
   // The name is cut to 24 characters, the same length a hosting game uses for the name it sends.
   EXPECT_STREQ(Con::getVariable("$ServerInfo::Name"), "A very long favourite se");
   EXPECT_STREQ(Con::getVariable("$ServerInfo::Favorite"), "1");
   EXPECT_EQ(statusLog(), "start|Querying LAN servers|0\n");

   // A second server's answer to the broadcast: pinged directly afterwards.
   const NetAddress lanServer = loopback(8100);
   // Servers answer a broadcast with the key it carried, so this answer comes from an address the
   // query has never seen but with a key it knows.
   const U32 broadcastKey = sentOfType(ServerQuery::PingRequest, &broadcast)[0].key();
   deliver(lanServer, Wire().header(ServerQuery::PingAnswer, 0, broadcastKey).bitString("VER1").u32(12).u32(12)
                         .u32(kVersion).bitString("Lan"));
   // The three entries are the broadcast itself, the favourite at 8005 and the newly found server
   // at 8100.
   EXPECT_EQ(ServerQuery::getPingListSize(), 3u);
   advanceClocks(10);
   ServerReply reply;
   reply.gameType = "Chase"; // a local query applies no filter
   // Answers the direct ping sent in the step above, not the broadcast; answerPing finds it by the
   // server's own address.
   answerPing(lanServer, reply);
   advanceClocks(10);
   // Once the broadcast has had its time, unasked answers are strangers again.
   ASSERT_TRUE(stepUntil([&] { return ServerQuery::getPingListSize() == 1u; }, 2000));
   // The count is taken just before the late answer, so the increase by one belongs to it. The
   // answer has the same form and key as the accepted one; what differs is that the broadcast is
   // no longer waiting.
   const U32 strangers = NetPacketDrops::get(NetPacketDrops::QueryUnexpectedSender);
   deliver(loopback(8200), Wire().header(ServerQuery::PingAnswer, 0, broadcastKey).bitString("VER1").u32(12).u32(12)
                              .u32(kVersion).bitString("Late"));
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::QueryUnexpectedSender), strangers + 1);
   // Its info request waits for the favourite's pings to end.
   ASSERT_TRUE(stepUntil([&] { return lastOfType(ServerQuery::InfoRequest, lanServer) != nullptr; }, 5000));
   answerInfo(lanServer, reply);
   ASSERT_TRUE(stepUntil(queryDone, 10000)) << statusLog();
   // The favourite never answered and is still listed beside the found server, so a time-out does
   // not remove a favourite from the list.
   EXPECT_EQ(runScript("return getServerCount();"), "2");
   EXPECT_NE(statusLog().find("ping|Pinging servers: 1 left...|"), std::string::npos) << statusLog();
}

TEST_F(ServerQueryTest, ASingleQueryRefreshesAKnownServerPastTheFiltersAndRefusesABadAddress)
{
   ConsoleCapture capture;
   // No master query under way: a single query is not left waiting for a list.
   runScript("querySingleServer(\"not an address:x\", 0);");
   EXPECT_TRUE(capture.contains("querySingleServer: invalid address - not an address:x"));
   // The address is refused before a socket is touched, yet the script still gets its start and
   // done callbacks, so an interface waiting for the end is not left hanging.
   EXPECT_EQ(sent.size(), 0u);
   ASSERT_TRUE(stepUntil(queryDone, 100));
   EXPECT_EQ(statusLog(), "start|Refreshing server...|0\ndone|No servers found.|1\n");

   const NetAddress server = loopback(8001);
   // The lowest player count is 3 here, and the default reply has 4, so the server is listed the
   // first time round.
   startMasterQueryWithList("0, \"any\", \"any\", 3, 255, 16, -1, 0, 0, 0", {server});
   advanceClocks(10);
   answerPing(server, ServerReply());
   advanceClocks(10);
   answerInfo(server, ServerReply());
   ASSERT_TRUE(stepUntil(queryDone, 1000));

   // The refreshed server now breaks the master query's filter: it stays, with its new texts.
   runScript("$statusLog = \"\"; querySingleServer(\"127.0.0.1:8001\", 0);");
   // 536870912 is 0x20000000, bit 29 alone. The old 0x40000001 is gone as soon as the refresh
   // starts, before any packet has come back, so a script can show that the entry is being
   // renewed.
   EXPECT_EQ(runScript("setServerInfo(0); return $ServerInfo::Status;"), "536870912");
   advanceClocks(10);
   ServerReply changed;
   changed.players = 0;
   changed.info = "Changed";
   changed.statusText = "between rounds";
   runScript("$statusLog = \"\";");
   // No players now: the query's minimum of 3 would remove it, were it not a refresh.
   answerPing(server, changed);
   advanceClocks(10);
   answerInfo(server, changed);
   ASSERT_TRUE(stepUntil(queryDone, 1000));
   // Still one entry: the refresh updates the known server in place instead of adding the address
   // a second time.
   ASSERT_EQ(runScript("return getServerCount();"), "1");
   runScript("setServerInfo(0);");
   EXPECT_STREQ(Con::getVariable("$ServerInfo::Info"), "Changed");
   EXPECT_STREQ(Con::getVariable("$ServerInfo::State"), "between rounds");

   // A known server that now answers another version is marked timed out and not queried.
   runScript("$statusLog = \"\"; querySingleServer(\"127.0.0.1:8001\", 0);");
   advanceClocks(10);
   ServerReply other;
   other.version = "VER2";
   // Counted before the answer is delivered, since earlier info requests are still in sent and
   // only an increase would be wrong.
   const size_t infoRequests = sentOfType(ServerQuery::InfoRequest).size();
   answerPing(server, other);
   EXPECT_TRUE(capture.contains("Server IP:127.0.0.1:8001 is a different version."));
   ASSERT_TRUE(stepUntil(queryDone, 1000));
   EXPECT_EQ(sentOfType(ServerQuery::InfoRequest).size(), infoRequests);
   // -2147483648 is 0x80000000 read as a signed number, so bit 31 alone remains. The server is
   // kept in the list, unlike one that is new and answers with another version.
   EXPECT_EQ(runScript("setServerInfo(0); return $ServerInfo::Status;"), "-2147483648");
}

// Tells two ways of ending apart. Stopping gives up the servers still being pinged but lets those
// that answered deliver their info; cancelling drops both and sends nothing more.
TEST_F(ServerQueryTest, CancelAndStopEndWhatTheyShould)
{
   ConsoleCapture capture;
   const std::vector<NetAddress> servers = {loopback(8001), loopback(8002)};
   startMasterQueryWithList(kAnyFilter, servers);
   advanceClocks(10);
   // One server answers and the other does not, so at the moment of stopping there is one entry in
   // each list to tell the two apart.
   answerPing(servers[0], ServerReply());
   runScript("stopServerQuery();");
   EXPECT_EQ(ServerQuery::getPingListSize(), 0u);
   EXPECT_EQ(ServerQuery::getQueryListSize(), 1u) << "the info queries continue";
   advanceClocks(10);
   answerInfo(servers[0], ServerReply());
   ASSERT_TRUE(stepUntil(queryDone, 1000));
   EXPECT_EQ(runScript("return getServerCount();"), "1");

   // The helper below expects exactly one list request, and the one from the first query would
   // make it two.
   sent.clear();
   startMasterQueryWithList(kAnyFilter, servers);
   advanceClocks(10);
   answerPing(servers[0], ServerReply());
   runScript("cancelServerQuery();");
   EXPECT_TRUE(capture.contains("Server query canceled."));
   EXPECT_EQ(ServerQuery::getQueryListSize(), 0u);
   EXPECT_FALSE(ServerQuery::isQueryInProgress());
   // The server had answered its ping but not its info request when the query was cancelled, so
   // its entry ends with bit 31, the mark for timed out.
   EXPECT_EQ(runScript("setServerInfo(0); return $ServerInfo::Status;"), "-2147483648");
   const size_t sentBefore = sent.size();
   // Two seconds is longer than the 800 ms a ping waits before it is repeated, so a ping that
   // survived the cancel would be sent in this time.
   advanceClocks(2000);
   EXPECT_EQ(sent.size(), sentBefore) << "nothing more is sent";
}

TEST_F(ServerQueryTest, TheServerAnswersInBothStringFormsAndPadsThePlayerIds)
{
   ConsoleCapture capture;
   const NetAddress client = loopback(9000);
   runScript("$Pref::Server::Name = \"A server with a very long name indeed\"; $Server::GameType = \"Race\";"
             "$Server::MissionType = \"Day\"; $Server::MissionName = \"meadow.mis\"; $Server::Dedicated = 1;"
             "$Pref::Server::Password = \"pw\"; $Server::PlayerCount = 3; $Pref::Server::MaxPlayers = 8;"
             "$Server::BotCount = 1; $Pref::Server::Info = \"Hello\"; $Pref::Server::RegionMask = 6;"
             "$Server::GuidList = \"11\\t22\"; $Pref::Master0 = \"2:127.0.0.1:7000\";"
             "function onServerInfoQuery() { return \"Playing\"; }");

   // Flag 2 asks for plain length-and-bytes strings. The answer repeats the flags and the key,
   // which is how the asker matches it and knows the string form. The 37-character server name is
   // cut to 24.
   deliver(client, Wire().header(ServerQuery::PingRequest, 2, 0x00050007));
   ASSERT_EQ(sent.size(), 1u);
   EXPECT_EQ(sent[0].bytes, Wire().header(ServerQuery::PingAnswer, 2, 0x00050007).shortString("VER1").u32(12).u32(12)
                               .u32(kVersion).shortString("A server with a very lon").bytes());
   // The bit stream's form: read back with the engine's reader.
   deliver(client, Wire().header(ServerQuery::PingRequest, 0, 9));
   ASSERT_EQ(sent.size(), 2u);
   {
      std::vector<U8> bytes = sent[1].bytes;
      // This form may hold coded strings, which Wire cannot write, so the answer is read back with
      // the engine's reader and not compared byte by byte.
      BitStream stream(bytes.data(), U32(bytes.size()));
      // The flags start at 1 so that the 0 expected below can only come from the packet.
      U8 type = 0, flags = 1;
      U32 key = 0, current = 0, minimum = 0, version = 0;
      // A string's length is one byte, so 255 characters and the closing zero always fit.
      char text[256], name[256];
      stream.read(&type);
      stream.read(&flags);
      stream.read(&key);
      stream.readString(text);
      stream.read(&current);
      stream.read(&minimum);
      stream.read(&version);
      stream.readString(name);
      // The stream turns invalid when a read passes its end, so this one check covers all the
      // reads above.
      EXPECT_TRUE(stream.isValid());
      EXPECT_EQ(type, ServerQuery::PingAnswer);
      EXPECT_EQ(flags, 0);
      EXPECT_EQ(key, 9u);
      EXPECT_STREQ(text, "VER1");
      EXPECT_EQ(version, kVersion);
      EXPECT_STREQ(name, "A server with a very lon");
   }

   deliver(client, Wire().header(ServerQuery::InfoRequest, 2, 77));
   ASSERT_EQ(sent.size(), 3u);
   std::vector<U8> info = sent[2].bytes;
   // Guards the indexing below, where the processor speed is read from bytes 30 and 31.
   ASSERT_GT(info.size(), 40u);
   // The processor speed is the machine's: copy it from the answer before comparing.
   const size_t cpuAt = 6 + 5 + 4 + 11 + 4;
   Wire expected;
   // Status 3 is the dedicated bit 1 plus the password bit 2. Then come 3 players, room for 8 and
   // 1 bot, and the closing text of 7 bytes is what the script function onServerInfoQuery returns.
   expected.header(ServerQuery::InfoAnswer, 2, 77).shortString("Race").shortString("Day").shortString("meadow.mis")
      .u8(3).u8(3).u8(8).u8(1).u16(U32(info[cpuAt]) | (U32(info[cpuAt + 1]) << 8)).shortString("Hello").u16(7);
   for (char c : std::string("Playing"))
      expected.u8(U8(c));
   EXPECT_EQ(info, expected.bytes());

   deliver(loopback(7000), Wire().header(ServerQuery::MasterInfoRequest, 0, 0x10002));
   EXPECT_TRUE(capture.contains("Received info request from a master server [IP:127.0.0.1:7000]."));
   ASSERT_EQ(sent.size(), 4u);
   std::vector<U8> masterInfo = sent[3].bytes;
   // The sum is 26: the header, "Race" and "Day" with their length bytes, room for players, region
   // mask, version, status and bots. Here the speed has 32 bits, against 16 in the info answer.
   const size_t cpu32At = 6 + 5 + 4 + 1 + 4 + 4 + 1 + 1;
   ASSERT_GE(masterInfo.size(), cpu32At + 4);
   U32 cpu = 0;
   std::memcpy(&cpu, &masterInfo[cpu32At], 4);
   // The answer lists one id for each player. GuidList holds 11 and 22 while three players are in
   // the game, so the third id is 0 and the number of ids matches the count before them.
   EXPECT_EQ(masterInfo, Wire().header(ServerQuery::MasterInfoAnswer, 0, 0x10002).shortString("Race").shortString("Day")
                            .u8(8).u32(6).u32(kVersion).u8(3).u8(1).u32(cpu).u8(3).u32(11).u32(22).u32(0).bytes());
   // Masters are told apart by their address bytes alone.
   NetAddress machine = loopback(7000);
   // Same port as the configured master but another address, so it is logged as a machine. The
   // request after it has the master's address with a different port and still counts as a master
   // server.
   machine.netNum[3] = 2;
   deliver(machine, Wire().header(ServerQuery::MasterInfoRequest, 0, 1));
   EXPECT_TRUE(capture.contains("Received info request from a machine [IP:127.0.0.2:7000]."));
   deliver(loopback(7777), Wire().header(ServerQuery::MasterInfoRequest, 0, 1));
   EXPECT_TRUE(capture.contains("Received info request from a master server [IP:127.0.0.1:7777]."));

   // No answer: asked for none, a single-player game (pings only), connections refused.
   sent.clear();
   // Flag 1 tells the server not to answer. In the next request it is joined with flag 2, and it
   // wins over the choice of string form.
   deliver(client, Wire().header(ServerQuery::PingRequest, 1, 1));
   deliver(client, Wire().header(ServerQuery::InfoRequest, 3, 1));
   runScript("$Server::ServerType = \"singleplayer\";");
   deliver(client, Wire().header(ServerQuery::PingRequest, 0, 1));
   EXPECT_EQ(sent.size(), 0u);
   // In single-player mode an info request is still answered and pings are not, so the count goes
   // from 0 to 1 here.
   deliver(client, Wire().header(ServerQuery::InfoRequest, 0, 1));
   EXPECT_EQ(sent.size(), 1u);
   // With connections refused both kinds of info request stay unanswered, so the count remains 1.
   // TearDown allows connections again.
   NetInterface::get().setAllowsConnections(false);
   deliver(client, Wire().header(ServerQuery::InfoRequest, 0, 1));
   deliver(client, Wire().header(ServerQuery::MasterInfoRequest, 0, 1));
   EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ServerQueryTest, TheHeartbeatGoesToEveryMasterEveryTwoMinutesOfSimulationTime)
{
   ConsoleCapture capture;
   runScript("$Pref::Master0 = \"2:127.0.0.1:7000\"; $Pref::Master1 = \"3:127.0.0.1:7001\"; startHeartbeat();");
   EXPECT_TRUE(capture.contains("Sending heartbeat to master server [IP:127.0.0.1:7000]"));
   // The first heartbeat leaves during startHeartbeat itself, one to each master, before
   // simulation time has moved.
   ASSERT_EQ(sentOfType(ServerQuery::HeartbeatPacket).size(), 2u);
   const U32 key = sentOfType(ServerQuery::HeartbeatPacket)[0].key();
   // The low 16 bits of the key are 0. The comparison below shows that both masters get the same
   // key and that the packet is the six-byte header with nothing after it.
   EXPECT_EQ(key & 0xFFFF, 0u);
   EXPECT_EQ(sentOfType(ServerQuery::HeartbeatPacket)[1].bytes, Wire().header(ServerQuery::HeartbeatPacket, 0, key).bytes());

   // One millisecond short of the interval must send nothing, and the next one must send to both
   // masters. Testing both sides of the border fixes the interval exactly.
   Sim::advanceTime(ServerQuery::HeartbeatInterval - 1);
   EXPECT_EQ(sentOfType(ServerQuery::HeartbeatPacket).size(), 2u);
   Sim::advanceTime(1);
   EXPECT_EQ(sentOfType(ServerQuery::HeartbeatPacket).size(), 4u);
   // A second full interval shows that each heartbeat schedules the next one, not just the first.
   Sim::advanceTime(ServerQuery::HeartbeatInterval);
   EXPECT_EQ(sentOfType(ServerQuery::HeartbeatPacket).size(), 6u);
   runScript("stopHeartbeat();");
   // Three intervals would have brought six more packets had the pending heartbeat survived the
   // stop.
   Sim::advanceTime(3 * ServerQuery::HeartbeatInterval);
   EXPECT_EQ(sentOfType(ServerQuery::HeartbeatPacket).size(), 6u);
}

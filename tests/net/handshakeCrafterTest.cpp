// The handshake against a peer that is no engine: a Python program, written from the packet
// table (a type byte, U32 fields as four little-endian bytes, strings in the bit stream's plain
// form: a clear flag bit, an 8-bit length, the bytes), sends datagrams over 127.0.0.1 to a server
// or a client in this process. It forges cookies, borrows another port's, repeats requests, sends
// older and newer attempts, disconnects with a wrong sequence, names classes that are not
// connections, and asks for the refusals an engine client never provokes; as a server it answers
// with accept bodies of other protocol versions. Each ignored datagram must go unanswered and be
// counted.
// ctest: PROCESSORS 2

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/gameConnection.h"
#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"
#include "support/loopbackClient.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
   /// A test class that counts its constructions: a peer naming it must never make one.
   class CrafterProbeObject : public SimObject
   {
      typedef SimObject Parent;

   public:
      static int constructed;
      CrafterProbeObject() { constructed++; }
      DECLARE_CONOBJECT(CrafterProbeObject);
   };
   int CrafterProbeObject::constructed = 0;
   IMPLEMENT_CONOBJECT(CrafterProbeObject);

   /// Packet events go straight to the net interface, as the game routes them.
   class PacketRoutingGame : public GameInterface
   {
   public:
      void postEvent(const PlatformEvent& event) override
      {
         if (event.type == PacketReceiveEventType)
            NetInterface::get().processPacket(static_cast<const PacketReceiveEvent*>(&event));
      }
   };

   /// This process's end: the socket layer on a loopback port. Its clocks stand still, so nothing
   /// is sent again or timed out: every datagram on the wire is one the test expects.
   class EngineEnd
   {
   public:
      EngineEnd()
      {
         startSimForTests();
         NetConnection::bindVariables();
         GameConnection::bindVariables();
         NetPacketDrops::reset();
         NetInterface::get().setAllowsConnections(true);
         NetInterface::setDatagramSender(nullptr);
         Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
         mNetUp = Net::init();
         port = freeLoopbackDatagramPort();
         mPortOpen = runScript("return setNetPort(" + std::to_string(port) + ");") == "1";
         runScript("$log = \"\";"
                   "function GameConnection::onConnectRequest(%this, %address, %a) { $log = $log @ \"request \" @ %a @ \";\"; return $refusal; }"
                   "function GameConnection::onConnect(%this, %a) { $log = $log @ \"connect \" @ %a @ \";\"; }"
                   "function GameConnection::onConnectionAccepted(%this) { $log = $log @ \"accepted;\"; }"
                   "function GameConnection::onConnectRequestRejected(%this, %r) { $log = $log @ \"rejected \" @ %r @ \";\"; }"
                   "function GameConnection::onConnectRequestTimedOut(%this) { $log = $log @ \"connectTimedOut;\"; }"
                   "function GameConnection::onDrop(%this, %r) { $log = $log @ \"drop \" @ %r @ \";\"; }"
                   "$refusal = \"\";");
      }
      ~EngineEnd()
      {
         for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = NetConnection::getConnectionList())
            walk->deleteObject();
         Net::shutdown();
         Con::setVariable("$Pref::Net::BindAddress", "");
         Con::setVariable("$Pref::Server::Password", "");
      }
      bool ready() const { return mNetUp && mPortOpen; }

      /// Hands what arrived to the net interface.
      void pump() { Net::process(); }

      /// Runs the Python program beside this end until it has ended; its output.
      std::string runBeside(const char* program, const std::vector<std::string>& args)
      {
         std::string output;
         std::atomic<bool> done{false};
         std::thread python([&] {
            output = runPython(".", program, args);
            done = true;
         });
         const bool ended = pumpUntil([&] { return done.load(); }, [&] { pump(); }, 120000);
         python.join();
         EXPECT_TRUE(ended);
         return output;
      }

      static std::string log() { return Con::getVariable("$log"); }

      U16 port = 0;

   private:
      PacketRoutingGame mGame;
      bool mNetUp = false;
      bool mPortOpen = false;
   };

   /// The packet writer and the wait for answers, shared by both programs.
   const std::string PythonCommon = R"PY(
import json, select, socket, sys

class Packet:
    """A handshake datagram: the type byte, then fields written least significant bit first."""
    def __init__(self, packet_type):
        self.value, self.pos = packet_type, 8
    def bits(self, value, count):
        self.value |= (value & ((1 << count) - 1)) << self.pos
        self.pos += count
        return self
    def u32(self, value):
        return self.bits(value, 32)
    def string(self, text):
        data = text.encode('latin-1')
        self.bits(0, 1).bits(len(data), 8)
        for byte in data:
            self.bits(byte, 8)
        return self
    def data(self):
        return self.value.to_bytes((self.pos + 7) // 8, 'little')

def u32_at(data, offset):
    return int.from_bytes(data[offset:offset + 4], 'little')

def receive(s, seconds=60):
    ready, _, _ = select.select([s], [], [], seconds)
    return s.recvfrom(2048) if ready else (None, None)

def bound_socket(port=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(('127.0.0.1', port))
    return s
)PY";

   /// Against the server: each step sends its datagrams, then a challenge request with a marker
   /// sequence from the same socket. The server handles a socket's datagrams in order, so once the
   /// marker's response is in, every answer to the step has arrived before it; connection packets
   /// (bit 0 of the first byte set) are the open connection's own traffic, not answers.
   const std::string ServerCrafter = PythonCommon + R"PY(
server = ('127.0.0.1', int(sys.argv[1]))
first, second = bound_socket(), bound_socket()
marker = 0x7F000000

def answers_until_marker(s):
    global marker
    marker += 1
    s.sendto(Packet(26).u32(marker).data(), server)
    answers = []
    while True:
        data, _ = receive(s)
        if data is None:
            return answers + ['the marker went unanswered']
        if data[0] & 1:
            continue
        if data[0] == 30 and u32_at(data, 1) == marker:
            return answers
        answers.append(data.hex())

def step(name, s, *datagrams):
    for datagram in datagrams:
        s.sendto(datagram, server)
    print('STEP', name, json.dumps(answers_until_marker(s)), flush=True)

def cookie_for(s, sequence):
    s.sendto(Packet(26).u32(sequence).data(), server)
    while True:
        data, _ = receive(s)
        if data is None:
            raise SystemExit('no challenge response')
        if data[0] == 30 and u32_at(data, 1) == sequence:
            return [u32_at(data, 5 + 4 * i) for i in range(4)]

def request(sequence, cookie, class_name='GameConnection', group=0, checksum=0xFFFFFFFF,
            game='Zemoracore Demo', current=12, minimum=12, password='pw', args=('Eve',)):
    p = Packet(32).u32(sequence)
    for word in cookie:
        p.u32(word)
    p.string(class_name).u32(group).u32(checksum).string(game).u32(current).u32(minimum).string(password)
    p.u32(len(args))
    for arg in args:
        p.string(arg)
    return p.data()

S = 1000
cookie = cookie_for(first, S)
step('forged-cookie', first, request(S, [0x12345678] * 4))
step('another-ports-cookie', second, request(S, cookie))
step('not-a-connection-class', first, request(S, cookie, class_name='CrafterProbeObject'))
step('unknown-class', first, request(S, cookie, class_name='NoSuchClassAnywhere'))
step('connection-class-without-remote-creation', first, request(S, cookie, class_name='NetConnection'))
step('class-checksum', first, request(S, cookie, checksum=5))
step('class-group', first, request(S, cookie, group=99))
step('game-string-case', first, request(S, cookie, game='zemoracore demo'))
step('older-protocol', first, request(S, cookie, current=11))
step('newer-minimum', first, request(S, cookie, current=13, minimum=13))
step('password', first, request(S, cookie, password='wrong'))
step('seventeen-arguments', first, request(S, cookie, args=['a'] * 17))
step('script-refusal', first, request(S, cookie, args=['Mallory']))
step('join', first, request(S, cookie))
step('repeated-request', first, request(S, cookie))
older = cookie_for(first, S - 1)
step('older-sequence', first, request(S - 1, older))
step('wrong-sequence-disconnect', first, Packet(38).u32(S + 7).string('forged').data())
step('unknown-type', first, bytes([40, 0, 0, 0, 0]))
step('challenge-cut-short', first, bytes([26, 1, 2]))
step('request-cut-short', first, request(S + 3, cookie_for(first, S + 3))[:30])
# A hundred challenges, twenty at a time (so that the answers fit this socket's receive buffer).
flood = []
for burst in range(5):
    for i in range(20):
        second.sendto(Packet(26).u32(5000 + 20 * burst + i).data(), server)
    flood += answers_until_marker(second)
print('STEP', 'challenge-flood', json.dumps(flood), flush=True)
newer = cookie_for(first, S + 1)
step('newer-sequence', first, request(S + 1, newer))
step('disconnect', first, Packet(38).u32(S + 1).string('Bye').data())
print('DONE', flush=True)
)PY";

   /// As a server to the client at port argv[2]: once listening it says so with a datagram of an
   /// unknown type; then each connect attempt is answered with a challenge response and an accept
   /// whose body is the next of argv[3:] ('none' for no body), after datagrams for no attempt of
   /// the client's.
   const std::string ClientCrafter = PythonCommon + R"PY(
s = bound_socket(int(sys.argv[1]))
s.sendto(bytes([40]), ('127.0.0.1', int(sys.argv[2])))
for body in sys.argv[3:]:
    stray_sent = False
    while True:
        data, client = receive(s)
        if data is None:
            raise SystemExit('the client stopped asking')
        if data[0] == 26:
            sequence = u32_at(data, 1)
            if not stray_sent:
                # Answers to attempts the client never made.
                s.sendto(Packet(30).u32(sequence + 1).u32(1).u32(2).u32(3).u32(4).data(), client)
                s.sendto(Packet(34).u32(sequence + 1).string('not yours').data(), client)
                s.sendto(Packet(36).u32(sequence - 1).u32(12).data(), client)
                stray_sent = True
            s.sendto(Packet(30).u32(sequence).u32(1).u32(2).u32(3).u32(4).data(), client)
        elif data[0] == 32:
            accept = Packet(36).u32(u32_at(data, 1))
            if body != 'none':
                accept.u32(int(body))
            s.sendto(accept.data(), client)
            print('ANSWERED', body, flush=True)
            break
print('DONE', flush=True)
)PY";

   /// An answer, as the engine's bit stream reads it: "reject <reason>", "accept <sequence>
   /// <version>", "disconnect <sequence> <reason>", "challenge", or the type number.
   std::string describeAnswer(const std::string& hex)
   {
      U8 bytes[BitStream::MaxPacketDataSize] = {};
      const U32 length = U32(std::min<size_t>(hex.size() / 2, sizeof(bytes)));
      for (U32 i = 0; i < length; i++)
         bytes[i] = U8(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
      BitStream stream(bytes, length);
      U8 type = 0;
      U32 sequence = 0;
      stream.read(&type);
      stream.read(&sequence);
      if (type == NetInterface::ConnectRejectPacket)
      {
         char reason[256] = {};
         stream.readString(reason);
         return std::string("reject ") + reason;
      }
      if (type == NetInterface::ConnectAcceptPacket)
      {
         U32 version = 0;
         stream.read(&version);
         return "accept " + std::to_string(sequence) + " " + std::to_string(version);
      }
      if (type == NetInterface::ChallengeResponsePacket)
         return "challenge";
      if (type == NetInterface::DisconnectPacket)
      {
         char reason[256] = {};
         stream.readString(reason);
         return "disconnect " + std::to_string(sequence) + " " + reason;
      }
      return std::to_string(type);
   }

   /// The STEP lines of the program's output: step name -> its answers, described.
   std::map<std::string, std::vector<std::string>> readSteps(const std::string& output)
   {
      std::map<std::string, std::vector<std::string>> steps;
      std::istringstream lines(output);
      std::string line;
      while (std::getline(lines, line))
      {
         std::istringstream words(line);
         std::string tag, name;
         words >> tag >> name;
         if (tag != "STEP")
            continue;
         std::vector<std::string>& answers = steps[name];
         std::string list;
         std::getline(words >> std::ws, list);
         for (size_t open = list.find('"'); open != std::string::npos; open = list.find('"', open))
         {
            const size_t close = list.find('"', open + 1);
            const std::string text = list.substr(open + 1, close - open - 1);
            // The program's own complaints are words, not hex.
            answers.push_back(text.find(' ') == std::string::npos ? describeAnswer(text) : text);
            open = close + 1;
         }
      }
      return steps;
   }
}

TEST(HandshakeCrafter, HostileRequestsToAServerAreIgnoredCountedOrRefused)
{
   EngineEnd server;
   ASSERT_TRUE(server.ready());
   CrafterProbeObject::constructed = 0;
   Con::setVariable("$Pref::Server::Password", "pw");
   runScript("function GameConnection::onConnectRequest(%this, %address, %a)"
             "{ $log = $log @ \"request \" @ %a @ \";\"; return %a $= \"Mallory\" ? \"Server full\" : \"\"; }");
   const std::string output = server.runBeside(ServerCrafter.c_str(), {std::to_string(server.port)});
   ASSERT_NE(output.find("DONE"), std::string::npos) << output;
   const auto steps = readSteps(output);

   using Drop = NetPacketDrops::Reason;
   struct Case
   {
      const char* step;
      std::vector<std::string> answers;
      Drop dropped;  ///< ReasonCount: none
   };
   const std::vector<std::string> none;
   const std::vector<Case> cases = {
      {"forged-cookie", none, NetPacketDrops::WrongCookie},
      {"another-ports-cookie", none, NetPacketDrops::WrongCookie},
      {"not-a-connection-class", none, NetPacketDrops::ClassNotCreatable},
      {"unknown-class", none, NetPacketDrops::ClassNotCreatable},
      {"connection-class-without-remote-creation", none, NetPacketDrops::ClassNotCreatable},
      {"class-checksum", {"reject CHR_INVALID"}, NetPacketDrops::ReasonCount},
      {"class-group", {"reject CHR_INVALID"}, NetPacketDrops::ReasonCount},
      {"game-string-case", {"reject CHR_GAME"}, NetPacketDrops::ReasonCount},
      {"older-protocol", {"reject CHR_PROTOCOL_LESS"}, NetPacketDrops::ReasonCount},
      {"newer-minimum", {"reject CHR_PROTOCOL_GREATER"}, NetPacketDrops::ReasonCount},
      {"password", {"reject CHR_PASSWORD"}, NetPacketDrops::ReasonCount},
      {"seventeen-arguments", {"reject CR_INVALID_ARGS"}, NetPacketDrops::ReasonCount},
      {"script-refusal", {"reject Server full"}, NetPacketDrops::ReasonCount},
      {"join", {"accept 1000 12"}, NetPacketDrops::ReasonCount},
      {"repeated-request", {"accept 1000 12"}, NetPacketDrops::ReasonCount},
      {"older-sequence", none, NetPacketDrops::HandshakeUnmatched},
      {"wrong-sequence-disconnect", none, NetPacketDrops::HandshakeUnmatched},
      {"unknown-type", none, NetPacketDrops::UnknownPacketType},
      {"challenge-cut-short", none, NetPacketDrops::HandshakeTooShort},
      {"request-cut-short", none, NetPacketDrops::HandshakeTooShort},
      {"challenge-flood", std::vector<std::string>(100, "challenge"), NetPacketDrops::ReasonCount},
      // The replaced connection is deleted, which tells its peer under the old sequence.
      {"newer-sequence", {"disconnect 1000 ", "accept 1001 12"}, NetPacketDrops::ReasonCount},
      {"disconnect", none, NetPacketDrops::ReasonCount},
   };
   U32 expectedDrops[NetPacketDrops::ReasonCount] = {};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.step);
      const auto found = steps.find(c.step);
      ASSERT_NE(found, steps.end()) << output;
      EXPECT_EQ(found->second, c.answers) << found->second.size() << " answers";
      if (c.dropped != NetPacketDrops::ReasonCount)
         expectedDrops[c.dropped]++;
   }
   U32 expectedTotal = 0;
   for (U32 reason = 0; reason < NetPacketDrops::ReasonCount; reason++)
   {
      SCOPED_TRACE(NetPacketDrops::name(Drop(reason)));
      EXPECT_EQ(NetPacketDrops::get(Drop(reason)), expectedDrops[reason]);
      expectedTotal += expectedDrops[reason];
   }
   EXPECT_EQ(Con::getIntVariable("$Stats::netPacketsDropped"), S32(expectedTotal));
   EXPECT_EQ(CrafterProbeObject::constructed, 0);
   // A refused request's connection object is removed at once (the seven refusals before the
   // script is asked, then Mallory's); the join made one, the newer attempt replaced it, and its
   // own disconnect closed it (the forged one did not).
   EXPECT_EQ(EngineEnd::log(), "drop ;drop ;drop ;drop ;drop ;drop ;drop ;request Mallory;drop ;"
                               "request Eve;connect Eve;drop ;request Eve;connect Eve;drop Bye;");
   EXPECT_EQ(Sim::getClientGroup()->size(), 0u);
   EXPECT_EQ(NetInterface::get().getPendingConnectionCount(), 0u);
}

TEST(HandshakeCrafter, AnAcceptOfAnotherProtocolVersionIsRefusedByTheClient)
{
   EngineEnd client;
   ASSERT_TRUE(client.ready());
   const U16 crafterPort = freeLoopbackDatagramPort();
   const std::vector<std::string> bodies = {"11", "13", "none", "12"};
   std::vector<std::string> args = {std::to_string(crafterPort), std::to_string(client.port)};
   args.insert(args.end(), bodies.begin(), bodies.end());

   std::string output;
   std::atomic<bool> done{false};
   std::thread python([&] {
      output = runPython(".", ClientCrafter, args);
      done = true;
   });
   // The crafter listens first; then one attempt after another, each once the last has ended.
   EXPECT_TRUE(pumpUntil([] { return NetPacketDrops::get(NetPacketDrops::UnknownPacketType) > 0; },
                         [&] { client.pump(); }, 60000));
   std::vector<std::string> outcomes;
   WatchedObjectPtr<GameConnection> attempt;
   size_t seenLog = 0;
   const bool finished = pumpUntil(
      [&] {
         const std::string log = EngineEnd::log();
         if (log.size() > seenLog)
         {
            outcomes.push_back(log.substr(seenLog));
            seenLog = log.size();
         }
         if (!attempt.get() && outcomes.size() < bodies.size())
         {
            GameConnection* connection = new GameConnection;
            connection->registerObject();
            const char* connectArgs[] = {"Ann"};
            connection->setConnectArgs(1, connectArgs);
            runScript("$address = \"IP:127.0.0.1:" + std::to_string(crafterPort) + "\";");
            runScript(std::to_string(connection->getId()) + ".connect($address);");
            attempt = connection;
         }
         return done.load() && outcomes.size() >= bodies.size();
      },
      [&] { client.pump(); }, 120000);
   python.join();
   ASSERT_TRUE(finished) << output << "\n" << EngineEnd::log();
   EXPECT_EQ(outcomes, (std::vector<std::string>{"rejected CHR_PROTOCOL;", "rejected CHR_PROTOCOL;",
                                                  "rejected CHR_PROTOCOL;", "accepted;"}))
      << output;
   // The answers to attempts the client never made: a challenge response, a reject and an accept
   // for each of the four attempts.
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::HandshakeUnmatched), 12u);
   EXPECT_NE(GameConnection::getServerConnection(), nullptr);
}

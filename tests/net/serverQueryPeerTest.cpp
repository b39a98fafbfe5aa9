// Finding servers between the zemora executable and peers written in Python from the packet table
// alone (struct and a small bit writer, least significant bit first): a fake master and fake
// servers on 127.0.0.1 ports that a querying game talks to, and a fake client that asks a hosting
// game and checks its answers byte by byte in both string forms.
//
// What it costs besides its own process (a child engine and a Python peer): two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/pythonSupport.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>

namespace
{
   /// The peers' shared part: the bit writer of the packet table.
   const char* kPythonWire = R"PY(
import socket, struct, select, sys, os, time, json

class Wire:
    def __init__(self):
        self.data = bytearray()
        self.bit = 0
    def bits(self, value, count):
        for i in range(count):
            if self.bit // 8 >= len(self.data):
                self.data.append(0)
            if (value >> i) & 1:
                self.data[self.bit // 8] |= 1 << (self.bit % 8)
            self.bit += 1
        return self
    def u8(self, v): return self.bits(v & 0xFF, 8)
    def u16(self, v): return self.bits(v & 0xFFFF, 16)
    def u32(self, v): return self.bits(v & 0xFFFFFFFF, 32)
    def short(self, text):
        raw = text.encode()
        self.u8(len(raw))
        for b in raw:
            self.u8(b)
        return self
    def bitstr(self, text):
        # The bit stream's string writer, uncoded: a clear flag, the length, the bytes.
        self.bits(0, 1)
        return self.short(text)
    def header(self, kind, flags, key): return self.u8(kind).u8(flags).u32(key)
    def bytes(self): return bytes(self.data)

def udp(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(('127.0.0.1', port))
    return s

def header(data):
    return struct.unpack_from('<BBI', data, 0)
)PY";

   /// The fake master and servers. argv: client master s1 s2 s3 stranger readyFile stopFile.
   const char* kPythonMasterAndServers = R"PY(
client, master, s1, s2, s3, stranger = [int(a) for a in sys.argv[1:7]]
ready, stop = sys.argv[7], sys.argv[8]
socks = {name: udp(port) for name, port in
         (('master', master), ('s1', s1), ('s2', s2), ('s3', s3), ('stranger', stranger))}
seen = {'listRequests': [], 'pings': {}, 'infos': {}, 'rerequestDelay': None}
firstListTime = None
to = lambda name, data: socks[name].sendto(data, ('127.0.0.1', client))
def serverList(key, index, count, ports):
    w = Wire().header(8, 0, key).u8(index).u8(count).u16(len(ports))
    for p in ports:
        w.u8(127).u8(0).u8(0).u8(1).u16(p)
    return w.bytes()
def info(key, status, statusText, statusLength=None):
    w = (Wire().header(20, 0, key).bitstr('Race').bitstr('Day').bitstr('meadow.mis')
         .u8(status).u8(3).u8(8).u8(0).u16(1000).bitstr('Hello'))
    w.u16(len(statusText) if statusLength is None else statusLength)
    for b in statusText.encode():
        w.u8(b)
    return w.bytes()
open(ready, 'w').write('ready')
deadline = time.time() + 60
while not os.path.exists(stop) and time.time() < deadline:
    readable, _, _ = select.select(list(socks.values()), [], [], 0.05)
    for sock in readable:
        data, sender = sock.recvfrom(2048)
        name = [n for n, s in socks.items() if s is sock][0]
        kind, flags, key = header(data)
        if name == 'master' and kind == 6:
            fields = struct.unpack_from('<B', data, 6)
            at = 7
            gameType = data[at + 1: at + 1 + data[at]].decode(); at += 1 + data[at]
            missionType = data[at + 1: at + 1 + data[at]].decode(); at += 1 + data[at]
            rest = struct.unpack_from('<BBIIBBHB', data, at)
            seen['listRequests'].append([fields[0], gameType, missionType] + list(rest) + [len(data) - at])
            if fields[0] == 255 and firstListTime is None:
                # Strangers first: a list and a ping answer nobody asked them for.
                to('stranger', serverList(key, 0, 1, [stranger + 1]))
                to('stranger', Wire().header(16, 0, key).bitstr('VER1').u32(12).u32(12).u32(1430).bitstr('X').bytes())
                to('master', Wire().header(4, 0, 0).u8(2).short('Race').short('Chase').u8(1).short('Day').bytes())
                # Packet 2 of 2 is withheld until it is asked for again.
                to('master', serverList(key, 0, 2, [s1, s2]))
                firstListTime = time.time()
            elif fields[0] == 1:
                if seen['rerequestDelay'] is None:
                    seen['rerequestDelay'] = round(time.time() - firstListTime, 3)
                to('master', serverList(key, 1, 2, [s3]))
        elif kind == 14:
            seen['pings'][name] = seen['pings'].get(name, 0) + 1
            version = 'VER2' if name == 's2' else 'VER1'
            to(name, Wire().header(16, 0, key).bitstr(version).u32(12).u32(12).u32(1430)
                     .bitstr({'s1': 'Alpha', 's2': 'Beta', 's3': 'Gamma'}.get(name, '?')).bytes())
        elif kind == 18:
            seen['infos'][name] = seen['infos'].get(name, 0) + 1
            if name == 's1' and seen['infos'][name] == 1:
                to(name, info(key, 1, 'Playing', 5000))  # claims more than it carries
            else:
                to(name, info(key, 2 if name == 's3' else 1, 'Playing'))
print(json.dumps(seen))
)PY";

   /// The fake client of a hosting game. argv: serverPort ownPort. Prints one line per check.
   const char* kPythonClient = R"PY(
server, own = int(sys.argv[1]), int(sys.argv[2])
sock = udp(own)
def ask(kind, flags, key):
    sock.sendto(Wire().header(kind, flags, key).bytes(), ('127.0.0.1', server))
    readable, _, _ = select.select([sock], [], [], 30)
    return sock.recvfrom(2048)[0] if readable else b''
def read16(data, bit):
    value = 0
    for i in range(16):
        at = bit + i
        if at // 8 < len(data) and (data[at // 8] >> (at % 8)) & 1:
            value |= 1 << i
    return value
def check(what, got, expected):
    print(what, 'same' if got == expected else 'differs: got %s expected %s' % (got.hex(), expected.hex()))
name = 'QZX#J@QZX#J@QZX#J@QZX#J@'
for flags in (2, 0):
    s = (lambda w, t: w.short(t)) if flags & 2 else (lambda w, t: w.bitstr(t))
    got = ask(14, flags, 0x00030011 + flags)
    w = Wire().header(16, flags, 0x00030011 + flags); s(w, 'VER1'); w.u32(12).u32(12).u32(1430); s(w, name)
    check('ping %d' % flags, got, w.bytes())
    got = ask(18, flags, 0x00040021 + flags)
    w = Wire().header(20, flags, 0x00040021 + flags)
    s(w, 'QXJ'); s(w, 'ZQ'); s(w, 'QZX.mis'); w.u8(3).u8(4).u8(8).u8(1)
    w.u16(read16(got, w.bit)); s(w, 'JQZ'); w.u16(7)
    for b in b'Playing':
        w.u8(b)
    check('info %d' % flags, got, w.bytes())
got = ask(10, 0, 0x00050001)
cpu = struct.unpack_from('<I', got, 6 + 4 + 3 + 1 + 4 + 4 + 1 + 1)[0] if len(got) > 30 else 0
w = (Wire().header(12, 0, 0x00050001).short('QXJ').short('ZQ').u8(8).u32(6).u32(1430).u8(3).u8(1).u32(cpu)
     .u8(4).u32(11).u32(22).u32(0).u32(0))
check('master info', got, w.bytes())
sock.sendto(Wire().header(14, 1, 5).bytes(), ('127.0.0.1', server))
readable, _, _ = select.select([sock], [], [], 1)
print('unanswered ping', 'answered' if readable else 'silent')
)PY";

   // Plain substring search, so a match may start or end in the middle of a line. Expectations
   // that depend on order or on neighbouring lines therefore spell out the separators and newlines
   // themselves.
   bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}

// Three processes' worth of work meet here: the test thread, a second thread that blocks in
// runPython for the fake master and servers, and the child game. The ready and stop files are the
// signals between test and peers, and the game ends itself from its script once the query reports
// "done".
TEST(ServerQueryPeers, AGameFindsServersThroughAPythonMasterAndDropsWhatNobodyAskedFor)
{
   TempDirectory dir;
   // The ports are chosen before either side starts, because the same numbers go into the Python
   // arguments and into main.cs. Neither process has a way to tell the other which port it bound.
   const U16 client = freeLoopbackDatagramPort(), master = freeLoopbackDatagramPort();
   const U16 s1 = freeLoopbackDatagramPort(), s2 = freeLoopbackDatagramPort(), s3 = freeLoopbackDatagramPort();
   const U16 stranger = freeLoopbackDatagramPort();
   // The peers write the ready file after all five sockets are bound, and their loop ends when the
   // stop file exists. Both paths lie in the temporary directory, so a file left by another run
   // cannot be mistaken for a signal.
   const std::string ready = (dir.path() / "ready").string(), stop = (dir.path() / "stop").string();

   std::string peerOutput;
   int peerExit = -1;
   // The lambda writes peerOutput and peerExit from the second thread. The test must not read
   // either before stopPeers has joined it, as the join is what makes those writes visible here.
   std::thread peers([&] {
      peerOutput = runPython(dir.path().string(), std::string(kPythonWire) + kPythonMasterAndServers,
                             {std::to_string(client), std::to_string(master), std::to_string(s1), std::to_string(s2),
                              std::to_string(s3), std::to_string(stranger), ready, stop},
                             &peerExit);
   });
   // The peers run until told to stop, also when an assertion ends the test early.
   bool joined = false;
   // Can run twice on a normal pass: once before the peers' output is checked and again from
   // atExit. The joined flag turns the second call into a no-op, since joining a thread that is no
   // longer joinable throws.
   const auto stopPeers = [&] {
      if (joined)
         return;
      // The temporary stream is closed at the end of this statement, so the file exists before the
      // join starts. An idle peer loop wakes from select after at most 0.05 seconds and sees it.
      std::ofstream(stop) << "stop";
      peers.join();
      joined = true;
   };
   // A failed ASSERT returns from the test body, and destroying a std::thread that is still
   // joinable ends the whole process. This object is declared after the thread, the paths and the
   // flag, so it is destroyed first, while all that stopPeers refers to is still alive.
   struct AtExit
   {
      std::function<void()> run;
      ~AtExit() { run(); }
   } atExit{stopPeers};
   // A datagram sent to a port nobody has bound is lost. Waiting for the file keeps the game's
   // first list request from arriving before the master's socket is there, which would add a
   // time-out to the run.
   ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); }));

   // The region mask 2 matches the "2:" in front of the master's address, and the last query
   // argument, 2, asks for servers without a password. The script prints each listed server and
   // the drop count when the status is "done" and then quits, so the checks below work on text
   // alone.
   dir.writeFile("main.cs",
                 "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
                 "setNetPort(" + std::to_string(client) + ");\n"
                 "$Pref::Master0 = \"2:127.0.0.1:" + std::to_string(master) + "\";\n"
                 "$pref::Net::RegionMask = 2;\n"
                 "function onAddGameType(%n) { echo(\"GAMETYPE \" @ %n); }\n"
                 "function onServerQueryStatus(%s, %m, %v) {\n"
                 "   echo(\"STATUS \" @ %s @ \"|\" @ %m @ \"|\" @ %v);\n"
                 "   if (%s !$= \"done\") return;\n"
                 "   for (%i = 0; %i < getServerCount(); %i++) {\n"
                 "      setServerInfo(%i);\n"
                 "      echo(\"SERVER \" @ $ServerInfo::Address @ \"|\" @ $ServerInfo::Name @ \"|\" @ $ServerInfo::GameType\n"
                 "           @ \"|\" @ $ServerInfo::MissionName @ \"|\" @ $ServerInfo::State @ \"|\" @ $ServerInfo::PlayerCount\n"
                 "           @ \"|\" @ $ServerInfo::Status);\n"
                 "   }\n"
                 "   echo(\"DROPPED \" @ $Stats::netPacketsDropped);\n"
                 "   quit();\n"
                 "}\n"
                 "queryMasterServer(0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 2);\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   // An exit code of 0 within 60 seconds shows that the script reached quit(). If "done" never
   // came, the game would keep running and this line would fail with its output.
   ASSERT_EQ(game.waitForExit(60), 0) << game.output();
   const std::string output = game.output();
   // The peers print their JSON record after their loop has ended, so they have to be stopped
   // before peerOutput holds anything to check.
   stopPeers();

   const std::string at = "IP:127.0.0.1:";
   // The master's type packet names two game types, and the pair is searched as one text with its
   // newlines. That proves the packet's order and that nothing was printed between the two.
   EXPECT_TRUE(contains(output, "GAMETYPE Race\nGAMETYPE Chase\n")) << output;
   // The master first sends index 0 of a list of 2 and holds back index 1. The message counts from
   // one, so index 1 appears as packet #2.
   EXPECT_TRUE(contains(output, "Rerequesting server list packet #2...")) << output;
   EXPECT_TRUE(contains(output, "Server " + at + std::to_string(s2) + " is a different version.")) << output;
   // The s3 peer answers its info request with status 2, the bit that filter flag 2 refuses, while
   // s1 answers with status 1 and passes. The s2 peer is out earlier, for answering its ping with
   // VER2.
   EXPECT_TRUE(contains(output, "Server " + at + std::to_string(s3) + " filtered out by no-password flag.")) << output;
   EXPECT_TRUE(contains(output, "STATUS done|One server found.|1")) << output;
   // The mission was sent as "meadow.mis" and is listed without its ending. The status 1073741825
   // is 0x40000001: the status byte 1 from the answer in the low bits, with bit 30 set above it.
   EXPECT_TRUE(contains(output, "SERVER " + at + std::to_string(s1) + "|Alpha|Race|meadow|Playing|3|1073741825"))
      << output;
   EXPECT_FALSE(contains(output, std::to_string(stranger + 1))) << "a stranger's list is never pinged:\n" << output;
   // The stranger's list and ping answer and the status text that claimed 5,000 bytes (answers
   // to repeats a busy machine made the game send may add to them).
   const size_t dropped = output.find("DROPPED ");
   // Checked before the offset is used, because npos plus 8 would point outside the text. "DROPPED
   // " is 8 characters long, so the number begins at dropped + 8, and atoi stops at the newline
   // behind it.
   ASSERT_NE(dropped, std::string::npos) << output;
   EXPECT_GE(std::atoi(output.c_str() + dropped + 8), 3) << output;

   // A Python exception, such as a request too short for unpack_from, ends the peers with a
   // nonzero code. Checking this first shows its message instead of a row of missing texts.
   ASSERT_EQ(peerExit, 0) << peerOutput;
   // The first list request, field by field: 255, the types, players 0-255, region, version 0
   // (no version filter), filter flags 2, 16 bots, processor 0, no buddies, nothing after.
   EXPECT_TRUE(contains(peerOutput, "[255, \"any\", \"any\", 0, 255, 4294967295, 0, 2, 16, 0, 0, 15]")) << peerOutput;
   // Index 1 asks for packet #2 with every filter field empty or 0. The closing 15 is the byte
   // count from the player limits to the end: 1+1+4+4+1+1+2+1, so nothing follows the buddy count.
   EXPECT_TRUE(contains(peerOutput, "[1, \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 15]")) << peerOutput;
   // s1 was asked again after its first answer was dropped.
   EXPECT_FALSE(contains(peerOutput, "\"infos\": {\"s1\": 1,")) << peerOutput;
   // The JSON keeps the order in which servers were first asked, and s1 comes first. Without this
   // line the check above would also pass if s1 were absent or stood later in the record.
   EXPECT_TRUE(contains(peerOutput, "\"infos\": {\"s1\": ")) << peerOutput;
}

// The roles are reversed: the engine hosts and Python asks. The peer builds each expected answer
// itself and prints "same" or both byte strings in hex, so the comparison happens in Python and
// this test searches for its verdicts.
TEST(ServerQueryPeers, AHostingGameAnswersAPythonClientByteForByteInBothStringForms)
{
   TempDirectory dir;
   const U16 server = freeLoopbackDatagramPort(), client = freeLoopbackDatagramPort();
   // The name has 30 characters and the client expects the first 24. Dedicated plus a password
   // gives status 3, and two ids for four players give 11, 22, 0, 0. The client writes strings in
   // the uncoded form alone, so its flag-0 checks hold only while the engine writes these texts
   // uncoded; take care when changing them.
   dir.writeFile("main.cs", "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
                            "setNetPort(" + std::to_string(server) + ");\n"
                            "$Pref::Server::Name = \"QZX#J@QZX#J@QZX#J@QZX#J@QZX#J@\";\n"
                            "$Server::GameType = \"QXJ\"; $Server::MissionType = \"ZQ\";\n"
                            "$Server::MissionName = \"QZX.mis\"; $Server::Dedicated = 1;\n"
                            "$Pref::Server::Password = \"pw\"; $Server::PlayerCount = 4;\n"
                            "$Pref::Server::MaxPlayers = 8; $Server::BotCount = 1; $Pref::Server::Info = \"JQZ\";\n"
                            "$Pref::Server::RegionMask = 6; $Server::GuidList = \"11\\t22\";\n"
                            "function onServerInfoQuery() { return \"Playing\"; }\n"
                            "echo(\"server is up\");\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   // The echo is the last statement of main.cs, so once it appears the port and all the server
   // variables are set and the client's first question meets a complete server.
   ASSERT_TRUE(game.waitForOutput("server is up", 30)) << game.output();
   int exitCode = -1;
   const std::string answers = runPython(dir.path().string(), std::string(kPythonWire) + kPythonClient,
                                         {std::to_string(server), std::to_string(client)}, &exitCode);
   // The script has no quit(), so the host runs until it is told to end. This happens before the
   // assertions, so a failed check does not leave the game waiting, and its output is complete
   // when it is searched below.
   game.sendSignal(SIGTERM);
   game.waitForExit(30);
   ASSERT_EQ(exitCode, 0) << answers;
   // The number after "ping" and "info" is the flags byte: 2 asks for plain length-and-bytes
   // strings, 0 for the bit stream's form. The last line comes from a ping with flag 1, which must
   // stay unanswered for one second.
   for (const char* line : {"ping 2 same", "ping 0 same", "info 2 same", "info 0 same", "master info same",
                            "unanswered ping silent"})
      EXPECT_TRUE(contains(answers, line)) << line << "\n" << answers << game.output();
   EXPECT_TRUE(contains(game.output(), "Received info request from a machine [IP:127.0.0.1:" + std::to_string(client) +
                                          "].")) << game.output();
}

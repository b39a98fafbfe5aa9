// File download between two zemora_netgame processes on 127.0.0.1, each with its own game folder:
// the server holds the files its ghost-always objects name, the client lacks them and fetches
// them before the objects register. The reference is an outside peer: the same files fetched with
// curl from Python's http.server serving the server's folder, compared with what the engine saved.
// Then the refusals end to end: either side's variable, and names that would leave the game tree.
// ctest: PROCESSORS 3

#include "net/tcpTestSupport.h"
#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/udpProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace TcpTestSupport;

namespace
{
   namespace fs = std::filesystem;

   /// The server: one ghost-always object per entry of the list (an entry names one file, or
   /// several separated by spaces); each client that joins gets ghosting. With $perClient set,
   /// each client gets only the object of the entry of its turn.
   std::string serverScript(const std::vector<std::string>& objects, const std::string& extra = "")
   {
      std::string script = R"(
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketSize = 450;
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this)
{
   echo("SERVER: client joined");
   if ($perClient)
   {
      if (isObject($current))
         $current.delete();
      $NetConnection::neverUploadFiles = $refuseTurn !$= "" && $turn == $refuseTurn;
      $current = new NetFileTestObject() { fileName = $names[$turn]; };
      $turn++;
   }
   %this.activateGhosting();
}
function GameConnection::onDrop(%this, %reason) { echo("SERVER: dropped " @ %reason); }
function GameConnection::onGhostAlwaysObjectsReceived(%this) { commandToClient(%this, 'LoadedAll'); }
)";
      script += "$count = " + std::to_string(objects.size()) + ";\n";
      for (size_t i = 0; i < objects.size(); i++)
         script += "$names[" + std::to_string(i) + "] = \"" + objects[i] + "\";\n";
      script += extra;
      script += R"(
if (!$perClient)
   for (%i = 0; %i < $count; %i++)
      new NetFileTestObject() { fileName = $names[%i]; };
if (!setNetPort($Game::argv[$Game::argc - 1]))
   echo("SERVER: no port");
allowConnections(true);
echo("SERVER: listening");
)";
      return script;
   }

   std::string clientScript(const std::string& extra = "")
   {
      return R"(
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketRateToServer = 32;
$pref::Net::PacketSize = 450;
$chunks = 0;
function onFileChunkReceived(%name, %offset, %size) { $chunks++; }
function GameConnection::onConnectionAccepted(%this) { echo("CLIENT: joined"); }
function GameConnection::onConnectRequestTimedOut(%this) { echo("CLIENT: connect timed out"); quit(); }
function GameConnection::onConnectionError(%this, %text) { echo("CLIENT: failed " @ %text); quit(); }
function onGhostAlwaysStarted(%count) { echo("CLIENT: ghost always " @ %count); }
// The server hears that every object registered before the client leaves.
function clientCmdLoadedAll()
{
   echo("CLIENT: loaded " @ $connection.getGhostsActive() @ " chunks " @ $chunks);
   quit();
}
)" + extra + R"(
if (!setNetPort($Game::argv[$Game::argc - 3]))
   echo("CLIENT: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 2]);
)";
   }

   std::string randomBytes(size_t size, U32 seed)
   {
      std::mt19937 random(seed);
      std::string bytes(size, '\0');
      for (char& byte : bytes)
         byte = char(random());
      return bytes;
   }

   /// Every file under a folder, relative to it, without the engine's own log and per-user folder.
   std::vector<std::string> gameFiles(const fs::path& root)
   {
      std::vector<std::string> names;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      {
         const std::string name = fs::relative(entry.path(), root).generic_string();
         if (entry.is_regular_file() && name != "zemora-output.log" && name.rfind("home/", 0) != 0 &&
             name != "main.cs" && name.find(".dso") == std::string::npos)
            names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      return names;
   }

   /// The files both games share: a file of exactly 32 chunks, a 100 KB picture (smaller through
   /// the lossy link, which the transfer crosses at about a third of the speed), an empty file,
   /// and one object naming forty files (one download run of 40 names).
   struct FileSet
   {
      std::vector<std::string> objects;
      std::vector<std::string> files;
      void make(const TempDirectory& server, size_t pictureSize = 100 * 1024)
      {
         const auto add = [&](const std::string& name, size_t size, U32 seed) {
            server.writeFile("game/" + name, randomBytes(size, seed));
            files.push_back(name);
         };
         add("data/window.bin", 63 * 32, 1);
         objects.push_back("data/window.bin");
         add("data/art/picture.png", pictureSize, 2);
         objects.push_back("data/art/picture.png");
         add("data/empty.bin", 0, 3);
         objects.push_back("data/empty.bin");
         std::string forty;
         for (int i = 0; i < 40; i++)
         {
            // Short names: the object's field travels as one string of at most 255 characters.
            add("f" + std::to_string(i) + ".b", 17 + 13 * size_t(i), U32(10 + i));
            forty += (i ? " " : "") + files.back();
         }
         objects.push_back(forty);
         std::sort(files.begin(), files.end());
      }
   };

   class FileDownloadProcesses : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         if (access("/usr/bin/curl", X_OK) != 0)
            ZEMORA_MISSING_TOOL("curl is not installed");
      }

      /// Runs a client against serverPort until it quits; answers its output.
      std::string runClient(const TempDirectory& folder, U16 target, size_t objects)
      {
         GameProcess client((folder.path() / "game").string(),
                            {std::to_string(freeLoopbackDatagramPort()), std::to_string(target), std::to_string(objects)},
                            ZEMORA_NETGAME_EXECUTABLE);
         EXPECT_TRUE(client.started());
         EXPECT_EQ(client.waitForExit(120), 0) << client.output();
         return client.output();
      }

      /// Fetches every file with curl from http.server over the server's folder; the copies land
      /// under reference/.
      void fetchWithCurl(const TempDirectory& server, const std::vector<std::string>& files, const TempDirectory& reference)
      {
         const U16 port = freeLoopbackPort();
         BackgroundProgram http({python(), "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1",
                                 "--directory", (server.path() / "game").string()});
         ASSERT_TRUE(pumpUntil([&] { return LoopbackClient(port).isOpen() || http.ended(); }, {}));
         for (const std::string& name : files)
         {
            fs::create_directories((reference.path() / name).parent_path());
            BackgroundProgram curl({"curl", "-s", "-f", "-o", reference / name,
                                    "http://127.0.0.1:" + std::to_string(port) + "/" + name});
            int status = -1;
            ASSERT_TRUE(pumpUntil([&] { return curl.ended(&status); }, {}));
            ASSERT_EQ(status, 0) << name;
         }
      }

      /// cmp of each saved file against curl's copy.
      void compareWithReference(const TempDirectory& client, const std::vector<std::string>& files,
                                const TempDirectory& reference)
      {
         for (const std::string& name : files)
         {
            BackgroundProgram cmp({"cmp", (client.path() / "game" / name).string(), reference / name});
            int status = -1;
            ASSERT_TRUE(pumpUntil([&] { return cmp.ended(&status); }, {}));
            EXPECT_EQ(status, 0) << name << ": " << cmp.output();
         }
      }
   };
}

TEST_F(FileDownloadProcesses, MissingFilesArriveAsCurlFetchesThemAndLoadingResumes)
{
   TempDirectory server, client, reference;
   FileSet set;
   set.make(server);
   server.writeFile("game/main.cs", serverScript(set.objects));
   client.writeFile("game/main.cs", clientScript());
   fetchWithCurl(server, set.files, reference);

   const U16 port = freeLoopbackDatagramPort();
   GameProcess serverGame((server.path() / "game").string(), {std::to_string(port)}, ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(serverGame.waitForOutput("SERVER: listening", 60)) << serverGame.output();
   const std::string output = runClient(client, port, set.objects.size());
   EXPECT_NE(output.find("CLIENT: loaded " + std::to_string(set.objects.size())), std::string::npos) << output;
   EXPECT_TRUE(serverGame.waitForOutput("Ghost Always objects received.", 30)) << serverGame.output();

   EXPECT_EQ(gameFiles(client.path() / "game"), set.files);
   compareWithReference(client, set.files, reference);
   for (const std::string& name : set.files)
   {
      EXPECT_NE(output.find("Sending request for file " + name), std::string::npos) << name;
      EXPECT_NE(output.find("Saving file " + name + "."), std::string::npos) << name;
      EXPECT_NE(serverGame.output().find("Sending file '" + name + "'."), std::string::npos) << name;
   }
   // The forty names: a request of 31 first; the 32nd name goes only once those are saved.
   const size_t first31 = output.find("Sending request for file f30.b");
   const size_t saved31 = output.find("Saving file f30.b.");
   const size_t asked32 = output.find("Sending request for file f31.b");
   EXPECT_LT(first31, saved31);
   EXPECT_LT(saved31, asked32);
   // Progress for every chunk but the last of each file: 31 + 1625 + 40 small files' extra chunks.
   size_t chunks = 0;
   for (const std::string& name : set.files)
   {
      const size_t size = fs::file_size(server.path() / "game" / name);
      chunks += size ? (size + 62) / 63 - 1 : 0;
   }
   EXPECT_NE(output.find("chunks " + std::to_string(chunks)), std::string::npos) << output;
}

TEST_F(FileDownloadProcesses, TheSameFilesArriveThroughALossyReorderingLink)
{
   TempDirectory server, client, reference;
   FileSet set;
   set.make(server, 20 * 1024);
   server.writeFile("game/main.cs", serverScript(set.objects));
   client.writeFile("game/main.cs", clientScript());
   fetchWithCurl(server, set.files, reference);

   const U16 port = freeLoopbackDatagramPort();
   UdpProxyOptions options;
   options.serverPort = port;
   options.dropRate = 0.1;
   options.reorderRate = 0.1;
   options.maxHoldMs = 100;
   options.seed = 9;
   options.deadlineMs = 150000;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());
   GameProcess serverGame((server.path() / "game").string(), {std::to_string(port)}, ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(serverGame.waitForOutput("SERVER: listening", 60)) << serverGame.output();
   const std::string output = runClient(client, proxy.clientPort(0), set.objects.size());
   EXPECT_NE(output.find("CLIENT: loaded " + std::to_string(set.objects.size())), std::string::npos) << output;
   EXPECT_EQ(gameFiles(client.path() / "game"), set.files);
   compareWithReference(client, set.files, reference);
   EXPECT_GT(proxy.counts(UdpProxy::ToClient).dropped, 0u);
   EXPECT_GT(proxy.counts(UdpProxy::ToClient).late, 0u);
}

TEST_F(FileDownloadProcesses, RefusedDownloadsAndHostileNamesMoveNoFile)
{
   // Real files behind every name, so only the refusals stop them: outside the server's tree, its
   // scripts, and one good file the variables refuse.
   TempDirectory server, client;
   server.writeFile("x.png", "outside the tree");
   server.writeFile("game/x.cs", "echo(\"planted\");");
   server.writeFile("game/prefs.cs", "$Pref::Server::Password = \"secret\";");
   server.writeFile("game/data/ok.png", "fine");
   client.writeFile("x.png.keep", "");
   struct Case
   {
      const char* name;
      std::string fileName;
      const char* clientExtra;
   };
   const std::string absolute = (server.path() / "x.png").string();
   const std::vector<Case> cases = {
      {"downloads refused by the client", "data/ok.png", "$NetConnection::neverDownloadFiles = true;"},
      // The server's turn 1 ($refuseTurn) sets $NetConnection::neverUploadFiles.
      {"uploads refused by the server", "data/ok.png", ""},
      {"a parent folder", "../x.png", ""},
      {"an absolute name", absolute, ""},
      {"a parent folder inside", "a/../../x.png", ""},
      {"a script", "x.cs", ""},
      {"the preferences", "prefs.cs", ""},
   };
   // One server; each client that joins meets the object of its turn.
   std::vector<std::string> names;
   for (const Case& c : cases)
      names.push_back(c.fileName);
   server.writeFile("game/main.cs", serverScript(names, "$perClient = true;\n$refuseTurn = 1;\n"));
   const U16 port = freeLoopbackDatagramPort();
   GameProcess serverGame((server.path() / "game").string(), {std::to_string(port)}, ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(serverGame.waitForOutput("SERVER: listening", 60)) << serverGame.output();
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      client.writeFile("game/main.cs", clientScript(c.clientExtra));
      const std::string output = runClient(client, port, 1);
      EXPECT_NE(output.find("CLIENT: failed"), std::string::npos) << output;
      EXPECT_EQ(output.find("Saving file"), std::string::npos) << output;
      EXPECT_TRUE(gameFiles(client.path() / "game").empty());
   }
   // Nothing appeared around the client's folder either.
   std::vector<std::string> around;
   for (const fs::directory_entry& entry : fs::recursive_directory_iterator(client.path()))
      if (entry.is_regular_file() && entry.path().parent_path() == client.path())
         around.push_back(entry.path().filename().string());
   EXPECT_EQ(around, std::vector<std::string>{"x.png.keep"});
   EXPECT_EQ(serverGame.output().find("Sending file '"), std::string::npos) << serverGame.output();
}

// File download between a client and a server connection of this process. Each end has its own
// game folder: packets wait in an outbox and the test hands them over with the current directory
// switched to the reading end's folder, so the client's resource look-ups and saved files stay in
// its folder and the server's reads in its own. Crafted events and messages fed to either end check
// the refusals: names that may not move, steps out of turn, chunks past the announced size.

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "net/fileDownload.h"
#include "net/netEvent.h"
#include "net/netPacketDrops.h"
#include "platform/platformFile.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

   /// A name as the resource manager's not-found log hands it over (freed with delete[]).
   char* copyName(const char* name)
   {
      char* copy = new char[std::strlen(name) + 1];
      std::strcpy(copy, name);
      return copy;
   }
   struct ChunkCall
   {
      std::string name;
      U32 offset, size;
   };
   std::vector<ChunkCall> gChunkCalls;
}

CONSOLE_FUNCTION(onFileChunkReceived, void, 4, 4, "(name, offset, size) records a download's progress")
{
   gChunkCalls.push_back({argv[1], U32(std::atoi(argv[2])), U32(std::atoi(argv[3]))});
}

namespace
{
   namespace fs = std::filesystem;

   /// One end: its datagrams wait in an outbox; it records protocol errors and finished runs.
   class TransferEnd : public NetConnection
   {
   public:
      std::deque<std::vector<U8>> outbox;
      std::vector<std::string> errors;
      std::vector<U32> finishedRuns; ///< the downloaded count at each finish

      void sendPacketBytes(BitStream* stream) override
      {
         outbox.emplace_back(stream->getBuffer(), stream->getBuffer() + stream->getPosition());
      }
      void receive(std::vector<U8> bytes)
      {
         bytes.push_back(0);
         BitStream stream(bytes.data(), U32(bytes.size() - 1));
         readRawPacket(&stream);
      }
      void readBody(BitStream* stream) { readPacketBody(stream); }
      void onDownloadsFinished() override { finishedRuns.push_back(getNumDownloadedFiles()); }

   protected:
      void onProtocolError(const char* text) override { errors.emplace_back(text); }
   };

   /// Writes a packet body of unordered events (no rate blocks), as the event reader expects.
   class CraftedBody
   {
   public:
      CraftedBody() : stream(bytes, sizeof(bytes))
      {
         stream.writeFlag(false);
         stream.writeFlag(false);
      }
      void add(NetEvent* event, NetConnection* connection)
      {
         stream.writeFlag(true);
         AbstractClassRep::writeClassId(&stream, U32(event->getClassRep()->getClassId(0)),
                                        AbstractClassRep::NetClassTypeEvent, 0);
         event->pack(connection, &stream);
         delete event;
      }
      void feed(TransferEnd* end)
      {
         stream.writeFlag(false);
         stream.writeFlag(false);
         BitStream in(bytes, stream.getPosition());
         end->readBody(&in);
      }
      U8 bytes[1500] = {};
      BitStream stream;
   };

   std::string randomBytes(size_t size, U32 seed)
   {
      std::mt19937 random(seed);
      std::string bytes(size, '\0');
      for (char& byte : bytes)
         byte = char(random());
      return bytes;
   }

   /// Every file under a folder, as paths relative to it.
   std::vector<std::string> filesUnder(const fs::path& root)
   {
      std::vector<std::string> names;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
         if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), root).generic_string());
      std::sort(names.begin(), names.end());
      return names;
   }

   /// The server's game tree is serverRoot/game (its main script folder), the client's
   /// clientRoot/game; the roots hold what lies outside the trees.
   class FileDownloadTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         NetConnection::bindVariables();
         NetPacketDrops::reset();
         gChunkCalls.clear();
         Con::setBoolVariable("$NetConnection::neverUploadFiles", false);
         Con::setBoolVariable("$NetConnection::neverDownloadFiles", false);
         mOldDirectory = Platform::getCurrentDirectory();
         mOldMainScriptDir = Platform::getMainScriptDir();
         const char* dataHome = std::getenv("XDG_DATA_HOME");
         mOldDataHome = dataHome ? dataHome : "";
         mHadDataHome = dataHome != nullptr;
         fs::create_directories(serverGame());
         fs::create_directories(clientGame());
         // The per-user folder lies inside the server's tree here, to show that it is never served.
         ::setenv("XDG_DATA_HOME", (serverGame() / "userdata").c_str(), 1);
         Platform::setMainScriptDir(serverGame().c_str());
         ResourceManager::create();

         client = makeEnd();
         server = makeEnd();
         joinLocalPair(client, server);
      }
      void TearDown() override
      {
         for (WatchedObjectPtr<TransferEnd>& end : mEnds)
            if (TransferEnd* alive = end.get())
               alive->deleteObject();
         mEnds.clear();
         ResourceManager::destroy();
         Platform::setCurrentDirectory(mOldDirectory.c_str());
         Platform::setMainScriptDir(mOldMainScriptDir.c_str());
         if (mHadDataHome)
            ::setenv("XDG_DATA_HOME", mOldDataHome.c_str(), 1);
         else
            ::unsetenv("XDG_DATA_HOME");
         Con::setBoolVariable("$NetConnection::neverUploadFiles", false);
         Con::setBoolVariable("$NetConnection::neverDownloadFiles", false);
         EXPECT_EQ(NetConnection::getEventNodesInUse(), 0u) << "queue nodes leaked";
      }

      fs::path serverGame() const { return serverRoot.path() / "game"; }
      fs::path clientGame() const { return clientRoot.path() / "game"; }

      /// Puts a file in the server's tree (or beside it) and makes the resource manager know it.
      void serverFile(const std::string& name, const std::string& bytes)
      {
         serverRoot.writeFile(name, bytes);
         ResourceManager::addPath(serverRoot.path().c_str(), false);
      }

      void asServer() { Platform::setCurrentDirectory(serverGame().c_str()); }
      void asClient() { Platform::setCurrentDirectory(clientGame().c_str()); }

      /// Starts a download run on the client for these names.
      void startDownload(const std::vector<std::string>& names)
      {
         asClient();
         Vector<char*> list;
         for (const std::string& name : names)
            list.push_back(copyName(name.c_str()));
         client->startFileDownload(list);
      }

      /// Both ends send and the packets cross until done() or the step limit.
      bool pumpUntil(const std::function<bool()>& done, U32 steps = 20000)
      {
         for (U32 step = 0; step < steps; step++)
         {
            if (done())
               return true;
            if (!client.get() || !server.get())
               return done();
            client->sendPacketIfDue(true);
            server->sendPacketIfDue(true);
            deliver(server.get(), client.get(), false);
            deliver(client.get(), server.get(), true);
         }
         return done();
      }

      void deliver(TransferEnd* from, TransferEnd* to, bool toServer)
      {
         std::deque<std::vector<U8>> batch;
         batch.swap(from->outbox);
         if (toServer)
            asServer();
         else
            asClient();
         for (std::vector<U8>& packet : batch)
            if (to->isProperlyAdded())
               to->receive(packet);
      }

      void feed(TransferEnd* end, const std::function<void(CraftedBody&)>& write)
      {
         CraftedBody body;
         write(body);
         if (end == client.get())
            asClient();
         else
            asServer();
         body.feed(end);
      }

      bool finished() const { return client.get() && !client->finishedRuns.empty(); }

      TempDirectory serverRoot;
      TempDirectory clientRoot;
      WatchedObjectPtr<TransferEnd> client;
      WatchedObjectPtr<TransferEnd> server;

      TransferEnd* makeEnd()
      {
         TransferEnd* end = new TransferEnd;
         end->registerObject();
         mEnds.emplace_back(end);
         return end;
      }

   private:

      std::vector<WatchedObjectPtr<TransferEnd>> mEnds;
      std::string mOldDirectory;
      std::string mOldMainScriptDir;
      std::string mOldDataHome;
      bool mHadDataHome = false;
   };

   size_t indexOfLine(const std::vector<std::string>& lines, const std::string& text)
   {
      return size_t(std::find(lines.begin(), lines.end(), text) - lines.begin());
   }
}

TEST_F(FileDownloadTest, FilesOfEverySizeArriveByteIdenticalWithProgressAndTheRunFinishes)
{
   struct Case
   {
      const char* name;
      size_t size;
   };
   // Around the chunk size and the 32-chunk window, an empty file and a 100 KB one.
   const Case cases[] = {
      {"data/empty.bin", 0},       {"data/one.bin", 1},          {"data/a62.bin", 62},
      {"data/a63.bin", 63},        {"data/a64.bin", 64},         {"data/window.bin", 63 * 32},
      {"data/window1.bin", 63 * 32 + 1}, {"data/deep/er/large.png", 100 * 1024},
   };
   std::vector<std::string> names;
   U32 seed = 1;
   for (const Case& c : cases)
   {
      serverFile("game/" + std::string(c.name), randomBytes(c.size, seed++));
      names.push_back(c.name);
   }
   ConsoleCapture console;
   startDownload(names);
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   ASSERT_TRUE(client->errors.empty()) << client->errors[0];
   ASSERT_TRUE(server->errors.empty()) << server->errors[0];
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{U32(std::size(cases))});
   EXPECT_TRUE(client->getMissingFileList().empty());
   EXPECT_FALSE(server->isUploadingFile());

   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(TempDirectory::readFile((clientGame() / c.name).string()),
                TempDirectory::readFile((serverGame() / c.name).string()));
      EXPECT_TRUE(console.contains(std::string("Sending file '") + c.name + "'."));
      EXPECT_TRUE(console.contains(std::string("Saving file ") + c.name + "."));
      EXPECT_TRUE(console.contains(std::string("Sending request for file ") + c.name));
      // Progress for every chunk but the last, with the offset below the size.
      std::vector<ChunkCall> calls;
      for (const ChunkCall& call : gChunkCalls)
         if (call.name == c.name)
            calls.push_back(call);
      const size_t chunks = (c.size + 62) / 63;
      ASSERT_EQ(calls.size(), chunks ? chunks - 1 : 0);
      for (size_t i = 0; i < calls.size(); i++)
      {
         EXPECT_EQ(calls[i].offset, U32((i + 1) * 63));
         EXPECT_EQ(calls[i].size, U32(c.size));
      }
      // The resource manager knows the saved file.
      asClient();
      EXPECT_NE(ResourceManager::find(c.name), nullptr);
   }
   // Only the files asked for: no temporary file is left behind.
   EXPECT_EQ(filesUnder(clientRoot.path()).size(), std::size(cases));
}

TEST_F(FileDownloadTest, TheServerKeeps32ChunksInFlightAndThe33rdStepClosesTheFile)
{
   serverFile("game/data/window.bin", randomBytes(63 * 32, 7));
   startDownload({"data/window.bin"});
   // The request reaches the server: the size message and 32 chunks are queued at once.
   client->sendPacketIfDue(true);
   deliver(client.get(), server.get(), true);
   ASSERT_TRUE(server->isUploadingFile());
   EXPECT_EQ(server->getQueuedEventCount(), 33u);
   // Every chunk confirmed asks for one more; the first such call finds the end and closes.
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_FALSE(server->isUploadingFile());
   EXPECT_EQ(gChunkCalls.size(), 31u);
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{1});
}

TEST_F(FileDownloadTest, FortyNamesGoAsABatchOf31AndTheNineAfterThoseAreDone)
{
   std::vector<std::string> names;
   for (int i = 0; i < 40; i++)
   {
      names.push_back("data/f" + std::to_string(i) + ".bin");
      serverFile("game/" + names.back(), randomBytes(10 + i, U32(100 + i)));
   }
   ConsoleCapture console;
   startDownload(names);
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{40});

   const std::vector<std::string> lines = console.texts();
   // The first request: the first 31 names in order.
   const size_t first = indexOfLine(lines, "Sending request for file data/f0.bin");
   ASSERT_LT(first + 31, lines.size());
   for (size_t i = 0; i < 31; i++)
      EXPECT_EQ(lines[first + i], "Sending request for file " + names[i]);
   EXPECT_NE(lines[first + 31], "Sending request for file data/f31.bin");
   // The 32nd name is asked for only once the first 31 are saved.
   const size_t lastOfBatch = indexOfLine(lines, "Saving file data/f30.bin.");
   const size_t nextBatch = indexOfLine(lines, "Sending request for file data/f31.bin");
   ASSERT_LT(nextBatch, lines.size());
   EXPECT_LT(lastOfBatch, nextBatch);
   // Each request repeats what is left of its batch: the last name goes out once per file before it.
   const auto requests = [&](const std::string& name) {
      return std::count(lines.begin(), lines.end(), "Sending request for file " + name);
   };
   EXPECT_EQ(requests("data/f0.bin"), 1);
   EXPECT_EQ(requests("data/f30.bin"), 31);
   EXPECT_EQ(requests("data/f31.bin"), 1);
   EXPECT_EQ(requests("data/f39.bin"), 9);
   for (const std::string& name : names)
      EXPECT_TRUE(fs::exists(clientGame() / name)) << name;
}

TEST_F(FileDownloadTest, AFileTheServerLacksIsSkippedOnBothSides)
{
   serverFile("game/data/second.bin", randomBytes(500, 3));
   ConsoleCapture console;
   startDownload({"data/missing.bin", "data/second.bin"});
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_TRUE(console.contains("No such file 'data/missing.bin'."));
   EXPECT_TRUE(console.contains("Sending file 'data/second.bin'."));
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{1});
   EXPECT_EQ(filesUnder(clientRoot.path()), std::vector<std::string>{"game/data/second.bin"});
   EXPECT_TRUE(client->errors.empty());
}

TEST_F(FileDownloadTest, RefusalsByEitherVariableEndTheRunWithoutFiles)
{
   serverFile("game/data/a.bin", "abc");
   serverFile("game/data/b.bin", "def");

   // Downloads refused: no request goes and the run ends at once.
   Con::setBoolVariable("$NetConnection::neverDownloadFiles", true);
   startDownload({"data/a.bin", "data/b.bin"});
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{0});
   EXPECT_EQ(client->getQueuedEventCount(), 0u);
   Con::setBoolVariable("$NetConnection::neverDownloadFiles", false);

   // Uploads refused: one message 4 answers the request; the names are done with and the run ends.
   client->finishedRuns.clear();
   Con::setBoolVariable("$NetConnection::neverUploadFiles", true);
   ConsoleCapture console;
   startDownload({"data/a.bin", "data/b.bin"});
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{0});
   EXPECT_FALSE(console.contains("Sending file 'data/a.bin'."));
   EXPECT_TRUE(client->errors.empty()) << client->errors[0];
   EXPECT_TRUE(filesUnder(clientRoot.path()).empty());
}

TEST_F(FileDownloadTest, HostileNamesAreNeitherServedNorSaved)
{
   // Real files behind every hostile name, so only the name test can stop them.
   serverFile("x.png", "outside the tree");
   serverFile("game/x.cs", "echo(\"script\");");
   serverFile("game/prefs.cs", "$Pref::Server::Password = \"secret\";");
   serverFile("game/data/tool.ed.gui", "gui");
   serverFile("game/data/code.cs.dso", "dso");
   serverFile("game/console.log", "log");
   serverFile("game/userdata/Company/Game/saved.png", "per-user");
   serverFile("game/data/ok.bin", "fine");
   const std::string absolute = (serverRoot.path() / "x.png").string();
   const std::vector<std::string> hostile = {
      "../x.png", absolute, "a/../../x.png", "x.cs", "prefs.cs", "PREFS.CS", "data/tool.ed.gui",
      "data/code.cs.dso", "console.log", "~/x.png", "data\\..\\..\\x.png", "C:x.png", "",
      "userdata/Company/Game/saved.png",
   };

   // The server: a crafted request of every hostile name and then a good one.
   {
      std::vector<const char*> names;
      for (const std::string& name : hostile)
         names.push_back(name.c_str());
      names.push_back("data/ok.bin");
      ConsoleCapture console;
      feed(server.get(), [&](CraftedBody& body) {
         body.add(new FileDownloadRequestEvent(U32(names.size()), names.data()), server.get());
      });
      EXPECT_TRUE(server->errors.empty());
      for (const std::string& name : hostile)
         EXPECT_TRUE(console.contains("No such file '" + name + "'.")) << name;
      EXPECT_TRUE(console.contains("Sending file 'data/ok.bin'."));
      const std::vector<std::string> lines = console.texts();
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("Sending file", 0) == 0; }),
                1);
      EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::FileNameRefused), hostile.size());
   }

   // The client: names a server object could give are dropped before any request (the per-user
   // folder is the server's matter: to the client that name is an ordinary one).
   NetPacketDrops::reset();
   ConsoleCapture console;
   std::vector<std::string> names(hostile.begin(), hostile.end() - 1);
   names.push_back("data/ok.bin");
   TransferEnd* freshClient = makeEnd();
   TransferEnd* freshServer = makeEnd();
   joinLocalPair(freshClient, freshServer);
   if (TransferEnd* old = client.get())
      old->deleteObject();
   if (TransferEnd* old = server.get())
      old->deleteObject();
   client = freshClient;
   server = freshServer;
   startDownload(names);
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{1});
   for (const std::string& line : console.texts())
      if (line.rfind("Sending request for file ", 0) == 0)
         EXPECT_EQ(line, "Sending request for file data/ok.bin");
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::FileNameRefused), hostile.size() - 1);
   // Nothing appeared outside the client's tree, and inside it only the good file.
   EXPECT_EQ(filesUnder(clientRoot.path()), std::vector<std::string>{"game/data/ok.bin"});
}

TEST_F(FileDownloadTest, StepsOutOfTurnAndOverrunsAreRefused)
{
   struct Case
   {
      const char* name;
      bool toServer;
      bool downloading; ///< the client has a request out for data/a.bin
      std::function<void(CraftedBody&, NetConnection*)> write;
      const char* error;
      NetPacketDrops::Reason counted;
   };
   const U8 bytes[63] = {1, 2, 3};
   const Case cases[] = {
      {"a chunk nobody asked for", false, false,
       [&](CraftedBody& b, NetConnection* c) { b.add(new FileChunkEvent(bytes, 10), c); }, "Invalid packet.",
       NetPacketDrops::FileTransferOutOfTurn},
      {"an empty chunk nobody asked for", false, false,
       [&](CraftedBody& b, NetConnection* c) { b.add(new FileChunkEvent(nullptr, 0), c); }, "Invalid packet.",
       NetPacketDrops::FileTransferOutOfTurn},
      {"a size nobody asked for", false, false,
       [](CraftedBody& b, NetConnection* c) { b.add(new ConnectionMessageEvent(5, 100, 0), c); },
       "Invalid packet.", NetPacketDrops::FileTransferOutOfTurn},
      {"message 4 nobody asked for", false, false,
       [](CraftedBody& b, NetConnection* c) { b.add(new ConnectionMessageEvent(4, 0, 0), c); },
       "Invalid packet.", NetPacketDrops::FileTransferOutOfTurn},
      {"a chunk before the size", false, true,
       [&](CraftedBody& b, NetConnection* c) { b.add(new FileChunkEvent(bytes, 10), c); }, "Invalid packet.",
       NetPacketDrops::FileTransferOutOfTurn},
      {"a second size during a file", false, true,
       [](CraftedBody& b, NetConnection* c) {
          b.add(new ConnectionMessageEvent(5, 100, 0), c);
          b.add(new ConnectionMessageEvent(5, 100, 0), c);
       },
       "Invalid packet.", NetPacketDrops::FileTransferOutOfTurn},
      {"a chunk past the announced size", false, true,
       [&](CraftedBody& b, NetConnection* c) {
          b.add(new ConnectionMessageEvent(5, 70, 0), c);
          b.add(new FileChunkEvent(bytes, 63), c);
          b.add(new FileChunkEvent(bytes, 8), c);
       },
       "Invalid file chunk from server.", NetPacketDrops::FileChunkOverrun},
      {"a chunk sent by a client", true, false,
       [&](CraftedBody& b, NetConnection* c) { b.add(new FileChunkEvent(bytes, 10), c); }, "Invalid Packet.",
       NetPacketDrops::EventWrongDirection},
      {"a size sent by a client", true, false,
       [](CraftedBody& b, NetConnection* c) { b.add(new ConnectionMessageEvent(5, 100, 0), c); },
       "Invalid packet.", NetPacketDrops::FileTransferOutOfTurn},
      {"message 4 sent by a client", true, false,
       [](CraftedBody& b, NetConnection* c) { b.add(new ConnectionMessageEvent(4, 0, 0), c); },
       "Invalid packet.", NetPacketDrops::FileTransferOutOfTurn},
   };
   const char* name = "data/a.bin";
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      NetPacketDrops::reset();
      if (c.downloading)
      {
         Vector<char*> list;
         list.push_back(copyName(name));
         asClient();
         client->startFileDownload(list);
      }
      TransferEnd* reader = c.toServer ? server.get() : client.get();
      reader->errors.clear();
      feed(reader, [&](CraftedBody& body) { c.write(body, reader); });
      ASSERT_EQ(reader->errors.size(), 1u);
      EXPECT_EQ(reader->errors[0], c.error);
      EXPECT_EQ(NetPacketDrops::get(c.counted), 1u);
      EXPECT_FALSE(fs::exists(clientGame() / name));
   }
}

TEST_F(FileDownloadTest, AnAnnouncedSizeCostsNothingUntilBytesArriveAndAnEmptyFileCompletesAtOnce)
{
   startDownload({"data/huge.bin", "data/empty.bin"});
   const U8 bytes[63] = {};
   feed(client.get(), [&](CraftedBody& b) {
      b.add(new ConnectionMessageEvent(5, 0xFFFFFFFFu, 0), client.get());
      for (int i = 0; i < 3; i++)
         b.add(new FileChunkEvent(bytes, 63), client.get());
   });
   EXPECT_TRUE(client->errors.empty());
   EXPECT_LE(client->getDownloadBufferCapacity(), 2u * 3 * 63);
   EXPECT_EQ(gChunkCalls.size(), 3u);

   // The server gives up on the first file (an empty chunk); the second is empty and is saved at
   // once, which ends the run.
   feed(client.get(), [&](CraftedBody& b) {
      b.add(new FileChunkEvent(nullptr, 0), client.get());
      b.add(new ConnectionMessageEvent(5, 0, 0), client.get());
   });
   EXPECT_TRUE(client->errors.empty());
   EXPECT_EQ(client->getDownloadBufferCapacity(), 0u);
   EXPECT_EQ(client->finishedRuns, std::vector<U32>{1});
   EXPECT_TRUE(fs::exists(clientGame() / "data/empty.bin"));
   EXPECT_EQ(fs::file_size(clientGame() / "data/empty.bin"), 0u);
   EXPECT_FALSE(fs::exists(clientGame() / "data/huge.bin"));
}

TEST_F(FileDownloadTest, ASecondRequestDuringAnUploadIsIgnored)
{
   const std::string bytes = randomBytes(20000, 11);
   serverFile("game/data/a.bin", bytes);
   serverFile("game/data/b.bin", "other");
   ConsoleCapture console;
   startDownload({"data/a.bin"});
   ASSERT_TRUE(pumpUntil([&] { return server->isUploadingFile(); }));
   const char* other[] = {"data/b.bin"};
   feed(server.get(), [&](CraftedBody& b) { b.add(new FileDownloadRequestEvent(1, other), server.get()); });
   EXPECT_TRUE(server->errors.empty());
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::FileTransferOutOfTurn), 1u);
   ASSERT_TRUE(pumpUntil([&] { return finished(); }));
   EXPECT_FALSE(console.contains("Sending file 'data/b.bin'."));
   EXPECT_EQ(TempDirectory::readFile((clientGame() / "data/a.bin").string()), bytes);
   EXPECT_FALSE(server->isUploadingFile());
}

TEST_F(FileDownloadTest, AConnectionDroppedInTheMiddleOfAFileLeavesNoFile)
{
   serverFile("game/data/a.bin", randomBytes(50000, 5));
   startDownload({"data/a.bin"});
   ASSERT_TRUE(pumpUntil([&] { return gChunkCalls.size() > 100; }));
   client->deleteObject();
   // The server's side goes too; its open file is closed with it.
   server->deleteObject();
   EXPECT_TRUE(filesUnder(clientRoot.path()).empty());
}

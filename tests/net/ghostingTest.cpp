// Ghosting: server objects mirrored onto clients. Local pairs of game connections under seeded
// loss for the two ways in (the ghost-always phase, new ghosts), the script surface and the sample
// classes; a server connection driven packet by packet, whose ghost parts are decoded from their
// published layout, for index widths, scope and what lost packets send again; and crafted ghost
// parts and connection messages that a connection must refuse.

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "net/gameConnection.h"
#include "net/netObject.h"
#include "net/netStats.h"
#include "platform/platformRandom.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
   /// The masks FourBitTestObject::packUpdate was called with, in order.
   std::vector<U32> gPackMasks;
   S32 gLiveFourBitObjects = 0;
}

/// A net object with four numbers, one state bit each.
class FourBitTestObject : public NetObject
{
   typedef NetObject Parent;

public:
   U32 values[4] = {};

   FourBitTestObject()
   {
      mNetFlags = Ghostable;
      gLiveFourBitObjects++;
   }
   ~FourBitTestObject() override { gLiveFourBitObjects--; }
   DECLARE_CONOBJECT(FourBitTestObject);

   void setValue(U32 bit, U32 value)
   {
      values[bit] = value;
      markDirty(1u << bit);
   }
   U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override
   {
      gPackMasks.push_back(mask);
      for (U32 bit = 0; bit < 4; bit++)
         if (stream->writeFlag((mask & (1u << bit)) != 0))
            stream->writeInt(S32(values[bit]), 16);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      for (U32 bit = 0; bit < 4; bit++)
         if (stream->readFlag())
            values[bit] = U32(stream->readInt(16));
   }
};
IMPLEMENT_CO_NETOBJECT_V1(FourBitTestObject);

/// A ghost-always object whose ghost refuses to register: with an error text or none, and after
/// looking for a file that does not exist or not.
class RefusingGhostObject : public NetObject
{
   typedef NetObject Parent;

public:
   std::string errorText;
   bool needsFile = false;

   RefusingGhostObject() { mNetFlags = Ghostable | ScopeAlways; }
   DECLARE_CONOBJECT(RefusingGhostObject);

   bool onAdd() override
   {
      if (!isGhost())
         return Parent::onAdd();
      if (needsFile)
         ResourceManager::find("ghostingTest/noSuchFile.png");
      if (!errorText.empty())
         NetConnection::setLastError(errorText.c_str());
      return false;
   }
   U32 packUpdate(NetConnection*, U32, BitStream* stream) override
   {
      stream->writeString(errorText.c_str());
      stream->writeFlag(needsFile);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      char text[256];
      stream->readString(text);
      errorText = text;
      needsFile = stream->readFlag();
   }
};
IMPLEMENT_CO_NETOBJECT_V1(RefusingGhostObject);

/// Registered among the net objects' classes without being one.
class NotANetObject : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(NotANetObject);
};
IMPLEMENT_CO_NETOBJECT_V1(NotANetObject);

/// A connection driven by hand: ghost parts written and read outside data packets, and what
/// became of each one's packet decided by the test.
class GhostHarness : public NetConnection
{
   typedef NetConnection Parent;

public:
   DECLARE_CONOBJECT(GhostHarness);

   /// Writes one ghost part; the record keeps what it carried until deliver.
   PacketRecord* writePart(std::vector<U8>& bytes)
   {
      bytes.assign(2048, 0);
      BitStream stream(bytes.data(), U32(bytes.size()));
      PacketRecord* record = newPacketRecord();
      writeGhosts(&stream, record);
      bytes.resize(stream.getPosition());
      return record;
   }
   void deliver(PacketRecord* record, bool arrived)
   {
      if (arrived)
         ghostsDelivered(record);
      else
         ghostsLost(record);
      freePacketRecord(record);
   }
   std::vector<std::string> protocolErrors;
   void onProtocolError(const char* text) override { protocolErrors.push_back(text); }

   void readPart(const std::vector<U8>& bytes)
   {
      std::vector<U8> copy(bytes);
      copy.push_back(0);
      BitStream stream(copy.data(), U32(bytes.size()));
      setLastError(nullptr);
      readGhosts(&stream);
   }
};
IMPLEMENT_CONOBJECT(GhostHarness);

namespace
{
   /// One entry of a ghost part as the wire carries it.
   struct WireGhost
   {
      U32 index = 0;
      bool isDelete = false;
      bool isCreate = false;
      U32 mask = 0; ///< the FourBitTestObject bits whose values follow
   };
   struct WireGhostPart
   {
      bool ghosting = false;
      U32 widthField = 0;
      std::vector<WireGhost> entries;
   };

   /// Decodes a ghost part of FourBitTestObjects from its layout: flag(ghosting), the index width
   /// - 3 in 4 bits, then per entry flag 1, the index, flag(delete), and for a ghost the client
   /// does not have yet its class id, then the four flagged 16-bit numbers; flag 0 ends it.
   WireGhostPart decodePart(const std::vector<U8>& bytes, const std::set<U32>& clientHas)
   {
      WireGhostPart part;
      U32 bit = 0;
      auto read = [&](U32 count) {
         U32 value = 0;
         for (U32 i = 0; i < count; i++, bit++)
            if (bit / 8 < bytes.size() && (bytes[bit / 8] >> (bit % 8)) & 1)
               value |= 1u << i;
         return value;
      };
      part.ghosting = read(1) != 0;
      if (!part.ghosting)
         return part;
      part.widthField = read(4);
      const U32 width = part.widthField + 3;
      const U32 classBits = AbstractClassRep::getClassIdBitSize(0, AbstractClassRep::NetClassTypeObject);
      while (read(1) && bit < bytes.size() * 8)
      {
         WireGhost entry;
         entry.index = read(width);
         entry.isDelete = read(1) != 0;
         if (!entry.isDelete)
         {
            entry.isCreate = clientHas.count(entry.index) == 0;
            if (entry.isCreate)
               read(classBits);
            for (U32 i = 0; i < 4; i++)
               if (read(1))
               {
                  entry.mask |= 1u << i;
                  read(16);
               }
         }
         part.entries.push_back(entry);
      }
      return part;
   }

   /// An object's id as text (getIdString shares one buffer among all objects).
   std::string idOf(const SimObject* object)
   {
      return std::to_string(object->getId());
   }

   U32 countLines(const ConsoleCapture& capture, const std::string& text)
   {
      const std::vector<std::string> texts = capture.texts();
      return U32(std::count(texts.begin(), texts.end(), text));
   }
}

class GhostingTest : public ConnectionTest
{
protected:
   void SetUp() override
   {
      ConnectionTest::SetUp();
      setPreference("$pref::Net::PacketRateToClient", 32);
      setPreference("$pref::Net::PacketSize", 450);
      gPackMasks.clear();
      runScript("$ghostsStarted = \"\"; $ghostsReceived = 0; $alwaysDone = 0;"
                "function onGhostAlwaysStarted(%count) { $ghostsStarted = %count; }"
                "function onGhostAlwaysObjectReceived() { $ghostsReceived++; }"
                "function GameConnection::onGhostAlwaysObjectsReceived(%this) { $alwaysDone++; }"
                "function GhostHarness::onGhostAlwaysObjectsReceived(%this) { $alwaysDone++; }");
   }
   void TearDown() override
   {
      for (SimObjectPtr& object : mObjects)
         if (SimObject* alive = object.get())
            alive->deleteObject();
      mObjects.clear();
      // The statistics are process-wide: the next suite in this process starts from none.
      NetStats::ghostUpdates = 0;
      ConnectionTest::TearDown();
   }

   template <class T>
   T* add(T* object)
   {
      EXPECT_TRUE(object->registerObject());
      mObjects.emplace_back(object);
      return object;
   }
   SimObject* addScripted(const std::string& className)
   {
      SimObject* object = scriptObject(runScript("return new " + className + "();"));
      EXPECT_NE(object, nullptr);
      mObjects.emplace_back(object);
      return object;
   }

   /// A local pair of game connections; the server end ghosts, the client end receives.
   void openPair()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      mObjects.emplace_back(client);
      ASSERT_STREQ(client->connectLocal(), "");
      mClient = client;
      mServer = static_cast<GameConnection*>(client->getRemoteConnection());
      ASSERT_NE(mServer.get(), nullptr);
      mObjects.emplace_back(mServer.get());
   }
   void setLoss(F32 loss)
   {
      mClient->setSimulatedNetParams(loss, 0);
      mServer->setSimulatedNetParams(loss, 0);
   }
   /// Steps virtual time 8 ms at a time, both sides sending when due, until done holds (at most
   /// limitMs of virtual time); answers whether it held.
   bool pumpUntil(const std::function<bool()>& done, U32 limitMs = 60000)
   {
      for (U32 elapsed = 0; elapsed <= limitMs; elapsed += 8)
      {
         if (done())
            return true;
         advanceClocks(8);
         NetConnection::sendClientPackets();
         NetConnection::sendServerPackets();
      }
      return done();
   }
   void pumpFor(U32 ms)
   {
      pumpUntil([] { return false; }, ms);
   }

   /// A server-side harness with ghosting on (nothing in "GhostAlwaysSet" unless made so).
   GhostHarness* makeGhostingServer()
   {
      GhostHarness* server = add(new GhostHarness);
      server->setGhostFrom();
      server->activateGhosting();
      server->onConnectionMessage(NetConnection::ReadyForNormalGhosts, server->getGhostingSequence(), 0);
      EXPECT_TRUE(server->isGhosting());
      return server;
   }
   GhostHarness* makeReceivingClient()
   {
      GhostHarness* client = add(new GhostHarness);
      client->setTypeFlag(NetConnection::ConnectionToServer);
      client->setGhostTo();
      return client;
   }

   /// Writes a part, decodes it against what the client has, and applies it there when delivered.
   struct Sent
   {
      NetConnection::PacketRecord* record;
      WireGhostPart part;
   };
   Sent write(GhostHarness* server)
   {
      std::vector<U8> bytes;
      NetConnection::PacketRecord* record = server->writePart(bytes);
      return {record, decodePart(bytes, mClientHas)};
   }
   void deliver(GhostHarness* server, const Sent& sent, bool arrived)
   {
      if (arrived)
         for (const WireGhost& entry : sent.part.entries)
         {
            if (entry.isDelete)
               mClientHas.erase(entry.index);
            else
               mClientHas.insert(entry.index);
         }
      server->deliver(sent.record, arrived);
   }

   WatchedObjectPtr<GameConnection> mClient;
   WatchedObjectPtr<GameConnection> mServer;
   std::vector<SimObjectPtr> mObjects;
   std::set<U32> mClientHas;
};

// ---- local pairs ---------------------------------------------------------------------------------

TEST_F(GhostingTest, SimpleNetObjectsReachEveryClientThroughBothPhasesUnderLoss)
{
   ConsoleCapture capture;
   SimObject* before = addScripted("SimpleNetObject");
   openPair();
   setLoss(0.2f);
   mServer->activateGhosting();
   ASSERT_TRUE(pumpUntil([] { return Con::getIntVariable("$alwaysDone") == 1; }));
   EXPECT_EQ(Con::getVariable("$ghostsStarted"), std::string("1"));
   EXPECT_EQ(Con::getIntVariable("$ghostsReceived"), 1);
   EXPECT_EQ(countLines(capture, "Ghost Always objects received."), 1u);

   SimObject* after = addScripted("SimpleNetObject");
   // The server knows the index once it hears that the create arrived.
   ASSERT_TRUE(pumpUntil([&] {
      return mClient->getGhostsActive() == 2 && mServer->getGhostIndex(static_cast<NetObject*>(after)) >= 0;
   }));
   EXPECT_EQ(countLines(capture, "Got message: Hello World!"), 2u);

   // Each ghost mirrors its own server object, and both ends agree on the index.
   for (SimObject* object : {before, after})
   {
      const S32 index = mServer->getGhostIndex(static_cast<NetObject*>(object));
      ASSERT_GE(index, 0);
      NetObject* ghost = mClient->resolveGhost(index);
      ASSERT_NE(ghost, nullptr);
      EXPECT_EQ(ghost->getServerObject(), object);
      EXPECT_EQ(ghost->getGroup(), static_cast<SimGroup*>(mClient.get()));
   }
   EXPECT_EQ(mServer->getGhostIndex(static_cast<NetObject*>(before)), 4095);

   // A new message arrives with the very next packet, and once.
   setLoss(0.0f);
   pumpFor(500);
   capture.clear();
   runScript("%o = " + idOf(after) + "; %o.setMessage(\"x\");");
   NetObject::collectDirtyMasks();
   mServer->sendPacketIfDue(true);
   EXPECT_EQ(countLines(capture, "Got message: x"), 1u);
   setLoss(0.2f);
   pumpFor(2000);
   EXPECT_EQ(countLines(capture, "Got message: x"), 1u);

   // Deleting the server object deletes the ghost.
   const S32 afterIndex = mServer->getGhostIndex(static_cast<NetObject*>(after));
   after->deleteObject();
   ASSERT_TRUE(pumpUntil([&] { return mClient->getGhostsActive() == 1; }));
   EXPECT_EQ(mClient->resolveGhost(afterIndex), nullptr);
}

TEST_F(GhostingTest, MsgCarriesATextToThePeerAndIgnoresWhatIsNoConnection)
{
   openPair();
   setLoss(0.2f);
   ConsoleCapture capture;
   const std::string client = idOf(mClient);
   const std::string server = idOf(mServer);
   runScript("msg(" + client + ", \"hi\"); msg(" + server + ", \"there\");");
   runScript("msg(RootGroup, \"no\"); msg(\"noSuchObject\", \"no\"); msg(\"\", \"no\");");
   const std::string toServer = "RMSG " + server + "  hi";
   const std::string toClient = "RMSG " + client + "  there";
   ASSERT_TRUE(pumpUntil([&] { return capture.contains(toServer) && capture.contains(toClient); }));
   pumpFor(1000);
   EXPECT_EQ(countLines(capture, toServer), 1u);
   EXPECT_EQ(countLines(capture, toClient), 1u);
   for (const std::string& text : capture.texts())
      EXPECT_EQ(text.find("  no"), std::string::npos) << text;
}

TEST_F(GhostingTest, ResetDropsEveryGhostAndALateAnswerOfTheOldPhaseStartsNothing)
{
   for (int i = 0; i < 3; i++)
      addScripted("SimpleNetObject");
   openPair();
   setLoss(0.1f);
   mServer->activateGhosting();
   const U32 oldSequence = mServer->getGhostingSequence();
   ASSERT_TRUE(pumpUntil([&] { return mServer->isGhosting() && mClient->getGhostsActive() == 3; }));
   FourBitTestObject* scoped = add(new FourBitTestObject);
   runScript("%o = " + idOf(scoped) + "; %o.scopeToClient(" + idOf(mServer) + ");");
   ASSERT_TRUE(pumpUntil([&] { return mClient->getGhostsActive() == 4; }));
   const S32 live = gLiveFourBitObjects;

   mServer->resetGhosting();
   EXPECT_FALSE(mServer->isGhosting());
   EXPECT_EQ(mServer->getGhostsInUse(), 0u);
   ASSERT_TRUE(pumpUntil([&] { return mClient->getGhostsActive() == 0; }));
   EXPECT_EQ(gLiveFourBitObjects, live - 1);
   EXPECT_EQ(mClient->size(), 0u);

   ConsoleCapture capture;
   mServer->onConnectionMessage(NetConnection::ReadyForNormalGhosts, oldSequence, 0);
   EXPECT_FALSE(mServer->isGhosting());
   EXPECT_FALSE(capture.contains("Ghost Always objects received."));
   EXPECT_STREQ(NetConnection::getLastError(), "");

   // Ghosting starts again with a new sequence.
   mServer->activateGhosting();
   ASSERT_TRUE(pumpUntil([&] { return mServer->isGhosting() && mClient->getGhostsActive() == 3; }));
}

TEST_F(GhostingTest, ScriptSurfaceAnswersForMissingThings)
{
   SimObject* always = addScripted("SimpleNetObject");
   openPair();
   mServer->activateGhosting();
   ASSERT_TRUE(pumpUntil([&] { return mServer->isGhosting(); }));
   ConsoleCapture capture;
   const std::string client = idOf(mClient);
   const std::string server = idOf(mServer);
   EXPECT_EQ(runScript("return " + client + ".resolveGhostID(4095);"), idOf(mClient->resolveGhost(4095)));
   EXPECT_EQ(runScript("return " + server + ".resolveObjectFromGhostIndex(4095);"), idOf(always));
   EXPECT_EQ(runScript("return " + server + ".getGhostID(" + idOf(always) + ");"), "4095");
   EXPECT_EQ(runScript("return " + client + ".getGhostsActive();"), "1");
   EXPECT_EQ(runScript("return " + client + ".resolveGhostID(4096);"), "0");
   EXPECT_EQ(runScript("return " + client + ".resolveGhostID(-1);"), "0");
   EXPECT_EQ(runScript("return " + client + ".resolveGhostID(\"many\");"), "0");
   EXPECT_EQ(runScript("return " + server + ".resolveObjectFromGhostIndex(99999999999);"), "0");
   EXPECT_EQ(runScript("return " + server + ".resolveGhostID(0);"), "0");

   EXPECT_EQ(runScript("return " + server + ".getGhostID(RootGroup);"), "-1");
   EXPECT_TRUE(capture.contains("NetConnection::serverToGhostID - could not find specified object"));
   capture.clear();
   FourBitTestObject* object = add(new FourBitTestObject);
   const std::string named = "%o = " + idOf(object) + "; %o";
   runScript(named + ".scopeToClient(noSuchConnection);");
   EXPECT_TRUE(capture.contains("NetObject::scopeToClient: Couldn't find connection noSuchConnection"));
   runScript(named + ".clearScopeToClient(RootGroup);");
   EXPECT_TRUE(capture.contains("NetObject::clearScopeToClient: Couldn't find connection RootGroup"));
   EXPECT_EQ(runScript("%o = " + idOf(object) + "; return %o.getGhostID();"), "-1");
   runScript(named + ".scopeToClient(" + server + ");");
   EXPECT_EQ(mServer->getGhostsInUse(), 2u);
}

TEST_F(GhostingTest, AGhostAlwaysObjectThatFailsToRegisterEndsTheConnectionWithItsError)
{
   struct Case
   {
      const char* name;
      const char* errorText;
      bool needsFile;
      const char* connectionError;
   };
   const Case cases[] = {
      {"no error set", "", false, "Invalid packet."},
      {"its own error", "Bad datablock", false, "Bad datablock"},
      // No download yet: the saved error of the attempt stands once loading resumes.
      {"a missing file", "Missing ghostingTest/noSuchFile.png", true, "Missing ghostingTest/noSuchFile.png"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      addScripted("SimpleNetObject");
      RefusingGhostObject* refusing = new RefusingGhostObject;
      refusing->errorText = c.errorText;
      refusing->needsFile = c.needsFile;
      add(refusing);
      openPair();
      setLoss(0.1f);
      ConsoleCapture capture;
      mServer->activateGhosting();
      const std::string expected = std::string("Connection error: ") + c.connectionError + ".";
      EXPECT_TRUE(pumpUntil([&] { return !mClient.get(); }));
      EXPECT_TRUE(capture.contains(expected));
      EXPECT_FALSE(capture.contains("Ghost Always objects received."));
      for (SimObjectPtr& object : mObjects)
         if (SimObject* alive = object.get())
            alive->deleteObject();
      mObjects.clear();
   }
}

TEST_F(GhostingTest, AGhostAlwaysEventFromAClientIsRefusedBeforeAnyObjectIsMade)
{
   openPair();
   FourBitTestObject* object = add(new FourBitTestObject);
   const S32 live = gLiveFourBitObjects;
   ConsoleCapture capture;
   mClient->postNetEvent(new GhostAlwaysObjectEvent(object, 3));
   const std::string expected = "Client " + idOf(mServer) + " packet error: Invalid Packet..";
   ASSERT_TRUE(pumpUntil([&] { return !mServer.get(); }));
   EXPECT_TRUE(capture.contains(expected));
   EXPECT_EQ(gLiveFourBitObjects, live);
}

// ---- the ghost part, packet by packet ------------------------------------------------------------

TEST_F(GhostingTest, TheIndexWidthFollowsTheLargestIndex)
{
   // Six ghosts: indices 0..5 fit 3 bits (field 0).
   {
      GhostHarness* server = makeGhostingServer();
      for (int i = 0; i < 6; i++)
         server->setForcedScope(add(new FourBitTestObject), true);
      const Sent sent = write(server);
      EXPECT_EQ(sent.part.widthField, 0u);
      std::set<U32> indices;
      for (const WireGhost& entry : sent.part.entries)
      {
         EXPECT_TRUE(entry.isCreate);
         EXPECT_EQ(entry.mask, 0xFu);
         indices.insert(entry.index);
      }
      EXPECT_EQ(indices, (std::set<U32>{0, 1, 2, 3, 4, 5}));
      deliver(server, sent, true);
   }
   // The one ghost-always object takes index 4095: 12 bits (field 9).
   mClientHas.clear();
   FourBitTestObject* always = add(new FourBitTestObject);
   always->setScopeAlways();
   GhostHarness* server = makeGhostingServer();
   mClientHas.insert(4095);
   always->setValue(2, 77);
   NetObject::collectDirtyMasks();
   const Sent sent = write(server);
   EXPECT_EQ(sent.part.widthField, 9u);
   ASSERT_EQ(sent.part.entries.size(), 1u);
   EXPECT_EQ(sent.part.entries[0].index, 4095u);
   EXPECT_FALSE(sent.part.entries[0].isCreate);
   EXPECT_EQ(sent.part.entries[0].mask, 4u);
   deliver(server, sent, true);
}

TEST_F(GhostingTest, LostPacketsSendAgainWhatNoNewerPacketCarried)
{
   GhostHarness* server = makeGhostingServer();

   // Detached before its create went out: no entry at all, and the record is free again.
   FourBitTestObject* shortLived = add(new FourBitTestObject);
   server->setForcedScope(shortLived, true);
   shortLived->deleteObject();
   Sent sent = write(server);
   EXPECT_TRUE(sent.part.entries.empty());
   EXPECT_EQ(server->getGhostsInUse(), 0u);
   deliver(server, sent, true);

   // A lost create goes again with the full mask; nothing of the ghost goes while it is on its way.
   FourBitTestObject* object = add(new FourBitTestObject);
   server->setForcedScope(object, true);
   const Sent create = write(server);
   ASSERT_EQ(create.part.entries.size(), 1u);
   EXPECT_TRUE(create.part.entries[0].isCreate);
   object->setValue(0, 1);
   NetObject::collectDirtyMasks();
   const Sent whileCreating = write(server);
   EXPECT_TRUE(whileCreating.part.entries.empty());
   deliver(server, create, false);
   deliver(server, whileCreating, true);
   gPackMasks.clear();
   const Sent again = write(server);
   ASSERT_EQ(again.part.entries.size(), 1u);
   EXPECT_TRUE(again.part.entries[0].isCreate);
   EXPECT_EQ(gPackMasks, std::vector<U32>{0xFFFFFFFF});
   deliver(server, again, true);
   EXPECT_EQ(server->getGhostIndex(object), S32(again.part.entries[0].index));

   // A lost update sends only the bits no newer packet carried.
   object->setValue(0, 10);
   object->setValue(1, 11);
   NetObject::collectDirtyMasks();
   const Sent first = write(server); // bits 0 and 1
   object->setValue(1, 12);
   NetObject::collectDirtyMasks();
   const Sent second = write(server); // bit 1
   ASSERT_EQ(first.part.entries.size(), 1u);
   ASSERT_EQ(second.part.entries.size(), 1u);
   EXPECT_EQ(first.part.entries[0].mask, 3u);
   EXPECT_EQ(second.part.entries[0].mask, 2u);
   deliver(server, first, false);
   const Sent third = write(server);
   ASSERT_EQ(third.part.entries.size(), 1u);
   EXPECT_EQ(third.part.entries[0].mask, 1u);
   // The second one lost after a newer packet carried bit 0 only: bit 1 goes again.
   deliver(server, second, false);
   const Sent fourth = write(server);
   ASSERT_EQ(fourth.part.entries.size(), 1u);
   EXPECT_EQ(fourth.part.entries[0].mask, 2u);
   deliver(server, third, true);
   deliver(server, fourth, true);
   const Sent idle = write(server);
   EXPECT_TRUE(idle.part.entries.empty());
   deliver(server, idle, true);

   // A lost delete is sent again; once it arrives the record is free.
   const U32 index = U32(server->getGhostIndex(object));
   object->deleteObject();
   const Sent kill = write(server);
   ASSERT_EQ(kill.part.entries.size(), 1u);
   EXPECT_TRUE(kill.part.entries[0].isDelete);
   EXPECT_EQ(kill.part.entries[0].index, index);
   deliver(server, kill, false);
   const Sent killAgain = write(server);
   ASSERT_EQ(killAgain.part.entries.size(), 1u);
   EXPECT_TRUE(killAgain.part.entries[0].isDelete);
   deliver(server, killAgain, true);
   EXPECT_EQ(server->getGhostsInUse(), 0u);
}

TEST_F(GhostingTest, OnlyForcedOrAlwaysScopedGhostsStayInScope)
{
   FourBitTestObject* always = add(new FourBitTestObject);
   always->setScopeAlways();
   GhostHarness* server = makeGhostingServer();
   mClientHas.insert(4095);
   FourBitTestObject* plain = add(new FourBitTestObject);
   FourBitTestObject* forced = add(new FourBitTestObject);
   server->objectInScope(plain);
   server->setForcedScope(forced, true);
   // Nothing keeps the plain one in scope: it is dropped before its create goes out.
   Sent sent = write(server);
   ASSERT_EQ(sent.part.entries.size(), 1u);
   EXPECT_TRUE(sent.part.entries[0].isCreate);
   EXPECT_EQ(plain->findGhost(server), nullptr);
   deliver(server, sent, true);
   EXPECT_EQ(server->getGhostsInUse(), 2u);

   // Changes of the always-scoped and the forced ghost go out as updates.
   always->setValue(1, 5);
   forced->setValue(3, 6);
   NetObject::collectDirtyMasks();
   sent = write(server);
   std::map<U32, U32> maskByIndex;
   for (const WireGhost& entry : sent.part.entries)
   {
      EXPECT_FALSE(entry.isDelete);
      maskByIndex[entry.index] = entry.mask;
   }
   EXPECT_EQ(maskByIndex, (std::map<U32, U32>{{4095u, 2u}, {U32(server->getGhostIndex(forced)), 8u}}));
   deliver(server, sent, true);

   // Cleared again, its next change kills it as well.
   runScript("%o = " + idOf(forced) + "; %o.clearScopeToClient(" + idOf(server) + ");");
   forced->setValue(0, 1);
   NetObject::collectDirtyMasks();
   sent = write(server);
   ASSERT_EQ(sent.part.entries.size(), 1u);
   EXPECT_TRUE(sent.part.entries[0].isDelete);
   deliver(server, sent, true);
   EXPECT_EQ(server->getGhostsInUse(), 1u);
}

TEST_F(GhostingTest, TheObjectBeyondTheLastRecordIsNotPutInScope)
{
   GhostHarness* server = makeGhostingServer();
   std::vector<FourBitTestObject*> objects;
   for (U32 i = 0; i <= NetConnection::MaxGhostCount; i++)
   {
      objects.push_back(add(new FourBitTestObject));
      server->objectInScope(objects.back());
   }
   EXPECT_EQ(server->getGhostsInUse(), U32(NetConnection::MaxGhostCount));
   EXPECT_EQ(objects.back()->findGhost(server), nullptr);
   std::set<U32> indices;
   for (U32 i = 0; i < NetConnection::MaxGhostCount; i++)
      indices.insert(objects[i]->findGhost(server)->index);
   EXPECT_EQ(indices.size(), size_t(NetConnection::MaxGhostCount));
   EXPECT_EQ(*indices.rbegin(), U32(NetConnection::MaxGhostCount - 1));
}

// ---- refused input -------------------------------------------------------------------------------

namespace
{
   /// Writes a ghost part by its layout.
   struct PartBuilder
   {
      U8 bytes[512] = {};
      BitStream stream{bytes, sizeof(bytes)};
      explicit PartBuilder(U32 width)
      {
         stream.writeFlag(true);
         stream.writeInt(S32(width - 3), 4);
         mWidth = width;
      }
      PartBuilder& entry(U32 index, bool isDelete)
      {
         stream.writeFlag(true);
         stream.writeInt(S32(index), S32(mWidth));
         stream.writeFlag(isDelete);
         return *this;
      }
      PartBuilder& classId(U32 id)
      {
         stream.writeInt(S32(id), S32(AbstractClassRep::getClassIdBitSize(0, AbstractClassRep::NetClassTypeObject)));
         return *this;
      }
      PartBuilder& fourBitValues(U32 value)
      {
         for (int i = 0; i < 4; i++)
         {
            stream.writeFlag(true);
            stream.writeInt(S32(value), 16);
         }
         return *this;
      }
      /// The bytes, optionally without the end flag (a part cut off) or with cutBits fewer bits.
      std::vector<U8> finish(bool ended = true, U32 cutBits = 0)
      {
         if (ended)
            stream.writeFlag(false);
         const U32 bits = U32(stream.getCurPos()) - cutBits;
         std::vector<U8> out(bytes, bytes + (bits + 7) / 8);
         if (bits % 8)
            out.back() &= U8((1u << (bits % 8)) - 1);
         return out;
      }
      U32 mWidth;
   };

   U32 fourBitClassId()
   {
      return U32(FourBitTestObject::getTypeClassRep()->getClassId(0));
   }
}

TEST_F(GhostingTest, CraftedGhostPartsSetTheErrorAndLeaveTheSlotsAsTheyWere)
{
   struct Case
   {
      const char* name;
      std::function<std::vector<U8>()> part;
      const char* error;
   };
   const U32 classCount = AbstractClassRep::getClassCount(0, AbstractClassRep::NetClassTypeObject);
   const Case cases[] = {
      {"index 5000 in a 13-bit width", [] { return PartBuilder(13).entry(5000, false).classId(fourBitClassId()).fourBitValues(1).finish(); },
       "Invalid packet."},
      {"a delete of an empty slot", [] { return PartBuilder(3).entry(6, true).finish(); }, "Invalid packet."},
      {"a class id past the last", [classCount] { return PartBuilder(3).entry(6, false).classId(classCount).finish(); },
       "Invalid packet."},
      {"a class of another kind than net objects",
       [] { return PartBuilder(3).entry(6, false).classId(U32(NotANetObject::getTypeClassRep()->getClassId(0))).finish(); },
       "Invalid packet."},
      {"a new ghost whose update runs past the packet",
       [] { return PartBuilder(3).entry(6, false).classId(fourBitClassId()).fourBitValues(1).finish(false, 20); },
       "Invalid packet."},
      // On the wire a create on an occupied slot is an update of the ghost there: it is read as
      // one, and neither replaces nor leaks an object.
      {"a create on an occupied slot", [] { return PartBuilder(3).entry(1, false).fourBitValues(9).finish(); }, ""},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      GhostHarness* client = makeReceivingClient();
      client->readPart(PartBuilder(3).entry(1, false).classId(fourBitClassId()).fourBitValues(3).finish());
      ASSERT_STREQ(NetConnection::getLastError(), "");
      NetObject* occupant = client->resolveGhost(1);
      ASSERT_NE(occupant, nullptr);
      const S32 live = gLiveFourBitObjects;

      client->readPart(c.part());
      EXPECT_STREQ(NetConnection::getLastError(), c.error);
      EXPECT_EQ(gLiveFourBitObjects, live);
      EXPECT_EQ(client->getGhostsActive(), 1u);
      EXPECT_EQ(client->resolveGhost(1), occupant);
      EXPECT_EQ(client->resolveGhost(6), nullptr);
      client->deleteObject();
      EXPECT_EQ(gLiveFourBitObjects, live - 1);
   }
   NetConnection::setLastError(nullptr);
}

TEST_F(GhostingTest, AGhostAlwaysObjectForATakenSlotIsRefused)
{
   GhostHarness* client = makeReceivingClient();
   client->readPart(PartBuilder(3).entry(2, false).classId(fourBitClassId()).fourBitValues(3).finish());
   NetObject* occupant = client->resolveGhost(2);
   ASSERT_NE(occupant, nullptr);
   const S32 live = gLiveFourBitObjects;
   client->addGhostAlwaysObject(new FourBitTestObject, 2);
   EXPECT_EQ(client->protocolErrors, std::vector<std::string>{"Invalid packet."});
   EXPECT_EQ(gLiveFourBitObjects, live);
   EXPECT_EQ(client->resolveGhost(2), occupant);

   // A connection that receives no ghosts takes none either.
   GhostHarness* plain = add(new GhostHarness);
   plain->setTypeFlag(NetConnection::ConnectionToServer);
   NetConnection::setLastError(nullptr);
   plain->addGhostAlwaysObject(new FourBitTestObject, 0);
   EXPECT_EQ(plain->protocolErrors, std::vector<std::string>{"Invalid packet."});
   EXPECT_EQ(gLiveFourBitObjects, live);
   NetConnection::setLastError(nullptr);
}

TEST_F(GhostingTest, ConnectionMessagesActOnlyOnTheSideThatExpectsThem)
{
   struct Case
   {
      bool client;
      U32 message;
      bool refused;
   };
   const Case cases[] = {
      {false, 0, true}, {false, 2, true}, {false, 3, true}, {false, 4, true}, {false, 5, true},
      {false, 6, true}, {false, 7, true}, {false, 1, false}, {true, 1, true}, {true, 6, true},
      {true, 7, true},  {true, 3, false}, {true, 4, false}, {true, 5, false}, {true, 2, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE((c.client ? "client, message " : "server, message ") + std::to_string(c.message));
      GhostHarness* connection = c.client ? makeReceivingClient() : add(new GhostHarness);
      if (!c.client)
         connection->setGhostFrom();
      NetConnection::setLastError(nullptr);
      connection->onConnectionMessage(c.message, 0, 0);
      EXPECT_STREQ(NetConnection::getLastError(), c.refused ? "Invalid packet." : "");
      // Nothing starts on a server that was not asked to ghost.
      EXPECT_FALSE(connection->isGhosting());
   }
   NetConnection::setLastError(nullptr);
}

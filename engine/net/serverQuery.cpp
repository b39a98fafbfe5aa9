#include "net/serverQuery.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "platform/platformCPU.h"
#include "platform/platformTime.h"
#include "sim/simBase.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

using namespace ServerQuery;

namespace
{
   /// A server asked for a ping or for its details.
   struct QueryEntry
   {
      NetAddress address = {};
      U32 queryNumber = 0;
      U32 sequence = 0;
      U32 lastSendTime = 0;
      /// A new entry goes out at once, whatever the clock reads.
      bool sent = false;
      U32 triesLeft = 0;
      /// The local network's broadcast address.
      bool local = false;
   };

   struct ListPacketStatus
   {
      U8 index = 0;
      U16 sequence = 0;
      U32 lastSendTime = 0;
      U32 triesLeft = 0;
   };

   struct MasterServerEntry
   {
      NetAddress address = {};
      U32 region = 0;
   };

   struct MasterPing
   {
      NetAddress address = {};
      U32 queryNumber = 0;
      U32 sequence = 0;
      U32 lastSendTime = 0;
      bool sent = false;
      U32 triesLeft = 0;
   };

   enum : U32
   {
      MasterRetryTime = 2000,
      MasterTries = 3,
      ListPacketRetryTime = 1000,
      ListPacketTries = 4,
      ListPacketCheckDelay = 30,
      PingRetryTime = 800,
      PingTries = 4,
      PingsAtOnce = 10,
      QueriesAtOnce = 2,
      MasterSlots = 10,
      FavoriteNameLength = 24,
      ServerNameLength = 24,
   };

   struct QueryState
   {
      U32 queryNumber = 0;
      U32 sequence = 0;
      bool inProgress = false;
      /// A master query still waits for its first list packet (a single query started meanwhile
      /// waits with it; one started with no master query under way does not).
      bool awaitingMaster = false;
      bool gotFirstListPacket = false;
      MasterPing master;
      NetAddress listMaster = {};
      Filter filter;
      std::vector<ServerInfo> servers;
      std::vector<QueryEntry> pings;
      std::vector<QueryEntry> queries;
      /// Addresses whose ping ended: never pinged again in this query.
      std::unordered_set<std::string> finished;
      /// The addresses of the ping list, so that a long list is searched at once.
      std::unordered_set<std::string> pingAddresses;
      std::vector<ListPacketStatus> missingPackets;
      std::vector<MasterServerEntry> masters;
      U32 pingTotal = 0;
      U32 queryTotal = 0;
      U32 heartbeatSequence = 0;
      U32 droppedAddresses = 0;
      /// The ping loop's next step is queued (for that query number): starting the loop again
      /// while it runs (a single query during a master query) adds no second loop.
      bool pingStepQueued = false;
      U32 pingStepQuery = 0;
      U32 gameVersion = 0;
   };

   QueryState& state()
   {
      static QueryState query;
      return query;
   }

   /// Bound to $MasterServerAddress: script may keep its master's text there.
   const char* gMasterServerAddress = "";

   // ---- small helpers ----------------------------------------------------------------------------

   bool sameAddress(const NetAddress& a, const NetAddress& b) { return Net::compareAddresses(&a, &b); }

   bool sameHost(const NetAddress& a, const NetAddress& b)
   {
      return std::memcmp(a.netNum, b.netNum, sizeof(a.netNum)) == 0;
   }

   std::string addressText(const NetAddress& address)
   {
      char text[Net::AddressStringSize];
      Net::addressToString(&address, text);
      return text;
   }

   U32 now() { return Platform::getVirtualMilliseconds(); }

   U32 takeSequence() { return ++state().sequence; }

   U32 makeKey(U32 queryNumber, U32 sequence) { return (queryNumber << 16) | (sequence & 0xFFFF); }

   bool keyMatches(U32 key, U32 queryNumber, U32 sequence)
   {
      return key == makeKey(queryNumber, sequence);
   }

   void status(const char* what, const char* message, const char* value)
   {
      Con::executeFunctionArgs(4, "onServerQueryStatus", what, message, value);
   }

   void statusValue(const char* what, const char* message, F32 value)
   {
      char text[32];
      std::snprintf(text, sizeof(text), "%g", double(value));
      status(what, message, text);
   }

   template <typename T>
   T* findByAddress(std::vector<T>& list, const NetAddress& address)
   {
      for (T& entry : list)
         if (sameAddress(entry.address, address))
            return &entry;
      return nullptr;
   }

   ServerInfo* findServer(const NetAddress& address) { return findByAddress(state().servers, address); }

   ServerInfo& findOrCreateServer(const NetAddress& address)
   {
      if (ServerInfo* found = findServer(address))
         return *found;
      ServerInfo made;
      made.address = address;
      state().servers.push_back(made);
      return state().servers.back();
   }

   void removeServer(const NetAddress& address)
   {
      std::vector<ServerInfo>& servers = state().servers;
      servers.erase(std::remove_if(servers.begin(), servers.end(),
                                   [&](const ServerInfo& info) { return sameAddress(info.address, address); }),
                    servers.end());
   }

   /// The address as compared: an IP address has no node.
   std::string addressKey(const NetAddress& address)
   {
      NetAddress key = address;
      if (key.type == NetAddress::IPAddress)
         std::memset(key.nodeNum, 0, sizeof(key.nodeNum));
      return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
   }

   bool isFinished(const NetAddress& address) { return state().finished.count(addressKey(address)) != 0; }
   void removeFinished(const NetAddress& address) { state().finished.erase(addressKey(address)); }
   bool isPinged(const NetAddress& address) { return state().pingAddresses.count(addressKey(address)) != 0; }

   void erasePing(size_t index)
   {
      QueryState& query = state();
      query.pingAddresses.erase(addressKey(query.pings[index].address));
      query.pings.erase(query.pings.begin() + std::ptrdiff_t(index));
   }

   void clearPings()
   {
      state().pings.clear();
      state().pingAddresses.clear();
   }

   bool roomForAddress()
   {
      const QueryState& query = state();
      if (query.pings.size() + query.queries.size() + query.finished.size() < MaxQueryAddresses)
         return true;
      state().droppedAddresses++;
      return false;
   }

   void addFinished(const NetAddress& address)
   {
      // An address leaving the ping list frees its slot there, so this never overruns the bound.
      state().finished.insert(addressKey(address));
   }

   /// Queues a ping of address unless it was pinged already in this query.
   void pushPingRequest(const NetAddress& address, U32 tries = PingTries, bool local = false)
   {
      QueryState& query = state();
      if (isFinished(address) || isPinged(address))
         return;
      if (!roomForAddress())
         return;
      QueryEntry entry;
      entry.address = address;
      entry.queryNumber = query.queryNumber;
      entry.triesLeft = tries;
      entry.local = local;
      query.pings.push_back(entry);
      query.pingAddresses.insert(addressKey(address));
      query.pingTotal++;
   }

   void pushServerInfoRequest(const NetAddress& address)
   {
      QueryState& query = state();
      if (findByAddress(query.queries, address))
         return;
      QueryEntry entry;
      entry.address = address;
      entry.queryNumber = query.queryNumber;
      entry.triesLeft = PingTries;
      query.queries.push_back(entry);
      query.queryTotal++;
   }

   bool localPingPending()
   {
      for (const QueryEntry& entry : state().pings)
         if (entry.local)
            return true;
      return false;
   }

   bool waitingForMaster()
   {
      const QueryState& query = state();
      return query.filter.kind == Filter::MasterQuery && query.awaitingMaster && !query.gotFirstListPacket &&
             query.inProgress;
   }

   void clearLists()
   {
      QueryState& query = state();
      query.servers.clear();
      clearPings();
      query.queries.clear();
      query.finished.clear();
      query.missingPackets.clear();
      query.pingTotal = 0;
      query.queryTotal = 0;
      query.gotFirstListPacket = false;
      query.awaitingMaster = false;
   }

   // ---- sending ----------------------------------------------------------------------------------

   /// A query packet under construction: type, flags and key, then the body.
   struct QueryPacket
   {
      U8 bytes[BitStream::MaxPacketDataSize];
      BitStream stream;
      QueryPacket(U8 type, U8 flags, U32 key) : stream(bytes, sizeof(bytes))
      {
         stream.write(type);
         stream.write(flags);
         stream.write(key);
      }
      void sendTo(const NetAddress& address)
      {
         NetInterface::sendDatagram(address, bytes, stream.getPosition());
      }
   };

   void writeShortString(BitStream& stream, const char* text)
   {
      const U32 length = U32(strnlen(text ? text : "", 255));
      stream.write(U8(length));
      stream.writeBytes(length, text);
   }

   /// Reads a U8-length string; false (stream in error) when it runs past the end.
   bool readShortString(BitStream* stream, char buffer[256])
   {
      U8 length = 0;
      buffer[0] = 0;
      if (!stream->read(&length) || !stream->readBytes(length, buffer))
      {
         buffer[0] = 0;
         return false;
      }
      buffer[length] = 0;
      return true;
   }

   void writeAnswerString(BitStream& stream, U8 requestFlags, const char* text)
   {
      if (requestFlags & 2)
         writeShortString(stream, text);
      else
         stream.writeString(text);
   }

   void sendPacket(U8 type, const NetAddress& address, U32 key, U8 flags)
   {
      QueryPacket packet(type, flags, key);
      packet.sendTo(address);
   }

   void sendListRequest(const NetAddress& address, U32 key, U8 packetIndex, bool withFilter)
   {
      const QueryState& query = state();
      const Filter& filter = query.filter;
      QueryPacket packet(ListRequest, filter.queryFlags, key);
      BitStream& out = packet.stream;
      out.write(packetIndex);
      writeShortString(out, withFilter ? filter.gameType.c_str() : "");
      writeShortString(out, withFilter ? filter.missionType.c_str() : "");
      out.write(U8(withFilter ? filter.minPlayers : 0));
      out.write(U8(withFilter ? filter.maxPlayers : 0));
      out.write(U32(withFilter ? filter.regionMask : 0));
      out.write(U32(withFilter && (filter.filterFlags & Filter::CurrentVersion) ? query.gameVersion : 0));
      out.write(U8(withFilter ? filter.filterFlags : 0));
      out.write(U8(withFilter ? filter.maxBots : 0));
      out.write(U16(withFilter ? filter.minCpu : 0));
      // Buddy queries are started by nothing: no buddy ids travel.
      out.write(U8(0));
      packet.sendTo(address);
   }

   U32 processorSpeed()
   {
      const U32 mhz = Platform::getProcessor().mhz;
      return mhz ? mhz : 200;
   }

   // ---- master servers ---------------------------------------------------------------------------

   /// Reads "Pref::Master0".."Pref::Master9" ("region:address"). report prints the bad entries.
   std::vector<MasterServerEntry> readMasterServerList(bool report)
   {
      std::vector<MasterServerEntry> list;
      for (U32 i = 0; i < MasterSlots; i++)
      {
         char name[32];
         std::snprintf(name, sizeof(name), "$Pref::Master%u", i);
         const char* value = Con::getVariable(name);
         if (!value[0])
            continue;
         const char* colon = std::strchr(value, ':');
         MasterServerEntry entry;
         const char* digits = value;
         char* end = nullptr;
         const long region = std::strtol(digits, &end, 10);
         entry.region = end == digits ? 1 : U32(region);
         if (!colon || entry.region == 0 || !Net::stringToAddress(colon + 1, &entry.address))
         {
            if (report)
               Con::error("Bad master server address: %s", value);
            continue;
         }
         list.push_back(entry);
      }
      if (list.empty() && report)
         Con::error("No master servers found");
      return list;
   }

   bool isMasterAddress(const NetAddress& address, bool hostOnly)
   {
      const std::vector<MasterServerEntry> masters = readMasterServerList(false);
      for (const MasterServerEntry& entry : masters)
         if (hostOnly ? sameHost(entry.address, address) : sameAddress(entry.address, address))
            return true;
      return false;
   }

   bool pickMasterServer()
   {
      QueryState& query = state();
      query.master = MasterPing();
      query.master.queryNumber = query.queryNumber;
      query.master.triesLeft = MasterTries;
      if (query.masters.empty())
         return false;
      const U32 count = U32(query.masters.size());
      const U32 start = Sim::getCurrentTime() % count;
      const U32 region = U32(Con::getIntVariable("$pref::Net::RegionMask", 0));
      for (U32 step = 0; step < count; step++)
      {
         const MasterServerEntry& entry = query.masters[(start + step) % count];
         if (entry.region == region)
         {
            query.master.address = entry.address;
            Con::print("Found master server %s in same region.", addressText(entry.address).c_str());
            return true;
         }
      }
      query.master.address = query.masters[start].address;
      Con::print("No master servers found in this region, trying %s.", addressText(query.master.address).c_str());
      return true;
   }

   // ---- the periodic work ------------------------------------------------------------------------

   void processMasterQuery(U32 queryNumber);
   void processListPackets(U32 queryNumber);
   void processPingsAndQueries(U32 queryNumber, bool reschedule);
   void sendHeartbeat(U32 sequence);

   /// Runs one of the periodic steps when it comes due.
   class QueryEvent : public SimEvent
   {
   public:
      enum Step
      {
         MasterQuery,
         ListPackets,
         Pings,
         Heartbeat,
      };
      QueryEvent(Step step, U32 number) : mStep(step), mNumber(number) {}
      void process(SimObject*) override
      {
         switch (mStep)
         {
         case MasterQuery: return processMasterQuery(mNumber);
         case ListPackets: return processListPackets(mNumber);
         case Pings:
            if (state().pingStepQueued && state().pingStepQuery == mNumber)
               state().pingStepQueued = false;
            return processPingsAndQueries(mNumber, true);
         case Heartbeat: return sendHeartbeat(mNumber);
         }
      }

   private:
      Step mStep;
      U32 mNumber;
   };

   void post(QueryEvent::Step step, U32 number, U32 time)
   {
      Sim::postEvent(Sim::getRootGroup(), new QueryEvent(step, number), time);
   }

   void processMasterQuery(U32 queryNumber)
   {
      QueryState& query = state();
      if (queryNumber != query.queryNumber || !query.inProgress || query.gotFirstListPacket || !query.awaitingMaster)
         return;
      MasterPing& master = query.master;
      const U32 time = now();
      if (!master.sent || U32(time - master.lastSendTime) >= MasterRetryTime)
      {
         if (master.triesLeft == 0)
         {
            Con::print("Server list request to %s timed out.", addressText(master.address).c_str());
            const NetAddress gone = master.address;
            query.masters.erase(std::remove_if(query.masters.begin(), query.masters.end(),
                                               [&](const MasterServerEntry& entry) {
                                                  return sameAddress(entry.address, gone);
                                               }),
                                query.masters.end());
            if (!pickMasterServer())
            {
               Con::error("There are no more master servers to try!");
               query.inProgress = false;
               query.awaitingMaster = false;
               status("done", "No master servers found.", "0");
               return;
            }
            status("update", "Switching master servers...", "0");
         }
         master.triesLeft--;
         master.lastSendTime = time;
         master.sent = true;
         master.sequence = takeSequence();
         sendListRequest(master.address, makeKey(query.queryNumber, master.sequence), 0xFF, true);
         Con::print("Requesting the server list from master server %s (%u tries left)...",
                    addressText(master.address).c_str(), master.triesLeft);
         if (master.triesLeft < 2)
            status("update", "Retrying the master server...", "0");
      }
      post(QueryEvent::MasterQuery, queryNumber, Sim::getRunTarget() + 1);
   }

   void processListPackets(U32 queryNumber)
   {
      QueryState& query = state();
      if (queryNumber != query.queryNumber)
         return;
      const U32 time = now();
      for (size_t i = 0; i < query.missingPackets.size();)
      {
         ListPacketStatus& packet = query.missingPackets[i];
         if (U32(time - packet.lastSendTime) <= ListPacketRetryTime)
         {
            i++;
            continue;
         }
         if (packet.triesLeft > 0)
         {
            packet.triesLeft--;
            packet.lastSendTime = time;
            packet.sequence = U16(takeSequence());
            Con::print("Rerequesting server list packet #%u...", U32(packet.index) + 1);
            sendListRequest(query.listMaster, makeKey(query.queryNumber, packet.sequence), packet.index, false);
            i++;
         }
         else
         {
            Con::print("Server list packet #%u timed out.", U32(packet.index) + 1);
            query.missingPackets.erase(query.missingPackets.begin() + std::ptrdiff_t(i));
         }
      }
      if (!query.missingPackets.empty())
         post(QueryEvent::ListPackets, queryNumber, Sim::getCurrentTime() + ListPacketCheckDelay);
      else
         processPingsAndQueries(queryNumber, true);
   }

   void reportQueryProgress()
   {
      const QueryState& query = state();
      const U32 left = U32(query.queries.size());
      char message[64];
      std::snprintf(message, sizeof(message), "Querying servers: %u left...", left);
      const F32 value = query.queryTotal ? F32(query.queryTotal - std::min(left, query.queryTotal)) /
                                                   F32(2 * query.queryTotal) + 0.5f
                                         : 0.5f;
      statusValue("query", message, value);
   }

   void reportPingProgress()
   {
      const QueryState& query = state();
      if (query.pings.empty())
         return reportQueryProgress();
      U32 left = 0;
      for (const QueryEntry& entry : query.pings)
         if (!entry.local)
            left++;
      char message[64];
      if (left)
         std::snprintf(message, sizeof(message), "Pinging servers: %u left...", left);
      else
         std::snprintf(message, sizeof(message), "Waiting for lan servers...");
      const F32 value = query.pingTotal ? F32(query.pingTotal - std::min(left, query.pingTotal)) /
                                                  F32(2 * query.pingTotal)
                                        : 0.0f;
      statusValue("ping", message, value);
   }

   void processPingsAndQueries(U32 queryNumber, bool reschedule)
   {
      QueryState& query = state();
      if (queryNumber != query.queryNumber)
         return;
      const bool waiting = waitingForMaster();
      const U32 time = now();

      for (size_t i = 0; i < query.pings.size() && i < PingsAtOnce;)
      {
         QueryEntry& entry = query.pings[i];
         if (entry.sent && U32(time - entry.lastSendTime) <= PingRetryTime)
         {
            i++;
            continue;
         }
         const std::string text = addressText(entry.address);
         if (entry.triesLeft == 0)
         {
            const NetAddress address = entry.address;
            if (!entry.local)
               Con::print("Ping to server %s timed out.", text.c_str());
            if (ServerInfo* info = findServer(address))
               info->status = StatusTimedOut;
            erasePing(i);
            addFinished(address);
            if (!waiting)
               reportPingProgress();
            continue;
         }
         entry.triesLeft--;
         entry.sequence = takeSequence();
         entry.lastSendTime = time;
         entry.sent = true;
         if (entry.local)
            Con::print("LAN server ping: %s...", text.c_str());
         else
            Con::print("Pinging Server %s (%u)...", text.c_str(), entry.triesLeft);
         sendPacket(PingRequest, entry.address, makeKey(entry.queryNumber, entry.sequence), 0);
         i++;
      }

      if (query.pings.empty() && !waiting)
      {
         for (size_t i = 0; i < query.queries.size() && i < QueriesAtOnce;)
         {
            QueryEntry& entry = query.queries[i];
            if (entry.sent && U32(time - entry.lastSendTime) <= PingRetryTime)
            {
               i++;
               continue;
            }
            ServerInfo* info = findServer(entry.address);
            if (!info)
            {
               query.queries.erase(query.queries.begin() + std::ptrdiff_t(i));
               continue;
            }
            const std::string text = addressText(entry.address);
            if (entry.triesLeft > 0)
            {
               entry.triesLeft--;
               entry.sequence = takeSequence();
               entry.lastSendTime = time;
               entry.sent = true;
               Con::print("Querying Server %s (%u)...", text.c_str(), entry.triesLeft);
               sendPacket(InfoRequest, entry.address, makeKey(entry.queryNumber, entry.sequence), 0);
               info->status |= StatusQuerying;
               i++;
            }
            else
            {
               Con::print("Query to server %s timed out.", text.c_str());
               info->status = StatusTimedOut;
               query.queries.erase(query.queries.begin() + std::ptrdiff_t(i));
            }
         }
      }

      if (query.pings.empty() && query.queries.empty() && !waiting)
      {
         query.inProgress = false;
         const U32 count = U32(query.servers.size());
         char message[64];
         if (count == 0)
            std::snprintf(message, sizeof(message), "No servers found.");
         else if (count == 1)
            std::snprintf(message, sizeof(message), "One server found.");
         else
            std::snprintf(message, sizeof(message), "%u servers found.", count);
         status("done", message, "1");
         return;
      }
      if (reschedule && !(query.pingStepQueued && query.pingStepQuery == queryNumber))
      {
         query.pingStepQueued = true;
         query.pingStepQuery = queryNumber;
         post(QueryEvent::Pings, queryNumber, Sim::getRunTarget() + 1);
      }
   }

   // ---- answers a client receives ----------------------------------------------------------------

   void handleListAnswer(const NetAddress& sender, U32 key, BitStream* stream)
   {
      QueryState& query = state();
      ListPacketStatus* missing = nullptr;
      if (!query.gotFirstListPacket)
      {
         if (!query.inProgress || !query.awaitingMaster || !sameAddress(sender, query.master.address))
            return NetPacketDrops::count(NetPacketDrops::QueryUnexpectedSender);
         if (!query.master.sent || !keyMatches(key, query.queryNumber, query.master.sequence))
            return NetPacketDrops::count(NetPacketDrops::QueryUnmatched);
      }
      else if (!sameAddress(sender, query.listMaster))
         return NetPacketDrops::count(NetPacketDrops::QueryUnexpectedSender);

      U8 index = 0, count = 0;
      U16 serverCount = 0;
      stream->read(&index);
      stream->read(&count);
      stream->read(&serverCount);
      if (!stream->isValid() || S32(serverCount) * 6 > stream->getBytesLeftToRead())
         return NetPacketDrops::count(NetPacketDrops::QueryTooShort);

      if (query.gotFirstListPacket)
      {
         for (ListPacketStatus& walk : query.missingPackets)
            if (walk.index == index && keyMatches(key, query.queryNumber, walk.sequence))
               missing = &walk;
         if (!missing)
            return NetPacketDrops::count(NetPacketDrops::QueryUnmatched);
      }

      Con::print("Received server list packet %u of %u from the master server (%u servers).", U32(index) + 1,
                 U32(count), U32(serverCount));
      for (U32 i = 0; i < serverCount; i++)
      {
         NetAddress address = {};
         address.type = NetAddress::IPAddress;
         stream->readBytes(4, address.netNum);
         stream->read(&address.port);
         // Nobody is there: a master has no business listing it.
         const U8 zero[4] = {};
         if (std::memcmp(address.netNum, zero, 4) == 0)
            continue;
         pushPingRequest(address);
      }

      if (missing)
      {
         const U8 done = missing->index;
         query.missingPackets.erase(std::remove_if(query.missingPackets.begin(), query.missingPackets.end(),
                                                   [&](const ListPacketStatus& walk) { return walk.index == done; }),
                                    query.missingPackets.end());
         return;
      }

      query.gotFirstListPacket = true;
      query.listMaster = sender;
      const U32 time = now();
      for (U32 other = 0; other < count; other++)
      {
         if (other == index)
            continue;
         ListPacketStatus packet;
         packet.index = U8(other);
         packet.sequence = U16(query.master.sequence);
         packet.lastSendTime = time;
         packet.triesLeft = ListPacketTries;
         query.missingPackets.push_back(packet);
      }
      processListPackets(query.queryNumber);
   }

   void handleQueryTypesAnswer(const NetAddress& sender, BitStream* stream)
   {
      if (!isMasterAddress(sender, false))
         return NetPacketDrops::count(NetPacketDrops::QueryUnexpectedSender);
      // Read whole before anything is announced: a cut list is no list.
      std::vector<std::string> gameTypes, missionTypes;
      char text[256];
      U8 count = 0;
      stream->read(&count);
      for (U32 i = 0; i < count && readShortString(stream, text); i++)
         gameTypes.emplace_back(text);
      stream->read(&count);
      for (U32 i = 0; i < count && readShortString(stream, text); i++)
         missionTypes.emplace_back(text);
      if (!stream->isValid())
         return NetPacketDrops::count(NetPacketDrops::QueryTooShort);

      Con::print("Received game type list from the master server.");
      Con::executeFunctionArgs(1, "onClearGameTypes");
      for (const std::string& name : gameTypes)
         Con::executeFunctionArgs(2, "onAddGameType", name.c_str());
      Con::executeFunctionArgs(1, "onClearMissionTypes");
      for (const std::string& name : missionTypes)
         Con::executeFunctionArgs(2, "onAddMissionType", name.c_str());
   }

   /// Ends a ping: the address is not pinged again in this query.
   void finishPing(const NetAddress& address)
   {
      std::vector<QueryEntry>& pings = state().pings;
      for (size_t i = 0; i < pings.size(); i++)
         if (sameAddress(pings[i].address, address))
         {
            erasePing(i);
            break;
         }
      addFinished(address);
   }

   void handlePingAnswer(const NetAddress& sender, U32 key, BitStream* stream)
   {
      QueryState& query = state();
      QueryEntry* entry = isPinged(sender) ? findByAddress(query.pings, sender) : nullptr;
      if (!entry)
      {
         // Only a broadcast has unnamed servers answering it.
         if (!localPingPending() || isFinished(sender))
            return NetPacketDrops::count(NetPacketDrops::QueryUnexpectedSender);
         pushPingRequest(sender);
         return;
      }
      if (!entry->sent || !keyMatches(key, entry->queryNumber, entry->sequence))
         return NetPacketDrops::count(NetPacketDrops::QueryUnmatched);

      char versionText[256], name[256];
      U32 currentProtocol = 0, minimumProtocol = 0, version = 0;
      stream->readString(versionText);
      stream->read(&currentProtocol);
      stream->read(&minimumProtocol);
      stream->read(&version);
      stream->readString(name);
      if (!stream->isValid())
         return NetPacketDrops::count(NetPacketDrops::QueryTooShort);

      const std::string text = addressText(sender);
      const U32 sendTime = entry->lastSendTime;
      const ServerInfo* known = findServer(sender);
      const bool refreshing = known && (known->status & StatusRefreshing);
      const bool applyFilter = query.filter.kind == Filter::MasterQuery && !refreshing;

      const char* refusal = nullptr;
      if (std::strcmp(versionText, "VER1") != 0)
         refusal = "Server %s is a different version.";
      else if (currentProtocol < MinimumProtocol)
         refusal = "Protocol for server %s does not meet minimum protocol.";
      else if (minimumProtocol > CurrentProtocol)
         refusal = "You do not meet the minimum protocol for server %s.";
      if (refusal)
      {
         Con::print(refusal, text.c_str());
         finishPing(sender);
         if (ServerInfo* info = findServer(sender))
            info->status = StatusTimedOut;
         return;
      }

      const U32 ping = now() - sendTime;
      if (applyFilter)
      {
         const char* filtered = nullptr;
         if (query.filter.maxPing && query.filter.maxPing < ping)
            filtered = "Server %s filtered out by maximum ping.";
         else if ((query.filter.filterFlags & Filter::CurrentVersion) && version != query.gameVersion)
            filtered = "Server %s filtered out by version number.";
         if (filtered)
         {
            Con::print(filtered, text.c_str());
            finishPing(sender);
            removeServer(sender);
            return;
         }
      }

      ServerInfo& info = findOrCreateServer(sender);
      info.ping = ping;
      info.version = version;
      if (info.name.empty())
         info.name = name;
      finishPing(sender);
      pushServerInfoRequest(sender);
      if (!waitingForMaster())
         reportPingProgress();
   }

   void handleInfoAnswer(const NetAddress& sender, U32 key, BitStream* stream)
   {
      QueryState& query = state();
      QueryEntry* entry = findByAddress(query.queries, sender);
      if (!entry)
         return NetPacketDrops::count(NetPacketDrops::QueryUnexpectedSender);
      if (!entry->sent || !keyMatches(key, entry->queryNumber, entry->sequence))
         return NetPacketDrops::count(NetPacketDrops::QueryUnmatched);

      char gameType[256], missionType[256], missionName[256], info[256];
      U8 statusByte = 0, playerCount = 0, maxPlayers = 0, botCount = 0;
      U16 cpuSpeed = 0, statusLength = 0;
      stream->readString(gameType);
      stream->readString(missionType);
      stream->readString(missionName);
      stream->read(&statusByte);
      stream->read(&playerCount);
      stream->read(&maxPlayers);
      stream->read(&botCount);
      stream->read(&cpuSpeed);
      stream->readString(info);
      stream->read(&statusLength);
      // The length comes from the sender: it must lie within the datagram before anything is kept.
      if (!stream->isValid() || S32(statusLength) > stream->getBytesLeftToRead())
         return NetPacketDrops::count(NetPacketDrops::QueryTooShort);
      std::string statusText(statusLength, '\0');
      if (!stream->readBytes(statusLength, statusText.data()))
         return NetPacketDrops::count(NetPacketDrops::QueryTooShort);
      statusText.resize(strnlen(statusText.c_str(), statusLength));

      query.queries.erase(query.queries.begin() + (entry - query.queries.data()));
      reportQueryProgress();

      ServerInfo* record = findServer(sender);
      if (!record)
         return;
      const std::string text = addressText(sender);
      const bool refreshing = (record->status & StatusRefreshing) != 0;
      const bool applyFilter = query.filter.kind == Filter::MasterQuery && !refreshing;
      const Filter& filter = query.filter;

      if (record->gameType != gameType)
         record->gameType = gameType;
      if (applyFilter && Str::compareNoCase(filter.gameType.c_str(), "any") != 0 &&
          Str::compareNoCase(filter.gameType.c_str(), gameType) != 0)
      {
         Con::print("Server %s filtered out by rules set. (%s:%s)", text.c_str(), filter.gameType.c_str(), gameType);
         return removeServer(sender);
      }
      if (record->missionType != missionType)
         record->missionType = missionType;
      if (applyFilter && Str::compareNoCase(filter.missionType.c_str(), "any") != 0 &&
          Str::compareNoCase(filter.missionType.c_str(), missionType) != 0)
      {
         Con::print("Server %s filtered out by mission type. (%s:%s)", text.c_str(), filter.missionType.c_str(),
                    missionType);
         return removeServer(sender);
      }
      if (char* extension = std::strstr(missionName, ".mis"))
         *extension = 0;
      if (record->missionName != missionName)
         record->missionName = missionName;

      record->status = statusByte;
      if (applyFilter)
      {
         if ((filter.filterFlags & Filter::DedicatedOnly) && !(statusByte & StatusDedicated))
         {
            Con::print("Server %s filtered out by dedicated flag.", text.c_str());
            return removeServer(sender);
         }
         if ((filter.filterFlags & Filter::NoPassword) && (statusByte & StatusPassword))
         {
            Con::print("Server %s filtered out by no-password flag.", text.c_str());
            return removeServer(sender);
         }
      }
      record->status |= StatusAnswered;

      record->playerCount = playerCount;
      record->maxPlayers = maxPlayers;
      record->botCount = botCount;
      record->cpuSpeed = cpuSpeed;
      if (applyFilter)
      {
         const char* filtered = nullptr;
         if (playerCount < filter.minPlayers || playerCount > filter.maxPlayers)
            filtered = "Server %s filtered out by player count.";
         else if (botCount > filter.maxBots)
            filtered = "Server %s filtered out by maximum bot count.";
         else if (cpuSpeed < filter.minCpu)
            filtered = "Server %s filtered out by minimum CPU speed.";
         if (filtered)
         {
            Con::print(filtered, text.c_str());
            return removeServer(sender);
         }
      }
      if (record->infoText.empty() || (refreshing && record->infoText != info))
         record->infoText = info;
      if (record->statusText.empty() || (refreshing && record->statusText != statusText))
         record->statusText = statusText;
   }

   // ---- requests a server receives ---------------------------------------------------------------

   bool refusesAnswers()
   {
      if (!NetInterface::get().doesAllowConnections())
      {
         NetPacketDrops::count(NetPacketDrops::ConnectionsRefused);
         return true;
      }
      return false;
   }

   U8 clampedByte(const char* variable)
   {
      return U8(std::clamp(Con::getIntVariable(variable, 0), 0, 255));
   }

   void answerPing(const NetAddress& sender, U8 flags, U32 key)
   {
      if (refusesAnswers())
         return;
      if (Str::compareNoCase(Con::getVariable("$Server::ServerType"), "SinglePlayer") == 0)
         return NetPacketDrops::count(NetPacketDrops::ConnectionsRefused);
      if (flags & 1)
         return;
      char name[ServerNameLength + 1];
      std::snprintf(name, sizeof(name), "%s", Con::getVariable("$Pref::Server::Name"));
      QueryPacket packet(PingAnswer, flags, key);
      writeAnswerString(packet.stream, flags, "VER1");
      packet.stream.write(U32(CurrentProtocol));
      packet.stream.write(U32(MinimumProtocol));
      packet.stream.write(state().gameVersion);
      writeAnswerString(packet.stream, flags, name);
      packet.sendTo(sender);
   }

   void answerInfo(const NetAddress& sender, U8 flags, U32 key)
   {
      if (refusesAnswers() || (flags & 1))
         return;
      // Script first: it may change the variables the answer reads.
      const std::string statusText = Con::evaluate("onServerInfoQuery();");
      U8 statusByte = 0;
      if (Con::getBoolVariable("$Server::Dedicated"))
         statusByte |= StatusDedicated;
      if (Con::getVariable("$Pref::Server::Password")[0])
         statusByte |= StatusPassword;

      QueryPacket packet(InfoAnswer, flags, key);
      BitStream& out = packet.stream;
      writeAnswerString(out, flags, Con::getVariable("$Server::GameType"));
      writeAnswerString(out, flags, Con::getVariable("$Server::MissionType"));
      writeAnswerString(out, flags, Con::getVariable("$Server::MissionName"));
      out.write(statusByte);
      out.write(clampedByte("$Server::PlayerCount"));
      out.write(clampedByte("$Pref::Server::MaxPlayers"));
      out.write(clampedByte("$Server::BotCount"));
      out.write(U16(std::min<U32>(processorSpeed(), 0xFFFF)));
      writeAnswerString(out, flags, Con::getVariable("$Pref::Server::Info"));
      // The status text takes what room the datagram has left.
      const S32 room = S32(BitStream::MaxPacketDataSize) - S32(out.getPosition()) - 2;
      const U32 length = U32(std::clamp<S64>(S64(statusText.size()), 0, std::max(room, 0)));
      out.write(U16(length));
      out.writeBytes(length, statusText.data());
      packet.sendTo(sender);
   }

   void answerMasterInfo(const NetAddress& sender, U8 flags, U32 key)
   {
      if (refusesAnswers())
         return;
      Con::print("Received info request from %s [%s].", isMasterAddress(sender, true) ? "a master server" : "a machine",
                 addressText(sender).c_str());
      U8 statusByte = 0;
      if (Con::getBoolVariable("$Server::Dedicated"))
         statusByte |= StatusDedicated;
      if (Con::getVariable("$Pref::Server::Password")[0])
         statusByte |= StatusPassword;

      QueryPacket packet(MasterInfoAnswer, flags, key);
      BitStream& out = packet.stream;
      writeShortString(out, Con::getVariable("$Server::GameType"));
      writeShortString(out, Con::getVariable("$Server::MissionType"));
      out.write(clampedByte("$Pref::Server::MaxPlayers"));
      out.write(U32(std::strtoul(Con::getVariable("$Pref::Server::RegionMask"), nullptr, 10)));
      out.write(state().gameVersion);
      out.write(statusByte);
      out.write(clampedByte("$Server::BotCount"));
      out.write(processorSpeed());
      // One id per player, as many as the count says: the list's ids in order, then zeros.
      const U8 playerCount = clampedByte("$Server::PlayerCount");
      out.write(playerCount);
      const char* walk = Con::getVariable("$Server::GuidList");
      for (U32 i = 0; i < playerCount; i++)
      {
         U32 id = 0;
         if (*walk)
         {
            id = U32(std::strtoul(walk, nullptr, 10));
            const char* tab = std::strchr(walk, '\t');
            walk = tab ? tab + 1 : walk + std::strlen(walk);
         }
         out.write(id);
      }
      packet.sendTo(sender);
   }

   // ---- heartbeat --------------------------------------------------------------------------------

   void sendHeartbeat(U32 sequence)
   {
      QueryState& query = state();
      if (sequence != query.heartbeatSequence)
         return;
      for (const MasterServerEntry& master : readMasterServerList(true))
      {
         Con::print("Sending heartbeat to master server [%s]", addressText(master.address).c_str());
         sendPacket(HeartbeatPacket, master.address, makeKey(query.queryNumber, 0), 0);
      }
      post(QueryEvent::Heartbeat, sequence, Sim::getCurrentTime() + HeartbeatInterval);
   }

   void startQuery()
   {
      QueryState& query = state();
      query.inProgress = true;
      clearLists();
      query.queryNumber++;
   }
}

// ---- the interface --------------------------------------------------------------------------------

void ServerQuery::setGameVersion(U32 gameVersion)
{
   state().gameVersion = gameVersion;
}

void ServerQuery::registerVariables(U32 gameVersion)
{
   setGameVersion(gameVersion);
   gMasterServerAddress = StringTable->insert("");
   Con::bindVariable("$MasterServerAddress", TypeString, &gMasterServerAddress);
}

void ServerQuery::handleInfoPacket(const NetAddress& address, U8 packetType, BitStream* stream, U32 gameVersion)
{
   state().gameVersion = gameVersion;
   U8 flags = 0;
   U32 key = 0;
   stream->read(&flags);
   stream->read(&key);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::QueryTooShort);
   switch (packetType)
   {
   case QueryTypesAnswer: return handleQueryTypesAnswer(address, stream);
   case ListAnswer: return handleListAnswer(address, key, stream);
   case MasterInfoRequest: return answerMasterInfo(address, flags, key);
   case PingRequest: return answerPing(address, flags, key);
   case PingAnswer: return handlePingAnswer(address, key, stream);
   case InfoRequest: return answerInfo(address, flags, key);
   case InfoAnswer: return handleInfoAnswer(address, key, stream);
   default:
      // List requests and heartbeats are for masters, which this engine is not.
      return NetPacketDrops::count(NetPacketDrops::UnknownPacketType);
   }
}

void ServerQuery::queryLanServers(U16 port, const Filter& arguments)
{
   QueryState& query = state();
   startQuery();

   // Favourites: "name<tab>address" each, pinged with the broadcast.
   S32 favoriteCount = Con::getIntVariable("$pref::Client::ServerFavoriteCount", 0);
   if (favoriteCount < 0)
   {
      Con::setIntVariable("$pref::Client::ServerFavoriteCount", 0);
      favoriteCount = 0;
   }
   // More entries than a query can ping are not worth reading.
   favoriteCount = std::min<S32>(favoriteCount, S32(MaxQueryAddresses));
   for (S32 i = 0; i < favoriteCount; i++)
   {
      char name[64];
      std::snprintf(name, sizeof(name), "$Pref::Client::ServerFavorite%d", i);
      const char* value = Con::getVariable(name);
      const char* tab = std::strchr(value, '\t');
      if (!value[0] || value[0] == '\t' || !tab)
         continue;
      NetAddress address;
      if (!Net::stringToAddress(tab + 1, &address))
         continue;
      ServerInfo& info = findOrCreateServer(address);
      info.name.assign(value, std::min<size_t>(size_t(tab - value), FavoriteNameLength));
      info.favorite = true;
      pushPingRequest(address);
   }

   Filter filter = arguments;
   filter.kind = Filter::LocalQuery;
   filter.gameType = "Any";
   filter.missionType = "Any";
   filter.queryFlags = 0;
   query.filter = filter;

   NetAddress broadcast;
   char text[64];
   std::snprintf(text, sizeof(text), "IP:BROADCAST:%u", U32(port));
   if (Net::stringToAddress(text, &broadcast))
      pushPingRequest(broadcast, 1, true);
   status("start", "Querying LAN servers", "0");
   processPingsAndQueries(query.queryNumber, true);
}

void ServerQuery::queryMasterServer(const Filter& arguments)
{
   QueryState& query = state();
   query.gotFirstListPacket = false;
   startQuery();
   query.awaitingMaster = true;
   status("start", "Querying master server", "0");
   query.filter = arguments;
   query.filter.kind = Filter::MasterQuery;
   query.masters = readMasterServerList(true);
   if (!pickMasterServer())
   {
      Con::error("No master servers found!");
      query.inProgress = false;
      query.awaitingMaster = false;
      // The script hears of the end as it does after the last master gave up.
      status("done", "No master servers found.", "0");
      return;
   }
   processMasterQuery(query.queryNumber);
}

bool ServerQuery::querySingleServer(const char* addressText)
{
   QueryState& query = state();
   query.inProgress = true;
   NetAddress address;
   const bool parsed = Net::stringToAddress(addressText, &address);
   if (parsed)
   {
      if (ServerInfo* info = findServer(address))
         info->status = StatusRefreshing;
      removeFinished(address);
   }
   else
      Con::error("querySingleServer: invalid address - %s", addressText);
   status("start", "Refreshing server...", "0");
   query.pingTotal = 0;
   query.queryTotal = 0;
   if (parsed)
      pushPingRequest(address);
   processPingsAndQueries(query.queryNumber, true);
   return parsed;
}

void ServerQuery::cancelServerQuery()
{
   QueryState& query = state();
   if (!query.inProgress)
      return;
   Con::print("Server query canceled.");
   for (const QueryEntry& entry : query.pings)
      if (ServerInfo* info = findServer(entry.address))
         if (!(info->status & StatusAnswered))
            info->status = StatusTimedOut;
   for (const QueryEntry& entry : query.queries)
      if (ServerInfo* info = findServer(entry.address))
         if (!(info->status & StatusAnswered))
            info->status = StatusTimedOut;
   clearPings();
   query.queries.clear();
   query.missingPackets.clear();
   query.inProgress = false;
   query.awaitingMaster = false;
}

void ServerQuery::stopServerQuery()
{
   QueryState& query = state();
   if (!query.inProgress)
      return;
   query.missingPackets.clear();
   if (query.pings.empty())
      return cancelServerQuery();
   for (const QueryEntry& entry : query.pings)
      addFinished(entry.address);
   clearPings();
}

void ServerQuery::startHeartbeat()
{
   sendHeartbeat(++state().heartbeatSequence);
}

void ServerQuery::stopHeartbeat()
{
   ++state().heartbeatSequence;
}

const std::vector<ServerInfo>& ServerQuery::getServers()
{
   return state().servers;
}

bool ServerQuery::setServerInfo(S32 index)
{
   const std::vector<ServerInfo>& servers = state().servers;
   if (index < 0 || size_t(index) >= servers.size())
      return false;
   const ServerInfo& info = servers[size_t(index)];
   Con::setIntVariable("$ServerInfo::Status", S32(info.status));
   Con::setVariable("$ServerInfo::Address", addressText(info.address).c_str());
   Con::setVariable("$ServerInfo::Name", info.name.c_str());
   Con::setVariable("$ServerInfo::GameType", info.gameType.c_str());
   Con::setVariable("$ServerInfo::MissionName", info.missionName.c_str());
   Con::setVariable("$ServerInfo::MissionType", info.missionType.c_str());
   Con::setVariable("$ServerInfo::State", info.statusText.c_str());
   Con::setVariable("$ServerInfo::Info", info.infoText.c_str());
   Con::setIntVariable("$ServerInfo::PlayerCount", info.playerCount);
   Con::setIntVariable("$ServerInfo::MaxPlayers", info.maxPlayers);
   Con::setIntVariable("$ServerInfo::BotCount", info.botCount);
   Con::setIntVariable("$ServerInfo::Version", S32(info.version));
   Con::setIntVariable("$ServerInfo::Ping", S32(info.ping));
   Con::setIntVariable("$ServerInfo::CPUSpeed", S32(info.cpuSpeed));
   Con::setBoolVariable("$ServerInfo::Favorite", info.favorite);
   Con::setBoolVariable("$ServerInfo::Dedicated", (info.status & StatusDedicated) != 0);
   Con::setBoolVariable("$ServerInfo::Password", (info.status & StatusPassword) != 0);
   return true;
}

bool ServerQuery::isQueryInProgress() { return state().inProgress; }
U32 ServerQuery::getPingListSize() { return U32(state().pings.size()); }
U32 ServerQuery::getQueryListSize() { return U32(state().queries.size()); }
U32 ServerQuery::getFinishedListSize() { return U32(state().finished.size()); }
U32 ServerQuery::getMissingListPacketCount() { return U32(state().missingPackets.size()); }
U32 ServerQuery::getDroppedAddressCount() { return state().droppedAddresses; }

void ServerQuery::reset()
{
   QueryState& query = state();
   const U32 version = query.gameVersion;
   const U32 queryNumber = query.queryNumber + 1;
   const U32 heartbeat = query.heartbeatSequence + 1;
   query = QueryState();
   // New numbers, so that events still queued for the old ones do nothing.
   query.queryNumber = queryNumber;
   query.heartbeatSequence = heartbeat;
   query.gameVersion = version;
}

// ---- script ---------------------------------------------------------------------------------------

namespace
{
   U8 byteArgument(const char* text) { return U8(std::atoi(text)); }
   U32 wordArgument(const char* text) { return U32(std::strtoul(text, nullptr, 10)); }

   /// The filter arguments common to both queries, from argv[first] on: game type, mission type,
   /// minimum and maximum players, maximum bots, region mask, maximum ping, minimum processor,
   /// filter flags.
   Filter filterArguments(U8 flags, const char** argv, S32 first)
   {
      Filter filter;
      filter.queryFlags = flags;
      filter.gameType = argv[first];
      filter.missionType = argv[first + 1];
      filter.minPlayers = byteArgument(argv[first + 2]);
      filter.maxPlayers = byteArgument(argv[first + 3]);
      filter.maxBots = byteArgument(argv[first + 4]);
      filter.regionMask = wordArgument(argv[first + 5]);
      filter.maxPing = wordArgument(argv[first + 6]);
      filter.minCpu = U16(std::atoi(argv[first + 7]));
      filter.filterFlags = byteArgument(argv[first + 8]);
      return filter;
   }
}

CONSOLE_FUNCTION_GROUP_BEGIN(ServerQuery,
                             "Functions which allow you to query the LAN or a master server for online games.");

CONSOLE_FUNCTION(queryLanServers, void, 12, 12,
                 "( port , flags , gametype , missiontype , minplayers , maxplayers , maxbots , regionmask , "
                 "maxping , mincpu , filterflags )")
{
   (void)argc;
   ServerQuery::queryLanServers(U16(std::atoi(argv[1])), filterArguments(byteArgument(argv[2]), argv, 3));
}

CONSOLE_FUNCTION(queryMasterServer, void, 11, 11,
                 "( flags , gametype , missiontype , minplayers , maxplayers , maxbots , regionmask , maxping , "
                 "mincpu , filterflags )")
{
   (void)argc;
   ServerQuery::queryMasterServer(filterArguments(byteArgument(argv[1]), argv, 2));
}

CONSOLE_FUNCTION(querySingleServer, void, 3, 3, "( address [ , flags ] )")
{
   (void)argc;
   ServerQuery::querySingleServer(argv[1]);
}

CONSOLE_FUNCTION(cancelServerQuery, void, 1, 1, "()")
{
   (void)argc;
   (void)argv;
   ServerQuery::cancelServerQuery();
}

CONSOLE_FUNCTION(stopServerQuery, void, 1, 1, "()")
{
   (void)argc;
   (void)argv;
   ServerQuery::stopServerQuery();
}

CONSOLE_FUNCTION(startHeartbeat, void, 1, 1, "()")
{
   (void)argc;
   (void)argv;
   ServerQuery::startHeartbeat();
}

CONSOLE_FUNCTION(stopHeartbeat, void, 1, 1, "()")
{
   (void)argc;
   (void)argv;
   ServerQuery::stopHeartbeat();
}

CONSOLE_FUNCTION(getServerCount, S32, 1, 1, "()")
{
   (void)argc;
   (void)argv;
   return S32(ServerQuery::getServers().size());
}

CONSOLE_FUNCTION(setServerInfo, bool, 2, 2, "( index )")
{
   (void)argc;
   return ServerQuery::setServerInfo(std::atoi(argv[1]));
}

CONSOLE_FUNCTION_GROUP_END(ServerQuery);

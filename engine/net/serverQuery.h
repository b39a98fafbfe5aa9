#pragma once
// Finding game servers and being found: a client pings servers it learns of (a broadcast on the
// local network, a master server's list, or one address it names), asks each for its details,
// filters the unsuitable ones out and reports progress to script through "onServerQueryStatus";
// a server answers pings and info requests, answers a master's info request and announces itself
// to every master every two minutes. Everything travels as unconnected datagrams on the game's
// port, handed here by the game's net interface; the periodic work runs as simulation events on
// the root group. All state is process-wide.
//
// Every packet starts with U8 type, U8 flags, U32 key (query number << 16 | sequence & 0xFFFF);
// values are little-endian, written with the bit stream. Strings are a U8 length and the bytes, or
// the bit stream's string writer (the answers to pings and info requests use the U8 form only when
// bit 1 of the request's flags is set). Bit 0 of a ping or info request's flags asks for no answer.
//    4 query types answer  master -> client  U8 n, n U8 strings; U8 m, m U8 strings
//    6 list request        client -> master  index (255 all), game and mission type, player and bot
//                                              limits, region, version, filter flags, processor
//    8 list answer         master -> client  U8 index, U8 count, U16 servers, 6 bytes each
//   10 master info request master -> server  nothing
//   12 master info answer  server -> master  types, limits, region, version, status, player ids
//   14 ping request        client -> server  nothing
//   16 ping answer         server -> client  "VER1", U32 protocol 12, U32 minimum 12, U32 version,
//                                              name
//   18 info request        client -> server  nothing
//   20 info answer         server -> client  types, mission, status, counts, U16 processor, info,
//                                              U16-length status text
//   22 heartbeat           server -> master  nothing
//
// Datagrams from anyone can reach the port, so an answer is taken only from the address it was
// asked of (a list only from the master asked, a type list only from a known master, a ping answer
// from an unasked address only while a local-network broadcast is waiting for answers), a packet
// whose fields run past its end is dropped whole, and one query holds at most MaxQueryAddresses
// addresses. Whatever is dropped is counted in the tally of net/netPacketDrops.h.

#include "platform/platformNet.h"
#include "platform/types.h"

#include <string>
#include <vector>

class BitStream;

namespace ServerQuery
{
   enum PacketType : U8
   {
      QueryTypesAnswer = 4,
      ListRequest = 6,
      ListAnswer = 8,
      MasterInfoRequest = 10,
      MasterInfoAnswer = 12,
      PingRequest = 14,
      PingAnswer = 16,
      InfoRequest = 18,
      InfoAnswer = 20,
      HeartbeatPacket = 22,
   };

   enum : U32
   {
      /// Addresses one query keeps in its ping, info-query and finished lists together.
      MaxQueryAddresses = 16384,
      /// Simulation ms between two heartbeats.
      HeartbeatInterval = 120000,
      /// The protocol this engine speaks and the oldest it accepts.
      CurrentProtocol = 12,
      MinimumProtocol = 12,
   };

   /// Bits of a found server's status word.
   enum StatusBits : U32
   {
      StatusDedicated = 1u << 0,
      StatusPassword = 1u << 1,
      StatusQuerying = 0x10000000u,
      StatusRefreshing = 0x20000000u,
      StatusAnswered = 0x40000000u,
      /// The whole word when the server timed out or refused us.
      StatusTimedOut = 0x80000000u,
   };

   struct ServerInfo
   {
      U8 playerCount = 0;
      U8 maxPlayers = 0;
      U8 botCount = 0;
      std::string name;
      std::string gameType;
      std::string missionName;
      std::string missionType;
      std::string statusText;
      std::string infoText;
      NetAddress address = {};
      U32 version = 0;
      U32 ping = 0;
      U32 cpuSpeed = 0;
      bool favorite = false;
      U32 status = 0;
   };

   /// The filter a query applies (kind 0 only), with the query's arguments.
   struct Filter
   {
      enum Kind : U32
      {
         MasterQuery = 0,
         BuddyQuery = 1,
         LocalQuery = 2,
      };
      enum Flags : U8
      {
         DedicatedOnly = 1,
         NoPassword = 2,
         CurrentVersion = 0x80,
      };
      U32 kind = MasterQuery;
      std::string gameType;
      std::string missionType;
      U8 queryFlags = 0;
      U8 minPlayers = 0;
      U8 maxPlayers = 255;
      U8 maxBots = 16;
      U32 regionMask = 0xFFFFFFFFu;
      U32 maxPing = 0;
      U8 filterFlags = 0;
      U16 minCpu = 0;
   };

   /// Binds $MasterServerAddress and remembers the game's version number, which the list requests
   /// and the answers carry (game start-up, before the entry script runs).
   void registerVariables(U32 gameVersion);
   void setGameVersion(U32 gameVersion);

   /// A server-query datagram (types up to 22) from address; stream is positioned after the type.
   void handleInfoPacket(const NetAddress& address, U8 packetType, BitStream* stream, U32 gameVersion);

   // ---- queries (the script functions' work) --------------------------------------------------
   void queryLanServers(U16 port, const Filter& arguments);
   void queryMasterServer(const Filter& arguments);
   /// Refreshes (or finds) one server; false, with nothing queued, when the text is no address.
   bool querySingleServer(const char* addressText);
   void cancelServerQuery();
   void stopServerQuery();
   void startHeartbeat();
   void stopHeartbeat();

   const std::vector<ServerInfo>& getServers();
   /// Fills the $ServerInfo:: variables from server index; false when there is none.
   bool setServerInfo(S32 index);

   // ---- for tests -----------------------------------------------------------------------------
   bool isQueryInProgress();
   U32 getPingListSize();
   U32 getQueryListSize();
   U32 getFinishedListSize();
   U32 getMissingListPacketCount();
   /// Addresses refused because the query already held MaxQueryAddresses.
   U32 getDroppedAddressCount();
   /// Forgets every query, server and heartbeat (pending events then find nothing to do).
   void reset();
}

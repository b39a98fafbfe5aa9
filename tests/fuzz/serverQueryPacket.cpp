// Feeds arbitrary server-query datagrams (types 4 to 22) to a process that is a client in the
// middle of a master query and, at the same time, a server. Each comes from the master, from a
// listed server or from a stranger, and may carry the key of the last request sent, so that the
// fuzzer gets past the key checks. Nothing may crash, nothing is read past a datagram, and the
// query's address lists stay within their bound.
//
// The input: one byte of set-up (bit 0: the master's first list packet has arrived), then a series
// of datagrams, each a control byte (sender in bits 0-1, take the last sent key in bit 2, let
// 900 ms pass first in bit 3), a length byte and that many bytes (the first nudged to an even type
// from 4 to 22).

#include "core/bitStream.h"
#include "core/stringTable.h"
#include "console/console.h"
#include "net/netInterface.h"
#include "net/serverQuery.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
   void quiet(U32, const char*) {}

   NetAddress loopback(U16 port)
   {
      NetAddress address = {};
      address.type = NetAddress::IPAddress;
      address.netNum[0] = 127;
      address.netNum[3] = 1;
      address.port = port;
      return address;
   }

   U32 gLastKey = 0;

   bool start()
   {
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Sim::init();
      Con::addOutputListener(&quiet);
      Con::setBoolVariable("$Con::logBufferEnabled", false);
      NetInterface::setDatagramSender([](const NetAddress&, const U8* bytes, U32 length) {
         if (length >= 6)
            std::memcpy(&gLastKey, bytes + 2, 4);
      });
      Con::setVariable("$Pref::Master0", "2:127.0.0.1:7000");
      Con::setVariable("$Server::GuidList", "1\t2\t3");
      Con::setVariable("$Server::PlayerCount", "300");
      return true;
   }

   void deliver(const NetAddress& from, std::vector<U8> bytes)
   {
      BitStream stream(bytes.data(), U32(bytes.size()));
      U8 type = 0;
      stream.read(&type);
      ServerQuery::handleInfoPacket(from, type, &stream, 1430);
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const bool started = start();
   (void)started;
   if (size < 1)
      return 0;

   const NetAddress master = loopback(7000);
   const NetAddress senders[4] = {master, loopback(8001), loopback(9999), loopback(8002)};
   ServerQuery::reset();
   ServerQuery::setGameVersion(1430);
   ServerQuery::Filter filter;
   filter.gameType = "any";
   filter.missionType = "any";
   ServerQuery::queryMasterServer(filter);
   if (data[0] & 1)
   {
      // The first of three list packets, naming two servers.
      const U8 list[] = {8, 0, 0, 0, 0, 0, 0, 3, 2, 0, 127, 0, 0, 1, 0x41, 0x1F, 127, 0, 0, 1, 0x42, 0x1F};
      std::vector<U8> bytes(list, list + sizeof(list));
      std::memcpy(&bytes[2], &gLastKey, 4);
      deliver(master, bytes);
   }

   size_t offset = 1;
   while (offset + 2 <= size)
   {
      const U8 control = data[offset];
      const U32 length = data[offset + 1];
      offset += 2;
      if (length == 0 || offset + length > size)
         break;
      std::vector<U8> bytes(data + offset, data + offset + length);
      offset += length;
      bytes[0] = U8(4 + 2 * (bytes[0] % 10));
      if ((control & 4) && bytes.size() >= 6)
         std::memcpy(&bytes[2], &gLastKey, 4);
      if (control & 8)
      {
         Platform::advanceTime(900);
         Sim::advanceTime(900);
      }
      deliver(senders[control & 3], bytes);
      if (ServerQuery::getPingListSize() + ServerQuery::getQueryListSize() + ServerQuery::getFinishedListSize() >
          ServerQuery::MaxQueryAddresses)
         __builtin_trap();
   }
   // The steps still queued find a newer query and stop, so the queue does not grow run by run.
   ServerQuery::reset();
   Platform::advanceTime(1000);
   Sim::advanceTime(1000);
   return 0;
}

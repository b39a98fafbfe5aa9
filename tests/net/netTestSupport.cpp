/*
 * Gives the connection tests a second, independent reading of the wire and a connection that keeps
 * a ledger. A TestConnection numbers each data packet as it writes the contents, stores that
 * number in the packet's record, and later names it in a delivered or lost report. The peer notes
 * the numbers it reads, and checkReports compares the two ledgers once the traffic has run.
 * Datagrams are noted on their way out and then go either to the real transport or to a divert
 * function, which can feed them straight into another connection. Two ends have to be joined by
 * one of the join functions, since no handshake runs here.
 */
#include "net/netTestSupport.h"

#include "core/bitStream.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace
{
   /// Bits least significant first, from bit 0 of byte 0: the published order, kept apart from
   /// the engine's BitStream on purpose.
   class BitReader
   {
   public:
      BitReader(const U8* bytes, U32 length) : mBytes(bytes), mBits(length * 8) {}
      U32 read(U32 count)
      {
         // Past the end the result is 0 and the overrun flag stays set, so a caller can read a
         // whole header and check once at the end. A count of 0 reads nothing and is no overrun,
         // even at the last bit.
         U32 value = 0;
         for (U32 i = 0; i < count; i++)
         {
            if (mPosition >= mBits)
            {
               mOverrun = true;
               return 0;
            }
            // The upper part of the position picks the byte and the low three bits the bit in it:
            // position 11 is bit 3 of byte 1.
            const U32 bit = (mBytes[mPosition >> 3] >> (mPosition & 7)) & 1;
            value |= bit << i;
            mPosition++;
         }
         return value;
      }
      bool overrun() const { return mOverrun; }
      U32 position() const { return mPosition; }

   private:
      const U8* mBytes;
      U32 mBits;
      U32 mPosition = 0;
      bool mOverrun = false;
   };

   class BitWriter
   {
   public:
      void write(U32 value, U32 count)
      {
         for (U32 i = 0; i < count; i++)
         {
            // New bytes start as zero, so only the one bits have to be set below. Zero bits still
            // advance the position and still make the vector grow.
            if ((mPosition >> 3) >= bytes.size())
               bytes.push_back(0);
            if ((value >> i) & 1)
               bytes[mPosition >> 3] |= U8(1u << (mPosition & 7));
            mPosition++;
         }
      }
      std::vector<U8> bytes;

   private:
      U32 mPosition = 0;
   };
}

WireHeader decodeHeader(const U8* bytes, U32 length, bool hasPayload)
{
   WireHeader header;
   BitReader reader(bytes, length);
   header.connectionFlag = reader.read(1);
   header.connectSequenceBit = reader.read(1);
   header.sequence = reader.read(9);
   header.highestReceived = reader.read(9);
   header.type = reader.read(2);
   header.ackBytes = reader.read(3);
   // The 3-bit count can say up to 7, but the mask has room for 4 bytes. For 5 to 7 no mask bits
   // are read, and the count itself is kept for the test to see.
   header.ackMask = header.ackBytes <= 4 ? reader.read(header.ackBytes * 8) : 0;
   // The fixed fields add up to 1+1+9+9+2+3 = 25 bits, so one ack byte gives 33 here. This has to
   // be taken before the rate blocks move the position on.
   header.bits = reader.position();
   // Only type 0 goes on to rate blocks and a payload. Each block is there only if its flag bit is
   // set, so the payload's place depends on both flags.
   if (header.type == 0)
   {
      header.hasCurrentRate = reader.read(1) != 0;
      if (header.hasCurrentRate)
      {
         header.currentPeriod = reader.read(10);
         header.currentSize = reader.read(10);
      }
      header.hasMaxRate = reader.read(1) != 0;
      if (header.hasMaxRate)
      {
         header.maxPeriod = reader.read(10);
         header.maxSize = reader.read(10);
      }
      if (hasPayload)
         header.payload = reader.read(32);
   }
   header.valid = !reader.overrun();
   return header;
}

std::vector<U8> craftPacket(const CraftedHeader& header)
{
   BitWriter writer;
   writer.write(header.connectionFlag, 1);
   writer.write(header.connectSequenceBit, 1);
   writer.write(header.sequence, 9);
   writer.write(header.highestReceived, 9);
   writer.write(header.type, 2);
   writer.write(header.ackBytes, 3);
   // The count goes out as given while the mask stops at 32 bits, so a test can claim more ack
   // bytes than a header may have. A count of 7 gives 25+32 = 57 bits, which is 8 bytes.
   writer.write(header.ackMask, std::min<U32>(header.ackBytes, 4) * 8);
   std::vector<U8> bytes = writer.bytes;
   // Besides cutting, this can lengthen the datagram with zero bytes. A header without ack bytes
   // takes 4 bytes, so 3 cuts it short and 10 pads it.
   if (header.truncateTo)
      bytes.resize(header.truncateTo);
   return bytes;
}

// ---- TestConnection --------------------------------------------------------------------------------

void TestConnection::receiveDatagram(const std::vector<U8>& bytes)
{
   std::vector<U8> copy = bytes;
   // An empty vector may have a null data pointer. The extra byte gives the stream a real buffer,
   // while its length below still comes from the original and stays 0.
   if (copy.empty())
      copy.push_back(0);
   BitStream stream(copy.data(), U32(bytes.size()));
   readRawPacket(&stream);
}

std::vector<WireHeader> TestConnection::transmittedOfType(U32 type) const
{
   std::vector<WireHeader> headers;
   for (const Sent& sent : transmitted)
   {
      WireHeader header = decodeHeader(sent.bytes.data(), U32(sent.bytes.size()), true);
      if (header.type == type)
         headers.push_back(header);
   }
   return headers;
}

void TestConnection::sendPacketBytes(BitStream* stream)
{
   const U8* bytes = stream->getBuffer();
   const U32 length = stream->getPosition();
   // Noted before the divert, so a datagram that the divert function drops still counts as
   // transmitted.
   transmitted.push_back({Platform::getVirtualMilliseconds(), std::vector<U8>(bytes, bytes + length)});
   if (divert)
   {
      divert(bytes, length);
      return;
   }
   NetConnection::sendPacketBytes(stream);
}

void TestConnection::writePacketContents(BitStream* stream, PacketRecord* record)
{
   const U32 payload = mNextPayload++;
   // The cast relies on newPacketRecord, which makes every record of this class a NumberedRecord.
   // Numbers start at 1, so a record still holding 0 was never written.
   static_cast<NumberedRecord*>(record)->payload = payload;
   stream->writeInt(S32(payload), 32);
   sentPayloads.push_back(payload);
   sentTimes.push_back(Platform::getVirtualMilliseconds());
}

void TestConnection::readPacketContents(BitStream* stream)
{
   receivedPayloads.push_back(U32(stream->readInt(32)));
   receivedTimes.push_back(Platform::getVirtualMilliseconds());
}

void TestConnection::onPacketDelivered(PacketRecord* record)
{
   reports.push_back({static_cast<NumberedRecord*>(record)->payload, true});
   if (alsoReportTo)
      alsoReportTo->push_back(reports.back());
}

void TestConnection::onPacketLost(PacketRecord* record)
{
   reports.push_back({static_cast<NumberedRecord*>(record)->payload, false});
   if (alsoReportTo)
      alsoReportTo->push_back(reports.back());
}

void wireDirectly(TestConnection* from, TestConnection* to)
{
   // The lambda holds a watched pointer, not a plain one, because the peer may be deleted while
   // from keeps sending. Delivery happens inside from's own send call, and only in this direction;
   // a two-way link needs a second call with the ends swapped.
   WatchedObjectPtr<TestConnection> peer(to);
   from->divert = [peer](const U8* bytes, U32 length) {
      if (TestConnection* alive = peer.get())
         alive->receiveDatagram(std::vector<U8>(bytes, bytes + length));
   };
}

TestConnection* makeConnection()
{
   TestConnection* connection = new TestConnection;
   connection->registerObject();
   return connection;
}

void joinLocalPair(NetConnection* client, NetConnection* server)
{
   client->setTypeFlag(NetConnection::ConnectionToServer);
   server->setTypeFlag(NetConnection::LocalConnection);
   client->setConnectSequence(0);
   server->setConnectSequence(0);
   client->setRemoteConnectionObject(server);
   server->setRemoteConnectionObject(client);
   client->joinConnectionList();
   server->joinConnectionList();
}

void joinNetworkPeer(NetConnection* connection, U16 port, bool connectionToServer, U32 connectSequence)
{
   NetAddress address = {};
   address.type = NetAddress::IPAddress;
   address.netNum[0] = 127;
   address.netNum[3] = 1;
   address.port = port;
   connection->setNetAddress(address);
   connection->setTypeFlag(NetConnection::NetworkConnection);
   if (connectionToServer)
      connection->setTypeFlag(NetConnection::ConnectionToServer);
   connection->setConnectSequence(connectSequence);
   connection->joinConnectionList();
}

std::string checkReports(const TestConnection& sender, const TestConnection& receiver, bool complete)
{
   std::ostringstream failure;
   const std::vector<TestConnection::Report>& reports = sender.reports;
   // Must come first: the loop below uses the report's index in sentPayloads and would run past
   // its end.
   if (reports.size() > sender.sentPayloads.size())
      return "more reports than packets sent";
   // The reports must match the start of the sent list one by one, which rules out gaps, repeats
   // and swaps together. With 1, 2, 3 sent and 1, 3 reported, report 1 fails because 2 was
   // expected.
   for (size_t i = 0; i < reports.size(); i++)
      if (reports[i].payload != sender.sentPayloads[i])
      {
         failure << "report " << i << " is of packet " << reports[i].payload << ", expected "
                 << sender.sentPayloads[i];
         return failure.str();
      }
   if (complete && reports.size() != sender.sentPayloads.size())
   {
      failure << reports.size() << " of " << sender.sentPayloads.size() << " packets reported";
      return failure.str();
   }
   // Each number must be greater than the one before, so a packet read twice (4, 4) fails just
   // like one read late (5, 4). Gaps are allowed, as packets may be lost.
   for (size_t i = 1; i < receiver.receivedPayloads.size(); i++)
      if (receiver.receivedPayloads[i] <= receiver.receivedPayloads[i - 1])
      {
         failure << "packet " << receiver.receivedPayloads[i] << " read after " << receiver.receivedPayloads[i - 1];
         return failure.str();
      }
   const std::set<U32> read(receiver.receivedPayloads.begin(), receiver.receivedPayloads.end());
   // Both mismatches fail: delivered but never read, and lost but read. A packet that was read and
   // has no report yet is not looked at here.
   for (const TestConnection::Report& report : reports)
      if (report.delivered != (read.count(report.payload) != 0))
      {
         failure << "packet " << report.payload << " reported " << (report.delivered ? "delivered" : "lost")
                 << " but " << (report.delivered ? "never read" : "read");
         return failure.str();
      }
   return "";
}

void advanceClocks(U32 milliseconds)
{
   // The platform clock moves first, so whatever the simulation step runs finds it already at the
   // new time.
   Platform::advanceTime(milliseconds);
   Sim::advanceTime(milliseconds);
}

// ---- ConnectionTest --------------------------------------------------------------------------------

#include "console/console.h"
#include "net/connectionProtocol.h"
#include "net/netPacketDrops.h"
#include "platform/platformRandom.h"
#include "support/simTestSupport.h"

void ConnectionTest::SetUp()
{
   startSimForTests();
   NetConnection::bindVariables();
   setPreference("$pref::Net::PacketRateToServer", 32);
   setPreference("$pref::Net::PacketRateToClient", 10);
   setPreference("$pref::Net::PacketSize", 200);
   NetPacketDrops::reset();
   ConnectionProtocol::setLogging(false);
   Platform::setRandomSeed(20261217);
}

void ConnectionTest::TearDown()
{
   ConnectionProtocol::setLogging(false);
   // A test may have deleted some of its connections already; their watched pointers give null and
   // are skipped.
   for (WatchedObjectPtr<TestConnection>& connection : mMade)
      if (TestConnection* alive = connection.get())
         alive->deleteObject();
   mMade.clear();
   // The next test starts from the default rates (the client's send period too).
   setPreference("$pref::Net::PacketRateToServer", 32);
   setPreference("$pref::Net::PacketRateToClient", 10);
   setPreference("$pref::Net::PacketSize", 200);
   // The probe exists only to make this call, which has to follow the three assignments above to
   // see the restored values.
   NetConnection probe;
   probe.checkMaxRate();
}

TestConnection* ConnectionTest::make()
{
   TestConnection* connection = makeConnection();
   mMade.emplace_back(connection);
   return connection;
}

void ConnectionTest::setPreference(const char* name, S32 value)
{
   Con::setIntVariable(name, value);
}

S32 ConnectionTest::getPreference(const char* name)
{
   return Con::getIntVariable(name);
}

// Address texts: what parses to what, what prints as what, and when two addresses are one.

#include "platform/platformNet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
   /// Answers one made-up name and nothing else, so no test ever asks the system's resolver.
   bool fakeResolver(const char* name, U8 octets[4])
   {
      // The match is exact and case-sensitive. For any other name the function returns false and
      // leaves octets unwritten, which is how "unknown.test:80" comes to be refused below.
      if (std::strcmp(name, "game.test") != 0)
         return false;
      const U8 address[4] = {192, 0, 2, 7};
      std::memcpy(octets, address, 4);
      return true;
   }

   // Keeps the fake resolver installed for one scope. A failed ASSERT returns from the test early,
   // and the destructor still passes nullptr then, so the fake does not carry over into later
   // tests.
   struct ResolverGuard
   {
      ResolverGuard() { Net::setHostResolver(&fakeResolver); }
      ~ResolverGuard() { Net::setHostResolver(nullptr); }
   };

   std::string toText(const NetAddress& address)
   {
      // addressToString is given no length, so the buffer has to be AddressStringSize characters
      // long.
      char text[Net::AddressStringSize];
      Net::addressToString(&address, text);
      return text;
   }
}

TEST(NetAddressText, IpFormsParse)
{
   ResolverGuard resolver;
   struct Case
   {
      // Rows without a port expect 28000, while an explicit ":0" must stay 0 and not turn into
      // that default. Prefix and keywords appear in several letter cases because case must not
      // matter.
      const char* text;
      U8 octets[4];
      U16 port;
   } cases[] = {
      {"IP:Broadcast:28000", {255, 255, 255, 255}, 28000},
      {"broadcast:28000", {255, 255, 255, 255}, 28000},
      {"ip:broadcast", {255, 255, 255, 255}, 28000},
      {"BROADCAST", {255, 255, 255, 255}, 28000},
      {"ip:10.0.0.1", {10, 0, 0, 1}, 28000},
      {"10.0.0.1:0", {10, 0, 0, 1}, 0},
      {"IP:127.0.0.1:65535", {127, 0, 0, 1}, 65535},
      {"localhost:80", {127, 0, 0, 1}, 80},
      {"LocalHost", {127, 0, 0, 1}, 28000},
      {"game.test:1234", {192, 0, 2, 7}, 1234},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      NetAddress address;
      // Filling the address with 0xAB exposes a field the parser forgets to write: an untouched
      // port would read 0xABAB, which is 43947, and match no row.
      std::memset(&address, 0xAB, sizeof(address));
      ASSERT_TRUE(Net::stringToAddress(c.text, &address));
      EXPECT_EQ(address.type, U32(NetAddress::IPAddress));
      EXPECT_EQ(0, std::memcmp(address.netNum, c.octets, 4));
      EXPECT_EQ(address.port, c.port);
   }
}

TEST(NetAddressText, IpxFormsParse)
{
   NetAddress address;
   std::memset(&address, 0, sizeof(address));
   // The network and node parts are hexadecimal in either letter case, two digits to a byte, while
   // the port is decimal: "99" gives 99, not 0x99.
   ASSERT_TRUE(Net::stringToAddress("ipx:0a0B0c0D:0102030405FF:99", &address));
   EXPECT_EQ(address.type, U32(NetAddress::IPXAddress));
   const U8 net[4] = {0x0A, 0x0B, 0x0C, 0x0D};
   const U8 node[6] = {1, 2, 3, 4, 5, 0xFF};
   EXPECT_EQ(0, std::memcmp(address.netNum, net, 4));
   EXPECT_EQ(0, std::memcmp(address.nodeNum, node, 6));
   EXPECT_EQ(address.port, 99);

   ASSERT_TRUE(Net::stringToAddress("IPX:0A0B0C0D:010203040506", &address));
   EXPECT_EQ(address.port, Net::DefaultPort);

   // The broadcast forms set every node byte and keep the network bytes as they were.
   ASSERT_TRUE(Net::stringToAddress("ipx:Broadcast:7", &address));
   EXPECT_EQ(address.port, 7);
   const U8 allNodes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
   EXPECT_EQ(0, std::memcmp(address.nodeNum, allNodes, 6));
   // This relies on address being reused: the parse before the broadcast one left 0A 0B 0C 0D
   // here. Clearing the address in between would break the check.
   EXPECT_EQ(0, std::memcmp(address.netNum, net, 4));
   ASSERT_TRUE(Net::stringToAddress("ipx:broadcast", &address));
   // The previous parse left 7 in the port, so the default must really have been written.
   EXPECT_EQ(address.port, Net::DefaultPort);
}

TEST(NetAddressText, RefusedTexts)
{
   ResolverGuard resolver;
   // These strings are named variables because cases keeps only their c_str() pointers, which must
   // stay valid through the loop.
   const std::string tooLong(256, '1');
   const std::string tooLongName = "ip:" + std::string(253, 'a') + ":80";
   const char* cases[] = {tooLong.c_str(), tooLongName.c_str(), "unknown.test:80", "ipx:zz", "ipx:broadcast:x",
                          "", ":80"};
   for (const char* text : cases)
   {
      SCOPED_TRACE(text);
      NetAddress address;
      EXPECT_FALSE(Net::stringToAddress(text, &address));
   }
}

TEST(NetAddressText, Printing)
{
   NetAddress address;
   std::memset(&address, 0, sizeof(address));
   address.type = NetAddress::IPAddress;
   const U8 broadcast[4] = {255, 255, 255, 255};
   std::memcpy(address.netNum, broadcast, 4);
   address.port = 7000;
   EXPECT_EQ(toText(address), "IP:Broadcast:7000");

   const U8 host[4] = {10, 1, 200, 3};
   std::memcpy(address.netNum, host, 4);
   address.port = 0;
   // Port 0 is printed like any other and not left out.
   EXPECT_EQ(toText(address), "IP:10.1.200.3:0");

   address.type = NetAddress::IPXAddress;
   const U8 net[4] = {0x0A, 0xB0, 0, 1};
   std::memcpy(address.netNum, net, 4);
   std::memset(address.nodeNum, 0xFF, 6);
   address.port = 5;
   // Each byte takes two uppercase digits, zeros included, so 0A B0 00 01 becomes 0AB00001. An
   // all-FF node is spelled out, not shortened to Broadcast, which keeps the network number in the
   // text.
   EXPECT_EQ(toText(address), "IPX:0AB00001:FFFFFFFFFFFF:5");

   // What prints parses back to the same address.
   NetAddress back;
   // Starting from zeros means the network and node bytes compared below can only have come from
   // the text.
   std::memset(&back, 0, sizeof(back));
   ASSERT_TRUE(Net::stringToAddress(toText(address).c_str(), &back));
   EXPECT_TRUE(Net::compareAddresses(&address, &back));
}

TEST(NetAddressText, Comparison)
{
   NetAddress a, b;
   std::memset(&a, 0, sizeof(a));
   ASSERT_TRUE(Net::stringToAddress("1.2.3.4:5", &a));
   b = a;
   b.nodeNum[2] = 9;  // node bytes mean nothing for IP
   EXPECT_TRUE(Net::compareAddresses(&a, &b));
   b.port = 6;
   EXPECT_FALSE(Net::compareAddresses(&a, &b));
   // Copying a again undoes the port change, so the next comparison differs in one address byte
   // alone.
   b = a;
   b.netNum[3] = 5;
   EXPECT_FALSE(Net::compareAddresses(&a, &b));

   a.type = b.type = NetAddress::IPXAddress;
   // The copy also puts netNum[3] back from 5 to 4. Without it the network numbers would differ
   // and the node check would prove nothing.
   b = a;
   b.nodeNum[2] ^= 1;
   EXPECT_FALSE(Net::compareAddresses(&a, &b));
}

TEST(NetAddressText, DottedAddresses)
{
   struct Case
   {
      const char* text;
      // A valid text is four numbers from 0 to 255 with nothing before, between or after them but
      // single dots. Length counts too: "0004" is refused although its value is 4.
      bool ok;
   } cases[] = {{"0.0.0.0", true},   {"255.255.255.255", true}, {"1.2.3", false},  {"1.2.3.4.", false},
                {"256.1.1.1", false}, {" 1.2.3.4", false},      {"1.2.3.4x", false}, {"1..3.4", false},
                {"1.2.3.0004", false}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      U8 octets[4];
      EXPECT_EQ(Net::parseDottedAddress(c.text, octets), c.ok);
   }
}

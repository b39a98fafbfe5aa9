// NetAddress text forms, comparison and host-name resolution.

#include "platform/platformNet.h"

#include "core/stringFunctions.h"
#include "host/socket.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
   bool defaultResolver(const char* name, U8 octets[4]) { return Host::resolveHostIPv4(name, octets); }

   // The pointer is atomic, so a resolver can be swapped while another thread is resolving. It
   // starts with defaultResolver and setHostResolver replaces null with it, so resolveHost calls
   // it without a null test.
   std::atomic<Net::HostResolver> gResolver{&defaultResolver};

   // Expects the text after the "ipx:" prefix. Type and node number are written before the text is
   // checked, so callers may use the address only when the result is true.
   bool parseIpxAddress(const char* text, NetAddress* address)
   {
      address->type = NetAddress::IPXAddress;
      std::memset(address->nodeNum, 0xFF, sizeof(address->nodeNum));
      if (Str::compareNoCase(text, "broadcast") == 0)
      {
         address->port = Net::DefaultPort;
         return true;
      }
      if (Str::compareNNoCase(text, "broadcast:", 10) == 0)
      {
         int port = 0;
         if (std::sscanf(text + 10, "%d", &port) != 1)
            return false;
         address->port = U16(port);
         return true;
      }
      unsigned int bytes[10];
      int port = 0;
      int matched = std::sscanf(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x:%d", &bytes[0], &bytes[1], &bytes[2],
                                &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7], &bytes[8], &bytes[9], &port);
      // Ten matches are the full network and node number; an eleventh is the optional port.
      // "00000001:0123456789AB:28000" gives netNum 0,0,0,1, nodeNum 01 to AB and port 28000.
      if (matched < 10)
         return false;
      for (int i = 0; i < 4; i++)
         address->netNum[i] = U8(bytes[i]);
      for (int i = 0; i < 6; i++)
         address->nodeNum[i] = U8(bytes[4 + i]);
      address->port = matched == 11 ? U16(port) : Net::DefaultPort;
      return true;
   }
}

bool Net::parseDottedAddress(const char* text, U8 octets[4])
{
   const char* walk = text;
   for (int part = 0; part < 4; part++)
   {
      if (!Str::isDigit(U8(*walk)))
         return false;
      U32 value = 0;
      int digits = 0;
      while (Str::isDigit(U8(*walk)))
      {
         value = value * 10 + U32(*walk++ - '0');
         // Testing after each digit keeps value small, so it cannot overflow: "256" fails on its
         // third digit and "0001" on its fourth.
         if (++digits > 3 || value > 255)
            return false;
      }
      octets[part] = U8(value);
      if (part < 3 && *walk++ != '.')
         return false;
   }
   return *walk == 0;
}

// Null restores the default resolver.
void Net::setHostResolver(HostResolver resolver) { gResolver.store(resolver ? resolver : &defaultResolver); }

// Dotted text is tried first, so numeric addresses never reach the resolver.
bool Net::resolveHost(const char* name, U8 octets[4])
{
   if (parseDottedAddress(name, octets))
      return true;
   // Answered here so that loopback use never depends on a name service.
   if (Str::compareNoCase(name, "localhost") == 0)
   {
      const U8 loopback[4] = {127, 0, 0, 1};
      std::memcpy(octets, loopback, 4);
      return true;
   }
   return gResolver.load()(name, octets);
}

bool Net::stringToAddress(const char* addressText, NetAddress* address)
{
   if (Str::compareNNoCase(addressText, "ipx:", 4) == 0)
      return parseIpxAddress(addressText + 4, address);

   if (Str::compareNNoCase(addressText, "ip:", 3) == 0)
      addressText += 3;
   // 255 characters and the terminator just fill the host buffer.
   if (std::strlen(addressText) > 255)
      return false;

   char host[256];
   Str::copy(host, addressText);
   U16 port = DefaultPort;
   // "example:28000" is cut into host "example" and port 28000; without a colon DefaultPort stays.
   if (char* colon = std::strchr(host, ':'))
   {
      *colon = 0;
      port = U16(std::atoi(colon + 1));
   }

   // The octets are collected locally, so a name that fails to resolve leaves the caller's address
   // unchanged.
   U8 octets[4];
   if (Str::compareNoCase(host, "broadcast") == 0)
      std::memset(octets, 0xFF, 4);
   else if (!parseDottedAddress(host, octets) && !resolveHost(host, octets))
      return false;

   address->type = NetAddress::IPAddress;
   std::memcpy(address->netNum, octets, 4);
   address->port = port;
   return true;
}

// Both forms can be read back by stringToAddress, which ignores the case of the prefix and of
// "Broadcast".
void Net::addressToString(const NetAddress* address, char text[AddressStringSize])
{
   const U8* net = address->netNum;
   if (address->type == NetAddress::IPAddress)
   {
      if (net[0] == 255 && net[1] == 255 && net[2] == 255 && net[3] == 255)
         std::snprintf(text, AddressStringSize, "IP:Broadcast:%d", int(address->port));
      else
         std::snprintf(text, AddressStringSize, "IP:%d.%d.%d.%d:%d", net[0], net[1], net[2], net[3],
                       int(address->port));
      return;
   }
   const U8* node = address->nodeNum;
   std::snprintf(text, AddressStringSize, "IPX:%.2X%.2X%.2X%.2X:%.2X%.2X%.2X%.2X%.2X%.2X:%d", net[0], net[1],
                 net[2], net[3], node[0], node[1], node[2], node[3], node[4], node[5], int(address->port));
}

// The node number counts for IPX only, because stringToAddress leaves it unset for IP addresses.
bool Net::compareAddresses(const NetAddress* a, const NetAddress* b)
{
   if (a->type != b->type || a->port != b->port || std::memcmp(a->netNum, b->netNum, 4) != 0)
      return false;
   return a->type == NetAddress::IPAddress || std::memcmp(a->nodeNum, b->nodeNum, 6) == 0;
}

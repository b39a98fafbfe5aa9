// Feeds arbitrary bytes, cut into receive events of varying size, to an HTTP object brought to
// each parse state first (status line, headers, chunk size, body, discard; plain and chunked)
// and to a plain TCP object, then closes the connection. Nothing may crash, and no object may
// hold a partial line at the bound or past it.
//
// The input's first byte picks the object and its starting state; then each event is a length
// byte (0 means a full 1,500-byte event) followed by that many bytes.

#include "fuzzConsole.h"
#include "net/httpObject.h"
#include "platform/platformNet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   const char* const StartingPrefixes[] = {
      "",                                                                 // status line
      "HTTP/1.1 200 OK\r\n",                                              // headers
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",            // chunk size
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nab",     // chunked body
      "HTTP/1.1 200 OK\r\nServer: fuzz\r\n\r\nbody",                      // plain body
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n",  // discard
   };
   constexpr size_t PrefixCount = sizeof(StartingPrefixes) / sizeof(StartingPrefixes[0]);

   void feed(TCPObject& object, const U8* bytes, size_t count)
   {
      std::vector<U8> copy(bytes, bytes + count);
      object.receiveBytes(copy.data(), U32(copy.size()));
      if (object.getPartialLineLength() >= TCPObject::MaxPartialLineLength)
         std::abort();
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   if (size == 0)
      return 0;
   const U8 choice = data[0];
   TCPObject* object;
   if (choice % (PrefixCount + 1) == PrefixCount)
      object = new TCPObject;
   else
      object = new HTTPObject;
   object->registerObject();

   if (auto* http = dynamic_cast<HTTPObject*>(object))
   {
      const std::string prefix = StartingPrefixes[choice % (PrefixCount + 1)];
      feed(*http, reinterpret_cast<const U8*>(prefix.data()), prefix.size());
   }

   size_t offset = 1;
   while (offset < size)
   {
      size_t length = data[offset++];
      if (length == 0)
         length = Net::MaxPacketSize;
      length = std::min(length, size - offset);
      if (length == 0)
         break;
      feed(*object, data + offset, length);
      offset += length;
   }

   object->onDisconnect();
   object->deleteObject();
   return 0;
}

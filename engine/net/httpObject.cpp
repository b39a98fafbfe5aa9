#include "net/httpObject.h"

#include "console/console.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CONOBJECT(HTTPObject);

namespace
{
   bool escapedInRequest(U8 byte)
   {
      if (byte <= 32 || byte >= 128)
         return true;
      return std::strchr("\"#$%&'+-_~", byte) != nullptr;
   }

   /// The size of a chunk from the leading digits and letters of its size line, read as
   /// hexadecimal (letters count 10 for a and upward). More digits than 32 bits hold saturate:
   /// a wrapped size would end the chunk inside its data and read body bytes as a size line.
   U32 readChunkSize(const char* line)
   {
      U32 size = 0;
      for (const char* walk = line;; walk++)
      {
         U32 digit;
         const char c = *walk;
         if (c >= '0' && c <= '9')
            digit = U32(c - '0');
         else if (c >= 'a' && c <= 'z')
            digit = U32(c - 'a' + 10);
         else if (c >= 'A' && c <= 'Z')
            digit = U32(c - 'A' + 10);
         else
            return size;
         if (size > (0xFFFFFFFFu - digit) / 16)
            size = 0xFFFFFFFFu;
         else
            size = size * 16 + digit;
      }
   }
}

// ---- the request --------------------------------------------------------------------------------

void HTTPObject::urlEncode(const char* text, char* out, U32 outSize)
{
   static const char hex[] = "0123456789ABCDEF";
   U32 written = 0;
   for (const U8* walk = reinterpret_cast<const U8*>(text); *walk && outSize - written >= 4; walk++)
   {
      if (escapedInRequest(*walk))
      {
         out[written++] = '%';
         out[written++] = hex[*walk >> 4];
         out[written++] = hex[*walk & 15];
      }
      else
         out[written++] = char(*walk);
   }
   if (outSize)
      out[written] = 0;
}

std::string HTTPObject::buildRequest(const char* addressText, const char* path, const char* query)
{
   std::string text = path;
   if (query)
   {
      text += '?';
      text += query;
   }
   char encoded[RequestTextSize];
   urlEncode(text.c_str(), encoded, sizeof(encoded));

   std::string host = addressText;
   if (size_t colon = host.find(':'); colon != std::string::npos)
      host.resize(colon);

   // "Connection: close" lets the server end the response by closing: a body without chunks
   // ends only there, since no length header is read, and a kept-alive connection would hold
   // the last line and "onDisconnect" back until the server's idle time-out.
   std::string request = "GET ";
   request += encoded;
   request += " HTTP/1.1\r\nHost: ";
   request += host;
   request += "\r\nConnection: close\r\n\r\n";
   return request;
}

void HTTPObject::clearRequest()
{
   mHost.reset();
   mPath.reset();
   mQuery.reset();
   mPostBody.reset();
}

void HTTPObject::get(const char* addressText, const char* path, const char* query)
{
   clearRequest();
   mHost = addressText;
   mPath = path;
   if (query)
      mQuery = query;
   connect(addressText);
}

void HTTPObject::post(const char* addressText, const char* path, const char* query, const char* body)
{
   clearRequest();
   mHost = addressText;
   mPath = path;
   if (query && *query)
      mQuery = query;
   mPostBody = body;
   connect(addressText);
}

void HTTPObject::onConnected()
{
   WatchedObjectPtr<HTTPObject> self(this);
   Parent::onConnected();
   if (!self.get())
      return;
   mParseState = StatusLine;
   mChunked = false;
   mChunkBytesLeft = 0;
   mSavedPartialLine.clear();
   partialLine().clear();
   if (!mHost || !mPath)
      return;  // connected through connect() alone: there is no request to send
   const std::string request =
      buildRequest(mHost->c_str(), mPath->c_str(), mQuery ? mQuery->c_str() : nullptr);
   send(reinterpret_cast<const U8*>(request.data()), U32(request.size()));
}

void HTTPObject::onConnectFailed()
{
   clearRequest();
   Parent::onConnectFailed();
}

void HTTPObject::onDisconnect()
{
   clearRequest();
   mSavedPartialLine.clear();
   Parent::onDisconnect();
}

// ---- the response -------------------------------------------------------------------------------

U32 HTTPObject::processBody(U8* bytes, U32 count)
{
   return splitLine(bytes, count);
}

U32 HTTPObject::onReceive(U8* bytes, U32 count)
{
   switch (mParseState)
   {
   case Body:
   {
      if (!mChunked)
         return processBody(bytes, count);
      if (mChunkBytesLeft == 0)
      {
         mParseState = ChunkSize;
         return splitLine(bytes, count);
      }
      // The body's lines may delete the object.
      WatchedObjectPtr<HTTPObject> self(this);
      const bool chunkEndsHere = count >= mChunkBytesLeft;
      const U32 consumed = processBody(bytes, chunkEndsHere ? mChunkBytesLeft : count);
      if (!self.get())
         return consumed;
      mChunkBytesLeft -= std::min(consumed, mChunkBytesLeft);
      if (mChunkBytesLeft == 0)
      {
         // A line running on into the next chunk waits aside while the size line is read.
         mSavedPartialLine = std::move(partialLine());
         partialLine().clear();
         mParseState = ChunkSize;
      }
      return consumed;
   }
   case Discard:
      return count;
   default:
      return splitLine(bytes, count);
   }
}

void HTTPObject::onLine(const char* line)
{
   switch (mParseState)
   {
   case StatusLine:
      mParseState = Headers;
      return;
   case Headers:
      if (Str::compareNoCase(line, "transfer-encoding: chunked") == 0)
         mChunked = true;
      else if (!*line)
         mParseState = mChunked ? ChunkSize : Body;
      return;
   case ChunkSize:
   {
      if (!*line)
         return;
      const U32 size = readChunkSize(line);
      partialLine() = std::move(mSavedPartialLine);
      mSavedPartialLine.clear();
      if (size == 0)
      {
         mParseState = Discard;
         if (!partialLine().empty())
         {
            std::string rest = std::move(partialLine());
            partialLine().clear();
            onLine(rest.c_str());
         }
         return;
      }
      mParseState = Body;
      mChunkBytesLeft = size;
      return;
   }
   default:
      Parent::onLine(line);
      return;
   }
}

// ---- script methods -------------------------------------------------------------------------------

CONSOLE_METHOD(HTTPObject, get, void, 4, 5, "(TransportAddress addr, string requirstURI, string query=NULL)")
{
   object->get(argv[2], argv[3], argc > 4 ? argv[4] : nullptr);
}

CONSOLE_METHOD(HTTPObject, post, void, 6, 6,
               "(TransportAddress addr, string requestURI, string query, string post)")
{
   object->post(argv[2], argv[3], argv[4], argv[5]);
}

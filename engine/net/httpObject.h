#pragma once
// HTTPObject: a small HTTP/1.1 GET client on a TCPObject. It sends one request when connected,
// skips the response's status line and headers, follows chunked transfer encoding, and hands
// only the body's lines to "onLine".
//
//   new HTTPObject(Page);
//   function Page::onLine(%this, %line) { echo(%line); }
//   Page.get("127.0.0.1:8000", "/news.txt", "lang=en");
//
// `post` keeps its body but sends the same GET request: a request carrying a body is not built.

#include "net/tcpObject.h"

#include <optional>
#include <string>

class HTTPObject : public TCPObject
{
   typedef TCPObject Parent;

public:
   enum ParseState : U32
   {
      StatusLine = 0,
      Headers = 1,
      ChunkSize = 2,
      Body = 3,
      Discard = 4,
   };

   /// The request text's bound: what urlEncode writes, its terminating zero included.
   static constexpr U32 RequestTextSize = 8192;

   HTTPObject() = default;
   DECLARE_CONOBJECT(HTTPObject);

   /// Stores the request and connects; it is sent once the connection stands. A null query
   /// sends the path alone.
   void get(const char* addressText, const char* path, const char* query);
   /// Stores the body as well (an empty query is dropped) and makes the same request as get.
   void post(const char* addressText, const char* path, const char* query, const char* body);

   U32 onReceive(U8* bytes, U32 count) override;
   void onLine(const char* line) override;
   void onConnected() override;
   void onConnectFailed() override;
   void onDisconnect() override;

   /// Escapes text for a request line into out (outSize bytes, zero-terminated): bytes 0 to 32,
   /// `"#$%&'+-_~` and bytes 128 to 255 become "%XX". Stops while fewer than four places remain.
   static void urlEncode(const char* text, char* out, U32 outSize);
   /// The request sent on connecting, for the address, path and query given.
   static std::string buildRequest(const char* addressText, const char* path, const char* query);

   U32 getParseState() const { return mParseState; }
   bool isChunked() const { return mChunked; }

protected:
   /// The body's line splitter (the TCPObject's).
   U32 processBody(U8* bytes, U32 count);

private:
   void clearRequest();

   U32 mParseState = StatusLine;
   bool mChunked = false;
   U32 mChunkBytesLeft = 0;
   std::optional<std::string> mHost;
   std::optional<std::string> mPath;
   std::optional<std::string> mQuery;
   std::optional<std::string> mPostBody;
   /// The line a chunk ended inside of, kept while the next chunk's size line is read.
   std::string mSavedPartialLine;
};

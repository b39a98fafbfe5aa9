// HTTP objects against peers that share no code with the engine: a Python responder that
// captures the request bytes and answers plain, chunked or kept-alive responses, Python's own
// file server, and curl talking to a script's listener. The request's escaping in a table.
// ctest: PROCESSORS 2

#include "net/httpObject.h"

#include "console/console.h"
#include "platform/platformNet.h"
#include "support/loopbackClient.h"
#include "support/requiredTool.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "tcpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TcpTestSupport;

// Checks HTTP in three layers: request text is built and compared as strings, response bytes are
// fed straight into the parser, and whole exchanges run over loopback sockets. The parser tests
// start the simulation but open no connection. The socket tests share a fixture whose script
// callbacks append to $tcpLog, and they wait for entries there while pumping the game. A peer
// process has to print its port, or accept connections, before the script object connects to it.
TEST(HttpRequest, UrlEncodeEscapesTheTableAndStopsBeforeTheBound)
{
   struct Case
   {
      std::string text;
      std::string encoded;
   };
   // The first row shows that '&' is escaped while '/', '?' and '=' pass through. The last row
   // pins the upper edge: 0x7F stays as it is, 0x80 and 0xFF become escapes, so bytes have to be
   // treated as unsigned.
   const Case cases[] = {
      {"/p?a=1&b=2", "/p?a=1%26b=2"},
      {"a b\tc", "a%20b%09c"},
      {"\"#$%&'+-_~", "%22%23%24%25%26%27%2B%2D%5F%7E"},
      {"/x.y/z=1;!*()", "/x.y/z=1;!*()"},
      {"\x7F\x80\xFF", "\x7F%80%FF"},
   };
   for (const Case& test : cases)
   {
      char out[HTTPObject::RequestTextSize];
      HTTPObject::urlEncode(test.text.c_str(), out, sizeof(out));
      EXPECT_EQ(std::string(out), test.encoded) << test.text;
   }

   // Long texts stop while fewer than four places remain, so an escape never runs past the end.
   for (const std::string unit : {"a", "&"})
   {
      std::string text;
      // 9000 copies overrun the buffer even when nothing is escaped; as "&" they would need 27000
      // characters.
      for (int i = 0; i < 9000; i++)
         text += unit;
      char out[HTTPObject::RequestTextSize];
      HTTPObject::urlEncode(text.c_str(), out, sizeof(out));
      const std::string encoded(out);
      EXPECT_LE(encoded.size(), 8191u);
      EXPECT_GE(encoded.size(), 8188u);
      // For "a" the modulus is 1 and the check is always met. For "&" it proves that no escape was
      // cut in half: 8190 is the only multiple of 3 from 8188 to 8191.
      EXPECT_EQ(encoded.size() % (unit == "a" ? 1 : 3), 0u);
   }
}

TEST(HttpRequest, RequestLineHostAndClose)
{
   // The port is used for connecting and does not appear in the Host line. The '&' of the query is
   // escaped here too.
   EXPECT_EQ(HTTPObject::buildRequest("127.0.0.1:8000", "/p", "a=1&b=2"),
             "GET /p?a=1%26b=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
   // A null query adds neither a question mark nor any text after the path.
   EXPECT_EQ(HTTPObject::buildRequest("example.test", "/index.html", nullptr),
             "GET /index.html HTTP/1.1\r\nHost: example.test\r\nConnection: close\r\n\r\n");
}

namespace
{
   /// Feeds a response to an HTTPObject in receive events of the sizes given (cycled), and
   /// collects the lines that reach script.
   class BodyRecorder : public HTTPObject
   {
   public:
      // The sizes repeat until the response is used up: {2, 7, 3} cuts 15 bytes into 2, 7, 3, 2
      // and 1. The list must not be empty, and at least one size must be above zero or the loop
      // never ends.
      void feed(const std::string& response, const std::vector<size_t>& sizes)
      {
         size_t at = 0;
         for (size_t i = 0; at < response.size(); i++)
         {
            const size_t size = std::min(sizes[i % sizes.size()], response.size() - at);
            // Each piece lives in its own buffer that is gone before the next one, so a line or
            // chunk size split between pieces has to be kept by the object itself.
            std::vector<U8> bytes(response.begin() + std::ptrdiff_t(at), response.begin() + std::ptrdiff_t(at + size));
            receiveBytes(bytes.data(), U32(bytes.size()));
            at += size;
         }
      }
      std::vector<std::string> lines;

   protected:
      void onLine(const char* line) override
      {
         // The state is read before the base class handles the line, because that handling may
         // move it on. Discard is recorded as well, so a line delivered in that state would show
         // up in the comparison and fail the test.
         const U32 state = getParseState();
         if (state == Body || state == Discard)
            lines.emplace_back(line);
         HTTPObject::onLine(line);
      }
   };

   struct ResponseCase
   {
      const char* what;
      std::string response;
      std::vector<std::string> lines;
   };
}

TEST(HttpResponse, OnlyTheBodysLinesReachScriptPlainOrChunked)
{
   // Chunk sizes are hexadecimal and count the newline inside the data: 7 covers "t line" and its
   // newline, 1B is 27 for 26 letters and a newline. "second" has no newline of its own, so the
   // zero-size chunk has to deliver it.
   const ResponseCase cases[] = {
      {"headers skipped", "HTTP/1.1 200 OK\r\nServer: t\r\nContent-Type: text/plain\r\n\r\nhello\n", {"hello"}},
      {"chunked, a line across a chunk boundary",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nfirs\r\n7\r\nt line\n\r\n6\r\nsecond\r\n0\r\n\r\n",
       {"first line", "second"}},
      {"upper-case sizes and chunk extensions",
       "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: CHUNKED\r\n\r\nA;name=x\r\n0123456789\r\n1B\r\nabcdefghijklmnopqrstuvwxyz\n\r\n0\r\n\r\n",
       {"0123456789abcdefghijklmnopqrstuvwxyz"}},
      {"trailers after the last chunk are dropped",
       "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\nab\n\r\n0\r\nX-Trailer: 1\r\n\r\n", {"ab"}},
   };
   startSimForTests();
   for (const ResponseCase& test : cases)
   {
      // 1500 delivers each response in one event, 1 splits every CRLF and every multi-digit size,
      // and the mixed sizes cut at shifting places. The lines must be the same each time.
      for (const std::vector<size_t>& sizes : {std::vector<size_t>{1500}, {1}, {2, 7, 3}})
      {
         // A new object for each pass, since parse state and collected lines carry over between
         // calls to feed.
         BodyRecorder object;
         object.feed(test.response, sizes);
         EXPECT_EQ(object.lines, test.lines) << test.what << " in pieces of " << sizes[0];
      }
   }
}

TEST(HttpResponse, ChunkSizeTooLongForThirtyTwoBitsSaturates)
{
   startSimForTests();
   // A wrapped size (here 1) would end the chunk after one byte and read "x..." as a size line.
   BodyRecorder object;
   // Hexadecimal 100000001 is 2^32 + 1, which needs 33 bits; its low 32 bits alone are 1.
   object.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000001\r\nxyz\n", {1500});
   EXPECT_EQ(object.lines, std::vector<std::string>{"xyz"});
   // Only four bytes of the huge chunk have arrived, so the object must still be waiting for more
   // of the body.
   EXPECT_EQ(object.getParseState(), U32(HTTPObject::Body));
}

// The script handler deletes the object while receiveBytes still holds unread lines. The 8-byte
// chunk contains "ab", "cd" and "ef"; after "ab" nothing more may be delivered and the object may
// not be touched again.
TEST(HttpResponse, DeleteInsideOnLineMidChunk)
{
   startSimForTests();
   runScript("$httpLines = \"\";"
             "function HttpDeleter::onLine(%this, %line) { $httpLines = $httpLines @ %line @ \";\"; %this.delete(); }"
             "new HTTPObject(HttpDeleter);");
   auto* object = dynamic_cast<HTTPObject*>(scriptObject("HttpDeleter"));
   ASSERT_NE(object, nullptr);
   std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nab\ncd\nef\r\n0\r\n\r\n";
   object->receiveBytes(reinterpret_cast<U8*>(response.data()), U32(response.size()));
   EXPECT_EQ(Con::getVariable("$httpLines"), std::string("ab;"));
   // The pointer dangles after the call, so the object is looked up again by name.
   EXPECT_EQ(scriptObject("HttpDeleter"), nullptr);
}

// ---- against outside peers ------------------------------------------------------------------------

class HttpPeerTest : public ::testing::Test
{
protected:
   // Clearing $tcpLog for each test lets the tests compare the whole log, not just search it.
   void SetUp() override
   {
      startSimForTests();
      Net::init();
      Net::setHostResolver(&testResolver);
      runScript("$tcpLog = \"\";");
      defineLoggingCallbacks("HttpA");
   }
   void TearDown() override
   {
      // A test can stop at a failed assertion with its objects still alive, so whichever exist are
      // deleted here, before the resolver is taken away.
      runScript("if (isObject(HttpA)) HttpA.delete(); if (isObject(HttpServer)) HttpServer.delete();"
                "if (isObject(HttpPeer)) HttpPeer.delete();");
      Net::setHostResolver(nullptr);
   }

   static std::string log() { return Con::getVariable("$tcpLog"); }
   // Searches for text anywhere in the log. Callers include the closing semicolon so that only a
   // finished entry matches.
   bool waitForLog(const std::string& text)
   {
      return pumpUntil([&] { return log().find(text) != std::string::npos; }, [&] { game.pump(); });
   }
   /// The port a Python peer printed on its first line.
   static std::string peerPort(BackgroundProgram& peer)
   {
      std::string port;
      pumpUntil(
         [&]
         {
            const std::vector<std::string> lines = peer.outputLines();
            if (!lines.empty())
               port = lines[0];
            // A peer that exits before printing also ends the wait. The port is then empty, which
            // callers check before connecting.
            return !port.empty() || peer.ended();
         },
         {});
      return port;
   }

   // Constructed before SetUp and destroyed after TearDown, so it can be pumped throughout the
   // test.
   DispatchingGame game;
};

TEST_F(HttpPeerTest, GetSendsTheExactRequestAndDeliversTheBody)
{
   BackgroundProgram peer(responderCommand("HTTP/1.1 200 OK\r\nServer: t\r\nContent-Type: text/plain\r\n\r\nhello", false));
   const std::string port = peerPort(peer);
   ASSERT_FALSE(port.empty()) << peer.output();
   runScript("new HTTPObject(HttpA); HttpA.get(\"127.0.0.1:" + port + "\", \"/p\", \"a=1&b=2\");");
   // The response gives no length, so the closing of the connection marks the end of the body.
   ASSERT_TRUE(waitForLog("HttpA:onDisconnect;"));
   // The body's last line has no end: the close delivers it.
   EXPECT_EQ(log(), "HttpA:onConnected;HttpA:onLine:hello;HttpA:onDisconnect;");
   // The peer's first output line is its port, the second the captured request in hex.
   ASSERT_TRUE(pumpUntil([&] { return peer.outputLines().size() >= 2; }, {}));
   EXPECT_EQ(fromHex(peer.outputLines()[1]), "GET /p?a=1%26b=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST_F(HttpPeerTest, ChunkedBodyOnAKeptAliveConnection)
{
   // The server keeps the connection open: the last chunk alone must end the body.
   BackgroundProgram peer(responderCommand("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "5\r\nhel\nw\r\n4;x=y\r\norld\r\n2\r\n\r\n\r\n0\r\n\r\n",
                                           true));
   const std::string port = peerPort(peer);
   ASSERT_FALSE(port.empty()) << peer.output();
   runScript("new HTTPObject(HttpA); HttpA.post(\"loopback.test:" + port + "\", \"/form\", \"\", \"ignored\");");
   // "world" is pieced together from three chunks: "w" ends the first, "orld" is the second, and
   // its line end is the third.
   ASSERT_TRUE(waitForLog("HttpA:onLine:world;"));
   EXPECT_EQ(log(), "HttpA:onDNSResolved;HttpA:onConnected;HttpA:onLine:hel;HttpA:onLine:world;");
   ASSERT_TRUE(pumpUntil([&] { return peer.outputLines().size() >= 2; }, [&] { game.pump(); }));
   // post sends the same GET, without its body; an empty query adds no question mark.
   EXPECT_EQ(fromHex(peer.outputLines()[1]), "GET /form HTTP/1.1\r\nHost: loopback.test\r\nConnection: close\r\n\r\n");
   // The log above holds no onDisconnect, as the connection is still open. Closing it from this
   // side lets the peer finish.
   runScript("HttpA.disconnect();");
   ASSERT_TRUE(pumpUntil([&] { return peer.ended(); }, {}));
}

TEST_F(HttpPeerTest, FailedConnectReportsAndFreesTheRequest)
{
   runScript("new HTTPObject(HttpA); HttpA.get(\"nowhere.test:80\", \"/\");");
   ASSERT_TRUE(waitForLog("HttpA:onDNSFailed;"));
   // The same object is used again after the failed lookup. Nothing listens on the free port, so
   // this time the connect itself fails.
   runScript("HttpA.get(\"127.0.0.1:" + std::to_string(freeLoopbackPort()) + "\", \"/\");");
   ASSERT_TRUE(waitForLog("HttpA:onConnectFailed;"));
   EXPECT_EQ(log(), "HttpA:onDNSFailed;HttpA:onConnectFailed;");

   // The failed request is gone: a plain connect afterwards sends nothing of it, so the first
   // bytes the peer reads are the script's own.
   LoopbackListener listener;
   ASSERT_TRUE(listener.isOpen());
   runScript("HttpA.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("HttpA:onConnected;"));
   runScript("HttpA.send(\"mine\");");
   // The system completes the handshake before the listener accepts, so onConnected can be logged
   // before this call.
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));
   std::string received;
   // Bytes may arrive in several reads and are added up. A leftover request would begin with "GET
   // " and fail the comparison.
   ASSERT_TRUE(pumpUntil([&] { received += listener.readFromLast(); return received.size() >= 4; }, {}));
   EXPECT_EQ(received, "mine");
}

TEST_F(HttpPeerTest, LinesOfAFileServedByPython)
{
   TempDirectory folder;
   std::string file;
   for (int i = 0; i < 300; i++)
      file += "line " + std::to_string(i) + " " + std::string(size_t(i % 97), char('a' + i % 26)) + "\n";
   folder.writeFile("page.txt", file);
   const U16 port = freeLoopbackPort();
   BackgroundProgram server({python(), "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory",
                             folder.path().string()});
   // Trial connections show when the server has started listening.
   ASSERT_TRUE(pumpUntil([&] { return LoopbackClient(port).isOpen() || server.ended(); }, {}));
   // Replaces the fixture's onLine for HttpA; the other callbacks keep logging, so the wait for
   // onDisconnect still works. The handler puts back the newline that line splitting removed,
   // which lets the result be compared with the file.
   runScript("$httpLines = \"\"; $httpCount = 0;"
             "function HttpA::onLine(%this, %line) { $httpLines = $httpLines @ %line @ \"\\n\"; $httpCount++; }"
             "new HTTPObject(HttpA); HttpA.get(\"127.0.0.1:" + std::to_string(port) + "\", \"/page.txt\");");
   ASSERT_TRUE(waitForLog("HttpA:onDisconnect;"));
   EXPECT_EQ(Con::getVariable("$httpLines"), file);
   EXPECT_EQ(Con::getIntVariable("$httpCount"), 300);
}

TEST_F(HttpPeerTest, CurlReadsAScriptListenersAnswerUnchanged)
{
   if (access("/usr/bin/curl", X_OK) != 0)
      ZEMORA_MISSING_TOOL("curl is not installed");
   const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfrom a script\r\n";
   // The accepted connection ignores request lines until the blank one, then sends its answer in
   // three strings and deletes itself at once. Data already handed to send must still reach curl
   // after that.
   runScript("function HttpServer::onConnectRequest(%this, %address, %tag) { new TCPObject(HttpPeer, %tag); }"
             "function HttpPeer::onLine(%this, %line) {"
             "   if (%line !$= \"\") return;"
             "   %this.send(\"HTTP/1.0 200 OK\\r\\n\", \"Content-Type: text/plain\\r\\n\\r\\n\", \"from a script\\r\\n\");"
             "   %this.delete(); }");
   const U16 port = freeLoopbackPort();
   // The listener must be open before curl starts, or its connection would be refused.
   runScript("new TCPObject(HttpServer); HttpServer.listen(" + std::to_string(port) + ");");
   TempDirectory folder;
   // With -i curl writes the headers along with the body, so the file can be compared with the
   // full answer.
   BackgroundProgram curl({"curl", "-s", "-i", "-o", folder / "answer", "http://127.0.0.1:" + std::to_string(port) + "/x"});
   ASSERT_TRUE(pumpUntil([&] { return curl.ended(); }, [&] { game.pump(); }));
   EXPECT_EQ(TempDirectory::readFile(folder / "answer"), answer);
}

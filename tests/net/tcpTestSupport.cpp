/*
 * Lets the TCP tests run both ends of a connection in one thread, with helper programs as child
 * processes where a separate peer is needed. A test pumps the game in a loop, which moves socket
 * activity into TCPObject's handlers and on to script callbacks that append to `$tcpLog`. Between
 * pumps it polls the listener, whose sockets are non-blocking so that neither side can stall the
 * other. A child program reports through a file in its own folder, which the test reads while the
 * child runs.
 */
#include "tcpTestSupport.h"

#include "host/socket.h"
#include "net/tcpObject.h"
#include "platform/platformNet.h"
#include "support/simTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace TcpTestSupport
{
   void DispatchingGame::processConnectedAcceptEvent(ConnectedAcceptEvent* event) { TCPObject::onAcceptEvent(event); }
   void DispatchingGame::processConnectedReceiveEvent(ConnectedReceiveEvent* event) { TCPObject::onReceiveEvent(event); }
   void DispatchingGame::processConnectedNotifyEvent(ConnectedNotifyEvent* event) { TCPObject::onNotifyEvent(event); }

   // The socket layer goes first, so that events it posts are dispatched in the same call.
   void DispatchingGame::pump()
   {
      Net::process();
      processEvents();
   }

   // Answers a single name and leaves `octets` untouched for others, whose look-ups end in
   // "onDNSFailed".
   bool testResolver(const char* name, U8 octets[4])
   {
      if (std::strcmp(name, "loopback.test") != 0)
         return false;
      const U8 loopback[4] = {127, 0, 0, 1};
      std::memcpy(octets, loopback, 4);
      return true;
   }

   // For "TcpA", a connection appends "TcpA:onConnected;" and a line "hi" appends
   // "TcpA:onLine:hi;". Entries accumulate until the test empties `$tcpLog`.
   void defineLoggingCallbacks(const std::string& name)
   {
      std::string script;
      for (const char* callback : {"onDNSResolved", "onDNSFailed", "onConnected", "onConnectFailed", "onDisconnect"})
         script += "function " + name + "::" + callback + "(%this) { $tcpLog = $tcpLog @ \"" + name + ":" + callback +
                   ";\"; }";
      script += "function " + name + "::onLine(%this, %line) { $tcpLog = $tcpLog @ \"" + name +
                ":onLine:\" @ %line @ \";\"; }";
      runScript(script);
   }

   LoopbackListener::LoopbackListener()
   {
      // Port 0 lets the system pick a free port, which can be read back only after the bind.
      const U8 loopback[4] = {127, 0, 0, 1};
      mSocket = Host::openStreamSocket();
      if (mSocket < 0)
         return;
      if (!Host::bindSocket(mSocket, loopback, 0) || !Host::listenSocket(mSocket, 8) ||
          !Host::setSocketBlocking(mSocket, false))
      {
         Host::closeSocket(mSocket);
         // Keeps the destructor from closing the same descriptor again.
         mSocket = -1;
         return;
      }
      mPort = Host::localPort(mSocket);
   }

   LoopbackListener::~LoopbackListener()
   {
      for (S32 socket : mAccepted)
         Host::closeSocket(socket);
      if (mSocket >= 0)
         Host::closeSocket(mSocket);
   }

   bool LoopbackListener::acceptOne()
   {
      Host::Ipv4Endpoint peer;
      const S32 accepted = Host::acceptConnection(mSocket, peer);
      if (accepted < 0)
         return false;
      // The reading loops below end on "would block"; a blocking socket would hang them.
      Host::setSocketBlocking(accepted, false);
      mAccepted.push_back(accepted);
      return true;
   }

   // Reads and discards what is waiting, so those bytes are lost to `readFromLast`. An error
   // counts as closed, just as an orderly end does.
   bool LoopbackListener::lastPeerClosed()
   {
      if (mAccepted.empty())
         return false;
      char buffer[256];
      for (;;)
      {
         const S32 count = Host::receiveBytes(mAccepted.back(), buffer, sizeof(buffer));
         if (count == Host::SocketWouldBlock)
            return false;
         if (count <= 0)
            return true;
      }
   }

   // Makes one attempt: a partial send returns false, though the part taken is already on its way.
   bool LoopbackListener::sendToLast(const std::string& bytes)
   {
      return !mAccepted.empty() &&
             Host::sendBytes(mAccepted.back(), bytes.data(), U32(bytes.size())) == S32(bytes.size());
   }

   // An empty result means nothing waiting, a closed peer or no connection at all.
   std::string LoopbackListener::readFromLast()
   {
      std::string bytes;
      char buffer[256];
      S32 count;
      while (!mAccepted.empty() && (count = Host::receiveBytes(mAccepted.back(), buffer, sizeof(buffer))) > 0)
         bytes.append(buffer, size_t(count));
      return bytes;
   }

   void LoopbackListener::closeLast()
   {
      if (mAccepted.empty())
         return;
      Host::closeSocket(mAccepted.back());
      // The connection accepted before this one becomes the last.
      mAccepted.pop_back();
   }

   BackgroundProgram::BackgroundProgram(const std::vector<std::string>& command, const std::string& directory)
   {
      const std::string outputFile = mFolder / "output";
      std::vector<char*> argv;
      for (const std::string& word : command)
         argv.push_back(const_cast<char*>(word.c_str()));
      // execvp needs the null at the end; the other pointers borrow from `command`.
      argv.push_back(nullptr);
      mPid = fork();
      if (mPid == 0)
      {
         const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         const int nothing = open("/dev/null", O_RDWR);
         if (out >= 0)
            dup2(out, 1);
         if (nothing >= 0)
         {
            dup2(nothing, 0);
            dup2(nothing, 2);
         }
         // `_exit` leaves the test's exit handlers and copied output buffers alone. Status 126
         // means the directory failed, 127 the program.
         if (chdir(directory.c_str()) != 0)
            _exit(126);
         execvp(argv[0], argv.data());
         _exit(127);
      }
   }

   BackgroundProgram::~BackgroundProgram()
   {
      if (mPid > 0 && !ended())
      {
         kill(mPid, SIGKILL);
         waitpid(mPid, nullptr, 0);
      }
   }

   // A child can be reaped only once, so its status is kept for later calls. Death by a signal
   // gives -1; `status` means something only once the child has ended.
   bool BackgroundProgram::ended(int* status)
   {
      if (mPid <= 0)
         return true;
      if (!mReaped)
      {
         int result = 0;
         if (waitpid(mPid, &result, WNOHANG) == mPid)
         {
            mReaped = true;
            mStatus = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
         }
      }
      if (status)
         *status = mStatus;
      return mReaped;
   }

   std::string BackgroundProgram::output() const { return TempDirectory::readFile(mFolder / "output"); }

   // An unfinished last line is left out: "80\n12" gives only "80", so a half-written number is
   // never read.
   std::vector<std::string> BackgroundProgram::outputLines() const
   {
      std::vector<std::string> lines;
      const std::string text = output();
      size_t start = 0;
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
         lines.push_back(text.substr(start, end - start));
      return lines;
   }

   std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

   // The program prints its port, then the request in hex, flushing each because output to a file
   // is buffered. The response travels as hex since an argument cannot hold a zero byte. With
   // "keep" it holds the connection until the client closes.
   std::vector<std::string> responderCommand(const std::string& response, bool keepOpen)
   {
      static const char* const Program = R"(
import binascii, socket, sys
response = binascii.unhexlify(sys.argv[1])
keep_open = sys.argv[2] == "keep"
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
client, _ = server.accept()
request = b""
while b"\r\n\r\n" not in request:
    data = client.recv(4096)
    if not data:
        break
    request += data
print(binascii.hexlify(request).decode(), flush=True)
client.sendall(response)
if keep_open:
    while client.recv(4096):
        pass
client.close()
)";
      return {python(), "-c", Program, toHex(response), keepOpen ? "keep" : "close"};
   }

   std::string toHex(const std::string& bytes)
   {
      static const char digits[] = "0123456789abcdef";
      std::string hex;
      // Unsigned, so that byte 0xAF indexes 10 and 15, giving "af", and never a negative place.
      for (unsigned char c : bytes)
      {
         hex += digits[c >> 4];
         hex += digits[c & 15];
      }
      return hex;
   }

   std::string fromHex(const std::string& hex)
   {
      std::string bytes;
      // An odd last digit is dropped: "4a6" gives the one byte 0x4a.
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
         bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
      return bytes;
   }
}

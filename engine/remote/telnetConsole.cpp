/*
 * Serves a remote console over TCP from the main loop. Each process pass accepts a waiting
 * connection, then times out, holds back or reads each client, and hands the bytes to handleInput,
 * which builds lines, checks passwords and posts full-access lines to the game as console events.
 * Console output travels the other way, through outputListener to the logged-in clients. Closing a
 * client marks its socket invalid but leaves its record in the list until the end of process, so a
 * walk over the list survives a disconnect in the middle.
 */
#include "remote/telnetConsole.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "platform/gameInterface.h"
#include "platform/platformTime.h"

#include <cstring>

// The output listener is a static function and reaches the object through this pointer.
TelnetConsole* TelConsole = nullptr;

namespace
{
   const char Banner[] = "Zemora Telnet Remote Console\r\n\r\nEnter Password:";
   const char RetryText[] = "Nope... try agian.\r\nEnter Password:";
   const char GoodbyeText[] = "Too many tries... cya.";
   const char ReadOnlyText[] = "Connected.\r\n";
   const char TooManyText[] = "Too many connections; try again later.\r\n";
   const char TimedOutText[] = "\r\nNo password in time... cya.\r\n";

   /// For connections that are no client yet (one refused for want of room).
   void sendText(NetSocket socket, const char* text, size_t length)
   {
      Net::send(socket, reinterpret_cast<const U8*>(text), S32(length));
   }
}

CONSOLE_FUNCTION(telnetSetParameters, void, 4, 5,
                 "(int port, string consolePass, string listenPass)Initialize and open the telnet console.\n\n"
                 "@param port Port to listen on for console connections (0 will shut down listening).\n"
                 "@param consolePass Password for full access to the console (empty: no full access).\n"
                 "@param listenPass Password for read-only access to the console (empty: no read-only access).\n"
                 "@param echo Optional parameter: when true, characters are echoed back to the client; "
                 "off by default.")
{
   if (TelConsole)
      TelConsole->setTelnetParameters(Str::toInt(argv[1]), argv[2], argv[3], argc == 5 && Str::toBool(argv[4]));
}

TelnetConsole::TelnetConsole() { Con::addOutputListener(&outputListener); }

// The listener is removed first, so no print can walk the client list while it is being freed.
TelnetConsole::~TelnetConsole()
{
   Con::removeOutputListener(&outputListener);
   if (mAcceptSocket != InvalidSocket)
      Net::closeSocket(mAcceptSocket);
   while (TelnetClient* client = mClientList)
   {
      // The list head moves on before the record is deleted.
      mClientList = client->nextClient;
      if (client->socket != InvalidSocket)
         Net::closeSocket(client->socket);
      delete client;
   }
}

void TelnetConsole::create()
{
   if (!TelConsole)
      TelConsole = new TelnetConsole;
}

void TelnetConsole::destroy()
{
   delete TelConsole;
   TelConsole = nullptr;
}

void TelnetConsole::setTelnetParameters(S32 port, const char* consolePassword, const char* listenPassword,
                                        bool remoteEcho)
{
   // Passwords are always replaced: a script that changes them on a running port expects the old
   // ones to stop working.
   mTelnetPassword = consolePassword;
   mListenPassword = listenPassword;
   if (port == mAcceptPort)
      return;

   mRemoteEchoEnabled = remoteEcho;
   // Holds the requested port even when listening on it failed; isListening tells whether a
   // listener exists.
   mAcceptPort = port;
   mAcceptSocket = RemoteLogin::reopenListener(mAcceptSocket, port, "TelnetConsole");
}

void TelnetConsole::outputListener(U32 level, const char* text)
{
   // Prints of other threads are not sent: the client sockets belong to the main thread.
   if (!TelConsole || !Con::isMainThread())
      return;
   // The text goes with its terminating zero byte, as clients of this console have always seen it.
   const size_t length = std::strlen(text) + 1;
   // sendToClient may close a client here but doesn't unlink it, so nextClient stays valid.
   for (TelnetClient* client = TelConsole->mClientList; client; client = client->nextClient)
   {
      if (client->socket == InvalidSocket)
         continue;
      // Clients still at the password stage see none of the console's output.
      if (client->state == FullAccessConnected || client->state == ReadOnlyConnected)
      {
         TelConsole->sendToClient(client, text, length);
         TelConsole->sendToClient(client, "\r\n", 2);
      }
   }
}

void TelnetConsole::sendToClient(TelnetClient* client, const char* text, size_t length)
{
   if (client->socket == InvalidSocket)
      return;
   // Other failures are a connection that is going: the next read finds it closed.
   if (Net::send(client->socket, reinterpret_cast<const U8*>(text), S32(length)) != Net::WouldBlock)
      return;
   // WouldBlock means the client's send queue has no room left. What is queued is thrown away, as
   // the client isn't reading it.
   Net::closeSocketDiscardingQueue(client->socket);
   client->socket = InvalidSocket;
   mSlowClientsDisconnected.push_back(client->address);
}

void TelnetConsole::sendPrompt(TelnetClient* client)
{
   const char* prompt = Con::getVariable("$Con::Prompt");
   sendToClient(client, prompt, std::strlen(prompt));
}

U32 TelnetConsole::getClientCount() const
{
   U32 count = 0;
   // Records closed earlier in the pass may still be in the list; they don't count towards
   // MaxClients.
   for (const TelnetClient* client = mClientList; client; client = client->nextClient)
      if (client->socket != InvalidSocket)
         count++;
   return count;
}

void TelnetConsole::acceptClient()
{
   NetAddress address;
   NetSocket socket = Net::accept(mAcceptSocket, &address);
   if (socket == InvalidSocket)
      return;
   // The refused connection gets no client record, so its text goes straight to the socket.
   if (getClientCount() >= MaxClients)
   {
      // Every client holds a descriptor; past the cap they would starve the game's own files.
      sendText(socket, TooManyText, sizeof(TooManyText) - 1);
      Net::closeSocket(socket);
      Con::warn("TelnetConsole - refused a connection from %i.%i.%i.%i: %u clients already.", address.netNum[0],
                address.netNum[1], address.netNum[2], address.netNum[3], MaxClients);
      return;
   }
   Con::print("Telnet connection from %i.%i.%i.%i", address.netNum[0], address.netNum[1], address.netNum[2],
              address.netNum[3]);
   TelnetClient* client = new TelnetClient;
   client->socket = socket;
   client->curLine[0] = 0;
   client->curPos = 0;
   client->state = PasswordTryOne;
   client->address = address;
   client->connectedMs = Platform::getRealMilliseconds();
   Net::setBlocking(socket, false);
   // A console answers in many small writes (the echo, each printed line, the prompt); held back
   // for the client's acknowledgements they would reach it tens of milliseconds late.
   Net::setNoDelay(socket, true);
   Net::setSendQueueLimit(socket, RemoteLogin::ClientSendQueueLimit);
   // New clients go to the head of the list, so process already visits this one in the same pass.
   client->nextClient = mClientList;
   mClientList = client;
   sendToClient(client, Banner, sizeof(Banner));  // with its zero byte
}

// Bytes collect in curLine across calls until a line feed ends the line, which is then a command,
// a password attempt or, for a read-only client, nothing. The echo gathers in reply so that it
// goes out in few sends.
bool TelnetConsole::handleInput(TelnetClient* client, const U8* bytes, size_t count)
{
   std::string reply;
   for (size_t i = 0; i < count; i++)
   {
      // Dropped while its input was handled (its output fell behind): the rest is not run.
      if (client->socket == InvalidSocket)
         return false;
      const U8 byte = bytes[i];
      // Ignoring carriage returns makes CR LF and a bare LF end a line alike.
      if (byte == '\r')
         continue;
      if (byte == '\n')
      {
         reply += "\r\n";
         // curPos never passes LineBufferSize - 1, so the terminator fits even after a full line.
         client->curLine[client->curPos] = 0;
         client->curPos = 0;
         if (client->state == FullAccessConnected)
         {
            // The line break goes out before the command is posted and the next prompt is sent,
            // which keeps the client's screen in order.
            sendToClient(client, reply);
            reply.clear();
            const size_t length = std::strlen(client->curLine);
            std::memcpy(mPostEvent.data, client->curLine, length + 1);
            // The size covers the event header, the text and its zero byte: "quit" adds 4 + 1 to
            // sizeof(PlatformEvent).
            mPostEvent.size = U16(length + sizeof(PlatformEvent) + 1);
            if (Game)
               Game->postEvent(mPostEvent);
            sendPrompt(client);
         }
         else if (client->state == ReadOnlyConnected)
         {
            sendToClient(client, reply);
            reply.clear();
         }
         else
         {
            // Counted before the check, so wrong passwords lead from 0 to 1, 1 to 2, and 2 to 3,
            // which is DisconnectThisDude. A right one overwrites the state below.
            client->state++;
            // The full-access password is tried first and wins when both passwords are the same.
            if (RemoteLogin::passwordMatches(mTelnetPassword, client->curLine))
            {
               mThrottle.recordSuccess(client->address);
               sendToClient(client, reply);
               sendPrompt(client);
               client->state = FullAccessConnected;
               reply.clear();
            }
            else if (RemoteLogin::passwordMatches(mListenPassword, client->curLine))
            {
               mThrottle.recordSuccess(client->address);
               sendToClient(client, reply);
               sendToClient(client, ReadOnlyText, sizeof(ReadOnlyText) - 1);
               client->state = ReadOnlyConnected;
               reply.clear();
            }
            else
            {
               RemoteLogin::recordWrongPassword(mThrottle, client->address, "TelnetConsole");
               if (client->state == DisconnectThisDude)
               {
                  sendToClient(client, GoodbyeText, sizeof(GoodbyeText) - 1);
                  Net::closeSocket(client->socket);
                  client->socket = InvalidSocket;
                  return false;
               }
               sendToClient(client, RetryText, sizeof(RetryText) - 1);
               // The rest of what arrived waits until the address may try again.
               client->pending.assign(reinterpret_cast<const char*>(bytes + i + 1), count - i - 1);
               // For "bad\ngood\n" the loop stops at index 3 and pending holds "good\n". Going on
               // would let one packet carry several guesses without any wait.
               break;
            }
         }
      }
      else if (byte == 8)
      {
         if (client->curPos > 0)
         {
            // The echoed sequence steps back, blanks the character and steps back again; on an
            // empty line nothing happens.
            client->curPos--;
            if (client->state == FullAccessConnected)
               reply += "\b \b";
         }
      }
      else
      {
         // Characters beyond 511 are dropped without an echo, and the line still ends at its line
         // feed.
         if (client->curPos < LineBufferSize - 1)
         {
            client->curLine[client->curPos++] = char(byte);
            // Limiting the echo to full access keeps a password from being sent back while it is
            // typed.
            if (client->state == FullAccessConnected)
               reply += char(byte);
         }
      }
   }
   // Echoes a line still being typed; completed command lines have already emptied reply.
   if (mRemoteEchoEnabled && !reply.empty())
      sendToClient(client, reply);
   return client->socket != InvalidSocket;
}

void TelnetConsole::appendWakeSockets(std::vector<Net::WakeSocket>& sockets) const
{
   if (mAcceptSocket != InvalidSocket)
      sockets.push_back(Net::WakeSocket{mAcceptSocket, false});
   const U32 now = Platform::getRealMilliseconds();
   for (const TelnetClient* client = mClientList; client; client = client->nextClient)
   {
      if (client->socket == InvalidSocket)
         continue;
      // A held-back client's bytes stay unread until its address may try again; waking for them
      // would only spin the loop until then.
      if (client->state < DisconnectThisDude && mThrottle.waitFor(client->address, now) > 0)
         continue;
      sockets.push_back(Net::WakeSocket{client->socket, false});
   }
}

void TelnetConsole::process()
{
   if (mAcceptSocket != InvalidSocket)
      acceptClient();

   // Read after acceptClient, because a time earlier than a new client's connectedMs would give a
   // huge unsigned difference and time it out at once.
   const U32 now = Platform::getRealMilliseconds();
   for (TelnetClient* client = mClientList; client; client = client->nextClient)
   {
      if (client->socket == InvalidSocket)
         continue;
      // The three password states are the ones below DisconnectThisDude.
      const bool loggingIn = client->state < DisconnectThisDude;
      if (loggingIn && RemoteLogin::loginTimedOut(client->connectedMs, now, mLoginTimeoutMs))
      {
         sendToClient(client, TimedOutText, sizeof(TimedOutText) - 1);
         Net::closeSocket(client->socket);
         client->socket = InvalidSocket;
         continue;
      }
      if (loggingIn && mThrottle.waitFor(client->address, now) > 0)
         continue;  // its bytes wait in the socket (or in pending) until the address may try again

      if (!client->pending.empty())
      {
         std::string input;
         // Swapped out because handleInput may assign a new remainder to pending while it still
         // reads these bytes.
         input.swap(client->pending);
         handleInput(client, reinterpret_cast<const U8*>(input.data()), input.size());
         // Held-back bytes came first, so the socket isn't read until a later pass.
         continue;
      }

      U8 buffer[ReadSize];
      S32 count = 0;
      Net::Error error = Net::recv(client->socket, buffer, ReadSize, count);
      // A successful read of zero bytes means the peer has closed the connection.
      if ((error != Net::NoError && error != Net::WouldBlock) || (error == Net::NoError && count == 0))
      {
         Net::closeSocket(client->socket);
         client->socket = InvalidSocket;
         continue;
      }
      if (error == Net::WouldBlock || count <= 0)
         continue;
      handleInput(client, buffer, size_t(count));
   }

   // Apart from the destructor, this is where records are deleted. Walking by link lets the head
   // and later records be unlinked alike.
   for (TelnetClient** link = &mClientList; *link;)
   {
      TelnetClient* client = *link;
      if (client->socket == InvalidSocket)
      {
         *link = client->nextClient;
         delete client;
      }
      else
         link = &client->nextClient;
   }

   std::vector<NetAddress> disconnected;
   // Each note is itself a print that may disconnect another slow client and add to the member
   // list, so the loop runs over a separate one.
   disconnected.swap(mSlowClientsDisconnected);
   for (const NetAddress& address : disconnected)
      RemoteLogin::noteSlowClientDisconnected(address, "TelnetConsole");
}

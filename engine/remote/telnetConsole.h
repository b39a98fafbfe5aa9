#pragma once
// The telnet console: a remote user logs in over a plain TCP connection, sees everything the
// console prints and, with the full-access password, types script commands. One object made at
// start-up (TelnetConsole::create) and polled once per main-loop pass; it listens only after the
// script function telnetSetParameters gave it a port.

#include "remote/remoteLogin.h"
#include "platform/event.h"
#include "platform/platformNet.h"
#include "platform/types.h"

#include <string>
#include <vector>

class TelnetConsole
{
public:
   /// Connection states: 0-2 waiting for a password (the count of wrong ones so far).
   enum State
   {
      PasswordTryOne = 0,
      PasswordTryTwo,
      PasswordTryThree,
      DisconnectThisDude,
      FullAccessConnected,
      ReadOnlyConnected,
   };
   static constexpr S32 LineBufferSize = 512;
   static constexpr S32 ReadSize = 256;
   /// Most connections held at once; a newer one is told so and closed.
   static constexpr U32 MaxClients = 32;

   static void create();
   static void destroy();

   /// Port 0 or -1 stops listening. The same port again keeps the listener and the echo flag but
   /// takes the new passwords. An empty password turns its access level off.
   void setTelnetParameters(S32 port, const char* consolePassword, const char* listenPassword, bool remoteEcho);
   void process();
   /// Adds the sockets whose input the next process reads: the listener and the clients, except
   /// those whose address must wait before it may try a password again.
   void appendWakeSockets(std::vector<Net::WakeSocket>& sockets) const;

   bool isListening() const { return mAcceptSocket != InvalidSocket; }
   S32 getPort() const { return mAcceptPort; }
   /// How long a connection may take to log in (RemoteLogin::DefaultLoginTimeoutMs unless set).
   void setLoginTimeout(U32 milliseconds) { mLoginTimeoutMs = milliseconds; }
   U32 getClientCount() const;

private:
   struct TelnetClient
   {
      NetSocket socket;
      char curLine[LineBufferSize];
      S32 curPos;
      S32 state;
      NetAddress address;
      U32 connectedMs;      ///< when it was accepted, for the login time-out
      std::string pending;  ///< received bytes held back while the address waits to try again
      TelnetClient* nextClient;
   };

   TelnetConsole();
   ~TelnetConsole();

   void acceptClient();
   /// Handles received bytes; false once the connection is closed.
   bool handleInput(TelnetClient* client, const U8* bytes, size_t count);
   /// Sends to a client without waiting for it. A client whose unread output passed its bound
   /// is disconnected on the spot (its record goes at the end of the pass) and noted then.
   void sendToClient(TelnetClient* client, const char* text, size_t length);
   void sendToClient(TelnetClient* client, const std::string& text) { sendToClient(client, text.data(), text.size()); }
   void sendPrompt(TelnetClient* client);
   static void outputListener(U32 level, const char* text);

   NetSocket mAcceptSocket = InvalidSocket;
   S32 mAcceptPort = -1;
   bool mRemoteEchoEnabled = false;
   std::string mTelnetPassword;
   std::string mListenPassword;
   ConsoleEvent mPostEvent;
   TelnetClient* mClientList = nullptr;
   LoginThrottle mThrottle;
   /// Clients disconnected for falling behind, to be noted at the end of the pass: a print from
   /// inside the output listener would run the listener again.
   std::vector<NetAddress> mSlowClientsDisconnected;
   U32 mLoginTimeoutMs = RemoteLogin::DefaultLoginTimeoutMs;
};

/// The one telnet console, null outside start-up and shutdown.
extern TelnetConsole* TelConsole;

#pragma once
// GameConnection: the connection class games use on both ends. It adds the game's own checks to
// the handshake (the game's name, the protocol version, the join password, the connect
// arguments), lets the server's script accept or refuse each client ("onConnectRequest"), and
// tells script of every turn in a connection's life. The client keeps one process-wide server
// connection: the one that opened last.

#include "net/netConnection.h"

#include <string>

class GameConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   enum : U32
   {
      CurrentProtocolVersion = 12,
      MinRequiredProtocolVersion = 12,
      MaxConnectArgs = 16,
      DisconnectReasonSize = 256,
   };
   /// The game a connect request must name, compared with case.
   static const char* const GameString;

   GameConnection();
   ~GameConnection() override;
   DECLARE_CONOBJECT(GameConnection);

   void onRemove() override;

   /// The password this client sends with its request (a copy is kept).
   void setJoinPassword(const char* password);
   const char* getJoinPassword() const { return mJoinPassword.c_str(); }
   /// Copies of the arguments, at most 16 of them.
   void setConnectArgs(U32 count, const char** arguments);
   U32 getConnectArgCount() const { return mConnectArgCount; }
   const char* getConnectArg(U32 index) const { return index < mConnectArgCount ? mConnectArgs[index].c_str() : ""; }
   /// Sent with the disconnect packet and handed to "onDrop"; at most 255 characters kept.
   void setDisconnectReason(const char* reason);
   const char* getDisconnectReason() const { return mDisconnectReason; }
   U32 getProtocolVersion() const { return mProtocolVersion; }

   /// The client-side connection that opened last, or null once it is gone.
   static GameConnection* getServerConnection();
   /// Binds $Pref::Net::LagThreshold (game start-up).
   static void bindVariables();

   // ---- NetConnection ---------------------------------------------------------------------------
   bool allowsRemoteCreate() const override { return true; }
   void onTimedOut() override;
   void onConnectTimedOut() override;
   void onDisconnected(const char* reason) override;
   void onRejected(const char* reason) override;
   void onEstablished(bool isInitiator) override;
   void onStartupError(const char* text) override;
   void writeConnectRequestBody(BitStream* stream) override;
   bool readConnectRequestBody(BitStream* stream, const char** errorText) override;
   void writeAcceptBody(BitStream* stream) override;
   bool readAcceptBody(BitStream* stream, const char** errorText) override;

protected:
   void readPacketContents(BitStream* stream) override;
   void writePacketContents(BitStream* stream, PacketRecord* record) override;
   void onProtocolError(const char* text) override;

private:
   /// Calls a script method of this connection with the connect arguments after the fixed ones.
   const char* callWithConnectArgs(const char* method, const char* firstArgument);

   char mDisconnectReason[DisconnectReasonSize] = "";
   char mRejectReason[DisconnectReasonSize] = "";
   U32 mConnectArgCount = 0;
   std::string mConnectArgs[MaxConnectArgs];
   std::string mJoinPassword;
   U32 mProtocolVersion = 0;
};

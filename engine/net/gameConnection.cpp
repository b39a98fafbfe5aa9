/*
 * Adds the game's own fields to the connect request and the accept reply, and turns what becomes
 * of a connection into script calls. The connecting side writes its fields in a fixed order; the
 * answering side reads them in that order, refuses at the first one that does not fit, and leaves
 * the last word to the script's onConnectRequest. Both ends keep the connect arguments through
 * setConnectArgs, so the answering side can pass them to onConnectRequest and again to onConnect.
 * The disconnect reason is used when the object is removed, so it has to be stored before the
 * object is deleted.
 */
#include "net/gameConnection.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringFunctions.h"
#include "net/netInterface.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(GameConnection);

namespace
{
   // Peers may have game connections made by naming the class in a connect request.
   [[maybe_unused]] const bool gRemoteCreation = (NetConnection::allowRemoteCreation(GameConnection::getTypeClassRep()), true);

   // Watched, so it reads null by itself once the connection is deleted; nothing here has to clear
   // it.
   WatchedObjectPtr<GameConnection> gServerConnection;
   S32 gLagThreshold = 0;
}

const char* const GameConnection::GameString = "Zemoracore Demo";

GameConnection::GameConnection() = default;

GameConnection::~GameConnection() = default;

GameConnection* GameConnection::getServerConnection()
{
   return gServerConnection.get();
}

void GameConnection::bindVariables()
{
   Con::bindVariable("$Pref::Net::LagThreshold", TypeS32, &gLagThreshold);
}

void GameConnection::setJoinPassword(const char* password)
{
   mJoinPassword = password ? password : "";
}

void GameConnection::setConnectArgs(U32 count, const char** arguments)
{
   if (count > MaxConnectArgs)
      count = MaxConnectArgs;
   for (U32 i = 0; i < count; i++)
      mConnectArgs[i] = arguments[i] ? arguments[i] : "";
   // Slots past the new count are emptied, so a shorter list leaves no text behind from an
   // earlier, longer one.
   for (U32 i = count; i < MaxConnectArgs; i++)
      mConnectArgs[i].clear();
   mConnectArgCount = count;
}

void GameConnection::setDisconnectReason(const char* reason)
{
   std::snprintf(mDisconnectReason, sizeof(mDisconnectReason), "%s", reason ? reason : "");
}

// The script gets the method name, the object, the optional first argument and then the stored
// connect arguments: an address and two connect arguments make an argc of 5. The result is
// whatever the script returned and may be null, which the caller has to allow for.
const char* GameConnection::callWithConnectArgs(const char* method, const char* firstArgument)
{
   std::vector<const char*> argv;
   argv.push_back(method);
   argv.push_back(""); // replaced by the object's id
   if (firstArgument)
      argv.push_back(firstArgument);
   for (U32 i = 0; i < mConnectArgCount; i++)
      argv.push_back(mConnectArgs[i].c_str());
   return Con::execute(this, S32(argv.size()), argv.data());
}

// ---- the handshake -------------------------------------------------------------------------------

void GameConnection::writeConnectRequestBody(BitStream* stream)
{
   // The order of these writes is the wire format: readConnectRequestBody takes the same fields in
   // the same order, the parent's first.
   Parent::writeConnectRequestBody(stream);
   stream->writeString(GameString);
   stream->write(U32(CurrentProtocolVersion));
   stream->write(U32(MinRequiredProtocolVersion));
   stream->writeString(mJoinPassword.c_str());
   stream->write(mConnectArgCount);
   for (U32 i = 0; i < mConnectArgCount; i++)
      stream->writeString(mConnectArgs[i].c_str());
}

bool GameConnection::readConnectRequestBody(BitStream* stream, const char** errorText)
{
   if (!Parent::readConnectRequestBody(stream, errorText))
      return false;
   // A request cut short gets no answer (the reason stays empty).
   *errorText = "";

   char gameString[256];
   stream->readString(gameString);
   if (!stream->isValid())
      return false;
   if (std::strcmp(gameString, GameString) != 0)
   {
      *errorText = "CHR_GAME";
      return false;
   }

   U32 currentProtocol = 0;
   U32 minProtocol = 0;
   char password[256];
   stream->read(&currentProtocol);
   stream->read(&minProtocol);
   stream->readString(password);
   if (!stream->isValid())
      return false;
   // The two checks ask whether the version ranges of both ends meet. With both constants at 12, a
   // peer at version 11 is refused as too old and one that needs at least 13 as too new, while a
   // peer at 13 that still accepts 12 passes.
   if (currentProtocol < MinRequiredProtocolVersion)
   {
      *errorText = "CHR_PROTOCOL_LESS";
      return false;
   }
   if (minProtocol > CurrentProtocolVersion)
   {
      *errorText = "CHR_PROTOCOL_GREATER";
      return false;
   }
   mProtocolVersion = CurrentProtocolVersion;

   // Read from the console for each request, so a changed password counts from the next one. An
   // empty server password lets in a client whatever password it sent.
   const char* serverPassword = Con::getVariable("$Pref::Server::Password");
   if (serverPassword[0] && std::strcmp(serverPassword, password) != 0)
   {
      *errorText = "CHR_PASSWORD";
      return false;
   }

   U32 argumentCount = 0;
   stream->read(&argumentCount);
   if (!stream->isValid())
      return false;
   // The count comes from the peer and drives the loop below, so it must be held to the size of
   // the arrays before anything is read into them.
   if (argumentCount > MaxConnectArgs)
   {
      *errorText = "CR_INVALID_ARGS";
      return false;
   }
   char arguments[MaxConnectArgs][256];
   const char* argumentTexts[MaxConnectArgs];
   for (U32 i = 0; i < argumentCount; i++)
   {
      stream->readString(arguments[i]);
      argumentTexts[i] = arguments[i];
   }
   // Checked once after the loop: the arguments are stored only if the whole request could be
   // read.
   if (!stream->isValid())
      return false;
   // Must come before the script call, which takes its arguments from what is stored here.
   setConnectArgs(argumentCount, argumentTexts);

   char addressText[Net::AddressStringSize];
   getAddressText(addressText);
   // The script's answer lives in a buffer the next call reuses: keep it here.
   const char* answer = callWithConnectArgs("onConnectRequest", addressText);
   // An empty answer accepts the client and any other text refuses it. The copy is a member and
   // not a local because errorText still points at it after this method returns.
   std::snprintf(mRejectReason, sizeof(mRejectReason), "%s", answer ? answer : "");
   if (mRejectReason[0])
   {
      *errorText = mRejectReason;
      return false;
   }
   return true;
}

void GameConnection::writeAcceptBody(BitStream* stream)
{
   stream->write(U32(CurrentProtocolVersion));
}

bool GameConnection::readAcceptBody(BitStream* stream, const char** errorText)
{
   U32 protocol = 0;
   stream->read(&protocol);
   // Stricter than the range check on the request: the reply must name exactly this side's
   // version.
   if (!stream->isValid() || protocol != CurrentProtocolVersion)
   {
      *errorText = "CHR_PROTOCOL";
      return false;
   }
   mProtocolVersion = protocol;
   return true;
}

// ---- a connection's life -------------------------------------------------------------------------

void GameConnection::onEstablished(bool isInitiator)
{
   setSendingEvents(true);
   setTranslatesStrings(true);
   if (isInitiator)
   {
      setGhostTo();
      setTypeFlag(ConnectionToServer);
      // Stored before the callback, so script run by onConnectionAccepted already gets this
      // connection from getServerConnection.
      gServerConnection = this;
      Con::print("Connection established %d", S32(getId()));
      Con::executeArgs(this, 1, "onConnectionAccepted");
   }
   else
   {
      // Ghosting waits for activateGhosting.
      setGhostFrom();
      // The client joins the group before onConnect runs, so the script finds it there.
      Sim::getClientGroup()->addObject(this);
      callWithConnectArgs("onConnect", nullptr);
   }
}

void GameConnection::onTimedOut()
{
   if (isConnectionToServer())
   {
      Con::print("Connection to server timed out");
      Con::executeArgs(this, 1, "onConnectionTimedOut");
   }
   else
   {
      Con::print("Client %d timed out.", S32(getId()));
      // No callback on this side: the reason reaches script through onDrop when the object is
      // removed.
      setDisconnectReason("TimedOut");
   }
}

void GameConnection::onConnectTimedOut()
{
   Con::executeArgs(this, 1, "onConnectRequestTimedOut");
}

void GameConnection::onDisconnected(const char* reason)
{
   if (isConnectionToServer())
   {
      Con::print("Connection with server lost.");
      Con::executeArgs(this, 2, "onConnectionDropped", reason);
   }
   else
   {
      Con::print("Client %d disconnected.", S32(getId()));
      setDisconnectReason(reason);
   }
}

void GameConnection::onRejected(const char* reason)
{
   Con::executeArgs(this, 2, "onConnectRequestRejected", reason);
}

void GameConnection::onStartupError(const char* text)
{
   Con::executeArgs(this, 2, "onConnectRequestRejected", text);
}

void GameConnection::onProtocolError(const char* text)
{
   // The text handed in may be the shared last-error buffer, which another packet read during the
   // callback would empty, so a copy is used from here on.
   char error[256];
   std::snprintf(error, sizeof(error), "%s", text ? text : "");
   // The callback runs script, which may delete this connection itself.
   WatchedObjectPtr<GameConnection> self(this);
   if (isConnectionToServer())
   {
      Con::print("Connection error: %s.", error);
      Con::executeArgs(this, 2, "onConnectionError", error);
   }
   else
   {
      Con::print("Client %d packet error: %s.", S32(getId()), error);
      setDisconnectReason("Packet Error.");
   }
   // Either end gives the connection up after a protocol error, unless the callback has already
   // deleted it.
   if (GameConnection* alive = self.get())
      alive->deleteObject();
}

void GameConnection::onRemove()
{
   // The packet and the callback come before the parent's onRemove, which drops the packet
   // records, events and ghosts.
   if (isNetworkConnection())
      NetInterface::get().sendDisconnect(this, mDisconnectReason);
   if (!isConnectionToServer())
      Con::executeArgs(this, 2, "onDrop", mDisconnectReason);
   Parent::onRemove();
}

// ---- packets -------------------------------------------------------------------------------------

void GameConnection::readPacketContents(BitStream* stream)
{
   // Strings in one packet share prefixes through a buffer that starts empty for each packet.
   char stringBuffer[256] = "";
   // The buffer lives on this call's stack, so the stream must let go of it before returning.
   // After the parent's call only the stream is touched, since the events read may have deleted
   // this connection.
   stream->setStringBuffer(stringBuffer);
   stream->clearPacketState();
   Parent::readPacketContents(stream);
   stream->clearPacketState();
   stream->clearStringBuffer();
   stream->setStringBuffer(nullptr);
}

void GameConnection::writePacketContents(BitStream* stream, PacketRecord* record)
{
   char stringBuffer[256] = "";
   stream->setStringBuffer(stringBuffer);
   // Mirrors the reader: both ends must begin a packet with the same empty buffer, or a shared
   // prefix would be completed from different text.
   stream->clearPacketState();
   Parent::writePacketContents(stream, record);
   stream->clearPacketState();
   stream->clearStringBuffer();
   stream->setStringBuffer(nullptr);
}

// ---- script --------------------------------------------------------------------------------------

CONSOLE_METHOD(GameConnection, setJoinPassword, void, 3, 3, "( password )")
{
   object->setJoinPassword(argv[2]);
}

CONSOLE_METHOD(GameConnection, setConnectArgs, void, 3, 17, "( name [ , arg1 , ... , arg15 ] )")
{
   // The first two entries are the method and the object, so the texts start at argv[2]: an argc
   // of 5 passes three.
   object->setConnectArgs(U32(argc - 2), argv + 2);
}

CONSOLE_METHOD(GameConnection, delete, void, 2, 3, "( [ reason ] )")
{
   // Stored first because deleting the object leads to onRemove, which sends the reason and passes
   // it to onDrop.
   if (argc == 3)
      object->setDisconnectReason(argv[2]);
   object->deleteObject();
}

CONSOLE_METHOD(GameConnection, activateGhosting, void, 2, 2, "()")
{
   object->activateGhosting();
}

CONSOLE_METHOD(GameConnection, resetGhosting, void, 2, 2, "()")
{
   object->resetGhosting();
}

CONSOLE_METHOD(GameConnection, getServerConnection, S32, 2, 2, "()")
{
   if (GameConnection* connection = GameConnection::getServerConnection())
      return S32(connection->getId());
   Con::error("GameConnection::getServerConnection - no connection available.");
   return -1;
}

#include "net/remoteCommand.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/connectionStringTable.h"
#include "net/gameConnection.h"
#include "net/netConnection.h"
#include "sim/simManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

IMPLEMENT_CO_NETEVENT_V1(RemoteCommandEvent);

namespace
{
   constexpr char TagPrefix = 1;

   /// The table index of a tag text (the byte 1, then the index in decimal).
   U32 tagIndexOf(const char* text)
   {
      return U32(std::strtoul(text + 1, nullptr, 10));
   }

   /// True when text is exactly the decimal form of a number whose magnitude fits 31 bits (so
   /// not "+5", "007" or "-0").
   bool isPlainInteger(const char* text, S32* value)
   {
      if (!text[0])
         return false;
      char* end = nullptr;
      errno = 0;
      const long long parsed = std::strtoll(text, &end, 10);
      if (errno || *end || parsed < -0x7FFFFFFFLL || parsed > 0x7FFFFFFFLL)
         return false;
      char form[16];
      std::snprintf(form, sizeof(form), "%lld", parsed);
      if (std::strcmp(form, text) != 0)
         return false;
      *value = S32(parsed);
      return true;
   }
}

// ---- sending -------------------------------------------------------------------------------------

RemoteCommandEvent::RemoteCommandEvent(S32 argc, const char** argv, NetConnection* connection)
{
   if (argc > S32(MaxRemoteArgs))
      argc = S32(MaxRemoteArgs);
   mArgc = argc < 0 ? 0 : argc;
   ConnectionStringTable* table = connection ? connection->getStringTable() : nullptr;
   for (S32 i = 0; i < mArgc; i++)
   {
      if (argv[i][0] != TagPrefix)
      {
         mArgv[i] = argv[i];
         continue;
      }
      mTags[i] = NetStringHandle(tagIndexOf(argv[i]));
      const U32 index = table ? table->checkString(mTags[i]) : 0;
      char text[16];
      std::snprintf(text, sizeof(text), "%c%u", TagPrefix, index);
      mArgv[i] = text;
   }
}

void NetConnection::sendRemoteCommand(S32 argc, const char** argv)
{
   if (argc < 1 || argv[0][0] != TagPrefix)
   {
      Con::errorTyped(ConsoleLogEntry::Script, "Remote Command Error - command must be a tag.");
      return;
   }
   while (argc > 1 && !argv[argc - 1][0])
      argc--;

   RemoteCommandEvent* event = new RemoteCommandEvent(argc, argv, this);

   // An event larger than a packet can hold would never get through (and would hold back every
   // later ordered event): refuse it here, where the script can still hear of it.
   static U8 scratch[MaxEventBytes];
   BitStream measure(scratch, MaxEventBytes - 32);
   event->pack(this, &measure);
   if (!measure.isValid())
   {
      Con::errorTyped(ConsoleLogEntry::Script, "Remote Command Error - command too large to send.");
      delete event;
      return;
   }
   postNetEvent(event);
}

void RemoteCommandEvent::commandToServer(S32 argc, const char** argv)
{
   if (GameConnection* connection = GameConnection::getServerConnection())
      connection->sendRemoteCommand(argc - 1, argv + 1);
}

void RemoteCommandEvent::commandToClient(S32 argc, const char** argv)
{
   NetConnection* connection = dynamic_cast<NetConnection*>(Sim::findObject(argv[1]));
   if (connection)
      connection->sendRemoteCommand(argc - 2, argv + 2);
}

// ---- the wire ------------------------------------------------------------------------------------

void RemoteCommandEvent::packArgument(BitStream* stream, const char* text)
{
   if (!text[0])
   {
      stream->writeInt(EmptyArgument, 2);
      return;
   }
   if (text[0] == TagPrefix)
   {
      stream->writeInt(TagArgument, 2);
      stream->writeInt(S32(tagIndexOf(text)), ConnectionStringTable::EntryBitSize);
      return;
   }
   S32 value = 0;
   if (isPlainInteger(text, &value))
   {
      stream->writeInt(IntegerArgument, 2);
      const U32 magnitude = value < 0 ? U32(-S64(value)) : U32(value);
      stream->writeFlag(value < 0);
      if (stream->writeFlag(magnitude < 128))
         stream->writeInt(S32(magnitude), 7);
      else if (stream->writeFlag(magnitude < 32768))
         stream->writeInt(S32(magnitude), 15);
      else
         stream->writeInt(S32(magnitude), 31);
      return;
   }
   stream->writeInt(TextArgument, 2);
   stream->writeString(text);
}

void RemoteCommandEvent::unpackArgument(BitStream* stream, char* buffer)
{
   switch (U32(stream->readInt(2)))
   {
   case EmptyArgument:
      buffer[0] = 0;
      break;
   case TextArgument:
      stream->readString(buffer);
      break;
   case TagArgument:
      std::snprintf(buffer, ArgumentBufferSize, "%c%d", TagPrefix, stream->readInt(ConnectionStringTable::EntryBitSize));
      break;
   default:
   {
      const bool negative = stream->readFlag();
      S32 magnitude;
      if (stream->readFlag())
         magnitude = stream->readInt(7);
      else if (stream->readFlag())
         magnitude = stream->readInt(15);
      else
         magnitude = stream->readInt(31);
      std::snprintf(buffer, ArgumentBufferSize, negative ? "-%d" : "%d", magnitude);
      break;
   }
   }
}

void RemoteCommandEvent::pack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   stream->writeInt(mArgc, ArgCountBits);
   for (S32 i = 0; i < mArgc; i++)
      packArgument(stream, mArgv[i].c_str());
}

void RemoteCommandEvent::unpack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   const S32 argc = stream->readInt(ArgCountBits);
   // 5 bits could claim 31 arguments; no command has none.
   if (argc < 1 || argc > S32(MaxRemoteArgs))
   {
      NetConnection::setLastError("Invalid packet.");
      return;
   }
   static char buffer[ArgumentBufferSize];
   mArgc = argc;
   for (S32 i = 0; i < argc && stream->isValid(); i++)
   {
      unpackArgument(stream, buffer);
      mArgv[i] = buffer;
   }
}

// ---- the other end -------------------------------------------------------------------------------

void RemoteCommandEvent::process(NetConnection* connection)
{
   ConnectionStringTable* table = connection->getStringTable();
   const char* argv[MaxRemoteArgs];
   for (S32 i = 0; i < mArgc; i++)
      argv[i] = mArgv[i].c_str();

   // From the last argument back, so that a tag's placeholders take the arguments after it
   // already expanded.
   static char expanded[ArgumentBufferSize];
   static const NetStringHandle none;
   for (S32 i = mArgc - 1; i >= 0; i--)
   {
      if (mArgv[i][0] != TagPrefix)
         continue;
      const U32 remoteIndex = tagIndexOf(mArgv[i].c_str());
      const NetStringHandle& string = table ? table->lookupRemoteString(remoteIndex) : none;
      NetStringTable::expandString(string, expanded, sizeof(expanded), U32(mArgc - 1 - i), argv + i + 1);
      mArgv[i] = expanded;
      argv[i] = mArgv[i].c_str();
   }

   const char* blank = std::strchr(argv[0], ' ');
   std::string function = connection->isConnectionToServer() ? "clientCmd" : "serverCmd";
   function += blank ? blank + 1 : "";

   const char* callArgv[MaxRemoteArgs + 1];
   S32 callArgc = 0;
   callArgv[callArgc++] = function.c_str();
   char connectionId[16];
   if (!connection->isConnectionToServer())
   {
      std::snprintf(connectionId, sizeof(connectionId), "%d", S32(connection->getId()));
      callArgv[callArgc++] = connectionId;
   }
   for (S32 i = 1; i < mArgc; i++)
      callArgv[callArgc++] = argv[i];
   Con::executeFunction(callArgc, callArgv);
}

#pragma once
// Remote commands: a script on one end calls "serverCmd" + name (on the server) or "clientCmd" +
// name (on a client) on the other end, with its arguments. The command and any argument that is a
// tag travel as indices of the connection's string table; integers travel in as few bits as their
// size allows; everything else as text. Only global functions whose names begin with those two
// prefixes are ever called, found by name: nothing a peer sends is evaluated.

#include "net/netEvent.h"

#include <string>

class RemoteCommandEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum : U32
   {
      /// The command and 20 arguments.
      MaxRemoteArgs = 21,
      ArgCountBits = 5,
      /// Argument codes (2 bits).
      EmptyArgument = 0,
      TextArgument = 1,
      TagArgument = 2,
      IntegerArgument = 3,
      /// An argument unpacks into a buffer of this size; tag expansion stops one short of it.
      ArgumentBufferSize = 1024,
   };

   RemoteCommandEvent() = default;
   /// The texts of argv; tagged ones are entered in connection's string table (when it has one).
   RemoteCommandEvent(S32 argc, const char** argv, NetConnection* connection);
   DECLARE_CONOBJECT(RemoteCommandEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   S32 getArgumentCount() const { return mArgc; }
   const char* getArgument(S32 index) const { return index >= 0 && index < mArgc ? mArgv[index].c_str() : ""; }

   /// Writes one argument by its code.
   static void packArgument(BitStream* stream, const char* text);
   /// Reads one argument into buffer (ArgumentBufferSize bytes).
   static void unpackArgument(BitStream* stream, char* buffer);

   /// commandToServer: over the client's server connection; nothing without one.
   static void commandToServer(S32 argc, const char** argv);
   /// commandToClient: argv[1] names or numbers the connection; nothing when it is none.
   static void commandToClient(S32 argc, const char** argv);

private:
   S32 mArgc = 0;
   std::string mArgv[MaxRemoteArgs];
   NetStringHandle mTags[MaxRemoteArgs];
};

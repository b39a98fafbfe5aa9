#pragma once
// File download: a client whose ghost-always object cannot register because data files are
// missing asks the server for them over the connection. The client sends the names (at most 31 a
// request); the server answers each file with its size (connection message 5) and then chunks of
// at most 63 bytes, 32 in flight, one more each time the client confirms one; a file it will not
// or cannot send is an empty chunk, and a request it answers with nothing is message 4. The client
// keeps the bytes as they arrive, writes the file whole at the end (under a temporary name, then
// renamed) and asks for the next names. The connection's side of it is in NetConnection
// (fileDownload.cpp).
//
// Only data files of the game tree move: names are relative and stay inside the tree, scripts,
// compiled scripts and logs never move either way, and a server never serves the per-user folder.

#include "net/netEvent.h"

namespace FileTransfer
{
   enum : U32
   {
      /// Names in one request at most.
      MaxRequestNames = 31,
      ChunkSize = 63,
      /// Chunks the server keeps in flight.
      ChunkWindow = 32,
      NameBufferSize = 256,
   };

   /// Whether a file of that name may be sent or saved: relative (no leading '/' or '~', no drive
   /// letter), no backslash, no ".." component, at most 255 characters, and not a script, compiled
   /// script or log. Says nothing of where the name leads; the callers check that too.
   bool isTransferableName(const char* name);
}

/// Client to server: the names of the files to send, in order.
class FileDownloadRequestEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   FileDownloadRequestEvent() = default;
   /// The first 31 names at most.
   FileDownloadRequestEvent(U32 count, const char* const* names);
   DECLARE_CONOBJECT(FileDownloadRequestEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   U32 getNameCount() const { return mNameCount; }
   const char* getName(U32 index) const { return mNames[index]; }

private:
   U32 mNameCount = 0;
   char mNames[FileTransfer::MaxRequestNames][FileTransfer::NameBufferSize] = {};
};

/// Server to client: the next bytes of the file being sent (none: the file is not sent).
class FileChunkEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   FileChunkEvent() = default;
   FileChunkEvent(const U8* bytes, U32 length);
   DECLARE_CONOBJECT(FileChunkEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;
   /// Each chunk the client confirms lets the server send one more.
   void notifyDelivered(NetConnection* connection, bool arrived) override;

   U32 getLength() const { return mLength; }
   const U8* getBytes() const { return mData; }

private:
   U8 mData[FileTransfer::ChunkSize] = {};
   U32 mLength = 0;
};

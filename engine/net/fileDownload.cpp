#include "net/fileDownload.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resDictionary.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"
#include "platform/platformFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_CO_CLIENTEVENT_V1(FileDownloadRequestEvent);
IMPLEMENT_CO_SERVEREVENT_V1(FileChunkEvent);

namespace
{
   constexpr const char* InvalidFilePacket = "Invalid packet.";

   /// Scripts, compiled scripts and logs never move: a served script would hand out the server's
   /// code and saved preferences (its password among them), a saved one would run on the client.
   constexpr const char* RefusedExtensions[] = {".cs", ".gui", ".dso", ".edso", ".log"};

   bool hasRefusedExtension(const char* name)
   {
      const char* base = std::strrchr(name, '/');
      base = base ? base + 1 : name;
      const char* dot = std::strrchr(base, '.');
      if (!dot)
         return false;
      for (const char* extension : RefusedExtensions)
         if (Str::compareNoCase(dot, extension) == 0)
            return true;
      return false;
   }

   /// Whether the canonical directory lies at or under base (whole components).
   bool isUnder(const char* directory, const char* base)
   {
      if (!directory || !base || !base[0])
         return false;
      char canonical[1024];
      ResDictionary::makeCanonicalPath(base, canonical, sizeof(canonical));
      size_t length = std::strlen(canonical);
      while (length > 1 && canonical[length - 1] == '/')
         canonical[--length] = 0;
      if (std::strncmp(directory, canonical, length) != 0)
         return false;
      return directory[length] == 0 || directory[length] == '/' || canonical[length - 1] == '/';
   }

   bool neverUploadFiles()
   {
      return Con::getBoolVariable("$NetConnection::neverUploadFiles");
   }

   bool neverDownloadFiles()
   {
      return Con::getBoolVariable("$NetConnection::neverDownloadFiles");
   }

   /// A transfer step the peer took out of turn: counted and the packet refused.
   void refuseOutOfTurn()
   {
      NetPacketDrops::count(NetPacketDrops::FileTransferOutOfTurn);
      NetConnection::setLastError(InvalidFilePacket);
   }
}

bool FileTransfer::isTransferableName(const char* name)
{
   if (!name || !name[0])
      return false;
   const size_t length = std::strlen(name);
   if (length > BitStream::MaxStringLength)
      return false;
   if (name[0] == '/' || name[0] == '~' || std::strchr(name, '\\'))
      return false;
   if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
      return false;
   for (const char* component = name; component;)
   {
      const char* slash = std::strchr(component, '/');
      const size_t size = slash ? size_t(slash - component) : std::strlen(component);
      if (size == 2 && component[0] == '.' && component[1] == '.')
         return false;
      component = slash ? slash + 1 : nullptr;
   }
   return !hasRefusedExtension(name);
}

// ---- client ----------------------------------------------------------------------------------------

void NetConnection::startFileDownload(Vector<char*>& missingNames)
{
   for (char* name : mMissingFileList)
      delete[] name;
   mMissingFileList.clear();
   // Names come from objects the server sent: one that could lead outside the game tree or plant
   // a script is dropped here, as if downloads were refused.
   for (char* name : missingNames)
   {
      if (FileTransfer::isTransferableName(name) && ResourceManager::isWritablePath(name))
         mMissingFileList.push_back(name);
      else
      {
         NetPacketDrops::count(NetPacketDrops::FileNameRefused);
         delete[] name;
      }
   }
   missingNames.clear();
   mNumDownloadedFiles = 0;
   mRequestBatchLeft = 0;
   mDownloadState = DownloadIdle;
   mDownloadBuffer.resize(0);
   requestNextFiles();
}

void NetConnection::requestNextFiles()
{
   const bool refused = neverDownloadFiles();
   while (!mMissingFileList.empty() && (refused || ResourceManager::find(mMissingFileList[0])))
      dropFirstMissingFile();

   if (mMissingFileList.empty())
   {
      mDownloadState = DownloadIdle;
      mRequestBatchLeft = 0;
      onDownloadsFinished();
      return;
   }

   // The names go in batches of 31: each request repeats what is left of the batch (the server
   // sends the first it can), and the next batch is asked for once this one is done.
   if (mRequestBatchLeft == 0)
      mRequestBatchLeft = std::min<U32>(FileTransfer::MaxRequestNames, mMissingFileList.size());
   for (U32 i = 0; i < mRequestBatchLeft; i++)
      Con::print("Sending request for file %s", mMissingFileList[i]);
   mDownloadState = DownloadAwaitingFile;
   postNetEvent(new FileDownloadRequestEvent(mRequestBatchLeft, mMissingFileList.address()));
}

void NetConnection::dropFirstMissingFile()
{
   if (mMissingFileList.empty())
      return;
   delete[] mMissingFileList[0];
   mMissingFileList.erase(0U);
   if (mRequestBatchLeft > 0)
      mRequestBatchLeft--;
}

void NetConnection::onDownloadsFinished()
{
   // Loading of the ghost-always objects resumes where the missing files stopped it.
   loadNextGhostAlwaysObject(mNumDownloadedFiles > 0);
}

void NetConnection::onSendNextDownloadRequest()
{
   if (!isConnectionToServer() || mDownloadState != DownloadAwaitingFile)
   {
      refuseOutOfTurn();
      return;
   }
   // The server sends none of what is left of the request (it refuses uploads, or the names it
   // lacked were answered one by one already): those names are done with, or the same request
   // would go back and forth for ever.
   while (mRequestBatchLeft > 0 && !mMissingFileList.empty())
      dropFirstMissingFile();
   mRequestBatchLeft = 0;
   requestNextFiles();
}

void NetConnection::onFileDownloadSize(U32 size)
{
   if (!isConnectionToServer() || mDownloadState != DownloadAwaitingFile || mMissingFileList.empty())
   {
      refuseOutOfTurn();
      return;
   }
   // Nothing is allocated for the announced size: the bytes are kept as they arrive, so a size
   // that no data follows costs nothing.
   mDownloadBuffer.resize(0);
   mFileSize = size;
   mFileOffset = 0;
   mDownloadState = DownloadReceivingFile;
   if (size == 0)
      finishDownloadedFile();
}

void NetConnection::receiveChunk(const U8* bytes, U32 length)
{
   if (!isConnectionToServer() || mDownloadState == DownloadIdle || mMissingFileList.empty() ||
       (length > 0 && mDownloadState != DownloadReceivingFile))
   {
      refuseOutOfTurn();
      return;
   }
   if (length == 0)
   {
      // The server had no such file and goes on to the next name by itself.
      mDownloadBuffer.resize(0);
      mDownloadState = DownloadAwaitingFile;
      dropFirstMissingFile();
      return;
   }
   if (U64(mFileOffset) + length > mFileSize)
   {
      NetPacketDrops::count(NetPacketDrops::FileChunkOverrun);
      setLastError("Invalid file chunk from server.");
      return;
   }
   const U32 held = mDownloadBuffer.size();
   mDownloadBuffer.setSize(held + length);
   std::memcpy(mDownloadBuffer.address() + held, bytes, length);
   mFileOffset += length;

   if (mFileOffset < mFileSize)
   {
      // Script may delete this connection (and its list) in the callback: it gets copies.
      const std::string name = mMissingFileList[0];
      char offset[16], size[16];
      std::snprintf(offset, sizeof(offset), "%u", mFileOffset);
      std::snprintf(size, sizeof(size), "%u", mFileSize);
      Con::executeFunctionArgs(4, "onFileChunkReceived", name.c_str(), offset, size);
      return;
   }
   finishDownloadedFile();
}

void NetConnection::finishDownloadedFile()
{
   const std::string name = mMissingFileList[0];
   Con::print("Saving file %s.", name.c_str());
   // Written whole or not at all, so a file under the real name is always complete.
   bool saved = false;
   {
      WholeFileWriter stream;
      if (ResourceManager::openFileForSave(stream, name.c_str()))
         saved = (mDownloadBuffer.empty() || stream.write(mDownloadBuffer.size(), mDownloadBuffer.address())) &&
                 stream.commit();
   }
   mDownloadBuffer.resize(0);
   if (!saved)
   {
      mDownloadState = DownloadIdle;
      setLastError("Couldn't open file downloaded by server.");
      return;
   }
   dropFirstMissingFile();
   mNumDownloadedFiles++;
   requestNextFiles();
}

// ---- server ----------------------------------------------------------------------------------------

void NetConnection::onFileDownloadRequest(U32 count, const char* const* names)
{
   if (isConnectionToServer())
   {
      refuseOutOfTurn();
      return;
   }
   // One file at a time: a second request while one is being sent is ignored, so the open file is
   // neither leaked nor mixed with another.
   if (mUploadStream)
   {
      NetPacketDrops::count(NetPacketDrops::FileTransferOutOfTurn);
      return;
   }
   // Refused uploads answer the whole request with one message 4; one per name would each be
   // taken for the answer to a later request.
   if (!neverUploadFiles())
      for (U32 i = 0; i < count; i++)
         if (beginFileUpload(names[i]))
            return;
   beginFileUpload(nullptr);
}

bool NetConnection::beginFileUpload(const char* name)
{
   if (!name || neverUploadFiles())
   {
      sendConnectionMessage(SendNextDownloadRequest, 0, 0);
      return false;
   }
   // Only data files of the game tree go out; any other name is answered as a missing file.
   Stream* stream = nullptr;
   if (!FileTransfer::isTransferableName(name))
      NetPacketDrops::count(NetPacketDrops::FileNameRefused);
   else if (ResourceObject* object = ResourceManager::find(name))
   {
      const char* userData = Platform::getUserDataDirectory();
      if (!isUnder(object->path, Platform::getMainScriptDir()) || isUnder(object->path, userData))
         NetPacketDrops::count(NetPacketDrops::FileNameRefused);
      else
         stream = ResourceManager::openStream(object);
   }
   if (!stream)
   {
      Con::print("No such file '%s'.", name);
      postNetEvent(new FileChunkEvent(nullptr, 0));
      return false;
   }
   Con::print("Sending file '%s'.", name);
   mUploadStream = stream;
   mFileSize = stream->getStreamSize();
   mFileOffset = 0;
   sendConnectionMessage(FileDownloadSizeMessage, mFileSize, 0);
   for (U32 i = 0; i < FileTransfer::ChunkWindow; i++)
      sendNextChunk();
   return true;
}

void NetConnection::sendNextChunk()
{
   if (!mUploadStream)
      return;
   if (mFileOffset >= mFileSize)
   {
      ResourceManager::closeStream(mUploadStream);
      mUploadStream = nullptr;
      return;
   }
   U8 bytes[FileTransfer::ChunkSize];
   const U32 length = std::min<U32>(FileTransfer::ChunkSize, mFileSize - mFileOffset);
   if (!mUploadStream->read(length, bytes))
   {
      // The file shrank under us: what is left cannot be sent.
      ResourceManager::closeStream(mUploadStream);
      mUploadStream = nullptr;
      return;
   }
   mFileOffset += length;
   postNetEvent(new FileChunkEvent(bytes, length));
}

void NetConnection::releaseFileTransfer()
{
   for (char* name : mMissingFileList)
      delete[] name;
   mMissingFileList.clear();
   mDownloadBuffer.resize(0);
   if (mUploadStream)
      ResourceManager::closeStream(mUploadStream);
   mUploadStream = nullptr;
   mDownloadState = DownloadIdle;
}

// ---- FileDownloadRequestEvent --------------------------------------------------------------------

FileDownloadRequestEvent::FileDownloadRequestEvent(U32 count, const char* const* names)
{
   mNameCount = std::min<U32>(count, FileTransfer::MaxRequestNames);
   for (U32 i = 0; i < mNameCount; i++)
      std::snprintf(mNames[i], sizeof(mNames[i]), "%s", names[i] ? names[i] : "");
}

void FileDownloadRequestEvent::pack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   stream->writeIntInRange(S32(mNameCount), 0, FileTransfer::MaxRequestNames);
   for (U32 i = 0; i < mNameCount; i++)
      stream->writeString(mNames[i]);
}

void FileDownloadRequestEvent::unpack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   mNameCount = U32(stream->readIntInRange(0, FileTransfer::MaxRequestNames));
   for (U32 i = 0; i < mNameCount && stream->isValid(); i++)
      stream->readString(mNames[i]);
}

void FileDownloadRequestEvent::process(NetConnection* connection)
{
   const char* names[FileTransfer::MaxRequestNames];
   for (U32 i = 0; i < mNameCount; i++)
      names[i] = mNames[i];
   connection->onFileDownloadRequest(mNameCount, names);
}

// ---- FileChunkEvent --------------------------------------------------------------------------------

FileChunkEvent::FileChunkEvent(const U8* bytes, U32 length)
{
   mLength = std::min<U32>(length, FileTransfer::ChunkSize);
   if (bytes && mLength)
      std::memcpy(mData, bytes, mLength);
}

void FileChunkEvent::pack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   stream->writeIntInRange(S32(mLength), 0, FileTransfer::ChunkSize);
   stream->writeBytes(mLength, mData);
}

void FileChunkEvent::unpack(NetConnection* connection, BitStream* stream)
{
   (void)connection;
   mLength = U32(stream->readIntInRange(0, FileTransfer::ChunkSize));
   stream->readBytes(mLength, mData);
}

void FileChunkEvent::process(NetConnection* connection)
{
   connection->receiveChunk(mData, mLength);
}

void FileChunkEvent::notifyDelivered(NetConnection* connection, bool arrived)
{
   (void)arrived;
   if (!connection->isBeingRemoved())
      connection->sendNextChunk();
}

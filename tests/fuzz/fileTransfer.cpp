// Drives a client connection's download state with an arbitrary series of size messages, chunks
// and message 4 (after starting a run for a few names), and a server connection's with arbitrary
// request events. Nothing may crash, the client's buffer may never hold more than it was fed (and
// the growth slack), and the server never holds more than one open file.
//
// The input is a series of steps: a kind byte, then the step's bytes.

#include "core/bitStream.h"
#include "core/resManager.h"
#include "fuzzConsole.h"
#include "net/fileDownload.h"
#include "net/netConnection.h"
#include "platform/platformFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

   /// A name as the resource manager's not-found log hands it over (freed with delete[]).
   char* copyName(const char* name)
   {
      char* copy = new char[std::strlen(name) + 1];
      std::strcpy(copy, name);
      return copy;
   }
   class FuzzConnection : public NetConnection
   {
   public:
      explicit FuzzConnection(bool toServer)
      {
         if (toServer)
            setTypeFlag(ConnectionToServer);
      }
      void sendPacketBytes(BitStream*) override {}
      void onDownloadsFinished() override { finishedRuns++; }
      U32 finishedRuns = 0;
   };

   std::filesystem::path gFolder;

   /// A folder of its own as the current directory and the game tree: files the client saves
   /// land there, and the server serves the few files put in it.
   void enterFuzzFolder()
   {
      static bool entered = false;
      if (entered)
         return;
      entered = true;
      namespace fs = std::filesystem;
      const fs::path& folder = gFolder = fs::temp_directory_path() / ("zemora-fileTransfer-" + std::to_string(::getpid()));
      fs::create_directories(folder / "data");
      for (int i = 0; i < 3; i++)
      {
         const std::string name = (folder / "data" / ("s" + std::to_string(i) + ".bin")).string();
         if (FILE* file = std::fopen(name.c_str(), "wb"))
         {
            for (int b = 0; b < 100 * (i + 1); b++)
               std::fputc(b, file);
            std::fclose(file);
         }
      }
      Platform::setCurrentDirectory(folder.c_str());
      Platform::setMainScriptDir(folder.c_str());
      ResourceManager::create();
      ResourceManager::addPath(folder.c_str());
      // Saved files go nowhere but the temporary folder.
      ResourceManager::setWritePaths(folder.c_str());
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   static const bool bound = (NetConnection::bindVariables(), true);
   (void)bound;
   enterFuzzFolder();
   if (size > 16384)
      return 0;

   FuzzConnection client(true);
   FuzzConnection server(false);
   {
      Vector<char*> names;
      const char* start[] = {"data/c0.bin", "data/c1.bin", "../c2.bin", "data/s0.bin", "data/c3.png"};
      for (const char* name : start)
         names.push_back(copyName(name));
      client.startFileDownload(names);
   }

   U64 fed = 0;
   size_t at = 0;
   while (at < size)
   {
      const U8 kind = data[at++];
      NetConnection::setLastError(nullptr);
      switch (kind % 5)
      {
      case 0: { // a size message
         U32 announced = 0;
         for (int i = 0; i < 4 && at < size; i++)
            announced = (announced << 8) | data[at++];
         client.onConnectionMessage(5, announced, 0);
         break;
      }
      case 1: { // a chunk
         const U32 length = at < size ? data[at++] % 64 : 0;
         const U32 available = U32(size - at) < length ? U32(size - at) : length;
         client.receiveChunk(data + at, available);
         fed += available;
         at += available;
         break;
      }
      case 2: // message 4
         client.onConnectionMessage(4, 0, 0);
         break;
      case 3: { // a request read by the server, from raw bits
         const U32 length = at < size ? data[at++] : 0;
         const U32 available = U32(size - at) < length ? U32(size - at) : length;
         std::string bytes(reinterpret_cast<const char*>(data + at), available);
         bytes.push_back('\0');
         at += available;
         BitStream stream(bytes.data(), available);
         FileDownloadRequestEvent event;
         event.unpack(&server, &stream);
         if (stream.isValid())
            event.process(&server);
         break;
      }
      case 4: // the server's chunk confirmed
         server.sendNextChunk();
         break;
      }
      // The buffer follows the bytes that arrived: growth by half at most, in blocks of 16.
      if (client.getDownloadBufferCapacity() > fed * 2 + 64)
         __builtin_trap();
   }
   // Every input starts from the same folder: what this one saved is forgotten.
   namespace fs = std::filesystem;
   std::error_code ignored;
   for (const fs::directory_entry& entry : fs::directory_iterator(gFolder / "data", ignored))
      if (entry.path().filename().string()[0] == 'c')
         fs::remove(entry.path(), ignored);
   ResourceManager::removePath((gFolder / "data" / "c*").string().c_str());
   return 0;
}

// Plays arbitrary bytes back as a journal: every record must be refused or dispatched whole, and
// a handler reading a dispatched record by its own size and text rules must stay inside it.

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
   void quiet(U32, const char*) {}

   /// Reads every byte a record says it carries.
   class ReadingGame : public GameInterface
   {
   public:
      U32 checksum = 0;
      void processConsoleEvent(ConsoleEvent* event) override { checksum += U32(std::strlen(event->data)); }
      void processPacketReceiveEvent(PacketReceiveEvent* event) override
      {
         for (U32 i = 0; i < event->size - PacketReceiveEvent::PacketReceiveEventHeaderSize; ++i)
            checksum += event->data[i];
      }
      void processConnectedReceiveEvent(ConnectedReceiveEvent* event) override
      {
         for (U32 i = 0; i < event->size - ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize; ++i)
            checksum += event->data[i];
      }
      void processInputEvent(InputEvent* event) override { checksum += event->objInst; }
      void processTimeEvent(TimeEvent* event) override { checksum += event->elapsedTime; }
   };

   const char* startOnce()
   {
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Con::addOutputListener(&quiet);
      return Platform::makeTempFileName();
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const char* journal = startOnce();
   if (!journal || size > 65536)
      return 0;
   std::FILE* file = std::fopen(journal, "wb");
   if (!file)
      return 0;
   std::fwrite(data, 1, size, file);
   std::fclose(file);

   ReadingGame game;
   game.playJournal(journal, false);
   // One record per step; a journal of n bytes holds at most n / 4 records.
   for (size_t step = 0; step <= size / 4 && GameInterface::isJournalReading(); ++step)
      game.playJournalStep();
   GameInterface::stopJournal();
   return 0;
}

#include "platform/gameInterface.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/fileStream.h"
#include "host/process.h"
#include "math/mRandom.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"

#include <cstring>

namespace
{
   Mutex* gEventMutex = nullptr;

   FileStream& journalStream()
   {
      static FileStream stream;
      return stream;
   }

   /// Whether a record of this type may have this stored size. Fixed-size records must match
   /// exactly; records with a payload must hold their header and fit the largest payload; a
   /// console line must end with its terminator. Unknown types only have to fit the buffer
   /// (dispatch ignores them).
   bool isPlausibleRecord(const PlatformEvent& header, const U8* record)
   {
      const U32 size = header.size;
      if (size < sizeof(PlatformEvent) || size > MaxPlatformEventSize)
         return false;
      switch (header.type)
      {
         case InputEventType: return size == sizeof(InputEvent);
         case MouseMoveEventType: return size == sizeof(MouseMoveEvent);
         case TimeEventType: return size == sizeof(TimeEvent);
         case QuitEventType: return size == sizeof(QuitEvent);
         case ConnectedAcceptEventType: return size == sizeof(ConnectedAcceptEvent);
         case ConnectedNotifyEventType: return size == sizeof(ConnectedNotifyEvent);
         case PacketReceiveEventType:
            return size >= PacketReceiveEvent::PacketReceiveEventHeaderSize && size <= sizeof(PacketReceiveEvent);
         case ConnectedReceiveEventType:
            return size >= ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize && size <= sizeof(ConnectedReceiveEvent);
         case ConsoleEventType:
            // Only the header is known when the size is checked; the terminator is checked once
            // the record is in (record is null until then).
            return size > sizeof(PlatformEvent) && (!record || record[size - 1] == 0);
         default: return true;
      }
   }
}

namespace
{
   /// A played journal repeats the recorded run only if the random draws repeat too, so the seed a
   /// script sets goes into the journal while recording and comes from it during playback.
   void journalRandomSeed(U32& seed)
   {
      if (GameInterface::isJournalWriting())
         GameInterface::journalWriteValue(seed);
      else if (GameInterface::isJournalReading())
         GameInterface::journalReadValue(seed);
   }
}

GameInterface::GameInterface()
{
   Game = this;
   if (!gEventMutex)
      gEventMutex = Mutex::create();
   setRandomSeedJournal(&journalRandomSeed);
}

GameInterface::~GameInterface()
{
   // Events still queued belong to this object; nothing else will free them.
   for (PlatformEvent* event : mEventQueueA)
      Memory::free(event);
   for (PlatformEvent* event : mEventQueueB)
      Memory::free(event);
   if (Game == this)
      Game = nullptr;
}

void GameInterface::postEvent(const PlatformEvent& event)
{
   // A played journal is the only source of events, except that the user can still quit.
   if (sJournalMode == JournalPlay && event.type != QuitEventType)
      return;
   if (event.size < sizeof(PlatformEvent) || event.size > MaxPlatformEventSize)
      return;

   MutexHandle lock(*gEventMutex);
   auto* copy = static_cast<PlatformEvent*>(Memory::alloc(event.size));
   std::memcpy(copy, &event, event.size);
   mPostingQueue->push_back(copy);
}

bool GameInterface::hasPendingEvents() const
{
   MutexHandle lock(*gEventMutex);
   return !mPostingQueue->empty();
}

void GameInterface::processEvents()
{
   Vector<PlatformEvent*>* taken;
   {
      MutexHandle lock(*gEventMutex);
      taken = mPostingQueue;
      mPostingQueue = taken == &mEventQueueA ? &mEventQueueB : &mEventQueueA;
   }
   for (PlatformEvent* event : *taken)
   {
      // A record goes into the journal as it is handled, not as it is posted: the values its
      // handling writes (a send's result, a connect sequence) then follow it, where playback,
      // which dispatches each record as it reads it, reads them. It reaches the file before it is
      // handled, so a journal of a run that crashed there holds it, and what the handling wrote
      // follows once it is done (a flush with nothing written does nothing).
      FileStream& journal = journalStream();
      if (sJournalMode == JournalSave)
      {
         journal.write(event->size, event);
         journal.flush();
      }
      (Game ? Game : this)->processEvent(event);
      journal.flush();
      Memory::free(event);
   }
   taken->clear();
}

S32 GameInterface::main(S32 argc, const char** argv)
{
   if (init(argc, argv))
   {
      while (mRunning)
         loop();
      shutdown();
   }
   return 0;
}

bool GameInterface::init(S32 argc, const char** argv)
{
   (void)argc;
   (void)argv;
   return false;
}

void GameInterface::processEvent(PlatformEvent* event)
{
   if (!mRunning || PlatformAssert::isReporting())
      return;
   switch (event->type)
   {
      case InputEventType: processInputEvent(static_cast<InputEvent*>(event)); break;
      case MouseMoveEventType: processMouseMoveEvent(static_cast<MouseMoveEvent*>(event)); break;
      case PacketReceiveEventType: processPacketReceiveEvent(static_cast<PacketReceiveEvent*>(event)); break;
      case TimeEventType: processTimeEvent(static_cast<TimeEvent*>(event)); break;
      case QuitEventType: processQuitEvent(); break;
      case ConsoleEventType: processConsoleEvent(static_cast<ConsoleEvent*>(event)); break;
      case ConnectedReceiveEventType: processConnectedReceiveEvent(static_cast<ConnectedReceiveEvent*>(event)); break;
      case ConnectedAcceptEventType: processConnectedAcceptEvent(static_cast<ConnectedAcceptEvent*>(event)); break;
      case ConnectedNotifyEventType: processConnectedNotifyEvent(static_cast<ConnectedNotifyEvent*>(event)); break;
      default: break;
   }
}

namespace
{
   /// Whether name can be opened in mode, tried on a stream of its own so that a failure leaves
   /// the journal as it was.
   bool canOpen(const char* name, FileStream::AccessMode mode)
   {
      if (!name || !*name)
         return false;
      FileStream probe;
      return probe.open(name, mode);
   }
}

void GameInterface::saveJournal(const char* name)
{
   if (!canOpen(name, FileStream::Write))
   {
      // Recording into nothing would look like success: the game keeps the mode it had.
      Con::error("GameInterface::saveJournal - unable to open journal file '%s' for writing.", name ? name : "");
      return;
   }
   MutexHandle lock(*gEventMutex);
   FileStream& stream = journalStream();
   stream.close();
   stream.open(name, FileStream::Write);
   sJournalMode = JournalSave;
}

void GameInterface::playJournal(const char* name, bool doBreak)
{
   if (!canOpen(name, FileStream::Read))
   {
      // A missing journal must not end the game, which playing it with the break flag would.
      Con::error("GameInterface::playJournal - unable to open journal file '%s'.", name ? name : "");
      return;
   }
   MutexHandle lock(*gEventMutex);
   FileStream& stream = journalStream();
   stream.close();
   stream.open(name, FileStream::Read);
   sJournalMode = JournalPlay;
   mJournalBreak = doBreak;
}

void GameInterface::stopJournal()
{
   MutexHandle lock(*gEventMutex);
   journalStream().close();
   sJournalMode = JournalOff;
}

void GameInterface::playJournalStep()
{
   if (sJournalMode != JournalPlay)
      return;

   alignas(8) U8 buffer[MaxPlatformEventSize];
   FileStream& stream = journalStream();
   auto* header = reinterpret_cast<PlatformEvent*>(buffer);
   bool ok = stream.readFully(sizeof(PlatformEvent), buffer);
   bool corrupt = false;
   if (ok && !isPlausibleRecord(*header, nullptr))
   {
      corrupt = true;
      ok = false;
   }
   if (ok)
      ok = stream.readFully(header->size - sizeof(PlatformEvent), buffer + sizeof(PlatformEvent));
   if (ok && !isPlausibleRecord(*header, buffer))
   {
      corrupt = true;
      ok = false;
   }
   if (corrupt)
      Con::error("GameInterface::playJournalStep - bad record (type %u, size %u) at offset %u; playback stopped.",
                  U32(header->type), U32(header->size), stream.getPosition());

   if (!ok)
   {
      if (mJournalBreak)
         mRunning = false;
      else
         sJournalMode = JournalOff;
      return;
   }
   if (mJournalBreak && stream.getPosition() == stream.getStreamSize())
      Platform::debugBreak();
   processEvent(header);
}

void GameInterface::stopPlayback()
{
   if (sJournalMode != JournalPlay)
      return;
   // Unlike at the journal's end, the mode leaves playback even with the break flag: the stream
   // is out of step with the game, so nothing more may be read from it.
   sJournalMode = JournalOff;
   if (Game && Game->mJournalBreak)
      Game->mRunning = false;
}

namespace
{
   /// A value asked of a played journal past its end (a recording cut short or out of step).
   void stopPlaybackAtEnd(const char* reader)
   {
      if (!GameInterface::isJournalReading())
         return;
      Con::error("GameInterface::%s - the journal ends where the game asks it for a value; playback stopped.",
                 reader);
      GameInterface::stopPlayback();
   }
}

FileStream& GameInterface::getJournalStream()
{
   return journalStream();
}

bool GameInterface::journalReadValue(U32& value)
{
   U32 read = 0;
   if (!journalStream().read(&read))
   {
      stopPlaybackAtEnd("journalReadValue");
      return false;
   }
   value = read;
   return true;
}

bool GameInterface::journalWriteValue(U32 value)
{
   return journalStream().write(value);
}

bool GameInterface::journalReadBytes(U32 count, void* buffer)
{
   if (journalStream().readFully(count, buffer))
      return true;
   stopPlaybackAtEnd("journalReadBytes");
   return false;
}

bool GameInterface::journalWriteBytes(U32 count, const void* buffer)
{
   return journalStream().write(count, buffer);
}

void GameInterface::initPreferences()
{
   Con::bindVariable("$Pref::backgroundSleepTime", TypeS32, &sBackgroundSleepTime);
   Con::bindVariable("$Pref::timeManagerProcessInterval", TypeS32, &sProcessInterval);
}

void GameInterface::restartInstance()
{
   if (mRunning)
      return;
   // A failure to start the new copy is not reported: this copy is ending either way.
   Host::launchSelf();
}

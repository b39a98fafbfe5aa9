#pragma once
// The platform's game object: the skeleton of the main loop, the double event queue every source
// of platform events posts into, the dispatch of each event to its handler, and the journal that
// records a run's events to a file and plays them back.
//
// Posting may happen on any thread; dispatch happens on the main thread. Events posted while the
// queue is being dispatched (by a handler or another thread) land in the other queue and wait for
// the next pass, so a handler that posts can never make one pass run forever.

#include "core/tVector.h"
#include "platform/event.h"
#include "platform/types.h"

class FileStream;
class Mutex;

class GameInterface
{
public:
   enum JournalMode : U32
   {
      JournalOff = 0,
      JournalSave = 1,
      JournalPlay = 2,
   };

   GameInterface();
   virtual ~GameInterface();
   GameInterface(const GameInterface&) = delete;
   GameInterface& operator=(const GameInterface&) = delete;

   virtual void textureRelease() {}
   virtual void textureResurrect() {}
   virtual void repaintWindow() {}

   /// Copies the record (by its size field) into the posting queue. Any thread.
   virtual void postEvent(const PlatformEvent& event);
   /// Dispatches every event queued before this call; while recording, each record goes into the
   /// journal just before it is handled. Main thread.
   virtual void processEvents();
   /// Whether events wait in the posting queue for the next processEvents. Any thread.
   bool hasPendingEvents() const;

   /// init, then loop while running, then shutdown. Always 0.
   virtual S32 main(S32 argc, const char** argv);
   virtual bool init(S32 argc, const char** argv);
   virtual void loop() {}
   virtual void shutdown() {}

   /// Hands one record to the handler of its type.
   virtual void processEvent(PlatformEvent* event);
   virtual void processPacketReceiveEvent(PacketReceiveEvent* event) { (void)event; }
   virtual void processMouseMoveEvent(MouseMoveEvent* event) { (void)event; }
   virtual void processInputEvent(InputEvent* event) { (void)event; }
   virtual void processQuitEvent() {}
   virtual void processTimeEvent(TimeEvent* event) { (void)event; }
   virtual void processConsoleEvent(ConsoleEvent* event) { (void)event; }
   virtual void processConnectedAcceptEvent(ConnectedAcceptEvent* event) { (void)event; }
   virtual void processConnectedReceiveEvent(ConnectedReceiveEvent* event) { (void)event; }
   virtual void processConnectedNotifyEvent(ConnectedNotifyEvent* event) { (void)event; }

   bool isRunning() const { return mRunning; }
   void setRunning(bool running) { mRunning = running; }
   bool isRestartRequested() const { return mRequiresRestart; }
   void setRestartRequested(bool restart) { mRequiresRestart = restart; }

   /// Starts recording every dispatched event (and, behind it, the inline values other code
   /// writes while handling it) into name.
   /// A file that cannot be opened leaves the journal mode as it was.
   void saveJournal(const char* name);
   /// Starts playing name back, one record per loop pass. With doBreak, the debugger is entered
   /// before the last record and the program ends when the journal runs out. A file that cannot
   /// be opened leaves the journal mode as it was.
   void playJournal(const char* name, bool doBreak);
   /// Ends recording or playback and closes the journal (used when a test or tool is done with
   /// one; a game records until it ends).
   static void stopJournal();
   /// Dispatches the journal's next record while playing; ends playback at the end or on a record
   /// whose stored size cannot be a record.
   void playJournalStep();

   static JournalMode getJournalMode() { return sJournalMode; }
   static bool isJournalReading() { return sJournalMode == JournalPlay; }
   static bool isJournalWriting() { return sJournalMode == JournalSave; }
   static FileStream& getJournalStream();
   /// Inline values. A read the journal cannot satisfy (it ends first) stops playback with a
   /// console error and leaves value as it was.
   static bool journalReadValue(U32& value);
   static bool journalWriteValue(U32 value);
   static bool journalReadBytes(U32 count, void* buffer);
   static bool journalWriteBytes(U32 count, const void* buffer);
   /// Ends playback where the journal holds something the game cannot have written at this
   /// point (a value out of its range): the game goes on with live events, or ends after this
   /// pass when played with the break flag, and nothing more is read from the journal. The caller
   /// has said what it read on the console.
   static void stopPlayback();

   /// Binds the preference variables the time manager reads ($Pref::backgroundSleepTime and
   /// $Pref::timeManagerProcessInterval).
   static void initPreferences();
   static S32 getBackgroundSleepTime() { return sBackgroundSleepTime; }
   static S32 getProcessInterval() { return sProcessInterval; }

   /// Starts a fresh copy of this program when a restart was requested and the loop has ended.
   void restartInstance();

private:
   // Defined here, not with the class's own code (a layer above the platform's): the time manager
   // and the video layer below it read the journal's mode, the pacing and the game object.
   static inline JournalMode sJournalMode = JournalOff;
   static inline S32 sBackgroundSleepTime = 25;
   static inline S32 sProcessInterval = 0;
   bool mRunning = true;
   bool mJournalBreak = false;
   bool mRequiresRestart = false;
   Vector<PlatformEvent*> mEventQueueA;
   Vector<PlatformEvent*> mEventQueueB;
   Vector<PlatformEvent*>* mPostingQueue = &mEventQueueA;
};

/// The one game object (the last one constructed).
inline GameInterface* Game = nullptr;

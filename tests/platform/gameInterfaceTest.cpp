// The game interface: event record layouts (a journal stores them raw), the double queue, and
// journal recording and playback.

#include "platform/gameInterface.h"

#include "core/fileStream.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
   /// Records what it is handed; can post more events from inside a handler.
   class RecordingGame : public GameInterface
   {
   public:
      // One entry per handled event, in dispatch order. Tests compare the whole list, so a
      // missing, extra or reordered event fails them.
      std::vector<std::string> seen;
      // One-shot: the time event that acts on it also clears it.
      bool postFromHandler = false;
      /// Handling a time event writes a value into the journal while recording and reads it back
      /// while playing, as a send's result does.
      bool journalValues = false;

      void processTimeEvent(TimeEvent* event) override
      {
         seen.push_back("time " + std::to_string(event->elapsedTime));
         if (journalValues)
         {
            // Offset by 1000 so the value can't be mistaken for the event's own time: 5 gives
            // 1005.
            U32 value = event->elapsedTime + 1000;
            if (isJournalReading())
            {
               // Wipes the computed value, so a right result in the log can only have come from
               // the journal. Without this, a read that did nothing would still log 1005.
               value = 0;
               journalReadValue(value);
            }
            else if (isJournalWriting())
               journalWriteValue(value);
            seen.push_back("value " + std::to_string(value));
         }
         if (postFromHandler)
         {
            // Cleared before posting; otherwise the posted event would post another when its turn
            // came, and so on in each later pass.
            postFromHandler = false;
            TimeEvent next;
            next.elapsedTime = 99;
            // The event is a local that is gone before the next pass delivers it, so the queue has
            // to hold its own copy.
            postEvent(next);
         }
      }
      void processInputEvent(InputEvent* event) override
      {
         seen.push_back("input " + std::to_string(event->objInst));
      }
      void processQuitEvent() override
      {
         seen.push_back("quit");
         setRunning(false);
      }
      void processConsoleEvent(ConsoleEvent* event) override
      {
         // Reads the data up to its zero byte, so the text must be terminated within the record.
         seen.push_back(std::string("console ") + event->data);
      }
   };

   class GameInterfaceTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
      void TearDown() override
      {
         // The journal mode and stream are shared by every game object.
         GameInterface::stopJournal();
      }

      // Sets just the time; type and size come from the constructor.
      static TimeEvent timeEvent(U32 ms)
      {
         TimeEvent event;
         event.elapsedTime = ms;
         return event;
      }

      RecordingGame game;
      TempDirectory dir;
   };

   // Measures the distance in bytes on a live object. The records inherit their header and add
   // fields of their own, so they are not standard-layout types, for which offsetof is guaranteed.
   // The field must belong to the record passed with it.
   template <typename Record, typename Field>
   size_t offsetIn(const Record& record, const Field& field)
   {
      return size_t(reinterpret_cast<const U8*>(&field) - reinterpret_cast<const U8*>(&record));
   }
}

TEST(PlatformEventLayout, RecordsHaveTheStoredSizesAndOffsets)
{
   InputEvent input;
   MouseMoveEvent mouse;
   PacketReceiveEvent packet;
   TimeEvent time;
   ConsoleEvent console;
   ConnectedReceiveEvent received;
   ConnectedAcceptEvent accepted;
   ConnectedNotifyEvent notify;
   struct Case
   {
      const char* field;
      size_t offset;
      size_t expected;
   };
   // Offsets count from the start of the record, header included. Fields begin at 4, after the
   // two-byte type and the two-byte size; packet data begins at 20 because a 16-byte address lies
   // between.
   const Case cases[] = {
      { "header.size", offsetIn(input, input.size), 2 },
      { "input.deviceInst", offsetIn(input, input.deviceInst), 4 },
      { "input.fValue", offsetIn(input, input.fValue), 8 },
      { "input.deviceType", offsetIn(input, input.deviceType), 12 },
      { "input.objType", offsetIn(input, input.objType), 14 },
      { "input.ascii", offsetIn(input, input.ascii), 16 },
      { "input.objInst", offsetIn(input, input.objInst), 18 },
      { "input.action", offsetIn(input, input.action), 20 },
      { "input.modifier", offsetIn(input, input.modifier), 21 },
      { "mouse.xPos", offsetIn(mouse, mouse.xPos), 4 },
      { "mouse.yPos", offsetIn(mouse, mouse.yPos), 8 },
      { "mouse.modifier", offsetIn(mouse, mouse.modifier), 12 },
      { "packet.sourceAddress", offsetIn(packet, packet.sourceAddress), 4 },
      { "packet.data", offsetIn(packet, packet.data), 20 },
      { "time.elapsedTime", offsetIn(time, time.elapsedTime), 4 },
      { "console.data", offsetIn(console, console.data), 4 },
      { "received.tag", offsetIn(received, received.tag), 4 },
      { "received.data", offsetIn(received, received.data), 8 },
      { "accepted.portTag", offsetIn(accepted, accepted.portTag), 4 },
      { "accepted.connectionTag", offsetIn(accepted, accepted.connectionTag), 8 },
      { "accepted.address", offsetIn(accepted, accepted.address), 12 },
      { "notify.state", offsetIn(notify, notify.state), 4 },
      { "notify.tag", offsetIn(notify, notify.tag), 8 },
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.offset, c.expected) << c.field;

   // The constructors stamp type and size: the size is what gets copied and journaled.
   const PlatformEvent* headers[] = { &input, &mouse, &time, &accepted, &notify };
   // Matched by index with the headers above and the sizes below, so the three lists and the loop
   // bound of 5 must change together.
   const U16 types[] = { 0, 1, 3, 7, 8 };
   // Sizes include tail padding: the input record's last listed field is at 21, yet the record
   // takes 24 bytes. The accept record is 12 bytes up to its address plus 16 for the address, 28
   // in all.
   const U16 sizes[] = { 24, 16, 8, 28, 12 };
   for (size_t i = 0; i < 5; ++i)
   {
      EXPECT_EQ(headers[i]->type, types[i]);
      EXPECT_EQ(headers[i]->size, sizes[i]);
   }
   // A quit carries nothing beyond the header, so its size is the header's 4 bytes; its type
   // number happens to be 4 as well.
   EXPECT_EQ(QuitEvent().size, 4);
   EXPECT_EQ(QuitEvent().type, 4);
}

TEST_F(GameInterfaceTest, EventPostedDuringDispatchWaitsForTheNextPass)
{
   game.postFromHandler = true;
   game.postEvent(timeEvent(5));
   game.processEvents();
   // Had the handler's event joined the queue being walked, "time 99" would already be here.
   EXPECT_EQ(game.seen, (std::vector<std::string>{ "time 5" }));
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{ "time 5", "time 99" }));
}

TEST_F(GameInterfaceTest, QuitStopsDispatchForTheRestOfThePass)
{
   game.postEvent(QuitEvent());
   // Queued behind the quit in the same pass, so it must not show up in the log.
   game.postEvent(timeEvent(1));
   game.processEvents();
   EXPECT_FALSE(game.isRunning());
   EXPECT_EQ(game.seen, (std::vector<std::string>{ "quit" }));
}

TEST_F(GameInterfaceTest, JournalIsTheRawRecordsAndPlaysBackOnePerPass)
{
   const std::string journal = dir / "run.jrn";
   game.saveJournal(journal.c_str());
   ASSERT_EQ(GameInterface::getJournalMode(), GameInterface::JournalSave);

   InputEvent key;
   key.objInst = 42;
   key.action = SI_MAKE;
   ConsoleEvent line;
   std::strcpy(line.data, "echo(1);");
   // Trims the record to the text in use: 4 header bytes, 8 characters and the terminator make 13.
   // The terminator must be counted, since playback rejects a console line without one.
   line.size = U16(sizeof(PlatformEvent) + std::strlen(line.data) + 1);
   game.postEvent(key);
   game.postEvent(timeEvent(16));
   game.postEvent(line);
   game.processEvents();

   // Nothing but the records, back to back, each exactly its size.
   const std::string bytes = TempDirectory::readFile(journal);
   // The file is read with no explicit flush, so the records must have reached it by the end of
   // the pass.
   ASSERT_EQ(bytes.size(), 24u + 8u + 13u);
   // Compares all 24 bytes, padding included, so a field-by-field copy that left the padding
   // different would fail.
   EXPECT_EQ(std::memcmp(bytes.data(), &key, 24), 0);
   TimeEvent sixteen = timeEvent(16);
   EXPECT_EQ(std::memcmp(bytes.data() + 24, &sixteen, 8), 0);
   EXPECT_EQ(std::memcmp(bytes.data() + 32, &line, 13), 0);

   RecordingGame player;
   // Recording is still on here; starting playback has to switch the shared mode straight from
   // save to play.
   player.playJournal(journal.c_str(), false);
   ASSERT_EQ(GameInterface::getJournalMode(), GameInterface::JournalPlay);

   // Live events are dropped while playing, except a quit.
   player.postEvent(timeEvent(500));
   // An ordinary pass must not advance the journal either: records are delivered by
   // playJournalStep alone.
   player.processEvents();
   EXPECT_TRUE(player.seen.empty());

   player.playJournalStep();
   EXPECT_EQ(player.seen, (std::vector<std::string>{ "input 42" }));
   player.playJournalStep();
   player.playJournalStep();
   EXPECT_EQ(player.seen, (std::vector<std::string>{ "input 42", "time 16", "console echo(1);" }));

   // The end of the journal hands control back to live events.
   player.playJournalStep();
   // Three steps used up the three records; the end is noticed by the fourth, which delivers
   // nothing.
   EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff);
   // The false passed to playJournal means that reaching the end leaves the game running.
   EXPECT_TRUE(player.isRunning());
   player.postEvent(timeEvent(7));
   player.processEvents();
   EXPECT_EQ(player.seen.back(), "time 7");
}

TEST_F(GameInterfaceTest, ValuesWrittenWhileHandlingAnEventFollowItsRecord)
{
   const std::string journal = dir / "values.jrn";
   game.journalValues = true;
   game.saveJournal(journal.c_str());
   InputEvent key;
   key.objInst = 42;
   // One pass of three events: the first one's value must not land behind the other two.
   game.postEvent(timeEvent(5));
   game.postEvent(key);
   game.postEvent(timeEvent(6));
   game.processEvents();

   const std::string bytes = TempDirectory::readFile(journal);
   // Time record, its value, input record, time record, its value: 48 bytes, with parts starting
   // at 0, 8, 12, 36 and 44.
   ASSERT_EQ(bytes.size(), 8u + 4u + 24u + 8u + 4u);
   const TimeEvent five = timeEvent(5), six = timeEvent(6);
   const U32 values[] = { 1005, 1006 };
   EXPECT_EQ(std::memcmp(bytes.data(), &five, 8), 0);
   EXPECT_EQ(std::memcmp(bytes.data() + 8, &values[0], 4), 0);
   EXPECT_EQ(std::memcmp(bytes.data() + 12, &key, 24), 0);
   EXPECT_EQ(std::memcmp(bytes.data() + 36, &six, 8), 0);
   EXPECT_EQ(std::memcmp(bytes.data() + 44, &values[1], 4), 0);

   RecordingGame player;
   player.journalValues = true;
   ConsoleCapture capture;
   player.playJournal(journal.c_str(), false);
   // Three steps for the three records and a fourth to meet the end. The values take no step of
   // their own: the handler reads them. A value left unread would be taken for the header of the
   // next record.
   for (int step = 0; step < 4; ++step)
      player.playJournalStep();
   EXPECT_EQ(player.seen,
             (std::vector<std::string>{ "time 5", "value 1005", "input 42", "time 6", "value 1006" }));
   EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff);
   // The streamed text is evaluated just when the check fails, so indexing the first line never
   // happens on an empty list.
   EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0].text;
}

TEST_F(GameInterfaceTest, AJournalEndingWhereAValueIsDueStopsPlaybackAndKeepsTheValue)
{
   struct Case
   {
      const char* reader;
      bool doBreak;
      bool keepsValue;  ///< a value read in part is no value; a byte block is the caller's to drop
      // A plain function pointer, which the lambdas below convert to because they capture nothing.
      bool (*read)(U32& value);
   };
   const Case cases[] = {
      { "journalReadValue", false, true, [](U32& value) { return GameInterface::journalReadValue(value); } },
      { "journalReadBytes", true, false, [](U32& value) { return GameInterface::journalReadBytes(4, &value); } },
   };
   // Two bytes, while both readers ask for four, so the journal runs out partway through the
   // value.
   dir.writeFile("short.jrn", "ab");
   for (const Case& c : cases)
   {
      RecordingGame player;
      ConsoleCapture capture;
      player.playJournal((dir / "short.jrn").c_str(), c.doBreak);
      // A marker that differs from anything the two bytes could leave behind, so a partial write
      // would show.
      U32 value = 7;
      EXPECT_FALSE(c.read(value)) << c.reader;
      if (c.keepsValue)
         EXPECT_EQ(value, 7u) << c.reader;
      EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff) << c.reader;
      // With the break flag set, running out inside a read ends the program just as running out
      // between records does.
      EXPECT_EQ(player.isRunning(), !c.doBreak) << c.reader;
      ASSERT_EQ(capture.lines().size(), 1u) << c.reader;
      EXPECT_EQ(capture.lines()[0].text, std::string("GameInterface::") + c.reader +
                                            " - the journal ends where the game asks it for a value; playback stopped.");
   }
}

TEST_F(GameInterfaceTest, PlaybackWithBreakEndsTheProgramAtTheEndAndQuitStillWorks)
{
   const std::string journal = dir / "short.jrn";
   const TimeEvent one = timeEvent(3);
   // A journal written by hand: the raw bytes of a single time event are a complete file.
   dir.writeFile("short.jrn", std::string(reinterpret_cast<const char*>(&one), sizeof(one)));

   RecordingGame player;
   player.playJournal(journal.c_str(), true);
   player.playJournalStep();
   EXPECT_EQ(player.seen, (std::vector<std::string>{ "time 3" }));
   // The last record has been delivered, but the end is found by the next step, so the break has
   // not taken effect yet.
   EXPECT_TRUE(player.isRunning());
   player.playJournalStep();
   EXPECT_FALSE(player.isRunning());

   RecordingGame quitter;
   quitter.playJournal(journal.c_str(), false);
   // Posted during playback and still delivered by the ordinary pass, unlike the time event
   // dropped in the earlier test.
   quitter.postEvent(QuitEvent());
   quitter.processEvents();
   EXPECT_FALSE(quitter.isRunning());
}

TEST_F(GameInterfaceTest, RecordWithImpossibleSizeStopsPlaybackWithAnError)
{
   struct Case
   {
      const char* what;
      U16 type;
      U16 size;
      std::string payload;
   };
   // The payloads are long enough for the stated sizes, so a rejection comes from the size or
   // content and not from a short file. The time event has 4 + 8 = 12 bytes present, but its type
   // calls for 8; the console line fills its 8 bytes with no zero among them.
   const Case cases[] = {
      { "size below the header", TimeEventType, 2, "" },
      { "size beyond the playback buffer", ConsoleEventType, 5000, std::string(5000, 'x') },
      { "time event of the wrong size", TimeEventType, 12, std::string(8, '\0') },
      { "console line without its terminator", ConsoleEventType, 8, "abcd" },
      { "packet larger than a datagram", PacketReceiveEventType, 1600, std::string(1596, '\0') },
   };
   for (const Case& c : cases)
   {
      // The header is assembled by hand, type at 0 and size at 2, because the constructors would
      // stamp a valid size.
      std::string record(4, '\0');
      std::memcpy(record.data(), &c.type, 2);
      std::memcpy(record.data() + 2, &c.size, 2);
      // A good event behind the bad one must not be reached either.
      const TimeEvent after = timeEvent(1);
      dir.writeFile("bad.jrn", record + c.payload + std::string(reinterpret_cast<const char*>(&after), 8));

      RecordingGame player;
      ConsoleCapture capture;
      player.playJournal((dir / "bad.jrn").c_str(), false);
      player.playJournalStep();
      // The second step would deliver the good event if the first had merely skipped the bad
      // record.
      player.playJournalStep();
      EXPECT_TRUE(player.seen.empty()) << c.what;
      EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff) << c.what;
      ASSERT_FALSE(capture.lines().empty()) << c.what;
      EXPECT_NE(capture.lines()[0].text.find("GameInterface::playJournalStep - bad record"), std::string::npos)
         << c.what;
   }
}

TEST_F(GameInterfaceTest, JournalThatCannotBeOpenedChangesNoMode)
{
   ConsoleCapture capture;
   // Passes the break flag on purpose: a failed open must not leave it active, or the step below
   // could end the game.
   game.playJournal((dir / "missing.jrn").c_str(), true);
   EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff);
   game.playJournalStep();
   EXPECT_TRUE(game.isRunning());

   game.saveJournal((dir / "no/such/folder/x.jrn").c_str());
   EXPECT_EQ(GameInterface::getJournalMode(), GameInterface::JournalOff);
   // Shows that live events still get through after both failures; in play mode this one would be
   // dropped.
   game.postEvent(timeEvent(4));
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{ "time 4" }));
   // One message for each failed open; the playback step in between adds none.
   EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(GameInterfaceTest, JournalValuesAndBytesRoundTrip)
{
   const std::string journal = dir / "values.jrn";
   game.saveJournal(journal.c_str());
   EXPECT_TRUE(GameInterface::journalWriteValue(0xA1B2C3D4u));
   EXPECT_TRUE(GameInterface::journalWriteBytes(3, "xyz"));
   // These writes happen outside an event pass, so they are flushed before the file is read back
   // by its path.
   GameInterface::getJournalStream().flush();
   // The value is stored low byte first. The explicit length is 4 + 3 = 7, and the last escape
   // ends at the x because x is no hex digit.
   EXPECT_EQ(TempDirectory::readFile(journal), std::string("\xD4\xC3\xB2\xA1xyz", 7));

   game.playJournal(journal.c_str(), false);
   U32 value = 0;
   // Zeroed and one byte longer than the read, so the three characters end up terminated for the
   // string comparison.
   char bytes[4] = {};
   EXPECT_TRUE(GameInterface::journalReadValue(value));
   EXPECT_TRUE(GameInterface::journalReadBytes(3, bytes));
   EXPECT_EQ(value, 0xA1B2C3D4u);
   EXPECT_STREQ(bytes, "xyz");
   // All 7 bytes have been consumed, so a further read reports failure.
   EXPECT_FALSE(GameInterface::journalReadValue(value));
}

// The versioned object stream scheme every 2D class follows: the four-letter IDs, the version
// table with its deprecation warnings, the class's own messages, the serialise keys that keep an
// object from being written twice, and the reader's refusal of values a stream must not carry.

#include "scene/objectStream.h"
#include "scene/sceneGraph.h"
#include "scene/kinds/trigger.h"
#include "scene/streamBytes.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{
   /// A class with two versions, the first deprecated: what the scheme does for every class.
   struct Probe
   {
      S32 value = 0;
      // Stays 0 until one of the readers runs, so a test can tell a stream refused at its header
      // from one that failed in its body.
      S32 readVersion = 0;
      z2dStreamKey key;
   };

   bool readVersion1(Probe& probe, z2dStreamReader& in, const z2dStreamContext&)
   {
      // Recorded before the read, so the version is known even when the body turns out to be cut
      // short.
      probe.readVersion = 1;
      return in.read(probe.value).ok();
   }
   bool readVersion2(Probe& probe, z2dStreamReader& in, const z2dStreamContext&)
   {
      probe.readVersion = 2;
      return in.read(probe.value).ok();
   }
   // The body is the value alone, so the two numbers handed on by the save call are left unused.
   bool writeVersion2(Probe& probe, z2dStreamWriter& out, U32, U32)
   {
      return out.write(probe.value).ok();
   }
   // Version 1 has a reader but no writer: old streams still load, while saving goes through
   // version 2. Both versions share one body layout, which makes readVersion the only sign of
   // which row was chosen.
   const z2dStreamVersion<Probe> kProbeVersions[] = {{1, true, readVersion1, nullptr}, {2, false, readVersion2, writeVersion2}};
   // The name is what the scheme puts in front of its messages, and the ID is what the first four
   // bytes of a stream must match.
   const z2dStreamClass kProbeClass{"z2dProbe", z2dStreamId("2DPR")};

   // Builds the eight bytes in front of every body: the four ID letters, then the version in the
   // machine's own byte order, which for version 2 on a little-endian machine is 02 00 00 00.
   z2dBytes header(const char* id, S32 version)
   {
      z2dBytes bytes(id, id + 4);
      const U8* v = reinterpret_cast<const U8*>(&version);
      bytes.insert(bytes.end(), v, v + 4);
      return bytes;
   }

   // Takes the bytes by value and returns the extended copy, so calls can be chained onto
   // header(). Given an empty list, it yields just the four bytes of the number.
   z2dBytes withValue(z2dBytes bytes, S32 value)
   {
      const U8* v = reinterpret_cast<const U8*>(&value);
      bytes.insert(bytes.end(), v, v + 4);
      return bytes;
   }

   bool loadProbe(Probe& probe, const z2dBytes& bytes)
   {
      z2dByteReader reader(bytes);
      return z2dLoadVersionedStream(probe, kProbeClass, kProbeVersions, reader.stream(), {});
   }
}

TEST(Z2DObjectStream, StreamIdsAreTheFourLettersReadAsLittleEndianIntegers)
{
   // The first letter lands in the lowest byte: '2' is 0x32, 'D' 0x44, 'S' 0x53 and 'G' 0x47, so
   // the number reads 47 53 44 32 from the top.
   EXPECT_EQ(z2dStreamId("2DSG"), 0x47534432u);
   EXPECT_EQ(z2dSceneGraph::StreamHeaderId, z2dStreamId("2DSG"));
   EXPECT_EQ(z2dSceneObject::StreamHeaderId, z2dStreamId("2DSO"));
   EXPECT_EQ(z2dPhysics::StreamHeaderId, z2dStreamId("2DPM"));
   EXPECT_EQ(z2dTrigger::StreamHeaderId, z2dStreamId("2DTR"));

   // Written, the letters come out in order, then the current version.
   Probe probe;
   probe.value = 7;
   const z2dBytes bytes = z2dWrittenBytes([&](Stream& stream) {
      EXPECT_TRUE(z2dSaveVersionedStream(probe, kProbeClass, kProbeVersions, stream, 3, 1));
   });
   // Twelve bytes in all: the ID, version 2 although the table also knows version 1, and the
   // value. The key 3 passed to the save does not appear in them.
   EXPECT_EQ(bytes, withValue(header("2DPR", 2), 7));
}

TEST(Z2DObjectStream, VersionTableReadsEachVersionAndRefusesOthersWithTheClassName)
{
   startSimForTests();
   // With the warning on, the version 1 row would print a line and fail the check that a row
   // without a message stays silent.
   Con::setBoolVariable("$pref::Z2D::warnFileDeprecated", false);
   struct Case
   {
      z2dBytes bytes;
      bool loads;
      // 0 means no reader was reached. The last row has a whole header and no body, so it expects
      // 2 together with a failed load.
      S32 readVersion;
      const char* message;
   };
   const Case cases[] = {
      {withValue(header("2DPR", 2), 5), true, 2, nullptr},
      {withValue(header("2DPR", 1), 5), true, 1, nullptr},
      {withValue(header("2DPR", 3), 5), false, 0, "z2dProbe::loadStream() - Could not find handler for Version 3!"},
      {withValue(header("2DPR", 0), 5), false, 0, "z2dProbe::loadStream() - Could not find handler for Version 0!"},
      {withValue(header("2DPM", 2), 5), false, 0, "z2dProbe::loadStream() - Invalid Stream Header ID!"},
      // A header cut short fails without a message; a body cut short fails in the reader.
      {z2dBytes{'2', 'D', 'P', 'R', 2, 0}, false, 0, nullptr},
      {header("2DPR", 2), false, 2, nullptr},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      Probe probe;
      EXPECT_EQ(loadProbe(probe, c.bytes), c.loads);
      EXPECT_EQ(probe.readVersion, c.readVersion);
      if (c.loads)
         EXPECT_EQ(probe.value, 5);
      // The text after << is only built when a check fails, so front() is not called on the empty
      // list of a silent row.
      if (c.message)
         EXPECT_TRUE(capture.contains(c.message)) << c.message;
      else
         EXPECT_TRUE(capture.lines().empty()) << capture.texts().front();
   }
}

// Runs the same version 1 stream with the preference off and on; the load succeeds both times, so
// the warning never decides whether a stream is accepted.
TEST(Z2DObjectStream, DeprecatedVersionsWarnOnlyWhenThePreferenceAsks)
{
   startSimForTests();
   const char* message = "z2dProbe::loadStream() - Loading Deprecated Version 1! (Save as higher version!)";
   for (bool warn : {false, true})
   {
      Con::setBoolVariable("$pref::Z2D::warnFileDeprecated", warn);
      ConsoleCapture capture;
      Probe probe;
      EXPECT_TRUE(loadProbe(probe, withValue(header("2DPR", 1), 9)));
      EXPECT_EQ(capture.contains(message), warn);
      // The current version never warns.
      capture.clear();
      EXPECT_TRUE(loadProbe(probe, withValue(header("2DPR", 2), 9)));
      EXPECT_TRUE(capture.lines().empty());
   }
   // The preference is a console global that outlives this test, so it is put back to off for
   // those that follow.
   Con::setBoolVariable("$pref::Z2D::warnFileDeprecated", false);
}

TEST(Z2DObjectStream, AFailedHeaderWriteNamesTheClass)
{
   startSimForTests();
   // Six bytes take the four ID letters but only half of the version, so the write fails within
   // the header.
   U8 room[6];
   MemStream tooSmall(sizeof(room), room, false, true);
   ConsoleCapture capture;
   Probe probe;
   EXPECT_FALSE(z2dSaveVersionedStream(probe, kProbeClass, kProbeVersions, tooSmall, 3, 1));
   EXPECT_TRUE(capture.contains("z2dProbe::saveStream() - Couldn't Save Stream Header/Version!"));
}

TEST(Z2DObjectStream, ReaderRefusesNonFiniteFloatsAndCountsTheStreamCannotHold)
{
   struct Case
   {
      const char* what;
      z2dBytes bytes;
      bool ok;
   };
   // Copies the raw bytes of the float, which lets the table hold NaN and infinity as a stream
   // would carry them.
   auto floatBytes = [](F32 value) {
      const U8* v = reinterpret_cast<const U8*>(&value);
      return z2dBytes(v, v + 4);
   };
   const Case floats[] = {
      {"finite", floatBytes(2.5f), true},
      {"NaN", floatBytes(std::numeric_limits<F32>::quiet_NaN()), false},
      {"infinity", floatBytes(-std::numeric_limits<F32>::infinity()), false},
      {"cut short", z2dBytes{0, 0}, false},
   };
   for (const Case& c : floats)
   {
      z2dByteReader reader(c.bytes);
      z2dStreamReader in(reader.stream());
      F32 value = 1.0f;
      EXPECT_EQ(in.read(value).ok(), c.ok) << c.what;
   }

   // A count of three 8-byte items needs 24 bytes after it.
   auto countThen = [](S32 count, U32 bytesAfter) {
      z2dBytes bytes = withValue({}, count);
      bytes.resize(bytes.size() + bytesAfter);
      return bytes;
   };
   // The reader is asked for at most 64 items of 8 bytes. The row with 65 supplies all 520 bytes,
   // so only the maximum can refuse it, and the row with 23 bytes is within the maximum, so only
   // the missing byte can.
   const Case counts[] = {
      {"fits", countThen(3, 24), true},
      {"zero", countThen(0, 0), true},
      {"one byte short", countThen(3, 23), false},
      {"negative", countThen(-1, 64), false},
      {"above the maximum", countThen(65, 65 * 8), false},
      {"huge", countThen(0x7fffffff, 8), false},
   };
   for (const Case& c : counts)
   {
      z2dByteReader reader(c.bytes);
      z2dStreamReader in(reader.stream());
      S32 count = 0;
      EXPECT_EQ(in.readCount(count, 64, 8).ok(), c.ok) << c.what;
      // A refused count must leave the variable at 0, so code that went on to use it would loop
      // over nothing.
      if (!c.ok)
         EXPECT_EQ(count, 0) << c.what;
   }

   // A string whose bytes did not all arrive fails; an empty one is fine.
   const Case strings[] = {
      {"whole", z2dBytes{3, 'a', 'b', 'c'}, true},
      {"empty", z2dBytes{0}, true},
      {"cut short", z2dBytes{3, 'a'}, false},
      {"no length", z2dBytes{}, false},
   };
   for (const Case& c : strings)
   {
      z2dByteReader reader(c.bytes);
      z2dStreamReader in(reader.stream());
      // The length is a single byte, so a string has at most 255 characters and 256 leaves room
      // for the terminator.
      char text[256];
      EXPECT_EQ(in.readString(text).ok(), c.ok) << c.what;
   }
}

// A save under a key already used returns true and writes nothing, so callers can't take the
// return value as a sign that bytes were written; the tests compare the bytes themselves.
TEST(Z2DObjectStream, KeysStartAtThreeAndASecondSaveUnderOneKeyWritesNothingOfTheChain)
{
   startSimForTests();
   z2dSceneGraph* graph = new z2dSceneGraph;
   ASSERT_TRUE(graph->registerObject());
   z2dTrigger* trigger = new z2dTrigger;
   ASSERT_TRUE(trigger->registerObject());
   graph->addToScene(trigger);

   // The graph hands out keys in rising order, beginning at 3 on a new graph.
   const U32 key = graph->nextSerialiseKey();
   EXPECT_EQ(key, 3u);
   const z2dBytes first = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(trigger->saveStream(stream, key, 1)); });
   const z2dBytes again = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(trigger->saveStream(stream, key, 1)); });
   EXPECT_FALSE(first.empty());
   EXPECT_TRUE(again.empty());
   // The physics alone under the object's key is skipped too: each class keeps its own key.
   const z2dBytes physics = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(trigger->getPhysics().saveStream(stream, key, 1)); });
   EXPECT_TRUE(physics.empty());
   // A new key writes the whole chain again, byte for byte.
   const U32 next = graph->nextSerialiseKey();
   EXPECT_EQ(next, 4u);
   // The bytes equal those of the first save although the key went from 3 to 4, so the key steers
   // the writing without being part of the stream.
   EXPECT_EQ(z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(trigger->saveStream(stream, next, 1)); }), first);

   trigger->deleteObject();
   graph->deleteObject();
}

// The list keeps no hold on its objects: deleting one takes its entry away, so a search by its
// serial answers null and not a dangling pointer.
TEST(Z2DObjectStream, LoadedObjectsAreFoundBySerialOnlyWhileTheyLive)
{
   startSimForTests();
   z2dSceneObject* a = new z2dSceneObject;
   z2dSceneObject* b = new z2dSceneObject;
   ASSERT_TRUE(a->registerObject());
   ASSERT_TRUE(b->registerObject());
   // The serials are set by hand here, standing in for the numbers that loading would give.
   a->setSerialId(1);
   b->setSerialId(2);
   z2dLoadedObjects loaded;
   loaded.add(a);
   loaded.add(b);
   EXPECT_EQ(loaded.findBySerial(2), b);
   EXPECT_EQ(loaded.findBySerial(3), nullptr);
   // A script callback may delete an object read earlier; it is then simply not found.
   a->deleteObject();
   EXPECT_EQ(loaded.findBySerial(1), nullptr);
   // The entry itself is gone, not merely emptied, so code walking the list meets live objects
   // only.
   EXPECT_EQ(loaded.objects().size(), 1u);
   b->deleteObject();
}

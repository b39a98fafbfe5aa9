/*
 * Checks the audio datablocks: descriptions, profiles, environments and sample environments. The
 * first half declares them from script and looks at how values are brought into range, how
 * references to other datablocks are resolved or refused, and when a profile preloads its sound.
 * The second half sets fields directly, packs an object into a bit stream and unpacks it into a
 * fresh one, comparing the values and often the exact number of bits. Those counts pin the wire
 * layout, so a field that changes width fails here even when its value survives.
 */
#include "audio/audioDataBlock.h"
#include "sim/simManager.h"
#include "core/bitStream.h"
#include "audioTestSupport.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
   class AudioDataBlockTest : public AudioTreeTest
   {
   protected:
      /// Declares a datablock from script text and answers it (null when refused).
      template <class T>
      T* declare(const std::string& text, const char* name)
      {
         runScript(text);
         T* object = nullptr;
         // The lookup is typed by T, so a refused declaration leaves the null set above.
         Sim::findObject(name, object);
         return object;
      }
      // Reads the field through script, so the result is the console's text for it, such as an
      // object id for a reference.
      static std::string field(const std::string& object, const std::string& name)
      {
         return runScript("return " + object + "." + name + ";");
      }
   };

   TEST_F(AudioDataBlockTest, DescriptionsAreBroughtIntoRange)
   {
      // The fields go into the datablock's body as script, check lists the field names to read
      // back, and expected holds their values joined by blanks.
      struct Case
      {
         const char* fields;
         const char* check;
         const char* expected;
      };
      // Limits depend on each other. A maxDistance of 5 under a referenceDistance of 10 becomes
      // 10.01, just above it. An inside angle of 400 is cut to 360, and the outside angle of 90 is
      // then raised to match. The vector 0 3 4 has length 5 and is scaled to 0 0.6 0.8, while a
      // zero vector becomes 0 0 1. A type out of range falls back to 0 instead of the nearest
      // limit.
      const Case cases[] = {
         // Without is3D nothing 3D is touched.
         {"referenceDistance = 10; maxDistance = 5; coneInsideAngle = 400; coneOutsideAngle = 90;",
          "referenceDistance maxDistance coneInsideAngle coneOutsideAngle", "10 5 400 90"},
         {"is3D = true; referenceDistance = 10; maxDistance = 5;", "referenceDistance maxDistance", "10 10.01"},
         {"is3D = true; referenceDistance = -3; maxDistance = 100;", "referenceDistance maxDistance", "0 100"},
         {"is3D = true; coneInsideAngle = 400; coneOutsideAngle = 90;", "coneInsideAngle coneOutsideAngle", "360 360"},
         {"is3D = true; coneInsideAngle = -20; coneOutsideAngle = 500;", "coneInsideAngle coneOutsideAngle", "0 360"},
         {"is3D = true; coneOutsideVolume = 2; environmentLevel = -1;", "coneOutsideVolume environmentLevel", "1 0"},
         {"is3D = true; coneVector = \"0 3 4\";", "coneVector", "0 0.6 0.8"},
         {"is3D = true; coneVector = \"0 0 0\";", "coneVector", "0 0 1"},
         {"minLoopGap = 50; maxLoopGap = 20;", "minLoopGap maxLoopGap", "50 50"},
         {"minLoopGap = -5; maxLoopGap = 0;", "minLoopGap maxLoopGap", "0 0"},
         {"loopCount = -7; volume = 1.5;", "loopCount volume", "-1 1"},
         {"volume = -0.5;", "volume", "0"},
         {"type = 40;", "type", "0"},
         {"type = -3;", "type", "0"},
         {"type = 31;", "type", "31"},
      };
      int index = 0;
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.fields);
         // A new name per row keeps the datablocks apart, as all rows share one simulation.
         const std::string name = "RangeDesc" + std::to_string(index++);
         ASSERT_NE(declare<AudioDescription>("datablock AudioDescription(" + name + ") { " + c.fields + " };", name.c_str()),
                   nullptr);
         // "a b" reads as Name.a Name.b.
         std::string qualified, part;
         std::istringstream names(c.check);
         // For the ninth row this builds "RangeDesc8.minLoopGap SPC RangeDesc8.maxLoopGap", which
         // script evaluates to "50 50".
         while (names >> part)
            qualified += (qualified.empty() ? "" : " SPC ") + name + "." + part;
         EXPECT_EQ(runScript("return " + qualified + ";"), c.expected);
      }
   }

   TEST_F(AudioDataBlockTest, PointerFieldsAndLookups)
   {
      // Sets up a description, a sample environment and a plain script object, so that references
      // of the right class, of a wrong datablock class and to no datablock at all can be tried.
      runScript("datablock AudioDescription(PtrDesc) { volume = 0.5; };"
                "datablock AudioSampleEnvironment(PtrEnv) { direct = 3; };"
                "new ScriptObject(PtrPlain);");
      AudioProfile* profile = declare<AudioProfile>(
         "datablock AudioProfile(PtrProfile) { filename = \"~/a.wav\"; description = PtrDesc; environment = PtrEnv; };",
         "PtrProfile");
      ASSERT_NE(profile, nullptr);
      // The reference was given by name but reads back as the object's id.
      EXPECT_EQ(field("PtrProfile", "description"), runScript("return PtrDesc.getId();"));
      ASSERT_NE(profile->getDescription(), nullptr);
      EXPECT_EQ(profile->getDescription()->mVolume, 0.5f);

      ConsoleCapture capture;
      runScript("PtrProfile.description = PtrPlain;");
      // A refused assignment clears the field; the valid reference it had before is not kept.
      EXPECT_EQ(field("PtrProfile", "description"), "");
      EXPECT_TRUE(capture.contains("Object 'PtrPlain' is not a member of the 'AudioDescription' data block class"));
      runScript("PtrProfile.environment = PtrDesc;");
      EXPECT_TRUE(capture.contains("Object 'PtrDesc' is not a member of the 'AudioSampleEnvironment' data block class"));
      runScript("PtrProfile.description = \"\";");
      EXPECT_EQ(field("PtrProfile", "description"), "");

      AudioProfile* foundProfile = nullptr;
      AudioDescription* foundDescription = nullptr;
      AudioSampleEnvironment* foundEnvironment = nullptr;
      AudioEnvironment* foundRoom = nullptr;
      EXPECT_TRUE(Sim::findAudioProfile("PtrProfile", foundProfile));
      // The lookup takes an id written as text as well as a name.
      EXPECT_TRUE(Sim::findAudioDescription(runScript("return PtrDesc.getId();").c_str(), foundDescription));
      EXPECT_FALSE(Sim::findAudioDescription("PtrProfile", foundDescription));
      // A lookup that fails on the class also resets the result, which still pointed to PtrDesc
      // from the call before.
      EXPECT_EQ(foundDescription, nullptr);
      EXPECT_FALSE(Sim::findAudioProfile("PtrPlain", foundProfile));
      // PtrEnv is a sample environment, which does not count as an environment.
      EXPECT_FALSE(Sim::findAudioEnvironment("PtrEnv", foundRoom));
      EXPECT_FALSE(Sim::findAudioSampleEnvironmentById(profile->getId(), foundEnvironment));
      EXPECT_FALSE(Sim::findAudioProfile("NoSuchThing", foundProfile));

      // The console type's multi-argument form, reached directly.
      ConsoleBaseType* type = ConsoleBaseType::getType(TypeAudioProfilePtr);
      ASSERT_NE(type, nullptr);
      EXPECT_TRUE(type->isDatablockType());
      DatablockPtr<AudioProfile> pointer = profile;
      const char* two[] = {"PtrProfile", "PtrProfile"};
      // Drops the earlier messages, so the one checked below must come from this call.
      capture.clear();
      type->setFromText(&pointer, 2, two, nullptr, 0);
      EXPECT_EQ(pointer.get(), profile) << "nothing changes";
      EXPECT_TRUE(capture.contains("Cannot set multiple args to a single pointer."));
      // The field stores a DatablockPtr, so the element size must be that of the wrapper and not
      // of a raw pointer.
      EXPECT_EQ(type->getElementSize(), S32(sizeof(DatablockPtr<AudioProfile>)));

      // The fields hold their datablocks weakly: a deleted description is none, never freed memory.
      runScript("PtrProfile.description = PtrDesc; PtrDesc.delete();");
      EXPECT_EQ(field("PtrProfile", "description"), "");
      EXPECT_EQ(profile->getDescription(), nullptr);
   }

   TEST_F(AudioDataBlockTest, ProfilesRefuseDescriptionsThatCannotTravel)
   {
      // Made with "new" instead of "datablock", this description is not sent to clients, so a
      // profile that is sent must not refer to it.
      runScript("new AudioDescription(LocalDesc) { volume = 0.5; };");
      ConsoleCapture capture;
      EXPECT_EQ(declare<AudioProfile>("datablock AudioProfile(NetProfile) { description = LocalDesc; };", "NetProfile"),
                nullptr);
      EXPECT_TRUE(capture.contains("AudioProfile: data dataBlock not networkable (use datablock to create)."));
      EXPECT_NE(declare<AudioProfile>("new AudioProfile(LocalProfile) { description = LocalDesc; };", "LocalProfile"),
                nullptr)
         << "a profile that does not travel may use it";
   }

   TEST_F(AudioDataBlockTest, RoomsByName)
   {
      // The position in this list is the number stored for the name, so GENERIC is 0 and PSYCHOTIC
      // is 25. Reordering it would break the comparison with the index below.
      const char* rooms[] = {"GENERIC",   "PADDEDCELL", "ROOM",       "BATHROOM",  "LIVINGROOM",      "STONEROOM",
                             "AUDITORIUM", "CONCERTHALL", "CAVE",      "ARENA",     "HANGAR",          "CARPETEDHALLWAY",
                             "HALLWAY",   "STONECORRIDOR", "ALLEY",    "FOREST",    "CITY",            "MOUNTAINS",
                             "QUARRY",    "PLAIN",      "PARKINGLOT", "SEWERPIPE", "UNDERWATER",      "DRUGGED",
                             "DIZZY",     "PSYCHOTIC"};
      AudioEnvironment* room = declare<AudioEnvironment>("datablock AudioEnvironment(Rooms) { useRoom = true; };", "Rooms");
      ASSERT_NE(room, nullptr);
      EXPECT_EQ(field("Rooms", "room"), "GENERIC");
      for (int i = 0; i < 26; i++)
      {
         // Writes by name and then checks both ways: the stored number, and the name read back
         // from it.
         runScript(std::string("Rooms.room = \"") + rooms[i] + "\";");
         EXPECT_EQ(room->mRoom, i);
         EXPECT_EQ(field("Rooms", "room"), rooms[i]);
      }
   }

   TEST_F(AudioDataBlockTest, ProfilesPreloadOnlyWithAContext)
   {
      // This fixture has no fake of its own, so the test that needs one creates it locally.
      FakeOpenAL al;
      dir.writeFile("sounds/boom.wav", SoundFixtures::wav16(1, 8000, {5, 6, 7}));
      ResourceManager::addPath("sounds");

      al.hasContext = false;
      AudioProfile* quiet = declare<AudioProfile>(
         "datablock AudioProfile(QuietBoom) { filename = \"sounds/boom.wav\"; preload = true; };", "QuietBoom");
      ASSERT_NE(quiet, nullptr);
      // Without a context the profile is accepted, but preloading does not even take hold of the
      // resource.
      EXPECT_TRUE(quiet->mBuffer.isNull());
      EXPECT_TRUE(al.uploads.empty());

      al.hasContext = true;
      AudioProfile* loud = declare<AudioProfile>(
         "datablock AudioProfile(LoudBoom) { filename = \"sounds/boom.wav\"; preload = true; };", "LoudBoom");
      ASSERT_NE(loud, nullptr);
      EXPECT_FALSE(loud->mBuffer.isNull());
      ASSERT_EQ(al.uploads.size(), 1u);
      // Three mono samples of 16 bits make 6 bytes. The quiet profile of the same file uploaded
      // nothing, so this is the only upload.
      EXPECT_EQ(al.uploads[0].size, 6);

      EXPECT_NE(declare<AudioProfile>("datablock AudioProfile(LostBoom) { filename = \"sounds/none.wav\"; preload = true; };",
                                      "LostBoom"),
                nullptr)
         << "a file that does not load does not refuse the profile";

      // The profiles have to go first, because a loaded one holds its buffer and the purge is
      // meant to find it unused.
      runScript("LoudBoom.delete(); QuietBoom.delete(); LostBoom.delete();");
      ResourceManager::purge();
      EXPECT_TRUE(al.liveBuffers.empty()) << "the deleted profile let its buffer go";
   }

   /// Packs one datablock and unpacks it into a fresh one of the same class.
   template <class T>
   void roundTrip(T& from, T& to, S32* bitsUsed = nullptr)
   {
      U8 buffer[512] = {};
      BitStream out(buffer, sizeof(buffer));
      from.packData(&out);
      // A failed assertion leaves this helper only; the calling test carries on with its own
      // checks.
      ASSERT_FALSE(out.getError());
      if (bitsUsed)
         *bitsUsed = out.getCurPos();
      // Reads the same bytes from the start. The stream spans all 512 bytes, so reading too much
      // would raise no error by itself; the comparison of positions catches it.
      BitStream in(buffer, sizeof(buffer));
      to.unpackData(&in);
      ASSERT_EQ(in.getCurPos(), out.getCurPos()) << "what is read is what was written";
   }

   TEST_F(AudioDataBlockTest, DescriptionsTravel)
   {
      AudioDescription server, client;
      server.mDescription.mVolume = 0.8f;
      server.mDescription.mType = 12;
      server.mDescription.mReferenceDistance = 3; // not 3D: stays home
      S32 bits = 0;
      roundTrip(server, client, &bits);
      // 12 bits: six for the volume, three single bits and three for the channel. Loop and 3D
      // settings cost nothing while they are off.
      EXPECT_EQ(bits, 6 + 1 + 1 + 1 + 3);
      // 12 is 1100 in binary, and its low three bits, 100, are 4.
      EXPECT_EQ(client.mDescription.mType, 4) << "the channel travels in three bits";
      // Six bits give steps of 1/63, rounded down: 0.8 * 63 is 50.4, so 50 is sent and about 0.794
      // arrives.
      EXPECT_NEAR(client.mDescription.mVolume, std::floor(0.8f * 63) / 63, 1e-6);
      // The server's 3 was not sent, so the client still has its own default.
      EXPECT_EQ(client.mDescription.mReferenceDistance, 1.0f);

      server.mDescription.mIsLooping = true;
      server.mDescription.mLoopCount = -1;
      server.mDescription.mMinLoopGap = 10;
      server.mDescription.mMaxLoopGap = 20;
      server.mDescription.mIs3D = true;
      server.mDescription.mReferenceDistance = 2.5f;
      server.mDescription.mMaxDistance = 40.0f;
      server.mDescription.mConeInsideAngle = 90;
      server.mDescription.mConeOutsideAngle = 360;
      server.mDescription.mConeOutsideVolume = 0.5f;
      server.mDescription.mConeVector = Point3F(0, 1, 0);
      server.mDescription.mEnvironmentLevel = 0.25f;
      // A fresh client, so that no value can be left over from the first trip.
      AudioDescription client3D;
      roundTrip(server, client3D, &bits);
      const AudioDescription::Description& d = client3D.mDescription;
      EXPECT_EQ(d.mLoopCount, -1);
      EXPECT_EQ(d.mMinLoopGap, 10);
      EXPECT_EQ(d.mMaxLoopGap, 20);
      // The distances must arrive exactly, unlike the volumes, which lose precision to their few
      // bits.
      EXPECT_EQ(d.mReferenceDistance, 2.5f);
      EXPECT_EQ(d.mMaxDistance, 40.0f);
      EXPECT_EQ(d.mConeInsideAngle, 90);
      EXPECT_EQ(d.mConeOutsideAngle, 360);
      EXPECT_NEAR(d.mConeOutsideVolume, 31.0f / 63.0f, 1e-6) << "0.5 arrives as 0.492...";
      // The direction is packed with some loss, hence the wider tolerance.
      EXPECT_NEAR(d.mConeVector.y, 1.0f, 0.02f);
      EXPECT_EQ(d.mEnvironmentLevel, 0.25f);
   }

   TEST_F(AudioDataBlockTest, ProfilesTravel)
   {
      // The references must name datablocks registered in the simulation. Both ends share it here,
      // so the client should resolve to the very same objects.
      runScript("datablock AudioDescription(TravelDesc) {}; datablock AudioSampleEnvironment(TravelEnv) {};");
      AudioProfile server, client, bare;
      AudioDescription* description = nullptr;
      Sim::findAudioDescription("TravelDesc", description);
      server.mDescriptionObject = description;
      AudioSampleEnvironment* environment = nullptr;
      Sim::findAudioSampleEnvironment("TravelEnv", environment);
      server.mSampleEnvironment = environment;
      server.mFilename = StringTable->insert("game/sounds/Door.wav");
      // Set to false so that a true at the client cannot have been copied from the server.
      server.mPreload = false;
      roundTrip(server, client);
      EXPECT_EQ(client.mDescriptionObject.get(), description);
      EXPECT_EQ(client.mSampleEnvironment.get(), environment);
      EXPECT_STREQ(client.mFilename, "game/sounds/Door.wav");
      EXPECT_TRUE(client.mPreload) << "a client always preloads";

      AudioProfile empty;
      // Unset references and an unset file name have to survive the trip as null and empty text.
      roundTrip(empty, bare);
      EXPECT_EQ(bare.mDescriptionObject.get(), nullptr);
      EXPECT_STREQ(bare.mFilename, "");
   }

   TEST_F(AudioDataBlockTest, EnvironmentsTravel)
   {
      AudioEnvironment server, client;
      server.mRoom = 7;
      S32 bits = 0;
      roundTrip(server, client, &bits);
      // One bit says that a preset is used and five hold its number, enough for the 26 rooms.
      EXPECT_EQ(bits, 1 + 5) << "a room preset is all that travels";
      EXPECT_EQ(client.mRoom, 7);

      // Without a preset the single values travel instead, each with its own range and width.
      server.mUseRoom = false;
      server.mRoomHF = -500;
      server.mReflections = 1000;
      server.mReverb = -20000; // outside its range: cut to the bit count
      server.mDecayTime = 20.0f;
      server.mReflectionsDelay = 0.3f;
      server.mEnvironmentSize = 50.0f;
      server.mAirAbsorption = -200.0f; // clamped to the range before it is written
      server.mFlags = 0x3F;
      AudioEnvironment detailed;
      roundTrip(server, detailed, &bits);
      // 149 bits in all: the preset bit, then the width of each field in the order they are
      // packed. The last 6 hold the flags, which 0x3F fills completely.
      EXPECT_EQ(bits, 1 + 14 + 15 + 14 + 8 + 8 + 8 + 9 + 7 + 14 + 8 + 9 + 10 + 8 + 10 + 6);
      EXPECT_EQ(detailed.mRoomHF, -500);
      EXPECT_EQ(detailed.mReflections, 1000);
      // This field is masked, not clamped. -20000 + 10000 is -10000, whose low 14 bits are 6384,
      // and taking the offset off again gives -3616.
      EXPECT_EQ(detailed.mReverb, ((-20000 + 10000) & 0x3FFF) - 10000);
      EXPECT_FLOAT_EQ(detailed.mDecayTime, 20.0f);
      EXPECT_NEAR(detailed.mReflectionsDelay, 0.3f, 1e-6);
      // The size is scaled from 1 to 100 onto ten bits and truncated: 49 / 99 * 1023 is 506.3, so
      // 506 is sent and about 49.97 arrives.
      EXPECT_NEAR(detailed.mEnvironmentSize, 1.0f + std::trunc(49.0f / 99.0f * 1023.0f) / 1023.0f * 99.0f, 1e-4);
      EXPECT_FLOAT_EQ(detailed.mAirAbsorption, -100.0f);
      EXPECT_EQ(detailed.mFlags, 0x3F);

      AudioSampleEnvironment sample, sampleClient;
      sample.mDirect = 1000;
      sample.mRoomHF = -10000;
      sample.mOcclusionRoomRatio = 5.0f;
      sample.mFlags = 5;
      roundTrip(sample, sampleClient, &bits);
      // 134 bits in all. There is no preset bit here, so every field always travels.
      EXPECT_EQ(bits, 14 + 14 + 14 + 14 + 9 + 8 + 9 + 8 + 9 + 9 + 9 + 14 + 3);
      EXPECT_EQ(sampleClient.mDirect, 1000);
      EXPECT_EQ(sampleClient.mRoomHF, -10000);
      // Nine bits over 0 to 10: 0.5 * 511 is 255.5, truncated to 255, which comes back as about
      // 4.99.
      EXPECT_NEAR(sampleClient.mOcclusionRoomRatio, std::trunc(0.5f * 511.0f) / 511.0f * 10.0f, 1e-5);
      EXPECT_EQ(sampleClient.mFlags, 5);
   }
}

// The sprite kinds' streams ("2DSS", "2DAS" with "2DAC", "2DCS", "2DSC", "2DSV") against parts
// Python's construct writes (spriteStreams.py): each loads its state after the scene object's
// part, the engine writes the same bytes back, a second save under one key writes nothing, and
// hostile parts fail with the class's message and leave the kind's state as it was.
// ctest: PROCESSORS 2

#include "scene/kinds/spriteAssetFixture.h"
#include "scene/kinds/animatedSprite.h"
#include "scene/kinds/chunkedSprite.h"
#include "scene/kinds/scroller.h"
#include "scene/kinds/shapeVector.h"
#include "scene/kinds/staticSprite.h"
#include "scene/streamBytes.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{
   // Loads generated byte files into live sprite objects and compares what the engine writes back.
   // SetUp has Python write the files and declares the datablocks that the loaded parts refer to
   // by name. load puts the engine's own scene-object bytes in front of a file's kind part and
   // reads the whole into an object, while savesAs checks that a full save ends with that same
   // part. The tests use the pair for round trips, and load alone for broken parts, where the
   // object's state is compared before and after.
   class SpriteStreamTest : public SpriteAssetTest
   {
   protected:
      void SetUp() override
      {
         SpriteAssetTest::SetUp();
         // Leaves before the generator is run or any script object is made when the base has
         // skipped the test.
         if (IsSkipped())
            return;
         std::string output;
         // A fatal failure here ends SetUp and GoogleTest then does not run the test body, so no
         // test reads half-written files. The generator's output is shown as the reason.
         ASSERT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/kinds/spriteStreams.py") +
                                 " " + shellQuoted((dir.path() / "streams").string()),
                              &output),
                   0)
            << output;
         // The names must match those inside the generated parts, since a loaded sprite finds its
         // image or animation by name. Each image map is declared before the animations that use
         // it.
         runScript("new SimGroup(SpriteTestObjects); new z2dSceneGraph(SpriteTestScene);"
                   "datablock z2dImageMapDatablock(Strip4Map) { imageName = \"strip4.png\"; imageMode = CELL; "
                   "cellWidth = 16; cellHeight = 16; };"
                   "datablock z2dImageMapDatablock(CheckerMap) { imageName = \"checker64.png\"; imageMode = FULL; };"
                   "datablock z2dAnimationDatablock(WalkAnim) { imageMap = \"Strip4Map\"; };"
                   "datablock z2dAnimationDatablock(OnceAnim) { imageMap = \"Strip4Map\"; animationCycle = false; };"
                   "datablock z2dChunkedImageDatablock(BigImage) { imageName = \"big600x300.png\"; };");
      }
      void TearDown() override
      {
         // TearDown also runs when SetUp stopped early, so either object may not exist. The group
         // goes first and takes the sprites with it while their scene is still there.
         runScript("if (isObject(SpriteTestObjects)) SpriteTestObjects.delete();"
                   "if (isObject(SpriteTestScene)) SpriteTestScene.delete();");
         SpriteAssetTest::TearDown();
      }

      // The group owns the object, so the returned pointer is good until TearDown. It is null when
      // the object is not a T.
      template <typename T> T* make(const std::string& className)
      {
         runScript("$made = new " + className + "() { scenegraph = SpriteTestScene; }; SpriteTestObjects.add($made);");
         return dynamic_cast<T*>(scriptObject("$made"));
      }

      // A file that cannot be opened gives empty bytes rather than an error; load is where that is
      // reported.
      z2dBytes fixture(const std::string& name) const
      {
         std::ifstream file(dir.path() / "streams" / name, std::ios::binary);
         return z2dBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }

      /// The object's scene-object part as the engine writes it, then the fixture's kind part, read
      /// back into the object.
      bool load(z2dSceneObject* object, const std::string& name)
      {
         // The qualified call bypasses the kind's override, so only the scene-object part is
         // written and the file's part can follow it. The key is new each time because a key
         // already used for this object would write nothing. As these bytes hold the object's
         // present state, reading them back leaves that part as it was.
         z2dBytes bytes = z2dWrittenBytes(
            [&](Stream& stream) { object->z2dSceneObject::saveStream(stream, z2dNextSerialiseKey(), 1); });
         const z2dBytes part = fixture(name);
         EXPECT_FALSE(part.empty()) << name;
         bytes.insert(bytes.end(), part.begin(), part.end());
         z2dByteReader reader(bytes);
         z2dLoadedObjects loaded;
         // This call does go to the kind's override, which reads the scene-object part first and
         // its own part after it.
         return object->loadStream(reader.stream(), object->getSceneGraph(), loaded, true);
      }

      /// Whether the engine's whole stream of the object ends with the fixture's part.
      bool savesAs(z2dSceneObject* object, const std::string& name)
      {
         // Call this after load with the same name: an empty part matches any stream, and load is
         // what reports an empty file.
         const z2dBytes saved = z2dWrittenBytes([&](Stream& stream) { object->saveStream(stream, z2dNextSerialiseKey(), 1); });
         const z2dBytes part = fixture(name);
         // The size is compared first because stepping back from the end by more bytes than were
         // saved would leave the buffer.
         return saved.size() >= part.size() && std::equal(part.begin(), part.end(), saved.end() - part.size());
      }
   };
}

TEST_F(SpriteStreamTest, PartsWrittenByConstructLoadAndAreWrittenBackAlike)
{
   z2dStaticSprite* still = make<z2dStaticSprite>("z2dStaticSprite");
   ASSERT_TRUE(load(still, "ss.bin"));
   EXPECT_STREQ(still->getImageMapName(), "Strip4Map");
   EXPECT_EQ(still->getFrame(), 2u);
   EXPECT_TRUE(savesAs(still, "ss.bin"));
   // Loads into the sprite that still shows Strip4Map, so the part without an image has to clear
   // the old one.
   ASSERT_TRUE(load(still, "ssNone.bin"));
   EXPECT_EQ(still->getValidImageMap(), nullptr);
   EXPECT_TRUE(savesAs(still, "ssNone.bin"));

   z2dAnimatedSprite* walker = make<z2dAnimatedSprite>("z2dAnimatedSprite");
   ASSERT_TRUE(load(walker, "as.bin"));
   const z2dAnimationController& controller = walker->getAnimationController();
   EXPECT_STREQ(controller.getAnimationName(), "WalkAnim");
   EXPECT_STREQ(controller.getLastAnimationName(), "OnceAnim");
   EXPECT_TRUE(controller.getAutoRestore());
   EXPECT_FALSE(controller.isAnimationFinished());
   EXPECT_TRUE(savesAs(walker, "as.bin"));
   // A finished controller plays nothing once loaded.
   z2dAnimatedSprite* finished = make<z2dAnimatedSprite>("z2dAnimatedSprite");
   ASSERT_TRUE(load(finished, "asFinished.bin"));
   EXPECT_TRUE(finished->getAnimationController().isAnimationFinished());
   EXPECT_STREQ(finished->getAnimationController().getAnimationName(), "");
   // Although it plays nothing, the finished controller must still give back the part it was
   // loaded from, byte for byte.
   EXPECT_TRUE(savesAs(finished, "asFinished.bin"));

   z2dChunkedSprite* backdrop = make<z2dChunkedSprite>("z2dChunkedSprite");
   ASSERT_TRUE(load(backdrop, "cs.bin"));
   ASSERT_NE(backdrop->getChunkedImage(), nullptr);
   EXPECT_EQ(backdrop->getRepeatX(), 3u);
   EXPECT_EQ(backdrop->getRepeatY(), 2u);
   EXPECT_TRUE(savesAs(backdrop, "cs.bin"));

   z2dScroller* belt = make<z2dScroller>("z2dScroller");
   ASSERT_TRUE(load(belt, "sc.bin"));
   EXPECT_STREQ(belt->getImageMapName(), "CheckerMap");
   EXPECT_EQ(Point2F(belt->getRepeatX(), belt->getRepeatY()), Point2F(2, 3));
   EXPECT_EQ(Point2F(belt->getScrollX(), belt->getScrollY()), Point2F(4, 5));
   EXPECT_TRUE(savesAs(belt, "sc.bin"));

   z2dShapeVector* shape = make<z2dShapeVector>("z2dShapeVector");
   ASSERT_TRUE(load(shape, "sv.bin"));
   EXPECT_EQ(shape->getPolyScale(), Point2F(0.5f, 0.5f));
   EXPECT_TRUE(shape->getFillMode());
   // The tolerance is one step of an 8-bit channel, and 128 / 255 is about 0.502.
   EXPECT_NEAR(shape->getFillColour().red, 1.0f, 1.0f / 255);
   EXPECT_NEAR(shape->getFillColour().green, 0.0f, 1.0f / 255);
   EXPECT_NEAR(shape->getLineColour().alpha, 128.0f / 255, 1.0f / 255);
   ASSERT_EQ(shape->getPolygon().size(), 3u);
   EXPECT_NEAR(shape->getPolygon()[2].y, 0.866f, 1e-6f);
   // No size, flip or scale is set after the load, so the load itself has to leave the local
   // polygon filled.
   EXPECT_FALSE(shape->getLocalPolygon().empty());
   EXPECT_TRUE(savesAs(shape, "sv.bin"));
}

TEST_F(SpriteStreamTest, ASecondSaveUnderOneKeyWritesNothing)
{
   z2dStaticSprite* still = make<z2dStaticSprite>("z2dStaticSprite");
   ASSERT_TRUE(still->setImageMap("Strip4Map", 1));
   // Both saves share this one key. The second still returns true: an object already written under
   // the key counts as success, not as an error.
   const U32 key = z2dNextSerialiseKey();
   const z2dBytes first = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(still->saveStream(stream, key, 1)); });
   const z2dBytes second = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(still->saveStream(stream, key, 1)); });
   EXPECT_FALSE(first.empty());
   EXPECT_TRUE(second.empty());
}

TEST_F(SpriteStreamTest, HostilePartsFailAndLeaveTheKindAsItWas)
{
   z2dStaticSprite* still = make<z2dStaticSprite>("z2dStaticSprite");
   // Each object is given a state of its own before the broken parts are read, so that a load
   // which reset it or half applied a part would show in the comparison.
   ASSERT_TRUE(still->setImageMap("Strip4Map", 3));
   z2dAnimatedSprite* walker = make<z2dAnimatedSprite>("z2dAnimatedSprite");
   ASSERT_TRUE(walker->playAnimation("OnceAnim", false, 1, false));
   z2dChunkedSprite* backdrop = make<z2dChunkedSprite>("z2dChunkedSprite");
   backdrop->setRepeat(5, 6);
   z2dScroller* belt = make<z2dScroller>("z2dScroller");
   belt->setRepeat(7, 8);
   z2dShapeVector* shape = make<z2dShapeVector>("z2dShapeVector");
   ASSERT_TRUE(shape->setPolyPrimitive(4));

   // These lambdas turn the state a kind's part could change into text, so one comparison serves
   // all kinds. They hold the local pointers by reference and must not outlive this test.
   auto stillState = [&] { return std::string(still->getImageMapName()) + " " + std::to_string(still->getFrame()); };
   auto walkerState = [&] {
      const z2dAnimationController& c = walker->getAnimationController();
      return std::string(c.getAnimationName()) + " " + std::to_string(c.getCurrentFrame()) + " " +
             std::to_string(c.isAnimationFinished());
   };
   auto backdropState = [&] { return std::to_string(backdrop->getRepeatX()) + " " + std::to_string(backdrop->getRepeatY()); };
   auto beltState = [&] { return std::to_string(belt->getRepeatX()) + " " + std::to_string(belt->getRepeatY()); };
   // Covers the polygon, the x scale and the fill mode; a case aimed at another field would need
   // that field added here.
   auto shapeState = [&] { return shape->getPoly() + std::to_string(shape->getPolyScale().x) + std::to_string(shape->getFillMode()); };

   struct HostileCase
   {
      const char* fixture;
      z2dSceneObject* object;
      // Each lambda has its own type, so std::function is what lets them share one table.
      std::function<std::string()> state;
      const char* message; // printed, or "" when the read simply ran out
   };
   // Cases for one kind share an object, so each relies on the earlier ones having left it intact.
   // The two huge counts are 2^31 - 1, the largest signed 32-bit value, and 2^32 - 1, whose bits
   // would read as -1 if taken as signed.
   const HostileCase cases[] = {
      {"ssFlag.bin", still, stillState, "z2dStaticSprite::loadStream() - Invalid image-map flag (7)!"},
      {"ssShort.bin", still, stillState, ""},
      {"asFlag.bin", walker, walkerState, "z2dAnimationController::loadStream() - Invalid finished flag (2)!"},
      {"asShort.bin", walker, walkerState, ""},
      {"csShort.bin", backdrop, backdropState, ""},
      {"scNaN.bin", belt, beltState, ""},
      {"svRange.bin", shape, shapeState, "Invalid Polygon Coordinate range; Must be -1 to +1! '(1.500000,0.000000)'"},
      {"svScale.bin", shape, shapeState, "Polygon Scales cannot be greater than one!"},
      {"svFill.bin", shape, shapeState, "z2dShapeVector::loadStream() - Invalid fill mode (3)!"},
      {"svShort.bin", shape, shapeState, ""},
      {"svHuge.bin", shape, shapeState, "z2dShapeVector::loadStream() - Invalid vertex count (2147483647) for the data left!"},
      {"svHugeUnsigned.bin", shape, shapeState, "Invalid vertex count (4294967295)"},
   };
   for (const HostileCase& test : cases)
   {
      const std::string before = test.state();
      // Made anew for each case and before the load, so a message printed by an earlier case
      // cannot satisfy this one.
      ConsoleCapture capture;
      const auto start = std::chrono::steady_clock::now();
      // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the file name
      // tells which one failed.
      EXPECT_FALSE(load(test.object, test.fixture)) << test.fixture;
      // A claimed count of billions is refused before anything is allocated or read.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << test.fixture;
      EXPECT_EQ(test.state(), before) << test.fixture;
      // Cases without a message are held only to the failed load, the time limit and the unchanged
      // state.
      if (*test.message)
      {
         EXPECT_TRUE(printed(capture, test.message)) << test.fixture;
      }
   }
}

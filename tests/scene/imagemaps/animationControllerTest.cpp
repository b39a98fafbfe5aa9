// The animation datablock's frame list and the controller's timing, without a display: image maps
// cut from Pillow strips compile their frames with no textures, which is all the controller reads.
// ctest: PROCESSORS 2

#include "scene/kinds/spriteAssetFixture.h"
#include "scene/imagemaps/animationController.h"
#include "scene/imagemaps/animationDatablock.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "math/mRandom.h"

#include <string>
#include <vector>

namespace
{
   // Declares a four-frame and a five-frame image map through script before each test, so the
   // tests only have to add animations on top.
   class AnimationTest : public SpriteAssetTest
   {
   protected:
      void SetUp() override
      {
         SpriteAssetTest::SetUp();
         // A skip raised in the base SetUp returns only from that function, so this one has to
         // stop by itself before it runs any script.
         if (IsSkipped())
            return;
         runScript("datablock z2dImageMapDatablock(Strip4Map) { imageName = \"strip4.png\"; imageMode = CELL; "
                   "cellWidth = 16; cellHeight = 16; filterPad = false; };"
                   "datablock z2dImageMapDatablock(Strip5Map) { imageName = \"strip5.png\"; imageMode = CELL; "
                   "cellWidth = 16; cellHeight = 16; filterPad = false; };");
         z2dImageMapDatablock* four = dynamic_cast<z2dImageMapDatablock*>(scriptObject("Strip4Map"));
         ASSERT_TRUE(four && four->getIsValid());
         // Most expected times in these tests rest on four frames per pass, 0.25 each for a pass
         // time of 1, so a wrong count stops the test here.
         ASSERT_EQ(four->getFrameCount(), 4u);
      }

      // Builds the datablock statement as text, with the extra fields placed after imageMap. The
      // tests read a null result as a refused declaration.
      z2dAnimationDatablock* animation(const std::string& name, const std::string& fields,
                                       const std::string& map = "Strip4Map")
      {
         return declare<z2dAnimationDatablock>(
            name, "datablock z2dAnimationDatablock(" + name + ") { imageMap = \"" + map + "\"; " + fields + " };");
      }
   };
}

// An empty list stands for all frames of the image map. Otherwise each entry is checked against
// the map, bad ones are dropped with a message, and a list with nothing left makes the declaration
// fail.
TEST_F(AnimationTest, FrameListsKeepOnlyFramesTheImageMapHas)
{
   struct ListCase
   {
      const char* frames;
      std::vector<S32> list;
      const char* message; // printed while the list is built, or ""
   };
   // The doubled backslashes leave the escapes for the script to resolve, so the third list
   // reaches the datablock with a real tab and newline between its numbers.
   const ListCase cases[] = {
      {"", {0, 1, 2, 3, 4}, ""},
      {"0 7 2", {0, 2}, "Skipping invalid frame #7 for animation (List1) using imageMap (Strip5Map) which only has frame(s) #0 to #4!"},
      {"4\\t3\\n-1", {4, 3}, "Skipping invalid frame #-1"},
      {"9 -2", {}, "Animation has no valid frames!"},
   };
   // Names follow the table order, and the second case expects "List1" in its message, so
   // inserting a row before it changes the expected text.
   int number = 0;
   for (const ListCase& test : cases)
   {
      // A capture for each case keeps a message printed by an earlier list from satisfying a later
      // one.
      ConsoleCapture capture;
      const std::string name = "List" + std::to_string(number++);
      z2dAnimationDatablock* datablock = animation(name, std::string("animationFrames = \"") + test.frames + "\";", "Strip5Map");
      if (test.list.empty())
      {
         EXPECT_EQ(datablock, nullptr) << test.frames;
      }
      else
      {
         ASSERT_NE(datablock, nullptr) << test.frames;
         EXPECT_TRUE(datablock->getIsValid());
         EXPECT_EQ(datablock->getFrameList(), test.list) << test.frames;
         // The pass time is 1 here and is shared among the frames that were kept: "0 7 2" keeps
         // two, so each lasts 0.5.
         EXPECT_FLOAT_EQ(datablock->getFrameTime(), 1.0f / F32(test.list.size()));
      }
      if (*test.message)
      {
         EXPECT_TRUE(printed(capture, test.message)) << test.frames;
      }
   }
}

TEST_F(AnimationTest, DatablocksWithoutAnImageMapOrAPassTimeAreRefused)
{
   ConsoleCapture capture;
   EXPECT_EQ(animation("NoMap", "", "NoSuchMap"), nullptr);
   EXPECT_TRUE(printed(capture, "ImageMap Datablock is invalid, cannot create animation! (UNKNOWN!)"));
   for (const char* time : {"0", "-1"})
   {
      // Both times print the same text, so the capture is emptied to make each one produce its
      // own.
      capture.clear();
      EXPECT_EQ(animation(std::string("NoTime") + (time[0] == '-' ? "Negative" : "Zero"),
                          std::string("animationTime = ") + time + ";"),
                nullptr);
      EXPECT_TRUE(printed(capture, "Invalid animationTime")) << time;
   }
   // Recalculating with a pass time set to zero later makes it invalid instead of dividing by it.
   z2dAnimationDatablock* later = animation("LaterZero", "");
   ASSERT_NE(later, nullptr);
   capture.clear();
   // The object already exists, so the failed recalculation cannot refuse its declaration. It
   // marks the datablock invalid instead, and the controller then declines to play it.
   runScript("LaterZero.animationTime = 0; LaterZero.calculateAnimation();");
   EXPECT_FALSE(later->getIsValid());
   EXPECT_TRUE(printed(capture, "Invalid animationTime"));
   z2dAnimationController controller;
   EXPECT_FALSE(controller.playAnimation("LaterZero", false, -1, false));
}

// Each case runs on a controller of its own: it may first play one animation to a set time, then
// plays the tested one and checks position, time and finished state after every update.
TEST_F(AnimationTest, ControllerTimingTable)
{
   ASSERT_NE(animation("Cycle", ""), nullptr);
   ASSERT_NE(animation("Once", "animationCycle = false;"), nullptr);
   ASSERT_NE(animation("Slow", "animationTime = 2;"), nullptr);
   ASSERT_NE(animation("Third", "startFrame = 2;"), nullptr);

   struct Step
   {
      // Time passed to one update, while the time field below is the controller's total
      // afterwards.
      F32 elapsed;
      S32 position;
      F32 time;
      bool finished;
   };
   struct TimingCase
   {
      const char* label;
      const char* first;    // played (and run to time `firstTime`) before `name`, or null
      F32 firstTime;
      const char* name;
      bool autoRestore;
      S32 startFrame;
      bool merge;
      std::vector<Step> steps;
      const char* finalName;
   };
   // Frames last 0.25 in a pass of 1, so time 2.6 is 0.6 into its pass and shows position 2. A
   // finished single pass is set to the middle of its last frame, 3.5 * 0.25 = 0.875. Merging at
   // 1.5 into a pass of 2 gives 1.5 * 2 = 3.0, which is 1.0 into the pass and, with frames of 0.5,
   // position 2. Restoring "Third" starts it again at its frame 2, hence time 0.5.
   const TimingCase cases[] = {
      {"cycling keeps its time, wraps its position", nullptr, 0, "Cycle", false, -1, false,
       {{0.6f, 2, 0.6f, false}, {2.0f, 2, 2.6f, false}, {0.15f, 3, 2.75f, false}}, "Cycle"},
      {"a single pass ends on its last frame", nullptr, 0, "Once", false, -1, false,
       {{0.5f, 2, 0.5f, false}, {0.5f, 3, 0.875f, true}, {1.0f, 3, 0.875f, true}}, "Once"},
      {"the end is reached within the tolerance", nullptr, 0, "Once", false, -1, false,
       {{0.99995f, 3, 0.875f, true}}, "Once"},
      {"a start frame argument", nullptr, 0, "Cycle", false, 3, false, {{0.0f, 3, 0.75f, false}}, "Cycle"},
      {"a start frame outside the list starts at 0", nullptr, 0, "Cycle", false, 7, false, {{0.0f, 0, 0.0f, false}}, "Cycle"},
      {"the datablock's start frame", nullptr, 0, "Third", false, -1, false, {{0.0f, 2, 0.5f, false}}, "Third"},
      {"merging keeps the fraction of the pass", "Cycle", 1.5f, "Slow", false, -1, true, {{0.0f, 2, 3.0f, false}}, "Slow"},
      {"auto-restore replays the previous animation by its own rules", "Third", 0.0f, "Once", true, -1, false,
       {{0.5f, 2, 0.5f, false}, {0.5f, 2, 0.5f, false}}, "Third"},
   };
   for (const TimingCase& test : cases)
   {
      SCOPED_TRACE(test.label);
      z2dAnimationController controller;
      // A controller that has played nothing yet reports itself finished.
      EXPECT_TRUE(controller.isAnimationFinished());
      if (test.first)
      {
         ASSERT_TRUE(controller.playAnimation(test.first, false, -1, false));
         // Passes the difference because the first animation may not start at zero, and the step
         // can be negative: "Third" starts at 0.5 and is moved by -0.5 to reach time 0.
         controller.updateAnimation(test.firstTime - controller.getAnimationTime());
      }
      ASSERT_TRUE(controller.playAnimation(test.name, test.autoRestore, test.startFrame, test.merge));
      for (const Step& step : test.steps)
      {
         controller.updateAnimation(step.elapsed);
         EXPECT_EQ(controller.getCurrentFrame(), step.position);
         EXPECT_NEAR(controller.getAnimationTime(), step.time, 1e-4f);
         EXPECT_EQ(controller.isAnimationFinished(), step.finished);
      }
      EXPECT_STREQ(controller.getAnimationName(), test.finalName);
   }
}

TEST_F(AnimationTest, FrameChangesAreReportedOnlyWhenThePositionMoves)
{
   ASSERT_NE(animation("Cycle", ""), nullptr);
   z2dAnimationController controller;
   ASSERT_TRUE(controller.playAnimation("Cycle", false, -1, false));
   // At 0.1 the first frame, which lasts to 0.25, is still showing; the next update reaches 0.3
   // and so moves to position 1.
   EXPECT_FALSE(controller.updateAnimation(0.1f));
   EXPECT_TRUE(controller.updateAnimation(0.2f));
   EXPECT_EQ(controller.getCurrentImageMapFrame(), 1);
   // Choosing a frame also moves the time to that frame's start, 3 * 0.25 = 0.75.
   controller.setAnimationFrame(3);
   EXPECT_EQ(controller.getCurrentFrame(), 3);
   EXPECT_FLOAT_EQ(controller.getAnimationTime(), 0.75f);

   ConsoleCapture capture;
   // Positions outside the list leave the current one alone. The message gives the last valid
   // position, 3, and not the count of 4.
   controller.setAnimationFrame(4);
   controller.setAnimationFrame(-1);
   EXPECT_EQ(controller.getCurrentFrame(), 3);
   EXPECT_TRUE(printed(capture, "Animation Frame-Index Invalid (frame#4 of 3 in Cycle)"));
   EXPECT_TRUE(printed(capture, "Animation Frame-Index Invalid (frame#-1 of 3 in Cycle)"));
}

TEST_F(AnimationTest, StartRulesWarnAndRandomStartsStayInsideThePass)
{
   z2dAnimationDatablock* late = animation("LateStart", "startFrame = 9;");
   ASSERT_NE(late, nullptr);
   ConsoleCapture capture;
   z2dAnimationController controller;
   // A start frame beyond the list passes declaration and is only caught on playing. The
   // correction is written into the datablock itself, so script reads 0 afterwards too.
   ASSERT_TRUE(controller.playAnimation("LateStart", false, -1, false));
   EXPECT_TRUE(printed(capture, "Animation Start-Frame Invalid; Starting at frame#0! (frame#9 of 3 in LateStart)"));
   EXPECT_EQ(late->getStartFrame(), 0);
   EXPECT_EQ(runScript("return LateStart.startFrame;"), "0");
   EXPECT_EQ(controller.getCurrentFrame(), 0);

   ASSERT_NE(animation("Random", "randomStart = true; animationCycle = false;"), nullptr);
   gRandomGenerator.setSeed(5);
   // Becomes true once a start falls in the second half of the pass, so a random start stuck near
   // zero fails the test.
   bool spread = false;
   for (int i = 0; i < 500; ++i)
   {
      z2dAnimationController random;
      ASSERT_TRUE(random.playAnimation("Random", false, -1, false));
      // A single pass counts as over slightly before its full time, so a random start too close to
      // 1 would be finished before it had played.
      EXPECT_LT(random.getAnimationTime(), 0.999f);
      EXPECT_FALSE(random.isAnimationFinished());
      spread = spread || random.getAnimationTime() > 0.5f;
   }
   EXPECT_TRUE(spread);
}

TEST_F(AnimationTest, PlayingRefusalsChangeNothing)
{
   ASSERT_NE(animation("Cycle", ""), nullptr);
   z2dAnimationController controller;
   ASSERT_TRUE(controller.playAnimation("Cycle", false, 2, false));
   // Taken while "Cycle" is playing, so a refused call that adds a lock or drops the current one
   // changes the count.
   const U32 locks = controller.getImageMap()->getLockCount();
   ConsoleCapture capture;
   EXPECT_FALSE(controller.playAnimation("", false, -1, false));
   EXPECT_FALSE(controller.playAnimation("NoSuchAnimation", false, -1, false));
   // This name belongs to an existing object of another class, which must be refused just like an
   // unknown name.
   EXPECT_FALSE(controller.playAnimation("Strip4Map", false, -1, false));
   EXPECT_TRUE(printed(capture, "Invalid z2dAnimationDatablock datablock (NoSuchAnimation)"));
   EXPECT_TRUE(printed(capture, "Invalid z2dAnimationDatablock datablock (Strip4Map)"));
   EXPECT_STREQ(controller.getAnimationName(), "Cycle");
   EXPECT_EQ(controller.getCurrentFrame(), 2);
   EXPECT_EQ(controller.getImageMap()->getLockCount(), locks);
}

TEST_F(AnimationTest, AFrameTheRecompiledImageMapNoLongerHasIsNotShown)
{
   ASSERT_NE(animation("Cycle", ""), nullptr);
   z2dAnimationController controller;
   ASSERT_TRUE(controller.playAnimation("Cycle", false, 3, false));
   EXPECT_TRUE(controller.hasFrame());

   ConsoleCapture capture;
   // Recompiling leaves two frames in the image map, while the animation's list still names frames
   // 0 to 3.
   runScript("Strip4Map.cellCountX = 2; Strip4Map.compile();");
   ASSERT_EQ(controller.getImageMap()->getFrameCount(), 2u);
   // No time passes, so the position stays at 3 and the update meets a frame number the map has
   // lost.
   controller.updateAnimation(0.0f);
   EXPECT_FALSE(controller.hasFrame());
   EXPECT_EQ(controller.getCurrentTexture(), nullptr);
   EXPECT_TRUE(printed(capture, "Invalid Frame#3 Selected for Animation (Cycle)"));

   controller.updateAnimation(0.25f); // wraps to position 0, which still exists
   EXPECT_TRUE(controller.hasFrame());
   EXPECT_EQ(controller.getCurrentFrame(), 0);

   // A deleted image map leaves the controller inactive, not dangling.
   runScript("Strip4Map.delete();");
   EXPECT_FALSE(controller.isAnimationActive());
   EXPECT_FALSE(controller.updateAnimation(0.25f));
}

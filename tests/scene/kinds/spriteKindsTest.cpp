// The sprite kinds' state rules without drawing: what each copies to another object of its kind,
// the scroller's tick offsets across a wrap, and the shape vector's local polygon under flips and
// sizes.
// ctest: PROCESSORS 2

#include "scene/kinds/spriteAssetFixture.h"
#include "scene/kinds/animatedSprite.h"
#include "scene/kinds/chunkedSprite.h"
#include "scene/kinds/scroller.h"
#include "scene/kinds/shapeVector.h"
#include "scene/kinds/staticSprite.h"

#include <string>

namespace
{
   // Drives the sprite kinds through objects made by script and checked from C++. SetUp declares a
   // scene, a group and the datablocks the tests refer to by name; make builds an object in that
   // scene, hands it to the group and returns it as a typed pointer. The tests then call setters,
   // copyTo or a tick directly and read the getters back, so no running scene is needed. TearDown
   // removes the group and the scene, which lets the next test declare the same names again.
   class SpriteKindsTest : public SpriteAssetTest
   {
   protected:
      void SetUp() override
      {
         SpriteAssetTest::SetUp();
         // A skip in the base SetUp marks the test but does not leave this function, so it has to
         // be asked for before any script runs.
         if (IsSkipped())
            return;
         // Strip4Map is declared before WalkAnim because the animation refers to it by name. CELL
         // mode cuts the strip into 16 x 16 frames, which the tests pick by number.
         runScript("new SimGroup(SpriteTestObjects); new z2dSceneGraph(SpriteTestScene);"
                   "datablock z2dImageMapDatablock(Strip4Map) { imageName = \"strip4.png\"; imageMode = CELL; "
                   "cellWidth = 16; cellHeight = 16; };"
                   "datablock z2dImageMapDatablock(CheckerMap) { imageName = \"checker64.png\"; imageMode = FULL; };"
                   "datablock z2dAnimationDatablock(WalkAnim) { imageMap = \"Strip4Map\"; };");
      }
      void TearDown() override
      {
         // GoogleTest calls TearDown even after a skipped SetUp, when neither object exists, hence
         // the isObject guards. Deleting the group also deletes the objects make added to it, and
         // that happens before their scene goes.
         runScript("if (isObject(SpriteTestObjects)) SpriteTestObjects.delete();"
                   "if (isObject(SpriteTestScene)) SpriteTestScene.delete();");
         SpriteAssetTest::TearDown();
      }

      // The text in fields is pasted into the initialiser block, so each assignment in it must end
      // with a semicolon. The group owns the object and callers must not delete it. The cast gives
      // null when the object is not a T.
      template <typename T> T* make(const std::string& className, const std::string& fields = "")
      {
         // $made is overwritten by each call; earlier objects live on because the group holds
         // them.
         runScript("$made = new " + className + "() { scenegraph = SpriteTestScene; " + fields +
                   " }; SpriteTestObjects.add($made);");
         return dynamic_cast<T*>(scriptObject("$made"));
      }
   };
}

TEST_F(SpriteKindsTest, EachKindCopiesItsOwnState)
{
   z2dStaticSprite* still = make<z2dStaticSprite>("z2dStaticSprite");
   ASSERT_TRUE(still->setImageMap("Strip4Map", 3));
   z2dStaticSprite* stillCopy = make<z2dStaticSprite>("z2dStaticSprite");
   still->copyTo(stillCopy);
   EXPECT_EQ(stillCopy->getValidImageMap(), still->getValidImageMap());
   EXPECT_EQ(stillCopy->getFrame(), 3u);

   runScript("function CopyTarget::onAnimationStart(%this) { %this.started++; }");
   // The copy takes the original's class first, so the original's namespace hears the start.
   z2dAnimatedSprite* walker =
      make<z2dAnimatedSprite>("z2dAnimatedSprite", "class = \"CopyTarget\"; animationName = \"WalkAnim\";");
   z2dAnimatedSprite* walkerCopy = make<z2dAnimatedSprite>("z2dAnimatedSprite");
   walker->copyTo(walkerCopy);
   EXPECT_STREQ(walkerCopy->getAnimationController().getAnimationName(), "WalkAnim");
   // The callback's %this is the copy, so the counter is a field on the copy. Reading 1 means
   // copyTo started the animation there, and only once.
   EXPECT_EQ(runScript("return " + std::string(walkerCopy->getIdString()) + ".started;"), "1");

   // The offset passes as an offset: a copy shows the texture where the original does.
   z2dScroller* belt = make<z2dScroller>("z2dScroller", "Size = \"100 50\"; imageMap = \"CheckerMap\";");
   belt->setRepeat(2, 3);
   belt->setScroll(4, 5);
   belt->setScrollPosition(0.25f, 0.5f);
   // The target is made at 10 x 10 against the original's 100 x 50, yet the position must read
   // back as the plain 0.25 and 0.5.
   z2dScroller* beltCopy = make<z2dScroller>("z2dScroller", "Size = \"10 10\";");
   belt->copyTo(beltCopy);
   EXPECT_STREQ(beltCopy->getImageMapName(), "CheckerMap");
   EXPECT_FLOAT_EQ(beltCopy->getRepeatX(), 2);
   EXPECT_FLOAT_EQ(beltCopy->getRepeatY(), 3);
   EXPECT_FLOAT_EQ(beltCopy->getScrollX(), 4);
   EXPECT_FLOAT_EQ(beltCopy->getScrollY(), 5);
   EXPECT_FLOAT_EQ(beltCopy->getScrollPositionX(), 0.25f);
   EXPECT_FLOAT_EQ(beltCopy->getScrollPositionY(), 0.5f);

   // The polygon, fill and colours pass; the polygon scale does not.
   z2dShapeVector* shape = make<z2dShapeVector>("z2dShapeVector");
   ASSERT_TRUE(shape->setPolyPrimitive(5));
   ASSERT_TRUE(shape->setPolyScale(Point2F(0.5f, 0.5f)));
   shape->setFillMode(true);
   ASSERT_TRUE(shape->setFillColourString("0 1 0 0.5"));
   // Three numbers are accepted as well as four: the alpha may be left out.
   ASSERT_TRUE(shape->setLineColourString("0 0 1"));
   z2dShapeVector* shapeCopy = make<z2dShapeVector>("z2dShapeVector");
   shape->copyTo(shapeCopy);
   EXPECT_EQ(shapeCopy->getPoly(), shape->getPoly());
   EXPECT_TRUE(shapeCopy->getFillMode());
   EXPECT_FLOAT_EQ(shapeCopy->getFillColour().alpha, 0.5f);
   EXPECT_FLOAT_EQ(shapeCopy->getLineColour().blue, 1.0f);
   EXPECT_FLOAT_EQ(shapeCopy->getPolyScale().x, 1.0f);

   // A chunked sprite's copy takes neither the image nor the repeats.
   runScript("datablock z2dChunkedImageDatablock(BigImage) { imageName = \"big600x300.png\"; };");
   z2dChunkedSprite* backdrop = make<z2dChunkedSprite>("z2dChunkedSprite");
   ASSERT_TRUE(backdrop->setChunkedImage("BigImage"));
   backdrop->setRepeat(3, 2);
   z2dChunkedSprite* backdropCopy = make<z2dChunkedSprite>("z2dChunkedSprite");
   backdrop->copyTo(backdropCopy);
   EXPECT_EQ(backdropCopy->getChunkedImage(), nullptr);
   EXPECT_EQ(backdropCopy->getRepeatX(), 1u);
}

// A tick that passes 1 leaves the current offset above 1, and the next tick takes the whole turn
// off both offsets. Wrapping the current one at once would make the drawing between ticks blend
// 0.98 with 0.03, and the texture would jump back to 0.505.
TEST_F(SpriteKindsTest, ScrollerKeepsBothOffsetsAcrossAWrapForOneTick)
{
   z2dScroller* belt = make<z2dScroller>("z2dScroller", "Size = \"100 50\"; imageMap = \"CheckerMap\"; repeatX = 2;");
   // 2 / 100 x 78.125 x 0.032 = 0.05 a tick.
   belt->setScroll(78.125f, 0);
   belt->setScrollPosition(0.98f, 0);
   z2dDebugStats stats;
   belt->integrateObject(0, 0.032f, stats);
   EXPECT_NEAR(belt->getPreviousTickOffset().x, 0.98f, 1e-5f);
   EXPECT_NEAR(belt->getCurrentTickOffset().x, 1.03f, 1e-5f);
   belt->interpolateObject(0.5f);
   EXPECT_NEAR(belt->getRenderOffset().x, 1.005f, 1e-5f) << "halfway across the wrap, continuous";
   // This tick starts by turning 1.03 into 0.03, which becomes the previous offset, and then adds
   // 0.05 to reach 0.08.
   belt->integrateObject(0, 0.032f, stats);
   EXPECT_NEAR(belt->getPreviousTickOffset().x, 0.03f, 1e-5f);
   EXPECT_NEAR(belt->getCurrentTickOffset().x, 0.08f, 1e-5f);
   EXPECT_NEAR(belt->getScrollPositionX(), 0.08f, 1e-5f);

   // Backwards: wraps likewise when passing below 0.
   belt->setScroll(-78.125f, 0);
   belt->setScrollPosition(0.02f, 0);
   belt->integrateObject(0, 0.032f, stats);
   EXPECT_NEAR(belt->getCurrentTickOffset().x, -0.03f, 1e-5f);
   belt->integrateObject(0, 0.032f, stats);
   // The expected offsets stay negative here: 0.02 - 0.05 = -0.03, then -0.03 - 0.05 = -0.08, with
   // no 1 added.
   EXPECT_NEAR(belt->getScrollPositionX(), -0.08f, 1e-5f);
}

// A local vertex is the polygon's coordinate times the polygon scale times half the size, negated
// on a flipped axis. Each setter has to refresh the local polygon itself, since the test reads it
// straight after the call.
TEST_F(SpriteKindsTest, ShapeVectorLocalPolygonFollowsSizeScaleAndFlips)
{
   z2dShapeVector* shape = make<z2dShapeVector>("z2dShapeVector", "Size = \"4 2\";");
   ASSERT_TRUE(shape->setPolyCustom(2, "1 0.5 -1 -1"));
   ASSERT_EQ(shape->getLocalPolygon().size(), 2u);
   // 1 x 4 / 2 = 2 and 0.5 x 2 / 2 = 0.5.
   EXPECT_EQ(shape->getLocalPolygon()[0], Point2F(2.0f, 0.5f));
   shape->setFlip(true, false);
   EXPECT_EQ(shape->getLocalPolygon()[0], Point2F(-2.0f, 0.5f));
   // setFlip sets both flags rather than toggling them: x stays flipped, so the second vertex goes
   // from (-2, -1) to (2, 1).
   shape->setFlip(true, true);
   EXPECT_EQ(shape->getLocalPolygon()[1], Point2F(2.0f, 1.0f));
   shape->setSize(Point2F(8, 8));
   EXPECT_EQ(shape->getLocalPolygon()[1], Point2F(4.0f, 4.0f));
   ASSERT_TRUE(shape->setPolyScale(Point2F(0.5f, 0.25f)));
   // With both flips still on, 4 x 0.5 = 2 and 4 x 0.25 = 1.
   EXPECT_EQ(shape->getLocalPolygon()[1], Point2F(2.0f, 1.0f));
   // One bad axis refuses the whole call, whether it is above 1 or exactly 0, and the scale set
   // before stays.
   EXPECT_FALSE(shape->setPolyScale(Point2F(1.5f, 1.0f)));
   EXPECT_FALSE(shape->setPolyScale(Point2F(0.0f, 1.0f)));
   EXPECT_EQ(shape->getPolyScale(), Point2F(0.5f, 0.25f));
}

TEST_F(SpriteKindsTest, ScrollerFieldDefaultsGoIntoTheDefaultConfiguration)
{
   // The datablock sets only Layer and must be the default before the scroller is made, because
   // making the scroller is what fills in the other fields. A field nobody wrote would read as
   // empty text, so the zeros show that the defaults were really stored.
   runScript("datablock z2dSceneObjectDatablock(ScrollerDefaults) { Layer = 0; }; setDefaultSceneObjectDatablock(ScrollerDefaults);");
   make<z2dScroller>("z2dScroller");
   EXPECT_EQ(runScript("return ScrollerDefaults.repeatX SPC ScrollerDefaults.scrollY SPC ScrollerDefaults.scrollPositionX;"),
             "1 0 0");
}

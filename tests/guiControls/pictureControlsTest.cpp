// Picture buttons and image controls without a display: which pictures a bitmap button finds and
// shows per state, sizes taken from pictures, the bitmap control's offsets and loading, the
// border control's wake, the chunked control's image name, the fade's cover alpha on a fake
// clock, and the separator and video-flag controls' fields.

#include "gui/controls/guiBitmapBorderCtrl.h"
#include "gui/controls/guiBitmapButtonCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiChunkedBitmapCtrl.h"
#include "gui/controls/guiFadeinBitmapCtrl.h"
#include "gui/controls/guiIconButtonCtrl.h"
#include "gui/controls/guiToolboxButtonCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
class PictureControlsTest : public GuiControlsTest
{
protected:
   // Gives the bare name, buttons/a_n becoming a_n, as a std::string, so that EXPECT_EQ against a
   // const char* compares the characters and not two pointers. A texture without a name gives an
   // empty string.
   static std::string textureName(const TextureHandle& texture)
   {
      const char* name = texture.getName();
      if (!name)
         return "";
      // The base name of the file the texture came from, without the folder.
      std::string text = name;
      const size_t slash = text.find_last_of('/');
      return slash == std::string::npos ? text : text.substr(slash + 1);
   }
};

// Each case writes some of the pictures and states what each state then shows. Depressed falls
// back to highlighted and highlighted to normal, while inactive goes straight to normal. In the
// second case b and b_h exist: with no b_d the depressed state takes b_h, and with no b_i the
// inactive state takes b.
TEST_F(PictureControlsTest, BitmapButtonsFallBackFromStateToState)
{
   const ColorI red(255, 0, 0, 255);
   struct Case
   {
      const char* what;
      // The first letter of the first entry becomes the base name, so a_n leads to buttons/a. The
      // letters differ because earlier cases leave their files in the folder, where a shared base
      // would find them.
      std::vector<const char*> files;
      const char* normal;
      const char* highlighted;
      const char* depressed;
      const char* inactive;
   } cases[] = {
      {"all four", {"a_n", "a_h", "a_d", "a_i"}, "a_n", "a_h", "a_d", "a_i"},
      {"the base name itself", {"b", "b_h"}, "b", "b_h", "b_h", "b"},
      {"no _h", {"c_n", "c_d"}, "c_n", "c_n", "c_d", "c_n"},
      {"no _h and no _d", {"d_n"}, "d_n", "d_n", "d_n", "d_n"},
   };
   for (const Case& c : cases)
   {
      for (const char* file : c.files)
         writeImage(std::string("buttons/") + file + ".png", 8, 8, red);
      const std::string base = std::string("buttons/") + std::string(c.files[0]).substr(0, 1);
      runScript("new GuiBitmapButtonCtrl(T0) { bitmap = \"" + base + "\"; };");
      GuiBitmapButtonCtrl* button = control<GuiBitmapButtonCtrl>("T0");
      // Capturing starts after the script and before the wake, so the lines are those of the
      // picture lookup. One containing _i would mean the optional inactive picture was reported as
      // missing.
      ConsoleCapture capture;
      button->awaken();
      EXPECT_EQ(textureName(button->getNormalTexture()), c.normal) << c.what;
      EXPECT_EQ(textureName(button->getHighlightTexture()), c.highlighted) << c.what;
      EXPECT_EQ(textureName(button->getDepressedTexture()), c.depressed) << c.what;
      EXPECT_EQ(textureName(button->getInactiveTexture()), c.inactive) << c.what;
      for (const auto& line : capture.lines())
         EXPECT_EQ(line.text.find("_i"), std::string::npos) << c.what << ": the inactive picture is looked up quietly";

      // The picture each state shows.
      EXPECT_EQ(textureName(button->getStateTexture()), c.normal);
      // The states follow from real events: entering highlights and pressing inside depresses. The
      // release comes before setActive(false), so the last check does not depend on a press still
      // in progress.
      button->onMouseEnter(mouse());
      EXPECT_EQ(textureName(button->getStateTexture()), c.highlighted);
      button->onMouseDown(mouse());
      EXPECT_EQ(textureName(button->getStateTexture()), c.depressed);
      button->onMouseUp(mouse());
      button->setActive(false);
      EXPECT_EQ(textureName(button->getStateTexture()), c.inactive);
      // The next case creates its own T0 and looks it up by that name, so this one has to go
      // first.
      runScript("T0.delete();");
   }
}

TEST_F(PictureControlsTest, BitmapButtonsLoadOnlyWhileAwake)
{
   writeImage("pics/go_n.png", 20, 10, ColorI(0, 255, 0, 255));
   // No bitmap is given here, so setBitmap is the only source of the name. The button must keep
   // that string across sleep, because awaken loads the textures from it again.
   runScript("new GuiBitmapButtonCtrl(T0);");
   GuiBitmapButtonCtrl* button = control<GuiBitmapButtonCtrl>("T0");
   runScript("T0.setBitmap(\"pics/go\");");
   EXPECT_STREQ(button->getBitmapName(), "pics/go");
   EXPECT_TRUE(button->getNormalTexture().isNull()) << "asleep, only the name is stored";
   button->awaken();
   EXPECT_FALSE(button->getNormalTexture().isNull());
   button->sleep();
   EXPECT_TRUE(button->getNormalTexture().isNull()) << "released at sleep";

   // A 0 x 0 button takes its picture's size when the editor applies its fields.
   button->awaken();
   // The resize is repeated once minExtent is 0 0, because a minimum extent can hold the first one
   // above zero. The picture's size is taken over for a 0 x 0 extent.
   button->resize(button->getPosition(), Point2I(0, 0));
   runScript("T0.minExtent = \"0 0\";");
   button->resize(button->getPosition(), Point2I(0, 0));
   button->inspectPreApply();
   button->inspectPostApply();
   EXPECT_EQ(button->getExtent(), Point2I(20, 10));

   // The icon button adds 4 each way.
   runScript("new GuiIconButtonCtrl(T1) { minExtent = \"0 0\"; extent = \"0 0\"; };");
   GuiIconButtonCtrl* icon = control<GuiIconButtonCtrl>("T1");
   icon->awaken();
   runScript("T1.setBitmap(\"pics/go_n\");");
   ASSERT_FALSE(icon->getIconTexture().isNull());
   EXPECT_EQ(icon->getIconBitmapName()[0], '/') << "the icon's name is made a full path";
   icon->inspectPreApply();
   icon->inspectPostApply();
   EXPECT_EQ(icon->getExtent(), Point2I(24, 14));
}

TEST_F(PictureControlsTest, ToolboxButtonsAreRadioButtonsWithDefaultPictures)
{
   writeImage("tools/brush.png", 16, 16, ColorI(1, 2, 3, 255));
   runScript("new GuiControl(T0) { new GuiToolboxButtonCtrl(T1); new GuiToolboxButtonCtrl(T2); };");
   GuiToolboxButtonCtrl* tool = control<GuiToolboxButtonCtrl>("T1");
   EXPECT_EQ(tool->getExtent(), Point2I(48, 48));
   EXPECT_EQ(tool->getMinExtent(), Point2I(16, 16));
   EXPECT_EQ(tool->getTipHoverTime(), 100);
   EXPECT_EQ(runScript("return T1.buttonType;"), "RadioButton");
   EXPECT_EQ(runScript("return T1.loweredBitmap;"), "sceneeditor/client/images/buttondown");
   EXPECT_EQ(runScript("return T1.hoverBitmap;"), "sceneeditor/client/images/buttonup");
   control("T0")->awaken();
   // T1 is switched on first and T2 second. The values 0 1 show that a radio button clears its
   // neighbour under the same parent.
   runScript("T1.performClick(); T2.performClick();");
   EXPECT_EQ(runScript("return T1.getValue() SPC T2.getValue();"), "0 1");

   runScript("T1.setNormalBitmap(\"tools/brush\");");
   EXPECT_FALSE(tool->getTexture(GuiToolboxButtonCtrl::NormalPicture).isNull());
   runScript("T1.setNormalBitmap(\"\");");
   EXPECT_TRUE(tool->getTexture(GuiToolboxButtonCtrl::NormalPicture).isNull());
}

TEST_F(PictureControlsTest, BitmapControlOffsetsAndLoading)
{
   writeImage("art/square.png", 64, 64, ColorI(9, 9, 9, 255));
   runScript("new GuiBitmapCtrl(T0);");
   GuiBitmapCtrl* bitmap = control<GuiBitmapCtrl>("T0");
   struct Case
   {
      // Without an image each axis wraps into 0 to 255, negative values included: 513 - 512 = 1
      // and -257 + 512 = 255. A plain C++ remainder would keep the sign and give -1 for both -1
      // and -257.
      S32 x, y;
      Point2I expected;
   } withoutImage[] = {{-1, 0, {255, 0}}, {256, 513, {0, 1}}, {-257, -1, {255, 255}}};
   for (const Case& c : withoutImage)
   {
      runScript("T0.setValue(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ");");
      EXPECT_EQ(bitmap->getStartOffset(), c.expected) << c.x << " " << c.y;
   }

   // Assigning the field loads at once, asleep or not; the offset then grows by half the image.
   runScript("T0.bitmap = \"art/square\";");
   EXPECT_FALSE(bitmap->getTexture().isNull());
   runScript("T0.setValue(0, 0);");
   EXPECT_EQ(bitmap->getStartOffset(), Point2I(32, 32));
   EXPECT_EQ(runScript("return T0.bitmap;"), "art/square");

   // A missing image leaves no texture and says so.
   ConsoleCapture capture;
   // The square is still loaded at this point, so the null texture also shows that a failed load
   // does not leave the previous image in place.
   runScript("T0.setBitmap(\"art/missing\");");
   EXPECT_TRUE(bitmap->getTexture().isNull());
   EXPECT_TRUE(capture.contains("Could not locate texture: art/missing"));

   // The editor sizes a 0 x 0 control to its image only when it does not tile.
   runScript("T0.setBitmap(\"art/square\"); T0.minExtent = \"0 0\"; T0.extent = \"0 0\";");
   bitmap->inspectPostApply();
   EXPECT_EQ(bitmap->getExtent(), Point2I(64, 64));
   runScript("new GuiBitmapCtrl(T1) { bitmap = \"art/square\"; wrap = true; minExtent = \"0 0\"; extent = \"0 0\"; };");
   // T1 has the same image and the same empty extent as T0 above. Only wrap differs, so tiling is
   // what keeps it at 0 x 0.
   control("T1")->inspectPostApply();
   EXPECT_EQ(control("T1")->getExtent(), Point2I(0, 0));

   // Sleep releases the texture; wake reloads it.
   bitmap->awaken();
   EXPECT_TRUE(bitmap->isActive());
   bitmap->sleep();
   EXPECT_TRUE(bitmap->getTexture().isNull());
   bitmap->awaken();
   EXPECT_FALSE(bitmap->getTexture().isNull());
}

TEST_F(PictureControlsTest, ABorderControlNeedsEightPiecesToWake)
{
   const ColorI c(200, 100, 50, 255);
   // Seven pieces lie in one row and eight in two rows of four, so the control has to count pieces
   // over the rows and not just across the first one.
   std::unique_ptr<GBitmap> seven(bitmapArrayImage({{c, c, c, c, c, c, c}}, 4, 4));
   std::unique_ptr<GBitmap> eight(bitmapArrayImage({{c, c, c, c}, {c, c, c, c}}, 4, 4));
   writeImage("seven.png", *seven);
   writeImage("eight.png", *eight);
   runScript("new GuiControlProfile(P0) { bitmap = \"seven\"; }; new GuiControlProfile(P1) { bitmap = \"eight\"; };"
             "new GuiControl(T0) { new GuiBitmapBorderCtrl(T1) { profile = P0; };"
             "  new GuiBitmapBorderCtrl(T2) { profile = P1; }; };");
   ConsoleCapture capture;
   // Waking the parent wakes its children. T1 fails and is deleted on the way while its sibling T2
   // survives, so the walk must cope with a child that vanishes.
   control("T0")->awaken();
   EXPECT_EQ(runScript("return isObject(T1) SPC isObject(T2);"), "0 1") << "a failed wake deletes the control";
   EXPECT_TRUE(capture.contains("GuiControl::awaken: failed onWake for obj: T1"));
   EXPECT_EQ(scriptObject("P0") ? dynamic_cast<GuiControlProfile*>(scriptObject("P0"))->getRefCount() : -1, 0)
      << "the failed control gave its profile back";
}

TEST_F(PictureControlsTest, ChunkedImagesComeFromTheFieldOrTheVariableAtWake)
{
   // The widths differ, 300 against 20, so the width alone tells which image is loaded in the
   // checks below.
   writeImage("big/one.png", 300, 20, ColorI(1, 1, 1, 255));
   writeImage("big/two.png", 20, 300, ColorI(2, 2, 2, 255));
   runScript("$T::image = \"big/two\"; new GuiChunkedBitmapCtrl(T0) { bitmap = \"big/one\"; };");
   GuiChunkedBitmapCtrl* chunked = control<GuiChunkedBitmapCtrl>("T0");
   EXPECT_TRUE(chunked->getTexture().isNull()) << "held only while awake";
   chunked->awaken();
   EXPECT_EQ(chunked->getTexture().getWidth(), 300u);
   EXPECT_EQ(chunked->getTexture().getTextureCountWidth(), 2u);

   // Awake, setBitmap shows the new image at once; asleep, at the next wake.
   runScript("T0.setBitmap(\"big/two\");");
   EXPECT_EQ(chunked->getTexture().getWidth(), 20u);
   EXPECT_TRUE(chunked->isAwake());
   chunked->sleep();
   runScript("T0.setBitmap(\"big/one\");");
   EXPECT_TRUE(chunked->getTexture().isNull());
   chunked->awaken();
   EXPECT_EQ(chunked->getTexture().getWidth(), 300u);

   // With useVariable, the variable's value at wake names the image.
   chunked->sleep();
   // The bitmap field was last given big/one, which is 300 wide. A width of 20 after the wake
   // therefore proves that the name came from the variable, still big/two.
   runScript("T0.useVariable = true; T0.variable = \"$T::image\";");
   chunked->awaken();
   EXPECT_EQ(chunked->getTexture().getWidth(), 20u);
   runScript("$T::image = \"big/one\";");
   EXPECT_EQ(chunked->getTexture().getWidth(), 20u);
   chunked->sleep();
   chunked->awaken();
   EXPECT_EQ(chunked->getTexture().getWidth(), 300u);
   runScript("$T::image = \"\";");
   chunked->sleep();
   chunked->awaken();
   EXPECT_TRUE(chunked->getTexture().isNull()) << "an empty name shows nothing";
}

TEST_F(PictureControlsTest, TheFadeCoversThePictureOnTheRealClock)
{
   host->realMs = 5000;
   runScript("new GuiFadeinBitmapCtrl(T0);");
   GuiFadeinBitmapCtrl* fade = control<GuiFadeinBitmapCtrl>("T0");
   fade->awaken();
   struct Case
   {
      // Times count from the wake: 1000 ms of fade-in, 2000 of waiting, 1000 of fade-out. Alpha
      // 255 covers the picture and 0 shows it. Fractions are cut off: at 1 the alpha is 255 * 999
      // / 1000 = 254.7, giving 254, and at 3500 it is 127.5, giving 127.
      U32 t;
      U32 alpha;
      bool done;
   } cases[] = {
      {0, 255, false},    {1, 254, false},    {500, 127, false},  {999, 0, false},   {1000, 0, false},
      {2999, 0, false},   {3000, 0, false},   {3001, 0, false},   {3500, 127, false}, {3999, 254, false},
      {4000, 255, true},
   };
   for (const Case& c : cases)
   {
      // coverAlpha has to come before isDone. The fake clock stands still here, so it is this call
      // that sets the done flag once the time passed in reaches the end.
      EXPECT_EQ(fade->coverAlpha(c.t), c.alpha) << c.t;
      EXPECT_EQ(fade->isDone(), c.done) << c.t;
   }

   // Without a fade-out the picture stays shown, done once the wait is over.
   runScript("T0.fadeoutTime = 0;");
   // Sleeping and waking also clears the done flag left by the 4000 entry; without that isDone
   // would already be true at 2999. The end now lies at 1000 + 2000 = 3000, where the alpha stays
   // 0 instead of climbing.
   fade->sleep();
   fade->awaken();
   EXPECT_EQ(fade->coverAlpha(2999), 0u);
   EXPECT_FALSE(fade->isDone());
   EXPECT_EQ(fade->coverAlpha(3000), 0u);
   EXPECT_TRUE(fade->isDone());
   EXPECT_EQ(runScript("return T0.done;"), "1");
   // Without a fade-in it starts fully shown; waking again starts over.
   runScript("T0.fadeinTime = 0;");
   fade->sleep();
   fade->awaken();
   EXPECT_FALSE(fade->isDone());
   EXPECT_EQ(fade->coverAlpha(0), 0u);

   // A press or a key raises "click" once; the key is taken.
   runScript("$T::clicks = 0; function T0::click(%this) { $T::clicks++; }");
   // The handler is found through the control's name. One press and one key make two clicks, and
   // the true result marks the key as used.
   fade->onMouseDown(mouse());
   EXPECT_TRUE(fade->onKeyDown(key(50)));
   EXPECT_EQ(runScript("return $T::clicks;"), "2");
}

TEST_F(PictureControlsTest, SeparatorAndVideoFlagDefaults)
{
   runScript("new GuiSeparatorCtrl(T0); new GuiAviBitmapCtrl(T1);");
   EXPECT_EQ(control("T0")->getExtent(), Point2I(12, 35));
   EXPECT_EQ(runScript("return T0.Type SPC T0.BorderMargin SPC T0.Invisible SPC T0.LeftMargin;"), "Vertical 2 0 0");
   // Nothing was woken or played before this check, so a new control already counts as done and a
   // script waiting for it goes on at once.
   EXPECT_EQ(runScript("return T1.done;"), "1");
}
} // namespace

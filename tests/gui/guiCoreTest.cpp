// Profiles, cursors and the tree of controls: copying the default look, counted references and
// what happens to their users when a profile goes, bitmap arrays, the sizing rules, waking and
// sleeping, saving and the script methods.

#include "dgl/gBitmap.h"
#include "gui/core/guiBitmapArray.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiEditorHooks.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Classes whose names exercise the profile-name rule.
class TestStackControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(TestStackControl);
};
IMPLEMENT_CONOBJECT(TestStackControl);

// "Ctrl" stands in the middle of this name, so the rule has to drop everything from "Ctrl" on, the
// trailing "Ex" included, and arrive at TestPopUpMenuProfile.
class TestPopUpMenuCtrlEx : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(TestPopUpMenuCtrlEx);
};
IMPLEMENT_CONOBJECT(TestPopUpMenuCtrlEx);

// "Ctrl" at the very start leaves an empty name once it is cut, which sends the lookup to
// GuiDefaultProfile.
class CtrlFirstControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(CtrlFirstControl);
};
IMPLEMENT_CONOBJECT(CtrlFirstControl);

/// A control that refuses to wake.
class TestSleepyCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(TestSleepyCtrl);
   // Returning false makes the waking code delete the control, as AFailedWakeDeletesTheControl
   // checks. The base version is not called.
   bool onWake() override { return false; }
};
IMPLEMENT_CONOBJECT(TestSleepyCtrl);

/// Counts what a parent hears about its children.
class TestProbeCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(TestProbeCtrl);
   void childResized(GuiControl* child) override { ++childResizes; }
   int childResizes = 0;
};
IMPLEMENT_CONOBJECT(TestProbeCtrl);

namespace
{
// The script world is started once for the suite and shared by its tests, so objects and $
// variables outlive the test that made them. Tests therefore name their objects T0 to T7, which
// TearDown clears.
class GuiCoreTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startSimForTests(); }

   // The isObject checks let this run whatever the test made or already deleted, including
   // children that went with their parent. Names outside T0 to T7, such as
   // TestStackControlProfile, are not touched here.
   void TearDown() override
   {
      // Every test builds its own profiles and controls under these names.
      runScript("if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete();"
                "for (%i = 0; %i < 8; %i++) if (isObject(\"T\" @ %i)) (\"T\" @ %i).delete();");
   }

   // Takes any script expression, not just a name. The cast gives null when the object is not a
   // GuiControl, so a mistyped name shows as a null pointer.
   static GuiControl* control(const std::string& expression)
   {
      return dynamic_cast<GuiControl*>(scriptObject(expression));
   }
   // The expression may be a variable too: "$T::id" reaches a profile that has no name.
   static GuiControlProfile* profile(const std::string& expression)
   {
      return dynamic_cast<GuiControlProfile*>(scriptObject(expression));
   }
};

TEST_F(GuiCoreTest, ANewProfileCopiesTheDefaultLookButNotMouseOverSelected)
{
   // The values differ from what a profile has without a default (not opaque, border 0, font size
   // 0), so a field that was not copied shows up below.
   runScript("new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = \"1 2 3 4\"; border = 5;"
             " fontType = \"DejaVu Sans\"; fontSize = 14; fontColors[7] = \"9 9 9 255\"; justify = center;"
             " tab = true; mouseOverSelected = true; textOffset = \"3 4\"; bitmap = \"~/ui/frame\"; };");
   // T0 sets no field of its own, so what it shows was taken from GuiDefaultProfile when it was
   // created.
   runScript("new GuiControlProfile(T0);");
   GuiControlProfile* copy = profile("T0");
   ASSERT_NE(copy, nullptr);
   EXPECT_TRUE(copy->mOpaque);
   EXPECT_EQ(copy->mFillColor, ColorI(1, 2, 3, 4));
   EXPECT_EQ(copy->mBorder, 5);
   EXPECT_STREQ(copy->mFontType, "DejaVu Sans");
   EXPECT_EQ(copy->mFontSize, 14);
   EXPECT_EQ(copy->mFontColors[7], ColorI(9, 9, 9, 255));
   EXPECT_EQ(copy->mAlignment, S32(GuiControlProfile::CenterJustify));
   EXPECT_TRUE(copy->mTabable);
   EXPECT_EQ(copy->mTextOffset, Point2I(3, 4));
   EXPECT_STREQ(copy->mBitmapName, profile("GuiDefaultProfile")->mBitmapName);
   // The default set this to true, yet the copy has false: this one field stays behind.
   EXPECT_FALSE(copy->mMouseOverSelected);
   EXPECT_EQ(runScript("return T0.justify;"), "center");
   // fontColorHL is another name for entry 1 of fontColors, so both must read the same.
   EXPECT_EQ(runScript("return T0.fontColorHL;"), runScript("return T0.fontColors[1];"));
   // Profiles join the data group.
   EXPECT_EQ(runScript("return T0.getGroup().getName();"), "GuiDataGroup");

   // With the default gone there is nothing to copy, and T1 shows the values a profile starts
   // with. Note that the border is 0 while its thickness is 1.
   runScript("GuiDefaultProfile.delete(); new GuiControlProfile(T1);");
   GuiControlProfile* plain = profile("T1");
   EXPECT_FALSE(plain->mOpaque);
   EXPECT_EQ(plain->mBorder, 0);
   EXPECT_EQ(plain->mFontSize, 0);
   EXPECT_EQ(plain->mBorderThickness, 1);
}

TEST_F(GuiCoreTest, AwakeControlsHoldOneReferenceEachOnTheirProfile)
{
   TempDirectory cache;
   runScript("$GUI::fontCacheDirectory = \"" + cache.path().string() + "\";"
             "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 13; };"
             "new GuiControl(T0) { new GuiControl(T1); new GuiControl(T2); };");
   GuiControl* root = control("T0");
   GuiControlProfile* def = profile("GuiDefaultProfile");
   // Three controls exist, but none sets its profile field and none is awake, so nothing refers to
   // the profile and its font is not loaded.
   EXPECT_EQ(def->getRefCount(), 0);
   EXPECT_TRUE(def->mFont.isNull());

   ConsoleCapture capture;
   root->awaken();
   EXPECT_TRUE(control("T1")->isAwake());
   // Waking the root wakes its children as well: one reference each for T0, T1 and T2.
   EXPECT_EQ(def->getRefCount(), 3);
   // The first reference loads the font once; a profile without a bitmap is no failure and
   // says nothing.
   EXPECT_FALSE(def->mFont.isNull());
   EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
   EXPECT_STREQ(GuiControlProfile::getFontCacheDirectory(), cache.path().string().c_str());

   // A child can sleep alone, taking the count from 3 to 2 while the font stays. The root's sleep
   // then releases its own reference and T2's, and the last release drops the font.
   control("T1")->sleep();
   EXPECT_EQ(def->getRefCount(), 2);
   EXPECT_FALSE(def->mFont.isNull());
   root->sleep();
   EXPECT_EQ(def->getRefCount(), 0);
   EXPECT_TRUE(def->mFont.isNull());
   runScript("$GUI::fontCacheDirectory = \"\";");
}

TEST_F(GuiCoreTest, AProfilesAbsurdFontSizeIsTakenDownToTheLargestWithAWarning)
{
   // A profile with fontSize 65536 once took the rasteriser 13 s and 1.9 GB to wake.
   TempDirectory cache;
   runScript("$GUI::fontCacheDirectory = \"" + cache.path().string() + "\";");
   // One size just far too large and the largest signed 32-bit value, so the limit has to hold
   // before any arithmetic on the size can overflow.
   for (const char* size : {"65536", "2147483647"})
   {
      // The profile field's reference loads the font.
      ConsoleCapture capture;
      // The capture above must already be listening here, because assigning the profile field
      // loads the font and prints the warning before the control is woken.
      runScript(std::string("new GuiControlProfile(T4) { fontType = \"DejaVu Sans\"; fontSize = ") + size +
                "; }; new GuiControl(T0) { profile = T4; };");
      control("T0")->awaken();
      GuiControlProfile* p = profile("T4");
      ASSERT_FALSE(p->mFont.isNull()) << size;
      // The warning expected below spells out 512, so that text has to change together with
      // GFont::MaxSize.
      EXPECT_EQ(p->mFont->getSize(), GFont::MaxSize) << size;
      EXPECT_TRUE(capture.contains(std::string("GuiControlProfile 'T4' - font size ") + size +
                                   " is larger than 512 pixels; using 512."))
         << size;
      // The names T0 and T4 are used again for the next size, so both objects must be gone before
      // the loop comes round.
      control("T0")->sleep();
      runScript("T0.delete(); T4.delete();");
   }
   runScript("$GUI::fontCacheDirectory = \"\";");
}

TEST_F(GuiCoreTest, OnlyABitmapNamedAndMissingIsReportedWhenAProfileLoads)
{
   TempDirectory cache;
   runScript("$GUI::fontCacheDirectory = \"" + cache.path().string() + "\";"
             "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 13; };"
             "new GuiControlProfile(NoBitmapProfile) { bitmap = \"\"; };"
             "new GuiControlProfile(MissingBitmapProfile) { bitmap = \"ui/noSuchPicture\"; };");
   struct Case
   {
      const char* profile;
      const char* report; ///< the one line loading prints, or null for none
   };
   const Case cases[] = {
      {"NoBitmapProfile", nullptr},
      {"MissingBitmapProfile", "Failed to load profile bitmap ("},
   };
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.profile);
      GuiControlProfile* loaded = profile(entry.profile);
      ASSERT_NE(loaded, nullptr);
      // Starts after the profiles were created, so only lines printed by loading are counted, and
      // each case gets an empty list.
      ConsoleCapture capture;
      GuiControlProfile* holder = loaded;
      // The first reference triggers the load. The profile is given the address of the holder's
      // pointer, so the pointer must stay in place until detach is called with the same address.
      loaded->acquire(&holder);
      if (entry.report)
      {
         ASSERT_EQ(capture.lines().size(), 1u) << "bitmap: " << (loaded->mBitmapName ? loaded->mBitmapName : "(null)");
         // Searching backwards from position 0 can match only at the start, so this checks that
         // the line begins with the expected text.
         EXPECT_EQ(capture.lines()[0].text.rfind(entry.report, 0), 0u) << capture.lines()[0].text;
         EXPECT_NE(capture.lines()[0].text.find("noSuchPicture"), std::string::npos) << capture.lines()[0].text;
      }
      else
         EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
      loaded->detach(&holder);
   }
   runScript("$GUI::fontCacheDirectory = \"\";");
}

TEST_F(GuiCoreTest, TheProfileIsFoundByTheClassNameRule)
{
   // CtrlFirstControl gets no profile of its own here. The last object is a profile whose name
   // happens to equal its class name: it is what the rule yields for GuiControl.
   runScript("new GuiControlProfile(GuiDefaultProfile);"
             "new GuiControlProfile(TestStackControlProfile);"
             "new GuiControlProfile(TestPopUpMenuProfile);"
             "new GuiControlProfile(GuiControlProfile);");
   struct Case
   {
      const char* className;
      const char* expected;
   } cases[] = {
      {"TestStackControl", "TestStackControlProfile"}, // no "Ctrl": the whole name
      {"TestPopUpMenuCtrlEx", "TestPopUpMenuProfile"}, // cut before "Ctrl"
      {"GuiControl", "GuiControlProfile"},
      {"CtrlFirstControl", "GuiDefaultProfile"},       // the cut leaves nothing
   };
   for (const Case& c : cases)
   {
      runScript(std::string("new ") + c.className + "(T3);");
      GuiControl* ctrl = control("T3");
      // No control here sets its profile field, so the profile checked below can come only from
      // the class name or the default.
      ctrl->awaken();
      ASSERT_NE(ctrl->getControlProfile(), nullptr) << c.className;
      EXPECT_STREQ(ctrl->getControlProfile()->getName(), c.expected) << c.className;
      runScript("T3.delete();");
   }
   // TearDown does not know these names. A GuiControlProfile left behind would be picked up by
   // every plain GuiControl in later tests, in place of GuiDefaultProfile, and upset their
   // reference counts.
   runScript("TestStackControlProfile.delete(); TestPopUpMenuProfile.delete(); GuiControlProfile.delete();");
}

TEST_F(GuiCoreTest, AControlWithoutAnyProfileWakesWithoutOneAndSaysSo)
{
   // No profile is created in this test, so both the lookup by class name and the default come up
   // empty.
   runScript("new GuiControl(T0);");
   ConsoleCapture capture;
   control("T0")->awaken();
   EXPECT_TRUE(control("T0")->isAwake());
   EXPECT_EQ(control("T0")->getControlProfile(), nullptr);
   // The single line must name GuiControlProfile, the profile the class name rule looked for.
   ASSERT_EQ(capture.lines().size(), 1u);
   EXPECT_NE(capture.lines()[0].text.find("GuiControlProfile"), std::string::npos);
   control("T0")->sleep();
}

TEST_F(GuiCoreTest, DeletingAProfileInUseMovesItsUsersToTheDefault)
{
   runScript("new GuiControlProfile(GuiDefaultProfile);"
             "new GuiControlProfile(T0);"
             "new GuiControl(T1) { profile = T0; new GuiControl(T2) { profile = T0; }; };");
   GuiControl* root = control("T1");
   root->awaken();
   GuiControlProfile* def = profile("GuiDefaultProfile");
   // Read rather than assumed to be 0, so the check after the deletion measures only what moved
   // over.
   const S32 before = def->getRefCount();
   EXPECT_EQ(profile("T0")->getRefCount(), 4); // two field references, two awake ones

   ConsoleCapture capture;
   runScript("T0.delete();");
   // One warning for the profile, not one per user (the default's first load reports its own).
   int warnings = 0;
   // The comparison adds 1 for each matching line; other output, such as the default's own loading
   // report, is left out of the count.
   for (const auto& line : capture.lines())
      warnings += line.text.find("\"T0\" deleted while in use") != std::string::npos;
   EXPECT_EQ(warnings, 1);
   EXPECT_EQ(root->getControlProfile(), def);
   EXPECT_EQ(control("T2")->getControlProfile(), def);
   // All four references move, not just one per control: each of the two controls had one from its
   // field and one from being awake.
   EXPECT_EQ(def->getRefCount(), before + 4);
   EXPECT_EQ(runScript("return T2.profile;"), "GuiDefaultProfile");

   // When the default itself goes, users are left without one and nothing dangles.
   runScript("GuiDefaultProfile.delete();");
   EXPECT_EQ(root->getControlProfile(), nullptr);
   // The control still counts as awake though its profile is gone, so going to sleep has to cope
   // with having no reference to give back.
   root->sleep();
   EXPECT_EQ(runScript("return T2.profile;"), "");
   runScript("T1.delete();");
}

TEST_F(GuiCoreTest, TheProfileFieldTakesAReferenceAndFallsBackToTheDefault)
{
   // %p lives only as long as this one script run, so the id is kept in $T::id for the later
   // calls. NoSuchProfile names nothing, which makes the field fall back to the default.
   runScript("new GuiControlProfile(GuiDefaultProfile); %p = new GuiControlProfile(); $T::id = %p;"
             "new GuiControl(T0) { profile = NoSuchProfile; };");
   EXPECT_EQ(runScript("return T0.profile;"), "GuiDefaultProfile");
   EXPECT_EQ(profile("GuiDefaultProfile")->getRefCount(), 1); // the field's own reference, asleep

   // Assigning the field swaps the reference: the default drops from 1 to 0 and the new profile
   // rises from 0 to 1, although the control never wakes.
   runScript("T0.profile = $T::id;");
   EXPECT_EQ(runScript("return T0.profile;"), runScript("return $T::id;")); // an unnamed profile: its id
   EXPECT_EQ(profile("GuiDefaultProfile")->getRefCount(), 0);
   EXPECT_EQ(profile("$T::id")->getRefCount(), 1);

   // Deleting the control gives the field's reference back.
   runScript("T0.delete();");
   EXPECT_EQ(profile("$T::id")->getRefCount(), 0);
   runScript("$T::id.delete();");
}

// Writes four bytes in red, green, blue, alpha order, so the bitmap must have the RGBA format that
// fixture gives it.
void setPixel(GBitmap& bitmap, U32 x, U32 y, const ColorI& color)
{
   U8* pixel = bitmap.getAddress(S32(x), S32(y));
   pixel[0] = color.red, pixel[1] = color.green, pixel[2] = color.blue, pixel[3] = color.alpha;
}

// The caller owns the returned bitmap; the test below puts each one in a unique_ptr.
GBitmap* fixture(U32 width, U32 height, const ColorI& fill)
{
   GBitmap* bitmap = new GBitmap(width, height, false, RGBA);
   for (U32 y = 0; y < height; ++y)
      for (U32 x = 0; x < width; ++x)
         setPixel(*bitmap, x, y, fill);
   return bitmap;
}

TEST(GuiBitmapArrayTest, PiecesAreCutAtSeparatorRowsAndColumns)
{
   // The pixel at (0, 0) tells the cutter which colour separates pieces, so each picture below has
   // the separator colour there.
   const ColorI separator(255, 0, 255), piece(10, 20, 30);
   std::vector<RectI> rects;

   // Row 0 is a separator; rows 1-10 hold three 10-pixel pieces divided at x 10 and 21.
   std::unique_ptr<GBitmap> strip(fixture(32, 11, piece));
   for (U32 x = 0; x < 32; ++x)
      setPixel(*strip, x, 0, separator);
   for (U32 y = 0; y < 11; ++y)
   {
      // The widths add up as 10 + 1 + 10 + 1 + 10 = 32, so the pieces start at x 0, 11 and 22. The
      // last one ends at the picture's edge, with no separator after it.
      setPixel(*strip, 10, y, separator);
      setPixel(*strip, 21, y, separator);
   }
   ASSERT_TRUE(cutBitmapArray(*strip, rects));
   ASSERT_EQ(rects.size(), 3u);
   EXPECT_EQ(rects[0], RectI(0, 1, 10, 10));
   EXPECT_EQ(rects[1], RectI(11, 1, 10, 10));
   EXPECT_EQ(rects[2], RectI(22, 1, 10, 10));

   // Column 0 all separator: every row looks like a separator row.
   std::unique_ptr<GBitmap> column(fixture(8, 8, piece));
   // The rest of each row has the piece colour, so this shows that a row is judged by its first
   // pixel alone.
   for (U32 y = 0; y < 8; ++y)
      setPixel(*column, 0, y, separator);
   ASSERT_TRUE(cutBitmapArray(*column, rects));
   // The call succeeds even without pieces. The vector still held the strip's three rectangles, so
   // the cutter must empty it first.
   EXPECT_TRUE(rects.empty());

   // A unique (0, 0) colour: one piece below the first row.
   std::unique_ptr<GBitmap> single(fixture(7, 5, piece));
   // Only this pixel differs, yet the whole first row is skipped. The piece keeps the full width
   // of 7 and the remaining 5 - 1 = 4 rows.
   setPixel(*single, 0, 0, separator);
   ASSERT_TRUE(cutBitmapArray(*single, rects));
   ASSERT_EQ(rects.size(), 1u);
   EXPECT_EQ(rects[0], RectI(0, 1, 7, 4));
}

TEST(GuiCursorTest, TheRenderOffsetIsAFractionOfThePicture)
{
   // The offset is scaled by the picture's size and taken from the point: 100 - 0.5 * 32 = 84 and
   // 50 - 0.5 * 16 = 42.
   EXPECT_EQ(GuiCursor::renderPosition(Point2I(100, 50), Point2F(0.5f, 0.5f), Point2I(32, 16)), Point2I(84, 42));
   EXPECT_EQ(GuiCursor::renderPosition(Point2I(100, 50), Point2F(0, 0), Point2I(32, 16)), Point2I(100, 50));
   // Truncated toward zero.
   EXPECT_EQ(GuiCursor::renderPosition(Point2I(0, 0), Point2F(0.25f, 0.5f), Point2I(3, 3)), Point2I(0, -1));
}

TEST_F(GuiCoreTest, ContainersAndMinimumExtents)
{
   runScript("new GuiControl(T0) { extent = \"2 1\"; minExtent = \"8 2\"; }; new TestStackControl(T1);");
   EXPECT_TRUE(control("T0")->getIsContainer());
   EXPECT_FALSE(control("T1")->getIsContainer());
   // The extent given at creation was 2 by 1, so it was raised in both directions by the time the
   // control was registered.
   EXPECT_EQ(control("T0")->getExtent(), Point2I(8, 2));
   // Writing the fields stores only; resizing raises to the minimum.
   runScript("T0.extent = \"1 1\";");
   EXPECT_EQ(control("T0")->getExtent(), Point2I(1, 1));
   runScript("T0.resize(0, 0, 3, 30);");
   // Each direction is held separately: width 3 is raised to 8, while height 30 is above its
   // minimum and stays.
   EXPECT_EQ(control("T0")->getExtent(), Point2I(8, 30));
   // New controls wait in GuiGroup.
   EXPECT_EQ(runScript("return T1.getGroup().getName();"), "GuiGroup");
}

TEST_F(GuiCoreTest, SizingRulesFollowTheParent)
{
   struct Case
   {
      const char* horiz;
      S32 x, w;                 // the child inside a parent of width 100
      S32 parentFrom, parentTo; // the parent's widths
      // For a parent going from 100 to 200, "width" adds the 100 to the child's width (120),
      // "left" adds it to x (110), "center" gives (200 - 20) / 2 = 90 and "relative" doubles both
      // numbers. From 100 to 33, 7 * 33 / 100 = 2.31 gives 2 and 13 * 33 / 100 = 4.29 gives 4.
      S32 expectX, expectW;
   } cases[] = {
      {"right", 10, 20, 100, 200, 10, 20},
      {"width", 10, 20, 100, 200, 10, 120},
      {"left", 10, 20, 100, 200, 110, 20},
      {"center", 10, 20, 100, 200, 90, 20},
      {"relative", 10, 20, 100, 200, 20, 40},
      {"relative", 7, 13, 100, 33, 2, 4},
      {"center", 10, 51, 100, 50, -1, 51}, // shrinking below the child rounds down
      {"width", 10, 20, 100, 50, 10, 1},   // held at the minimum width
   };
   for (const auto& c : cases)
   {
      runScript("new GuiControl(T0) { extent = \"" + std::to_string(c.parentFrom) + " 100\"; new GuiControl(T1) {"
                " minExtent = \"1 1\"; horizSizing = " + c.horiz + "; position = \"" + std::to_string(c.x) + " 0\"; extent = \"" +
                std::to_string(c.w) + " 10\"; }; };");
      // The resize, not the creation, applies the rule. The parent's height stays 100, so only the
      // horizontal rule has anything to do.
      runScript("T0.resize(0, 0, " + std::to_string(c.parentTo) + ", 100);");
      EXPECT_EQ(control("T1")->getPosition().x, c.expectX) << c.horiz << " " << c.x << "," << c.w;
      EXPECT_EQ(control("T1")->getExtent().x, c.expectW) << c.horiz << " " << c.x << "," << c.w;
      runScript("T0.delete();");
   }

   // A parent of width 0 growing leaves relative children alone; vertical rules work the same way.
   runScript("new GuiControl(T0) { extent = \"8 100\"; minExtent = \"0 0\"; new GuiControl(T1) {"
             " horizSizing = relative; vertSizing = top; position = \"3 5\"; extent = \"9 9\"; }; };"
             "T0.extent = \"0 100\"; T0.resize(0, 0, 50, 150);");
   // Writing T0.extent only stores the 0 and leaves the child as it was; the resize then starts
   // from width 0, where a relative share would mean dividing by zero. The height grows from 100
   // to 150, so "top" moves y from 5 to 55.
   EXPECT_EQ(control("T1")->getPosition(), Point2I(3, 55));
   EXPECT_EQ(control("T1")->getExtent(), Point2I(9, 9));
}

TEST_F(GuiCoreTest, MovingWithoutResizingTellsNobody)
{
   runScript("new TestProbeCtrl(T0) { new GuiControl(T1) { extent = \"10 10\"; }; };");
   auto* probe = dynamic_cast<TestProbeCtrl*>(control("T0"));
   runScript("T1.resize(5, 6, 10, 10);");
   EXPECT_EQ(control("T1")->getPosition(), Point2I(5, 6));
   EXPECT_EQ(probe->childResizes, 0);
   runScript("T1.resize(5, 6, 11, 10);");
   // One pixel of extra width is enough for a report; the move before it, with the same 10 by 10
   // extent, gave none.
   EXPECT_EQ(probe->childResizes, 1);
   runScript("T1.setPosition(1, 2);");
   EXPECT_EQ(probe->childResizes, 1);
   runScript("T1.setExtent(12, 12);");
   EXPECT_EQ(probe->childResizes, 2);
}

TEST_F(GuiCoreTest, ScriptMethodsAnswerInTheirForms)
{
   runScript("new GuiControl(T0) { position = \"10 20\"; new GuiControl(T1) { position = \"0 0\"; extent = \"5 5\"; minExtent = \"1 1\"; }; };");
   // Half of 5 is cut to 2, and the global answers add the parent's position of 10 20.
   EXPECT_EQ(runScript("return T1.getCenter();"), "2 2");
   EXPECT_EQ(runScript("return T1.getGlobalPosition();"), "10 20");
   EXPECT_EQ(runScript("return T1.getGlobalCenter();"), "12 22");
   // The parent's position is taken off again: 15 - 10 = 5 and 30 - 20 = 10.
   runScript("T1.setPositionGlobal(15, 30);");
   EXPECT_EQ(runScript("return T1.getPosition();"), "5 10");
   // The same cut half is used in reverse: 10 - 2 = 8.
   runScript("T1.setCenter(10, 10);");
   EXPECT_EQ(runScript("return T1.getPosition();"), "8 8");
   EXPECT_EQ(runScript("return T1.getParent() == T0.getId();"), "1");
   // A control outside any other control answers 0, even though it sits in GuiGroup.
   EXPECT_EQ(runScript("return T0.getParent();"), "0");
   // The point is in the parent's coordinates. T1 now covers 8 to 12, so 13 = 8 + 5 is the first x
   // outside.
   EXPECT_EQ(runScript("return T1.pointInControl(8, 8) SPC T1.pointInControl(13, 8);"), "1 0");
   EXPECT_EQ(runScript("return T0.getMinExtent();"), "8 2");
   EXPECT_EQ(runScript("return T0.findHitControl(9, 9) == T0.getId();"), "1"); // T1 is not modal
   EXPECT_EQ(runScript("return T0.getScriptFile();"), "simTest.cs");

   // Arguments that name no control or profile do nothing and print nothing.
   runScript("new ScriptObject(T2);");
   ConsoleCapture capture;
   runScript("T0.addGuiControl(T2); T0.setProfile(T2); T0.reorderChild(T2.getId(), T1.getId());"
             "T0.addGuiControl(NoSuchThing); T0.setProfile(\"\");");
   EXPECT_TRUE(capture.lines().empty());
   // Only T1 is counted: the ScriptObject is a real object but not a control, so it was not added.
   EXPECT_EQ(runScript("return T0.getCount();"), "1");
   runScript("T2.delete();");
}

TEST_F(GuiCoreTest, AFailedWakeDeletesTheControl)
{
   runScript("new GuiControlProfile(GuiDefaultProfile); new GuiControl(T0) { new TestSleepyCtrl(T1); };");
   ConsoleCapture capture;
   control("T0")->awaken();
   EXPECT_TRUE(capture.contains("GuiControl::awaken: failed onWake for obj: T1"));
   EXPECT_EQ(runScript("return isObject(T1);"), "0");
   // One child's failure does not stop the parent from waking.
   EXPECT_TRUE(control("T0")->isAwake());

   // Added to an awake parent that reports its children: the dead child is never reported.
   runScript("$T::added = \"\";"
             "function TestNotify::onChildAdded(%this, %child) { $T::added = $T::added SPC %child.getName(); }"
             "new GuiScriptNotifyCtrl(T2) { class = TestNotify; onChildAdded = true; };"
             "T0.add(T2); T2.add(new TestSleepyCtrl(T3)); T2.add(new GuiControl(T4));");
   // The log starts empty and SPC puts a space before T4, hence the two spaces. T2's count of 1 is
   // T4 alone.
   EXPECT_EQ(runScript("return isObject(T3) SPC T2.getCount() SPC $T::added;"), "0 1  T4");
}

TEST_F(GuiCoreTest, CallbacksComeOnlyWhenDefined)
{
   runScript("$T::log = \"\";"
             "function TestCallbacks::onAdd(%this) { $T::log = $T::log SPC \"add\"; }"
             "function TestCallbacks::onWake(%this, %extra) { $T::log = $T::log SPC \"wake\" @ %extra; }"
             "function TestCallbacks::onSleep(%this) { $T::log = $T::log SPC \"sleep\" @ %this.isAwake(); }"
             "function TestCallbacks::onRemove(%this) { $T::log = $T::log SPC \"remove\"; }"
             "new GuiControlProfile(GuiDefaultProfile); new GuiControl(T0) { class = TestCallbacks; };");
   control("T0")->awaken();
   control("T0")->sleep();
   // Each entry brings its own leading space. "sleep1" shows that isAwake is still true while
   // onSleep runs, and "wake" with nothing after it shows that %extra was empty.
   runScript("T0.delete();");
   // The control's id is the callbacks' only argument.
   EXPECT_EQ(runScript("return $T::log;"), " add wake sleep1 remove");
}

/// Records what the editor is told.
class RecordingEditor : public GuiEditorHooks
{
public:
   // The test switches this through the active member, so one object serves for both the inactive
   // and the active editor.
   bool isActive() override { return active; }
   void onControlInspectPreApply(GuiControl*) override { log += "pre "; }
   void onControlInspectPostApply(GuiControl*) override { log += "post "; }
   bool active = false;
   std::string log;
};

TEST_F(GuiCoreTest, InspectorEditsReWakeAwakeControlsAndTellAnActiveEditor)
{
   runScript("$T::wakes = 0; function TestInspect::onWake(%this) { $T::wakes++; }"
             "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(T1);"
             "new GuiControl(T0) { class = TestInspect; };");
   GuiControl* ctrl = control("T0");
   RecordingEditor editor;
   GuiEditorHooks::install(&editor);
   ctrl->inspectPreApply();
   ctrl->inspectPostApply();
   EXPECT_EQ(editor.log, ""); // editor inactive, control asleep: nothing at all
   EXPECT_EQ(runScript("return $T::wakes;"), "0");

   ctrl->awaken();
   editor.active = true;
   // Before the edit the awake control is put to sleep, and afterwards it is woken again. The
   // profile change in between therefore happens while it holds no awake reference, and onWake
   // runs a second time.
   ctrl->inspectPreApply();
   runScript("T0.profile = T1;");
   ctrl->inspectPostApply();
   EXPECT_EQ(editor.log, "pre post ");
   EXPECT_EQ(runScript("return $T::wakes;"), "2");
   EXPECT_TRUE(ctrl->isAwake());
   EXPECT_STREQ(ctrl->getControlProfile()->getName(), "T1");
   // The editor is a local object, so it must be uninstalled before the test returns and the
   // pointer goes stale.
   GuiEditorHooks::install(nullptr);
   ctrl->sleep();
   EXPECT_EQ(profile("T1")->getRefCount(), 1); // the field's own reference remains
}

TEST_F(GuiCoreTest, AddingAChildWakesItUnderAnAwakeParent)
{
   runScript("new GuiControlProfile(GuiDefaultProfile); new GuiControl(T0); new GuiControl(T1);");
   control("T0")->awaken();
   runScript("T0.addGuiControl(T1);");
   EXPECT_TRUE(control("T1")->isAwake());
   // Taking the child out of its awake parent puts it to sleep, the reverse of adding it.
   runScript("T0.remove(T1);");
   EXPECT_FALSE(control("T1")->isAwake());
   control("T0")->sleep();
}
} // namespace

#include "core/resManager.h"

namespace
{
TEST_F(GuiCoreTest, LanguageStringsComeFromTheNearestTableUpTheTree)
{
   // Length-prefixed strings, one file per language; German lacks the second string.
   TempDirectory dir;
   // The length is passed explicitly: 1 + 5 + 1 + 4 = 11 bytes, each string preceded by its length
   // byte.
   dir.writeFile("lang/english.lng", std::string("\x05Start\x04Quit", 11));
   // The literal is split because "A" is a hexadecimal digit: written together, \x06A would be
   // read as one escape.
   dir.writeFile("lang/german.lng", std::string("\x06" "Anfang", 7));
   ResourceManager::addPath(dir.path().c_str(), false);
   const std::string root = dir.path().string();
   // Languages are numbered in the order they are added, so 0 is English and 1 is German. T0 names
   // its table through $I18N::Menus; T1 and T2 name none, so T2 has to look two levels up.
   runScript("%t = new LangTable(T5); %t.addLanguage(\"" + root + "/lang/english.lng\", \"English\");"
             "%t.addLanguage(\"" + root + "/lang/german.lng\", \"Deutsch\"); %t.setDefaultLanguage(0);"
             "%t.setCurrentLanguage(1); $I18N::Menus = %t.getId();"
             "new GuiControl(T0) { langTableMod = \"Menus\"; new GuiControl(T1) { new GuiControl(T2); }; };"
             "new GuiControl(T3);");
   GuiControl* leaf = control("T2");
   ASSERT_NE(leaf->getLangTable(), nullptr);
   EXPECT_STREQ(leaf->getLangString(0), "Anfang"); // the current language first
   EXPECT_STREQ(leaf->getLangString(1), "Quit");   // then the default one
   EXPECT_EQ(leaf->getLangString(2), nullptr);
   EXPECT_EQ(control("T3")->getLangTable(), nullptr);

   // The cached table never outlives the table itself.
   runScript("T5.delete();");
   // The earlier calls already found the table through this control, so the remembered pointer
   // must be cleared when T5 goes.
   EXPECT_EQ(leaf->getLangTable(), nullptr);
}
} // namespace

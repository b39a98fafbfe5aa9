// The scroll control on the fake GUI host: which bars show for every pair of bar modes, the
// child's range, sizes taken from the bitmap array, bar rectangles, thumb arithmetic (a track
// shorter than its thumb, a child of millions of pixels), hit regions with their edges, stepping
// by arrows, pages, keys and the wheel, the held-button repeat on the virtual clock, thumb drags
// and the pictures drawn, named by their entry of the array.

#include "gui/containers/guiScrollCtrl.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace
{
constexpr S32 PieceWidth = 12;  // the bar thickness (width of entry 15)
constexpr S32 PieceHeight = 10; // the arrow length (height of entry 0); thumbs at least 20

/// Entry n of the test array has its own colour.
ColorI entryColor(S32 n)
{
   return ColorI(U8(10 + 6 * n), U8(250 - 5 * n), U8(n & 1 ? 40 : 90), 255);
}

class ScrollCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      writeBars("bars.png", GuiScrollCtrl::BmpCount);
      runScript("new GuiControlProfile(BarsProfile) { bitmap = \"bars\"; };");
   }

   void TearDown() override
   {
      // Named objects outlive the test otherwise, and the next test's names would find them.
      for (const char* name : {"S", "Outer", "Empty", "BarsProfile", "FewBarsProfile"})
         runScript(std::string("if (isObject(") + name + ")) " + name + ".delete();");
      GuiControlsTest::TearDown();
   }

   /// A bitmap array of `count` pictures, three to a band.
   void writeBars(const std::string& file, S32 count)
   {
      std::vector<std::vector<ColorI>> bands;
      for (S32 n = 0; n < count; ++n)
      {
         if (n % 3 == 0)
            bands.emplace_back();
         bands.back().push_back(entryColor(n));
      }
      std::unique_ptr<GBitmap> image(bitmapArrayImage(bands, PieceWidth, PieceHeight));
      writeImage(file, *image);
   }

   /// A 200 x 200 scroll control "S" (awake) around a plain child "C" of the given size.
   GuiScrollCtrl* makeScroll(Point2I childExtent, const std::string& fields = "", Point2I extent = Point2I(200, 200))
   {
      runScript("new GuiScrollCtrl(S) { profile = BarsProfile; extent = \"" + std::to_string(extent.x) + " " +
                std::to_string(extent.y) + "\"; " + fields + " new GuiControl(C) { position = \"1 1\"; extent = \"" +
                std::to_string(childExtent.x) + " " + std::to_string(childExtent.y) + "\"; }; };");
      GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
      scroll->awaken();
      return scroll;
   }

   /// The entries of the array the last render drew, in order, found by their source rectangle.
   std::vector<S32> drawnEntries(GuiScrollCtrl* scroll)
   {
      GuiControlProfile* profile = scroll->getControlProfile();
      const std::vector<RectI>& rects = profile->getBitmapArrayRects();
      std::map<std::pair<S32, S32>, S32> byCorner;
      for (size_t n = 0; n < rects.size(); ++n)
         byCorner[{rects[n].point.x, rects[n].point.y}] = S32(n);
      std::vector<S32> entries;
      for (const DrawOp& op : drawnShapes(*gl, DrawOp::Bitmap))
      {
         const RectI source = bitmapSource(op, S32(profile->mTextureHandle.getWidth()), S32(profile->mTextureHandle.getHeight()));
         auto found = byCorner.find({source.point.x, source.point.y});
         entries.push_back(found == byCorner.end() ? -1 : found->second);
      }
      return entries;
   }

   void render(GuiControl* ctrl, Point2I offset = Point2I(0, 0))
   {
      gl->clear();
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
   }
};

TEST_F(ScrollCtrlTest, BarModesDecideWhichBarsShowAndWhichCanScroll)
{
   // A 200 x 200 control (border 1, content 198 x 198 without bars, bars 12 thick) around a child
   // 8 pixels narrower than the content beside a vertical bar and 1 pixel taller than the content.
   struct Case
   {
      const char* h;
      const char* v;
      bool hasH, hasV, hEnabled, vEnabled;
      Point2I content;
   };
   const Case cases[] = {
      {"alwaysOn", "alwaysOn", true, true, true, true, {186, 186}},
      {"alwaysOn", "alwaysOff", true, false, false, true, {198, 186}},
      {"alwaysOn", "dynamic", true, true, true, true, {186, 186}},
      {"alwaysOff", "alwaysOn", false, true, true, true, {186, 198}},
      {"alwaysOff", "alwaysOff", false, false, false, true, {198, 198}},
      {"alwaysOff", "dynamic", false, true, true, true, {186, 198}},
      {"dynamic", "alwaysOn", true, true, true, true, {186, 186}},
      {"dynamic", "alwaysOff", false, false, false, true, {198, 198}},
      // The vertical bar the 1-pixel overhang brings narrows the content, which brings the other.
      {"dynamic", "dynamic", true, true, true, true, {186, 186}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.h) + " / " + c.v);
      GuiScrollCtrl* scroll = makeScroll(Point2I(190, 199), std::string("hScrollBar = ") + c.h + "; vScrollBar = " + c.v + ";");
      EXPECT_EQ(scroll->hasHBar(), c.hasH);
      EXPECT_EQ(scroll->hasVBar(), c.hasV);
      EXPECT_EQ(scroll->isHBarEnabled(), c.hEnabled);
      EXPECT_EQ(scroll->isVBarEnabled(), c.vEnabled);
      EXPECT_EQ(scroll->getContentExtent(), c.content);
      EXPECT_EQ(scroll->getContentPosition(), Point2I(1, 1));
      runScript("S.delete();");
   }

   // A child that fits leaves both bars disabled and nothing to scroll to.
   GuiScrollCtrl* scroll = makeScroll(Point2I(100, 100));
   EXPECT_FALSE(scroll->isHBarEnabled());
   EXPECT_FALSE(scroll->isVBarEnabled());
   runScript("S.setScrollPosition(50, 50);");
   EXPECT_EQ(runScript("return S.getScrollPositionX() SPC S.getScrollPositionY();"), "0 0");
   EXPECT_EQ(control("C")->getPosition(), Point2I(1, 1));
}

TEST_F(ScrollCtrlTest, TheChildStaysInRangeAsTheControlAndItsPositionChange)
{
   // Content 200 high: border 1 at the top and bottom, no horizontal bar.
   GuiScrollCtrl* scroll = makeScroll(Point2I(100, 500), "hScrollBar = alwaysOff;", Point2I(200, 202));
   ASSERT_EQ(scroll->getContentExtent().y, 200);
   runScript("S.scrollToBottom();");
   EXPECT_EQ(runScript("return S.getScrollPositionY();"), "300");
   EXPECT_EQ(control("C")->getPosition(), Point2I(1, 1 - 300));
   runScript("S.scrollToTop();");
   EXPECT_EQ(runScript("return S.getScrollPositionY();"), "0");

   // Beyond the range clamps, both ways.
   runScript("S.setScrollPosition(-40, 100000);");
   EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 300));

   // Growing the control shows more of the child: it is pulled down so no gap shows at the
   // bottom, and never past the top-left.
   scroll->resize(Point2I(0, 0), Point2I(200, 402));
   EXPECT_EQ(scroll->getScrollPosition().y, 100);
   EXPECT_EQ(control("C")->getPosition().y, 1 - 100);
   scroll->resize(Point2I(0, 0), Point2I(200, 702));
   EXPECT_EQ(scroll->getScrollPosition().y, 0);
   EXPECT_EQ(control("C")->getPosition(), Point2I(1, 1));

   // The child margin narrows the content area on every side.
   runScript("S.delete();");
   scroll = makeScroll(Point2I(10, 10), "childMargin = \"5 7\";");
   EXPECT_EQ(scroll->getContentPosition(), Point2I(6, 8));
   EXPECT_EQ(scroll->getContentExtent(), Point2I(200 - 10 - 2 - 12, 200 - 14 - 2 - 12));
   EXPECT_EQ(control("C")->getPosition(), Point2I(6, 8)) << "pulled to the content's top-left";

   // Without children there is nothing to scroll, and nothing fails.
   runScript("new GuiScrollCtrl(Empty) { profile = BarsProfile; };");
   control("Empty")->awaken();
   runScript("Empty.setScrollPosition(10, 10); Empty.scrollToBottom();");
   EXPECT_EQ(runScript("return Empty.getScrollPositionX() SPC Empty.getScrollPositionY();"), "0 0");
}

TEST_F(ScrollCtrlTest, SizesComeFromTheArrayAndPlaceBarsAndThumbs)
{
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000));
   EXPECT_EQ(scroll->getBarThickness(), PieceWidth);
   EXPECT_EQ(scroll->getArrowLength(), PieceHeight);
   EXPECT_EQ(scroll->getMinThumbLength(), 2 * PieceHeight);

   EXPECT_EQ(scroll->getLeftArrowRect(), RectI(1, 186, 10, 12));
   EXPECT_EQ(scroll->getRightArrowRect(), RectI(177, 186, 10, 12));
   EXPECT_EQ(scroll->getHTrackRect(), RectI(11, 186, 166, 12));
   EXPECT_EQ(scroll->getUpArrowRect(), RectI(187, 1, 12, 10));
   EXPECT_EQ(scroll->getDownArrowRect(), RectI(187, 176, 12, 10));
   EXPECT_EQ(scroll->getVTrackRect(), RectI(187, 11, 12, 165));

   // Content 186 x 186: the thumbs show the visible share of the tracks.
   EXPECT_EQ(scroll->getVThumbLength(), 165 * 186 / 1000);
   EXPECT_EQ(scroll->getHThumbLength(), 166 * 186 / 400);
   EXPECT_EQ(scroll->getVThumbPos(), 11);
   scroll->scrollTo(100, 407);
   EXPECT_EQ(scroll->getVThumbPos(), 11 + (165 - 30) * 407 / (1000 - 186));
   EXPECT_EQ(scroll->getHThumbPos(), 11 + (166 - 77) * 100 / (400 - 186));

   runScript("S.delete();");
   scroll = makeScroll(Point2I(400, 1000), "constantThumbHeight = true;");
   EXPECT_EQ(scroll->getVThumbLength(), 2 * PieceHeight);
   EXPECT_EQ(scroll->getHThumbLength(), 2 * PieceHeight);
}

TEST_F(ScrollCtrlTest, HitRegionsIncludeTheLeftAndTopEdgesOnly)
{
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000));
   scroll->scrollTo(0, 407); // vertical thumb from 78, 30 long
   ASSERT_EQ(scroll->getVThumbPos(), 78);
   ASSERT_EQ(scroll->getVThumbLength(), 30);
   struct Case
   {
      Point2I point;
      GuiScrollCtrl::ScrollHitRegion region;
   };
   const Case cases[] = {
      {{187, 1}, GuiScrollCtrl::UpArrow},     {{198, 10}, GuiScrollCtrl::UpArrow},
      {{187, 11}, GuiScrollCtrl::UpPage},     {{187, 77}, GuiScrollCtrl::UpPage},
      {{187, 78}, GuiScrollCtrl::VertThumb},  {{187, 107}, GuiScrollCtrl::VertThumb},
      {{187, 108}, GuiScrollCtrl::DownPage},  {{187, 176}, GuiScrollCtrl::DownArrow},
      {{187, 186}, GuiScrollCtrl::None},      {{199, 50}, GuiScrollCtrl::None},
      {{186, 50}, GuiScrollCtrl::None},       {{1, 186}, GuiScrollCtrl::LeftArrow},
      {{11, 186}, GuiScrollCtrl::HorizThumb}, {{88, 186}, GuiScrollCtrl::RightPage},
      {{177, 197}, GuiScrollCtrl::RightArrow}, {{177, 198}, GuiScrollCtrl::None},
   };
   for (const Case& c : cases)
      EXPECT_EQ(scroll->hitRegionAt(c.point), c.region) << c.point.x << " " << c.point.y;

   // Bars that cannot scroll are never hit.
   runScript("S.delete();");
   scroll = makeScroll(Point2I(50, 50));
   EXPECT_EQ(scroll->hitRegionAt(Point2I(187, 1)), GuiScrollCtrl::None);

   // The bars belong to the scroll control, the content area to the children.
   runScript("S.delete(); GuiDefaultProfile.modal = true;");
   scroll = makeScroll(Point2I(400, 1000));
   EXPECT_EQ(scroll->findHitControl(Point2I(50, 50)), control("C"));
   EXPECT_EQ(scroll->findHitControl(Point2I(190, 50)), scroll);
   EXPECT_EQ(scroll->findHitControl(Point2I(0, 50)), scroll) << "the border band";
}

TEST_F(ScrollCtrlTest, ThumbArithmeticSurvivesShortTracksAndHugeChildren)
{
   // Track 18 long, thumb at least 20: the thumb sits at the track's start and dragging it
   // scrolls nothing (no division by the missing room).
   GuiScrollCtrl* scroll = makeScroll(Point2I(100, 1000), "hScrollBar = alwaysOff;", Point2I(200, 40));
   ASSERT_EQ(scroll->getVTrackRect().extent.y, 18);
   EXPECT_EQ(scroll->getVThumbLength(), 20);
   EXPECT_EQ(scroll->getVThumbPos(), 11);
   scroll->onMouseDown(mouse(190, 12));
   ASSERT_EQ(scroll->getHitRegion(), GuiScrollCtrl::VertThumb);
   scroll->onMouseDragged(mouse(190, 25));
   EXPECT_EQ(scroll->getScrollPosition().y, 0);
   scroll->onMouseUp(mouse(190, 25));
   runScript("S.scrollToBottom();");
   EXPECT_EQ(scroll->getVThumbPos(), 11);

   // A 5,000,000-pixel child behind a 578-pixel track: the products need 64 bits.
   runScript("S.delete();");
   scroll = makeScroll(Point2I(100, 5000000), "hScrollBar = alwaysOff;", Point2I(200, 600));
   ASSERT_EQ(scroll->getVTrackRect(), RectI(187, 11, 12, 578));
   ASSERT_EQ(scroll->getVThumbLength(), 20);
   const S64 range = 5000000 - 598;
   scroll->scrollTo(0, 4000000);
   EXPECT_EQ(scroll->getVThumbPos(), 11 + S32(S64(558) * 4000000 / range));
   runScript("S.scrollToBottom();");
   EXPECT_EQ(scroll->getScrollPosition().y, range);
   EXPECT_EQ(scroll->getVThumbPos(), 11 + 558);

   runScript("S.scrollToTop();");
   scroll->onMouseDown(mouse(190, 15)); // 4 pixels into the thumb
   scroll->onMouseDragged(mouse(190, 15 + 400));
   const S64 dragged = range * 400 / 558;
   EXPECT_EQ(scroll->getScrollPosition().y, dragged);
   EXPECT_EQ(scroll->getVThumbPos(), 11 + S32(558 * dragged / range));
   scroll->onMouseUp(mouse(190, 415));
}

TEST_F(ScrollCtrlTest, ArrowsPagesKeysAndTheWheelStepByRowsAndPages)
{
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000)); // content 186 high, rows of 30
   struct Case
   {
      const char* what;
      std::function<void()> act;
      S32 y;
   };
   const Case cases[] = {
      {"down arrow", [&] { scroll->scrollByRegion(GuiScrollCtrl::DownArrow); }, 30},
      {"page down", [&] { scroll->scrollByRegion(GuiScrollCtrl::DownPage); }, 156},
      {"down key", [&] { EXPECT_TRUE(scroll->onKeyDown(key(18))); }, 30},
      {"page down key", [&] { EXPECT_TRUE(scroll->onKeyDown(key(11))); }, 156},
      {"wheel", [&] { EXPECT_TRUE(scroll->onMouseWheelDown(mouse(50, 50))); }, 30},
      {"ctrl wheel", [&] { EXPECT_TRUE(scroll->onMouseWheelDown(mouse(50, 50, 1, 0x08))); }, 156},
   };
   for (const Case& c : cases)
   {
      scroll->scrollTo(0, 0);
      c.act();
      EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, c.y)) << c.what;
   }
   EXPECT_TRUE(scroll->onKeyDown(key(17)));
   EXPECT_EQ(scroll->getScrollPosition().x, 30);

   // Without willFirstRespond the keys go to the parent (none here: not handled).
   runScript("S.willFirstRespond = false;");
   scroll->scrollTo(0, 0);
   EXPECT_FALSE(scroll->onKeyDown(key(18)));
   EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 0));
}

TEST_F(ScrollCtrlTest, AWheelAtTheEndScrollsTheEnclosingArea)
{
   runScript("new GuiScrollCtrl(Outer) { profile = BarsProfile; extent = \"200 200\";"
             "  new GuiControl(Page) { position = \"1 1\"; extent = \"400 1000\";"
             "    new GuiScrollCtrl(Inner) { profile = BarsProfile; extent = \"150 150\";"
             "      new GuiControl(Long) { position = \"1 1\"; extent = \"100 300\"; }; }; }; };");
   GuiScrollCtrl* outer = control<GuiScrollCtrl>("Outer");
   GuiScrollCtrl* inner = control<GuiScrollCtrl>("Inner");
   outer->awaken();
   EXPECT_EQ(findEnclosingScrollCtrl(control("Long")), inner);
   EXPECT_EQ(findEnclosingScrollCtrl(inner), outer);
   EXPECT_EQ(findEnclosingScrollCtrl(outer), nullptr);

   // Inner content 136 high: 164 to scroll, six notches.
   for (int notch = 0; notch < 6; ++notch)
      EXPECT_TRUE(inner->onMouseWheelDown(mouse(20, 20)));
   EXPECT_EQ(inner->getScrollPosition().y, 164);
   EXPECT_EQ(outer->getScrollPosition().y, 0);
   EXPECT_TRUE(inner->onMouseWheelDown(mouse(20, 20)));
   EXPECT_EQ(inner->getScrollPosition().y, 164);
   EXPECT_EQ(outer->getScrollPosition().y, 30) << "the notch the inner area could not take";

   // Upwards the inner area scrolls first again.
   EXPECT_TRUE(inner->onMouseWheelUp(mouse(20, 20)));
   EXPECT_EQ(inner->getScrollPosition().y, 134);
   EXPECT_EQ(outer->getScrollPosition().y, 30);
}

TEST_F(ScrollCtrlTest, AHeldButtonRepeatsOnTheVirtualClockWhileThePointerStaysOnIt)
{
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000));
   const U32 pressed = host->virtualMs;
   scroll->onMouseDown(mouse(190, 180)); // the down arrow
   EXPECT_EQ(scroll->getScrollPosition().y, 30) << "one step at the press";
   struct Step
   {
      U32 after;
      S32 y;
   };
   for (const Step& step : {Step{519, 30}, Step{520, 60}, Step{539, 60}, Step{540, 90}, Step{560, 120}})
   {
      host->virtualMs = pressed + step.after;
      scroll->onPreRender();
      EXPECT_EQ(scroll->getScrollPosition().y, step.y) << step.after;
   }

   // Off the arrow: no pressed picture, no steps; back on it both return.
   render(scroll);
   const std::vector<S32> held = drawnEntries(scroll);
   EXPECT_EQ(std::count(held.begin(), held.end(), S32(GuiScrollCtrl::BmpDown) + S32(GuiScrollCtrl::BmpPressed)), 1);
   scroll->onMouseDragged(mouse(100, 100));
   host->virtualMs = pressed + 700;
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollPosition().y, 120);
   render(scroll);
   const std::vector<S32> released = drawnEntries(scroll);
   EXPECT_EQ(std::count(released.begin(), released.end(), GuiScrollCtrl::BmpDown), 1);
   EXPECT_EQ(std::count(released.begin(), released.end(), GuiScrollCtrl::BmpDown + 1), 0);
   scroll->onMouseDragged(mouse(190, 180));
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollPosition().y, 150);
   scroll->onMouseUp(mouse(190, 180));
   host->virtualMs += 1000;
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollPosition().y, 150);

   // Pages wait 700 ms for their first repeat, then step every 200.
   scroll->scrollTo(0, 0);
   const U32 pagePress = host->virtualMs;
   scroll->onMouseDown(mouse(190, 150)); // below the thumb
   ASSERT_EQ(scroll->getHitRegion(), GuiScrollCtrl::DownPage);
   EXPECT_EQ(scroll->getScrollPosition().y, 156);
   host->virtualMs = pagePress + 699;
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollPosition().y, 156);
   host->virtualMs = pagePress + 700;
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollPosition().y, 312);
   scroll->onMouseUp(mouse(190, 150));
}

TEST_F(ScrollCtrlTest, AThumbDraggedTooFarFromItsTrackPutsTheContentBack)
{
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000)); // thumb 30 long at 11, track 165 at x 187
   scroll->onMouseDown(mouse(190, 15));
   ASSERT_EQ(scroll->getHitRegion(), GuiScrollCtrl::VertThumb);
   const S32 dragged = (1000 - 186) * 50 / (165 - 30);
   scroll->onMouseDragged(mouse(190, 65));
   EXPECT_EQ(scroll->getScrollPosition().y, dragged);
   scroll->onMouseDragged(mouse(187 - 131, 65));
   EXPECT_EQ(scroll->getScrollPosition().y, 0) << "131 pixels left of the track";
   scroll->onMouseDragged(mouse(187 - 130, 65));
   EXPECT_EQ(scroll->getScrollPosition().y, dragged) << "back within 130 pixels: the drag resumes";
   scroll->onMouseDragged(mouse(190, 11 + 165 + 130 + 4));
   EXPECT_EQ(scroll->getScrollPosition().y, 0) << "131 pixels below the track";
   scroll->onMouseUp(mouse(190, 65));
   EXPECT_FALSE(scroll->isPressed());
}

TEST_F(ScrollCtrlTest, BarsAreDrawnFromTheirEntriesOfTheArray)
{
   using S = GuiScrollCtrl;
   GuiScrollCtrl* scroll = makeScroll(Point2I(400, 1000));
   scroll->scrollTo(100, 407);
   render(scroll, Point2I(20, 30));
   const std::vector<S32> enabled = {
      S::BmpUp,   S::BmpVPage, S::BmpVThumbTopCap,   S::BmpVThumb, S::BmpVThumbBottomCap,  S::BmpVPage, S::BmpDown,
      S::BmpLeft, S::BmpHPage, S::BmpHThumbLeftCap, S::BmpHThumb, S::BmpHThumbRightCap, S::BmpHPage, S::BmpRight,
      S::BmpResize};
   EXPECT_EQ(drawnEntries(scroll), enabled);
   const std::vector<DrawOp> pieces = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(pieces.size(), enabled.size());
   EXPECT_EQ(pieces[0].area(), RectI(20 + 187, 30 + 1, 12, 10)) << "up arrow";
   EXPECT_EQ(pieces[1].area(), RectI(20 + 187, 30 + 11, 12, 78 - 11)) << "track above the thumb";
   EXPECT_EQ(pieces[2].area(), RectI(20 + 187, 30 + 78, 12, 10)) << "thumb top cap";
   EXPECT_EQ(pieces[3].area(), RectI(20 + 187, 30 + 88, 12, 30 - 20)) << "thumb middle";
   EXPECT_EQ(pieces.back().area(), RectI(20 + 187, 30 + 186, 12, 10)) << "corner after the right arrow";

   // Pressed on the thumb: the thumb's pressed pictures.
   scroll->onMouseDown(mouse(190, 80));
   render(scroll);
   const std::vector<S32> pressed = drawnEntries(scroll);
   EXPECT_EQ(std::vector<S32>(pressed.begin() + 2, pressed.begin() + 5),
             (std::vector<S32>{S::BmpVThumbTopCap + 1, S::BmpVThumb + 1, S::BmpVThumbBottomCap + 1}));
   scroll->onMouseUp(mouse(190, 80));

   // Shown but unable to scroll: the disabled pictures, no thumbs.
   runScript("S.delete();");
   scroll = makeScroll(Point2I(50, 50));
   render(scroll);
   EXPECT_EQ(drawnEntries(scroll), (std::vector<S32>{S::BmpUp + 2, S::BmpVPage + 2, S::BmpDown + 2, S::BmpLeft + 2,
                                                     S::BmpHPage + 2, S::BmpRight + 2, S::BmpResize}));
}

TEST_F(ScrollCtrlTest, AShortBitmapArrayWarnsOnceAndStillScrolls)
{
   writeBars("few.png", 20);
   runScript("new GuiControlProfile(FewBarsProfile) { bitmap = \"few\"; };");
   ConsoleCapture console;
   runScript("new GuiScrollCtrl(S) { profile = FewBarsProfile;  new GuiControl(C) { position = \"1 1\"; extent = \"400 1000\"; }; };");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   scroll->awaken();
   int warnings = 0;
   for (const std::string& line : console.texts())
      warnings += line.find("FewBarsProfile") != std::string::npos;
   EXPECT_EQ(warnings, 1);
   EXPECT_EQ(scroll->getBarThickness(), 16);
   EXPECT_EQ(scroll->getArrowLength(), 16);
   EXPECT_EQ(scroll->getMinThumbLength(), 16);
   render(scroll);
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Bitmap).empty());
   EXPECT_TRUE(scroll->onMouseWheelDown(mouse(50, 50)));
   EXPECT_TRUE(scroll->onKeyDown(key(11)));
   EXPECT_EQ(scroll->getScrollPosition().y, 30 + (200 - 2 - 16 - 30));
}
} // namespace

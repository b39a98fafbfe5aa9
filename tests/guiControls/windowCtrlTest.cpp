// The window: its geometry from the bitmap array, moving and resizing by the mouse, maximize,
// restore and minimize with their slots, the close button's press-and-release, the behaviour
// switches, the resize cursors, Ctrl+Tab among sibling windows and Tab kept inside, keys swallowed
// by a window that cannot take them, and which title pictures are drawn.

#include "gui/containers/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
constexpr U8 KeyTab = 2;

// Gives picture n a flat colour that differs from its neighbours': n = 3 becomes red 40, green
// 213, blue 60. Red fits a U8 up to n = 24 (250); from 25 on it wraps, 260 becoming 4.
ColorI entryColor(S32 n)
{
   return ColorI(U8(10 + 10 * n), U8(240 - 9 * n), U8(n & 1 ? 60 : 160), 255);
}

/// A control that counts the presses it gets.
class PressRecorder : public GuiControl
{
public:
   int presses = 0;
   void onMouseDown(const GuiEvent&) override { ++presses; }
};

// SetUp writes the pictures, creates the profiles and installs the canvas. A test then builds a
// named tree by script, makes it the canvas content, feeds it mouse or key events directly and
// reads back bounds, script variables, the host's cursor log or the recorded drawing. Names are
// how tests find their objects, so a test that builds T9 repeatedly deletes the old one before the
// next pass.
class WindowCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      writeArray("win.png", GuiWindowCtrl::BmpCount);
      // One picture short of what a window needs; the failed wake test loads it through its own
      // profile.
      writeArray("short.png", GuiWindowCtrl::BmpCount - 1);
      // The geometry expected throughout follows from P0: text offset 4 4 and 16-pixel pictures.
      // P1 is for controls that take focus and tabbing. The counter $T::closed is raised by the
      // closeCommand that window() sets, so it starts again at 0 for each test.
      runScript("new GuiControlProfile(P0) { modal = true; bitmap = \"win\"; justify = \"left\"; textOffset = \"4 4\";"
                "  fontType = \"DejaVu Sans\"; fontSize = 14; };"
                "new GuiControlProfile(P1) { tab = true; canKeyFocus = true; };"
                "$T::closed = 0;");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      // Asks for the installed canvas instead of using the member: a failed ASSERT in SetUp
      // returns before setCanvas, and googletest still runs TearDown after that.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   /// A bitmap array of `count` 16 x 16 pictures, three to a band.
   void writeArray(const std::string& file, S32 count)
   {
      std::vector<std::vector<ColorI>> bands;
      for (S32 n = 0; n < count; ++n)
      {
         // n = 0 opens the first band, so back() never sees an empty vector. Seven pictures would
         // give bands of 3, 3 and 1.
         if (n % 3 == 0)
            bands.emplace_back();
         bands.back().push_back(entryColor(n));
      }
      std::unique_ptr<GBitmap> image(bitmapArrayImage(bands, 16, 16));
      writeImage(file, *image);
   }

   /// A 640 x 480 content "T9" on the canvas holding window "T0" (at 100, 50, 300 x 200).
   GuiWindowCtrl* window(const std::string& fields = "", const std::string& inside = "")
   {
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiWindowCtrl(T0) { profile = P0; position = \"100 50\";"
                " extent = \"300 200\"; text = \"Title\"; closeCommand = \"$T::closed++;\"; " +
                fields + " " + inside + " }; };");
      canvas->setContent(control("T9"));
      return control<GuiWindowCtrl>("T0");
   }

   /// Press at a point, drag through the others, release at the last (canvas coordinates), sent to
   /// the window under the press as the canvas sends them (the journal tests route real input).
   void drag(const std::vector<Point2I>& points)
   {
      // The content lies at the canvas origin, so canvas points serve as its local points. The hit
      // may be a child of the window; the loop climbs to the nearest enclosing window, which then
      // gets the whole gesture even when later points lie outside it.
      GuiControl* content = control("T9");
      GuiControl* hit = content->findHitControl(points.front());
      while (hit && !dynamic_cast<GuiWindowCtrl*>(hit))
         hit = hit->getParent();
      // A fatal assertion leaves only this helper; the calling test carries on with its next line.
      ASSERT_NE(hit, nullptr) << "no window under the press";
      canvas->setCursorPos(points.front());
      hit->onMouseDown(mouse(points.front().x, points.front().y));
      for (size_t n = 1; n < points.size(); ++n)
      {
         canvas->setCursorPos(points[n]);
         hit->onMouseDragged(mouse(points[n].x, points[n].y));
      }
      // With a single point, front and back are the same and the drag loop does not run, which
      // makes a plain click.
      hit->onMouseUp(mouse(points.back().x, points.back().y));
   }
   void click(Point2I at) { drag({at}); }

   /// The entries of the window's array drawn by the last render, found by their source corner.
   std::vector<S32> drawnEntries(GuiControl* ctrl)
   {
      GuiControlProfile* profile = ctrl->getControlProfile();
      const std::vector<RectI>& rects = profile->getBitmapArrayRects();
      std::vector<S32> entries;
      for (const DrawOp& op : drawnShapes(*gl, DrawOp::Bitmap))
      {
         const RectI source = bitmapSource(op, S32(profile->mTextureHandle.getWidth()), S32(profile->mTextureHandle.getHeight()));
         S32 found = -1;
         // The one-pixel tolerance cannot confuse two pictures, because their corners lie at least
         // 16 pixels apart.
         for (size_t n = 0; n < rects.size(); ++n)
            // Stretched pieces are sampled one pixel inside their edges.
            if (std::abs(rects[n].point.x - source.point.x) <= 1 && std::abs(rects[n].point.y - source.point.y) <= 1)
               found = S32(n);
         entries.push_back(found);
      }
      return entries;
   }

   // Not an owning pointer: TearDown deletes the canvas through GuiCanvas::getCanvas().
   GuiCanvas* canvas = nullptr;
};

TEST_F(WindowCtrlTest, TheArraySizesTheTitleStripsAndButtonsByJustification)
{
   struct Case
   {
      const char* justify;
      // For a window 300 wide. Left-justified titles put the buttons at the right edge: close at
      // 300 - 4 - 16 = 280, then 18 less for each next one, a 16-pixel button and a gap of 2.
      // Otherwise they start at 4 on the left and the order runs close, minimize (22), maximize
      // (40).
      S32 closeX, maximizeX, minimizeX;
   } cases[] = {
      {"left", 280, 262, 244},
      {"right", 4, 40, 22},
      {"center", 4, 40, 22},
   };
   for (const Case& c : cases)
   {
      // Changed while no window uses the profile, since the previous pass deleted its tree; the
      // new window is laid out with the new value.
      runScript(std::string("P0.justify = \"") + c.justify + "\";");
      GuiWindowCtrl* w = window();
      EXPECT_EQ(w->getTitleHeight(), 20) << c.justify;
      EXPECT_EQ(w->getResizeStripWidth(), 10) << c.justify;
      EXPECT_EQ(w->getResizeStripHeight(), 10) << c.justify;
      EXPECT_EQ(w->getCloseButton(), RectI(c.closeX, 4, 16, 16)) << c.justify;
      EXPECT_EQ(w->getMaximizeButton(), RectI(c.maximizeX, 4, 16, 16)) << c.justify;
      EXPECT_EQ(w->getMinimizeButton(), RectI(c.minimizeX, 4, 16, 16)) << c.justify;
      control("T9")->deleteObject();
   }
   // The buttons follow a resize.
   runScript("P0.justify = \"left\";");
   GuiWindowCtrl* w = window();
   w->resize(w->getPosition(), Point2I(200, 200));
   // The right-hand offset is kept: 200 - 4 - 16 = 180.
   EXPECT_EQ(w->getCloseButton().point.x, 180);
}

TEST_F(WindowCtrlTest, AWindowWithTooFewPicturesFailsItsWakeAndHoldsNothing)
{
   runScript("new GuiControlProfile(P2) { bitmap = \"short\"; };");
   GuiControlProfile* profile = control<GuiControlProfile>("P2");
   // Capture must begin before setContent, because that call wakes the tree and so triggers the
   // failure message.
   ConsoleCapture capture;
   runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiWindowCtrl(T0) { profile = P2; }; };");
   canvas->setContent(control("T9"));
   EXPECT_TRUE(capture.contains("GuiControl::awaken: failed onWake for obj: T0"));
   // The failed window is deleted, its hold on the profile is given back, and the parent stays
   // awake without it.
   EXPECT_EQ(runScript("return isObject(T0);"), "0");
   EXPECT_EQ(profile->getRefCount(), 0);
   EXPECT_TRUE(control("T9")->isAwake());
}

TEST_F(WindowCtrlTest, DraggingMovesInsideTheParentAndResizesDownToMinExtent)
{
   // minSize differs from minExtent on purpose, so a resize that obeyed the wrong field would stop
   // at another size.
   GuiWindowCtrl* w = window("minExtent = \"120 80\"; minSize = \"7 9\";");
   // The title bar moves it; the parent's edges stop it.
   drag({{150, 60}, {180, 90}});
   // The press is at 50, 10 inside the window, within the 20-pixel title. The drag of 30, 30 takes
   // 100, 50 to 130, 80.
   EXPECT_EQ(w->getBounds(), RectI(130, 80, 300, 200));
   drag({{150, 90}, {1000, 1000}});
   // The furthest position that keeps the window inside: 640 - 300 = 340 and 480 - 200 = 280.
   EXPECT_EQ(w->getPosition(), Point2I(340, 280));
   drag({{350, 290}, {-500, -500}});
   EXPECT_EQ(w->getPosition(), Point2I(0, 0));

   // The corner resizes both ways, down to MinExtent (minSize is only stored) and up to the parent.
   drag({{295, 195}, {5, 5}});
   // The window is at 0, 0 here, so 295, 195 lies in both 10-pixel strips (from 290 and from 190).
   // Following the mouse would leave 10 x 10, and the minimum stops it at 120 x 80.
   EXPECT_EQ(w->getExtent(), Point2I(120, 80));
   EXPECT_EQ(runScript("return T0.minSize;"), "7 9");
   drag({{115, 75}, {2000, 2000}});
   EXPECT_EQ(w->getExtent(), Point2I(640, 480));
   // The right strip alone changes only the width.
   drag({{635, 200}, {535, 100}});
   // The mouse also went up 100, but the height must not follow: only 640 - 100 = 540 changes.
   EXPECT_EQ(w->getExtent(), Point2I(540, 480));
}

TEST_F(WindowCtrlTest, MaximizeRestoreAndMinimizeKeepTheOldBounds)
{
   GuiWindowCtrl* w = window();
   // The button's centre: window position, plus button offset 262, 4, plus half of 16.
   const Point2I maximize(100 + 262 + 8, 50 + 4 + 8);
   click(maximize);
   EXPECT_TRUE(w->isMaximized());
   EXPECT_EQ(w->getBounds(), RectI(0, 0, 640, 480));

   // The parent shrinks meanwhile: the restored window is pulled inside it.
   control("T9")->resize(Point2I(0, 0), Point2I(320, 200));
   // The button is read from the window because its x depends on the current width; the maximized
   // window lies at 0, 0, so 4 + 8 = 12 is the y.
   click(Point2I(w->getMaximizeButton().point.x + 8, 12));
   EXPECT_FALSE(w->isMaximized());
   // The old corner 100, 50 no longer fits: x may be at most 320 - 300 = 20 and y at most 200 -
   // 200 = 0. The size is kept.
   EXPECT_EQ(w->getBounds(), RectI(20, 0, 300, 200));

   // Puts parent and window back to their starting bounds, so that the minimize step has known
   // bounds to restore.
   control("T9")->resize(Point2I(0, 0), Point2I(640, 480));
   w->resize(Point2I(100, 50), Point2I(300, 200));
   click(Point2I(100 + 244 + 8, 50 + 12));
   S32 slot = -1;
   EXPECT_TRUE(w->isMinimized(slot));
   EXPECT_EQ(slot, 0);
   // Slot 0 is at the bottom left; only the title height of 20 remains, ending 4 pixels above the
   // parent's lower edge.
   EXPECT_EQ(w->getBounds(), RectI(2, 456, 98, 20));
   // A minimized window is hit as a whole.
   EXPECT_EQ(w->findHitControl(Point2I(50, 10)), w);
   // Its minimize button (now the restore picture) brings the old bounds back.
   click(Point2I(2 + w->getMinimizeButton().point.x + 8, 456 + 12));
   EXPECT_FALSE(w->isMinimized(slot));
   EXPECT_EQ(w->getBounds(), RectI(100, 50, 300, 200));
}

TEST_F(WindowCtrlTest, FortyMinimizedWindowsTakeDistinctSlotsInsideTheParent)
{
   std::string windows;
   for (int n = 0; n < 40; ++n)
      windows += "new GuiWindowCtrl() { profile = P0; position = \"10 10\"; extent = \"300 200\"; };";
   runScript("new GuiControl(T9) { extent = \"640 480\"; " + windows + " };");
   GuiControl* parent = control("T9");
   canvas->setContent(parent);
   std::vector<GuiWindowCtrl*> all;
   for (SimObject* object : *parent)
      all.push_back(dynamic_cast<GuiWindowCtrl*>(object));
   // Each press lands on the topmost window still open; its minimize button is where every
   // other window's is.
   for (int n = 0; n < 40; ++n)
      click(Point2I(10 + 244 + 8, 10 + 12));
   std::set<S32> slots;
   std::set<std::pair<S32, S32>> corners;
   for (GuiWindowCtrl* w : all)
   {
      S32 slot = -1;
      ASSERT_TRUE(w->isMinimized(slot));
      slots.insert(slot);
      const RectI b = w->getBounds();
      corners.insert({b.point.x, b.point.y});
      EXPECT_GE(b.point.x, 0);
      EXPECT_GE(b.point.y, 0);
      EXPECT_LE(b.point.x + b.extent.x, 640) << "slot " << slot;
      EXPECT_LE(b.point.y + b.extent.y, 480) << "slot " << slot;
   }
   EXPECT_EQ(slots.size(), 40u);
   EXPECT_EQ(corners.size(), 40u);
   // Forty different slots with 39 as the highest means none was skipped. At six to a row they
   // fill six rows and put four in a seventh.
   EXPECT_EQ(*slots.rbegin(), 39);
   EXPECT_EQ(GuiWindowCtrl::minimizeSlotsPerRow(640), 6);

   // Restored windows free their slots; the next window minimized takes the lowest free one.
   auto inSlot = [&](S32 wanted) {
      for (GuiWindowCtrl* w : all)
      {
         S32 slot = -1;
         if (w->isMinimized(slot) && slot == wanted)
            return w;
      }
      return static_cast<GuiWindowCtrl*>(nullptr);
   };
   GuiWindowCtrl* second = inSlot(2);
   GuiWindowCtrl* fifth = inSlot(5);
   ASSERT_TRUE(second && fifth);
   click(second->getPosition() + second->getMinimizeButton().point + Point2I(8, 8));
   click(fifth->getPosition() + fifth->getMinimizeButton().point + Point2I(8, 8));
   S32 slot = -1;
   EXPECT_FALSE(second->isMinimized(slot));
   ASSERT_FALSE(fifth->isMinimized(slot));
   // Both restored windows lie at 10, 10 again, so this press counts on the one restored last
   // being on top. Slots 2 and 5 are free at this point, and 2 must win.
   click(fifth->getPosition() + fifth->getMinimizeButton().point + Point2I(8, 8));
   EXPECT_TRUE(fifth->isMinimized(slot));
   EXPECT_EQ(slot, 2);
}

TEST_F(WindowCtrlTest, CloseRunsOnlyWhenReleasedOverTheButton)
{
   GuiWindowCtrl* w = window();
   const Point2I close(100 + 280 + 8, 50 + 12);
   // 40 pixels left is x = 348, over the minimize button (344 to 359). The unchanged position
   // below therefore also shows that releasing there did not minimize the window.
   drag({close, {close.x - 40, close.y}});
   EXPECT_EQ(runScript("return $T::closed;"), "0");
   EXPECT_EQ(w->getPosition(), Point2I(100, 50)) << "a button press does not move the window";
   // Off and back on again before the release counts.
   drag({close, {close.x - 40, close.y}, close});
   // The count is cumulative: still 0 after the first gesture, so 1 means exactly one close from
   // the second.
   EXPECT_EQ(runScript("return $T::closed;"), "1");
}

TEST_F(WindowCtrlTest, EachSwitchHidesOrDisablesWhatItNames)
{
   struct Case
   {
      const char* field;
      Point2I press; ///< window coordinates
      Point2I to;
      S32 hiddenEntry; ///< the picture no longer drawn, or -1
   } cases[] = {
      {"canClose", {288, 12}, {288, 12}, 0},
      {"canMaximize", {270, 12}, {270, 12}, 3},
      {"canMinimize", {252, 12}, {252, 12}, 9},
      {"resizeWidth", {295, 100}, {245, 100}, -1},
      {"resizeHeight", {150, 195}, {150, 145}, -1},
      {"canMove", {50, 10}, {90, 40}, -1},
   };
   for (const Case& c : cases)
   {
      GuiWindowCtrl* w = window(std::string(c.field) + " = false;");
      const RectI before = w->getBounds();
      drag({Point2I(100, 50) + c.press, Point2I(100, 50) + c.to});
      // Comparing the whole bounds also catches a disabled strip whose press moves the window
      // instead of resizing it.
      EXPECT_EQ(w->getBounds(), before) << c.field;
      EXPECT_EQ(runScript("return $T::closed;"), "0") << c.field;
      S32 slot;
      EXPECT_FALSE(w->isMinimized(slot)) << c.field;
      EXPECT_FALSE(w->isMaximized()) << c.field;
      // Drops the drawing recorded so far, so that drawnEntries sees this render alone.
      gl->clear();
      w->onRender(Point2I(0, 0), RectI(0, 0, 300, 200));
      const std::vector<S32> drawn = drawnEntries(w);
      if (c.hiddenEntry >= 0)
         EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c.hiddenEntry), 0) << c.field;
      control("T9")->deleteObject();
   }
}

TEST_F(WindowCtrlTest, WithoutMovingTheBodyStillPassesPressesToTheChildren)
{
   GuiWindowCtrl* w = window("canMove = false;");
   PressRecorder* child = new PressRecorder;
   ASSERT_TRUE(child->registerObject());
   w->addObject(child);
   child->changeProfile(control<GuiControlProfile>("P0"));
   child->resize(Point2I(20, 40), Point2I(100, 100));
   // Window point 50, 80 lies inside the child (20 to 120 by 40 to 140) and below the title. The
   // helper sends the press to the window, so a count of 1 means the window handed it on.
   click(Point2I(100 + 50, 50 + 80));
   EXPECT_EQ(child->presses, 1);
   drag({{150, 60}, {200, 100}});
   EXPECT_EQ(w->getPosition(), Point2I(100, 50));
}

TEST_F(WindowCtrlTest, TheResizeStripsShowTheirCursorsAndLeavingPopsThem)
{
   GuiWindowCtrl* w = window();
   GuiCursor* cursor = nullptr;
   bool show = true;
   // Forgets cursor changes made while the window was being set up.
   host->cursorLog.clear();
   w->getCursor(cursor, show, mouse(100 + 295, 50 + 195)); // the corner
   w->getCursor(cursor, show, mouse(100 + 294, 50 + 196)); // the corner again: nothing new
   w->getCursor(cursor, show, mouse(100 + 150, 50 + 195)); // the bottom strip
   w->getCursor(cursor, show, mouse(100 + 295, 50 + 100)); // the right strip
   w->getCursor(cursor, show, mouse(100 + 150, 50 + 100)); // the body
   // Staying in a zone logs nothing, changing zone pops the old shape before pushing the next, and
   // the body only pops. Pushes and pops thus balance, and -1 below stands for no shape pushed.
   EXPECT_EQ(host->cursorLog, (std::vector<std::string>{"push 8", "pop", "push 4", "pop", "push 3", "pop"}));
   EXPECT_EQ(GuiControl::smCursorShapePushed, -1);
}

TEST_F(WindowCtrlTest, CtrlTabCyclesSiblingWindowsAndTabStaysInside)
{
   // Window Tn holds the edit controls T(n+3) and T(n+6): T4 and T7 are in T1, while T5 is in T2.
   std::string windows;
   for (int n = 0; n < 3; ++n)
      windows += "new GuiWindowCtrl(T" + std::to_string(n) + ") { profile = P0; extent = \"300 200\";"
                 "  new GuiTextEditCtrl(T" + std::to_string(n + 3) + ") { profile = P1; position = \"20 40\"; extent = \"100 20\"; };"
                 "  new GuiTextEditCtrl(T" + std::to_string(n + 6) + ") { profile = P1; position = \"20 80\"; extent = \"100 20\"; }; };";
   runScript("new GuiControl(T9) { extent = \"640 480\"; " + windows + " };");
   GuiControl* parent = control("T9");
   canvas->setContent(parent);
   for (int n = 0; n < 3; ++n)
      EXPECT_EQ(control<GuiWindowCtrl>("T" + std::to_string(n))->getTabIndex(), n);

   // The last child is the topmost, so this looks up the front window afresh after every change of
   // order.
   auto front = [&] { return dynamic_cast<GuiWindowCtrl*>(parent->at(parent->size() - 1)); };
   control<GuiWindowCtrl>("T0")->bringToFront();
   std::vector<S32> order;
   for (int n = 0; n < 4; ++n)
   {
      // Recorded before the key is sent, so the list starts with T0, and the fourth entry shows
      // the wrap from index 2 back to 0.
      order.push_back(front()->getTabIndex());
      EXPECT_TRUE(front()->onKeyDown(key(KeyTab, SI_LCTRL)));
   }
   EXPECT_EQ(order, (std::vector<S32>{0, 1, 2, 0}));

   // Tab from the last control inside the window wraps to the first, never to another window.
   GuiWindowCtrl* w = control<GuiWindowCtrl>("T1");
   EXPECT_EQ(w->findNextTabable(control("T7")), control("T4"));
   EXPECT_EQ(w->findNextTabable(control("T4")), control("T7"));
   EXPECT_EQ(w->findPrevTabable(control("T4")), control("T7"));
   EXPECT_EQ(w->findNextTabable(control("T5")), nullptr) << "a control in another window";
}

TEST_F(WindowCtrlTest, AWindowThatCannotTakeKeysSwallowsThem)
{
   class KeyRecorder : public GuiControl
   {
   public:
      int keys = 0;
      // Counts a key that reaches the parent and reports it unhandled. Swallowed therefore means
      // two things below: the window returns true, and this count stays 0.
      bool onKeyDown(const GuiEvent&) override { return ++keys, false; }
   };
   struct Case
   {
      const char* what;
      std::function<void(GuiWindowCtrl*)> make;
   } cases[] = {
      {"hidden", [](GuiWindowCtrl* w) { w->setVisible(false); }},
      {"inactive", [](GuiWindowCtrl* w) { w->setActive(false); }},
      {"asleep", [](GuiWindowCtrl* w) { w->sleep(); }},
   };
   for (const Case& c : cases)
   {
      KeyRecorder* parent = new KeyRecorder;
      ASSERT_TRUE(parent->registerObject());
      runScript("new GuiWindowCtrl(T0) { profile = P0; };");
      GuiWindowCtrl* w = control<GuiWindowCtrl>("T0");
      parent->addObject(w);
      canvas->setContent(parent);
      // Must follow setContent, which wakes the tree; a window put to sleep earlier would be woken
      // again.
      c.make(w);
      EXPECT_TRUE(w->onKeyDown(key(KeyTab, SI_LCTRL))) << c.what;
      EXPECT_TRUE(w->onKeyDown(key(30))) << c.what;
      EXPECT_EQ(parent->keys, 0) << c.what;
      parent->deleteObject();
   }
}

TEST_F(WindowCtrlTest, TheActiveTitleUsesItsOwnPictures)
{
   // T3 is inside the window and T4 beside it, so moving the focus between them switches the title
   // from active to inactive.
   runScript("new GuiControl(T9) { extent = \"640 480\";"
             "  new GuiWindowCtrl(T0) { profile = P0; extent = \"300 200\";"
             "    new GuiTextEditCtrl(T3) { profile = P1; position = \"20 40\"; extent = \"100 20\"; }; };"
             "  new GuiTextEditCtrl(T4) { profile = P1; position = \"400 400\"; extent = \"100 20\"; }; };");
   canvas->setContent(control("T9"));
   GuiWindowCtrl* w = control<GuiWindowCtrl>("T0");
   auto titles = [&] {
      gl->clear();
      w->onRender(Point2I(0, 0), RectI(0, 0, 300, 200));
      std::vector<S32> found;
      // Keeps the title pieces of both states and drops buttons and frame. This relies on both
      // title groups lying between BmpActiveTitle and BmpLeft in the picture order.
      for (S32 entry : drawnEntries(w))
         if (entry >= GuiWindowCtrl::BmpActiveTitle && entry < GuiWindowCtrl::BmpLeft)
            found.push_back(entry);
      return found;
   };
   control("T3")->setFirstResponder();
   // The exact list also demands that the three pieces are drawn once each, in this order, with
   // none of the other state's mixed in.
   EXPECT_EQ(titles(), (std::vector<S32>{12, 13, 14}));
   control("T4")->setFirstResponder();
   EXPECT_EQ(titles(), (std::vector<S32>{15, 16, 17}));
}
} // namespace

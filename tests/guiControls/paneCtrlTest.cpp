// The pane: collapsing to its title and back by script and by title clicks, the requests it
// ignores, a resize while collapsed, the caption from the language table, and the bar drawn
// behind the caption or after it.

#include "gui/containers/guiPaneControl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// Builds a pane inside a screen control on a real canvas, drives it by script and by mouse events,
// and reads back its extent, its child's bounds, its caption and the drawing calls it makes. The
// objects have fixed script names, so a test that builds several panes deletes the screen, and the
// pane with it, before the next one. The fixture registers the canvas before each test and deletes
// it, with any leftover profile or language table, before the base fixture is torn down.
class PaneCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("if (isObject(PaneProfile)) PaneProfile.delete(); if (isObject(L9)) L9.delete();");
      GuiControlsTest::TearDown();
   }

   /// Pane "P" 200 x 150 at 10 10 on the canvas (no bitmap array: a 20-pixel title) with fields
   /// and, unless told otherwise, a child "C".
   GuiPaneControl* pane(const std::string& fields = "", bool withChild = true)
   {
      runScript("new GuiControl(Screen) { extent = \"640 480\"; new GuiPaneControl(P) { position = \"10 10\"; extent = \"200 150\"; " +
                fields + (withChild ? " new GuiControl(C) { minExtent = \"0 0\"; };" : "") + " }; };");
      canvas->setContent(control("Screen"));
      GuiPaneControl* p = control<GuiPaneControl>("P");
      // Resizing to the bounds it already has makes the pane lay out its child, so tests can read
      // the child's bounds at once.
      p->resize(p->getPosition(), p->getExtent());
      return p;
   }

   // Takes a point relative to the pane and adds the pane's position of 10, 10. With a 20-pixel
   // title, y = 5 hits the title and y = 60 the body.
   void click(GuiPaneControl* p, S32 x, S32 y)
   {
      p->onMouseDown(mouse(10 + x, 10 + y));
      p->onMouseUp(mouse(10 + x, 10 + y));
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(PaneCtrlTest, CollapsesToItsTitleAndComesBack)
{
   GuiPaneControl* p = pane();
   ASSERT_EQ(p->getTitleSize().y, 20);
   // The child fills what the title leaves: 150 - 20 = 130 high, starting at y = 20.
   EXPECT_EQ(control("C")->getBounds(), RectI(0, 20, 200, 130));

   runScript("P.setCollapsed(true);");
   EXPECT_EQ(p->getExtent(), Point2I(200, 20));
   EXPECT_FALSE(control("C")->isVisible());
   runScript("P.setCollapsed(true);");
   EXPECT_EQ(p->getExtent(), Point2I(200, 20));
   // Were the extent saved again on the second call, the height to restore would become the
   // collapsed 20.
   EXPECT_EQ(p->getRestoreExtent(), Point2I(200, 150)) << "a second collapse keeps what to restore";

   runScript("P.setCollapsed(false);");
   EXPECT_EQ(p->getExtent(), Point2I(200, 150));
   EXPECT_TRUE(control("C")->isVisible());
   EXPECT_EQ(control("C")->getBounds(), RectI(0, 20, 200, 130));

   // A click on the title toggles; one in the body does nothing.
   click(p, 50, 5);
   EXPECT_TRUE(p->isCollapsed());
   EXPECT_FALSE(p->isMouseLocked());
   click(p, 50, 5);
   EXPECT_FALSE(p->isCollapsed());
   click(p, 50, 60);
   EXPECT_FALSE(p->isCollapsed());
   // A press dragged off the title and released elsewhere does nothing.
   p->onMouseDown(mouse(60, 15));
   // At y = 100 the pointer is below the title, which ends at 30. The release comes back to the
   // point of the press and still does not toggle, so leaving the title gives up the click.
   p->onMouseMove(mouse(60, 100));
   p->onMouseUp(mouse(60, 15));
   EXPECT_FALSE(p->isCollapsed());
}

TEST_F(PaneCtrlTest, PanesThatCannotCollapseIgnoreScriptsAndClicks)
{
   struct Case
   {
      const char* what;
      const char* fields;
      bool withChild;
   } cases[] = {
      {"no children", "", false},
      {"not collapsable", "collapsable = false;", true},
   };
   for (const Case& c : cases)
   {
      GuiPaneControl* p = pane(c.fields, c.withChild);
      runScript("P.setCollapsed(true);");
      click(p, 50, 5);
      EXPECT_FALSE(p->isCollapsed()) << c.what;
      EXPECT_EQ(p->getExtent(), Point2I(200, 150)) << c.what;
      runScript("Screen.delete();");
   }
}

TEST_F(PaneCtrlTest, ACollapsedPaneResizedWiderOpensAtTheNewWidthAndOldHeight)
{
   GuiPaneControl* p = pane();
   runScript("P.setCollapsed(true);");
   p->resize(p->getPosition(), Point2I(300, 20));
   EXPECT_EQ(control("C")->getExtent().x, 200) << "the hidden child is not laid out";
   // Opening joins the current width, 300, with the remembered height, 150, and only then lays out
   // the child again, at 300 by 130.
   runScript("P.setCollapsed(false);");
   EXPECT_EQ(p->getExtent(), Point2I(300, 150));
   EXPECT_EQ(control("C")->getBounds(), RectI(0, 20, 300, 130));
}

TEST_F(PaneCtrlTest, TheCaptionComesFromTheLanguageTableByANamedVariable)
{
   // Each string in the file is preceded by one byte holding its length, and its position is its
   // ID: "zero" is 0 and "Settings" is 1.
   std::string bytes;
   for (const std::string& s : {std::string("zero"), std::string("Settings")})
      bytes += char(s.size()) + s;
   dir.writeFile("lang/english.lng", bytes);
   ResourceManager::addPath(dir.path().c_str());
   // The table is found through the global whose last part matches the pane's langTableMod, here
   // "Tools".
   runScript("new LangTable(L9); L9.addLanguage(\"lang/english.lng\", \"English\"); $I18N::Tools = L9;"
             "$T::settings = 1; $T::none = \"\"; $T::negative = -7;");
   struct Case
   {
      // The captionID field holds the name of a variable, not a number; the variable's value is
      // the ID. An empty, undefined or negative value leaves the default caption.
      const char* variable;
      const char* caption;
   } cases[] = {
      {"$T::settings", "Settings"},
      {"$T::none", "A Pane"},
      {"$T::undefined", "A Pane"},
      {"$T::negative", "A Pane"},
   };
   for (const Case& c : cases)
   {
      GuiPaneControl* p = pane(std::string("langTableMod = \"Tools\"; captionID = \"") + c.variable + "\";");
      EXPECT_STREQ(p->getCaption(), c.caption) << c.variable;
      runScript("Screen.delete();");
   }
}

TEST_F(PaneCtrlTest, TheBarStartsAtTheCaptionOrAfterIt)
{
   // Toggle images and bar pieces of 16 x 16.
   std::unique_ptr<GBitmap> image(bitmapArrayImage(
      {{ColorI(255, 0, 0), ColorI(0, 255, 0)}, {ColorI(0, 0, 255), ColorI(255, 255, 0), ColorI(0, 255, 255)}}, 16, 16));
   writeImage("pane.png", *image);
   runScript("new GuiControlProfile(PaneProfile) { bitmap = \"pane\"; fontType = \"DejaVu Sans\"; fontSize = 14; };");

   for (bool behind : {true, false})
   {
      GuiPaneControl* p = pane(std::string("profile = PaneProfile; barBehindText = ") + (behind ? "true;" : "false;"));
      const Point2I title = p->getTitleSize();
      ASSERT_EQ(title.x, 16);
      // Measured with the profile's own font, so the expected position holds whatever the
      // installed face's metrics are.
      const S32 captionWidth = S32(p->getControlProfile()->mFont->getStrWidth("A Pane"));
      // Drops what was recorded while the pane was set up, leaving only this render's calls to
      // examine.
      gl->clear();
      p->onRender(Point2I(10, 10), RectI(0, 0, 640, 480));
      const std::vector<DrawOp> pieces = drawnShapes(*gl, DrawOp::Bitmap);

      // Centres a 16-pixel piece on the title: with a title 20 high this would be 10 + 10 - 8 =
      // 12.
      const S32 barY = 10 + title.y / 2 - 8;
      // The bar starts right after the 16-pixel toggle, at x = 26, or further right by the
      // caption's width when it follows the text.
      const RectI barLeft(10 + 16 + (behind ? 0 : captionWidth), barY, 16, 16);
      // The size stands for "not found", which the assertion after the loop relies on.
      size_t barAt = pieces.size();
      for (size_t n = 0; n < pieces.size(); ++n)
         if (pieces[n].rect == barLeft)
            barAt = n;
      ASSERT_LT(barAt, pieces.size()) << "bar " << (behind ? "behind" : "after") << " the caption";
      EXPECT_EQ(pieces.front().rect, RectI(10, 10, 16, 16)) << "the expanded toggle first";
      // The order of the textures, repeats folded: the array's pictures and the font's glyphs.
      std::vector<U32> order;
      for (U32 texture : boundTextures(*gl))
         if (order.empty() || order.back() != texture)
            order.push_back(texture);
      // Guards the indexing of the first two entries below.
      ASSERT_GE(order.size(), 2u);
      // Comparing whole vectors also fixes the count: two textures when the caption is drawn last,
      // three when the bar's pieces need the array's texture again after the glyphs.
      if (behind)
         EXPECT_EQ(order, (std::vector<U32>{order[0], order[1]})) << "toggle and bar, then the caption over them";
      else
         EXPECT_EQ(order, (std::vector<U32>{order[0], order[1], order[0]})) << "the caption between toggle and bar";
      runScript("Screen.delete();");
   }
}
} // namespace

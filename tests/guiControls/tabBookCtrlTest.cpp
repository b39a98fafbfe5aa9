// The tab book: tab lengths from a font of known advances, wrapping and spreading on every side,
// the page rectangle, selection by index, name and click with its callback, removal of pages,
// re-layout after a rename, pages made by script, controls that are not pages, the editor's click,
// and side tabs drawn turned.

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/fontTestSupport.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiEditorHooks.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
/// An editor that is active, adds into one set and remembers what it selected.
class RecordingEditor : public GuiEditorHooks
{
public:
   SimSet* addSet = nullptr;
   GuiControl* selected = nullptr;
   bool isActive() override { return true; }
   SimSet* getCurrentAddSet() override { return addSet; }
   void setSelection(GuiControl* control) override { selected = control; }
};

class TabBookCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      writeFixedFont();
      runScript("new GuiControlProfile(P0) { fontType = \"Fixed\"; fontSize = 20; modal = true;"
                "  fillColor = \"10 20 30\"; fillColorHL = \"40 50 60\"; fillColorNA = \"70 80 90\"; };"
                "$T::log = \"\";"
                "function GuiTabBookCtrl::onTabSelected(%this, %text) { $T::log = $T::log @ %text @ \" \"; }");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      GuiEditorHooks::install(nullptr);
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }
   std::string log() { return runScript("return trim($T::log);"); }

   /// A font cache file of the face "Fixed" at size 20 whose every character advances 10 pixels,
   /// so a text of n characters is 10 n wide.
   void writeFixedFont()
   {
      FixedPlatformFont* platform = new FixedPlatformFont;
      platform->xIncrement = 10;
      std::unique_ptr<GFont> font(makeFixedFont(platform));
      // The cache file holds the glyphs asked for so far: every character the tests use.
      font->getStrWidth(reinterpret_cast<const UTF8*>(
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _"));
      const std::string folder = dir.path().string() + "/fonts";
      std::filesystem::create_directories(folder);
      char fileName[1024];
      ASSERT_TRUE(GFont::getFontCacheFilename("Fixed", 20, sizeof(fileName), fileName, folder.c_str(), 0));
      FileStream stream;
      ASSERT_TRUE(stream.open(fileName, FileStream::Write));
      ASSERT_TRUE(font->write(stream));
      stream.close();
      registerFontResourceLoader();
      ResourceManager::addPath(folder.c_str());
   }

   /// Book "T0" of the extent and fields on the canvas, with pages T1, T2, T3 of the texts.
   GuiTabBookCtrl* book(Point2I extent, const std::string& fields,
                        const std::vector<std::string>& texts = {"abc", "abcde", "abcdefghij"})
   {
      std::string script = "new GuiControl(T9) { extent = \"640 480\"; new GuiTabBookCtrl(T0) { profile = P0; extent = \"" +
                           std::to_string(extent.x) + " " + std::to_string(extent.y) + "\"; " + fields;
      for (size_t n = 0; n < texts.size(); ++n)
         script += " new GuiTabPageCtrl(T" + std::to_string(n + 1) + ") { profile = P0; text = \"" + texts[n] + "\"; };";
      runScript(script + " }; };");
      canvas->setContent(control("T9"));
      GuiTabBookCtrl* b = control<GuiTabBookCtrl>("T0");
      b->onPreRender();
      return b;
   }

   static std::vector<RectI> tabRects(GuiTabBookCtrl* b)
   {
      std::vector<RectI> rects;
      for (const GuiTabBookCtrl::TabEntry& entry : b->getTabs())
         rects.push_back(entry.rect);
      return rects;
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(TabBookCtrlTest, TabsWrapAndWrappedRowsSpreadOnEverySide)
{
   struct Case
   {
      const char* position;
      Point2I extent;
      std::vector<RectI> tabs;
      RectI strip;
      RectI page;
   } cases[] = {
      {"Top", {150, 200}, {{0, 0, 75, 24}, {75, 0, 75, 24}, {0, 24, 114, 24}}, {0, 0, 150, 48}, {0, 48, 150, 152}},
      {"Bottom", {150, 200}, {{0, 176, 75, 24}, {75, 176, 75, 24}, {0, 152, 114, 24}}, {0, 152, 150, 48}, {0, 0, 150, 152}},
      {"Left", {200, 150}, {{0, 0, 24, 75}, {0, 75, 24, 75}, {24, 0, 24, 114}}, {0, 0, 48, 150}, {48, 0, 152, 150}},
      {"Right", {200, 150}, {{176, 0, 24, 75}, {176, 75, 24, 75}, {152, 0, 24, 114}}, {152, 0, 48, 150}, {0, 0, 152, 150}},
      // Wide enough for all three: natural lengths 64, 64, 114 and no spreading.
      {"Top", {400, 200}, {{0, 0, 64, 24}, {64, 0, 64, 24}, {128, 0, 114, 24}}, {0, 0, 400, 24}, {0, 24, 400, 176}},
   };
   for (const Case& c : cases)
   {
      GuiTabBookCtrl* b = book(c.extent, std::string("TabPosition = \"") + c.position + "\"; TabMargin = 7; MinTabWidth = 64;");
      EXPECT_EQ(tabRects(b), c.tabs) << c.position << " " << c.extent.x;
      EXPECT_EQ(b->getTabRect(), c.strip) << c.position;
      EXPECT_EQ(b->getPageRect(), c.page) << c.position;
      for (int n = 1; n <= 3; ++n)
         EXPECT_EQ(control("T" + std::to_string(n))->getBounds(), c.page) << c.position << " page " << n;
      control("T9")->deleteObject();
   }

   // A tab without text (or without a font) is as long as its margins, at least the minimum.
   GuiTabBookCtrl* b = book({400, 200}, "MinTabWidth = 10; TabMargin = 7;", {"", "ab"});
   EXPECT_EQ(tabRects(b), (std::vector<RectI>{{0, 0, 14, 24}, {14, 0, 34, 24}}));
}

TEST_F(TabBookCtrlTest, PagesAreSelectedByIndexNameAndClick)
{
   GuiTabBookCtrl* b = book({150, 200}, "");
   // Every page added was selected in turn; the newest is the active one.
   EXPECT_EQ(log(), "abc abcde abcdefghij");
   EXPECT_EQ(b->getActivePage(), control("T3"));
   runScript("$T::log = \"\";");

   runScript("T0.selectPage(0);");
   EXPECT_EQ(b->getActivePage(), control("T1"));
   EXPECT_TRUE(control("T1")->isVisible());
   EXPECT_FALSE(control("T2")->isVisible());
   EXPECT_FALSE(control("T3")->isVisible());
   // Out of range does nothing; the active page selected again still calls back.
   runScript("T0.selectPage(3); T0.selectPage(-1); T0.selectPage(\"x\"); T0.selectPage(0);");
   EXPECT_EQ(b->getActivePage(), control("T1"));
   EXPECT_EQ(log(), "abc abc abc") << "\"x\" reads as 0";
   runScript("$T::log = \"\"; T0.selectPageName(\"ABCDE\");");
   EXPECT_EQ(b->getActivePage(), control("T2"));
   EXPECT_EQ(log(), "abcde");

   // A click on the second row's tab.
   runScript("$T::log = \"\";");
   b->onMouseDown(mouse(10, 30));
   EXPECT_EQ(b->getActivePage(), control("T3"));
   EXPECT_EQ(log(), "abcdefghij");
   // The pointer over a tab makes it the hover page.
   b->onMouseMove(mouse(80, 5));
   EXPECT_EQ(b->getHoverPage(), control("T2"));
   b->onMouseLeave(mouse(80, 5));
   EXPECT_EQ(b->getHoverPage(), nullptr);
}

TEST_F(TabBookCtrlTest, WithoutTabHeightThereAreNoTabsAndClicksSelectNothing)
{
   GuiTabBookCtrl* b = book({150, 200}, "TabHeight = 0;");
   runScript("T0.selectPage(0); $T::log = \"\";");
   EXPECT_EQ(b->tabAt(Point2I(5, 5)), nullptr);
   b->onMouseDown(mouse(80, 5));
   EXPECT_EQ(b->getActivePage(), control("T1"));
   EXPECT_EQ(log(), "");
   gl->clear();
   b->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
   for (const DrawOp& op : drawnShapes(*gl, DrawOp::Fill))
      EXPECT_NE(op.color, ColorI(70, 80, 90)) << "a tab of an inactive page was drawn";
}

TEST_F(TabBookCtrlTest, RemovingTheActivePageLeavesTheFirstActiveButHidden)
{
   GuiTabBookCtrl* b = book({150, 200}, "");
   runScript("$T::log = \"\"; T3.delete();");
   EXPECT_EQ(b->getActivePage(), control("T1"));
   EXPECT_FALSE(control("T1")->isVisible());
   EXPECT_EQ(b->getTabs().size(), 2u);
   EXPECT_EQ(log(), "");
   // A page moved elsewhere leaves its tab behind as well.
   runScript("T9.add(T1);");
   EXPECT_EQ(b->getTabs().size(), 1u);
   EXPECT_EQ(b->getActivePage(), control("T2"));
   runScript("T2.delete();");
   EXPECT_EQ(b->getActivePage(), nullptr);
   EXPECT_TRUE(b->getTabs().empty());
}

TEST_F(TabBookCtrlTest, RenamingAPageLaysTheTabsOutAgain)
{
   GuiTabBookCtrl* b = book({400, 200}, "");
   runScript("T1.setText(\"abcdefghijklmno\");");
   b->onPreRender();
   EXPECT_EQ(tabRects(b)[0], RectI(0, 0, 164, 24));
   EXPECT_EQ(tabRects(b)[1], RectI(164, 0, 64, 24));
   runScript("T1.text = \"a\";");
   b->onPreRender();
   EXPECT_EQ(tabRects(b)[1], RectI(64, 0, 64, 24));
}

TEST_F(TabBookCtrlTest, AddPageNamesThePageAndOtherControlsGoIntoTheActivePage)
{
   runScript("new GuiControlProfile(GuiTabPageProfile) { fontType = \"Fixed\"; fontSize = 20; };");
   GuiTabBookCtrl* b = book({150, 200}, "", {});
   runScript("T0.addPage();");
   ASSERT_EQ(b->getTabs().size(), 1u);
   GuiTabPageCtrl* page = b->getTabs()[0].page;
   EXPECT_EQ(std::string(page->getName()), "TabBookPage" + std::to_string(b->getId()) + "_" + std::to_string(page->getId()));
   EXPECT_EQ(std::string(page->getControlProfile()->getName()), "GuiTabPageProfile");
   EXPECT_STREQ(page->getText(), "TabPage");
   EXPECT_EQ(b->getActivePage(), page);

   ConsoleCapture capture;
   runScript("T0.add(new GuiButtonCtrl(T5));");
   EXPECT_TRUE(capture.contains("GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child page"));
   EXPECT_EQ(control("T5")->getParent(), page);
   EXPECT_TRUE(control("T5")->isAwake());

   // With no page at all the control goes to the book's parent.
   capture.clear();
   runScript("T0.getObject(0).delete(); T0.add(new GuiButtonCtrl(T6));");
   EXPECT_TRUE(capture.contains("GuiTabBookCtrl::onChildAdded - unable to find active page to reassign ownership of new "
                                "child control to, placing on parent"));
   EXPECT_EQ(control("T6")->getParent(), control("T9"));
   runScript("GuiTabPageProfile.delete();");
}

TEST_F(TabBookCtrlTest, AnEditorClickOnATabSelectsThePageInTheEditor)
{
   GuiTabBookCtrl* b = book({150, 200}, "");
   // With no editor installed nothing is active and nothing is selected.
   EXPECT_TRUE(b->onEditorMouseDown(mouse(80, 5), Point2I(0, 0)));
   EXPECT_EQ(b->getActivePage(), control("T2"));

   RecordingEditor editor;
   editor.addSet = b;
   GuiEditorHooks::install(&editor);
   EXPECT_TRUE(b->onEditorMouseDown(mouse(10, 30), Point2I(0, 0)));
   EXPECT_EQ(b->getActivePage(), control("T3"));
   EXPECT_EQ(editor.selected, control("T3"));
   // Off the tabs: not handled, the active page is still the selection.
   editor.selected = nullptr;
   EXPECT_FALSE(b->onEditorMouseDown(mouse(10, 100), Point2I(0, 0)));
   EXPECT_EQ(editor.selected, control("T3"));
   // A page selects itself.
   EXPECT_FALSE(control<GuiTabPageCtrl>("T1")->onEditorMouseDown(mouse(10, 100), Point2I(0, 0)));
   EXPECT_EQ(editor.selected, control("T1"));
}

TEST_F(TabBookCtrlTest, SideTabsDrawTheirTextTurned)
{
   // The test font's glyphs are 10 wide and 12 high; turned, their quads are 12 wide and 10 high.
   struct Case
   {
      const char* position;
      Point2I glyph;
   } cases[] = {{"Top", {10, 12}}, {"Left", {12, 10}}, {"Right", {12, 10}}};
   for (const Case& c : cases)
   {
      GuiTabBookCtrl* b = book({200, 200}, std::string("TabPosition = \"") + c.position + "\";", {"ab"});
      gl->clear();
      b->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
      // Text goes out as vertex arrays of one quad per glyph.
      int glyphs = 0;
      for (const GLArrayDraw& draw : gl->arrayDraws())
         for (size_t q = 0; q + 4 <= draw.vertices.size(); q += 4)
         {
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (size_t v = q; v < q + 4; ++v)
            {
               minX = std::min(minX, draw.vertices[v].x);
               maxX = std::max(maxX, draw.vertices[v].x);
               minY = std::min(minY, draw.vertices[v].y);
               maxY = std::max(maxY, draw.vertices[v].y);
            }
            if (std::lround(maxX - minX) == c.glyph.x && std::lround(maxY - minY) == c.glyph.y)
               ++glyphs;
         }
      EXPECT_EQ(glyphs, 2) << c.position;
      control("T9")->deleteObject();
   }
}
} // namespace

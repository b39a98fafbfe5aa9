// The form: its menu bar made by class name (the developer tools' bar), the one direct
// child and the warning for a second, captions shortened to the title with a face of fixed
// advances (a 400-byte one included), "onResize", "[none]" in an empty body, dragging the title
// inside the parent, a body press reaching the child, and what a saved form keeps.

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/fontTestSupport.h"
#include "gui/containers/guiFormCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiMenuBar.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace
{
/// A control that notes the presses it gets.
class PressNotingCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(PressNotingCtrl);
   void onMouseDown(const GuiEvent& event) override { presses.push_back(event.mousePoint); }
   std::vector<Point2I> presses;
};
IMPLEMENT_CONOBJECT(PressNotingCtrl);

class FormCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      writeFixedFont();
      // Five 10 x 10 pieces: the title is 10 in from the left, the right end 10 wide.
      std::unique_ptr<GBitmap> image(bitmapArrayImage(
         {{ColorI(255, 0, 0), ColorI(0, 255, 0), ColorI(0, 0, 255), ColorI(255, 255, 0), ColorI(0, 255, 255)}}, 10, 10));
      writeImage("form.png", *image);
      runScript("new GuiControlProfile(FormProfile) { bitmap = \"form\"; fontType = \"Fixed\"; fontSize = 20; modal = true;"
                "  opaque = true; fillColor = \"90 90 90\"; };"
                "new GuiControlProfile(PlainFormProfile) { fontType = \"Fixed\"; fontSize = 20; modal = true; };"
                "new GuiControlProfile(GuiFormMenuBarProfile) { modal = true; };"
                "$T::resized = 0; function GuiFormCtrl::onResize(%this) { $T::resized++; }");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("FormProfile.delete(); PlainFormProfile.delete(); GuiFormMenuBarProfile.delete();");
      GuiControlsTest::TearDown();
   }

   /// A font whose every character advances 10 pixels.
   void writeFixedFont()
   {
      FixedPlatformFont* platform = new FixedPlatformFont;
      platform->xIncrement = 10;
      std::unique_ptr<GFont> font(makeFixedFont(platform));
      font->getStrWidth(reinterpret_cast<const UTF8*>("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _.[]"));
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

   /// Form "F" at 100 100, 300 x 150, inside "Screen" on the canvas.
   GuiFormCtrl* form(const std::string& fields, const std::string& children = "")
   {
      runScript("new GuiControl(Screen) { extent = \"640 480\"; new GuiFormCtrl(F) { position = \"100 100\"; extent = \"300 150\"; " +
                fields + children + " }; };");
      canvas->setContent(control("Screen"));
      return control<GuiFormCtrl>("F");
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(FormCtrlTest, AMenuFormHoldsItsMenuBarAndOneContentChild)
{
   GuiFormCtrl* f = form("profile = FormProfile; HasMenu = true;");
   ASSERT_EQ(f->size(), 1u);
   GuiMenuBar* bar = dynamic_cast<GuiMenuBar*>(f->at(0));
   ASSERT_NE(bar, nullptr);
   EXPECT_EQ(runScript("return F.getMenuID();"), std::to_string(bar->getId()));
   EXPECT_EQ(runScript("return F.getObject(0).profile TAB F.getObject(0).class TAB F.getObject(0).extent;"),
             "GuiFormMenuBarProfile\tFormMenuBarClass\t16 16");
   EXPECT_TRUE(bar->isProcessingTicks());
   EXPECT_FALSE(bar->getCanSave());

   ConsoleCapture capture;
   runScript("F.add(new GuiControl(Content)); F.add(new GuiControl(Extra));");
   EXPECT_EQ(f->size(), 2u);
   EXPECT_EQ(control("Content")->getParent(), f);
   EXPECT_EQ(control("Extra")->getParent(), control("Screen"));
   EXPECT_EQ(capture.texts(),
             std::vector<std::string>{"GuiFormCtrl::addObject - Forms may only have one *direct* child - Placing on Parent!"});

   runScript("Screen.delete();");
   form("");
   EXPECT_EQ(runScript("return F.getMenuID();"), "0");
   runScript("F.add(new GuiControl(Content)); F.add(new GuiControl(Extra));");
   EXPECT_EQ(control("Extra")->getParent(), control("Screen"));
   // A form on no parent drops a second child nowhere; it stays without one.
   runScript("new GuiFormCtrl(Loose) { new GuiControl(); }; Loose.add(new GuiControl(Orphan));");
   EXPECT_EQ(control("Orphan")->getParent(), nullptr);
   runScript("Orphan.delete(); Loose.delete();");
}

TEST_F(FormCtrlTest, LongCaptionsAreShortenedToTheTitleWithoutALimit)
{
   // Title 300 wide, less the 10 of the indent and the 10 of the right end: 280 for the caption.
   std::string caption;
   for (int n = 0; n < 400; ++n)
      caption += char('a' + n % 26);
   GuiFormCtrl* f = form("profile = FormProfile; Caption = \"" + caption + "\";");
   runScript("$T::resized = 0;");
   f->resize(f->getPosition(), f->getExtent());
   // The longest prefix that with "..." is narrower than 280: 24 characters and "..." make 270.
   EXPECT_EQ(std::string(f->getShownCaption()), caption.substr(0, 24) + "...");
   EXPECT_EQ(runScript("return $T::resized;"), "1");

   f->resize(f->getPosition(), Point2I(4020, 150));
   EXPECT_EQ(std::string(f->getShownCaption()), caption) << "widened: the whole caption again";
   EXPECT_EQ(runScript("return $T::resized;"), "2");

   // Too narrow for even "...": nothing is shown.
   f->resize(f->getPosition(), Point2I(40, 150));
   EXPECT_EQ(std::string(f->getShownCaption()), "");

   // A new caption waits for the next resize.
   runScript("F.setCaption(\"Tools\");");
   EXPECT_EQ(std::string(f->getShownCaption()), "");
   f->resize(f->getPosition(), Point2I(300, 150));
   EXPECT_EQ(std::string(f->getShownCaption()), "Tools");
   EXPECT_EQ(runScript("return F.Caption;"), "Tools");
}

TEST_F(FormCtrlTest, AFormWithoutABitmapArrayRaisesNoOnResize)
{
   GuiFormCtrl* f = form("profile = PlainFormProfile; Caption = \"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\";");
   runScript("$T::resized = 0;");
   f->resize(f->getPosition(), Point2I(200, 100));
   EXPECT_EQ(runScript("return $T::resized;"), "0");
   EXPECT_EQ(f->getTitleSize(), Point2I(20, 20));
   EXPECT_STREQ(f->getShownCaption(), f->getCaption());
}

TEST_F(FormCtrlTest, NoneIsWrittenInTheBodyOfAFormWithAtMostOneChild)
{
   struct Case
   {
      const char* what;
      const char* fields;
      const char* children;
      bool none;
   } cases[] = {
      {"empty", "", "", true},
      {"one content child", "", "new GuiControl();", true},
      {"menu bar and content", "HasMenu = true;", "new GuiControl();", false},
   };
   for (const Case& c : cases)
   {
      GuiFormCtrl* f = form(std::string("profile = FormProfile; Caption = \"\"; ") + c.fields, c.children);
      gl->clear();
      f->onRender(Point2I(100, 100), RectI(0, 0, 640, 480));
      // With an empty caption the only text is "[none]": the font's glyphs are a second texture
      // beside the bitmap array's.
      std::vector<U32> textures = boundTextures(*gl);
      std::sort(textures.begin(), textures.end());
      textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
      const int glyphsInBody = int(textures.size()) - 1;
      EXPECT_EQ(glyphsInBody > 0, c.none) << c.what;
      runScript("Screen.delete();");
   }
}

TEST_F(FormCtrlTest, TheTitleDragsAMovableFormInsideItsParentAndTheBodyPassesPresses)
{
   GuiFormCtrl* f = form("profile = FormProfile; Movable = true;", "new PressNotingCtrl(Content) { profile = FormProfile; };");
   PressNotingCtrl* content = control<PressNotingCtrl>("Content");
   content->resize(Point2I(0, 30), Point2I(300, 120));

   f->onMouseDown(mouse(150, 105));
   EXPECT_TRUE(f->isMouseLocked());
   f->onMouseDragged(mouse(200, 155));
   EXPECT_EQ(f->getPosition(), Point2I(150, 150));
   f->onMouseDragged(mouse(2000, 2000));
   EXPECT_EQ(f->getPosition(), Point2I(340, 330)) << "kept inside the 640 x 480 parent";
   f->onMouseDragged(mouse(-2000, -2000));
   EXPECT_EQ(f->getPosition(), Point2I(0, 0));
   f->onMouseUp(mouse(-2000, -2000));
   EXPECT_FALSE(f->isMouseLocked());
   EXPECT_TRUE(content->presses.empty());

   // A press in the body after the drag goes to the child and does not move the form.
   f->onMouseDown(mouse(50, 80));
   f->onMouseDragged(mouse(90, 120));
   EXPECT_EQ(f->getPosition(), Point2I(0, 0));
   EXPECT_EQ(content->presses, std::vector<Point2I>{Point2I(50, 80)});
   f->onMouseUp(mouse(90, 120));

   // A form that is not movable keeps its place when its title is dragged.
   runScript("F.Movable = false;");
   f->onMouseDown(mouse(20, 5));
   f->onMouseDragged(mouse(120, 105));
   EXPECT_EQ(f->getPosition(), Point2I(0, 0));
   f->onMouseUp(mouse(120, 105));
}

TEST_F(FormCtrlTest, ASavedFormKeepsNestedFormsAndItsNamesButNotOtherContent)
{
   // Off the canvas: what a GUI file holds.
   runScript("new GuiFormCtrl(F) { profile = FormProfile; ContentLibrary = \"Library\"; Content = \"Entry\"; note = \"kept\";"
             "  new GuiFormCtrl(Inner) { Caption = \"Nested\"; new GuiControl(InnerContent) { tag = \"lost\"; }; }; };");
   const std::string file = (dir.path() / "form.gui").string();
   {
      FileStream stream;
      ASSERT_TRUE(stream.open(file.c_str(), FileStream::Write));
      control("F")->write(stream, 0);
   }
   std::ifstream in(file);
   std::stringstream saved;
   saved << in.rdbuf();
   const std::string text = saved.str();
   EXPECT_NE(text.find("ContentLibrary = \"Library\""), std::string::npos) << text;
   EXPECT_NE(text.find("Content = \"Entry\""), std::string::npos) << text;
   EXPECT_NE(text.find("note = \"kept\""), std::string::npos) << text;
   EXPECT_NE(text.find("new GuiFormCtrl(Inner)"), std::string::npos) << text;
   EXPECT_EQ(text.find("InnerContent"), std::string::npos) << text;
   // The form's own fields come before the inherited ones.
   EXPECT_LT(text.find("Caption ="), text.find("profile ="));
   runScript("F.delete();");
}
} // namespace

// The debugger's source view and the response-curve filter behind the real main window on a
// virtual X server, driven by xdotool as a player's mouse would: gutter clicks on a line that may
// take a breakpoint and on one that may not, a double click on a local variable, a drag across
// characters of the selected line, the pointer resting on a global while execution is stopped, and
// a knot dragged up. What the scripts heard is read back with runScript.
//
// What it costs besides its own process (an X server, a window and xdotool): two processors.
// ctest: PROCESSORS 2

#include "core/resManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/dbgFileView.h"
#include "gui/editor/guiFilterCtrl.h"
#include "platform/platformFile.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   const char* const kSource = "function go(%count)\n"     // 1
                               "{\n"                        // 2
                               "   $total = %count + 1;\n"  // 3
                               "   echo($total);\n"         // 4
                               "}\n";                       // 5

   class EditorToolsWindowTest : public MainWindowTest
   {
   protected:
      EditorToolsWindowTest() : MainWindowTest("Zemora Editor Tools Test") {}

      void SetUp() override
      {
         MainWindowTest::SetUp();
         if (IsSkipped() || HasFatalFailure())
            return;
         // The script file is read through the resource manager, from a game tree of its own.
         files.writeFile("source.cs", kSource);
         if (!ResourceManager::isCreated())
            ResourceManager::create();
         previousDirectory = Platform::getCurrentDirectory();
         Platform::setCurrentDirectory(files.path().c_str());
         Platform::setMainScriptDir(files.path().c_str());
         ResourceManager::addPath(files.path().c_str());
         runScript("new GuiControlProfile(ToolProfile) { modal = true; fontType = \"DejaVu Sans\"; fontSize = 14; };"
                   "new GuiControl(ToolContent) { profile = ToolProfile; extent = \"640 480\";"
                   "   new GuiScrollCtrl(Scroller) { profile = ToolProfile; position = \"20 20\"; extent = \"400 200\";"
                   "      new DbgFileView(View) { profile = ToolProfile; extent = \"380 100\"; }; };"
                   "   new GuiFilterCtrl(Filter) { profile = ToolProfile; position = \"460 20\"; extent = \"104 100\"; };"
                   "};"
                   "$heard = \"\";"
                   "function View::onSetBreakPoint(%this, %line) { $heard = trim($heard SPC \"set\" @ %line); }"
                   "function View::onRemoveBreakPoint(%this, %line) { $heard = trim($heard SPC \"remove\" @ %line); }"
                   "function View::onSetWatch(%this, %name) { $heard = trim($heard SPC \"watch\" @ %name); }"
                   "function DbgSetCursorWatch(%name) { if (%name !$= \"\") $watched = trim($watched SPC %name); }"
                   "$watched = \"\";"
                   "Filter.command = \"$released = Filter.getValue();\"; $released = \"\";");
         canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("ToolContent")));
         ASSERT_EQ(runScript("return View.open(\"source.cs\");"), "1");
         runScript("View.setBreakPosition(3);");
         view = dynamic_cast<DbgFileView*>(scriptObject("View"));
         filter = dynamic_cast<GuiFilterCtrl*>(scriptObject("Filter"));
         ASSERT_NE(view, nullptr);
         ASSERT_NE(filter, nullptr);
      }
      void TearDown() override
      {
         if (!IsSkipped())
            runScript("if (isObject(ToolContent)) ToolContent.delete(); if (isObject(ToolProfile)) ToolProfile.delete();");
         if (!previousDirectory.empty())
            Platform::setCurrentDirectory(previousDirectory.c_str());
         MainWindowTest::TearDown();
      }

      /// The window point x pixels into the view's row of a line (1-based), halfway down the row.
      Point2I onLine(S32 line, S32 x)
      {
         const Point2I cell = view->getCellSize();
         return view->localToGlobalCoord(Point2I(x, cell.y * (line - 1) + cell.y / 2));
      }
      S32 width(const char* text)
      {
         return S32(view->getControlProfile()->mFont->getStrWidth(reinterpret_cast<const UTF8*>(text)));
      }

      /// Moves the pointer there and waits until the canvas has it.
      void moveTo(const Point2I& point)
      {
         run("xdotool mousemove --window " + windowId + " " + std::to_string(point.x) + " " + std::to_string(point.y));
         ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == point; }))
            << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;
      }
      /// A single click there, after the pointer has been somewhere else (so no two clicks count
      /// as a double click). The window's events arrive in order: the next wait for the pointer
      /// sees the click handled first.
      void clickAt(const Point2I& point)
      {
         moveTo(Point2I(600, 400));
         moveTo(point);
         run("xdotool click 1");
      }
      /// The view's part of each frame's pre-render pass (where it looks under the pointer); the
      /// window here has no drawing context for whole frames.
      bool preRenderUntil(const std::function<bool()>& done)
      {
         return pumpUntil([&] {
            view->onPreRender();
            return done();
         });
      }
      std::string heard() { return runScript("return $heard;"); }

      TempDirectory files;
      std::string previousDirectory;
      DbgFileView* view = nullptr;
      GuiFilterCtrl* filter = nullptr;
   };
}

TEST_F(EditorToolsWindowTest, GutterClicksWatchesDragsHoverAndAKnot)
{
   // The gutter of line 2 (no break position) says nothing; line 3's asks for a breakpoint, and
   // once it has one, for its removal.
   clickAt(onLine(2, 6));
   clickAt(onLine(3, 6));
   ASSERT_TRUE(pumpUntil([&] { return heard() == "set3"; })) << heard();
   runScript("View.setBreak(3);");
   clickAt(onLine(3, 10));
   ASSERT_TRUE(pumpUntil([&] { return heard() == "set3 remove3"; })) << heard();

   // A double click on "%count" of line 3: the first click selects the line, the second watches
   // the name. The clicks are counted when the game reads them: a stall between them on a loaded
   // machine makes two single clicks, so move away and try again.
   const Point2I onCount = onLine(3, DbgFileView::TextX + width("   $total = %co"));
   std::string watched;
   for (int attempt = 0; attempt < 3 && watched.find("watch%count") == std::string::npos; ++attempt)
   {
      runScript("$heard = \"\";");
      moveTo(Point2I(600, 400));
      moveTo(onCount);
      run("xdotool click --repeat 2 --delay 60 1");
      pumpUntil([&] {
         watched = heard();
         return !watched.empty();
      });
   }
   EXPECT_EQ(watched, "watch%count");
   EXPECT_EQ(view->getHighlightStart(), 12);
   EXPECT_EQ(view->getHighlightEnd(), 18);

   // A drag on the selected line from the "t" of "$total" back to the line's start.
   const Point2I onT = onLine(3, DbgFileView::TextX + width("   $") + 1);
   moveTo(Point2I(600, 400));
   moveTo(onT);
   run("xdotool mousedown 1");
   moveTo(onLine(3, DbgFileView::TextX + 1));
   run("xdotool mouseup 1");
   EXPECT_TRUE(pumpUntil([&] { return view->getHighlightStart() == 0 && view->getHighlightEnd() == 5; }))
      << view->getHighlightStart() << " to " << view->getHighlightEnd();

   // Stopped on line 4: the pointer resting on "$total" there is told to the debugger once.
   runScript("View.setCurrentLine(4, true); $watched = \"\";");
   moveTo(onLine(4, DbgFileView::TextX + width("   echo($to")));
   EXPECT_TRUE(preRenderUntil([&] { return runScript("return $watched;") == "$total"; }))
      << runScript("return $watched;");
   for (int frame = 0; frame < 5; frame++)
      view->onPreRender();
   EXPECT_EQ(runScript("return $watched;"), "$total") << "told again while the pointer rested";

   // Knot 3 of seven (at x 50 of the 104-pixel filter) dragged up to a tenth of the height:
   // released, the command runs and reads 0.9 back.
   const Point2I knot = filter->localToGlobalCoord(Point2I(51, 60));
   moveTo(Point2I(600, 400));
   moveTo(knot);
   run("xdotool mousedown 1");
   moveTo(filter->localToGlobalCoord(Point2I(51, 10)));
   run("xdotool mouseup 1");
   EXPECT_TRUE(pumpUntil([&] { return !runScript("return $released;").empty(); }));
   EXPECT_EQ(runScript("return $released;"), "0.00000 0.16667 0.33333 0.90000 0.66667 0.83333 1.00000 ");
}

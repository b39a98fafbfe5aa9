// The menu bar of a form behind the real main window on a virtual X server, driven by xdotool: a
// click opens a menu and a click on a row chooses (a hidden item's row counted out), a drag across
// the bar switches the open menu, a submenu near the window's right edge opens to the left of its
// list, Ctrl+O on the keyboard reaches its item, and Return and Escape choose or close.
//
// What it costs besides its own process (an X server, a window and xdotool): two processors.
// ctest: PROCESSORS 2

#include "gui/core/guiCanvas.h"
#include "gui/editor/guiMenuBar.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MenuBarWindowTest : public MainWindowTest
{
protected:
   MenuBarWindowTest() : MainWindowTest("Zemora Menu Bar Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      runScript("$T::log = \"\";"
                "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true; };"
                "new GuiControlProfile(GuiFormMenuBarProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true;"
                "   opaque = true; canKeyFocus = true; fillColor = \"220 220 220\"; fontColor = \"0 0 0\"; };"
                "function FormMenuBarClass::onMenuSelect(%this, %id, %text) { $T::log = $T::log @ \"menu:\" @ %id @ \" \"; }"
                "function FormMenuBarClass::onMenuItemSelect(%this, %mid, %mtext, %id, %text)"
                "{ $T::log = $T::log @ \"item:\" @ %mid @ \":\" @ %id @ \" \"; }"
                "function FormMenuBarClass::onSubmenuSelect(%this, %id, %text) { $T::log = $T::log @ \"sub:\" @ %id @ \" \"; }"
                "new GuiControl(MenuContent) { extent = \"640 480\";"
                "   new GuiFormCtrl(MenuForm) { extent = \"640 480\"; HasMenu = true; };"
                "};"
                "%bar = MenuForm.getMenuID(); %bar.setName(\"MenuBar\");"
                "MenuBar.resize(0, 0, 640, 20);"
                "MenuBar.addMenu(\"File\", 1); MenuBar.addMenuItem(File, \"Open\", 10, \"ctrl o\");"
                "MenuBar.addMenuItem(File, \"-\", 11); MenuBar.addMenuItem(File, \"Close\", 12);"
                "MenuBar.addMenu(\"Edit\", 2); MenuBar.addMenuItem(Edit, \"Undo\", 20); MenuBar.addMenuItem(Edit, \"Gone\", 21);"
                "MenuBar.addMenuItem(Edit, \"Redo\", 22); MenuBar.setMenuItemVisible(Edit, \"Gone\", false);"
                "MenuBar.addMenu(\"Far\", 3); MenuBar.addMenuItem(Far, \"More\", 30); MenuBar.setMenuItemSubmenuState(Far, \"More\", true);"
                "MenuBar.addSubmenuItem(Far, \"More\", \"Deeper\", 300);");
      bar = dynamic_cast<GuiMenuBar*>(scriptObject("MenuBar"));
      ASSERT_NE(bar, nullptr);
      // Set last, so the canvas registers the accelerators of the finished menus.
      canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("MenuContent")));
      // The menus flush with the window's right edge, so Far's submenu has no room on the right.
      bar->updateLayout();
      S32 widths = 0;
      for (const auto& menu : bar->getMenus())
         widths += menu->bounds.extent.x;
      runScript("MenuBar.Padding = " + std::to_string(640 - widths) + ";");
      bar->markLayoutDirty();
      bar->updateLayout();
      ASSERT_EQ(bar->findMenu("Far")->bounds.point.x + bar->findMenu("Far")->bounds.extent.x, 640);
   }
   void TearDown() override
   {
      if (!IsSkipped())
         runScript("if (isObject(MenuContent)) MenuContent.delete();"
                   "if (isObject(GuiFormMenuBarProfile)) GuiFormMenuBarProfile.delete();"
                   "if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete();");
      MainWindowTest::TearDown();
   }

   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }
   Point2I menuCentre(const char* text)
   {
      const RectI& bounds = bar->findMenu(text)->bounds;
      return bar->localToGlobalCoord(bounds.point + Point2I(bounds.extent.x / 2, bounds.extent.y / 2));
   }
   Point2I rowCentre(GuiMenuTextListCtrl* list, S32 row)
   {
      const Point2I cell = list->getCellSize();
      return list->localToGlobalCoord(Point2I(cell.x / 2, row * cell.y + cell.y / 2));
   }
   void moveTo(const Point2I& at)
   {
      run("xdotool mousemove --window " + windowId + " " + std::to_string(at.x) + " " + std::to_string(at.y));
      ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == at; }))
         << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;
   }
   void clickAt(const Point2I& at)
   {
      moveTo(at);
      run("xdotool click 1");
   }

   GuiMenuBar* bar = nullptr;
};
} // namespace

TEST_F(MenuBarWindowTest, ClicksDragsAndKeysChooseFromTheMenus)
{
   // A click opens File; a click on its third row chooses Close.
   clickAt(menuCentre("File"));
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() != nullptr; }));
   EXPECT_EQ(log(), "menu:1");
   clearLog();
   clickAt(rowCentre(bar->getItemList(), 2));
   EXPECT_TRUE(pumpUntil([&] { return log() == "item:1:12"; })) << log();
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() == nullptr; }));

   // Pressed on File and dragged to Edit: Edit opens; its second row is Redo, the hidden item
   // between them counted out.
   clearLog();
   moveTo(menuCentre("File"));
   run("xdotool mousedown 1");
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() != nullptr; }));
   const Point2I edit = menuCentre("Edit");
   run("xdotool mousemove --window " + windowId + " " + std::to_string(edit.x) + " " + std::to_string(edit.y));
   EXPECT_TRUE(pumpUntil([&] { return bar->getPressedMenu() == bar->findMenu("Edit") && bar->getItemList(); }));
   run("xdotool mouseup 1");
   EXPECT_TRUE(pumpUntil([&] { return log() == "menu:1 menu:2"; })) << log();
   clearLog();
   ASSERT_NE(bar->getItemList(), nullptr);
   clickAt(rowCentre(bar->getItemList(), 1));
   EXPECT_TRUE(pumpUntil([&] { return log() == "item:2:22"; })) << log();
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() == nullptr; }));

   // Far sits at the right edge: its submenu opens to the left of the list.
   clearLog();
   clickAt(menuCentre("Far"));
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() != nullptr; }));
   GuiMenuTextListCtrl* farList = bar->getItemList();
   moveTo(rowCentre(farList, 0));
   ASSERT_TRUE(pumpUntil([&] { return bar->getSubmenuList() != nullptr; })) << log();
   EXPECT_EQ(log(), "menu:3 sub:30");
   EXPECT_LT(bar->getSubmenuList()->getParent()->getPosition().x, farList->localToGlobalCoord(Point2I(0, 0)).x);
   clearLog();
   clickAt(rowCentre(bar->getSubmenuList(), 0));
   EXPECT_TRUE(pumpUntil([&] { return log() == "item:3:300"; })) << log();
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() == nullptr; }));

   // Ctrl+O on the keyboard: the menu, then its item.
   ASSERT_TRUE(focusWindow());
   clearLog();
   run("xdotool key ctrl+o");
   EXPECT_TRUE(pumpUntil([&] { return log() == "menu:1 item:1:10"; })) << log();

   // Return chooses the selected row; Escape closes without a choice.
   clearLog();
   clickAt(menuCentre("File"));
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() != nullptr; }));
   bar->getItemList()->setSelectedCell(Point2I(0, 0));
   run("xdotool key Return");
   EXPECT_TRUE(pumpUntil([&] { return log() == "menu:1 item:1:10"; })) << log();
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() == nullptr; }));
   clearLog();
   clickAt(menuCentre("File"));
   ASSERT_TRUE(pumpUntil([&] { return bar->getItemList() != nullptr; }));
   bar->getItemList()->setSelectedCell(Point2I(0, 0));
   run("xdotool key Escape");
   EXPECT_TRUE(pumpUntil([&] { return bar->getItemList() == nullptr; }));
   EXPECT_EQ(log(), "menu:1");
}

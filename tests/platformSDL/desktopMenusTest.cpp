// The desktop's menus on a virtual display, used the way a player uses them: xdotool moves the
// pointer over a pop-up menu, waits for the submenu to open and clicks one of its items, or
// presses Escape; it opens a menu of the window's menu bar and clicks an item. The game runs in a
// child engine (with the automatic answer off, so its menus really open) whose script prints what
// it was told; a child that nobody answers ends at its time limit.
//
// The menus' windows carry names (the pop-up's "popup menu", a submenu's or a bar menu's its
// title, the bar's "menu bar"), by which the clicks find them; where an item lies is taken from
// its menu window's height, shared equally among its items (itemPoint).
// ctest: PROCESSORS 2

#include "support/desktopPlayer.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
   // A pop-up menu at the pointer: "Open", the submenu "Shapes" (three items, a radio group with
   // "Square" marked), and "Grid" with a check mark.
   constexpr const char* kPopupGame = R"(
new PopupMenu(Shapes) { isPopup = true; };
Shapes.insertItem(0, "Circle", "");
Shapes.insertItem(1, "Square", "Ctrl+S");
Shapes.insertItem(2, "Star", "");
Shapes.checkRadioItem(0, 2, 1);
new PopupMenu(Main) { isPopup = true; };
Main.insertItem(0, "Open", "");
Main.insertSubMenu(1, "Shapes", Shapes);
Main.insertItem(2, "Grid", "");
Main.checkItem(2, true);
function PopupMenu::onSelectItem(%this, %pos, %text)
{
   echo("chosen:" @ %this.getName() @ ":" @ %pos @ ":" @ %text @ ".");
   return true;
}
Main.showPopup();
echo("closed");
quit();
)";
}

TEST(DesktopMenusTest, APopupMenuOpensAtThePointerAndAClickInItsSubmenuRunsTheItemsScript)
{
   ZEMORA_REQUIRE_DISPLAY();
   enum class Action
   {
      ChooseStar,
      PressEscape,
      ClickOutside,
   };
   struct Case
   {
      Action action;
      const char* what;
      const char* expected; ///< "" when nothing may be chosen
   };
   const Case cases[] = {
      {Action::ChooseStar, "a click on the submenu's third item", "chosen:Shapes:2:Star\t."},
      {Action::PressEscape, "Escape", ""},
      {Action::ClickOutside, "a click outside the menu", ""},
   };
   for (const Case& c : cases)
   {
      xdotool("mousemove 200 150");
      std::optional<ScreenRect> opened;
      TempDirectory game;
      game.writeFile("main.cs", kPopupGame);
      const std::string output = playGame(game, [&] {
         const std::optional<ScreenRect> menu = visibleWindow("popup menu");
         if (!menu)
            return;
         if (!opened)
            opened = menu;
         if (c.action == Action::PressEscape)
         {
            xdotool("key Escape");
            return;
         }
         if (c.action == Action::ClickOutside)
         {
            xdotool("mousemove 20 20 click 1");
            return;
         }
         // Over "Shapes" until its submenu is open, then on "Star".
         if (const std::optional<ScreenRect> shapes = visibleWindow("Shapes"))
            xdotool("mousemove " + itemPoint(*shapes, 2, 3) + " click 1");
         else
            xdotool("mousemove " + itemPoint(*menu, 1, 3));
      });
      ASSERT_TRUE(opened) << c.what << ": the menu never opened\n" << output;
      EXPECT_NEAR(opened->x, 200, 8) << "at the pointer";
      EXPECT_NEAR(opened->y, 150, 8) << "at the pointer";
      EXPECT_NE(output.find("closed"), std::string::npos) << c.what << "\n" << output;
      if (*c.expected)
         EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << "\n" << output;
      else
         EXPECT_EQ(output.find("chosen:"), std::string::npos) << c.what << "\n" << output;
   }
}

TEST(DesktopMenusTest, AClickOnAnItemOfTheMenuBarRunsItsScript)
{
   ZEMORA_REQUIRE_DISPLAY();
   // The window's menu bar holds "File" and "View"; choosing "Edit" of "View" ends the game.
   TempDirectory game;
   game.writeFile("main.cs", R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;
if (!createCanvas("Menu bar game", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
new PopupMenu(FileMenu);
FileMenu.insertItem(0, "New", "");
FileMenu.insertItem(1, "Quit", "");
FileMenu.attachToMenuBar(0, "File");
new PopupMenu(ViewMenu);
ViewMenu.insertItem(0, "Zoom", "");
ViewMenu.insertItem(1, "Edit", "Ctrl+E");
ViewMenu.attachToMenuBar(1, "View");
echo("bar:" @ (isObject(FileMenu) ? "made" : "none"));
function PopupMenu::onSelectItem(%this, %pos, %text)
{
   echo("chosen:" @ %this.getName() @ ":" @ %pos @ ":" @ %text @ ".");
   quit();
   return true;
}
)");
   bool barSeen = false;
   int sweep = 0;
   const std::string output = playGame(game, [&] {
      const std::optional<ScreenRect> bar = visibleWindow("menu bar");
      if (!bar)
         return;
      barSeen = true;
      const std::string barMiddle = std::to_string(bar->y + bar->height / 2);
      if (const std::optional<ScreenRect> view = visibleWindow("View"))
         xdotool("mousemove " + itemPoint(*view, 1, 2) + " click 1");
      else if (!visibleWindow("File"))
      {
         // A click a little way in from the bar's left edge is on its first title, "File".
         sweep = 12;
         xdotool("mousemove " + std::to_string(bar->x + sweep) + " " + barMiddle + " click 1");
      }
      else if (sweep < bar->width)
      {
         // With a menu of the bar open, the pointer moving right along the bar opens "View".
         sweep += 8;
         xdotool("mousemove " + std::to_string(bar->x + sweep) + " " + barMiddle);
      }
   });
   EXPECT_TRUE(barSeen) << output;
   EXPECT_NE(output.find("chosen:ViewMenu:1:Edit\tCtrl+E."), std::string::npos) << output;
}

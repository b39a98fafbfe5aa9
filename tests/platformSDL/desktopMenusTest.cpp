// The desktop's menus on a virtual display, used the way a player uses them: xdotool moves the
// pointer over a pop-up menu, waits for the submenu to open and clicks one of its items, or
// presses Escape; it opens a menu of the window's menu bar and clicks an item. The game runs in a
// child engine (with the automatic answer off, so its menus really open) whose script prints what
// it was told; a child that nobody answers ends at its time limit.
//
// The menus' windows carry names (the pop-up's "popup menu", a submenu's or a bar menu's its
// title, the bar's "menu bar"), by which the clicks find them; where an item lies is taken from
// its menu window's height, shared equally among its items.
// ctest: PROCESSORS 2

#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{
   struct Geometry
   {
      int x = 0, y = 0, width = 0, height = 0;
   };

   /// The first visible window whose whole name is name, where it is on the screen.
   std::optional<Geometry> visibleWindow(const std::string& name)
   {
      const std::string id = commandOutput("xdotool search --onlyvisible --name " + shellQuoted("^" + name + "$") +
                                           " 2>/dev/null | head -n 1");
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
         return std::nullopt;
      std::istringstream shell(commandOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
      Geometry geometry;
      int found = 0;
      for (std::string line; std::getline(shell, line);)
      {
         const size_t equals = line.find('=');
         if (equals == std::string::npos)
            continue;
         const std::string key = line.substr(0, equals);
         const int value = std::atoi(line.c_str() + equals + 1);
         int* field = key == "X" ? &geometry.x : key == "Y" ? &geometry.y : key == "WIDTH" ? &geometry.width
                    : key == "HEIGHT"                      ? &geometry.height
                                                           : nullptr;
         if (field)
         {
            *field = value;
            ++found;
         }
      }
      if (found != 4 || geometry.width <= 0 || geometry.height <= 0)
         return std::nullopt;
      return geometry;
   }

   /// The middle of item row (from 0) of a menu window with rows items.
   std::string itemPoint(const Geometry& menu, int row, int rows)
   {
      return std::to_string(menu.x + menu.width / 3) + " " +
             std::to_string(menu.y + menu.height * (2 * row + 1) / (2 * rows));
   }

   void xdotool(const std::string& arguments)
   {
      commandOutput("timeout 10 xdotool " + arguments + " 2>/dev/null");
   }

   /// A game running in a child engine with the automatic answer off; step runs, paced by
   /// waitUntil, until the child has ended. What the child printed.
   std::string playGame(const std::string& script, const std::function<void()>& step)
   {
      TempDirectory dir;
      dir.writeFile("main.cs", script);
      std::atomic<bool> ended{false};
      std::string output;
      std::thread game([&] {
         output = commandOutput("cd " + shellQuoted(dir.path().string()) +
                                " && env -u ZEMORA_AUTO_ANSWER timeout 120 " + ZEMORA_EXECUTABLE + " main.cs 2>&1");
         ended = true;
      });
      waitUntil([&] {
         if (ended)
            return true;
         step();
         return false;
      }, std::chrono::seconds(150), std::chrono::milliseconds(100));
      game.join();
      return output;
   }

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
   struct Case
   {
      const char* what;
      bool chooseStar; ///< else Escape closes the menu
      const char* expected;
   };
   const Case cases[] = {
      {"a click on the submenu's third item", true, "chosen:Shapes:2:Star\t."},
      {"Escape", false, ""},
   };
   for (const Case& c : cases)
   {
      xdotool("mousemove 200 150");
      std::optional<Geometry> opened;
      const std::string output = playGame(kPopupGame, [&] {
         const std::optional<Geometry> menu = visibleWindow("popup menu");
         if (!menu)
            return;
         if (!opened)
            opened = menu;
         if (!c.chooseStar)
         {
            xdotool("key Escape");
            return;
         }
         // Over "Shapes" until its submenu is open, then on "Star".
         if (const std::optional<Geometry> shapes = visibleWindow("Shapes"))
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
   const std::string game = R"(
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
)";
   bool barSeen = false;
   int sweep = 0;
   const std::string output = playGame(game, [&] {
      const std::optional<Geometry> bar = visibleWindow("menu bar");
      if (!bar)
         return;
      barSeen = true;
      const std::string barMiddle = std::to_string(bar->y + bar->height / 2);
      if (const std::optional<Geometry> view = visibleWindow("View"))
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

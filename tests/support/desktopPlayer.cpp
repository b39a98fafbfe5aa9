/*
 * Drives a game's windows from a test by running shell commands and parsing the text they print. A
 * window name leads to an id, the id to a rectangle, and the rectangle to a point to click.
 * playGame blocks a second thread on the child's output while step runs on the calling thread.
 */
#include "support/desktopPlayer.h"

#include "support/imageTools.h"
#include "support/waitUntil.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

std::string visibleWindowId(const std::string& name)
{
   // xdotool reads the name as a regular expression; the anchors make it match the whole title.
   const std::string id = commandOutput("xdotool search --onlyvisible --name " + shellQuoted("^" + name + "$") +
                                        " 2>/dev/null | head -n 1");
   // Anything but digits counts as no window, so the id can go unquoted into the next command.
   return id.empty() || id.find_first_not_of("0123456789") != std::string::npos ? std::string() : id;
}

std::optional<ScreenRect> visibleWindow(const std::string& name)
{
   const std::string id = visibleWindowId(name);
   if (id.empty())
      return std::nullopt;
   std::istringstream shell(commandOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
   ScreenRect rect;
   int found = 0;
   for (std::string line; std::getline(shell, line);)
   {
      const size_t equals = line.find('=');
      if (equals == std::string::npos)
         continue;
      const std::string key = line.substr(0, equals);
      int* field = key == "X" ? &rect.x : key == "Y" ? &rect.y : key == "WIDTH" ? &rect.width : key == "HEIGHT" ? &rect.height : nullptr;
      if (field)
      {
         *field = std::atoi(line.c_str() + equals + 1);
         ++found;
      }
   }
   if (found != 4 || rect.width <= 0 || rect.height <= 0)
      return std::nullopt;
   return rect;
}

std::string itemPoint(const ScreenRect& menu, int row, int rows)
{
   // Row r of n has its middle at (2r + 1) / (2n) of the height: row 1 of 3 in a height of 60
   // gives 60 * 3 / 6 = 30.
   return std::to_string(menu.x + menu.width / 3) + " " + std::to_string(menu.y + menu.height * (2 * row + 1) / (2 * rows));
}

std::string xdotool(const std::string& arguments)
{
   return commandOutput("timeout 10 xdotool " + arguments + " 2>/dev/null");
}

std::string playGame(const TempDirectory& folder, const std::function<void()>& step)
{
   // Both threads use ended, hence the atomic; output is read only after the join and needs no
   // lock.
   std::atomic<bool> ended{false};
   std::string output;
   std::thread game([&] {
      output = commandOutput("cd " + shellQuoted(folder.path().string()) + " && env -u ZEMORA_AUTO_ANSWER timeout 120 " +
                             ZEMORA_EXECUTABLE + " main.cs 2>&1");
      ended = true;
   });
   // The child's own time limit ends a game nobody could answer; this deadline is beyond it.
   waitUntil(
      [&] {
         if (ended)
            return true;
         step();
         return false;
      },
      std::chrono::seconds(150), std::chrono::milliseconds(100));
   game.join();
   return output;
}

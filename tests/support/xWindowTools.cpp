/*
 * Finds and steers X windows by running xdotool, xwininfo and setxkbmap in a shell and reading
 * what they print. The waits go through waitUntil and keepPumping, with the caller's step run on
 * each look so that its events keep moving.
 */
#include "support/xWindowTools.h"

#include "support/imageTools.h"
#include "support/waitUntil.h"

#include <cstdio>
#include <sstream>

std::string XTools::output(const std::string& command)
{
   // The braces make the redirection cover every command in the text, not just the last.
   return commandOutput("{ " + command + "; } 2>/dev/null");
}

bool XTools::waitFor(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds)
{
   return waitUntil(
      [&]
      {
         if (step)
            step();
         return done();
      },
      std::chrono::milliseconds(milliseconds));
}

void XTools::pumpFor(const std::function<void()>& step, int milliseconds)
{
   keepPumping(step, std::chrono::milliseconds(milliseconds));
}

std::string XTools::waitForViewableWindow(const std::string& title, const std::function<void()>& step,
                                          int milliseconds)
{
   // On a loaded server xdotool has printed lines that are no window id; only a number is taken,
   // since the callers paste the id into commands.
   std::string id;
   // xdotool takes the name as a regular expression; the anchors demand the whole title.
   const std::string look = "xdotool search --onlyvisible --name " + shellQuoted("^" + title + "$");
   const auto isWindowId = [](const std::string& line)
   { return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos; };
   waitFor(
      [&]
      {
         std::istringstream lines(output(look));
         while (std::getline(lines, id))
            if (isWindowId(id))
               return true;
         // A rejected line may still be in id, and a timeout must return "".
         id.clear();
         return false;
      },
      step, milliseconds);
   return id;
}

std::string XTools::viewableMessageBox(const std::string& title)
{
   // Prints the first window with this title that is viewable, and nothing when there is none.
   return output("for w in $(xwininfo -root -children | grep -F -- " + shellQuoted("\"" + title + "\": (") +
                 " | awk '{print $1}'); do xwininfo -id $w | grep -q IsViewable && echo $w && break; done");
}

void XTools::putPointerBack()
{
   int width = 0, height = 0;
   // Moves only when both sizes were read: 1280 by 1024 puts the pointer at 640, 512.
   if (std::sscanf(output("xdotool getdisplaygeometry").c_str(), "%d %d", &width, &height) == 2)
      output("xdotool mousemove " + std::to_string(width / 2) + " " + std::to_string(height / 2));
}

bool XTools::setKeyboardLayout(const std::string& layout)
{
   return runCommand("setxkbmap " + shellQuoted(layout)) == 0;
}

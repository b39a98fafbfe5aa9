#include "support/xWindowTools.h"

#include "support/imageTools.h"
#include "support/waitUntil.h"

std::string XTools::output(const std::string& command)
{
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
   std::string id;
   const std::string look = "xdotool search --onlyvisible --name " + shellQuoted("^" + title + "$") + " | head -n 1";
   waitFor([&] { return !(id = output(look)).empty(); }, step, milliseconds);
   return id;
}

bool XTools::setKeyboardLayout(const std::string& layout)
{
   return runCommand("setxkbmap " + shellQuoted(layout)) == 0;
}

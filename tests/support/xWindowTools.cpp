#include "support/xWindowTools.h"

#include "support/imageTools.h"

#include <chrono>
#include <thread>

std::string XTools::output(const std::string& command)
{
   return commandOutput("{ " + command + "; } 2>/dev/null");
}

bool XTools::waitFor(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds)
{
   const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
   for (;;)
   {
      if (step)
         step();
      if (done())
         return true;
      if (std::chrono::steady_clock::now() >= end)
         return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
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

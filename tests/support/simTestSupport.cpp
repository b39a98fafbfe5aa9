#include "support/simTestSupport.h"

#include "core/resManager.h"

#include <mutex>

void startSimForTests()
{
   static std::once_flag once;
   startConsoleForTests();
   std::call_once(once, [] {
      Sim::init();
      // The running engine always has its joined file system; saving and loading go through it.
      if (!ResourceManager::isCreated())
         ResourceManager::create();
   });
}

std::string runScript(const std::string& text)
{
   const char* result = Con::evaluate(text.c_str(), false, "simTest.cs");
   return result ? result : "";
}

SimObject* scriptObject(const std::string& expression)
{
   return Sim::findObject(runScript("return " + expression + ";").c_str());
}

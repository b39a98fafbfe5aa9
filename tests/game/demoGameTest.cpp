// The application's event handlers: where console lines, input and quits go.

#include "game/demoGame.h"

#include "console/simManager.h"
#include "game/gameSubsystems.h"
#include "gui/core/guiCanvas.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   std::vector<std::string> gAsked;

   /// A canvas that only says whether it took the event.
   class TakingCanvas : public GuiCanvas
   {
   public:
      bool takes = false;
      bool processInputEvent(const InputEvent*) override
      {
         gAsked.push_back("canvas");
         return takes;
      }
   };

   class InputTakers : public GameSubsystems
   {
   public:
      bool globalTakes = false;
      std::vector<std::string>& asked = gAsked;

      bool actionMapHandleEventGlobal(InputEvent*) override
      {
         asked.push_back("global");
         return globalTakes;
      }
      bool actionMapHandleEvent(InputEvent*) override
      {
         asked.push_back("maps");
         return false;
      }
   };
}

TEST(DemoGameEvents, ConsoleLineRunsAtTheNextSimulationAdvance)
{
   startSimForTests();
   DemoGame game;
   ConsoleEvent line;
   std::strcpy(line.data, "$consoleLineRan = 1;");
   line.size = U16(sizeof(PlatformEvent) + std::strlen(line.data) + 1);
   Con::setVariable("$consoleLineRan", "0");
   game.postEvent(line);
   game.processEvents();
   EXPECT_STREQ(Con::getVariable("$consoleLineRan"), "0");
   Sim::advanceTime(0);
   EXPECT_STREQ(Con::getVariable("$consoleLineRan"), "1");
}

TEST(DemoGameEvents, InputGoesToTheCanvasThenTheGlobalMapThenTheActiveMaps)
{
   startSimForTests();
   struct Case
   {
      bool canvas, canvasTakes, globalTakes;
      std::vector<std::string> asked;
   };
   const Case cases[] = {
      { false, false, false, { "global", "maps" } },
      { true, true, false, { "canvas" } },
      { true, false, true, { "canvas", "global" } },
      { true, false, false, { "canvas", "global", "maps" } },
   };
   for (const Case& c : cases)
   {
      gAsked.clear();
      InputTakers takers;
      takers.globalTakes = c.globalTakes;
      GameSubsystems::install(&takers);
      TakingCanvas canvas;
      canvas.takes = c.canvasTakes;
      GuiCanvas::setCanvas(c.canvas ? &canvas : nullptr);
      DemoGame game;
      InputEvent key;
      game.processEvent(&key);
      GuiCanvas::setCanvas(nullptr);
      GameSubsystems::install(nullptr);
      EXPECT_EQ(gAsked, c.asked);
   }
}

TEST(DemoGameEvents, QuitEndsTheLoopAfterThePass)
{
   DemoGame game;
   QuitEvent quit;
   game.processEvent(&quit);
   EXPECT_FALSE(game.isRunning());
}

TEST(GameScriptFunctions, LocalTimeIsMonthDayYearThenTwoDigitClock)
{
   startSimForTests();
   const std::string text = Con::evaluate("return getLocalTime();");
   int month = 0, day = 0, year = 0;
   char hour[3] = {}, minute[3] = {}, second[3] = {};
   ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d %2s %2s %2s", &month, &day, &year, hour, minute, second), 6) << text;
   EXPECT_GE(month, 1);
   EXPECT_LE(month, 12);
   EXPECT_GE(year, 2000);
   EXPECT_EQ(std::strlen(hour) + std::strlen(minute) + std::strlen(second), 6u) << text;
}

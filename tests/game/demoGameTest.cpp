// The application's event handlers: where console lines, input and quits go.

#include "game/demoGame.h"

#include "sim/simManager.h"
#include "gui/core/guiCanvas.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   // Filled by the canvas and cleared before each case, so an empty list afterwards proves the
   // canvas was not asked.
   std::vector<std::string> gAsked;

   /// A canvas that only says whether it took the event.
   class TakingCanvas : public GuiCanvas
   {
   public:
      bool takes = false;
      // The call is recorded before the answer, so a canvas that declines the event still shows up
      // as asked.
      bool processInputEvent(const InputEvent*) override
      {
         gAsked.push_back("canvas");
         return takes;
      }
   };

   InputEvent keyMake(U16 key)
   {
      InputEvent event;
      event.deviceType = KeyboardDeviceType;
      event.objType = SI_KEY;
      event.objInst = key;
      event.action = SI_MAKE;
      event.fValue = 1.0f;
      return event;
   }
}

TEST(DemoGameEvents, ConsoleLineRunsAtTheNextSimulationAdvance)
{
   startSimForTests();
   DemoGame game;
   ConsoleEvent line;
   std::strcpy(line.data, "$consoleLineRan = 1;");
   // Counts the base event, the text and its terminating zero, not the whole data array: this
   // 20-character line adds 21 bytes.
   line.size = U16(sizeof(PlatformEvent) + std::strlen(line.data) + 1);
   Con::setVariable("$consoleLineRan", "0");
   game.postEvent(line);
   game.processEvents();
   // Handling the event must only queue the line; it runs once the simulation advances, even by
   // zero time.
   EXPECT_STREQ(Con::getVariable("$consoleLineRan"), "0");
   Sim::advanceTime(0);
   EXPECT_STREQ(Con::getVariable("$consoleLineRan"), "1");
}

TEST(DemoGameEvents, InputGoesToTheCanvasThenTheGlobalMapThenTheActiveMaps)
{
   startSimForTests();
   // The global map takes A; a pushed map takes A and B: B shows the global map let it through.
   runScript("function inputTaker(%who, %value) { $inputTakers = $inputTakers SPC %who; }"
             "function globalTakes(%v) { inputTaker(global, %v); }"
             "function mapTakes(%v) { inputTaker(maps, %v); }"
             "if (!isObject(GlobalActionMap)) { new ActionMap(GlobalActionMap); ActiveActionMapSet.add(GlobalActionMap); }"
             "GlobalActionMap.bind(keyboard, a, globalTakes);"
             "new ActionMap(OrderMap); OrderMap.bind(keyboard, a, mapTakes); OrderMap.bind(keyboard, b, mapTakes);"
             "OrderMap.push();");
   constexpr U16 KeyA = 33, KeyB = 34;
   struct Case
   {
      bool canvas, canvasTakes;
      U16 key;
      // What gAsked must hold afterwards; taken lists the script handlers that ran, each with a
      // leading space because SPC joins it to an empty string.
      std::vector<std::string> asked;
      const char* taken;
   };
   // Both maps bind A, so " global" alone shows that the first taker ends the search. Only
   // OrderMap binds B, so " maps" shows the event passing through the others.
   const Case cases[] = {
      { false, false, KeyA, {}, " global" },
      { false, false, KeyB, {}, " maps" },
      { true, true, KeyA, { "canvas" }, "" },
      { true, false, KeyA, { "canvas" }, " global" },
      { true, false, KeyB, { "canvas" }, " maps" },
   };
   for (const Case& c : cases)
   {
      gAsked.clear();
      TakingCanvas canvas;
      canvas.takes = c.canvasTakes;
      GuiCanvas::setCanvas(c.canvas ? &canvas : nullptr);
      Con::setVariable("$inputTakers", "");
      DemoGame game;
      InputEvent key = keyMake(c.key);
      game.processEvent(&key);
      // The canvas is a local of this pass, so the global pointer must be cleared before it goes
      // out of scope.
      GuiCanvas::setCanvas(nullptr);
      EXPECT_EQ(gAsked, c.asked);
      EXPECT_STREQ(Con::getVariable("$inputTakers"), c.taken) << c.key;
   }
   // The maps outlive this test, so its bindings are removed to keep them from taking keys in
   // later ones.
   runScript("OrderMap.delete(); GlobalActionMap.unbind(keyboard, a);");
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
   // Room for two characters and a zero, matching %2s. Text keeps a leading zero that %d would
   // drop.
   char hour[3] = {}, minute[3] = {}, second[3] = {};
   ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d %2s %2s %2s", &month, &day, &year, hour, minute, second), 6) << text;
   EXPECT_GE(month, 1);
   EXPECT_LE(month, 12);
   EXPECT_GE(year, 2000);
   // Each part is capped at two characters, so a sum of 6 needs all three full: "9", "05", "07"
   // would give 5.
   EXPECT_EQ(std::strlen(hour) + std::strlen(minute) + std::strlen(second), 6u) << text;
}

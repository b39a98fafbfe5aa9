// Action maps: the binding vocabulary, dispatch of input events to bindings (with the script
// recording every call and value), the break table, the queries and saved input-map files.

#include "input/actionMap.h"

#include "sim/simManager.h"
#include "sim/simSet.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
   // Key codes as they stand in an event's objInst and in the eventCode of a parsed binding.
   constexpr U16 KeyA = 33, KeyX = 56, KeySpace = 10, KeyRightControl = 114;

   /// The layout tables come from the display library's keyboard (its dummy driver: no display).
   class InputLayout
   {
   public:
      // Runs its steps once per program, however many tests call it. DISPLAY must be gone before
      // Platform::init, or the init could reach a real display, and it stays unset for the rest of
      // the process.
      static void start()
      {
         static bool started = false;
         if (started)
            return;
         started = true;
         startSimForTests();
         unsetenv("DISPLAY");
         Platform::init();
      }
   };

   // Builds an event from its parts. Keys and buttons put their kind in objType and their code in
   // objInst; an axis move puts the axis code, such as 0x20B for xaxis, in objType and leaves
   // objInst at 0.
   InputEvent inputEvent(U16 deviceType, U32 instance, U8 action, U16 objType, U16 objInst, F32 value, U8 modifiers = 0)
   {
      InputEvent event;
      event.deviceType = deviceType;
      event.deviceInst = instance;
      event.action = action;
      event.objType = objType;
      event.objInst = objInst;
      event.fValue = value;
      event.modifier = modifiers;
      return event;
   }
   // A make carries the value 1 and other actions carry 0, which is why a plain binding shows up
   // in calls() as "cut(1);cut(0);".
   InputEvent keyEvent(U8 action, U16 key, U8 modifiers = 0)
   {
      return inputEvent(KeyboardDeviceType, 0, action, SI_KEY, key, action == SI_MAKE ? 1.0f : 0.0f, modifiers);
   }

   /// Offers an event as the game does: the global map, then the pushed maps.
   bool dispatch(const InputEvent& event)
   {
      // When the global map takes the event, the pushed maps are not asked at all. The result
      // tells whether some map took it.
      return ActionMap::handleEventGlobal(&event) || ActionMap::handleEvent(&event);
   }

   /// Every test gets a fresh map "moveMap" (pushed) and functions that append "name(value)" to
   /// $calls.
   class ActionMapTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         InputLayout::start();
         GameTreeTest::SetUp();
         // Set before company and product are named: saved maps land in userdata/Tests/ActionMaps
         // under the temporary folder, where the save test reads them back.
         setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
         callScriptFunction({"setCompanyAndProduct", "Tests", "ActionMaps"});
         // The break table is static, not part of a map. A make left over from another test would
         // otherwise answer a break in this one.
         ActionMap::clearBreakTable();
         // GlobalActionMap is made once and then kept from test to test, while moveMap is always
         // made anew, so no bindings carry over into it. Each recorded call ends in a semicolon,
         // which lets one string hold several calls in order.
         runScript("if (!isObject(GlobalActionMap)) { new ActionMap(GlobalActionMap); ActiveActionMapSet.add(GlobalActionMap); }"
                   "function record(%what) { $calls = $calls @ %what @ \";\"; }"
                   "function cut(%v) { record(\"cut(\" @ %v @ \")\"); }"
                   "function paste(%v) { record(\"paste(\" @ %v @ \")\"); }"
                   "function turn(%v) { record(\"turn(\" @ %v @ \")\"); }"
                   "if (isObject(moveMap)) moveMap.delete();"
                   "new ActionMap(moveMap); moveMap.push();");
         Con::setVariable("$calls", "");
      }
      void TearDown() override
      {
         // A test may have deleted moveMap, and only some tests create otherMap, so both are
         // checked before they are deleted.
         runScript("if (isObject(moveMap)) moveMap.delete(); if (isObject(otherMap)) otherMap.delete();");
         ActionMap::clearBreakTable();
         unsetenv("XDG_DATA_HOME");
         GameTreeTest::TearDown();
      }
      // Gives the calls recorded since the last time and starts a new record, so each check sees
      // only its own events. The text is copied before the variable is emptied.
      static std::string calls()
      {
         std::string text = Con::getVariable("$calls");
         Con::setVariable("$calls", "");
         return text;
      }
      // Looked up by name each time, because a test may delete the map or build it again from a
      // file. Null when there is no such map.
      static ActionMap* moveMap() { return dynamic_cast<ActionMap*>(Sim::findObject("moveMap")); }
   };
}

// ---- the vocabulary -----------------------------------------------------------------------------

TEST_F(ActionMapTest, BindingTextsParseToModifiersAndCodes)
{
   struct Case
   {
      std::string text;
      bool parses;
      U8 modifiers;
      U8 eventType;
      U16 code;
   };
   // This code depends on the keyboard layout, so it is asked for instead of written down as a
   // number.
   const U16 doubleQuoteKey = Input::getKeyCode('"');
   ASSERT_GE(doubleQuoteKey, 23);
   // Each modifier word stands for both sides of its pair: ctrl is 0x04 | 0x08 = 0x0C, shift 0x03,
   // alt and cmd 0x30, opt 0xC0. Words add up, so shift-alt is 0x33 and ctrl-opt 0xCC. Buttons
   // count from 0x100, so button31 is 0x11F. Upper and lower case read the same.
   const Case cases[] = {
      {"ctrl x", true, 0x0C, SI_KEY, KeyX},
      {"shift-alt f4", true, 0x33, SI_KEY, 90},
      {"a", true, 0, SI_KEY, KeyA},
      {"A", true, 0, SI_KEY, KeyA},
      {"1", true, 0, SI_KEY, 24},
      {"space", true, 0, SI_KEY, KeySpace},
      {"doublequote", true, 0, SI_KEY, doubleQuoteKey},
      {"xaxis", true, 0, 3, 0x20B},
      {"rpov2", true, 0, 3, 0x217},
      {"button31", true, 0, SI_BUTTON, 0x11F},
      {"anykey", true, 0, SI_KEY, ActionMap::AnyKey},
      {"cmd x", true, 0x30, SI_KEY, KeyX},
      {"CTRL-Opt NumpadEnter", true, 0xCC, SI_KEY, 86},
      {"hyper-ctrl return", true, 0x0C, SI_KEY, 3}, // unknown modifier words add nothing
      {"nosuchkey", false, 0, 0, 0},
      {"ctrl ", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"\x01", false, 0, 0, 0},
      {"ctrl " + std::string(195, 'x'), false, 0, 0, 0},   // 200 characters: refused, never cut
      {"ctrl " + std::string(122, 'x'), false, 0, 0, 0},   // 127: read whole, and no key has that name
   };
   for (const Case& c : cases)
   {
      EventDescriptor descriptor;
      // A code that no case expects, so finding it unchanged shows that a failed parse left the
      // descriptor's code alone.
      descriptor.eventCode = 0x1234;
      const bool parsed = ActionMap::parseEventDescriptor(c.text.c_str(), &descriptor);
      EXPECT_EQ(parsed, c.parses) << c.text;
      if (!parsed || !c.parses)
      {
         EXPECT_EQ(descriptor.eventCode, 0x1234) << "a failed parse writes nothing: " << c.text;
         continue;
      }
      EXPECT_EQ(descriptor.flags, c.modifiers) << c.text;
      EXPECT_EQ(descriptor.eventType, c.eventType) << c.text;
      EXPECT_EQ(descriptor.eventCode, c.code) << c.text;
   }
}

TEST_F(ActionMapTest, DeviceNamesReadAndWriteBack)
{
   struct Case
   {
      const char* text;
      bool parses;
      U32 type, instance;
      const char* written;
   };
   // Case does not matter when reading, and names are written back in lower case. A missing or
   // negative number reads as instance 0. The keyboard is written without a number, the mouse and
   // joystick always with one.
   const Case cases[] = {
      {"keyboard", true, KeyboardDeviceType, 0, "keyboard"},
      {"mouse0", true, MouseDeviceType, 0, "mouse0"},
      {"Mouse2", true, MouseDeviceType, 2, "mouse2"},
      {"joystick1", true, JoystickDeviceType, 1, "joystick1"},
      {"mouse-3", true, MouseDeviceType, 0, "mouse0"},
      {"joystick", true, JoystickDeviceType, 0, "joystick0"},
      {"gamepad", false, 0, 0, nullptr},
      {"", false, 0, 0, nullptr},
   };
   for (const Case& c : cases)
   {
      U32 type = 0, instance = 0;
      // A fatal check, since the comparisons below mean nothing if the text was read wrongly.
      ASSERT_EQ(ActionMap::getDeviceTypeAndInstance(c.text, type, instance), c.parses) << c.text;
      if (!c.parses)
         continue;
      EXPECT_EQ(type, c.type) << c.text;
      EXPECT_EQ(instance, c.instance) << c.text;
      char name[ActionMap::MaxNameLength];
      ASSERT_TRUE(ActionMap::getDeviceName(type, instance, name, sizeof(name)));
      EXPECT_STREQ(name, c.written);
   }
   ConsoleCapture console;
   char name[ActionMap::MaxNameLength];
   // 7 is no known device type: the call fails and names both numbers on the console.
   EXPECT_FALSE(ActionMap::getDeviceName(7, 1, name, sizeof(name)));
   EXPECT_TRUE(console.contains("ActionMap::getDeviceName: unknown device type specified, 7 (inst: 1)"));
}

TEST_F(ActionMapTest, KeyNamesAndEventStringsReadBackAsTheSameKey)
{
   struct Case
   {
      U32 code;
      const char* name;
   };
   // Goes from code to name and back to the same code, which saved maps depend on: they hold the
   // names, not the codes.
   const Case cases[] = {
      {KeyA, "a"}, {24, "1"}, {KeySpace, "space"}, {60, "minus"}, {59, "grave"}, {66, "apostrophe"},
      {87, "f1"}, {3, "return"}, {86, "numpadenter"}, {0x101, "button1"}, {0x20B, "xaxis"},
      {0x206, "upov"}, {ActionMap::AnyKey, "anykey"},
   };
   for (const Case& c : cases)
   {
      char name[ActionMap::MaxNameLength];
      ASSERT_TRUE(ActionMap::getKeyString(c.code, name, sizeof(name))) << c.code;
      EXPECT_STREQ(name, c.name);
      EventDescriptor descriptor;
      ASSERT_TRUE(ActionMap::parseEventDescriptor(name, &descriptor)) << name;
      EXPECT_EQ(descriptor.eventCode, c.code) << name;
   }

   ConsoleCapture console;
   char name[ActionMap::MaxNameLength];
   EXPECT_FALSE(ActionMap::getKeyString(200, name, sizeof(name)));
   EXPECT_TRUE(console.contains("ActionMap::getKeyString: no string for action 200"));

   // 0x08 | 0x01 sets one side of control and one of shift, and that is enough to name both. The
   // words come in a fixed order, shift before ctrl.
   InputEvent event = keyEvent(SI_MAKE, KeyX, 0x08 | 0x01);
   EXPECT_STREQ(ActionMap::buildEventString(&event), "shift-ctrl x");
   event = inputEvent(MouseDeviceType, 0, SI_MAKE, SI_BUTTON, 0x102, 1.0f, 0x20);
   EXPECT_STREQ(ActionMap::buildEventString(&event), "alt button2");
   // A key without a name gives an empty text, not a part of one.
   event = keyEvent(SI_MAKE, 200);
   EXPECT_STREQ(ActionMap::buildEventString(&event), "");
   EXPECT_STREQ(ActionMap::getModifierString(0x05), "shift-ctrl "); // either side of each pair
   // One bit of a pair is enough here too. 0x50 is 0x10 with 0x40 and reads as cmd-opt, while 0x20
   // alone read as alt above. The trailing space lets a key name follow directly.
   EXPECT_STREQ(ActionMap::getModifierString(0x50), "cmd-opt ");
}

// ---- dispatch -----------------------------------------------------------------------------------

TEST_F(ActionMapTest, ModifiedBindingsMatchEitherSideAndPlainBindingsIgnoreModifiers)
{
   runScript("moveMap.bind(keyboard, \"ctrl x\", cut); moveMap.bind(keyboard, a, paste);");
   // Right control alone is 0x08: the event's modifiers count as the pair.
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX, 0x08)));
   // The make was recorded in the break table, so its break is taken and reaches the same function
   // with value 0.
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyX, 0x08)));
   EXPECT_EQ(calls(), "cut(1);cut(0);");

   // A plain binding answers the key with shift held, but records no break.
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyA, 0x01)));
   EXPECT_FALSE(dispatch(keyEvent(SI_BREAK, KeyA, 0x01)));
   EXPECT_EQ(calls(), "paste(1);");

   // x without control is not bound; repeats are not actions of a map.
   EXPECT_FALSE(dispatch(keyEvent(SI_MAKE, KeyX)));
   EXPECT_FALSE(dispatch(keyEvent(SI_REPEAT, KeyA)));
   EXPECT_FALSE(dispatch(keyEvent(SI_MAKE, KeyRightControl)));
   EXPECT_EQ(calls(), "");
}

TEST_F(ActionMapTest, AnyKeyTakesLettersPunctuationAndNamedKeysButNotDigitsOrSpace)
{
   runScript("moveMap.bind(keyboard, anykey, cut);");
   struct Case
   {
      U16 key;
      bool taken;
   };
   // The cases sit at the edges of the ranges: 33, the letter a, is taken but 32 is not, and 126
   // is taken but 127 is not. Among the named keys, numpadenter (86) and f1 (87) are taken, while
   // return (3) is not.
   const Case cases[] = {
      {33, true}, {58, true}, {60, true}, {86, true}, {87, true}, {117, true}, {126, true},
      {23, false}, {32, false}, {KeySpace, false}, {3, false}, {15, false}, {18, false}, {127, false},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(dispatch(keyEvent(SI_MAKE, c.key)), c.taken) << c.key;
      // Releases the key, so that no recorded make is left for the next case. For keys that were
      // not taken it does nothing that matters here.
      dispatch(keyEvent(SI_BREAK, c.key));
   }
}

TEST_F(ActionMapTest, ValuesAreShapedByScaleDeadZoneAndInversion)
{
   runScript("moveMap.bind(joystick0, xaxis, SD, \"-0.1 0.1\", 2.0, turn);"
             "moveMap.bind(mouse0, yaxis, DI, \"-5 5\", turn);"
             "moveMap.bind(keyboard, x, I, cut);"
             "moveMap.bind(keyboard, a, S, 3, paste);");
   struct Case
   {
      InputEvent event;
      const char* calls;
   };
   // The dead zone only silences values inside it and takes nothing off the others: 0.04 becomes
   // 0, but 0.5 becomes 0.5 * 2 = 1 and -0.75 becomes -1.5. Inverting a move changes its sign, 3
   // to -3. Inverting a key gives 1 minus the value, so a make sends 0 and a break 1. Each break
   // stands after its make, because it needs the record of that make.
   const Case cases[] = {
      {inputEvent(JoystickDeviceType, 0, SI_MOVE, 0x20B, 0, 0.04f), "turn(0);"},
      {inputEvent(JoystickDeviceType, 0, SI_MOVE, 0x20B, 0, 0.5f), "turn(1);"},
      {inputEvent(JoystickDeviceType, 0, SI_MOVE, 0x20B, 0, -0.75f), "turn(-1.5);"},
      {inputEvent(JoystickDeviceType, 1, SI_MOVE, 0x20B, 0, 0.5f), ""},   // another instance
      // A mouse move is inverted but has no dead zone.
      {inputEvent(MouseDeviceType, 0, SI_MOVE, 0x20C, 0, 3.0f), "turn(-3);"},
      {keyEvent(SI_MAKE, KeyX), "cut(0);"},
      {keyEvent(SI_BREAK, KeyX), "cut(1);"},
      {keyEvent(SI_MAKE, KeyA), "paste(3);"},
      {keyEvent(SI_BREAK, KeyA), "paste(0);"},
   };
   for (const Case& c : cases)
   {
      // The result is not checked, as the event of the other joystick is meant to find no binding.
      // The recorded calls tell the cases apart.
      dispatch(c.event);
      EXPECT_EQ(calls(), c.calls) << c.event.objType << " " << c.event.fValue;
   }
}

TEST_F(ActionMapTest, CommandBindingsRunTheirTextsAndRefuseMoves)
{
   // The empty second text is a valid break command: the break of space is still taken but runs
   // nothing.
   runScript("moveMap.bindCmd(keyboard, space, \"record(\\\"jump\\\");\", \"\");"
             "moveMap.bindCmd(keyboard, \"shift x\", \"record(make);\", \"record(brk);\");");
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeySpace)));
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeySpace)));
   EXPECT_EQ(calls(), "jump;");
   // 0x02 is the other side of shift than the 0x01 used elsewhere, and it matches "shift x" just
   // as well.
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX, 0x02)));
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyX, 0x02)));
   EXPECT_EQ(calls(), "make;brk;");

   ConsoleCapture console;
   runScript("moveMap.bindCmd(mouse, xaxis, \"record(no);\", \"\");");
   EXPECT_TRUE(console.contains(
      "ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead."));
   // The refused command left no binding behind, neither for dispatch nor for the query below.
   EXPECT_FALSE(dispatch(inputEvent(MouseDeviceType, 0, SI_MOVE, 0x20B, 0, 1.0f)));
   EXPECT_EQ(runScript("return moveMap.getCommand(mouse, xaxis);"), "");
}

TEST_F(ActionMapTest, RebindingReplacesAndTheBreakFollowsTheMakeAcrossPop)
{
   // The second bind has no S, so the scale goes back to 1: a new binding replaces the old one
   // whole and inherits none of its settings.
   runScript("moveMap.bind(keyboard, x, S, 4, cut); moveMap.bind(keyboard, x, paste);");
   EXPECT_EQ(runScript("return moveMap.getCommand(keyboard, x) SPC moveMap.getScale(keyboard, x);"), "paste 1");

   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX)));
   // Popped while the key is down. The break table still knows the binding, so the release arrives
   // and no key stays stuck; a new make then finds no active map.
   runScript("moveMap.pop();");
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyX)));
   EXPECT_EQ(calls(), "paste(1);paste(0);");
   EXPECT_FALSE(dispatch(keyEvent(SI_MAKE, KeyX)));

   // The most recently pushed map is asked first.
   runScript("moveMap.push(); new ActionMap(otherMap); otherMap.bind(keyboard, x, turn); otherMap.push();");
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX)));
   // Puts moveMap, which binds x to paste, on top while x is held. The break must still go to
   // turn, the function that got the make.
   runScript("moveMap.push();");
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyX)));
   EXPECT_EQ(calls(), "turn(1);turn(0);");
}

TEST_F(ActionMapTest, DeletedBindObjTargetsAreNeverCalled)
{
   // The recorded text ends in 1 when the method runs on the bound object itself, hence
   // "onCut(1)1;" below.
   runScript("function Listener::onCut(%this, %v) { record(\"onCut(\" @ %v @ \")\" @ (%this == listener.getId())); }"
             "new ScriptObject(listener) { class = Listener; };"
             "moveMap.bindObj(keyboard, x, onCut, listener);"
             "moveMap.bindObj(keyboard, a, onCut, listener);");
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX)));
   runScript("listener.delete();");
   // The break of a make that ran, and a later make: both find no object and call nothing.
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyX)));
   // The binding still takes the event although its object is gone, so the key does not fall
   // through to another map.
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyA)));
   EXPECT_TRUE(dispatch(keyEvent(SI_BREAK, KeyA)));
   EXPECT_EQ(calls(), "onCut(1)1;");
   // A new object of the same name is not the bound one.
   runScript("new ScriptObject(listener) { class = Listener; };");
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyA)));
   EXPECT_EQ(calls(), "");
   // The fixture deletes only maps, so the test removes its own object.
   runScript("listener.delete();");
}

TEST_F(ActionMapTest, ABindingMayDeleteItsOwnMap)
{
   // The map goes away while its own binding is being dispatched. Unlike a popped map, a deleted
   // one leaves no break behind, so the release below is not taken.
   runScript("function dropMap(%v) { record(drop); moveMap.delete(); }"
             "moveMap.bind(keyboard, x, dropMap);");
   EXPECT_TRUE(dispatch(keyEvent(SI_MAKE, KeyX)));
   EXPECT_FALSE(dispatch(keyEvent(SI_BREAK, KeyX)));
   EXPECT_EQ(calls(), "drop;");
}

TEST_F(ActionMapTest, MalformedBindsChangeNothing)
{
   struct Case
   {
      const char* script;
      const char* message;
   };
   const std::string longText(200, 'k');
   // These strings must outlive the table below, which keeps only pointers to their characters.
   const std::string longBind = "moveMap.bind(keyboard, \"" + longText + "\", cut);";
   const std::string longMessage = "Could not create a description for binding: " + longText;
   // SD with a dead zone but no scale is one value short, and S with both 2 and extra is one too
   // many. Both are refused instead of being read some other way.
   const Case cases[] = {
      {"moveMap.bind(gamepad, x, cut);", "processBind: unknown device: gamepad"},
      {"moveMap.bindCmd(gamepad, x, \"\", \"\");", "processBindCmd: unknown device: gamepad"},
      {"moveMap.bind(keyboard, nosuchkey, cut);", "Could not create a description for binding: nosuchkey"},
      {longBind.c_str(), longMessage.c_str()},
      {"moveMap.bind(keyboard, x, SD, \"-1 1\", cut);", "Improperly specified bind for key: SD"},
      {"moveMap.bind(keyboard, x, S, 2, extra, cut);", "Improperly specified bind for key: S"},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture console;
      runScript(c.script);
      EXPECT_TRUE(console.contains(c.message)) << c.script;
      // A refused bind leaves not even an empty entry for its device. The same map serves all
      // cases, so a binding made by one of them would show up in those after it.
      EXPECT_TRUE(moveMap()->getDeviceMaps().empty()) << c.script;
   }
}

// ---- queries --------------------------------------------------------------------------------------

TEST_F(ActionMapTest, QueriesAnswerForBindingsAndReportMissingOnes)
{
   runScript("moveMap.bind(keyboard, \"ctrl x\", cut);"
             "moveMap.bind(mouse0, button1, cut);"
             "moveMap.bind(joystick0, xaxis, SDI, \"-0.1 0.1\", 2.5, turn);"
             "moveMap.bindCmd(keyboard, space, \"record(a);\", \"record(b);\");");
   struct Case
   {
      const char* expression;
      const char* answer;
   };
   // getBinding answers in pairs of device and event with tabs between, and ignores the case of
   // the command. getCommand gives a command binding as make and break text with a tab between.
   // Queries match modifiers exactly: "ctrl x" is bound, plain x is not. Without options a binding
   // has scale 1, dead zone "0 0" and no inversion.
   const Case cases[] = {
      {"moveMap.getBinding(cut)", "keyboard\tctrl x\tmouse0\tbutton1"},
      {"moveMap.getBinding(CUT)", "keyboard\tctrl x\tmouse0\tbutton1"},
      {"moveMap.getBinding(nothing)", ""},
      {"moveMap.getCommand(keyboard, \"ctrl x\")", "cut"},
      {"moveMap.getCommand(keyboard, space)", "record(a);\trecord(b);"},
      {"moveMap.getCommand(keyboard, x)", ""},
      {"moveMap.isInverted(joystick0, xaxis)", "1"},
      {"moveMap.isInverted(mouse0, button1)", "0"},
      {"moveMap.getScale(joystick0, xaxis)", "2.5"},
      {"moveMap.getScale(mouse0, button1)", "1"},
      {"moveMap.getDeadZone(joystick0, xaxis)", "-0.1 0.1"},
      {"moveMap.getDeadZone(mouse0, button1)", "0 0"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(runScript(std::string("return ") + c.expression + ";"), c.answer) << c.expression;

   ConsoleCapture console;
   // For a missing binding the dead zone is empty, unlike the "0 0" of a plain one, but the scale
   // is still 1. An unknown device gets the same message as an unbound key.
   EXPECT_EQ(runScript("return moveMap.getDeadZone(keyboard, x);"), "");
   EXPECT_EQ(runScript("return moveMap.getScale(gamepad, x);"), "1");
   EXPECT_TRUE(console.contains("The input event specified by keyboard x is not in this action map!"));
   EXPECT_TRUE(console.contains("The input event specified by gamepad x is not in this action map!"));
}

TEST_F(ActionMapTest, GetBindingGivesEveryEntryWhateverItsLength)
{
   std::string script;
   std::string expected;
   for (int i = 1; i <= 24; ++i)
   {
      script += "moveMap.bind(keyboard, \"shift-ctrl-alt f" + std::to_string(i) + "\", cut);";
      expected += (i > 1 ? "\t" : "") + std::string("keyboard\tshift-ctrl-alt f") + std::to_string(i);
   }
   runScript(script);
   for (int i = 0; i < 32; ++i)
   {
      script = "moveMap.bind(joystick12, \"shift-ctrl-alt button" + std::to_string(i) + "\", cut);";
      expected += "\tjoystick12\tshift-ctrl-alt button" + std::to_string(i);
      runScript(script);
   }
   // Makes sure that the answer is really long: the 24 keys and 32 buttons add up to 1772
   // characters.
   ASSERT_GT(expected.size(), 1024u);
   EXPECT_EQ(runScript("return moveMap.getBinding(cut);"), expected);
}

TEST_F(ActionMapTest, UnbindRemovesTheMatchingBindings)
{
   // unbind removes only the exact event, so "shift x" outlives the removal of x. unbindObj needs
   // the bound object as well, so naming another one leaves the binding in place.
   runScript("new ScriptObject(unbindTarget);"
             "moveMap.bind(keyboard, x, cut); moveMap.bind(keyboard, \"shift x\", cut);"
             "moveMap.bindObj(keyboard, a, paste, unbindTarget);"
             "moveMap.unbind(keyboard, x); moveMap.unbindObj(keyboard, a, nosuchobject);");
   EXPECT_EQ(runScript("return moveMap.getBinding(cut) TAB moveMap.getBinding(paste);"),
             "keyboard\tshift x\tkeyboard\ta");
   // Unbound while the object still exists, since the call has to find it by name.
   runScript("moveMap.unbindObj(keyboard, a, unbindTarget); unbindTarget.delete();");
   EXPECT_EQ(runScript("return moveMap.getBinding(paste);"), "");
}

// ---- active maps ----------------------------------------------------------------------------------

TEST_F(ActionMapTest, PushMovesToTheTopAndGlobalStaysFirst)
{
   // moveMap is already active from SetUp. Pushing it again moves it to the end of the set, which
   // is the top, instead of listing it twice.
   runScript("new ActionMap(otherMap); otherMap.push(); moveMap.push();");
   SimSet* active = Sim::getActiveActionMapSet();
   // Fatal, because the checks below index from the end and need the global map and both others.
   ASSERT_GE(active->size(), 3u);
   EXPECT_STREQ(active->first()->getName(), "GlobalActionMap");
   EXPECT_STREQ(active->last()->getName(), "moveMap");
   EXPECT_STREQ(active->at(active->size() - 2)->getName(), "otherMap");
   runScript("moveMap.pop();");
   EXPECT_STREQ(active->last()->getName(), "otherMap");
   EXPECT_FALSE(active->isMember(moveMap()));
   // Popping only takes the map out of the active set. It stays in the group with its bindings and
   // can be pushed again.
   EXPECT_TRUE(Sim::getActionMapGroup()->isMember(moveMap()));
}

// ---- input-map files (written to the player's folder) ---------------------------------------------

TEST_F(ActionMapTest, SavedMapsRecreateThemselves)
{
   runScript("new ScriptObject(saveTarget);"
             "moveMap.bind(keyboard, \"ctrl x\", cut);"
             "moveMap.bind(joystick0, xaxis, SD, \"-0.1 0.1\", 2, turn);"
             "moveMap.bind(mouse0, yaxis, I, turn);"
             "moveMap.bindObj(keyboard, a, paste, saveTarget);"
             "moveMap.bindCmd(keyboard, space, \"record(\\\"jump\\\");\", \"\");"
             "moveMap.save(\"binds.cs\");");
   // Bindings are grouped by device, in the order in which the devices were first bound, so a and
   // space come before the joystick although they were bound after it. The second line deletes an
   // existing moveMap, which is what lets the file be run over a live one.
   const std::string expected =
      "// Zemora Input Map File\n"
      "if (isObject(moveMap)) moveMap.delete();\n"
      "new ActionMap(moveMap);\n"
      "moveMap.bind(keyboard, \"ctrl x\", cut);\n"
      "moveMap.bind(keyboard, \"a\", paste);\n"
      "moveMap.bindCmd(keyboard, \"space\", \"record(\\\"jump\\\");\", \"\");\n"
      "moveMap.bind(joystick0, \"xaxis\", SD, \"-0.1 0.1\", 2, turn);\n"
      "moveMap.bind(mouse0, \"yaxis\", I, turn);\n";
   EXPECT_EQ(TempDirectory::readFile(dir / "userdata/Tests/ActionMaps/binds.cs"), expected);

   // Running the file builds the same map again (the object binding comes back as a plain one).
   runScript("saveTarget.delete(); exec(\"binds.cs\"); moveMap.save(\"again.cs\");");
   EXPECT_EQ(TempDirectory::readFile(dir / "userdata/Tests/ActionMaps/again.cs"), expected);
   // The tab at the end separates the make text from the empty break text, and the quotes came
   // back without their backslashes.
   EXPECT_EQ(runScript("return moveMap.getCommand(keyboard, space);"), "record(\"jump\");\t");

   // Appending adds the map without the header.
   runScript("new ActionMap(otherMap); otherMap.bind(keyboard, x, cut); otherMap.save(\"binds.cs\", true);");
   EXPECT_EQ(TempDirectory::readFile(dir / "userdata/Tests/ActionMaps/binds.cs"),
             expected + "if (isObject(otherMap)) otherMap.delete();\nnew ActionMap(otherMap);\n"
                        "otherMap.bind(keyboard, \"x\", cut);\n");

   // Without a file the binding lines go to the console, texts as they are.
   ConsoleCapture console;
   // The file escapes the quotes inside a command so that it can be run again; the console lines
   // do not.
   runScript("moveMap.save();");
   EXPECT_TRUE(console.contains("moveMap.bindCmd(keyboard, \"space\", \"record(\"jump\");\", \"\");"));
   EXPECT_TRUE(console.contains("moveMap.bind(keyboard, \"ctrl x\", cut);"));
}

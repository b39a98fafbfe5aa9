// Buttons: the action with "onClick" before the command, toggles and their variable, radio groups
// among siblings, Return and Space, inactive buttons swallowing keys, the mouse callbacks, the
// three-state check box, the script methods, and buttons whose action deletes them.

#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiCheckBoxCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// These codes are plain numbers, so the Return and Space rows below pass as long as the button
// compares against the same values. KeyA plays the key that the button has no use for.
constexpr U8 KeyReturn = 3;
constexpr U8 KeySpace = 10;
constexpr U8 KeyA = 50;
constexpr U8 LeftShift = 0x01;

class ButtonTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // Each call adds its argument and one space to a single global, so a test sees which
      // callbacks ran, how often and in what order. It is emptied here so that every test starts
      // from nothing.
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }");
      // Tests reuse the names T0 to T9: no callback of an earlier test may answer for them.
      for (int i = 0; i < 10; ++i)
         runScript("function T" + std::to_string(i) + "::onClick(%this) {}");
   }
   // Trimming drops the space that follows the last word, so a log of one click reads as "click",
   // and a log nobody wrote to compares equal to the empty string.
   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }

   /// Clicks a button as the mouse would: down and up.
   static void click(GuiButtonBaseCtrl* button)
   {
      // The press has to come first: the release acts on a button that is depressed, and a release
      // by itself does nothing, as the first test shows.
      button->onMouseDown(mouse());
      button->onMouseUp(mouse());
   }
};

TEST_F(ButtonTest, OnClickComesBeforeTheCommandAndOnActionOnlyWithoutOne)
{
   // The command logs cmd followed by the result of a comparison, so cmd1 means that $ThisControl
   // held the button's id while the command ran; cmd0 would mean it did not. In the same way,
   // anything passed to onClick beyond the id would show up after click.
   runScript("new GuiButtonCtrl(T0) { command = \"log(cmd @ ($ThisControl == T0.getId()));\"; };"
             // Callbacks get the control's id and nothing more.
             "function T0::onClick(%this, %extra) { log(click @ %extra); }"
             "new GuiButtonCtrl(T1);"
             "function T1::onAction(%this) { log(action); }");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   click(button);
   EXPECT_EQ(log(), "click cmd1");
   EXPECT_FALSE(button->isDepressed());

   clearLog();
   // T1 has no command, so the click ends in onAction. The onClick that SetUp gave this name is
   // empty and leaves no word in the log.
   control<GuiButtonCtrl>("T1")->awaken();
   runScript("T1.performClick();");
   EXPECT_EQ(log(), "action");

   // A release without a press, and any click on an inactive button, does nothing.
   clearLog();
   button->onMouseUp(mouse());
   button->setActive(false);
   click(button);
   runScript("T0.performClick();");
   EXPECT_EQ(log(), "");
}

// The command is the control's own text: one that gives the button a much shorter command has the
// text it was run from given back while it still runs.
TEST_F(ButtonTest, ACommandThatReplacesItselfRunsToItsEndAndTheNewOneRunsNext)
{
   // The first statement swaps the command for a short one while the long text is still being run,
   // and two log calls come after it. If the running text were released at that moment, the rest
   // of the long sentence would be read from freed memory.
   runScript("new GuiButtonCtrl(T0) { command = \"T0.command = \\\"log(second);\\\"; log(first); log(\\\"then the rest"
             " of a command long enough to leave a buffer the next one gives back\\\");\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   click(button);
   EXPECT_EQ(log(), "first then the rest of a command long enough to leave a buffer the next one gives back");
   // The field already holds the replacement, so the first click ran the old text to its end
   // without putting it back.
   EXPECT_EQ(runScript("return T0.command;"), "log(second);");
   clearLog();
   click(button);
   EXPECT_EQ(log(), "second");
}

TEST_F(ButtonTest, AToggleButtonWritesItsVariableAndReadsItAtWake)
{
   runScript("$x = \"\"; new GuiButtonCtrl(T0) { buttonType = \"ToggleButton\"; variable = \"$x\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   click(button);
   EXPECT_EQ(runScript("return $x;"), "1");
   EXPECT_EQ(runScript("return T0.getValue();"), "1");
   click(button);
   EXPECT_EQ(runScript("return $x;"), "0");

   // The variable is changed while the button is asleep, and the state follows it when the button
   // wakes.
   button->sleep();
   runScript("$x = 1;");
   button->awaken();
   EXPECT_TRUE(button->getStateOn());
   runScript("$x = \"\";");
   button->sleep();
   button->awaken();
   EXPECT_FALSE(button->getStateOn()) << "an empty variable reads as off";

   // A push button never changes state.
   runScript("T0.buttonType = \"PushButton\";");
   // The state is already off from the empty variable, so a click that still toggled would show as
   // on here.
   click(button);
   EXPECT_FALSE(button->getStateOn());
}

TEST_F(ButtonTest, RadioButtonsTurnOffOnlySiblingsOfTheSameGroup)
{
   // T1 and T2 are siblings in group 1. T3 differs by its group, T4 shares the number but is a
   // toggle, and T5 shares group and class but sits one level deeper, so each of these three
   // differs from T2 in one respect.
   runScript("new GuiControl(T0) {"
             "  new GuiRadioCtrl(T1) { groupNum = 1; };"
             "  new GuiRadioCtrl(T2) { groupNum = 1; };"
             "  new GuiRadioCtrl(T3) { groupNum = 2; };"
             "  new GuiButtonCtrl(T4) { buttonType = \"ToggleButton\"; groupNum = 1; };"
             "  new GuiControl() { new GuiRadioCtrl(T5) { groupNum = 1; }; };"
             "};");
   control("T0")->awaken();
   for (const char* name : {"T2", "T3", "T5"})
      runScript(std::string(name) + ".performClick();");
   runScript("T4.setStateOn(true);");
   // T2 to T5 are all on at this point. The click on T1 should clear T2 alone, which gives 1 0 1 1
   // 1.
   runScript("T1.performClick();");
   EXPECT_EQ(runScript("return T1.getValue() SPC T2.getValue() SPC T3.getValue() SPC T4.getValue() SPC T5.getValue();"),
             "1 0 1 1 1")
      << "another group, a toggle button and a cousin keep their state";

   // setStateOn on a radio button also turns its group off first.
   runScript("T2.setStateOn(true);");
   EXPECT_EQ(runScript("return T1.getValue() SPC T2.getValue();"), "0 1");
}

TEST_F(ButtonTest, ReturnAndSpaceActOnceOnReleaseWithoutModifiers)
{
   runScript("new GuiButtonCtrl(T0) { command = \"log(act);\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   struct Case
   {
      U8 keyCode;
      U8 modifier;
      const char* expected;
   } cases[] = {
      {KeyReturn, 0, "act"},
      {KeySpace, 0, "act"},
      {KeyReturn, LeftShift, ""},
      {KeyA, 0, ""},
   };
   for (const Case& c : cases)
   {
      clearLog();
      button->onKeyDown(key(c.keyCode, c.modifier));
      EXPECT_EQ(log(), "") << "nothing acts on the press";
      button->onKeyUp(key(c.keyCode, c.modifier));
      // The second release checks that the first one used up the press: if it had not, the log
      // would read act act.
      button->onKeyUp(key(c.keyCode, c.modifier));
      // A stream prints U8 as a character, so the casts make the message show numbers such as 3
      // and 0.
      EXPECT_EQ(log(), c.expected) << int(c.keyCode) << " " << int(c.modifier);
   }
   // A release without a press does nothing.
   clearLog();
   button->onKeyUp(key(KeyReturn));
   EXPECT_EQ(log(), "");
}

TEST_F(ButtonTest, AnInactiveButtonSwallowsEveryKey)
{
   runScript("new GuiControl(T0) { new GuiButtonCtrl(T1); };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T1");
   control("T0")->awaken();
   // Active: a key it does not use goes on up the tree, which here takes nothing.
   EXPECT_FALSE(button->onKeyDown(key(KeyA)));
   EXPECT_FALSE(button->onKeyUp(key(KeyA)));
   button->setActive(false);
   // True means the key was taken. KeyA went unused a moment ago and is now held back by the
   // inactive button, so it does not travel on to the parent.
   EXPECT_TRUE(button->onKeyDown(key(KeyA)));
   EXPECT_TRUE(button->onKeyUp(key(KeyA)));
   EXPECT_TRUE(button->onKeyDown(key(KeyReturn)));
   EXPECT_FALSE(button->isDepressed());
}

TEST_F(ButtonTest, AcceleratorsPressAndActOnRelease)
{
   runScript("new GuiButtonCtrl(T0) { command = \"log(act);\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   button->onAcceleratorDown(0);
   EXPECT_TRUE(button->isDepressed());
   EXPECT_EQ(log(), "");
   button->onAcceleratorUp(0);
   EXPECT_EQ(log(), "act");
   button->onAcceleratorUp(0);
   EXPECT_EQ(log(), "act") << "one action per press";
}

TEST_F(ButtonTest, MouseCallbacksFollowUseMouseEvents)
{
   // The functions sit on the class name, so they answer for both buttons, and the control's name
   // in each logged word tells which one raised it.
   runScript("function GuiButtonCtrl::onMouseEnter(%this) { log(\"enter\" @ %this.getName()); }"
             "function GuiButtonCtrl::onMouseLeave(%this) { log(\"leave\" @ %this.getName()); }"
             "function GuiButtonCtrl::onRightClick(%this) { log(\"right\" @ %this.getName()); }"
             "new GuiButtonCtrl(T0); new GuiButtonCtrl(T1) { useMouseEvents = true; };");
   for (const char* name : {"T0", "T1"})
   {
      GuiButtonCtrl* button = control<GuiButtonCtrl>(name);
      button->awaken();
      button->onMouseEnter(mouse());
      EXPECT_TRUE(button->isHighlighted());
      button->onMouseLeave(mouse());
      EXPECT_FALSE(button->isHighlighted());
      button->onRightMouseDown(mouse());
      button->onRightMouseUp(mouse());
   }
   // T0 leaves useMouseEvents unset and logs just its right click, so that callback does not
   // depend on the field, and neither does the highlight checked in the loop.
   EXPECT_EQ(log(), "rightT0 enterT1 leaveT1 rightT1");
   // Script functions on a class outlast the controls, so empty ones replace them before another
   // test makes a GuiButtonCtrl.
   runScript("function GuiButtonCtrl::onMouseEnter(%this) {} function GuiButtonCtrl::onMouseLeave(%this) {}"
             "function GuiButtonCtrl::onRightClick(%this) {}");
}

TEST_F(ButtonTest, ScriptMethodsSetTextAndState)
{
   runScript("new GuiButtonCtrl(T0);");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   EXPECT_EQ(runScript("return T0.getText();"), "") << "a push button starts without a caption";
   EXPECT_EQ(runScript("new GuiCheckBoxCtrl(T2); return T2.getText();"), "Button");
   runScript("T0.setText(\"Case Kept\");");
   EXPECT_EQ(runScript("return T0.getText() @ \"|\" @ T0.text;"), "Case Kept|Case Kept");
   // setTextID is given the name of a global, not a number. The first name leads to an empty value
   // and the second to 3; the textID field reads back the last name.
   runScript("$T::empty = \"\"; T0.setTextID(\"$T::empty\"); $T::id = 3; T0.setTextID(\"$T::id\");");
   EXPECT_EQ(runScript("return T0.getText() @ \"|\" @ T0.textID;"), "Case Kept|$T::id")
      << "an id without a language table keeps the caption but is remembered";

   // setStateOn: toggles take it, push buttons keep theirs, inactive buttons ignore it.
   runScript("T0.setStateOn(true);");
   EXPECT_FALSE(button->getStateOn());
   runScript("T0.buttonType = \"ToggleButton\"; T0.setStateOn(true);");
   EXPECT_TRUE(button->getStateOn());
   // The toggle is on, so a call that the inactive button took would turn it off.
   runScript("T0.setActive(false); T0.setStateOn(false);");
   EXPECT_TRUE(button->getStateOn());

   // setValue stores the state and writes the variable.
   runScript("T0.setActive(true); T0.variable = \"$T::state\"; T0.setValue(0);");
   EXPECT_EQ(runScript("return $T::state SPC T0.getValue();"), "0 0");
}

TEST_F(ButtonTest, TheThreeStateCheckBoxCyclesOffInactiveOn)
{
   runScript("$T::box = \"\";"
             "new GuiCheckBoxCtrl(T0) { useInactiveState = true; variable = \"$T::box\";"
             "  command = \"log(cmd @ ($ThisControl $= \\\"\\\"));\"; };"
             "function T0::onClick(%this) { log(click); }"
             "function T0::onAction(%this) { log(action); }");
   GuiCheckBoxCtrl* box = control<GuiCheckBoxCtrl>("T0");
   box->awaken();
   // The comparison in the command needs $ThisControl to be empty beforehand, since a value left
   // by an earlier click would make it log cmd0.
   runScript("$ThisControl = \"\";");
   // The box starts off because its variable is empty, and three clicks take it to -1, 1 and 0.
   // The second click shows that a box standing at -1 still takes the mouse.
   const char* expected[] = {"-1", "1", "0"};
   for (const char* value : expected)
   {
      clearLog();
      click(box);
      EXPECT_EQ(runScript("return T0.getValue();"), value);
      EXPECT_EQ(log(), "cmd1 click") << "the command runs without $ThisControl, then onClick, no onAction";
   }
   EXPECT_EQ(runScript("return $T::box;"), "0");

   runScript("T0.setStateOn(-1);");
   EXPECT_FALSE(box->isActive());
   EXPECT_EQ(runScript("return T0.getValue();"), "-1");
   // The -1 above made the box inactive, yet true and false still change its value, unlike the
   // plain button, which ignores setStateOn while inactive.
   runScript("T0.setStateOn(\"true\");");
   EXPECT_EQ(runScript("return T0.getValue();"), "1");
   runScript("T0.setStateOn(\"false\");");
   EXPECT_EQ(runScript("return T0.getValue();"), "0");

   // Without the inactive state, any non-zero value is on and the box is a plain toggle.
   runScript("new GuiCheckBoxCtrl(T1) { command = \"log(plain);\"; };");
   GuiCheckBoxCtrl* plain = control<GuiCheckBoxCtrl>("T1");
   plain->awaken();
   runScript("T1.setStateOn(-5);");
   EXPECT_EQ(runScript("return T1.getValue();"), "1");
   clearLog();
   click(plain);
   EXPECT_EQ(runScript("return T1.getValue();"), "0");
   EXPECT_EQ(log(), "plain");
   plain->setActive(false);
   click(plain);
   EXPECT_EQ(runScript("return T1.getValue();"), "0") << "an inactive two-state box takes no clicks";
}

TEST_F(ButtonTest, AButtonWhoseActionDeletesItsDialogIsNotTouchedAfterwards)
{
   // Each road to the action: the mouse, Return, an accelerator, and onClick deleting it.
   struct Case
   {
      // Also picks the class below: the row called three-state box makes a check box, so rewording
      // it here alone would turn that row into a plain button.
      const char* what;
      // Names the hook that deletes the dialog. It is stored in $T::deleter, and the value command
      // also puts the deletion into the button's command field.
      const char* deleter;
      // A plain function pointer, so the lambdas may not capture anything. The button may be freed
      // by the time the last call in them returns.
      void (*act)(GuiButtonBaseCtrl*);
   } cases[] = {
      {"mouse release", "command", [](GuiButtonBaseCtrl* b) { b->onMouseDown(mouse()); b->onMouseUp(mouse()); }},
      {"key release", "command", [](GuiButtonBaseCtrl* b) { b->onKeyDown(key(KeyReturn)); b->onKeyUp(key(KeyReturn)); }},
      {"accelerator", "command", [](GuiButtonBaseCtrl* b) { b->onAcceleratorDown(0); b->onAcceleratorUp(0); }},
      {"onClick", "onClick", [](GuiButtonBaseCtrl* b) { b->onMouseDown(mouse()); b->onMouseUp(mouse()); }},
      {"onAction", "onAction", [](GuiButtonBaseCtrl* b) { b->onMouseDown(mouse()); b->onMouseUp(mouse()); }},
      {"three-state box", "command",
       [](GuiButtonBaseCtrl* b) { b->onMouseDown(mouse()); b->onMouseUp(mouse()); }},
   };
   for (const Case& c : cases)
   {
      const bool box = std::string(c.what) == "three-state box";
      const std::string cls = box ? "GuiCheckBoxCtrl" : "GuiButtonCtrl";
      std::string fields = box ? "useInactiveState = true; " : "";
      if (std::string(c.deleter) == "command")
         fields += "command = \"T0.delete(); log(deleted);\";";
      // Deleting the parent T0 takes the button along while its own callback is running. The log
      // call after the deletion shows that the script carries on.
      runScript("new GuiControl(T0) { new " + cls + "(T1) { " + fields + " }; };"
                "function T1::onClick(%this) { if ($T::deleter $= onClick) { T0.delete(); log(deleted); } }"
                "function T1::onAction(%this) { if ($T::deleter $= onAction) { T0.delete(); log(deleted); } }");
      runScript(std::string("$T::deleter = ") + c.deleter + ";");
      control("T0")->awaken();
      clearLog();
      c.act(control<GuiButtonBaseCtrl>("T1"));
      EXPECT_EQ(log(), "deleted") << c.what;
      EXPECT_EQ(runScript("return isObject(T0) + isObject(T1);"), "0") << c.what;
      // The handlers stay defined for T1, so the flag is emptied to keep them idle until the next
      // row sets it.
      runScript("$T::deleter = \"\";");
   }
}
} // namespace

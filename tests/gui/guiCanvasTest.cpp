// The canvas on the fake host: dialogs and layers, hover and mouse lock, click counting, key
// routing through the first responder, Tab and accelerators, focus, the render pass and tooltips,
// and handlers that delete what the canvas is serving.

#include "sim/simManager.h"
#include "core/frameAllocator.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/windowHooks.h"
#include "gl/platformGL.h"
#include "support/drawRecorder.h"
#include "support/fakeGuiHost.h"
#include "support/simTestSupport.h"
#include "support/textureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A control that logs what it hears into a shared list, and can run a hook on a mouse press.
class TestEventCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(TestEventCtrl);
   // One list for all instances, so the order of events between different controls can be checked.
   // takeLog() empties it.
   static std::vector<std::string> log;
   // Runs after the press has been noted. Tests use it to delete the control, or the dialog around
   // it, in the middle of the canvas's call.
   std::function<void()> onDown;
   // What the key handlers answer. False lets the canvas go on to Tab and the accelerators; true
   // ends the key at this control.
   bool takesKeys = false;
   // The click count of the last left or right press, stored before the hook runs because the hook
   // may destroy this object.
   S32 lastClickCount = 0;

   // The entry is the control's name, a space and the event, such as "Left enter". A control
   // without a name appears as "?".
   void note(const char* what) { log.push_back(std::string(getName() ? getName() : "?") + " " + what); }
   void onMouseDown(const GuiEvent& event) override
   {
      lastClickCount = event.mouseClickCount;
      note("down");
      // The hook may delete this control (and the hook with it): run a copy.
      if (std::function<void()> hook = onDown)
         hook();
   }
   void onMouseUp(const GuiEvent&) override { note("up"); }
   void onRightMouseDown(const GuiEvent& event) override
   {
      lastClickCount = event.mouseClickCount;
      note("rightDown");
   }
   void onMouseEnter(const GuiEvent&) override { note("enter"); }
   void onMouseLeave(const GuiEvent&) override { note("leave"); }
   void onMouseMove(const GuiEvent&) override { note("move"); }
   void onMouseDragged(const GuiEvent&) override { note("dragged"); }
   // Answers true, yet the canvas still reports the wheel as unhandled, as
   // TheWheelReachesTheControlAndStaysUnhandled expects.
   bool onMouseWheelUp(const GuiEvent&) override
   {
      note("wheelUp");
      return true;
   }
   bool onKeyDown(const GuiEvent& event) override
   {
      note(("key " + std::to_string(event.keyCode)).c_str());
      return takesKeys;
   }
   bool onKeyUp(const GuiEvent&) override
   {
      note("keyUp");
      return takesKeys;
   }
   // Noted before the base class acts, so the entry comes ahead of anything the base class sets
   // off.
   void onLoseFirstResponder() override
   {
      note("lose");
      Parent::onLoseFirstResponder();
   }
   void onAcceleratorDown(U32 index) override { note(("acc " + std::to_string(index)).c_str()); }
   void onAcceleratorUp(U32 index) override { note(("accUp " + std::to_string(index)).c_str()); }
   void onPreRender() override { note("preRender"); }
};
IMPLEMENT_CONOBJECT(TestEventCtrl);
// Static, so it keeps entries from one test to the next until SetUp clears it.
std::vector<std::string> TestEventCtrl::log;

namespace
{
// Puts a registered canvas on a fake host, with helpers that feed it input events and read back
// what the controls heard. The helpers return the canvas's own answer, true when it handled the
// event.
class GuiCanvasTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      // Text drawing gathers its glyph quads in the frame allocator, as in the running engine.
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   // The texture manager, the host and the profiles come before the canvas and the controls that
   // use them. TearDown takes them apart in the opposite order.
   void SetUp() override
   {
      textures.reset(new TestTextureManager);
      host.reset(new FakeGuiHost);
      // ModalProfile lets a control catch the mouse. TabProfile adds what the focus tests need, a
      // tab stop that may take the keys. GuiDefaultProfile sets neither.
      runScript("new GuiControlProfile(GuiDefaultProfile);"
                "new GuiControlProfile(ModalProfile) { modal = true; };"
                "new GuiControlProfile(TabProfile) { tab = true; canKeyFocus = true; modal = true; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      // Drops what was heard while earlier tests were torn down.
      TestEventCtrl::log.clear();
   }

   // Deletes the canvas, then the controls left in GuiGroup, then the profiles those controls
   // refer to, and last the host and the textures.
   void TearDown() override
   {
      // Asks the global pointer rather than the member, because a canvas that is already gone
      // leaves no global one behind.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      // Counts down because each delete shortens the group; counting up would skip the object that
      // moves into the freed place.
      runScript("for (%i = GuiGroup.getCount() - 1; %i >= 0; %i--) GuiGroup.getObject(%i).delete();"
                "GuiDefaultProfile.delete(); ModalProfile.delete(); TabProfile.delete();");
      host.reset();
      textures.reset();
   }

   /// A control made by script text ("new TestEventCtrl(Name) { ... };"), not yet in the canvas.
   static TestEventCtrl* make(const std::string& text)
   {
      // The script returns the new object's id as text and the lookup turns it into a pointer. The
      // cast gives null if the script made something other than a TestEventCtrl.
      const std::string id = runScript("return " + text);
      return dynamic_cast<TestEventCtrl*>(scriptObject(id));
   }
   // Null when no object has the name or when it is of another class.
   static TestEventCtrl* named(const char* name) { return dynamic_cast<TestEventCtrl*>(scriptObject(name)); }

   // keyCode is the engine's own key number: the tests use 2 for Tab, 30 for a and 47 for o. The
   // modifier holds the exact key held, such as SI_LSHIFT, not the either-side mask.
   bool key(U8 action, U16 keyCode, U8 modifier = 0, U16 ascii = 0)
   {
      InputEvent event;
      event.deviceType = KeyboardDeviceType;
      event.objType = SI_KEY;
      event.objInst = keyCode;
      event.action = action;
      event.modifier = modifier;
      event.ascii = ascii;
      return canvas->processInputEvent(&event);
   }
   // 0x100 is the left button and 0x101 the right one.
   bool button(U16 instance, U8 action)
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objType = SI_BUTTON;
      event.objInst = instance;
      event.action = action;
      // A button event carries its state in the value as well: 1 for a press, 0 for a release.
      event.fValue = action == SI_MAKE ? 1.0f : 0.0f;
      return canvas->processInputEvent(&event);
   }
   // The release is sent only if the press was handled, so a refused press sends one event and
   // returns false.
   bool click(U16 instance = 0x100) { return button(instance, SI_MAKE) && button(instance, SI_BREAK); }
   // A relative movement: type 0x20B moves the cursor along x, 0x20C along y, and 0x20D turns the
   // wheel.
   bool axis(U16 type, F32 value)
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objType = type;
      event.action = SI_MOVE;
      event.fValue = value;
      return canvas->processInputEvent(&event);
   }
   // An absolute position, which does not go through the mouse speed as axis() does.
   void moveTo(S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      canvas->processMouseMoveEvent(&move);
   }
   // Swapping hands over the entries and leaves the shared list empty, so the next call returns
   // only what came after this one. Many tests call it just to discard set-up events.
   std::vector<std::string> takeLog()
   {
      std::vector<std::string> out;
      out.swap(TestEventCtrl::log);
      return out;
   }

   std::unique_ptr<TestTextureManager> textures;
   std::unique_ptr<FakeGuiHost> host;
   // Not owned here: the canvas is deleted as a script object in TearDown.
   GuiCanvas* canvas = nullptr;
};

// Short form for the expected event lists.
typedef std::vector<std::string> Log;
} // namespace

// ---- content, dialogs and layers ---------------------------------------------------------------

TEST_F(GuiCanvasTest, StartsAwakeAt640By480SoChildrenWakeAtOnce)
{
   // The size the canvas has before any frame has fitted it to a window.
   EXPECT_EQ(canvas->getExtent(), Point2I(640, 480));
   EXPECT_TRUE(canvas->isAwake());
   EXPECT_EQ(canvas->getContent(), nullptr);
   TestEventCtrl* content = make("new TestEventCtrl(Content) { profile = GuiDefaultProfile; };");
   canvas->setContent(content);
   EXPECT_TRUE(content->isAwake());
   EXPECT_EQ(canvas->getContent(), content);
   EXPECT_EQ(content->getRootCanvas(), canvas);
   // setContent fits the content to the window.
   EXPECT_EQ(content->getExtent(), Point2I(640, 480));
}

// Children are kept in layer order, so the position in the canvas is the drawing order. Everything
// taken out is moved to GuiGroup and stays alive, which is why the pointers remain usable to the
// end of the test.
TEST_F(GuiCanvasTest, DialogsStackByLayerAndClosedOnesGoToGuiGroup)
{
   TestEventCtrl* content = make("new TestEventCtrl(Content);");
   TestEventCtrl* a = make("new TestEventCtrl(DialogA);");
   TestEventCtrl* b = make("new TestEventCtrl(DialogB);");
   TestEventCtrl* c = make("new TestEventCtrl(DialogC);");
   canvas->setContent(content);
   // Pushed first but on layer 2, so it must end above the two dialogs of layer 1 that come later.
   canvas->pushDialog(a, 2);
   canvas->pushDialog(b, 1);
   canvas->pushDialog(c, 1);
   // Sorted by layer; a newer dialog goes above those of its own layer.
   ASSERT_EQ(canvas->size(), 4u);
   EXPECT_EQ(canvas->at(0), content);
   EXPECT_EQ(canvas->at(1), b);
   EXPECT_EQ(canvas->at(2), c);
   EXPECT_EQ(canvas->at(3), a);

   // A new content keeps the dialogs of layers 1 and 2.
   TestEventCtrl* next = make("new TestEventCtrl(NextContent);");
   canvas->setContent(next);
   EXPECT_EQ(canvas->getContent(), next);
   // Still four children: the new content took the place of the old one and all three dialogs
   // stayed.
   EXPECT_EQ(canvas->size(), 4u);
   EXPECT_EQ(content->getGroup(), Sim::getGuiGroup());
   // Moved out of the canvas, the old content is asleep but not deleted.
   EXPECT_FALSE(content->isAwake());

   // popLayer takes the topmost dialog of the layer; an empty layer changes nothing.
   canvas->popLayer(1);
   EXPECT_EQ(c->getGroup(), Sim::getGuiGroup());
   canvas->popLayer(5);
   // The new content, DialogB and DialogA are left; layer 5 had nothing to give.
   EXPECT_EQ(canvas->size(), 3u);
   // popDialog of a control that is not a child changes nothing.
   canvas->popDialog(c);
   EXPECT_EQ(canvas->size(), 3u);
   // Without an argument the topmost child goes, here DialogA on layer 2.
   canvas->popDialog();
   EXPECT_EQ(a->getGroup(), Sim::getGuiGroup());
   // Layer 0 holds the content.
   canvas->popLayer(0);
   // Popping layer 0 takes the content away and leaves only DialogB.
   EXPECT_EQ(canvas->size(), 1u);
   EXPECT_EQ(canvas->at(0), b);
}

// The host's cursor log shows the shape stack: a modal dialog pushes shape 0 when it opens and
// pops it when it closes. A dialog whose profile is not modal leaves the stack alone.
TEST_F(GuiCanvasTest, ModalDialogsPushTheArrowAndPopItFirst)
{
   TestEventCtrl* plain = make("new TestEventCtrl(Plain);");
   TestEventCtrl* modal = make("new TestEventCtrl(Modal) { profile = ModalProfile; };");
   canvas->pushDialog(plain);
   canvas->pushDialog(modal);
   // One push for two dialogs: Plain has no modal profile.
   EXPECT_EQ(host->cursorLog, (Log{"push 0"}));
   canvas->popDialog(modal);
   EXPECT_EQ(host->cursorLog, (Log{"push 0", "pop"}));
   // Popping again pops the shape although the dialog is no longer a child.
   canvas->popDialog(modal);
   EXPECT_EQ(host->cursorLog, (Log{"push 0", "pop", "pop"}));
   canvas->popDialog();
   // This pop removed Plain, the top child, and touched no shape.
   EXPECT_EQ(host->cursorLog.size(), 3u) << "without a control no shape is popped";
   EXPECT_EQ(canvas->size(), 0u);
}

// ---- hover, clicks and mouse lock ----------------------------------------------------------------

TEST_F(GuiCanvasTest, HoverLeavesThenEntersAndOnlyModalProfilesTakeTheHit)
{
   // Left and Right lie side by side in a modal dialog of 300 by 200, and Inner lies in Left
   // without a modal profile, so the moves below can cross each kind of border.
   runScript("new TestEventCtrl(Dialog) { profile = ModalProfile; extent = \"300 200\";"
             "  new TestEventCtrl(Left) { profile = ModalProfile; position = \"0 0\"; extent = \"100 100\";"
             "    new TestEventCtrl(Inner) { position = \"10 10\"; extent = \"20 20\"; }; };"
             "  new TestEventCtrl(Right) { profile = ModalProfile; position = \"200 0\"; extent = \"100 100\"; };"
             "};");
   canvas->pushDialog(named("Dialog"));
   // Drops what the controls heard when the dialog was pushed.
   takeLog();
   moveTo(50, 50);
   moveTo(15, 15); // inside Inner, whose profile is not modal: Left keeps the hit
   moveTo(250, 50);
   moveTo(400, 400); // outside the dialog: nothing catches the mouse, so the canvas answers
   // The old control hears its leave before the new one hears its enter, and then the move goes to
   // the new one. There is no first "Left enter", as the cursor starts at (0, 0), which Left
   // covers from the push on. Crossing into Inner changes nothing.
   EXPECT_EQ(takeLog(), (Log{"Left move", "Left move", "Left leave", "Right enter", "Right move", "Right leave"}));
   // Outside every modal control the canvas itself is the mouse control, not null.
   EXPECT_EQ(canvas->getMouseControl(), canvas);
   // A modal dialog swallows a click outside itself.
   EXPECT_TRUE(click());
   // The dialog hears only the press; the release is handled without reaching it.
   EXPECT_EQ(takeLog(), (Log{"Dialog down"}));
}

// A press adds to the count if it follows the last one soon enough, lies near enough and its
// button is armed. Otherwise the count starts again at 1. The steps build on each other, so their
// order matters.
TEST_F(GuiCanvasTest, ClicksAreCountedOnTheVirtualClockWithinTheDoubleClickLimits)
{
   TestEventCtrl* target = make("new TestEventCtrl(Target) { profile = ModalProfile; extent = \"640 480\"; };");
   canvas->setContent(target);
   moveTo(100, 100);
   struct Step
   {
      const char* what;
      // Added to the clock before the click, so it is the time since the previous step. The limits
      // show at 499 ms, which still counts, and 501 ms, which does not.
      U32 advanceMs;
      // Compared with the previous click: from (101, 101) to (102, 100) continues the count, while
      // from x 102 to x 110 starts a new one.
      Point2I moveTo;
      U16 button;
      S32 expected;
   };
   const Step steps[] = {
      {"first", 0, {100, 100}, 0x100, 1},
      {"double", 200, {101, 101}, 0x100, 2},
      {"triple", 499, {102, 100}, 0x100, 3},
      {"after the time", 501, {102, 100}, 0x100, 1},
      {"within again", 100, {102, 100}, 0x100, 2},
      {"moved beyond the distance", 100, {110, 100}, 0x100, 1},
      // The count is shared: right is not armed yet, so it restarts.
      {"right, first time", 100, {110, 100}, 0x101, 1},
      {"left continues", 100, {110, 100}, 0x100, 2},
      {"right is armed now", 100, {110, 100}, 0x101, 3},
      {"a long move disarms every button", 100, {200, 200}, 0x101, 1},
   };
   for (const Step& step : steps)
   {
      host->virtualMs += step.advanceMs;
      moveTo(step.moveTo.x, step.moveTo.y);
      EXPECT_TRUE(click(step.button)) << step.what;
      // The right button's first press gives 1 because it was not armed. The left press after it
      // gives 2 and the next right press 3, as both buttons feed one count.
      EXPECT_EQ(target->lastClickCount, step.expected) << step.what;
   }
}

TEST_F(GuiCanvasTest, MouseInputIsRefusedWhileTheCursorIsOffAndAxesClampToTheCanvas)
{
   TestEventCtrl* target = make("new TestEventCtrl(Target) { profile = ModalProfile; extent = \"640 480\"; };");
   canvas->setContent(target);
   // While the cursor is off, the canvas refuses the press and has no mouse control at all, not
   // even itself.
   canvas->setCursorOn(false);
   EXPECT_FALSE(click());
   EXPECT_EQ(canvas->getMouseControl(), nullptr);
   EXPECT_FALSE(host->cursorVisible);
   canvas->setCursorOn(true);

   // Relative movement is multiplied by the speed: 100 along x moves the cursor 200.
   canvas->setMouseSpeed(2.0f);
   EXPECT_TRUE(axis(0x20B, 100.0f));
   EXPECT_EQ(canvas->getCursorPos(), Point2I(200, 0));
   EXPECT_TRUE(axis(0x20C, -50.0f));
   // -50 times 2 would be y = -100.
   EXPECT_EQ(canvas->getCursorPos(), Point2I(200, 0)) << "clamped at 0";
   EXPECT_TRUE(axis(0x20B, 1000.0f));
   // 200 + 2000 is cut to the last column, which is 639 in a width of 640.
   EXPECT_EQ(canvas->getCursorPos(), Point2I(639, 0));

   // While a journal plays, the system cursor follows.
   host->journalPlaying = true;
   axis(0x20C, 10.0f);
   ASSERT_FALSE(host->cursorWarps.empty());
   // 10 times 2 is y = 20, and the host is told to put the system cursor there.
   EXPECT_EQ(host->cursorWarps.back(), Point2I(639, 20));

   // Absolute moves may leave the window unless the preference says false.
   canvas->setMouseSpeed(1.0f);
   Con::setVariable("$pref::Gui::noClampZemoraCursorToWindow", "");
   moveTo(700, -5);
   EXPECT_EQ(canvas->getCursorPos(), Point2I(700, -5));
   Con::setVariable("$pref::Gui::noClampZemoraCursorToWindow", "0");
   moveTo(700, -5);
   // The same move as before, now cut to the canvas: 700 becomes 639 and -5 becomes 0.
   EXPECT_EQ(canvas->getCursorPos(), Point2I(639, 0));
   // A console variable outlives the fixture, so it is reset for the tests that follow.
   Con::setVariable("$pref::Gui::noClampZemoraCursorToWindow", "");
}

TEST_F(GuiCanvasTest, TheWheelReachesTheControlAndStaysUnhandled)
{
   TestEventCtrl* target = make("new TestEventCtrl(Target) { profile = ModalProfile; extent = \"640 480\"; };");
   canvas->setContent(target);
   takeLog();
   // A positive wheel value means up, and the control under the cursor hears it although the
   // canvas answers false.
   EXPECT_FALSE(axis(0x20D, 120.0f));
   EXPECT_EQ(takeLog(), (Log{"Target wheelUp"}));
}

// While a control holds the lock it gets every move, wherever the cursor is. Enter and leave then
// tell it whether the cursor is over it, and the controls that are really under the cursor hear
// nothing until the unlock.
TEST_F(GuiCanvasTest, UnderAMouseLockOnlyTheLockedControlHearsEnterAndLeave)
{
   runScript("new TestEventCtrl(Dialog) { extent = \"640 480\";"
             "  new TestEventCtrl(Button) { profile = ModalProfile; position = \"0 0\"; extent = \"100 100\"; };"
             "  new TestEventCtrl(Other) { profile = ModalProfile; position = \"200 0\"; extent = \"100 100\"; };"
             "};");
   canvas->pushDialog(named("Dialog"));
   moveTo(50, 50);
   takeLog();
   named("Button")->mouseLock();
   named("Other")->mouseLock(); // a second lock is ignored
   EXPECT_EQ(canvas->getMouseLockedControl(), named("Button"));
   moveTo(250, 50);
   moveTo(260, 50);
   moveTo(50, 50);
   // Leaving for (250, 50) gives a leave and still a move, (260, 50) gives a move, and coming back
   // gives enter and move. Other is silent, though the cursor was over it twice.
   EXPECT_EQ(takeLog(), (Log{"Button leave", "Button move", "Button move", "Button enter", "Button move"}));
   moveTo(250, 50);
   // The log is emptied with the cursor over Other and Button already told of the leave, so the
   // unlock below is seen alone.
   takeLog();
   named("Button")->mouseUnlock();
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
   // The unlock looks at once for the control under the cursor: Other gets its enter without any
   // further mouse move, and Button gets no second leave.
   EXPECT_EQ(takeLog(), (Log{"Other enter"}));
   EXPECT_EQ(canvas->getMouseControl(), named("Other"));
}

// Covers the pointers the canvas keeps to controls: the mouse control, the first responder and the
// lock holder. Deleting a control must clear each of them, even from inside the very handler the
// canvas is calling.
TEST_F(GuiCanvasTest, AHandlerThatDeletesItsDialogLeavesTheCanvasSafe)
{
   runScript("new TestEventCtrl(Dialog) { profile = ModalProfile; extent = \"640 480\";"
             "  new TestEventCtrl(Close) { profile = TabProfile; position = \"10 10\"; extent = \"50 20\"; };"
             "};");
   // Valid only until the click below, which deletes the control along with its dialog.
   TestEventCtrl* close = named("Close");
   close->setActive(true);
   canvas->pushDialog(named("Dialog"));
   moveTo(20, 20);
   // Makes the control first responder as well as mouse control, so the deletion has to clear both
   // pointers.
   close->setFirstResponder();
   ASSERT_EQ(canvas->getFirstResponder(), close);
   // Deleting the dialog takes its child, the control whose handler is running, with it.
   close->onDown = [] { runScript("Dialog.delete();"); };
   // The press deletes the control, and the release that follows finds nobody and still counts as
   // handled.
   EXPECT_TRUE(click());
   EXPECT_FALSE(scriptObject("Dialog"));
   EXPECT_EQ(canvas->getMouseControl(), nullptr);
   EXPECT_EQ(canvas->getFirstResponder(), nullptr);
   // Everything afterwards runs on what is left.
   moveTo(30, 30);
   // Tab with no first responder and no tab stop left to find, so nobody handles it.
   EXPECT_FALSE(key(SI_MAKE, 2));
   canvas->renderFrame(false, true);

   // The same with the lock held: the locked control deletes its own dialog.
   runScript("new TestEventCtrl(Dialog2) { profile = ModalProfile; extent = \"640 480\";"
             "  new TestEventCtrl(Close2) { profile = ModalProfile; extent = \"50 20\"; };"
             "};");
   canvas->pushDialog(named("Dialog2"));
   // The cursor is still at (30, 30), below the control's 20 pixels of height. The press reaches
   // it only because of the lock.
   named("Close2")->mouseLock();
   named("Close2")->onDown = [] { runScript("Dialog2.delete();"); };
   EXPECT_TRUE(click());
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
   // Hover has to be worked out again from the remaining controls after the lock holder vanished.
   moveTo(5, 5);
}

// ---- keys, focus and accelerators ------------------------------------------------------------------

TEST_F(GuiCanvasTest, KeysGoToTheFirstResponderThenTabThenTheAccelerators)
{
   runScript("new TestEventCtrl(Form) { extent = \"640 480\";"
             "  new TestEventCtrl(One) { profile = TabProfile; };"
             "  new TestEventCtrl(Two) { profile = TabProfile; };"
             "  new TestEventCtrl(Three) { profile = TabProfile; };"
             "};");
   // The three are made active so that they can take the focus and answer accelerators.
   for (const char* name : {"One", "Two", "Three"})
      named(name)->setActive(true);
   canvas->setContent(named("Form"));
   // The content is asked for its first tab stop before it wakes, so nothing has the focus yet;
   // the first Tab finds it.
   EXPECT_EQ(canvas->getFirstResponder(), nullptr);
   EXPECT_TRUE(key(SI_MAKE, 2));
   EXPECT_EQ(canvas->getFirstResponder(), named("One"));
   // Drops what was heard on waking and on the first Tab.
   takeLog();

   struct Step
   {
      const char* what;
      U8 action;
      U16 key;
      U8 modifier;
      bool handled;
      // The control that must have the focus after the step.
      const char* focus;
      // Everything the controls heard during the step, in order: the first responder hears a key
      // before the canvas tries Tab or an accelerator.
      Log heard;
   };
   // The first number is handed back to the control when its accelerator fires: Three hears "acc
   // 7". SI_CTRL stands for either control key, as SI_SHIFT does for shift.
   canvas->addAccelerator(named("Three"), 7, 2, SI_CTRL);   // "ctrl tab"
   canvas->addAccelerator(named("Two"), 0, 30, SI_SHIFT);   // "shift a"
   // The steps run on one focus chain. Tab moves from One to Two and Shift+Tab moves back, and the
   // steps after that leave the focus on One. Ctrl+Tab is not taken as a Tab, so it reaches
   // Three's accelerator. A release goes to the control whose press fired, as accUp. Key 40
   // belongs to nobody: its press is unhandled but its repeat counts as handled.
   const Step steps[] = {
      {"Tab", SI_MAKE, 2, 0, true, "Two", {"One key 2", "One lose"}},
      {"Shift+Tab", SI_MAKE, 2, SI_LSHIFT, true, "One", {"Two key 2", "Two lose", "Two lose"}},
      {"Ctrl+Tab reaches the accelerator", SI_MAKE, 2, SI_LCTRL, true, "One", {"One key 2", "Three acc 7"}},
      {"right shift matches shift", SI_MAKE, 30, SI_RSHIFT, true, "One", {"One key 30", "Two acc 0"}},
      {"its release", SI_BREAK, 30, SI_RSHIFT, true, "One", {"One keyUp", "Two accUp 0"}},
      {"a repeat with no target is handled", SI_REPEAT, 40, 0, true, "One", {"One key 40"}},
      {"an unknown key", SI_MAKE, 40, 0, false, "One", {"One key 40"}},
   };
   for (const Step& step : steps)
   {
      EXPECT_EQ(key(step.action, step.key, step.modifier), step.handled) << step.what;
      EXPECT_EQ(canvas->getFirstResponder(), named(step.focus)) << step.what;
      EXPECT_EQ(takeLog(), step.heard) << step.what;
   }
   // The canvas remembers the last event, here the unknown key of the final step, even though
   // nobody handled it.
   EXPECT_EQ(canvas->getLastEvent().keyCode, 40);

   // A first responder that takes the key stops it there.
   named("One")->takesKeys = true;
   EXPECT_TRUE(key(SI_MAKE, 2));
   // Tab would have moved on to Two; because One took the key, the focus stays.
   EXPECT_EQ(canvas->getFirstResponder(), named("One"));

   // With nobody to focus, a repeat is still handled.
   canvas->setFirstResponderControl(nullptr);
   EXPECT_TRUE(key(SI_REPEAT, 50));
}

TEST_F(GuiCanvasTest, AcceleratorTextsAreReadTheWayInputBindingsNameKeys)
{
   // "ctrl o" is the binding vocabulary's key o (code 47) with either control key; a text that
   // names no key registers nothing.
   runScript("new TestEventCtrl(Form) { extent = \"640 480\";"
             "  new TestEventCtrl(FileOpener) { accelerator = \"ctrl o\"; };"
             "  new TestEventCtrl(Broken) { accelerator = \"ctrl nosuchkey\"; };"
             "};");
   // The accelerator texts take effect once their controls are part of the canvas; nothing is
   // registered by hand here.
   canvas->setContent(named("Form"));
   takeLog();
   EXPECT_TRUE(key(SI_MAKE, 47, SI_RCTRL));
   EXPECT_EQ(takeLog(), (std::vector<std::string>{"FileOpener acc 0"}));
   EXPECT_FALSE(key(SI_MAKE, 47, 0)) << "without control it is no accelerator";
   takeLog();
   // Started at 1 so that the values are not zero by chance before the calls.
   U32 keyCode = 1, modifier = 1;
   EXPECT_FALSE(parseAcceleratorText("ctrl nosuchkey", keyCode, modifier));
   EXPECT_FALSE(parseAcceleratorText("", keyCode, modifier));
   EXPECT_TRUE(parseAcceleratorText("shift escape", keyCode, modifier));
   // A text says only "shift", so the result is the mask for both shift keys, not one of them.
   EXPECT_EQ(modifier, U32(SI_SHIFT));
}

// The focus is kept as a chain: each parent remembers its own first responder and the canvas has
// one for the whole screen. The test looks at the form's link and the canvas's separately.
TEST_F(GuiCanvasTest, FocusNeedsKeyFocusAtEveryLevelButAlwaysReachesTheCanvas)
{
   runScript("new GuiControlProfile(NoFocusProfile) { tab = true; };"
             "new TestEventCtrl(Form) { extent = \"640 480\";"
             "  new TestEventCtrl(Focusable) { profile = TabProfile; };"
             "  new TestEventCtrl(Plain) { profile = NoFocusProfile; };"
             "};");
   canvas->setContent(named("Form"));
   TestEventCtrl* form = named("Form");
   // The form already remembers its first tab stop from setContent, before anything was given the
   // focus explicitly.
   EXPECT_EQ(form->getFirstResponder(), named("Focusable"));
   named("Focusable")->setFirstResponder();
   EXPECT_TRUE(named("Focusable")->isFirstResponder());
   takeLog();

   // Lacking canKeyFocus: stored nowhere, yet the canvas hears of it (and drops the old one).
   form->setFirstResponderControl(named("Plain"));
   EXPECT_EQ(form->getFirstResponder(), named("Focusable"));
   EXPECT_EQ(canvas->getFirstResponder(), named("Focusable"));
   named("Plain")->setFirstResponder();
   // Plain is a tab stop but its profile does not allow key focus, so the request changes nothing.
   EXPECT_EQ(canvas->getFirstResponder(), named("Focusable"));

   // A hidden control cannot take focus; hiding the parent clears the chain below it.
   named("Focusable")->setVisible(false);
   named("Focusable")->setFirstResponder();
   form->setVisible(false);
   // The form forgets the child it remembered when it is hidden, so showing it again would not
   // bring back the old focus by itself.
   EXPECT_EQ(form->getFirstResponder(), nullptr);
   // TearDown deletes just the three profiles SetUp made, so a test removes its own.
   runScript("NoFocusProfile.delete();");
}

// ---- the render pass -----------------------------------------------------------------------------------

TEST_F(GuiCanvasTest, UpdateRegionsUnionAndRollOver)
{
   // The canvas keeps the update rectangles of several frames. mergeUpdateRegions returns their
   // union and rolls over to an empty current one, so a region stays part of the union for more
   // than one merge.
   canvas->clearUpdateRegions();
   canvas->addDirtyRect(RectI(10, 10, 5, 5));
   RectI merged;
   canvas->mergeUpdateRegions(merged);
   // A small dirty rectangle was added, yet the union is the whole canvas: after a clear,
   // everything is due to be redrawn.
   EXPECT_EQ(merged, RectI(0, 0, 640, 480));
   // The current one is empty now; a dirty rectangle takes its place, then unions.
   canvas->addDirtyRect(RectI(10, 10, 5, 5));
   EXPECT_EQ(canvas->getCurrentUpdateRect(), RectI(10, 10, 5, 5));
   canvas->addDirtyRect(RectI(30, 2, 5, 5));
   // The smallest rectangle around both: x runs from 10 to 35 and y from 2 to 15, which gives a
   // size of 25 by 13.
   EXPECT_EQ(canvas->getCurrentUpdateRect(), RectI(10, 2, 25, 13));
   canvas->mergeUpdateRegions(merged);
   canvas->mergeUpdateRegions(merged);
   // Zero-sized rectangles take part: the union reaches back to (0, 0).
   canvas->mergeUpdateRegions(merged);
   // Only the rectangle that ends at (35, 15) is left of the real ones, and the empty rectangles
   // at (0, 0) stretch the union back to the corner.
   EXPECT_EQ(merged, RectI(0, 0, 35, 15));

   // A control marks its own rectangle, in canvas coordinates.
   runScript("new TestEventCtrl(Outer) { position = \"100 50\"; extent = \"300 200\";"
             "  new TestEventCtrl(Inner) { position = \"10 20\"; extent = \"30 40\"; }; };");
   canvas->pushDialog(named("Outer"));
   // Three merges roll out whatever pushing the dialog marked, so the current rectangle is empty
   // before setDirty.
   canvas->mergeUpdateRegions(merged);
   canvas->mergeUpdateRegions(merged);
   canvas->mergeUpdateRegions(merged);
   named("Inner")->setDirty();
   // The parent's (100, 50) plus the control's own (10, 20).
   EXPECT_EQ(canvas->getCurrentUpdateRect(), RectI(110, 70, 30, 40));
   // And knows whether the cursor is over it.
   canvas->setCursorPos(Point2I(110, 70));
   EXPECT_TRUE(named("Inner")->cursorInControl());
   canvas->setCursorPos(Point2I(140, 70));
   // x = 140 is 110 + 30, the first column outside: the left and top edges belong to the control,
   // the right edge does not.
   EXPECT_FALSE(named("Inner")->cursorInControl());
}

TEST_F(GuiCanvasTest, FramesPreRenderEveryAwakeControlAndDrawNothingWithoutAWindow)
{
   runScript("new TestEventCtrl(Parent) { new TestEventCtrl(Child); };");
   canvas->setContent(named("Parent"));
   GLRecorder gl;
   takeLog();

   // With the first argument true, the frame stops after the pre-render calls: nothing is drawn,
   // finished or swapped.
   canvas->renderFrame(true, true);
   // Children come before their parent, so a parent can rely on what its children settled.
   EXPECT_EQ(takeLog(), (Log{"Child preRender", "Parent preRender"}));
   EXPECT_EQ(host->swaps, 0);
   EXPECT_EQ(gl.count("glRecti"), 0u);
   EXPECT_EQ(gl.count("glFinish"), 0u);

   canvas->renderFrame(false, true);
   EXPECT_EQ(host->swaps, 1);
   EXPECT_EQ(gl.count("glFinish"), 1u);

   // Drawing goes straight to the front buffer here, so the frame selects GL_FRONT and the swap
   // count stays at 1.
   canvas->setRenderFront(true);
   gl.clear();
   canvas->renderFrame(false, true);
   EXPECT_EQ(host->swaps, 1) << "no swap while drawing into the front buffer";
   ASSERT_FALSE(gl.callsNamed("glDrawBuffer").empty());
   EXPECT_EQ(gl.callsNamed("glDrawBuffer")[0].arg(0), GL_FRONT);
   canvas->setRenderFront(false);

   // A window without width ends the frame before the pre-render calls, not merely before drawing.
   host->windowSize.set(0, 480);
   takeLog();
   gl.clear();
   canvas->renderFrame(false, true);
   EXPECT_TRUE(takeLog().empty());
   EXPECT_EQ(host->swaps, 1);
   EXPECT_EQ(gl.count("glFinish"), 0u);

   // repaint draws only a ready, not minimised window.
   host->windowSize.set(800, 600);
   host->windowMinimized = true;
   canvas->repaint();
   EXPECT_EQ(host->swaps, 1);
   host->windowMinimized = false;
   canvas->repaint();
   // The counter runs on through the test: one swap from the first full frame and one from this
   // repaint.
   EXPECT_EQ(host->swaps, 2);
   // The frame takes the new window size of 800 by 600 and fits the content to it before drawing.
   EXPECT_EQ(named("Parent")->getExtent(), Point2I(800, 600)) << "children fit the window";
}

// The marker appears when the cursor is both switched on and shown. The soft cursor flag makes no
// difference while no cursor object is set.
TEST_F(GuiCanvasTest, WithoutACursorObjectARedSquareMarksTheCursor)
{
   GLRecorder gl;
   struct Case
   {
      bool cursorOn, showCursor, softCursor;
      bool square;
   };
   const Case cases[] = {
      {true, true, false, true},
      {true, true, true, true},
      {false, true, false, false},
      {true, false, false, false},
   };
   canvas->setCursorPos(Point2I(30, 40));
   for (const Case& c : cases)
   {
      canvas->setCursorOn(c.cursorOn);
      canvas->setShowCursor(c.showCursor);
      GuiCanvas::setSoftCursor(c.softCursor);
      gl.clear();
      canvas->renderFrame(false, true);
      // Nothing else on this empty canvas fills a rectangle, so the list holds the marker or
      // nothing.
      const std::vector<DrawOp> fills = decodeDrawing(gl, {DrawOp::Fill});
      if (c.square)
      {
         ASSERT_EQ(fills.size(), 1u);
         EXPECT_EQ(fills[0], DrawOp::fill(RectI(30, 40, 2, 2), ColorI(255, 0, 0, 255)));
      }
      else
         EXPECT_TRUE(fills.empty());
   }
   // The flag is static and would carry over into the canvases of later tests.
   GuiCanvas::setSoftCursor(false);
}

// The window below the GUI reaches the canvas only through the hooks the GUI sets at start-up.
TEST_F(GuiCanvasTest, TheWindowAsksAboutTheSoftCursorAndRedrawsThroughItsHooks)
{
   GLRecorder gl;
   canvas->setCursorPos(Point2I(30, 40));
   canvas->setCursorOn(true);
   canvas->setShowCursor(true);
   GuiCanvas::setSoftCursor(true);
   EXPECT_TRUE(WindowHooks::drawsSoftCursor());
   // Draws a whole frame at once, without waiting for the main loop; the marker in the recorded
   // calls proves it.
   WindowHooks::renderCanvasNow();
   EXPECT_EQ(decodeDrawing(gl, {DrawOp::Fill}),
             (std::vector<DrawOp>{DrawOp::fill(RectI(30, 40, 2, 2), ColorI(255, 0, 0, 255))}));

   GuiCanvas::setSoftCursor(false);
   EXPECT_FALSE(WindowHooks::drawsSoftCursor());

   // Without a canvas there is no cursor of the GUI's and nothing to draw.
   GuiCanvas::setSoftCursor(true);
   // Only the global pointer is cleared. The canvas object lives on, so both hooks must check that
   // pointer and not the flag alone.
   GuiCanvas::setCanvas(nullptr);
   gl.clear();
   EXPECT_FALSE(WindowHooks::drawsSoftCursor());
   WindowHooks::renderCanvasNow();
   EXPECT_TRUE(gl.calls().empty());
   GuiCanvas::setSoftCursor(false);
   // Needed for TearDown, which finds the canvas to delete through this pointer.
   GuiCanvas::setCanvas(canvas);
}

// A moving cursor makes two places dirty, the one it left and the one it reached. The frame adds
// both rectangles to the update region, and the union shows them.
TEST_F(GuiCanvasTest, TheCursorsRectanglesJoinTheUpdateRegion)
{
   runScript("new GuiCursor(EdgeCursor) { hotSpot = \"1 1\"; };");
   canvas->setCursor(dynamic_cast<GuiCursor*>(scriptObject("EdgeCursor")));
   GLRecorder gl;
   // At the corner the cursor's rectangle, grown by 2 on each side, reaches past the canvas, so
   // the union the frame rolled over shows it.
   canvas->setCursorPos(Point2I(639, 479));
   canvas->renderFrame(false, true);
   RectI merged;
   canvas->mergeUpdateRegions(merged);
   // Worked out: the left edge is 639 - 1 - 2 = 636 and the width 1 + 4 = 5, so the rectangle ends
   // at 641. In y it starts at 476 and ends at 481.
   EXPECT_EQ(merged, RectI(0, 0, 641, 481)) << "(639 - 1 - 2, 479 - 1 - 2) and 1 + 4 on each side";

   // The next frame adds the last frame's cursor rectangle although the cursor moved away.
   canvas->setCursorPos(Point2I(10, 10));
   canvas->renderFrame(false, true);
   canvas->mergeUpdateRegions(merged);
   // The union still reaches the old corner after two merges, because the second frame added the
   // rectangle of the first cursor position to its own region.
   canvas->mergeUpdateRegions(merged);
   EXPECT_EQ(merged, RectI(0, 0, 641, 481));
   runScript("EdgeCursor.delete();");
   // Deleting the cursor object clears the canvas's pointer to it, so the next frame can run
   // without a cursor.
   EXPECT_EQ(canvas->getDefaultCursor(), nullptr);
   canvas->renderFrame(false, true);
}

// The hover time runs on the host's real clock and starts with the first frame that sees the
// cursor over the control, not with the move. Moves within the control do not restart it.
TEST_F(GuiCanvasTest, TooltipsWaitForTheHoverTimeAndStayWhereTheyFirstAppeared)
{
   runScript("new GuiControlProfile(TipProfile) { modal = true; fontType = \"DejaVu Sans\"; fontSize = 12; };"
             "new TestEventCtrl(Dialog) { extent = \"640 480\";"
             "  new TestEventCtrl(First) { profile = TipProfile; extent = \"100 100\"; tooltip = \"first\"; hovertime = 1000; };"
             "  new TestEventCtrl(Second) { profile = TipProfile; position = \"200 0\"; extent = \"100 100\";"
             "    tooltip = \"second\"; hovertime = 1000; };"
             "};");
   canvas->pushDialog(named("Dialog"));
   GLRecorder gl;
   // Reads the tooltip out of the recorded drawing. The dialog and its controls are at least 100
   // high and a tooltip of one line is lower, so the height tells their clips apart.
   auto tipBoxes = [&] {
      // The tooltip box sets its own clip: the clip rectangles that are not the whole screen.
      std::vector<RectI> boxes;
      for (const DrawOp& op : decodeDrawing(gl, {DrawOp::Clip}))
         if (op.rect.extent.y < 100)
            boxes.push_back(op.rect);
      return boxes;
   };

   moveTo(10, 10);
   canvas->renderFrame(false, true); // the hover timer starts here
   // One millisecond short of First's hover time, counted from the frame above.
   host->realMs += 999;
   moveTo(20, 20);
   gl.clear();
   canvas->renderFrame(false, true);
   EXPECT_TRUE(tipBoxes().empty()) << "999 ms is not enough";

   host->realMs += 1;
   moveTo(30, 30);
   gl.clear();
   canvas->renderFrame(false, true);
   const std::vector<RectI> shown = tipBoxes();
   ASSERT_EQ(shown.size(), 1u);
   // y is 30 + 22 = 52. The position comes from the frame that shows the tooltip, not from where
   // the hover began.
   EXPECT_EQ(shown[0].point, Point2I(30, 52)) << "at this frame's cursor point, 22 below";

   moveTo(60, 40);
   gl.clear();
   canvas->renderFrame(false, true);
   ASSERT_EQ(tipBoxes().size(), 1u);
   // The cursor is now at (60, 40), so a tooltip that followed it would be at (60, 62).
   EXPECT_EQ(tipBoxes()[0].point, Point2I(30, 52)) << "stays while the mouse moves within";

   // Straight on to the next control: its tooltip shows at once.
   host->realMs += 300;
   moveTo(210, 10);
   // The first frame over Second only notes the new control; the tooltip is due on the next one.
   // The 300 ms passed are well within Second's own hover time.
   canvas->renderFrame(false, true);
   host->realMs += 16;
   gl.clear();
   canvas->renderFrame(false, true);
   ASSERT_EQ(tipBoxes().size(), 1u);
   // A new tooltip takes a new position: 10 + 22 = 32.
   EXPECT_EQ(tipBoxes()[0].point, Point2I(210, 32));
   // The dialog goes first, since its controls use the profile.
   runScript("Dialog.delete(); TipProfile.delete();");
}

TEST_F(GuiCanvasTest, TooltipBoxesMoveInsideTheScreen)
{
   runScript("new GuiControlProfile(TipProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; };"
             "new TestEventCtrl(Tipped) { profile = TipProfile; tooltip = \"some words\"; };");
   TestEventCtrl* tipped = named("Tipped");
   canvas->pushDialog(tipped);
   ASSERT_TRUE(tipped->getControlProfile()->mFont);
   GFont* font = tipped->getControlProfile()->mFont;
   // The expected boxes are built from the measured text, so the test does not depend on the exact
   // size of the font.
   const S32 t = S32(font->getStrWidth("some words")), f = S32(font->getHeight());
   GLRecorder gl;
   struct Case
   {
      Point2I cursor;
      Point2I corner;
   };
   // The box is t + 8 wide and f + 4 high, and normally starts 22 below the cursor. At x = 630 it
   // is moved left to end at 635, which leaves 5 pixels to the edge. At y = 470 it would start at
   // 492, below the screen, so it goes above the cursor and ends at 465.
   const Case cases[] = {
      {{100, 100}, {100, 122}},
      {{630, 100}, {640 - t - 13, 122}},
      {{100, 470}, {100, 470 - f - 9}},
   };
   for (const Case& c : cases)
   {
      gl.clear();
      // Called directly, without the hover time; the answer tells whether something was drawn.
      EXPECT_TRUE(tipped->renderTooltip(c.cursor));
      const std::vector<DrawOp> clips = decodeDrawing(gl, {DrawOp::Clip});
      ASSERT_FALSE(clips.empty());
      EXPECT_EQ(clips[0].rect, RectI(c.corner, Point2I(t + 8, f + 4)));
   }
   // A control without a tooltip profile takes its own profile as one.
   EXPECT_EQ(runScript("return Tipped.tooltipprofile;"), "TipProfile");
   // No text: nothing drawn.
   runScript("Tipped.tooltip = \"\";");
   // An empty text makes it return false even with a usable profile.
   EXPECT_FALSE(tipped->renderTooltip(Point2I(0, 0)));
   runScript("Tipped.delete(); TipProfile.delete();");
}

// ---- the script interface ----------------------------------------------------------------------------

TEST(GuiCanvasScript, CreateCanvasOpensTheWindowOnceAndOnlyWithADisplay)
{
   // This test has no fixture: createCanvas itself must make the canvas, so none may exist
   // beforehand.
   startSimForTests();
   FakeGuiHost host;
   host.displayAvailable = false;
   EXPECT_EQ(runScript("return createCanvas(\"Game\", 320, 200);"), "0");
   // A refused creation leaves neither the global pointer nor the script name "Canvas" behind.
   EXPECT_EQ(GuiCanvas::getCanvas(), nullptr);
   EXPECT_EQ(scriptObject("Canvas"), nullptr);

   host.displayAvailable = true;
   EXPECT_EQ(runScript("return createCanvas(\"Game\");"), "1");
   EXPECT_EQ(host.windowCreatedAt, Point2I(800, 600)) << "the default size";
   EXPECT_EQ(host.windowTitle, "Game");
   ASSERT_NE(GuiCanvas::getCanvas(), nullptr);
   EXPECT_EQ(scriptObject("Canvas"), GuiCanvas::getCanvas());
   // The window is 800 by 600 already, but the canvas takes over its size only when a frame is
   // drawn.
   EXPECT_EQ(GuiCanvas::getCanvas()->getExtent(), Point2I(640, 480)) << "until the first frame fits it";

   // A second canvas is refused (the assertion takes its default answer here).
   EXPECT_EQ(runScript("return createCanvas(\"Again\", 320, 200);"), "0");
   // The refusal comes before the host is asked, so no second window is opened.
   EXPECT_EQ(host.windowsCreated, 1);

   runScript("setCanvasTitle(\"Renamed\");");
   EXPECT_EQ(host.windowTitle, "Renamed");
   runScript("Canvas.delete();");
   // Deleting the script object clears the global pointer, and that is what lets the next
   // createCanvas succeed.
   EXPECT_EQ(GuiCanvas::getCanvas(), nullptr);

   EXPECT_EQ(runScript("return createCanvas(\"Sized\", 320, 200);"), "1");
   EXPECT_EQ(host.windowCreatedAt, Point2I(320, 200));
   runScript("Canvas.delete();");
}

TEST_F(GuiCanvasTest, ScriptMethodsActOnTheCanvasAndRefuseWhatIsNoControl)
{
   // The fixture's canvas is made in C++ and has no name, so it gets the one the scripts below
   // use.
   canvas->assignName("Canvas");
   // With nothing there, getContent answers -1 and getMouseControl answers 0, so a script must
   // test the two differently.
   EXPECT_EQ(runScript("return Canvas.getContent();"), "-1");
   EXPECT_EQ(runScript("return Canvas.getMouseControl();"), "0");

   // Collects the console output from here on, so the warnings of the next calls can be checked by
   // their text.
   ConsoleCapture capture;
   runScript("Canvas.setContent(NoSuchThing); Canvas.pushDialog(NoSuchThing, 2); Canvas.popDialog(GuiDefaultProfile);");
   EXPECT_TRUE(capture.contains("setContent(): Invalid control: NoSuchThing"));
   EXPECT_TRUE(capture.contains("pushDialog(): Invalid control: NoSuchThing"));
   // GuiDefaultProfile exists but is no control, and it is refused the same way as a name that
   // does not exist.
   EXPECT_TRUE(capture.contains("popDialog(): Invalid control: GuiDefaultProfile"));
   runScript("Canvas.setCursor(GuiDefaultProfile);");
   EXPECT_TRUE(capture.contains("GuiDefaultProfile is not a valid cursor."));
   EXPECT_EQ(canvas->size(), 0u);
   // The canvas cannot hold itself, and odd arguments change nothing harmful.
   runScript("Canvas.pushDialog(Canvas, \"many\"); Canvas.setContent(Canvas); Canvas.popLayer(-7);"
             "Canvas.setCursorPos(\"not a point\"); Canvas.setDoubleClickMoveBuffer(\"x\", \"y\");");
   EXPECT_EQ(canvas->size(), 0u);
   EXPECT_EQ(canvas->getGroup() != canvas, true);
   // The text that is no point leaves the cursor at the origin.
   EXPECT_EQ(runScript("return Canvas.getCursorPos();"), "0 0");

   runScript("new TestEventCtrl(Content); new TestEventCtrl(Dialog); Canvas.setContent(Content);"
             "Canvas.pushDialog(Dialog, 3);");
   EXPECT_EQ(runScript("return Canvas.getContent() == Content.getId();"), "1");
   // The second argument of pushDialog is the layer.
   EXPECT_EQ(named("Dialog")->getLayer(), 3);
   runScript("Canvas.popLayer(3);");
   EXPECT_EQ(canvas->size(), 1u);
   runScript("Canvas.pushDialog(Dialog); Canvas.popDialog();");
   EXPECT_EQ(canvas->size(), 1u) << "without a control the top dialog of layer 0 goes";
   runScript("Canvas.setContent(\"\");");
   EXPECT_EQ(canvas->getContent(), named("Content")) << "an empty name does nothing";

   runScript("Canvas.setCursorPos(\"12 34\");");
   // The position may be given as one text, "12 34", or as two arguments as below.
   EXPECT_EQ(runScript("return Canvas.getCursorPos();"), "12 34");
   runScript("Canvas.setCursorPos(56, 78);");
   EXPECT_EQ(runScript("return Canvas.getCursorPos();"), "56 78");
   // Setting the position from script moves the system cursor too, not just the canvas's own
   // record of it.
   EXPECT_EQ(host->cursorWarps.back(), Point2I(56, 78));

   runScript("Canvas.hideCursor();");
   EXPECT_FALSE(canvas->isCursorShown());
   // Hiding from script reaches the host at once, without waiting for a frame.
   EXPECT_FALSE(host->cursorVisible);
   runScript("Canvas.showCursor(); Canvas.cursorOff();");
   EXPECT_EQ(runScript("return Canvas.isCursorOn();"), "0");
   runScript("Canvas.cursorOn(); Canvas.useSoftCursor(true);");
   EXPECT_TRUE(GuiCanvas::isSoftCursorOn());
   runScript("Canvas.useSoftCursor(false);");

   // The double-click limits take effect on the next clicks.
   runScript("Canvas.setDoubleClickDelay(100); Canvas.setDoubleClickMoveBuffer(\"1.9\", 0);");
   // Its profile becomes modal next, because the canvas gives presses only to controls that catch
   // the mouse.
   TestEventCtrl* content = named("Content");
   runScript("Content.profile = ModalProfile;");
   moveTo(10, 10);
   // Sets the time and place the next click is compared with; its own count is not checked.
   click();
   host->virtualMs += 150;
   click();
   EXPECT_EQ(content->lastClickCount, 1) << "150 ms is past the 100 ms delay";
   // 50 ms after the last click, which restarted the count, and one pixel to the right: both
   // limits hold, so the count goes to 2.
   host->virtualMs += 50;
   moveTo(11, 10);
   click();
   EXPECT_EQ(content->lastClickCount, 2) << "one pixel is within a buffer of 1";
   host->virtualMs += 50;
   // One pixel down exceeds the limit of 0 on y, although the time would still allow a third
   // click. Each axis has its own limit.
   moveTo(11, 11);
   click();
   EXPECT_EQ(content->lastClickCount, 1) << "the buffer of 0 on y";
}

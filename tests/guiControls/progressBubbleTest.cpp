// The progress bar's value, its bound variable and its drawing; the bubble label's bubble opened at
// a click, closed by the next one, and closed when the label goes while it is open, its three
// controls deleted once the dispatch has returned.

#include "gui/controls/guiBubbleTextCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiProgressCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "sim/simManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Calls the handlers of the progress bar and the bubble label directly and checks the results
// through script and the C++ accessors. The fixture registers a canvas and makes it the global
// one, and it creates profiles under the names the bubble's controls are expected to use. Closing
// a bubble has two steps, which the tests keep apart: its controls leave the canvas at once, and
// they are deleted when the simulation's events run.
class ProgressBubbleTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; fillColor = \"0 200 0\";"
                "   border = 1; borderColor = \"200 0 0\"; };"
                "new GuiControlProfile(GuiModelessDialogProfile) { modal = false; };"
                "new GuiControlProfile(GuiBubblePopupProfile) { opaque = true; };"
                "new GuiControlProfile(GuiBubbleTextProfile) { fontType = \"DejaVu Sans Mono\"; fontSize = 12; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }
   /// Runs the simulation's due events (deferred deletions among them).
   static void runEvents() { Sim::advanceTime(0); }
   // Asks by id, since a pointer could not be used once the control is deleted.
   bool exists(SimObjectId id) { return runScript("return isObject(" + std::to_string(id) + ");") == "1"; }

   GuiCanvas* canvas = nullptr;
};

TEST_F(ProgressBubbleTest, TheBarKeepsItsValueWithinZeroAndOne)
{
   runScript("new GuiProgressCtrl(Bar) { profile = P0; extent = \"200 20\"; };");
   struct
   {
      const char* set;
      const char* get;
   } cases[] = {{"1.5", "1"}, {"-2", "0"}, {"0.25", "0.25"}, {"\"\"", "0"}, {"\"nan\"", "0"}, {"\"abc\"", "0"}};
   // 1.5 and -2 end at the nearer limit, and text that is no usable number gives 0. The empty
   // string follows 0.25, so its 0 shows that the old value was replaced and not kept.
   for (const auto& c : cases)
   {
      runScript(std::string("Bar.setValue(") + c.set + ");");
      EXPECT_EQ(runScript("return Bar.getValue();"), c.get) << c.set;
   }
}

TEST_F(ProgressBubbleTest, TheBarFollowsItsVariableAndDrawsTheTextOverIt)
{
   // A bar's text goes to its variable as any text control's does: the bound bar shows none.
   runScript("new GuiControl(Page) { extent = \"640 480\"; new GuiProgressCtrl(Bar) { profile = P0; position = \"10 10\";"
             "   extent = \"200 20\"; variable = \"$T::progress\"; }; };");
   canvas->setContent(control("Page"));
   runScript("$T::progress = 0.25;");
   GuiProgressCtrl* bar = control<GuiProgressCtrl>("Bar");
   // No frame runs in this test, so the pre-render step in which the bar picks up its variable is
   // called by hand.
   bar->onPreRender();
   EXPECT_EQ(runScript("return Bar.getValue();"), "0.25");
   runScript("$T::progress = 7;");
   bar->onPreRender();
   EXPECT_EQ(runScript("return Bar.getValue();"), "1");
   runScript("$T::progress = 0.5;");
   bar->onPreRender();
   // The variable is unbound before the text is set, so the text stays with the bar. The 0.5 must
   // survive this, as the fill checked below depends on it.
   runScript("Bar.variable = \"\"; Bar.setText(\"Loading\");");
   EXPECT_EQ(runScript("return Bar.getValue();"), "0.5");

   gl->clear();
   bar->onRender(Point2I(10, 10), RectI(10, 10, 200, 20));
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_GE(shapes.size(), 2u);
   // Half of the width is filled, 0.5 * 200 = 100, and the border then goes round the full 200.
   EXPECT_EQ(shapes[0], DrawOp::fill(RectI(10, 10, 100, 20), ColorI(0, 200, 0)));
   EXPECT_EQ(shapes[1], DrawOp::outline(RectI(10, 10, 200, 20), ColorI(200, 0, 0)));
   EXPECT_FALSE(gl->arrayDraws().empty()) << "the text, drawn after the bar";
}

TEST_F(ProgressBubbleTest, AClickOpensTheBubbleAndTheNextClosesIt)
{
   runScript("new GuiControl(Page) { extent = \"640 480\"; new GuiBubbleTextCtrl(Label) { profile = P0;"
             "   position = \"500 400\"; extent = \"100 20\"; text = \"Tip <color:ff0000>text\"; }; };");
   canvas->setContent(control("Page"));
   GuiBubbleTextCtrl* label = control<GuiBubbleTextCtrl>("Label");
   const U32 children = canvas->size();

   // The direct call involves no hit test. The point lies outside the label, which ends at 600,
   // 420, so the bubble's place can only come from the pointer.
   label->onMouseDown(mouse(600, 450));
   ASSERT_TRUE(label->isBubbleOpen());
   EXPECT_EQ(canvas->size(), children + 1);
   GuiControl* dialog = label->getBubbleDialog();
   GuiControl* frame = label->getBubbleFrame();
   auto* text = dynamic_cast<GuiMLTextCtrl*>(label->getBubbleText());
   ASSERT_TRUE(dialog && frame && text);
   EXPECT_EQ(dialog->getParent(), canvas);
   EXPECT_EQ(dialog->getLayer(), 0);
   EXPECT_STREQ(dialog->getControlProfile()->getName(), "GuiModelessDialogProfile");
   EXPECT_EQ(dialog->getExtent(), Point2I(640, 480));
   EXPECT_STREQ(frame->getControlProfile()->getName(), "GuiBubblePopupProfile");
   EXPECT_EQ(frame->getParent(), dialog);
   // The frame reaches 600 + 300 = 900 and 450 + 55 = 505, both beyond the 640 x 480 canvas: it is
   // not moved back inside.
   EXPECT_EQ(frame->getBounds(), RectI(600, 450, 300, 55)) << "at the click, past the window's edge";
   EXPECT_STREQ(text->getControlProfile()->getName(), "GuiBubbleTextProfile");
   EXPECT_EQ(text->getParent(), frame);
   EXPECT_EQ(text->getPosition(), Point2I(2, 2));
   EXPECT_EQ(text->getExtent().x, 296);
   EXPECT_EQ(std::string(text->getText()), "Tip <color:ff0000>text");
   EXPECT_TRUE(label->isMouseLocked());

   // Ids are taken while the controls exist; the pointers must not be used once the events have
   // run.
   const SimObjectId ids[] = {dialog->getId(), frame->getId(), text->getId()};
   // The next press anywhere reaches the label through the mouse lock.
   label->onMouseDown(mouse(5, 5));
   EXPECT_FALSE(label->isBubbleOpen());
   EXPECT_FALSE(label->isMouseLocked());
   EXPECT_EQ(canvas->size(), children);
   for (SimObjectId id : ids)
      EXPECT_TRUE(exists(id)) << "kept until the dispatch has returned";
   runEvents();
   for (SimObjectId id : ids)
      EXPECT_FALSE(exists(id));
}

TEST_F(ProgressBubbleTest, TheBubbleClosesWhenItsLabelGoes)
{
   // Deleted, removed from its parent, or put to sleep with the page that holds it.
   for (const char* how : {"Label.delete();", "Page.remove(Label);", "another page"})
   {
      SCOPED_TRACE(how);
      runScript("new GuiControl(Other) { extent = \"640 480\"; };"
                "new GuiControl(Page) { extent = \"640 480\"; new GuiBubbleTextCtrl(Label) { profile = P0;"
                "   position = \"10 10\"; extent = \"100 20\"; text = \"Tip\"; }; };");
      canvas->setContent(control("Page"));
      const U32 children = canvas->size();
      GuiBubbleTextCtrl* label = control<GuiBubbleTextCtrl>("Label");
      label->onMouseDown(mouse(20, 20));
      ASSERT_TRUE(label->isBubbleOpen());
      const SimObjectId ids[] = {label->getBubbleDialog()->getId(), label->getBubbleFrame()->getId(),
                                 label->getBubbleText()->getId()};
      // The last entry is no script but a marker: this case replaces the canvas's content from
      // C++, and the label lives on with its page.
      if (std::string(how) == "another page")
         canvas->setContent(control("Other"));
      else
         runScript(how);
      // After the deletion the label pointer may no longer be used, so only the two cases that
      // keep the label ask it.
      if (std::string(how) != "Label.delete();")
         EXPECT_FALSE(label->isBubbleOpen());
      EXPECT_EQ(canvas->size(), children);
      runEvents();
      for (SimObjectId id : ids)
         EXPECT_FALSE(exists(id));
      // A label removed from Page is not deleted with it, so it goes separately; the next round
      // creates the same names again.
      runScript("if (isObject(Label)) Label.delete(); Page.delete(); Other.delete();");
   }

   // A script that deleted the bubble's dialog itself leaves the next click nothing to trip on.
   runScript("new GuiControl(Page) { extent = \"640 480\"; new GuiBubbleTextCtrl(Label) { profile = P0;"
             "   position = \"10 10\"; extent = \"100 20\"; text = \"Tip\"; }; };");
   canvas->setContent(control("Page"));
   GuiBubbleTextCtrl* label = control<GuiBubbleTextCtrl>("Label");
   label->onMouseDown(mouse(20, 20));
   // The dialog goes while the label has not been told to close, so the next press must neither
   // use the dead dialog nor open a second bubble.
   label->getBubbleDialog()->deleteObject();
   label->onMouseDown(mouse(20, 20));
   EXPECT_FALSE(label->isBubbleOpen());
   runEvents();
}
} // namespace

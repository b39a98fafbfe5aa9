// The canvas's frame on the fake host, beyond the basic pass: the order of the pre-render calls
// (children before parents, the canvas itself last, hidden controls too), when `repaint` draws at
// all, and whether moving on from a shown tooltip shows the next one at once, which depends on the
// next control's hover time.

#include "core/frameAllocator.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "support/drawRecorder.h"
#include "support/fakeGuiHost.h"
#include "support/simTestSupport.h"
#include "support/textureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gPreRendered;
}

/// Notes its pre-render calls by name.
class PreRenderNoteCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(PreRenderNoteCtrl);
   void onPreRender() override { gPreRendered.push_back(getName() ? getName() : "?"); }
};
IMPLEMENT_CONOBJECT(PreRenderNoteCtrl);

/// A canvas that notes its own pre-render call.
class PreRenderNoteCanvas : public GuiCanvas
{
   typedef GuiCanvas Parent;

public:
   DECLARE_CONOBJECT(PreRenderNoteCanvas);
   void onPreRender() override { gPreRendered.push_back("canvas"); }
};
IMPLEMENT_CONOBJECT(PreRenderNoteCanvas);

namespace
{
class GuiCanvasFrameTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   void SetUp() override
   {
      textures.reset(new TestTextureManager);
      host.reset(new FakeGuiHost);
      runScript("new GuiControlProfile(GuiDefaultProfile);"
                "new GuiControlProfile(FrameTipProfile) { modal = true; fontType = \"DejaVu Sans\"; fontSize = 12; };");
      canvas = new PreRenderNoteCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      gPreRendered.clear();
   }

   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("for (%i = GuiGroup.getCount() - 1; %i >= 0; %i--) GuiGroup.getObject(%i).delete();"
                "GuiDefaultProfile.delete(); FrameTipProfile.delete();");
      host.reset();
      textures.reset();
   }

   static GuiControl* named(const char* name) { return dynamic_cast<GuiControl*>(scriptObject(name)); }

   void moveTo(S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      canvas->processMouseMoveEvent(&move);
   }

   std::unique_ptr<TestTextureManager> textures;
   std::unique_ptr<FakeGuiHost> host;
   GuiCanvas* canvas = nullptr;
};
} // namespace

TEST_F(GuiCanvasFrameTest, PreRenderReachesEveryAwakeControlChildrenFirstAndTheCanvasLast)
{
   runScript("new PreRenderNoteCtrl(Root) {"
             "  new PreRenderNoteCtrl(Panel) { new PreRenderNoteCtrl(Inner); new PreRenderNoteCtrl(Inner2); };"
             "  new PreRenderNoteCtrl(Hidden) { visible = false; new PreRenderNoteCtrl(UnderHidden); };"
             "};"
             "new PreRenderNoteCtrl(Dialog) { new PreRenderNoteCtrl(InDialog); };");
   canvas->setContent(named("Root"));
   canvas->pushDialog(named("Dialog"));
   ASSERT_TRUE(named("UnderHidden")->isAwake()) << "hidden controls stay awake";
   GLRecorder gl;
   gPreRendered.clear();

   canvas->renderFrame(true, true);
   EXPECT_EQ(gPreRendered, (std::vector<std::string>{"Inner", "Inner2", "Panel", "UnderHidden", "Hidden", "Root",
                                                      "InDialog", "Dialog", "canvas"}));
   // Nothing drawn, nothing shown.
   EXPECT_TRUE(decodeDrawing(gl).empty());
   EXPECT_EQ(gl.count("glFinish"), 0u);
   EXPECT_EQ(host->swaps, 0);

   // A control taken out of the tree is asleep and is no longer asked.
   runScript("Panel.delete();");
   gPreRendered.clear();
   canvas->renderFrame(true, true);
   EXPECT_EQ(gPreRendered, (std::vector<std::string>{"UnderHidden", "Hidden", "Root", "InDialog", "Dialog", "canvas"}));
}

TEST_F(GuiCanvasFrameTest, RepaintDrawsOnlyAReadyUnminimisedWindowOfSomeSize)
{
   runScript("new PreRenderNoteCtrl(Root);");
   canvas->setContent(named("Root"));
   struct Case
   {
      const char* name;
      bool ready, minimized;
      Point2I size;
      bool drawn;
   };
   const Case cases[] = {
      {"ready", true, false, {640, 480}, true},
      {"not ready", false, false, {640, 480}, false},
      {"minimised", true, true, {640, 480}, false},
      {"no width", true, false, {0, 480}, false},
      {"no height", true, false, {640, 0}, false},
   };
   GLRecorder gl;
   for (const Case& c : cases)
   {
      host->windowReady = c.ready;
      host->windowMinimized = c.minimized;
      host->windowSize = c.size;
      host->swaps = 0;
      gl.clear();
      gPreRendered.clear();
      canvas->repaint();
      EXPECT_EQ(host->swaps, c.drawn ? 1 : 0) << c.name;
      EXPECT_EQ(gl.count("glFinish"), c.drawn ? 1u : 0u) << c.name;
      EXPECT_EQ(gPreRendered.size(), c.drawn ? 2u : 0u) << c.name;
      EXPECT_EQ(gl.count("glViewport") > 0, c.drawn) << c.name;
   }
}

TEST_F(GuiCanvasFrameTest, MovingOnFromAShownTooltipCountsAgainstTheNextControlsHoverTime)
{
   // First waits 1000 ms; Second only 400, and it is Second's time that the move is held against.
   runScript("new GuiControl(TipDialog) { extent = \"640 480\";"
             "  new GuiControl(TipFirst) { profile = FrameTipProfile; extent = \"100 100\"; tooltip = \"first\"; hovertime = 1000; };"
             "  new GuiControl(TipSecond) { profile = FrameTipProfile; position = \"200 0\"; extent = \"100 100\";"
             "    tooltip = \"second\"; hovertime = 400; };"
             "};");
   canvas->pushDialog(named("TipDialog"));
   GLRecorder gl;
   // The tooltip box sets a clip of its own, lower than any control here.
   auto frameShowsTip = [&] {
      gl.clear();
      canvas->renderFrame(false, true);
      for (const DrawOp& op : decodeDrawing(gl, {DrawOp::Clip}))
         if (op.rect.extent.y < 100)
            return true;
      return false;
   };

   struct Case
   {
      U32 moveMs; ///< from the frame that hid First's tooltip to the frame that first sees Second
      bool atOnce;
   };
   for (const Case& c : {Case{0, true}, Case{400, true}, Case{401, false}, Case{2000, false}})
   {
      SCOPED_TRACE(c.moveMs);
      moveTo(10, 10);
      frameShowsTip();
      host->realMs += 1000;
      ASSERT_TRUE(frameShowsTip()) << "First's tooltip after its hover time";

      moveTo(150, 200); // the dialog's own area: no tooltip, and it hides First's
      frameShowsTip();
      moveTo(210, 10);
      host->realMs += c.moveMs;
      // The first frame over Second only starts its hover time; the next one decides.
      EXPECT_FALSE(frameShowsTip());
      EXPECT_EQ(frameShowsTip(), c.atOnce);
      if (c.atOnce)
         continue;
      // Otherwise Second's own hover time runs from the frame that saw the mouse arrive.
      host->realMs += 399;
      EXPECT_FALSE(frameShowsTip());
      host->realMs += 1;
      EXPECT_TRUE(frameShowsTip());
   }
}

// The editor's ruler (ticks that follow a scroll control's content, in both orientations) and the
// control-class list of the add-control menu.

#include "gui/editor/guiControlListPopUp.h"
#include "gui/editor/guiEditorRuler.h"
#include "guiControls/guiControlsFixture.h"

#include "gui/containers/guiScrollCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <strings.h>

namespace
{
class EditorRulerTest : public GuiControlsTest
{
protected:
   /// The black ticks the ruler draws at offset (0, 0).
   std::vector<DrawOp> ticks(const char* name)
   {
      GuiEditorRuler* ruler = control<GuiEditorRuler>(name);
      gl->clear();
      ruler->onRender(Point2I(0, 0), RectI(Point2I(0, 0), ruler->getExtent()));
      return drawnShapes(*gl, DrawOp::Line);
   }
};

const ColorI kBlack(0, 0, 0, 255);

TEST_F(EditorRulerTest, TicksFollowTheScrolledContent)
{
   runScript("new GuiControlProfile(P0);"
             "new GuiScrollCtrl(T1) { profile = P0; extent = \"100 100\"; hScrollBar = \"alwaysOn\";"
             "  new GuiControl(T2) { profile = P0; extent = \"400 400\"; }; };"
             "new GuiEditorRuler(T3) { profile = P0; extent = \"70 18\"; refCtrl = \"T1\"; };");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("T1");
   scroll->awaken();
   // The content sits inside the border: scrolled so that it starts 35 pixels left of the ruler.
   scroll->scrollTo(35 + scroll->getContentPosition().x, 0);
   ASSERT_EQ(scroll->getChildPosition().x, -35);

   // v = i + 35: ticks where v is a multiple of 10, from y 4 on multiples of 20, 1 on hundreds.
   const std::vector<DrawOp> expected = {
      DrawOp::line(5, 4, 5, 10, kBlack),   DrawOp::line(15, 6, 15, 10, kBlack), DrawOp::line(25, 4, 25, 10, kBlack),
      DrawOp::line(35, 6, 35, 10, kBlack), DrawOp::line(45, 4, 45, 10, kBlack), DrawOp::line(55, 6, 55, 10, kBlack),
      DrawOp::line(65, 1, 65, 10, kBlack),
   };
   EXPECT_EQ(ticks("T3"), expected);
   // The white ground under them.
   const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 1u);
   EXPECT_EQ(fills[0], DrawOp::fill(RectI(0, 0, 70, 18), ColorI(255, 255, 255, 255)));

   // Without a scroll control (none named, or not a scroll control) the ticks start at 0; a
   // square ruler is vertical.
   for (const char* ref : {"", "T2", "NoSuchObject"})
   {
      runScript(std::string("T3.refCtrl = \"") + ref + "\"; T3.extent = \"18 18\";");
      const std::vector<DrawOp> vertical = {DrawOp::line(1, 0, 10, 0, kBlack), DrawOp::line(6, 10, 10, 10, kBlack)};
      EXPECT_EQ(ticks("T3"), vertical) << ref;
   }
   runScript("T3.delete(); T1.delete(); P0.delete();");
}

TEST_F(EditorRulerTest, TickLengths)
{
   struct Case
   {
      S32 v, start;
   };
   const Case cases[] = {{0, 1}, {100, 1}, {-100, 1}, {20, 4}, {-40, 4}, {10, 6}, {-30, 6}, {5, -1}, {-5, -1}, {101, -1}};
   for (const Case& c : cases)
      EXPECT_EQ(GuiEditorRuler::tickStart(c.v), c.start) << c.v;
}

TEST_F(EditorRulerTest, TheClassListHoldsTheControlsAUserCanAdd)
{
   runScript("new GuiControlListPopUp(T1);");
   GuiControlListPopUp* list = control<GuiControlListPopUp>("T1");
   ASSERT_NE(list, nullptr);
   std::vector<std::string> names;
   for (const GuiPopUpMenuBase::Entry& entry : list->getEntries())
   {
      names.push_back(entry.text);
      EXPECT_EQ(entry.id, 0);
      EXPECT_EQ(entry.scheme, 0);
   }
   const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
   for (const char* name : {"GuiControl", "z2dSceneWindow", "guiZ2DObjectCtrl", "GuiButtonCtrl", "GuiEditCtrl",
                            "GuiEditorRuler", "GuiControlListPopUp"})
      EXPECT_TRUE(has(name)) << name;
   for (const char* name : {"GuiCanvas", "GuiEffectCanvas", "GuiInputCtrl", "GuiControlProfile", "SimGroup"})
      EXPECT_FALSE(has(name)) << name;
   // Nothing derived from the canvas or the input control slipped in.
   for (const std::string& name : names)
   {
      AbstractClassRep* rep = AbstractClassRep::findClassRep(name.c_str());
      ASSERT_NE(rep, nullptr) << name;
      EXPECT_FALSE(AbstractClassRep::isSubclassOf(rep, AbstractClassRep::findClassRep("GuiCanvas"))) << name;
      EXPECT_FALSE(AbstractClassRep::isSubclassOf(rep, AbstractClassRep::findClassRep("GuiInputCtrl"))) << name;
   }
   // Sorted by text, case ignored.
   for (size_t i = 1; i < names.size(); ++i)
      EXPECT_LE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " " << names[i];
   runScript("T1.delete();");
}
} // namespace

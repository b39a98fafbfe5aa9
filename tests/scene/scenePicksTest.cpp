// The scene graph's script picks: every argument form with its refusal, the answer's form, the
// order of the answers (front to back, nearest hit first), and the overflow of the answer text.

#include "scene/sceneGraph.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   /// PickGraph holds PickA (10 x 10 around the origin) and PickB (10 x 10 around (50, 50)),
   /// both on layer 0, B joined after A.
   class PicksTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         runScript("new z2dSceneGraph(PickGraph);"
                   "new z2dSceneObject(PickA); PickGraph.addToScene(PickA); PickA.setSize(10, 10); PickA.setPosition(0, 0);"
                   "new z2dSceneObject(PickB); PickGraph.addToScene(PickB); PickB.setSize(10, 10); PickB.setPosition(50, 50);");
         a = runScript("return PickA.getId();");
         b = runScript("return PickB.getId();");
      }
      void TearDown() override { runScript("PickA.delete(); PickB.delete(); PickGraph.delete();"); }

      /// The text with {A} and {B} replaced by the objects' ids.
      std::string ids(std::string text) const
      {
         for (auto [token, id] : {std::pair<std::string, std::string>{"{A}", a}, {"{B}", b}})
            for (size_t at = text.find(token); at != std::string::npos; at = text.find(token))
               text.replace(at, token.size(), id);
         return text;
      }

      std::string a, b;
   };
}

TEST_F(PicksTest, ArgumentFormsAndTheirMessages)
{
   struct Case
   {
      const char* call;
      const char* answer;
      const char* message;
   };
   // The names of missing objects are quoted: a bare word is a name, and names are one whatever
   // their case, so it would print in the spelling the name table met first, which another test
   // in the same process may have given it.
   const Case cases[] = {
      // pickPoint: "x y" with at most 7 arguments in all, or x, y with at least 4.
      {R"(pickPoint("0 0"))", "{A} ", ""},
      {R"(pickPoint(0, 0))", "{A} ", ""},
      {R"(pickPoint("0 0", -1, -1, false, PickB))", "{A} ", ""},
      {R"(pickPoint("0 0", -1, -1, false, PickB, 0))", "", "z2dSceneGraph::pickPoint() - Invalid number of parameters!"},
      {R"(pickPoint(0))", "", "z2dSceneGraph::pickPoint() - Invalid number of parameters!"},
      {R"(pickPoint("0 0 0"))", "", "z2dSceneGraph::pickPoint() - Invalid number of parameters!"},
      {R"(pickPoint(0, 0, 2))", "", ""},      // PickA is in graph group 0
      {R"(pickPoint(0, 0, -1, 2))", "", ""},  // and on layer 0
      {R"(pickPoint(0, 0, -1, -1, 0, PickA))", "", ""},
      {R"(pickPoint(0, 0, -1, -1, 0, "NoSuchObject"))", "", "z2dSceneGraph::pickPoint() - Couldn't find/Invalid object 'NoSuchObject'."},
      {R"(pickPoint(0, 0, -1, -1, 0, PickGraph))", "", "z2dSceneGraph::pickPoint() - Couldn't find/Invalid object 'PickGraph'."},
      {R"(pickPoint("nan nan"))", "", ""},
      {R"(pickPoint(1e38, -1e38))", "", ""},
      // pickLine: four words (at most 8 in all), two two-word corners (4 to 9), four numbers (6 or more).
      {R"(pickLine("-10 0 10 0"))", "{A} ", ""},
      {R"(pickLine("-10 0", "10 0"))", "{A} ", ""},
      {R"(pickLine(-10, 0, 10, 0))", "{A} ", ""},
      {R"(pickLine("-10 0 10 0", -1, -1, 0, PickB, 0))", "{A} ", ""},
      // Nine arguments: four numbers, the first read from the start of its text.
      {R"(pickLine("-10 0 10 0", 0, 60, 60, -1, -1, 0))", "{A} {B} ", ""},
      {R"(pickLine("-10 0"))", "", "z2dSceneGraph::pickLine() - Invalid number of parameters!"},
      {R"(pickLine(1, 2, 3))", "", "z2dSceneGraph::pickLine() - Invalid number of parameters!"},
      {R"(pickLine("-10 0 10 0", -1, -1, 0, "Nothing"))", "", "z2dSceneGraph::pickLine() - Couldn't find/Invalid object 'Nothing'."},
      {R"(pickLine("nan 0 10 0"))", "", ""},
      {R"(pickLine("-1e38 0 1e38 0"))", "{A} ", ""},
      // pickRect: the same forms.
      {R"(pickRect("-100 -100 100 100"))", "{B} {A} ", ""},
      {R"(pickRect("100 100", "-100 -100"))", "{B} {A} ", ""},
      {R"(pickRect(-1, -1, 1, 1))", "{A} ", ""},
      {R"(pickRect("-100 -100 100 100", -1, -1, 0, PickB))", "{A} ", ""},
      {R"(pickRect(1, 2))", "", "z2dSceneGraph::pickRect() - Invalid number of parameters!"},
      {R"(pickRect("1 2 3"))", "", "z2dSceneGraph::pickRect() - Invalid number of parameters!"},
      {R"(pickRect(-1, -1, 1, 1, -1, -1, 0, 7))", "", "z2dSceneGraph::pickRect() - Couldn't find/Invalid object '7'."},
      // pickRadius: "x y", r (at most 8 in all) or x, y, r (5 or more).
      {R"(pickRadius("0 0", 1))", "{A} ", ""},
      {R"(pickRadius(50, 50, 80))", "{B} {A} ", ""},
      {R"(pickRadius("0 0", 0))", "", "z2dSceneGraph::pickRadius() - Radius must be greater than zero! (0.000000)"},
      {R"(pickRadius(0, 0, -2))", "", "z2dSceneGraph::pickRadius() - Radius must be greater than zero! (-2.000000)"},
      {R"(pickRadius(0, 0, "nan"))", "", "z2dSceneGraph::pickRadius() - Radius must be greater than zero! (nan)"},
      {R"(pickRadius(0, 0))", "", "z2dSceneGraph::pickRadius() - Invalid number of parameters!"},
      {R"(pickRadius("0 0 0", 1))", "", "z2dSceneGraph::pickRadius() - Invalid number of parameters!"},
      {R"(pickRadius("0 0", 1, -1, -1, 0, "None"))", "", "z2dSceneGraph::pickRadius() - Couldn't find/Invalid object 'None'."},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      const std::string answer = runScript(std::string("return PickGraph.") + c.call + ";");
      EXPECT_EQ(answer, ids(c.answer)) << c.call;
      if (c.message[0])
         EXPECT_TRUE(capture.contains(c.message)) << c.call << " printed: " << ::testing::PrintToString(capture.texts());
      else
         EXPECT_TRUE(capture.lines().empty()) << c.call << " printed: " << ::testing::PrintToString(capture.texts());
   }
}

TEST_F(PicksTest, LayersComeFrontToBackAndWithinALayerBySerialOrGatheringOrder)
{
   // Sorted: the later joined (higher serial) first. Unsorted: the order the bins were walked,
   // which meets PickA (bins 255..256) before PickB (bin 2 of the wrapped range).
   EXPECT_EQ(runScript(R"(return PickGraph.pickRect("-100 -100 100 100");)"), ids("{B} {A} "));
   runScript("PickGraph.UseLayerSorting = false;");
   EXPECT_EQ(runScript(R"(return PickGraph.pickRect("-100 -100 100 100");)"), ids("{A} {B} "));
   runScript("PickGraph.UseLayerSorting = true;");
   // A lower layer is nearer the front.
   runScript("PickA.setLayer(3); PickB.setLayer(4);");
   EXPECT_EQ(runScript(R"(return PickGraph.pickRect("-100 -100 100 100");)"), ids("{A} {B} "));
}

TEST_F(PicksTest, LinePicksAnswerTheNearestHitFirst)
{
   runScript("PickB.setPosition(20, 0);");
   EXPECT_EQ(runScript(R"(return PickGraph.pickLine("-100 0 100 0");)"), ids("{A} {B} "));
   EXPECT_EQ(runScript(R"(return PickGraph.pickLine("100 0 -100 0");)"), ids("{B} {A} "));
   // A rotated box: the segment enters B's corner before it reaches A.
   runScript("PickB.setPosition(-20, 3); PickB.setRotation(45);");
   EXPECT_EQ(runScript(R"(return PickGraph.pickLine("-100 3 100 3");)"), ids("{B} {A} "));
   auto* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("PickGraph"));
   ASSERT_TRUE(graph);
   ASSERT_TRUE(graph->pickLineObjects(Point2F(-100.0f, 0.0f), Point2F(100.0f, 0.0f), ~0u, ~0u, false));
   ASSERT_EQ(graph->getPickList().size(), 2u);
   EXPECT_LT(graph->getPickList()[0]->getPickFraction(), graph->getPickList()[1]->getPickFraction());
}

TEST_F(PicksTest, AlwaysInScopeObjectsArePickedWhereverThePreciseTestPasses)
{
   auto* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("PickGraph"));
   auto* effect = dynamic_cast<z2dSceneObject*>(scriptObject("PickB"));
   ASSERT_TRUE(graph && effect);
   effect->setAlwaysInScope(true);
   EXPECT_EQ(runScript(R"(return PickGraph.pickRect("1000 1000 1001 1001");)"), "");  // the box test fails
   EXPECT_EQ(graph->pickRectObjects(Point2F(1000.0f, 1000.0f), Point2F(1001.0f, 1001.0f), ~0u, ~0u, false), 0u);
   EXPECT_EQ(runScript(R"(return PickGraph.pickPoint("50 50");)"), ids("{B} "));
   // Its rectangle query is every rectangle query: the candidate list holds it far from home.
   std::vector<z2dSceneObject*> found;
   graph->getContainer().findObjects(RectF(-3000.0f, -3000.0f, 1.0f, 1.0f), ~0u, ~0u, false, true,
                                     [](z2dSceneObject* object, void* list) {
                                        static_cast<std::vector<z2dSceneObject*>*>(list)->push_back(object);
                                     },
                                     &found);
   EXPECT_EQ(found, std::vector<z2dSceneObject*>{effect});
}

TEST_F(PicksTest, AnswersLongerThanTheReturnTextStopWithAWarning)
{
   // About 900 ids of five characters each need more than 4,096 bytes.
   runScript("for (%i = 0; %i < 900; %i++) { %o = new z2dSceneObject(); PickGraph.addToScene(%o);"
             " %o.setSize(4, 4); %o.setPosition(200, 200); $PickCrowd[%i] = %o; }");
   ConsoleCapture capture;
   const std::string answer = runScript(R"(return PickGraph.pickPoint("200 200");)");
   EXPECT_TRUE(capture.contains("z2dSceneGraph::pickPoint() - Too many collisions to return to scripts!"));
   EXPECT_LT(answer.size(), 4096u);
   EXPECT_GT(answer.size(), 4000u);
   EXPECT_EQ(answer.back(), ' ');
   runScript("for (%i = 0; %i < 900; %i++) $PickCrowd[%i].delete();");
}

// A scene object set's geometry against an independent Python model (setModel.py): after every
// move, resize, turn and flip of a table of sets, the set's centre, size, rotation and flips and
// each member's position, size, rotation and flips are what the formulas give.

#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   struct Member
   {
      float x, y, width, height, rotation;
   };

   struct Case
   {
      const char* name;
      std::vector<Member> members;
      /// Members from this index on sit in a set nested in the tested one (none when it is the count).
      size_t nestedFrom;
      std::vector<std::string> ops;
   };

   /// Numbers in one state line: the set's seven, then seven a member.
   constexpr size_t kWordsPerRecord = 7;
   /// The rotation's place in each record: angles are compared round the circle.
   constexpr size_t kRotationWord = 4;

   std::vector<double> numbers(const std::string& text)
   {
      std::istringstream in(text);
      std::vector<double> out;
      for (double v; in >> v;)
         out.push_back(v);
      return out;
   }

   /// Builds the case's set in a fresh scene, runs each op through the set's script methods, and
   /// answers the state after each.
   std::vector<std::vector<double>> runCase(const Case& c)
   {
      std::string script = "if (isObject(SetGeometryScene)) SetGeometryScene.delete();"
                           "if (isObject(SetUnderTest)) SetUnderTest.delete();"
                           "if (isObject(SetNested)) SetNested.delete();"
                           "new z2dSceneGraph(SetGeometryScene); new z2dSceneObjectSet(SetUnderTest);"
                           "new z2dSceneObjectSet(SetNested); $SetMembers = \"\";";
      for (size_t i = 0; i < c.members.size(); ++i)
      {
         const Member& m = c.members[i];
         std::ostringstream line;
         line << "%o = new z2dSceneObject() { scenegraph = SetGeometryScene; };"
              << "%o.setSize(" << m.width << ", " << m.height << "); %o.setPosition(" << m.x << ", " << m.y << ");"
              << "%o.setRotation(" << m.rotation << ");"
              << (i < c.nestedFrom ? "SetUnderTest" : "SetNested") << ".add(%o);"
              << "$SetMembers = trim($SetMembers SPC %o);";
         script += line.str();
      }
      if (c.nestedFrom < c.members.size())
         script += "SetUnderTest.add(SetNested);";
      runScript(script);

      const std::string state =
         "%s = SetUnderTest;"
         "%line = %s.getPosition() SPC %s.getSize() SPC %s.getRotation() SPC %s.getFlipX() SPC %s.getFlipY();"
         "for (%i = 0; %i < getWordCount($SetMembers); %i++) {"
         "   %o = getWord($SetMembers, %i);"
         "   %line = %line SPC %o.getPosition() SPC %o.getSize() SPC %o.getRotation() SPC %o.getFlipX() SPC %o.getFlipY();"
         "}"
         "return %line;";
      std::vector<std::vector<double>> states;
      for (const std::string& op : c.ops)
      {
         const size_t space = op.find(' ');
         const std::string name = op.substr(0, space);
         const std::string value = space == std::string::npos ? "0" : op.substr(space + 1);
         runScript("SetUnderTest." + name + "(" + value + ");");
         states.push_back(numbers(runScript(state)));
      }
      return states;
   }

   std::string modelArgument(const Case& c)
   {
      std::ostringstream out;
      // The script's getRotation answers the single member's own rotation.
      if (c.members.size() == 1 && c.nestedFrom == 1)
         out << "solo; ";
      for (const Member& m : c.members)
         out << m.x << ' ' << m.y << ' ' << m.width << ' ' << m.height << ' ' << m.rotation << "; ";
      out << '|';
      for (const std::string& op : c.ops)
         out << ' ' << op << ';';
      return out.str();
   }

   double angleGap(double a, double b)
   {
      const double d = std::fmod(std::fabs(a - b), 360.0);
      return std::min(d, 360.0 - d);
   }
}

TEST(Z2DSceneObjectSet, GeometryFollowsTheModel)
{
   startSimForTests();
   const Case cases[] = {
      {"two boxes side by side",
       {{0, 0, 10, 10, 0}, {20, 0, 10, 10, 0}},
       2,
       {"setPositionX 0", "setWidth 60", "setFlipX", "setRotation 90", "setHeight 25", "setPositionY -7", "setFlipY"}},
      {"turned members of different sizes",
       {{-5, 3, 4, 8, 0}, {12, -6, 6, 2, 30}, {2, 14, 10, 4, 90}},
       3,
       {"setRotation 45", "setWidth 50", "setHeight 20", "setFlipY", "setRotation -30", "setPositionX 100",
        "setPositionY 40"}},
      // Quarter-turned members scale their width by the area's height.
      {"one member a quarter turned",
       {{3, 4, 8, 2, 270}},
       1,
       {"setWidth 4", "setHeight 3", "setRotation 10", "setFlipX", "setRotation 100"}},
      {"members of a nested set are moved as the set's own",
       {{-20, -10, 6, 6, 0}, {15, 5, 12, 4, 15}, {0, 25, 2, 9, 200}},
       1,
       {"setPositionY 3", "setHeight 80", "setFlipX", "setRotation 120", "setWidth 33", "setFlipY"}},
   };

   std::vector<std::vector<std::vector<double>>> engine;
   std::vector<std::string> modelArgs;
   for (const Case& c : cases)
   {
      engine.push_back(runCase(c));
      modelArgs.push_back(modelArgument(c));
   }
   // One Python run for the whole table: starting it is slow on a busy machine.
   int status = -1;
   std::istringstream model(runPython(ZEMORA_TEST_SOURCE_DIR "/scene/object", "exec(open('setModel.py').read())", modelArgs, &status));
   ASSERT_EQ(status, 0);

   for (size_t k = 0; k < std::size(cases); ++k)
   {
      SCOPED_TRACE(cases[k].name);
      for (size_t step = 0; step < cases[k].ops.size(); ++step)
      {
         SCOPED_TRACE("after " + cases[k].ops[step]);
         std::string line;
         ASSERT_TRUE(std::getline(model, line)) << "the model answered too little";
         const std::vector<double> expected = numbers(line);
         const std::vector<double>& actual = engine[k][step];
         ASSERT_EQ(actual.size(), expected.size());
         ASSERT_EQ(actual.size(), kWordsPerRecord * (cases[k].members.size() + 1));
         for (size_t i = 0; i < actual.size(); ++i)
         {
            const std::string what = (i < kWordsPerRecord ? std::string("the set") : "member " + std::to_string(i / kWordsPerRecord - 1)) +
                                     ", word " + std::to_string(i % kWordsPerRecord);
            if (i % kWordsPerRecord == kRotationWord)
               EXPECT_LT(angleGap(actual[i], expected[i]), 1e-3) << what << ": " << actual[i] << " against " << expected[i];
            else
               EXPECT_NEAR(actual[i], expected[i], 1e-3 * std::max(1.0, std::fabs(expected[i]))) << what;
         }
      }
   }
   runScript("SetGeometryScene.delete(); SetUnderTest.delete(); SetNested.delete();");
}

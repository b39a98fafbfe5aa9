// Native functions called from script with as many arguments as their registration allows, fewer
// and more: the widest registrations (the remote commands, the material map, the scene object's
// collision lists and polygon) receive every argument, and a count outside their bounds, or past the interpreter's
// room for any callee, is refused with the callee's usage and the script's file and line instead of
// running on a cut list.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "script/stringStack.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

CONSOLE_FUNCTION(nativeArgsCountAll, S32, 0, 0, "(...) Answers its argument count, name included.")
{
   return argc;
}

namespace
{
   /// "first, ..." followed by the arguments made for positions 0 to count - 1, comma-separated.
   std::string argumentList(const std::vector<std::string>& first, U32 count,
                            const std::function<std::string(U32)>& makeArgument)
   {
      std::string list;
      for (const std::string& argument : first)
         list += (list.empty() ? "" : ", ") + argument;
      for (U32 i = 0; i < count; i++)
         list += (list.empty() ? "" : ", ") + makeArgument(i);
      return list;
   }

   std::string number(U32 i) { return std::to_string(i); }

   /// A vertex of a regular 64-gon, as one "x y" argument: a convex polygon of the most vertices.
   std::string polygonVertex(U32 i)
   {
      const double angle = 2.0 * 3.14159265358979 * i / 64.0;
      char text[64];
      std::snprintf(text, sizeof(text), "\"%.4f %.4f\"", 0.9 * std::cos(angle), 0.9 * std::sin(angle));
      return text;
   }

   class NativeArgumentCountTest : public ::testing::Test
   {
   protected:
      static void SetUpTestSuite() { startSimForTests(); }
      void SetUp() override
      {
         run("if (isObject(WideArgs)) WideArgs.delete(); if (isObject($WideArgsGraph)) $WideArgsGraph.delete();"
             "$WideArgsGraph = new z2dSceneGraph();"
             "new z2dSceneObject(WideArgs) { scenegraph = $WideArgsGraph; };"
             "if (!isObject(MaterialPropertyMap)) new MaterialPropertyMap(MaterialPropertyMap);");
      }
      void TearDown() override { run("WideArgs.delete(); $WideArgsGraph.delete();"); }

      /// Runs script as the file "wideCalls.cs", the call on its third line.
      static std::string run(const std::string& script)
      {
         const std::string text = "\n\n" + script;
         const char* result = Con::evaluate(text.c_str(), false, "wideCalls.cs");
         return result ? result : "";
      }
   };

   struct WideFunction
   {
      const char* call;          ///< what precedes the argument list: a function, or a method on WideArgs
      const char* qualified;     ///< namespace::name as the usage error shows it
      const char* usage;
      S32 minArgs, maxArgs;      ///< the registered counts, name (and receiver) included
      std::vector<std::string> first;        ///< the leading arguments of every call
      std::function<std::string(U32)> rest;  ///< the arguments after them
      const char* readBack;      ///< an expression showing what a call at the full count did ("" for none)
      std::string expected;
      const char* lastArgumentSays = "";  ///< a line the last argument of a full call makes it print
   };
}

TEST_F(NativeArgumentCountTest, TheWidestFunctionsTakeEveryArgumentAndRefuseCountsOutsideTheirBounds)
{
   ASSERT_EQ(StringStack::MaxArgs + 1, 99u) << "the interpreter's room should be the widest registration";
   std::string groups;
   for (U32 i = 0; i < 32; i++)
      groups += (i ? " " : "") + std::to_string(i);
   const std::vector<WideFunction> functions = {
      {"commandToServer", "::commandToServer", "( func [ , arg1, ... , argn ] )", 2, 21, {"'WideArgs'"}, number, "", ""},
      {"commandToClient", "::commandToClient", "( client, func [ , arg1, ... , argn ] )", 3, 22, {"0", "'WideArgs'"},
       number, "", ""},
      {"WideArgs.setCollisionGroups", "z2dSceneObject::setCollisionGroups",
       "(\"g1 g2 ...\") or (g1, g2, ...) - The groups collided with.", 3, 34, {}, number,
       "WideArgs.getCollisionGroups()", groups},
      {"WideArgs.setCollisionPolyCustom", "z2dSceneObject::setCollisionPolyCustom",
       "(count, \"x y\"... | x, y... | \"x1 y1 x2 y2 ...\") - A convex polygon in object space (-1 to +1).", 4, 67,
       {"64"}, polygonVertex, "WideArgs.getCollisionPolyCount()", "64"},
      {"addMaterialMapping", "::addMaterialMapping",
       "(materialName, property, ...) Attaches properties to a material name: \"detail: name\", "
       "\"environment: name strength\", \"color: r g b a a2\", \"sound: number\".",
       2, 99, {"wideMaterial"}, [](U32 i) { return std::string(i < 96 ? "\"sound: 1\"" : "\"last\""); }, "", "",
       "Warning, misunderstood material parameter: last in materialEntry wideMaterial"},
   };
   for (const WideFunction& f : functions)
   {
      const bool method = std::string(f.call).find('.') != std::string::npos;
      // The arguments a call passes besides the name (and the receiver of a method).
      const S32 fixed = S32(f.first.size()) + (method ? 2 : 1);
      struct Count
      {
         const char* what;
         S32 argc;  ///< as the registration counts
         bool runs;
      };
      const Count counts[] = {
         {"one below the least", f.minArgs - 1, false},
         {"the least", f.minArgs, true},
         {"the most", f.maxArgs, true},
         {"one above the most", f.maxArgs + 1, false},
         {"past the interpreter's room", S32(StringStack::MaxArgs) + 10, false},
      };
      for (const Count& c : counts)
      {
         SCOPED_TRACE(std::string(f.call) + " with " + c.what + " (" + std::to_string(c.argc) + ")");
         SetUp();
         // Below the leading arguments: the list is cut from the end of those.
         std::vector<std::string> first = f.first;
         while (S32(first.size()) + (method ? 2 : 1) > c.argc)
            first.pop_back();
         const U32 restCount = c.argc > fixed ? U32(c.argc - fixed) : 0;
         ConsoleCapture capture;
         run(std::string(f.call) + "(" + argumentList(first, restCount, f.rest) + ");");
         if (c.runs)
         {
            // It ran: whatever it says of its arguments' values, nothing of their count.
            for (const std::string& line : capture.texts())
               EXPECT_EQ(line.find("wrong number of arguments"), std::string::npos) << line;
            if (c.argc == f.maxArgs && f.readBack[0])
               EXPECT_EQ(run(std::string("return ") + f.readBack + ";"), f.expected);
            if (c.argc == f.maxArgs && f.lastArgumentSays[0])
               EXPECT_TRUE(capture.contains(f.lastArgumentSays)) << ::testing::PrintToString(capture.texts());
         }
         else
            EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                          std::string("wideCalls.cs (3): ") + f.qualified + " - wrong number of arguments.",
                                          std::string("wideCalls.cs (3): usage: ") + f.usage}));
      }
   }
}

TEST_F(NativeArgumentCountTest, AFunctionWithoutBoundsTakesAsManyAsTheInterpreterHoldsAndRefusesMore)
{
   const U32 room = StringStack::MaxArgs;
   struct Case
   {
      U32 arguments;
      std::string expected;  ///< the answer; "" when refused
   };
   const Case cases[] = {{0, "1"}, {25, "26"}, {room, std::to_string(room + 1)}, {room + 1, ""}, {200, ""}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.arguments);
      ConsoleCapture capture;
      EXPECT_EQ(run("return nativeArgsCountAll(" + argumentList({}, c.arguments, number) + ") @ \"\";"), c.expected);
      if (c.expected.empty())
         EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                       "wideCalls.cs (3): ::nativeArgsCountAll - wrong number of arguments.",
                                       "wideCalls.cs (3): usage: (...) Answers its argument count, name included."}));
      else
         EXPECT_TRUE(capture.texts().empty()) << ::testing::PrintToString(capture.texts());
   }
}

TEST(NativeArgumentRoom, EveryRegisteredCountFitsTheInterpretersRoom)
{
   startSimForTests();
   for (Namespace* ns = Namespace::first(); ns; ns = ns->next)
      for (Namespace::Entry* entry = ns->entries; entry; entry = entry->next)
         if (entry->type > Namespace::Entry::ScriptFunctionType)
            EXPECT_LE(entry->maxArgs, S32(StringStack::MaxArgs + 1))
               << (ns->name ? ns->name : "") << "::" << entry->functionName;
}

TEST_F(NativeArgumentCountTest, AScriptFunctionDeclaringMoreParametersThanACallPassesIsReported)
{
   const U32 room = StringStack::MaxArgs;
   std::string parameters;
   for (U32 i = 0; i <= room; i++)
      parameters += (i ? ", %p" : "%p") + std::to_string(i);
   ConsoleCapture capture;
   run("function wideDeclared(" + parameters + ") { return %p0; }");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"wideCalls.cs (3): wideDeclared declares " +
                                                        std::to_string(room + 1) + " parameters; a call passes at most " +
                                                        std::to_string(room) + ", the rest stay empty."}));
   // At the room itself nothing is said, and every argument arrives.
   capture.clear();
   std::string fitting, arguments;
   for (U32 i = 0; i < room; i++)
   {
      fitting += (i ? ", %p" : "%p") + std::to_string(i);
      arguments += (i ? ", " : "") + std::to_string(i);
   }
   run("function fullyDeclared(" + fitting + ") { return %p" + std::to_string(room - 1) + "; }");
   EXPECT_TRUE(capture.texts().empty()) << ::testing::PrintToString(capture.texts());
   EXPECT_EQ(run("return fullyDeclared(" + arguments + ");"), std::to_string(room - 1));
}

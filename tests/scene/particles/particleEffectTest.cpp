// Particle effects and emitters as scripts edit them: the named graphs and their bounds, the graph
// methods with and without a selection, the emitter list, the life mode, the emitter settings, and
// copying.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   /// A new effect named name, in a new scene, with no emitters.
   z2dParticleEffect* newEffect(const std::string& name)
   {
      // The simulation has to be up before the first script runs. Tests that need two effects call
      // this function twice, so the start is requested again each time.
      startSimForTests();
      // An object left over under this name is deleted first, so the later lookup by name finds
      // the new effect. Each call also makes its own scene and repoints the global at it, so two
      // effects made in one test sit in different scenes.
      runScript("if (isObject(" + name + ")) " + name + ".delete();"
                "$ParticleTestScene = new z2dSceneGraph();"
                "new z2dParticleEffect(" + name + ");" + name + ".addToScene($ParticleTestScene);");
      // The cast gives null when the object found is not a particle effect, which callers can
      // assert on.
      return dynamic_cast<z2dParticleEffect*>(scriptObject(name));
   }

   // Evaluates a script expression to an object id and looks that id up. Both a script global such
   // as $GraphNamesEmitter and a bare id string work, and the result is null when the object is
   // not an emitter.
   z2dParticleEmitter* emitterOf(const std::string& expression)
   {
      return dynamic_cast<z2dParticleEmitter*>(scriptObject(runScript("return " + expression + ";")));
   }

   // Expected values are kept as the exact text script returns, since the comparisons are between
   // strings. A range getter prints "1000", while a key prints six decimals, so the same number is
   // written differently in different columns.
   struct Bounds
   {
      const char* name;
      const char* maxTime;
      const char* minValue;
      const char* maxValue;
      // Value half of the key at time 0, with six decimals because it is compared inside the "time
      // value" pair that getDataKey returns.
      const char* defaultValue;
   };

   /// Selects each graph by name through script and reads its range and its key back.
   void expectGraphs(const std::string& object, const Bounds* rows, size_t count)
   {
      for (size_t i = 0; i < count; ++i)
      {
         const Bounds& row = rows[i];
         // A fresh capture for each row ties an unexpected message to the graph that caused it.
         ConsoleCapture capture;
         // The selection stays with the object, so the getters below take no graph name and answer
         // for this graph.
         runScript(object + ".selectGraph(\"" + row.name + "\");");
         // An unknown graph name is reported on the console, so silence here shows that the name
         // was accepted.
         EXPECT_TRUE(capture.texts().empty()) << row.name;
         EXPECT_EQ(runScript("return " + object + ".getMaxTime();"), row.maxTime) << row.name;
         EXPECT_EQ(runScript("return " + object + ".getMinTime();"), "0") << row.name;
         EXPECT_EQ(runScript("return " + object + ".getMinValue();"), row.minValue) << row.name;
         EXPECT_EQ(runScript("return " + object + ".getMaxValue();"), row.maxValue) << row.name;
         // An untouched graph is not empty: it holds a single key at time 0 that carries the
         // default.
         EXPECT_EQ(runScript("return " + object + ".getDataKeyCount();"), "1") << row.name;
         // For emissionforce_base the expected text is "0.000000 5.000000", the time followed by
         // the value.
         EXPECT_EQ(runScript("return " + object + ".getDataKey(0);"), std::string("0.000000 ") + row.defaultValue) << row.name;
      }
   }
}

// Pins the graph names, ranges and defaults of both classes. Scripts select graphs by these names,
// so renaming a graph or changing a limit has to be matched in the tables here.
TEST(Z2DParticleEffect, EffectAndEmitterGraphsCarryTheirNamesAndBounds)
{
   z2dParticleEffect* effect = newEffect("GraphNamesEffect");
   ASSERT_NE(effect, nullptr);
   // Among the _scale graphs, spin and fixedforce alone accept negative values. A default of 1
   // leaves a multiplied quantity unchanged.
   const Bounds effectRows[] = {
      {"particlelife_scale", "1000", "0", "100", "1.000000"},  {"quantity_scale", "1000", "0", "100", "1.000000"},
      {"sizex_scale", "1000", "0", "100", "1.000000"},         {"sizey_scale", "1000", "0", "100", "1.000000"},
      {"speed_scale", "1000", "0", "100", "1.000000"},         {"spin_scale", "1000", "-100", "100", "1.000000"},
      {"fixedforce_scale", "1000", "-100", "100", "1.000000"}, {"randommotion_scale", "1000", "0", "100", "1.000000"},
      {"visibility_scale", "1000", "0", "100", "1.000000"},    {"emissionforce_base", "1000", "-1000", "1000", "5.000000"},
      {"emissionforce_var", "1000", "0", "2000", "0.000000"},  {"emissionangle_base", "1000", "-3600", "3600", "0.000000"},
      {"emissionangle_var", "1000", "0", "720", "0.000000"},   {"emissionarc_base", "1000", "0", "360", "360.000000"},
      {"emissionarc_var", "1000", "0", "720", "0.000000"},
   };
   // Comparing the sizes catches a graph that was added without a row, which the lookups by name
   // would miss. The order of the rows does not matter.
   ASSERT_EQ(effect->getGraphs().list().size(), std::size(effectRows));
   expectGraphs("GraphNamesEffect", effectRows, std::size(effectRows));

   // The _life graphs run over times 0 to 1, where the _base and _var graphs run to 1000. The six
   // emission graphs repeat the names, ranges and defaults they have on the effect.
   const Bounds emitterRows[] = {
      {"particlelife_base", "1000", "0", "1000", "2.000000"},   {"particlelife_var", "1000", "0", "2000", "0.000000"},
      {"quantity_base", "1000", "0", "1000", "10.000000"},      {"quantity_var", "1000", "0", "2000", "0.000000"},
      {"sizex_base", "1000", "0", "1000", "2.000000"},          {"sizex_var", "1000", "0", "2000", "0.000000"},
      {"sizex_life", "1", "-100", "100", "1.000000"},           {"sizey_base", "1000", "0", "1000", "2.000000"},
      {"sizey_var", "1000", "0", "2000", "0.000000"},           {"sizey_life", "1", "-100", "100", "1.000000"},
      {"speed_base", "1000", "0", "1000", "10.000000"},         {"speed_var", "1000", "0", "2000", "0.000000"},
      {"speed_life", "1", "-100", "100", "1.000000"},           {"spin_base", "1000", "-3600", "3600", "0.000000"},
      {"spin_var", "1000", "0", "2000", "0.000000"},            {"spin_life", "1", "-100", "100", "1.000000"},
      {"fixedforce_base", "1000", "-1000", "1000", "0.000000"}, {"fixedforce_var", "1000", "0", "2000", "0.000000"},
      {"fixedforce_life", "1", "-100", "100", "1.000000"},      {"randommotion_base", "1000", "0", "1000", "0.000000"},
      {"randommotion_var", "1000", "0", "2000", "0.000000"},    {"randommotion_life", "1", "-100", "100", "1.000000"},
      {"emissionforce_base", "1000", "-1000", "1000", "5.000000"}, {"emissionforce_var", "1000", "0", "2000", "0.000000"},
      {"emissionangle_base", "1000", "-3600", "3600", "0.000000"}, {"emissionangle_var", "1000", "0", "720", "0.000000"},
      {"emissionarc_base", "1000", "0", "360", "360.000000"},   {"emissionarc_var", "1000", "0", "720", "0.000000"},
      {"red_life", "1", "0", "1", "1.000000"},                  {"green_life", "1", "0", "1", "1.000000"},
      {"blue_life", "1", "0", "1", "1.000000"},                 {"visibility_life", "1", "0", "1", "1.000000"},
   };
   // The id is kept in a script global so that expectGraphs can append method calls to it just as
   // it does to an object name.
   runScript("$GraphNamesEmitter = GraphNamesEffect.addEmitter();");
   z2dParticleEmitter* emitter = emitterOf("$GraphNamesEmitter");
   ASSERT_NE(emitter, nullptr);
   ASSERT_EQ(emitter->getGraphs().list().size(), std::size(emitterRows));
   expectGraphs("$GraphNamesEmitter", emitterRows, std::size(emitterRows));
   runScript("GraphNamesEffect.delete();");
}

// Runs one editing sequence on an effect and on an emitter, so the two classes must agree on
// results and key indexes. Each step builds on the keys left by the one before.
TEST(Z2DParticleEffect, GraphMethodsEditTheSelectedGraphOnBothClasses)
{
   newEffect("GraphEditEffect");
   runScript("$GraphEditEmitter = GraphEditEffect.addEmitter();");
   for (const std::string object : {"GraphEditEffect", "$GraphEditEmitter"})
   {
      // The method text includes its arguments, and the result comes back as a string. The lambda
      // reads the loop's current object, so the same steps serve both classes.
      auto call = [&](const std::string& method) { return runScript("return " + object + "." + method + ";"); };
      // The effect takes its selection from this call. The emitter's graph list has no
      // sizex_scale, so the emitter gets its selection from the sizex_life call that follows.
      call("selectGraph(\"SIZEX_SCALE\")"); // names compare without case on both classes
      if (object != "GraphEditEffect")
         call("selectGraph(\"sizex_life\")");
      // The upper end of the selected graph's time range: 1000 for sizex_scale and 1 for
      // sizex_life. The new key therefore sits on the last time the range includes.
      const std::string top = object == "GraphEditEffect" ? "1000" : "1";
      // The result is the index of the key, not a success flag. The default key at time 0 has
      // index 0, so a later time gets index 1.
      EXPECT_EQ(call("addDataKey(" + top + ", 3)"), "1") << object;
      EXPECT_EQ(call("addDataKey(" + top + ", 4)"), "1") << object << ": same time, same index";
      // Two adds at one time leave two keys in total, the default and the new one, so the second
      // add did not insert another.
      EXPECT_EQ(call("getDataKeyCount()"), "2") << object;
      // Here 1 means success; the index is the first argument.
      EXPECT_EQ(call("setDataKeyValue(1, 9)"), "1") << object;
      EXPECT_EQ(call("getDataKey(1)"), top + ".000000 9.000000") << object;
      // The graph is read exactly at the key's time, so the result is the key's own value and no
      // interpolation enters into it.
      EXPECT_EQ(call("getGraphValue(" + top + ")"), "9") << object;
      EXPECT_EQ(call("setTimeRepeat(2)"), "1") << object;
      EXPECT_EQ(call("getTimeRepeat()"), "2") << object;
      EXPECT_EQ(call("setValueScale(0.5)"), "1") << object;
      EXPECT_EQ(call("getValueScale()"), "0.5") << object;
      // Takes out the key added above, so the default key is the one left before the clear.
      EXPECT_EQ(call("removeDataKey(1)"), "1") << object;
      EXPECT_EQ(call("clearDataKeys()"), "1") << object;
      // Clearing leaves one key rather than none, so a cleared graph still has a value to read.
      EXPECT_EQ(call("getDataKeyCount()"), "1") << object;
      {
         ConsoleCapture capture;
         // The message begins with the class the method was called on, so the expected prefix is
         // chosen per object.
         call("selectGraph(\"nonsense\")");
         const std::string className = object == "GraphEditEffect" ? "z2dParticleEffect" : "z2dParticleEmitter";
         EXPECT_TRUE(capture.contains(className + "::selectGraph() - Invalid Graph Selected! (nonsense)")) << object;
      }
   }
   runScript("GraphEditEffect.delete();");
}

// Calls the graph methods on objects that have never had a graph selected. Each must return its
// neutral result and name itself in the warning.
TEST(Z2DParticleEffect, GraphMethodsWithoutASelectionWarnAndChangeNothing)
{
   newEffect("NoGraphEffect");
   runScript("$NoGraphEmitter = NoGraphEffect.addEmitter();");
   struct Case
   {
      const char* call;
      // Failure is 0 except for addDataKey, which returns -1 because 0 would be a valid key index.
      const char* result;
      const char* method; // as named in the message
      // Differs from the emitter's name in one row: the effect reports setDataKeyValue as
      // setDataKey. The message text is matched exactly, so both spellings are needed.
      const char* effectMethod;
   } cases[] = {
      {"addDataKey(1, 1)", "-1", "addDataKey", "addDataKey"},
      {"removeDataKey(1)", "0", "removeDataKey", "removeDataKey"},
      {"clearDataKeys()", "0", "clearDataKeys", "clearDataKeys"},
      {"setDataKeyValue(0, 1)", "0", "setDataKeyValue", "setDataKey"},
      {"getDataKeyCount()", "0", "getDataKeyCount", "getDataKeyCount"},
      {"getMinValue()", "0", "getMinValue", "getMinValue"},
      {"getMaxValue()", "0", "getMaxValue", "getMaxValue"},
      {"getMinTime()", "0", "getMinTime", "getMinTime"},
      {"getMaxTime()", "0", "getMaxTime", "getMaxTime"},
      {"getGraphValue(1)", "0", "getGraphValue", "getGraphValue"},
      {"setTimeRepeat(1)", "0", "setTimeRepeat", "setTimeRepeat"},
      {"getTimeRepeat()", "0", "getTimeRepeat", "getTimeRepeat"},
      {"setValueScale(1)", "0", "setValueScale", "setValueScale"},
      {"getValueScale()", "0", "getValueScale", "getValueScale"},
   };
   for (const bool onEffect : {true, false})
   {
      const std::string object = onEffect ? "NoGraphEffect" : "$NoGraphEmitter";
      const std::string className = onEffect ? "z2dParticleEffect" : "z2dParticleEmitter";
      for (const Case& c : cases)
      {
         // Declared inside the loop so that the comparison with a one-element list proves this
         // call gave exactly one message.
         ConsoleCapture capture;
         EXPECT_EQ(runScript("return " + object + "." + c.call + ";"), c.result) << object << "." << c.call;
         const std::string method = onEffect ? c.effectMethod : c.method;
         EXPECT_EQ(capture.texts(), std::vector<std::string>{className + "::" + method + "() - No Graph Selected!"})
            << object << "." << c.call;
      }
      // getDataKey needs both halves of a key, so it warns twice. The value is asked for first and
      // the time second, although the returned text puts the time first.
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return " + object + ".getDataKey(0);"), "0.000000 0.000000");
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{className + "::getDataKeyValue() - No Graph Selected!",
                                                           className + "::getDataKeyTime() - No Graph Selected!"}));
   }
   // Nothing changed: every graph still holds only its default key.
   z2dParticleEffect* effect = dynamic_cast<z2dParticleEffect*>(scriptObject("NoGraphEffect"));
   // Checks that the calls above, such as addDataKey(1, 1), did not land in one of the effect's
   // graphs despite the missing selection.
   for (const z2dGraphSelection& entry : effect->getGraphs().list())
      EXPECT_EQ(entry.graph->getDataKeyCount(), 1u) << entry.name;
   runScript("NoGraphEffect.delete();");
}

// KILL and CYCLE need a time above zero, while STOP and INFINITE do not. A refused call must keep
// the previous mode and time together, not just one of them.
TEST(Z2DParticleEffect, LifeModeNeedsATimeWhereOneMatters)
{
   newEffect("LifeEffect");
   EXPECT_EQ(runScript("return LifeEffect.getEffectLifeMode();"), "INFINITE 0.000000");
   // The rows run in order on one effect, so a refused row expects the state left by the row
   // before it. For example, CYCLE without a time still reads "KILL 2.000000".
   struct Case
   {
      const char* call;
      const char* warning; // "" for none
      // State read back after the call. STOP stores whatever time it is given, even -3, or 0 when
      // none is given; an unknown mode becomes INFINITE without a warning and drops its time, so 4
      // reads back as 0.
      const char* after;
   } cases[] = {
      {"setEffectLifeMode(\"KILL\", 2)", "", "KILL 2.000000"},
      {"setEffectLifeMode(\"CYCLE\")", "z2dParticleEffect::setEffectLifeMode() - Missing 'time' parameter for selected mode!", "KILL 2.000000"},
      {"setEffectLifeMode(\"KILL\", 0)", "z2dParticleEffect::setEffectLifeMode() - 'time' parameter has to be greater than zero!", "KILL 2.000000"},
      {"setEffectLifeMode(\"cycle\", 1.5)", "", "CYCLE 1.500000"},
      {"setEffectLifeMode(\"STOP\")", "", "STOP 0.000000"},
      {"setEffectLifeMode(\"STOP\", -3)", "", "STOP -3.000000"},
      {"setEffectLifeMode(\"whatever\", 4)", "", "INFINITE 0.000000"},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      runScript(std::string("LifeEffect.") + c.call + ";");
      // Tests the first character, so an empty string selects the branch that requires silence.
      if (*c.warning)
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.warning}) << c.call;
      else
         EXPECT_TRUE(capture.texts().empty()) << c.call;
      EXPECT_EQ(runScript("return LifeEffect.getEffectLifeMode();"), c.after) << c.call;
   }
   // Writing the fields bypasses the check in setEffectLifeMode. CYCLE with time 0 is reachable
   // this way, though the method refuses a time of 0, and -4 is raised to 0.
   runScript("LifeEffect.effectMode = \"CYCLE\"; LifeEffect.effectTime = -4;");
   EXPECT_EQ(runScript("return LifeEffect.getEffectLifeMode();"), "CYCLE 0.000000") << "the field keeps the time at 0 or above";
   EXPECT_EQ(runScript("return LifeEffect.getEffectCollisionStatus();"), "1");
   // The method and the useEffectCollisions field share one setting, so a change through the
   // method shows in the field.
   runScript("LifeEffect.setEffectCollisionStatus(false);");
   EXPECT_EQ(runScript("return LifeEffect.useEffectCollisions;"), "0");
   runScript("LifeEffect.delete();");
}

// Follows two emitters through one list. The steps depend on each other: the indexes, names and
// counts expected later assume the earlier moves and removals.
TEST(Z2DParticleEffect, EmitterListAddsNamesMovesFindsAndRemoves)
{
   z2dParticleEffect* effect = newEffect("ListEffect");
   const std::string first = runScript("return ListEffect.addEmitter();");
   const std::string second = runScript("return ListEffect.addEmitter();");
   // Default names count from 1, while list indexes count from 0.
   EXPECT_EQ(runScript("return " + first + ".getEmitterName();"), "Emitter_1");
   EXPECT_EQ(runScript("return " + second + ".getEmitterName();"), "Emitter_2");
   EXPECT_EQ(runScript("return " + first + ".getParentEffect();"), effect->getIdString());
   EXPECT_EQ(runScript("return ListEffect.getEmitterCount();"), "2");
   EXPECT_EQ(runScript("return ListEffect.findEmitterObject(\"Emitter_2\");"), second);
   // A failed search by name gives -1, whereas a bad index passed to getEmitterObject gives 0.
   // Callers have to test for different values.
   EXPECT_EQ(runScript("return ListEffect.findEmitterObject(\"Emitter_9\");"), "-1");
   runScript("ListEffect.moveEmitter(1, 0);");
   EXPECT_EQ(runScript("return ListEffect.getEmitterObject(0);"), second) << "moveEmitter(1, 0) swaps two emitters";
   EXPECT_EQ(runScript("return ListEffect.getEmitterObject(1);"), first);
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return ListEffect.getEmitterObject(2);"), "0");
      // With two emitters the valid indexes are 0 and 1, so 2 is the first past the end and -1
      // lies below the start. The two moves have one bad index each, which shows that source and
      // destination are checked separately.
      runScript("ListEffect.moveEmitter(2, 0); ListEffect.moveEmitter(0, -1); ListEffect.removeEmitter(12345678);");
      // The whole list is compared, so the order counts too. The getEmitterObject failure is
      // reported under the name getEmitterId.
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                    "z2dParticleEffect::getEmitterId() - Invalid Emitter Index (2)",
                                    "z2dParticleEffect::moveEmitter() - Invalid From-Emitter-Index (2)",
                                    "z2dParticleEffect::moveEmitter() - Invalid To-Emitter-Index (-1)",
                                    "z2dParticleEffect::removeEmitter() - Invalid Emitter Id! (12345678)",
                                 }));
      EXPECT_EQ(runScript("return ListEffect.getEmitterCount();"), "2");
   }
   // The second argument decides the object's fate: false takes the emitter out of the list and
   // leaves the object alive.
   runScript("ListEffect.removeEmitter(" + second + ", false);");
   EXPECT_EQ(runScript("return ListEffect.getEmitterCount();"), "1");
   EXPECT_EQ(runScript("return isObject(" + second + ");"), "1") << "kept when not asked to delete";
   // Adding an existing emitter returns its own id. This works because the removal ended its
   // membership; an emitter still in a list is refused.
   EXPECT_EQ(runScript("return ListEffect.addEmitter(" + second + ");"), second) << "its own effect takes it back";
   runScript("ListEffect.removeEmitter(" + second + ");");
   EXPECT_EQ(runScript("return isObject(" + second + ");"), "0") << "deleted by default";
   // The first emitter is the one still listed. Clearing deletes the object as well, so its id and
   // its name both stop resolving.
   runScript("ListEffect.clearEmitters();");
   EXPECT_EQ(runScript("return ListEffect.getEmitterCount();"), "0");
   EXPECT_EQ(runScript("return isObject(" + first + ");"), "0");
   EXPECT_EQ(runScript("return ListEffect.findEmitterObject(\"Emitter_1\");"), "-1");
   runScript("ListEffect.delete();");
}

// An emitter can be in one effect's list at a time. The test covers refusal of a listed emitter,
// adoption of a loose one, and deletion from either side.
TEST(Z2DParticleEffect, EmittersBelongToOneListAndDeletedOnesDropOut)
{
   newEffect("OwnerEffect");
   newEffect("OtherEffect");
   const std::string owned = runScript("return OwnerEffect.addEmitter();");
   {
      ConsoleCapture capture;
      // Refusal returns 0, where success returns the emitter's id.
      EXPECT_EQ(runScript("return OtherEffect.addEmitter(" + owned + ");"), "0");
      EXPECT_EQ(runScript("return OwnerEffect.addEmitter(" + owned + ");"), "0") << "not twice in one list";
      EXPECT_TRUE(capture.contains("z2dParticleEffect::addEmitter() - Emitter already belongs to an effect! (" + owned + ")"));
   }
   // SPC joins the two counts with a space: the other effect gained nothing and the owner still
   // lists its emitter once.
   EXPECT_EQ(runScript("return OtherEffect.getEmitterCount() SPC OwnerEffect.getEmitterCount();"), "0 1");

   // Made by script, no effect has initialised it: the effect adopts it with its graphs.
   const std::string loose = runScript("return new z2dParticleEmitter();");
   // No parent reads as 0, the state an emitter must be in before an effect accepts it.
   EXPECT_EQ(runScript("return " + loose + ".getParentEffect();"), "0");
   EXPECT_EQ(runScript("return OtherEffect.addEmitter(" + loose + ");"), loose);
   EXPECT_EQ(runScript("return " + loose + ".getParentEffect();"), runScript("return OtherEffect.getId();"));
   runScript(loose + ".selectGraph(quantity_base);");
   // The default key at time 0 is the sole key, so its value 10 also holds at time 5. Reading it
   // shows that the adopted emitter has working graphs.
   EXPECT_EQ(runScript("return " + loose + ".getGraphValue(5);"), "10");

   // Deleted behind the effect's back: it leaves the list, and nothing touches it afterwards.
   runScript(owned + ".delete();");
   EXPECT_EQ(runScript("return OwnerEffect.getEmitterCount();"), "0");
   runScript("OtherEffect.delete();");
   EXPECT_EQ(runScript("return isObject(" + loose + ");"), "0") << "an effect deletes its emitters with it";
   runScript("OwnerEffect.delete();");
}

// Each row reads the old value, sets a new one and reads it again. The old and new values differ
// in every row, so a setter that did nothing would fail.
TEST(Z2DParticleEffect, EmitterSettersStoreWhatTheGettersRead)
{
   newEffect("SettingsEffect");
   const std::string e = runScript("return SettingsEffect.addEmitter();");
   // Rows share one emitter and run in order, so a setting that appears twice starts from its
   // earlier result: orientation goes FIXED, RANDOM, ALIGNED and back to FIXED. Mode names are
   // accepted in any case and read back in capitals.
   struct Case
   {
      const char* set;
      // Some getters do not mirror the setter's name. The collision status is set with
      // setEmitterCollisionStatus and read with getEffectCollisionStatus, and orientation can be
      // read through two getters.
      const char* get;
      const char* before;
      const char* after;
   } cases[] = {
      {"setVisible(false)", "getVisible()", "1", "0"},
      {"setEmitterName(\"Sparks\")", "getEmitterName()", "Emitter_1", "Sparks"},
      {"setFixedAspect(false)", "getFixedAspect()", "1", "0"},
      {"setFixedForceAngle(90)", "getFixedForceAngle()", "0", "90"},
      {"setParticleOrientationMode(\"random\")", "getParticleOrientationMode()", "FIXED", "RANDOM"},
      {"setParticleOrientationMode(\"ALIGNED\")", "getParticleOrientation()", "RANDOM", "ALIGNED"},
      {"setParticleOrientationMode(\"bogus\")", "getParticleOrientation()", "ALIGNED", "FIXED"},
      {"setAlignAngleOffset(15)", "getAlignAngleOffset()", "0", "15"},
      {"setAlignKeepAligned(true)", "getAlignKeepAligned()", "0", "1"},
      {"setRandomAngleOffset(-30)", "getRandomAngleOffset()", "0", "-30"},
      {"setRandomArc(45)", "getRandomArc()", "360", "45"},
      {"setFixedAngleOffset(12.5)", "getFixedAngleOffset()", "0", "12.5"},
      {"setEmitterType(\"AREA\")", "getEmitterType()", "POINT", "AREA"},
      {"setEmitterType(\"linex\")", "getEmitterType()", "AREA", "LINEX"},
      {"setEmitterType(\"other\")", "getEmitterType()", "LINEX", "POINT"},
      {"setUseEffectEmission(false)", "getUseEffectEmission()", "1", "0"},
      {"setLinkEmissionRotation(true)", "getLinkEmissionRotation()", "0", "1"},
      {"setIntenseParticles(true)", "getIntenseParticles()", "0", "1"},
      {"setSingleParticle(true)", "getSingleParticle()", "0", "1"},
      {"setAttachPositionToEmitter(true)", "getAttachPositionToEmitter()", "0", "1"},
      {"setAttachRotationToEmitter(true)", "getAttachRotationToEmitter()", "0", "1"},
      {"setFirstInFrontOrder(true)", "getFirstInFrontOrder()", "0", "1"},
      {"setEmitterCollisionStatus(false)", "getEffectCollisionStatus()", "1", "0"},
      {"setBlending(false, \"ONE\", \"ZERO\")", "getBlending()", "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", "0 ONE ZERO"},
      {"setPivotPoint(0.25, 0.75)", "getPivotPoint()", "0.500000 0.500000", "0.250000 0.750000"},
      {"setPivotPoint(\"0.1 0.2\")", "getPivotPoint()", "0.250000 0.750000", "0.100000 0.200000"},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(runScript("return " + e + "." + c.get + ";"), c.before) << c.set;
      ConsoleCapture capture;
      runScript(e + "." + c.set + ";");
      // Unknown modes are silent too: "bogus" falls back to FIXED and "other" to POINT, with no
      // message.
      EXPECT_TRUE(capture.texts().empty()) << c.set;
      EXPECT_EQ(runScript("return " + e + "." + c.get + ";"), c.after) << c.set;
   }
   z2dParticleEmitter* emitter = emitterOf(e);
   // Uses the 90 set by the table above. The components are compared with a tolerance because
   // turning an angle into a float vector need not give exactly 1 and 0.
   EXPECT_NEAR(emitter->getFixedForceDirection().x, 1.0f, 1e-6) << "90 degrees points the force along +x";
   EXPECT_NEAR(emitter->getFixedForceDirection().y, 0.0f, 1e-6);
   runScript("SettingsEffect.delete();");
}

// Covers input the emitter rejects or replaces with a default, and checks both the message and the
// setting that remains.
TEST(Z2DParticleEffect, EmitterRefusalsWarnAndKeepTheSetting)
{
   newEffect("RefuseEffect");
   const std::string e = runScript("return RefuseEffect.addEmitter();");
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return " + e + ".setImageMap(\"missing\");"), "0");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"z2dParticleEmitter::setImageMap() - z2dImageMapDatablock Datablock is invalid! (missing)"});
      // Drops the message already checked, so the next test for silence sees the output of its own
      // call alone.
      capture.clear();
      EXPECT_EQ(runScript("return " + e + ".setImageMap(\"\");"), "0");
      EXPECT_TRUE(capture.texts().empty()) << "an empty name is refused quietly";
   }
   {
      ConsoleCapture capture;
      // The destination factor is left out, so it takes its default, and the bad source factor is
      // replaced by SRC_ALPHA. The result equals the initial blending.
      runScript(e + ".setBlending(true, \"NOT_A_FACTOR\");");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"z2dParticleEmitter::setBlending() - Invalid srcBlendFactor 'NOT_A_FACTOR', defaulting to SRC_ALPHA!"});
      EXPECT_EQ(runScript("return " + e + ".getBlending();"), "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA");
      capture.clear();
      // The factors are judged separately: the valid ONE is stored even though NOPE is replaced by
      // the default destination.
      runScript(e + ".setBlending(true, \"ONE\", \"NOPE\");");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"z2dParticleEmitter::setBlending() - Invalid dstBlendFactor 'NOPE', defaulting to ONE_MINUS_SRC_ALPHA!"});
      EXPECT_EQ(runScript("return " + e + ".getBlending();"), "1 ONE ONE_MINUS_SRC_ALPHA");
   }
   {
      ConsoleCapture capture;
      // Three malformed forms: a pair followed by an extra argument, a single number, and three
      // numbers in one string. Each must warn once and leave the pivot at its default centre.
      runScript(e + ".setPivotPoint(\"0.3 0.3\", 1);" + e + ".setPivotPoint(0.2);" + e + ".setPivotPoint(\"1 2 3\");");
      EXPECT_EQ(capture.texts().size(), 3u);
      EXPECT_TRUE(capture.contains("z2dParticleEmitter::setPivotPoint() - Invalid number of parameters!"));
      EXPECT_EQ(runScript("return " + e + ".getPivotPoint();"), "0.500000 0.500000");
   }
   // The quad's corners follow the pivot: "0 0" puts the top-left corner on the particle's
   // position, (1, 1) the bottom-right one.
   z2dParticleEmitter* emitter = emitterOf(e);
   runScript(e + ".setPivotPoint(\"0 0\");");
   // Corners run top-left, top-right, bottom-right, bottom-left, and each is the unit-square
   // corner minus the pivot. With pivot (0, 0) the unit square is unchanged.
   const Point2F topLeft[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(emitter->getQuadCorners()[i], topLeft[i]) << i;
   runScript(e + ".setPivotPoint(1, 1);");
   // Subtracting (1, 1) moves the first corner from (0, 0) to (-1, -1) and the third from (1, 1)
   // to (0, 0). The order of the corners stays the same.
   const Point2F bottomRight[4] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(emitter->getQuadCorners()[i], bottomRight[i]) << i;
   // With no image map set, the name part is empty and the separator and frame number remain,
   // which is why the expected text starts with a space.
   EXPECT_EQ(runScript("return " + e + ".getImageMapNameFrame();"), " 0");
   EXPECT_EQ(runScript("return " + e + ".getAnimationName();"), "");
   runScript("RefuseEffect.delete();");
}

// Copies one effect onto another that already has an emitter, which shows what is overwritten,
// what is appended and what is left behind.
TEST(Z2DParticleEffect, CopyCarriesSettingsGraphsAndFreshEmitters)
{
   newEffect("CopySource");
   newEffect("CopyTarget");
   // The copied settings are given values other than their defaults, so a setting that was not
   // carried over would show. The second source emitter is deleted before the copy to leave a
   // removed entry behind.
   runScript("CopyTarget.addEmitter();"
             "CopySource.setEffectLifeMode(\"KILL\", 3); CopySource.setEffectCollisionStatus(false);"
             "CopySource.selectGraph(speed_scale); CopySource.addDataKey(10, 4);"
             "$CopyEmitter = CopySource.addEmitter(); $CopyEmitter.setEmitterName(\"Flame\");"
             "$CopyEmitter.setEmitterType(AREA); $CopyEmitter.setPivotPoint(0, 1); $CopyEmitter.setBlending(0, ONE, ONE);"
             "$CopyEmitter.setVisible(false); $CopyEmitter.setEmitterCollisionStatus(false);"
             "$CopyEmitter.selectGraph(red_life); $CopyEmitter.addDataKey(0.5, 0.25);"
             "$Deleted = CopySource.addEmitter(); $Deleted.delete();");
   auto* source = dynamic_cast<z2dParticleEffect*>(scriptObject("CopySource"));
   auto* target = dynamic_cast<z2dParticleEffect*>(scriptObject("CopyTarget"));
   source->copyTo(target);
   EXPECT_EQ(runScript("return CopyTarget.getEffectLifeMode() SPC CopyTarget.getEffectCollisionStatus();"), "KILL 3.000000 0");
   EXPECT_EQ(runScript("return CopyTarget.getEmitterCount();"), "2") << "the target's own emitter stays; the deleted one is skipped";
   // Index 0 is the emitter the target had before, so the copy comes after it at index 1.
   const std::string copy = runScript("return CopyTarget.getEmitterObject(1);");
   EXPECT_EQ(runScript("return " + copy + ".getEmitterName();"), "Emitter_2") << "a copy is named by its new effect";
   EXPECT_EQ(runScript("return " + copy + ".getEmitterType() SPC " + copy + ".getPivotPoint() SPC " + copy + ".getBlending();"),
             "AREA 0.000000 1.000000 0 ONE ONE");
   // The source emitter is hidden, yet its copy reads 1, the value a new emitter starts with.
   EXPECT_EQ(runScript("return " + copy + ".getVisible() SPC " + copy + ".getEffectCollisionStatus();"), "1 0")
      << "visibility is not copied; the collision status is";
   // The getters below need a selection on the target and on the copied emitter, so both are
   // selected explicitly.
   runScript("CopyTarget.selectGraph(speed_scale);" + copy + ".selectGraph(red_life);");
   // Both reads fall exactly on copied keys, 4 at time 10 and 0.25 at time 0.5. Graphs left at
   // their defaults would both give 1.
   EXPECT_EQ(runScript("return CopyTarget.getGraphValue(10) SPC " + copy + ".getGraphValue(0.5);"), "4 0.25");
   runScript("CopySource.delete(); CopyTarget.delete();");
}

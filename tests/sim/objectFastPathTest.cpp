// The short cuts of object creation and field writes: creation callbacks looked up before they
// are called, the class of a `new` found by name and its kind remembered from the last object,
// the $instantGroup read, and text writes that go straight into a dynamic field. Each case gives
// what the long way gives; the code sites are shared between cases on purpose, so a remembered
// answer that outlives its reason shows.

#include "console/consoleTypes.h"
#include "sim/simDataBlock.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

/// A class with a class field `count` (a dynamic field of script objects), a field whose writes
/// are refused, one whose reads are filtered, fields of other types and of two elements, and a
/// record of the class-field writes it is told of.
class FastPathFieldProbe : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(FastPathFieldProbe);
   static void registerPersistentFields()
   {
      Parent::registerPersistentFields();
      addField("count", TypeS32, Offset(count, FastPathFieldProbe));
      addProtectedField("sealed", TypeS32, Offset(sealed, FastPathFieldProbe), &refuse);
      addProtectedField("shown", TypeS32, Offset(shown, FastPathFieldProbe), &defaultProtectedSetFunction,
                        &showFiltered);
      addField("pair", TypeS32, Offset(pair, FastPathFieldProbe), 2);
      addField("flag", TypeBool, Offset(flag, FastPathFieldProbe));
      addField("ratio", TypeF32, Offset(ratio, FastPathFieldProbe));
   }
   void onStaticModified(const char* fieldName, const char* value) override
   {
      modified.push_back(std::string(fieldName) + "=" + value);
   }
   static bool refuse(void*, const char*) { return false; }
   static const char* showFiltered(void*, const char*) { return "-3"; }

   S32 count = 0;
   S32 sealed = 7;
   S32 shown = 4;
   S32 pair[2] = {};
   bool flag = false;
   F32 ratio = 0;
   std::vector<std::string> modified;
};
IMPLEMENT_CONOBJECT(FastPathFieldProbe);

/// A datablock that counts its preloads: `new` must preload datablocks, and only them.
class FastPathPreloadProbe : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(FastPathPreloadProbe);
   bool preload(bool server, char* errorBuffer) override
   {
      preloads++;
      return Parent::preload(server, errorBuffer);
   }
   static inline S32 preloads = 0;
};
IMPLEMENT_CO_DATABLOCK_V1(FastPathPreloadProbe);

namespace
{
class ObjectFastPathTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      runScript("function fpStore(%o, %v) { %o.count = %v; return %o.count; }"
                "function fpBump(%o) { %o.count = %o.count + 1; return %o.count; }"
                "function fpStoreAt(%o, %i, %v) { %o.count[%i] = %v; return %o.count[%i]; }"
                "function fpSeal(%o, %v) { %o.sealed = %v; return %o.sealed; }"
                "function fpMake(%class) { return new (%class)(); }");
   }

   /// A script and the text it must answer.
   struct Case
   {
      const char* script;
      const char* expected;
   };
   template <size_t N> static void expectEach(const Case (&cases)[N])
   {
      for (const Case& c : cases)
         EXPECT_EQ(runScript(c.script), c.expected) << c.script;
   }
};

TEST_F(ObjectFastPathTest, TextWritesKeepTheirTextAndTheFieldsKind)
{
   runScript("$fpObject = new ScriptObject(); $fpProbe = new FastPathFieldProbe();");
   auto* probe = dynamic_cast<FastPathFieldProbe*>(scriptObject("$fpProbe"));
   ASSERT_NE(probe, nullptr);

   const Case cases[] = {
      // A dynamic field keeps the text byte for byte, whatever number it may also read as.
      { "return fpStore($fpObject, \"007\") SPC ($fpObject.count + 1);", "007 8" },
      { "return fpStore($fpObject, \"-0\") @ \"|\" @ ($fpObject.count + 1);", "-0|1" },
      { "return \"[\" @ fpStore($fpObject, \" 5\") @ \"]\" SPC ($fpObject.count | 0);", "[ 5] 5" },
      { "return fpStore($fpObject, \"1234567890\") SPC ($fpObject.count | 0);", "1234567890 1234567890" },
      { "return fpStore($fpObject, \"2 3\") SPC getWord($fpObject.count, 1);", "2 3 3" },
      { "return fpStore($fpObject, \"-12\") + 1;", "-11" },
      // A number made by arithmetic goes in as its text and reads back as that number.
      { "fpStore($fpObject, 41); return fpBump($fpObject) SPC fpBump($fpObject) SPC ($fpObject.count | 0);",
        "42 43 43" },
      { "fpStore($fpObject, 999999); return fpBump($fpObject) SPC ($fpObject.count | 0);", "1e+06 1" },
      // The text of a stored integer is made in the field's own small buffer, at every length.
      { "fpStore($fpObject, 12344); return fpBump($fpObject) @ \"|\" @ $fpObject.count;", "12345|12345" },
      { "fpStore($fpObject, -999998); return fpBump($fpObject) @ \"|\" @ $fpObject.count;", "-999997|-999997" },
      { "fpStore($fpObject, \"1.5\"); return fpBump($fpObject) SPC ($fpObject.count | 0);", "2.5 2" },
      // A long text, then a short one in the same field.
      { "%t = \"\"; for (%i = 0; %i < 40; %i++) %t = %t @ \"abcdefghij\";"
        "return strlen(fpStore($fpObject, %t)) SPC fpStore($fpObject, \"x\");",
        "400 x" },
      // Indexed writes name a field of their own; an empty index is the plain field.
      { "return fpStoreAt($fpObject, 2, \"two\") SPC $fpObject.count2 SPC fpStoreAt($fpObject, \"\", \"one\");",
        "two two one" },
      // Emptied, the field is gone.
      { "fpStore($fpObject, \"\"); fpStoreAt($fpObject, 2, \"\"); return $fpObject.getDynamicFieldCount();", "0" },
      // The same sites on the class field: its type reads the text, nothing dynamic is made.
      { "return fpStore($fpProbe, \"007\") SPC fpStore($fpProbe, \"12abc\") SPC fpBump($fpProbe);", "7 12 13" },
      { "return fpStore($fpObject, 5) SPC fpStore($fpProbe, 6) SPC fpBump($fpObject) SPC fpBump($fpProbe);",
        "5 6 6 7" },
      { "return fpStoreAt($fpProbe, 0, 30) SPC fpStoreAt($fpProbe, 1, 40) SPC $fpProbe.count;", "30  30" },
      { "return $fpProbe.getDynamicFieldCount();", "0" },
      // A refused write leaves the class field as it was.
      { "return fpSeal($fpProbe, 99) SPC fpSeal($fpObject, 99);", "7 99" },
      // A component of a vector text held by a field.
      { "$fpObject.pos = \"4 5 6\"; $fpObject.pos.z = 9; return $fpObject.pos;", "4 5 9" },
   };
   expectEach(cases);

   // Class-field writes are still announced to the object, with the text as written.
   ASSERT_FALSE(probe->modified.empty());
   EXPECT_EQ(probe->modified.front(), "count=007");
   runScript("$fpObject.delete(); $fpProbe.delete();");
   // A deleted object takes no write and reads as empty.
   EXPECT_EQ(runScript("return \"[\" @ fpStore($fpObject, 3) @ fpBump($fpObject) @ \"]\";"), "[]");
}

TEST_F(ObjectFastPathTest, NumbersStoredInLoopsReadBackAsTheirText)
{
   // `%o.f = %o.f + <n>;` in a loop stores the number without making the statement's text when
   // nothing reads that text; wherever something does read it, it must still be the number's.
   runScript("function fpLoopBump(%o, %n) { for (%i = 0; %i < %n; %i++) %o.count = %o.count + 1; }"
             "function fpLoopStep(%o, %n, %step) { for (%i = 0; %i < %n; %i++) %o.count = %o.count + %step;"
             "   return %o.count; }"
             "function fpLastBump(%o) { %o.count = %o.count + 1; }"
             "function fpLoopVector(%o, %v) { %s = 0; for (%i = 0; %i < 3; %i++) { %o.count = %o.count + 1;"
             "   %s = %s + %v.y; } return %s SPC %o.count; }"
             "function fpLoopThenText(%o) { for (%i = 0; %i < 4; %i++) %o.count = %o.count + 2;"
             "   %t = %o.count; return %t @ \"|\" @ strlen(%o.count); }");
   const Case cases[] = {
      // A function without `return` answers its last statement's text.
      { "%o = new ScriptObject(); %o.count = 0; %r = fpLoopBump(%o, 5) @ \"|\" @ %o.count; %o.delete(); return %r;",
        "5|5" },
      { "%o = new ScriptObject(); %o.count = 41; %r = fpLastBump(%o) SPC %o.count; %o.delete(); return %r;",
        "42 42" },
      { "%o = new ScriptObject(); %o.count = 0; %r = fpLoopThenText(%o); %o.delete(); return %r;", "8|1" },
      // Negative numbers, zero reached from below and a stored text that is no integer.
      { "%o = new ScriptObject(); %o.count = -3; %r = fpLoopStep(%o, 3, 1) SPC fpLoopStep(%o, 2, -1);"
        "%o.delete(); return %r;",
        "0 -2" },
      { "%o = new ScriptObject(); %o.count = \"-0\"; %r = fpLoopStep(%o, 1, 0) @ \"|\" @ %o.count;"
        "%o.delete(); return %r;",
        "0|0" },
      { "%o = new ScriptObject(); %o.count = 0; %r = fpLoopStep(%o, 3, 0.5) SPC fpLoopStep(%o, 1, 0.5);"
        "%o.delete(); return %r;",
        "1.5 2" },
      { "%o = new ScriptObject(); %o.count = \"abc\"; %r = fpLoopStep(%o, 2, 3); %o.delete(); return %r;", "6" },
      // A vector's component read in the same loop is read from the vector's own text.
      { "%o = new ScriptObject(); %o.count = 10; %r = fpLoopVector(%o, \"1 2 3\"); %o.delete(); return %r;",
        "6 13" },
      // Set to "" after numeric stores, the field is gone and reads empty.
      { "%o = new ScriptObject(); %o.count = 0; fpLoopBump(%o, 3); %o.count = \"\";"
        "%r = \"[\" @ %o.count @ \"]\" SPC %o.getDynamicFieldCount() SPC fpLoopStep(%o, 2, 1); %o.delete(); return %r;",
        "[] 0 2" },
   };
   expectEach(cases);

   // A dump and a save show the field's text as a script would read it.
   ConsoleCapture capture;
   runScript("$fpDumped = new ScriptObject(); $fpDumped.count = 7; fpLoopBump($fpDumped, 5); $fpDumped.dump();");
   const std::vector<std::string> texts = capture.texts();
   EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
      return text.find("count = \"12\"") != std::string::npos;
   })) << "the dump shows the stored number";
   runScript("$fpDumped.delete();");
}

TEST_F(ObjectFastPathTest, AnIdArrivingAsTextNamesTheObjectItsTextNames)
{
   // An object handed over as text (an argument made by `@`, a field's value) is selected by its
   // digits without the text look-up; any text that is not digits alone still goes through it.
   runScript("function fpTextBump(%o) { %o.count = %o.count + 1; return %o.count; }"
             "function fpTextPeek(%o) { return %o.count; }"
             "function fpTextOne(%s) { return \"[\" @ %s @ \"]\"; }");
   const std::string answer = runScript(
      "%a = new ScriptObject(); %a.count = 4;"
      "%b = new ScriptObject(); %b.count = 40; %b.link = %a;"
      "%r = fpTextOne(fpTextBump(%a @ \"\") SPC fpTextBump(\"00\" @ %a) SPC %a.count);"
      "%r = %r @ fpTextOne(fpTextBump(%a @ \"x\") SPC fpTextPeek(%a @ \"x\") SPC %a.count);"
      "%r = %r @ fpTextOne(fpTextBump(%b.link) SPC fpTextPeek(%b.link) SPC fpTextBump(%b) SPC fpTextPeek(%b @ \"\"));"
      "%r = %r @ fpTextOne(fpTextBump(\"-\" @ %a) SPC fpTextBump(\"+\" @ %a) SPC %a.count);"
      "%r = %r @ fpTextOne(fpTextBump(\"0000000000\" @ %a) SPC %a.count);"
      "%r = %r @ fpTextOne(fpTextBump(\" \" @ %a) SPC %a.count);"
      "%r = %r @ fpTextOne(fpTextBump(\"\") SPC fpTextBump(\"0\") SPC fpTextPeek(0));"
      "%gone = %b @ \"\"; %b.delete();"
      "%r = %r @ fpTextOne(fpTextBump(%gone) SPC fpTextPeek(%gone));"
      "%a.delete();"
      "return %r;");
   EXPECT_EQ(answer, "[5 6 6][7 7 7][8 8 41 41][  8][9 9][ 9][  ][ ]");
}

TEST_F(ObjectFastPathTest, ClassFieldsReadAsNumbersAsTheirTextWouldRead)
{
   // One site reads a class field of the probe and a dynamic field of a script object in turns,
   // as a number and as text.
   runScript("function fpNumber(%o, %f) { return %o.getFieldValue(%f) @ \"|\" @ (%o.count + 0) @ \"|\" @ (%o.count | 0); }"
             "function fpRead(%o) { return (%o.shown + 0) SPC (%o.pair + 0) SPC (%o.flag * 2) SPC (%o.ratio * 1)"
             "   SPC (%o.pair[1] | 0) SPC %o.shown; }");
   runScript("$fpProbe2 = new FastPathFieldProbe(); $fpObject2 = new ScriptObject();");
   const Case cases[] = {
      { "$fpProbe2.count = 2147483647; return fpNumber($fpProbe2, count);", "2147483647|2.14748e+09|2147483647" },
      { "$fpProbe2.count = -5; return fpNumber($fpProbe2, count);", "-5|-5|-5" },
      { "$fpObject2.count = \"12abc\"; return fpNumber($fpObject2, count);", "12abc|12|12" },
      { "$fpProbe2.count = \"12abc\"; return fpNumber($fpProbe2, count);", "12|12|12" },
      // A read filter decides the value; a field of two elements has no value of its own.
      { "$fpProbe2.pair[1] = 9; $fpProbe2.flag = true; $fpProbe2.ratio = 0.1; return fpRead($fpProbe2);",
        "-3 0 2 0.1 9 -3" },
      { "$fpObject2.shown = 5; $fpObject2.pair = 6; $fpObject2.flag = 7; $fpObject2.ratio = 8;"
        "return fpRead($fpObject2);",
        "5 6 14 8 0 5" },
      { "$fpProbe2.flag = false; $fpProbe2.pair[1] = 4; return fpRead($fpProbe2);", "-3 0 0 0.1 4 -3" },
   };
   expectEach(cases);
   runScript("$fpProbe2.delete(); $fpObject2.delete();");
}

TEST_F(ObjectFastPathTest, RememberedFieldsGoWithTheirObject)
{
   // A site remembers the field it found on the last object: another object, an emptied field, a
   // deleted object (whose memory the next may take) and one deleted mid-statement all change it.
   runScript("function fpPeek(%o) { return %o.count; }"
             "function fpKill(%o) { %o.delete(); return 1; }"
             "function fpBumpKill(%o) { %o.count = %o.count + fpKill(%o); return isObject(%o) @ \"|\" @ %o.count; }");
   const Case cases[] = {
      { "%a = new ScriptObject(); %b = new ScriptObject(); fpStore(%a, 1); fpStore(%b, 2);"
        "%r = fpBump(%a) SPC fpBump(%b) SPC fpBump(%a) SPC fpPeek(%b) SPC fpPeek(%a); %a.delete(); %b.delete(); return %r;",
        "2 3 3 3 3" },
      { "%a = new ScriptObject(); fpStore(%a, 5); fpBump(%a); %a.count = \"\";"
        "%r = \"[\" @ fpPeek(%a) @ \"]\" SPC fpBump(%a) SPC %a.getDynamicFieldCount(); %a.delete(); return %r;",
        "[] 1 1" },
      { "%p = new FastPathFieldProbe(); %a = new ScriptObject(); fpStore(%a, 8);"
        "%r = fpBump(%a) SPC fpBump(%p) SPC fpBump(%a) SPC %p.getDynamicFieldCount(); %a.delete(); %p.delete(); return %r;",
        "9 1 10 0" },
      { "for (%i = 0; %i < 20; %i++) { %a = new ScriptObject(); %r = fpStore(%a, %i) SPC fpPeek(%a) SPC fpBump(%a);"
        "   %a.delete(); %c = new ScriptObject(); %c.other = 1; %r = %r SPC \"[\" @ fpPeek(%c) @ fpBump(%c) @ \"]\";"
        "   %c.delete(); } return %r;",
        "19 19 20 [1]" },
      { "%a = new ScriptObject(); fpStore(%a, 3); return fpBumpKill(%a);", "0|" },
   };
   expectEach(cases);
}

TEST_F(ObjectFastPathTest, CreationCallbacksRunWhereverTheyAreDefined)
{
   runScript("$fpLog = \"\"; $fpFirst = new ScriptObject() { class = FpLater; };");
   EXPECT_EQ(runScript("return $fpLog;"), "");

   // Defined after the first object of the class was made: the next ones find them.
   runScript("function FpLater::onAdd(%this) { $fpLog = $fpLog SPC \"add\" SPC (%this == %this.getId()); }"
             "function FpLater::onRemove(%this) { $fpLog = $fpLog SPC \"remove\" SPC %this; }");
   const std::string first = runScript("return $fpFirst;");
   const std::string second = runScript("$fpSecond = new ScriptObject() { class = FpLater; }; return $fpSecond;");
   runScript("$fpFirst.delete(); $fpSecond.delete();");
   EXPECT_EQ(runScript("return $fpLog;"), " add 1 remove " + first + " remove " + second);

   // A package activated later adds a callback to every script object and group; deactivated,
   // the callback is gone again.
   runScript("$fpLog = \"\";"
             "package FpCallbacks {"
             "   function ScriptObject::onAdd(%this) { $fpLog = $fpLog SPC \"object\"; }"
             "   function ScriptGroup::onRemove(%this) { $fpLog = $fpLog SPC \"group\"; }"
             "};");
   runScript("new ScriptObject().delete(); new ScriptGroup().delete(); activatePackage(FpCallbacks);"
             "new ScriptObject().delete(); new ScriptGroup().delete(); deactivatePackage(FpCallbacks);"
             "new ScriptObject().delete(); new ScriptGroup().delete();");
   EXPECT_EQ(runScript("return $fpLog;"), " object group");
}

TEST_F(ObjectFastPathTest, NewTakesEachClassForWhatItIs)
{
   // One `new` site making objects of different kinds in turns: only the datablocks preload,
   // only the groups take members, and a name of the wrong case is no class.
   ConsoleCapture capture;
   FastPathPreloadProbe::preloads = 0;
   const std::string made = runScript(
      "%kinds = \"\"; %classes = \"ScriptObject FastPathPreloadProbe SimGroup FastPathPreloadProbe ScriptObject\";"
      "for (%i = 0; %i < getWordCount(%classes); %i++)"
      "{"
      "   %o = fpMake(getWord(%classes, %i));"
      "   %kinds = %kinds SPC %o.getClassName() @ \":\" @ %o.isMemberOfClass(SimSet);"
      "   %o.delete();"
      "}"
      "return %kinds;");
   EXPECT_EQ(made, " ScriptObject:0 FastPathPreloadProbe:0 SimGroup:1 FastPathPreloadProbe:0 ScriptObject:0");
   EXPECT_EQ(FastPathPreloadProbe::preloads, 2);

   EXPECT_EQ(runScript("return fpMake(\"scriptOBJECT\") + 0;"), "0");
   const std::vector<std::string> texts = capture.texts();
   EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
      return text.find("Unable to instantiate non-conobject class scriptOBJECT.") != std::string::npos;
   }));
}

TEST_F(ObjectFastPathTest, InstantGroupIsReadAtEachCreation)
{
   runScript("new SimGroup(FpInstantA); new SimGroup(FpInstantB);"
             "function fpWhere(%o) {"
             "   %g = %o.getGroup(); %o.delete();"
             "   if (%g == FpInstantA.getId()) return \"inFirst\";"
             "   return %g == FpInstantB.getId() ? \"inSecond\" : \"elsewhere\";"
             "}");
   const std::string placed = runScript(
      "%r = \"\"; %groups = \"FpInstantA FpInstantB none\";"
      "for (%i = 0; %i < 3; %i++)"
      "{"
      "   $instantGroup = getWord(%groups, %i);"
      "   %r = %r SPC fpWhere(new ScriptObject());"
      "}"
      "deleteVariables(\"$instantGroup\");"
      "%r = %r SPC fpWhere(new ScriptObject());"
      "$instantGroup = FpInstantB;"
      "%r = %r SPC fpWhere(new ScriptObject());"
      "$instantGroup = \"\";"
      "return %r;");
   EXPECT_EQ(placed, " inFirst inSecond elsewhere elsewhere inSecond");
   runScript("FpInstantA.delete(); FpInstantB.delete();");
}
} // namespace

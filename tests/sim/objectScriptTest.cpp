// The object instructions of the script language, ScriptObject and ScriptGroup callbacks, and
// ConsoleLogger, run through script text.

#include "sim/consoleLogger.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Builds a path in the system temp folder with the process id in it, so two test processes running
// at once do not write the same file. The file is not created or removed here; the caller does
// both.
std::string tempPath(const char* name)
{
   return (std::filesystem::temp_directory_path() / ("zemora_obj_" + std::to_string(::getpid()) + "_" + name)).string();
}
} // namespace

// There is no TearDown: the tests delete their own objects through script, and each test uses
// object names of its own.
class ObjectScriptTest : public ::testing::Test
{
protected:
   void SetUp() override { startSimForTests(); }
};

TEST_F(ObjectScriptTest, NewBlocksNestAndFollowInstantGroup)
{
   runScript("new SimGroup(NestOuter) {"
             "   new ScriptObject(NestChild) { value = 4; };"
             "   new SimSet(NestSet) {"
             "      new ScriptObject(NestInSet) { };"
             "   };"
             "};");
   // A child written inside a group's block gets that group as its own, which is what later lets
   // the group's deletion take the child along.
   EXPECT_EQ(Sim::findObject("NestChild")->getGroup(), Sim::findObject("NestOuter"));
   // Objects nested in a plain set join the set and live in the root group.
   SimObject* inSet = Sim::findObject("NestInSet");
   ASSERT_NE(inSet, nullptr);
   EXPECT_EQ(inSet->getGroup(), Sim::getRootGroup());
   EXPECT_TRUE(static_cast<SimSet*>(Sim::findObject("NestSet"))->isMember(inSet));

   // The variable is cleared in the same script that sets it; otherwise objects created later
   // would go on landing in InstantTarget.
   runScript("new SimGroup(InstantTarget); $instantGroup = InstantTarget;"
             "new ScriptObject(InstantChild);"
             "$instantGroup = \"\";");
   EXPECT_EQ(Sim::findObject("InstantChild")->getGroup(), Sim::findObject("InstantTarget"));
   // NestInSet needs a delete of its own: it belongs to the root group, so it does not go when
   // NestOuter takes NestSet with it.
   runScript("NestOuter.delete(); NestInSet.delete(); InstantTarget.delete();");
   // The script never deleted InstantChild by name, so its absence shows that it went with the
   // group it was placed in.
   EXPECT_EQ(Sim::findObject("InstantChild"), nullptr);
}

// No class is set on these objects: the handler is found through the object's name, so
// SelfDeleting::onAdd runs both for the top-level creation and for the one nested in the group.
TEST_F(ObjectScriptTest, AnObjectDeletedByItsOwnOnAddIsNoObject)
{
   // `new` answers 0, nothing is added in its place, and the script runs on.
   runScript("function SelfDeleting::onAdd(%this) { %this.delete(); }"
             "$made = new ScriptObject(SelfDeleting) { value = 1; }; $after = 1;"
             "new SimGroup(SelfDeletingHost) { new ScriptObject(SelfDeleting); new ScriptObject(SelfDeletingSibling); };");
   EXPECT_EQ(runScript("return $made;"), "0");
   EXPECT_EQ(runScript("return $after;"), "1");
   EXPECT_EQ(runScript("return isObject(SelfDeleting);"), "0");
   // The first nested object removed itself during creation, so the host counts 1 and index 0 is
   // already the sibling.
   EXPECT_EQ(runScript("return SelfDeletingHost.getCount() SPC SelfDeletingHost.getObject(0).getName();"),
             "1 SelfDeletingSibling");
   runScript("SelfDeletingHost.delete();");
}

TEST_F(ObjectScriptTest, FieldsAndVectorComponents)
{
   // None of the names written here is declared by the class, so they become dynamic fields. A
   // component write replaces one word of the stored string: y is the second word, so "1 2 3"
   // becomes "1 5 3".
   runScript("new ScriptObject(FieldHost) { position = \"1 2 3\"; };"
             "FieldHost.position.y = 5;"
             "FieldHost.list[2] = \"two\";"
             "%v = \"1 2 3\"; %v.y = 7; $vec = %v;");
   EXPECT_EQ(runScript("return FieldHost.position;"), "1 5 3");
   EXPECT_EQ(runScript("return FieldHost.position.z;"), "3");
   // An indexed write is stored under the name and index joined together, so list[2] and list2 are
   // the same field and both reads give "two".
   EXPECT_EQ(runScript("return FieldHost.list2 @ \"|\" @ FieldHost.getFieldValue(list2);"), "two|two");
   EXPECT_EQ(runScript("return $vec;"), "1 7 3");
   // The two are position and list2. Writing position.y changed the existing field and did not add
   // one.
   EXPECT_EQ(runScript("return FieldHost.getDynamicFieldCount();"), "2");
   // A declared field reports its type, while a dynamic one has none, which leaves nothing after
   // the comma.
   EXPECT_EQ(runScript("return FieldHost.getFieldType(internalName) @ \",\" @ FieldHost.getFieldType(position);"),
             "string,");
   EXPECT_EQ(runScript("FieldHost.setFieldValue(internalName, \"in\"); return FieldHost.getInternalName();"), "in");
   // The first digit shows that a base class counts and that letter case does not matter
   // (simobject for SimObject); the second that a ScriptObject is not a SimSet.
   EXPECT_EQ(runScript("return FieldHost.isMemberOfClass(simobject) @ FieldHost.isMemberOfClass(SimSet);"), "10");
   EXPECT_EQ(runScript("return FieldHost.getClassName() @ \" \" @ FieldHost.getGroup();"),
             "ScriptObject " + std::to_string(S32(Sim::getRootGroup()->getId())));
   EXPECT_EQ(runScript("return FieldHost.call(getName);"), "FieldHost");
   runScript("FieldHost.delete();");
}

TEST_F(ObjectScriptTest, DatablocksRedeclare)
{
   ConsoleCapture capture;
   // Taken before the declarations so that the later check measures only the growth, whatever
   // blocks the group already holds.
   const U32 before = Sim::getDataBlockGroup()->size();
   // The second declaration has the same name and class, so it updates the existing block instead
   // of making another: speed ends at 2 and the group grows by one.
   runScript("datablock SimDataBlock(RedeclaredBlock) { speed = 1; };"
             "datablock SimDataBlock(RedeclaredBlock) { speed = 2; };");
   SimObject* block = Sim::findObject("RedeclaredBlock");
   ASSERT_NE(block, nullptr);
   // Datablocks take their ids from a low range of their own, checked here as 3 to 1026 with both
   // ends included, which is 1024 ids.
   EXPECT_GE(block->getId(), 3u);
   EXPECT_LE(block->getId(), 1026u);
   EXPECT_EQ(runScript("return RedeclaredBlock.speed;"), "2");
   EXPECT_EQ(Sim::getDataBlockGroup()->size(), before + 1);

   // With another class the declaration is refused as a whole: the error is printed and speed
   // stays at 2, so the body's 3 is not applied to the old block.
   runScript("datablock ScriptObject(RedeclaredBlock) { speed = 3; };");
   EXPECT_TRUE(capture.contains("Cannot re-declare data block RedeclaredBlock with a different class."));
   EXPECT_EQ(runScript("return RedeclaredBlock.speed;"), "2");
   runScript("deleteDataBlocks();");
}

TEST_F(ObjectScriptTest, MethodsClassesAndParentCalls)
{
   // The class and superclass fields build the look-up chain MethodHero, MethodBase, ScriptObject.
   // Parent:: goes one step along it from the function's own namespace, so describe collects
   // "class+", then "super+", then "base".
   runScript("function ScriptObject::describe(%this) { return \"base\"; }"
             "function MethodBase::describe(%this) { return \"super+\" @ Parent::describe(%this); }"
             "function MethodHero::describe(%this) { return \"class+\" @ Parent::describe(%this); }"
             "function MethodHero::onAdd(%this) { $heroAdded = %this.getName(); }"
             "function MethodHero::onRemove(%this) { $heroRemoved = %this.describe(); }"
             "new ScriptObject(MethodObj) { class = MethodHero; superclass = MethodBase; };");
   EXPECT_EQ(runScript("return MethodObj.describe();"), "class+super+base");
   EXPECT_EQ(runScript("return $heroAdded;"), "MethodObj");
   EXPECT_EQ(runScript("return MethodObj.isMethod(describe) @ MethodObj.isMethod(nothingHere);"), "10");
   runScript("MethodObj.delete();");
   // onRemove ran while the class methods were still reachable.
   EXPECT_EQ(runScript("return $heroRemoved;"), "class+super+base");

   // The handler is written on ScriptGroup itself, so a group without a script class reaches it.
   // Used as a value, %g is the object's id, which is what the two globals are compared by.
   runScript("function ScriptGroup::onAdd(%this) { $groupAdded = %this.getId(); }"
             "%g = new ScriptGroup(CallbackGroup); $groupId = %g;");
   EXPECT_EQ(runScript("return $groupAdded;"), runScript("return $groupId;"));
   runScript("CallbackGroup.delete();");
}

TEST_F(ObjectScriptTest, AMethodThatDeletesItsObjectReturnsSafely)
{
   // After deleting its object, finish still writes a field through %this and must go on to its
   // return. In twice the deletion happens one call deeper, and the outer method then uses the
   // stale %this again.
   runScript("function SelfDeleter::finish(%this) { %this.delete(); %this.gone = 1; return \"done\"; }"
             "function SelfDeleter::twice(%this) { %this.finish(); return %this.getId(); }");
   // The objects have no name, so the test keeps the id as text, both to build the call and to
   // look the object up afterwards.
   const std::string id = runScript("return new ScriptObject() { class = SelfDeleter; };");
   EXPECT_EQ(runScript("return " + id + ".finish();"), "done");
   EXPECT_EQ(Sim::findObject(id.c_str()), nullptr);
   const std::string second = runScript("return new ScriptObject() { class = SelfDeleter; };");
   // The returned value is not checked, because getId is called on an object that is gone; what
   // matters is that the script comes back and the object stays deleted.
   runScript(second + ".twice();");
   EXPECT_EQ(Sim::findObject(second.c_str()), nullptr);
}

TEST_F(ObjectScriptTest, NameAndIdFunctions)
{
   runScript("new ScriptObject(LookupThing);");
   const std::string id = runScript("return nameToID(LookupThing);");
   // The digits answer the four look-ups in order: the name and the id find the object, the two
   // between them find nothing.
   EXPECT_EQ(runScript("return isObject(LookupThing) @ isObject(0) @ isObject(\"\") @ isObject(" + id + ");"), "1001");
   // A name that is not found gives -1 here, not 0, so a script cannot test this result as a plain
   // true or false.
   EXPECT_EQ(runScript("return nameToID(NoSuchLookupThing);"), "-1");
   EXPECT_EQ(runScript("return LookupThing.getDynamicField(0);"), "");
   // Renaming frees the old name at once and keeps the id, so the expected text is 0 for the old
   // name followed by the id read before the change.
   EXPECT_EQ(runScript("LookupThing.setName(RenamedThing); return isObject(LookupThing) @ RenamedThing.getId();"),
             "0" + id);
   EXPECT_EQ(runScript("return RenamedThing.isChildOfGroup(" + std::to_string(S32(Sim::getRootGroup()->getId())) +
                       ") @ RenamedThing.isChildOfGroup(RootGroup);"),
             "10");
   runScript("RenamedThing.delete();");
}

TEST_F(ObjectScriptTest, DumpListsFieldsAndMethods)
{
   runScript("function DumpProbeClass::hello(%this) {}"
             "new ScriptObject(DumpProbe) { class = DumpProbeClass; internalName = \"in\"; zeta = \"q\\\"x\"; };");
   ConsoleCapture capture;
   runScript("DumpProbe.dump();");
   const std::vector<std::string> lines = capture.texts();
   // Gives the position of the first captured line equal to the text, or -1 if there is none, so
   // the order of the dump can be checked by comparing positions.
   auto at = [&](const std::string& text) {
      for (size_t i = 0; i < lines.size(); i++)
         if (lines[i] == text)
            return S32(i);
      return S32(-1);
   };
   EXPECT_LT(at("Member Fields:"), at("  internalName = \"in\""));
   EXPECT_LT(at("  internalName = \"in\""), at("Tagged Fields:"));
   // The quote inside the value is dumped with a backslash before it, so the expected line holds
   // the escaped form and not the raw q"x.
   EXPECT_LT(at("Tagged Fields:"), at("  zeta = \"q\\\"x\""));
   EXPECT_LT(at("  zeta = \"q\\\"x\""), at("Methods:"));
   EXPECT_GT(at("  hello() - "), at("Methods:"));
   // A missing line has position -1, which would pass as the smaller side of a comparison. With
   // this one known to be present, the rising chain also proves the tagged heading, zeta, the
   // methods heading and hello.
   EXPECT_GE(at("  internalName = \"in\""), 0);
   runScript("DumpProbe.delete();");
}

TEST_F(ObjectScriptTest, ClassNamesAndInternalNameLiveApartFromPlainObjects)
{
   // `class`, `superclass` and `internalName` live outside the object, in a part made only for
   // objects that set them: every road that reads or writes class fields must still find them.
   runScript("function ApartClass::who(%this) { return \"apart\"; }"
             "function ApartBase::base(%this) { return \"base\"; }"
             "new ScriptObject(ApartSource) { class = ApartClass; superclass = ApartBase; internalName = \"inside\"; };"
             "new ScriptObject(ApartCopy : ApartSource);"
             "new ScriptObject(ApartPlain);");
   // The expression is either a bare expression or a whole script with its own return, for rows
   // that must write a field before reading it. Rows run in order on the same three objects, so
   // the empty read of ApartPlain must stay ahead of the rows that write to it.
   struct Case
   {
      const char* expression;
      const char* expected;
   };
   const Case cases[] = {
      // Read back, as fields and through the accessors, and the namespaces they link.
      {"ApartSource.class @ \"|\" @ ApartSource.superclass @ \"|\" @ ApartSource.internalName",
       "ApartClass|ApartBase|inside"},
      {"ApartSource.getFieldValue(class) @ \"|\" @ ApartSource.getInternalName()", "ApartClass|inside"},
      {"ApartSource.who() @ ApartSource.base()", "apartbase"},
      // Copied by the creation from a source object, namespaces linked.
      {"ApartCopy.class @ \"|\" @ ApartCopy.superclass @ \"|\" @ ApartCopy.internalName",
       "ApartClass|ApartBase|inside"},
      {"ApartCopy.who() @ ApartCopy.base()", "apartbase"},
      // A plain object reads them empty, and takes them when written.
      {"ApartPlain.class @ \"|\" @ ApartPlain.superclass @ \"|\" @ ApartPlain.internalName @ \"|\"", "|||"},
      {"ApartPlain.internalName = \"later\"; return ApartPlain.internalName @ ApartPlain.getInternalName();",
       "laterlater"},
      {"ApartPlain.setFieldValue(class, ApartClass); return ApartPlain.class;", "ApartClass"},
   };
   for (const Case& c : cases)
   {
      const std::string text = c.expression;
      // Only a text without the word return is wrapped: "ApartCopy.class" would become "return
      // ApartCopy.class;", while the row that sets internalName first runs as it stands.
      const std::string script = text.find("return") == std::string::npos ? "return " + text + ";" : text;
      EXPECT_EQ(runScript(script), c.expected) << c.expression;
   }

   // The field dump lists them among the class's fields, set or not.
   ConsoleCapture capture;
   runScript("ApartSource.dump(); ApartCopy.dump();");
   const std::vector<std::string> lines = capture.texts();
   // Two dumps were made, one of the source and one of the copy, so each line must appear exactly
   // twice; whole lines are compared, indent included.
   EXPECT_EQ(std::count(lines.begin(), lines.end(), "  class = \"ApartClass\""), 2);
   EXPECT_EQ(std::count(lines.begin(), lines.end(), "  superclass = \"ApartBase\""), 2);
   EXPECT_EQ(std::count(lines.begin(), lines.end(), "  internalName = \"inside\""), 2);
   runScript("ApartSource.delete(); ApartCopy.delete(); ApartPlain.delete();");
}

TEST_F(ObjectScriptTest, AClassChangedWhileLinkedUnlinksWhatWasLinked)
{
   // An object links its script class's namespace when it is added; whichever way its class
   // changes afterwards, its deletion undoes that link, so the class can go under another class.
   runScript("function RelinkFirst::who(%this) { return \"first\"; }"
             "function RelinkSecond::who(%this) { return \"second\"; }"
             "function RelinkSource::who(%this) { return \"source\"; }"
             "function RelinkBase::who(%this) { return \"base\"; }");
   // These are script fragments pasted into the middle of relinkCase, where %o is the live object.
   // They cover a plain write, a write by field name, the native setter, clearing the class and
   // adding a superclass.
   const char* const changes[] = {
      "%o.class = RelinkSecond;",
      "%o.setFieldValue(class, RelinkSecond);",
      "%o.setClassNamespace(RelinkSecond);",
      "%o.class = \"\";",
      "%o.superclass = RelinkBase;",
   };
   for (const char* change : changes)
   {
      ConsoleCapture capture;
      // The function is defined anew for each fragment. It asks who() before the change, after it,
      // and then on a ScriptGroup that takes the same class once the object is gone.
      runScript(std::string("function relinkCase() { %o = new ScriptObject() { class = RelinkFirst; }; %r = %o.who();") +
                change +
                "%r = %r SPC %o.who(); %o.delete();"
                "%g = new ScriptGroup() { class = RelinkFirst; }; %r = %r SPC %g.who(); %g.delete();"
                "return %r; }");
      // The middle "first" shows that a change on a live object does not move its methods to the
      // new class; the last shows that RelinkFirst could be linked under ScriptGroup afterwards.
      EXPECT_EQ(runScript("return relinkCase();"), "first first first") << change;
      for (const std::string& line : capture.texts())
         EXPECT_EQ(line.find("linkage"), std::string::npos) << change << ": " << line;
   }
}

TEST_F(ObjectScriptTest, FieldWriteOnAnObjectDeletedByTheValue)
{
   // The value expression deletes the object whose field is being written.
   runScript("new ScriptObject(DangleProbe);"
             "function DangleProbe::vanish(%this) { %this.delete(); return 5; }"
             "DangleProbe.x = DangleProbe.vanish();");
   // Getting this far is half the test: the value 5 was ready only after its target had gone, and
   // the store had to cope with that.
   EXPECT_EQ(Sim::findObject("DangleProbe"), nullptr);
}

TEST_F(ObjectScriptTest, ConsoleLoggerFiltersByLevel)
{
   const std::string path = tempPath("logger.log");
   runScript("new ConsoleLogger(TestLogger, \"" + path + "\");"
             "TestLogger.level = warning;");
   // The cast gives null both when the object was not created and when it has another class, so
   // the one assertion below covers both.
   ConsoleLogger* logger = dynamic_cast<ConsoleLogger*>(Sim::findObject("TestLogger"));
   ASSERT_NE(logger, nullptr);
   EXPECT_TRUE(logger->isAttached());
   // At level warning the plain line is dropped and the next two are written. Once the level is
   // raised to error, "second warning" is dropped and only "second error" is added, which makes
   // three lines in the file.
   Con::print("plain line");
   Con::warn("warning line");
   Con::error("error line");
   runScript("TestLogger.level = error;");
   Con::warn("second warning");
   Con::error("second error");
   // Attaching a logger that is already attached is refused, and below only the first of the two
   // detach calls reports success.
   EXPECT_EQ(runScript("return TestLogger.attach();"), "0");
   EXPECT_EQ(runScript("return TestLogger.detach() @ TestLogger.detach();"), "10");
   EXPECT_EQ(TempDirectory::readFile(path), "warning line\r\nerror line\r\nsecond error\r\n");

   // Appending keeps what was there.
   runScript("new ConsoleLogger(AppendLogger, \"" + path + "\", true);");
   Con::print("appended");
   // Deleting the logger before the file is read ends its hold on the file. TestLogger was
   // detached earlier, so "appended" was written once, not twice.
   runScript("AppendLogger.delete(); TestLogger.delete();");
   EXPECT_EQ(TempDirectory::readFile(path), "warning line\r\nerror line\r\nsecond error\r\nappended\r\n");
   std::remove(path.c_str());

   // A file that cannot be opened is reported and the logger stays detached.
   ConsoleCapture capture;
   runScript("new ConsoleLogger(BadLogger, \"/nonexistent-folder-zemora/x/log.txt\");");
   // The failed open does not undo the creation: the object exists and can be asked for its state,
   // unlike the logger made without a file name at the end, where new yields no object.
   ConsoleLogger* bad = dynamic_cast<ConsoleLogger*>(Sim::findObject("BadLogger"));
   ASSERT_NE(bad, nullptr);
   EXPECT_FALSE(bad->isAttached());
   EXPECT_EQ(runScript("return BadLogger.attach();"), "0");
   runScript("BadLogger.delete();");
   EXPECT_EQ(runScript("return isObject(new ConsoleLogger());"), "0");
}

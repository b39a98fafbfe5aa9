// The class registry, persistent fields and console types, through a probe class that declares one
// field of each kind.

#include "script/consoleParser.h"
#include "console/consoleTypes.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

#include <chrono>
#include <string>
#include <vector>

namespace
{
// The values start at 1, so 0 has no label. A side field holding 0 therefore reads as an empty
// text, which the unknown-label row further down depends on.
const FieldEnumTable::Entry gSideEntries[] = {{1, "Left"}, {2, "Right"}};
// The 2 is the number of entries above and has to change with them.
const FieldEnumTable gSideTable = {2, gSideEntries};
} // namespace

// Registers its members by byte offset, so the tests can write a field as text and then look at
// either the text read back or the C++ member itself. The initial values matter: several tests
// tell "nothing was stored" by finding them unchanged.
class FieldProbe : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(FieldProbe);
   // The parent registers first, which puts the inherited fields at the front of the list.
   // FieldListsInheritAndEnumerate relies on this when it expects this class's group marker at
   // index 9.
   static void registerPersistentFields()
   {
      Parent::registerPersistentFields();
      // The group also enters the field list as a marker entry, with the blank in its name turned
      // into an underscore: Probe_Values_begingroup. The closing call must give the same name.
      beginFieldGroup("Probe Values", "values of every kind");
      addField("number", TypeS32, Offset(number, FieldProbe));
      // The 3 is the element count and must match the array's length, since an index is checked
      // against this number and not against the C++ type.
      addField("numbers", TypeS32, Offset(numbers, FieldProbe), 3);
      addField("text", TypeString, Offset(text, FieldProbe));
      addField("byte", TypeS8, Offset(byte, FieldProbe));
      addField("real", TypeF32, Offset(real, FieldProbe));
      addField("truth", TypeBool, Offset(truth, FieldProbe));
      addField("ints", TypeS32Vector, Offset(ints, FieldProbe));
      addField("bools", TypeBoolVector, Offset(bools, FieldProbe));
      // The element count of 1 is spelled out only because the label table comes after it in the
      // argument list.
      addField("side", TypeEnum, Offset(side, FieldProbe), 1, &gSideTable);
      addField("colorI", TypeColorI, Offset(colorI, FieldProbe));
      addField("colorF", TypeColorF, Offset(colorF, FieldProbe));
      addField("target", TypeSimObjectPtr, Offset(target, FieldProbe));
      addField("targetName", TypeSimObjectName, Offset(targetName, FieldProbe));
      // Writes to this field ask refuse first, and its false answer keeps the value from being
      // stored.
      addProtectedField("guarded", TypeS32, Offset(guarded, FieldProbe), &refuse);
      // Takes no type or offset because no member stands behind it. The name stays known, so a
      // write to it is dropped instead of creating a dynamic field.
      addDeprecatedField("oldNumber");
      endFieldGroup("Probe Values");
   }
   // Keeps a trace of writes that reached a static field. The list is never emptied, so a test
   // that needs a clean one makes a new probe.
   void onStaticModified(const char* fieldName, const char* value) override { modified.push_back(fieldName); }
   static bool refuse(void*, const char*) { return false; }

   S32 number = 0;
   S32 numbers[3] = {};
   const char* text = nullptr;
   U8 byte = 0;
   F32 real = 0;
   bool truth = false;
   Vector<S32> ints;
   Vector<bool> bools;
   S32 side = 0;
   ColorI colorI;
   ColorF colorF;
   SimObjectPtr target;
   SimObjectPtr targetName;
   // Starts at something other than 0 so that a refused write of 1 can be told from a field that
   // was reset.
   S32 guarded = 7;
   std::vector<std::string> modified;
};
IMPLEMENT_CONOBJECT(FieldProbe);

// Three datablock classes whose names sort upper case first.
#define ID_PROBE(name)                   \
   class name : public SimDataBlock      \
   {                                     \
      typedef SimDataBlock Parent;       \
                                         \
   public:                               \
      DECLARE_CONOBJECT(name);           \
   };                                    \
   IMPLEMENT_CO_DATABLOCK_V1(name)
// Declared in the order B, a, C, which is neither the byte order nor the alphabetical one, so the
// ids checked later cannot come out right merely by following the declarations.
ID_PROBE(IdProbeB);
ID_PROBE(IdProbea);
ID_PROBE(IdProbeC);

class SimFieldTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startSimForTests();
      probe = new FieldProbe;
      ASSERT_TRUE(probe->registerObject());
   }
   // Leaves the pointer set after deleting. A test that calls this by hand must call SetUp
   // straight afterwards, or the framework's own TearDown would delete the same object again.
   void TearDown() override
   {
      if (probe)
         probe->deleteObject();
   }
   // Field lookups in these tests pass a string table entry instead of a plain literal.
   static const char* name(const char* text) { return StringTable->insert(text); }
   // An object without dynamic fields may have no dictionary at all, which counts as 0 just like
   // an empty one.
   U32 dynamicCount() const
   {
      return probe->getFieldDictionary() ? probe->getFieldDictionary()->getFieldCount() : 0;
   }

   FieldProbe* probe = nullptr;
};

TEST_F(SimFieldTest, WritesFollowTheFieldRules)
{
   // Joined to "score", these digits make a field name of 305 characters, which must come back
   // without being cut.
   const std::string longIndex(300, '7');
   const std::string longName = "score" + longIndex;
   const std::string longValue(5000, 'v');
   // One write followed by one read. The read has its own name and index because an indexed
   // dynamic field is stored under the joined name: "score" with index "2" is read back as
   // "score2".
   struct Case
   {
      const char* what;
      const char* field;
      const char* index;
      std::string value;
      const char* readField;
      const char* readIndex;
      std::string expected;
      U32 dynamicFields;
      // True when the name led to a static field, even if nothing was stored: the refused write
      // and the index past the end both expect the notification.
      bool modifiedCalled;
   };
   const Case cases[] = {
      {"plain static field", "number", nullptr, "42", "number", nullptr, "42", 0, true},
      {"field names ignore case", "NUMBER", nullptr, "43", "number", nullptr, "43", 0, true},
      {"array element", "numbers", "2", "9", "numbers", "2", "9", 0, true},
      {"array read without index", "numbers", "1", "5", "numbers", nullptr, "", 0, true},
      {"index past a one-element field stores nothing", "number", "5", "99", "number", nullptr, "0", 0, true},
      {"refusing set function stores nothing", "guarded", nullptr, "1", "guarded", nullptr, "7", 0, true},
      {"deprecated name is ignored", "oldNumber", nullptr, "3", "oldNumber", nullptr, "", 0, false},
      {"group marker is ignored", "SimBase_begingroup", nullptr, "3", "SimBase_begingroup", nullptr, "", 0, false},
      {"blank group name becomes underscores", "Probe_Values_endgroup", nullptr, "3", "Probe_Values_endgroup",
       nullptr, "", 0, false},
      {"unknown name makes a dynamic field", "score", nullptr, "5", "score", nullptr, "5", 1, false},
      {"indexed dynamic field joins name and index", "score", "2", "6", "score2", nullptr, "6", 1, false},
      {"long index is kept whole", "score", longIndex.c_str(), "8", longName.c_str(),
       nullptr, "8", 1, false},
      {"long value is stored whole", "text", nullptr, longValue, "text", nullptr, longValue, 0, true},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // Each row gets a fresh probe, so neither dynamic fields nor the modified list carry over.
      // The last SetUp leaves one for the framework to delete.
      TearDown();
      SetUp();
      probe->setFieldValue(name(c.field), c.index, c.value.c_str());
      // Compares contents, not addresses, because the expected side is a std::string.
      EXPECT_EQ(probe->getFieldValue(name(c.readField), c.readIndex), c.expected);
      EXPECT_EQ(dynamicCount(), c.dynamicFields);
      EXPECT_EQ(!probe->modified.empty(), c.modifiedCalled);
   }
}

TEST_F(SimFieldTest, EmptyValueRemovesADynamicField)
{
   probe->setFieldValue(name("score"), "2", "5");
   EXPECT_STREQ(probe->getFieldValue(name("score"), "2"), "5");
   // Removes by the joined name what was written by name and index, showing that both spellings
   // reach the same field.
   probe->setFieldValue(name("score2"), nullptr, "");
   EXPECT_EQ(dynamicCount(), 0u);
   EXPECT_STREQ(probe->getFieldValue(name("score"), "2"), "");

   // A copy of the emptied object is given no field dictionary for the fields it does not have.
   FieldProbe copy;
   copy.assignFieldsFrom(probe);
   EXPECT_EQ(copy.getFieldDictionary(), nullptr);
}

TEST_F(SimFieldTest, FieldPermissionFlags)
{
   probe->setModStaticFields(false);
   probe->setFieldValue(name("number"), nullptr, "5");
   // Looks at the member directly, since a read by name would find the dynamic field of the same
   // name.
   EXPECT_EQ(probe->number, 0);
   EXPECT_STREQ(probe->getFieldValue(name("number")), "5"); // went to a dynamic field
   probe->setModDynamicFields(false);
   probe->setFieldValue(name("fresh"), nullptr, "1");
   // Switched back on before the read, so an empty answer means the write was dropped and not that
   // the flag hid the value.
   probe->setModDynamicFields(true);
   EXPECT_STREQ(probe->getFieldValue(name("fresh")), "");
}

TEST_F(SimFieldTest, ConsoleTypesConvertBothWays)
{
   SimObject* unnamed = new SimObject;
   ASSERT_TRUE(unnamed->registerObject());
   // Held in a string for the whole test because the rows below keep pointers into it.
   const std::string unnamedId = std::to_string(unnamed->getId());

   struct Case
   {
      const char* field;
      std::vector<const char*> args;
      std::string expected;
   };
   // A byte keeps the low 8 bits: 300 - 256 = 44. Colours fill missing channels with 0 and a
   // missing alpha with full strength, 255 or 1. An object without a name reads as its id through
   // one object type and as an empty text through the other.
   const Case cases[] = {
      {"byte", {"300"}, "44"},
      {"number", {"12abc"}, "12"},
      {"number", {"1", "2"}, "0"}, // wrong count: unchanged
      {"real", {"2.5"}, "2.5"},
      {"truth", {"TRUE"}, "1"},
      {"truth", {"0"}, "0"},
      {"ints", {"1 2 x 4"}, "1 2"},
      {"ints", {"5"}, "5"},
      {"ints", {""}, ""},
      {"ints", {"3", "4", "5"}, "3 4 5"},
      {"side", {"right"}, "Right"},
      {"side", {"Middle"}, ""}, // unknown label stores 0, which has no label
      {"colorI", {"10 20"}, "10 20 0 255"},
      {"colorI", {"1 2 3 4"}, "1 2 3 4"},
      {"colorI", {"1", "2", "3"}, "1 2 3 255"},
      {"colorF", {"0.5 0.25 1"}, "0.5 0.25 1 1"},
      {"text", {"StringProbeOnlyHere"}, "StringProbeOnlyHere"},
      {"target", {unnamedId.c_str()}, unnamedId},
      {"targetName", {unnamedId.c_str()}, ""},
      {"target", {"NoSuchObjectName"}, ""},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.field) + " <- " + (c.args.empty() ? "" : c.args[0]));
      TearDown();
      SetUp();
      const AbstractClassRep::Field* field = probe->getClassRep()->findField(name(c.field));
      ASSERT_NE(field, nullptr);
      // A copy, because the row is const and setData takes a pointer to modifiable argument slots.
      std::vector<const char*> args = c.args;
      // Goes past setFieldValue, which takes a single text, so that a value can also arrive as
      // several arguments. The offset was measured from FieldProbe, so the base address has to be
      // that of the FieldProbe.
      Con::setData(field->type, reinterpret_cast<char*>(probe) + field->offset, 0, S32(args.size()), args.data(),
                   field->enumTable, field->flag);
      EXPECT_EQ(probe->getFieldValue(name(c.field)), c.expected);
   }
   unnamed->deleteObject();
}

TEST_F(SimFieldTest, BoolListAndFlagEdgeCases)
{
   probe->bools.push_back(true);
   probe->bools.push_back(false);
   probe->bools.push_back(false);
   const U8 two = 2; // a byte that is neither true nor false, as a native writer may leave it
   // Overwrites the third element in place, which works because this vector keeps each bool as an
   // addressable byte. The 2 must read as 0.
   std::memcpy(&probe->bools[2], &two, 1);
   EXPECT_STREQ(probe->getFieldValue(name("bools")), "1 0 0");

   // 6 is binary 110 and the flag is 4, binary 100, so the flag reads as set. Clearing it must
   // leave the neighbouring bit alone: 110 becomes 010, which is 2.
   U32 word = 6;
   EXPECT_STREQ(Con::getData(TypeFlag, &word, 0, nullptr, 4), "true");
   const char* no[] = {"false"};
   Con::setData(TypeFlag, &word, 0, 1, no, nullptr, 4);
   EXPECT_EQ(word, 2u);
}

TEST_F(SimFieldTest, NumberListTextsParseInOnePass)
{
   struct Case
   {
      S32 type;
      const char* text;
      const char* expected;
   };
   // Junk after a number is skipped up to the next blank, so "3x 4" gives 3 and 4, while a word
   // that does not begin as a number stops the list. A lone minus sign is such a word, so "- 3"
   // gives nothing.
   const Case cases[] = {
      {TypeS32Vector, "7 -8 +9 1.5 2", "7 -8 9 1 2"},   // a number ends at its first non-digit
      {TypeS32Vector, "4294967297 1 x 5", "1 1"},       // low 32 bits; a word that is no number ends the list
      {TypeS32Vector, "- 3", ""},
      {TypeF32Vector, "1.5 -2e3 .25 3x 4", "1.5 -2000 0.25 3 4"},
      {TypeF32Vector, "nope 1", ""},
      {TypeBoolVector, "0 1 -3 0", "0 1 1 0"},
      // Leading and doubled blanks never make one number count twice.
      {TypeS32Vector, " 1 2", "1 2"},
      {TypeS32Vector, "1  2", "1 2"},
      {TypeF32Vector, "  1.5  2 ", "1.5 2"},
      {TypeBoolVector, " 1  0", "1 0"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      Vector<S32> ints;
      Vector<F32> floats;
      Vector<bool> bools;
      // The untyped pointer must lead to the vector that matches the row's type, as setData has
      // only the type number to go by.
      void* list = c.type == TypeS32Vector ? static_cast<void*>(&ints)
                   : c.type == TypeF32Vector ? static_cast<void*>(&floats)
                                             : static_cast<void*>(&bools);
      const char* argv[] = {c.text};
      Con::setData(c.type, list, 0, 1, argv);
      EXPECT_STREQ(Con::getData(c.type, list, 0), c.expected);
   }

   // A long text takes linear time (re-measuring the rest for every number took minutes).
   constexpr U32 Count = 200000;
   std::string text;
   // Odd positions get a half, giving "0 1.5 2 3.5 " and so on, and the whole part starts again at
   // 0 after 999.5.
   for (U32 i = 0; i < Count; i++)
      text += std::to_string(i % 1000) + (i % 2 ? ".5 " : " ");
   const char* argv[] = {text.c_str()};
   Vector<S32> ints;
   Vector<F32> floats;
   Vector<bool> bools;
   // The thread's processor time, so a busy machine does not fail the test: the quadratic version
   // needed minutes of it.
   auto cpuSeconds = [] {
      timespec now;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
   };
   const double start = cpuSeconds();
   Con::setData(TypeS32Vector, &ints, 0, 1, argv);
   Con::setData(TypeF32Vector, &floats, 0, 1, argv);
   Con::setData(TypeBoolVector, &bools, 0, 1, argv);
   // One second covers all three parses together.
   EXPECT_LT(cpuSeconds() - start, 1.0);
   // The sizes are asserted first because the loop below indexes up to the last element.
   ASSERT_EQ(ints.size(), Count);
   ASSERT_EQ(floats.size(), Count);
   ASSERT_EQ(bools.size(), Count);
   // Samples the start, the last value before the wrap (999.5), one after it (1001 gives 1.5) and
   // the final element. Multiples of 1000 are even and so carry no half, which makes index 0 a
   // true zero for the bool list.
   for (U32 i : {0u, 1u, 999u, 1001u, Count - 1})
   {
      EXPECT_EQ(ints[i], S32(i % 1000));
      EXPECT_FLOAT_EQ(floats[i], F32(i % 1000) + (i % 2 ? 0.5f : 0.0f));
      EXPECT_EQ(bools[i], i % 1000 != 0);
   }
}

TEST_F(SimFieldTest, ObjectFieldForgetsADeletedObject)
{
   SimObject* target = new SimObject;
   ASSERT_TRUE(target->registerObject());
   probe->setFieldValue(name("target"), nullptr, target->getIdString());
   EXPECT_EQ(probe->target.get(), target);
   // The probe is not told by the test. Its pointer has to clear itself, and the field then reads
   // as if it had never been set.
   target->deleteObject();
   EXPECT_EQ(probe->target.get(), nullptr);
   EXPECT_STREQ(probe->getFieldValue(name("target")), "");
}

TEST_F(SimFieldTest, ElementSizesMatchTheNativeTypes)
{
   EXPECT_EQ(ConsoleBaseType::getType(TypeS32)->getElementSize(), S32(sizeof(S32)));
   EXPECT_EQ(ConsoleBaseType::getType(TypeString)->getElementSize(), S32(sizeof(const char*)));
   EXPECT_EQ(ConsoleBaseType::getType(TypeColorF)->getElementSize(), S32(sizeof(ColorF)));
   EXPECT_EQ(ConsoleBaseType::getType(TypeSimObjectPtr)->getElementSize(), S32(sizeof(SimObjectPtr)));
   EXPECT_STREQ(ConsoleBaseType::getType(TypeS32)->getKindName(), "int");
   // Type numbers below zero and past the last type both give null instead of reading outside the
   // type table.
   EXPECT_EQ(ConsoleBaseType::getType(-1), nullptr);
   EXPECT_EQ(ConsoleBaseType::getType(ConsoleBaseType::getTypeCount() + 5), nullptr);
}

TEST(SimClassRegistryTest, NamesIdsAndCreation)
{
   startSimForTests();
   EXPECT_NE(AbstractClassRep::findClassRep("SimObject"), nullptr);
   // Class names are matched by exact case, unlike field names.
   EXPECT_EQ(AbstractClassRep::findClassRep("simobject"), nullptr);
   EXPECT_EQ(ConsoleObject::create("NoSuchClass"), nullptr);

   // Class ids sort by byte value: upper-case letters first.
   const S32 b = IdProbeB::getTypeClassRep()->getClassId(0);
   const S32 c = IdProbeC::getTypeClassRep()->getClassId(0);
   const S32 a = IdProbea::getTypeClassRep()->getClassId(0);
   // B, C and a are the bytes 66, 67 and 97. An order that ignored case would put a first.
   EXPECT_LT(b, c);
   EXPECT_LT(c, a);
   const U32 count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetClassTypeDataBlock);
   U32 bits = 0;
   // Finds the smallest width that can hold every number from 0 to count. With 3 classes, 2 bits
   // are enough for 0 to 3; with 4 classes it takes 3 bits.
   while ((1u << bits) < count + 1)
      bits++;
   EXPECT_EQ(AbstractClassRep::getClassIdBitSize(0, AbstractClassRep::NetClassTypeDataBlock), bits);

   ConsoleObject* made = ConsoleObject::createById(0, AbstractClassRep::NetClassTypeDataBlock, U32(a));
   ASSERT_NE(made, nullptr);
   EXPECT_EQ(made->getClassRep(), IdProbea::getTypeClassRep());
   // Never registered, so it is deleted directly instead of through deleteObject.
   delete made;

   // Ids from the network that fall outside the tables give nothing.
   EXPECT_EQ(SimObject::getTypeClassRep()->getClassId(0), -1);
   EXPECT_EQ(ConsoleObject::createById(4, 0, 0), nullptr);
   EXPECT_EQ(ConsoleObject::createById(0, 3, 0), nullptr);
   EXPECT_EQ(ConsoleObject::createById(0xFFFFFFFF, 0xFFFFFFFF, 0), nullptr);
   // Ids start at 0, so the count itself is the first id past the end.
   EXPECT_EQ(ConsoleObject::createById(0, AbstractClassRep::NetClassTypeDataBlock, count), nullptr);
}

TEST(SimClassRegistryTest, FieldListsInheritAndEnumerate)
{
   startSimForTests();
   const AbstractClassRep::FieldList& fields = FieldProbe::getTypeClassRep()->getFieldList();
   ASSERT_GE(fields.size(), 9u);
   EXPECT_STREQ(fields[0].fieldName, "SimBase_begingroup");
   EXPECT_EQ(fields[0].type, AbstractClassRep::StartGroupFieldType);
   EXPECT_STREQ(fields[5].fieldName, "Namespace_Linking_begingroup");
   EXPECT_STREQ(fields[5].groupName, "Namespace Linking");
   // The first entry that belongs to the probe itself, after the nine inherited ones. The group's
   // description is carried by this opening marker.
   EXPECT_STREQ(fields[9].fieldName, "Probe_Values_begingroup");
   EXPECT_STREQ(fields[9].documentation, "values of every kind");

   // Sorted by class type, then by name; the base class itself is included.
   const std::string sets = "\t" + runScript("return enumerateConsoleClasses(\"SimSet\");") + "\t";
   // The tabs around each name, with one added at both ends of the list, make the search match
   // whole names only.
   const size_t scriptGroup = sets.find("\tScriptGroup\t");
   const size_t simGroup = sets.find("\tSimGroup\t");
   const size_t simSet = sets.find("\tSimSet\t");
   // A missing name gives npos, the largest size_t. Two strict comparisons and a found simSet
   // therefore prove that all three names are present as well as in order.
   EXPECT_LT(scriptGroup, simGroup) << sets;
   EXPECT_LT(simGroup, simSet) << sets;
   EXPECT_NE(simSet, std::string::npos) << sets;
   // Searched without tabs, so the name may not appear even as part of a longer one.
   EXPECT_EQ(sets.find("ScriptObject"), std::string::npos);
   EXPECT_EQ(runScript("return enumerateConsoleClasses(\"NoSuchBase\");"), "");
}

TEST(ConsoleParserTest, ScriptFilesOfAnyCaseUseTheScriptParser)
{
   ConsoleParser* script = ConsoleParser::getDefaultParser();
   ASSERT_NE(script, nullptr);
   EXPECT_STREQ(script->extension, "cs");
   // Covers both cases of the extension, a name with several dots, no extension at all and one
   // that is not a script's; the last two fall back to the default parser.
   for (const char* name : {"main.cs", "MAIN.CS", "noDot", "archive.zip.Cs", "other.gui"})
      EXPECT_EQ(ConsoleParser::getParserForFile(name), script) << name;
   EXPECT_EQ(ConsoleParser::getParserForFile(nullptr), script);
}

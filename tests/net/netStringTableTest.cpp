// Tagged strings: entering, reference counts, slot reuse and the script functions around them.

#include "net/netStringTable.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class NetStringTableTest : public ::testing::Test
{
protected:
   void SetUp() override { startConsoleForTests(); }
   static std::string run(const std::string& text)
   {
      const char* result = Con::evaluate(text.c_str(), false, "netStringTest.cs");
      return result ? result : "";
   }
};

TEST_F(NetStringTableTest, CountsReferencesAndReusesSlots)
{
   NetStringTable table;
   const U32 first = table.addString("alpha");
   EXPECT_EQ(first, 1u); // index 0 means "no string"
   EXPECT_EQ(table.addString("alpha"), first);
   EXPECT_EQ(table.getEngineCount(first), 2u);
   EXPECT_NE(table.addString("Alpha"), first); // texts compare with case

   // Growing past the first 16 slots keeps every entry.
   std::vector<U32> indices;
   for (int i = 0; i < 40; i++)
      indices.push_back(table.addString(("text" + std::to_string(i)).c_str()));
   EXPECT_GE(table.getCapacity(), 42u);
   for (int i = 0; i < 40; i++)
      EXPECT_STREQ(table.lookupString(indices[size_t(i)]), ("text" + std::to_string(i)).c_str());

   table.removeString(first);
   EXPECT_STREQ(table.lookupString(first), "alpha");
   table.removeString(first);
   EXPECT_EQ(table.lookupString(first), nullptr);
   EXPECT_EQ(table.addString("beta"), first); // the freed slot is taken first

   // Indices from outside are checked.
   table.removeString(0);
   table.removeString(100000, true);
   EXPECT_EQ(table.lookupString(100000), nullptr);
}

TEST_F(NetStringTableTest, ReleasedTextsGiveTheirMemoryBack)
{
   // Peers can send any number of distinct strings over time; once released they must not pile up.
   NetStringTable table;
   const U32 kept = table.addString("kept");
   const size_t baseline = table.getTextBytes();
   EXPECT_EQ(baseline, sizeof("kept"));
   for (int round = 0; round < 2000; round++)
   {
      const std::string text = "peer string number " + std::to_string(round);
      const U32 index = table.addString(text.c_str());
      EXPECT_EQ(table.getTextBytes(), baseline + text.size() + 1);
      table.removeString(index);
   }
   EXPECT_EQ(table.getTextBytes(), baseline);
   EXPECT_EQ(table.getCapacity(), U32(NetStringTable::InitialSize)); // slots are reused too
   EXPECT_STREQ(table.lookupString(kept), "kept");
   EXPECT_EQ(table.addString("kept"), kept); // the survivor is still found by its text
}

TEST_F(NetStringTableTest, ScriptFunctionsAndTaggedConstants)
{
   const std::string tag = run("return addTaggedString(\"Hello %1 and %2\");");
   ASSERT_GE(tag.size(), 2u);
   EXPECT_EQ(tag[0], '\x01');
   EXPECT_EQ(run("return getTaggedString(\"" + tag.substr(1) + "\");"), "Hello %1 and %2");
   EXPECT_EQ(run("return buildTaggedString(addTaggedString(\"Hello %1 and %2\"), Bob, Ann);"), "Hello Bob and Ann");
   EXPECT_EQ(run("return buildTaggedString(addTaggedString(\"Hello %1 and %2\"), Bob);"), "Hello Bob and ");

   // A tagged constant in script becomes the tag text of its string.
   const std::string constant = run("return 'taggedConstantProbe';");
   ASSERT_FALSE(constant.empty());
   EXPECT_EQ(constant[0], '\x01');
   EXPECT_EQ(NetStringTable::get()->lookupString(U32(std::stoul(constant.substr(1)))),
             std::string("taggedConstantProbe"));

   // Removing a script reference that is not there: an error while the engine still holds it.
   ConsoleCapture capture;
   run("removeTaggedString(\"" + constant + "\");");
   EXPECT_TRUE(capture.contains("removeTaggedString failed!  Ref count is already 0 for string: taggedConstantProbe"));
   EXPECT_EQ(run("return getTaggedString(\"" + constant + "\");"), "taggedConstantProbe");
}

// The console documentation dump: a golden text for a small class the test registers itself, the
// order of namespaces, the script/native filters and stub classes.

#include "console/consoleTypes.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A class with a field group, a documented field, a deprecated one and two methods. It registers
/// no inherited fields, so its dump does not change when the base classes gain fields.
class DocProbe : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(DocProbe);
   static void registerPersistentFields()
   {
      beginFieldGroup("Look", "How it looks.");
      addField("count", TypeS32, Offset(count, DocProbe), "How many.");
      endFieldGroup("Look");
      addDeprecatedField("old");
   }
   S32 count = 0;
};
IMPLEMENT_CONOBJECT(DocProbe);

CONSOLE_NAMESPACE_USAGE(DocProbe, "A probe class.\n@field int hand Written by hand.");

CONSOLE_METHOD(DocProbe, add, S32, 4, 4, "(a, b) Adds.")
{
   return 0;
}

CONSOLE_METHOD(DocProbe, quiet, void, 2, 2, ";hidden")
{
}

/// Documents a field last, then a class whose description must still print.
class DocProbeChild : public DocProbe
{
   typedef DocProbe Parent;

public:
   DECLARE_CONOBJECT(DocProbeChild);
};
IMPLEMENT_CONOBJECT(DocProbeChild);

CONSOLE_NAMESPACE_USAGE(DocProbeChild, "The child.");

namespace
{
class ConsoleDocTest : public ::testing::Test
{
protected:
   void SetUp() override { startSimForTests(); }

   static std::vector<std::string> dump(const char* function, const char* dumpScript, const char* dumpEngine)
   {
      ConsoleCapture capture;
      const char* argv[] = {function, dumpScript, dumpEngine};
      Con::executeFunction(3, argv);
      return capture.texts();
   }

   /// The lines from the one that equals first up to and including the next "};".
   static std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& first)
   {
      std::vector<std::string> result;
      for (size_t i = 0; i < lines.size(); i++)
      {
         if (lines[i] != first && result.empty())
            continue;
         result.push_back(lines[i]);
         if (lines[i] == "};")
            break;
      }
      return result;
   }

   static size_t indexOf(const std::vector<std::string>& lines, const std::string& text)
   {
      for (size_t i = 0; i < lines.size(); i++)
         if (lines[i] == text)
            return i;
      return std::string::npos;
   }
};
} // namespace

TEST_F(ConsoleDocTest, ClassesPrintTheirFunctionsAndFields)
{
   const std::vector<std::string> lines = dump("dumpConsoleClasses", "1", "1");
   const std::vector<std::string> expected = {
      "/*!",
      "A probe class.",
      " */",
      "class  DocProbe : public SimObject {",
      "  public:",
      "   /*!  Adds. */",
      "   virtual int add(a, b) {}",
      "   virtual void quiet() {}",
      "",
      "   /*! @name Look",
      "   ",
      "   How it looks.",
      "   @{ */",
      "   /*!",
      "   How many.",
      "   ",
      "    */",
      "   TypeS32 count;",
      "   /// @}",
      "",
      "   /*!",
      "   @deprecated This member is deprecated, which means that its value is always undefined.",
      "    */",
      "   deprecated old;",
      "   /*!",
      "    Written by hand.",
      "    */",
      "   int hand;",
      "};",
   };
   ASSERT_GE(indexOf(lines, "class  DocProbe : public SimObject {"), 3u);
   const size_t start = indexOf(lines, "class  DocProbe : public SimObject {") - 3;
   EXPECT_EQ(block(std::vector<std::string>(lines.begin() + long(start), lines.end()), "/*!"), expected);

   // Parents come first, and the field lines of one class hide nothing of the next.
   EXPECT_LT(indexOf(lines, "class  SimObject {"), indexOf(lines, "class  DocProbe : public SimObject {"));
   const size_t child = indexOf(lines, "class  DocProbeChild : public DocProbe {");
   ASSERT_NE(child, std::string::npos);
   EXPECT_EQ(lines[child - 2], "The child.");
}

TEST_F(ConsoleDocTest, FiltersSeparateScriptFromNativeCode)
{
   runScript("function docScriptOnlyFunction(%a, %b) {}"
             "function DocScriptSpace::hello(%this) {}"
             "new ScriptObject(DocStubObject) { class = DocStubClass; };");

   const std::vector<std::string> native = dump("dumpConsoleFunctions", "0", "1");
   ASSERT_FALSE(native.empty());
   EXPECT_EQ(native.front(), "namespace Global {");
   EXPECT_NE(indexOf(native, "   virtual void dumpConsoleFunctions(bool dumpScript = true, bool dumpEngine = true) {}"),
             std::string::npos);
   for (const std::string& text : native)
      EXPECT_EQ(text.find("docScriptOnlyFunction"), std::string::npos);

   const std::vector<std::string> script = dump("dumpConsoleFunctions", "1", "0");
   EXPECT_NE(indexOf(script, "   virtual Script docScriptOnlyFunction() {}"), std::string::npos);
   EXPECT_EQ(indexOf(script, "   virtual void dumpConsoleFunctions(bool dumpScript = true, bool dumpEngine = true) {}"),
             std::string::npos);

   EXPECT_EQ(indexOf(dump("dumpConsoleClasses", "0", "1"), "class  DocScriptSpace {"), std::string::npos);
   const std::vector<std::string> all = dump("dumpConsoleClasses", "1", "1");
   EXPECT_NE(indexOf(all, "class  DocScriptSpace {"), std::string::npos);

   // A namespace with no entries and no class of its own, under a parent, is a stub.
   const size_t stub = indexOf(all, "class  DocStubClass : public ScriptObject {");
   ASSERT_NE(stub, std::string::npos);
   EXPECT_EQ(std::vector<std::string>(all.begin() + long(stub) - 4, all.begin() + long(stub) + 3),
             (std::vector<std::string>{"/// Stub class", "/// ",
                                       "/// @note This is a stub class to ensure a proper class hierarchy. No ",
                                       "///       information was available for this class.",
                                       "class  DocStubClass : public ScriptObject {", "  public:", "};"}));
   runScript("DocStubObject.delete();");
}

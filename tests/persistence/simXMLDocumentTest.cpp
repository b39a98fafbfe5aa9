// SimXMLDocument: the saved bytes as other XML readers see them (Python's ElementTree, xmllint),
// files written by those tools loaded and walked, the element stack and attribute cursor, errors,
// and an object's fields copied into elements.
//
// What it costs besides its own process (xmllint and Python): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "persistence/simXMLDocument.h"
#include "persistence/xmlLimits.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class XmlFieldProbe : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(XmlFieldProbe);
   static void registerPersistentFields()
   {
      Parent::registerPersistentFields();
      beginFieldGroup("Probe", nullptr);
      addField("count", TypeS32, Offset(count, XmlFieldProbe));
      addField("pair", TypeS32, Offset(pair, XmlFieldProbe), 2);
      addField("note", TypeString, Offset(note, XmlFieldProbe));
      addDeprecatedField("oldCount");
      endFieldGroup("Probe");
   }

   S32 count = 7;
   S32 pair[2] = {1, 2};
   const char* note = nullptr;
};
IMPLEMENT_CONOBJECT(XmlFieldProbe);

namespace
{
class SimXMLDocumentTest : public GameTreeTest
{
protected:
   void SetUp() override
   {
      GameTreeTest::SetUp();
      setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
      callScriptFunction({"setCompanyAndProduct", "Tests", "Xml"});
      doc = static_cast<SimXMLDocument*>(scriptObject("new SimXMLDocument()"));
      ASSERT_NE(doc, nullptr);
   }
   void TearDown() override
   {
      doc->deleteObject();
      unsetenv("XDG_DATA_HOME");
      GameTreeTest::TearDown();
   }

   std::string call(const char* method) { return Con::executeArgs(doc, 1, method); }
   std::string call(const char* method, const std::string& a) { return Con::executeArgs(doc, 2, method, a.c_str()); }
   std::string call(const char* method, const std::string& a, const std::string& b)
   {
      return Con::executeArgs(doc, 3, method, a.c_str(), b.c_str());
   }

   std::string userFile(const std::string& name) const { return dir / ("userdata/Tests/Xml/" + name); }

   static bool xmllintAccepts(const std::string& path)
   {
      return std::system(("xmllint --noout '" + path + "' >/dev/null 2>&1").c_str()) == 0;
   }

   SimXMLDocument* doc = nullptr;
};
} // namespace

TEST_F(SimXMLDocumentTest, SavedFilesAreExactAndOtherReadersAgree)
{
   call("pushNewElement", "root");
   call("setAttribute", "a", "1");
   call("setAttribute", "b", "x\"y");
   call("addText", "hi");
   ASSERT_EQ(call("saveFile", "x.xml"), "1");
   const std::string path = userFile("x.xml");
   EXPECT_EQ(TempDirectory::readFile(path), "<root a=\"1\" b='x&quot;y'>hi</root>\r\n");
   EXPECT_TRUE(xmllintAccepts(path));
   EXPECT_EQ(runPython(dir.path().string(),
                       "import sys, xml.etree.ElementTree as ET\n"
                       "r = ET.parse(sys.argv[1]).getroot()\n"
                       "print(r.tag, r.get('a'), r.get('b'), r.text)",
                       {path}),
             "root 1 x\"y hi\n");

   // A header, nesting, UTF-8 text, control characters, and a comment that holds "--" and "-->".
   call("reset");
   call("addHeader");
   call("addComment", "a -- b --> c-");
   call("pushNewElement", "game");
   call("pushNewElement", "title");
   call("addText", "Caf\xC3\xA9 <1> & tab\there");
   call("popElement");
   call("pushNewElement", "script");
   call("addData", "a<b");
   call("popElement");
   call("pushNewElement", "empty");
   ASSERT_EQ(call("saveFile", "nested.xml"), "1");
   const std::string nested = userFile("nested.xml");
   EXPECT_EQ(TempDirectory::readFile(nested),
             "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\r\n"
             "<!--a - - b - -> c- -->\r\n"
             "<game>\r\n"
             "   <title>Caf\xC3\xA9 &lt;1&gt; &amp; tab&#x09;here</title>\r\n"
             "   <script>\r\n"
             "<![CDATA[a&lt;b]]>\r\n"
             "   </script>\r\n"
             "   <empty />\r\n"
             "</game>\r\n");
   EXPECT_TRUE(xmllintAccepts(nested));
   EXPECT_EQ(runPython(dir.path().string(),
                       "import sys, xml.etree.ElementTree as ET\n"
                       "r = ET.parse(sys.argv[1]).getroot()\n"
                       "sys.stdout.buffer.write((r.find('title').text + '|' + r.find('script').text.strip()).encode())",
                       {nested}),
             "Caf\xC3\xA9 <1> & tab\there|a&lt;b");

   // Read back by the engine: the comment no longer swallows the document.
   ASSERT_EQ(call("loadFile", "nested.xml"), "1");
   EXPECT_EQ(call("readComment", "1"), "a - - b - -> c- ");
   ASSERT_EQ(call("pushFirstChildElement", "game"), "1");
   ASSERT_EQ(call("pushFirstChildElement", "title"), "1");
   EXPECT_EQ(call("getText"), "Caf\xC3\xA9 <1> & tab\there");
   ASSERT_EQ(call("nextSiblingElement", "script"), "1");
   EXPECT_EQ(call("getData"), "a<b");
   EXPECT_EQ(call("getText"), "");
}

TEST_F(SimXMLDocumentTest, FilesFromOtherToolsLoadAndWalk)
{
   // Written by Python, then reformatted by xmllint: both forms must read the same.
   int status = 0;
   runPython(dir.path().string(),
             "import os\nos.makedirs('game', exist_ok=True)\nopen('game/tool.xml', 'wb').write('''<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- made by a tool -->\n"
             "<level name='first' size=\"10\" scale=\"2.5\" quote='say \"hi\"'>\n"
             "  <enemy kind=\"orc\">Gr&#252;n &amp; &lt;stark&gt;</enemy>\n"
             "  <enemy kind=\"troll\"/>\n"
             "  <code><![CDATA[if (a < b && c) { }]]></code>\n"
             "  <note>\u00e9t\u00e9</note>\n"
             "</level>\n'''.encode('utf-8'))",
             {}, &status);
   ASSERT_EQ(status, 0);
   ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && xmllint --format game/tool.xml > game/formatted.xml").c_str()), 0);

   for (const char* file : {"game/tool.xml", "game/formatted.xml"})
   {
      SCOPED_TRACE(file);
      ASSERT_EQ(call("loadFile", file), "1") << call("getErrorDesc");
      EXPECT_EQ(call("readComment", "0"), "");
      ASSERT_EQ(call("pushChildElement", "0"), "1");
      EXPECT_EQ(call("elementValue"), "level");
      EXPECT_EQ(call("attribute", "name"), "first");
      EXPECT_EQ(call("attributeS32", "size"), "10");
      EXPECT_EQ(call("attributeF32", "scale"), "2.5");
      EXPECT_EQ(call("attribute", "quote"), "say \"hi\"");
      EXPECT_EQ(call("attributeExists", "missing"), "0");

      // The attribute cursor walks both ways and ends with the empty text.
      EXPECT_EQ(call("firstAttribute"), "name");
      EXPECT_EQ(call("nextAttribute"), "size");
      EXPECT_EQ(call("nextAttribute"), "scale");
      EXPECT_EQ(call("prevAttribute"), "size");
      EXPECT_EQ(call("lastAttribute"), "quote");
      EXPECT_EQ(call("nextAttribute"), "");
      EXPECT_EQ(call("nextAttribute"), "");
      EXPECT_EQ(call("lastAttribute"), "quote");
      EXPECT_EQ(call("prevAttribute"), "scale");

      ASSERT_EQ(call("pushFirstChildElement", "enemy"), "1");
      EXPECT_EQ(call("getText"), "Gr\xC3\xBCn & <stark>");
      // Every stack operation forgets the attribute cursor.
      EXPECT_EQ(call("firstAttribute"), "kind");
      ASSERT_EQ(call("nextSiblingElement", "enemy"), "1");
      EXPECT_EQ(call("nextAttribute"), "");
      EXPECT_EQ(call("attribute", "kind"), "troll");
      EXPECT_EQ(call("nextSiblingElement", "enemy"), "0");
      EXPECT_EQ(call("elementValue"), "");
      EXPECT_EQ(call("attribute", "kind"), "");
      EXPECT_EQ(call("nextSiblingElement", "enemy"), "0");
      call("popElement");
      ASSERT_EQ(call("pushFirstChildElement", "code"), "1");
      EXPECT_EQ(call("getData"), "if (a < b && c) { }");
      call("popElement");
      ASSERT_EQ(call("pushFirstChildElement", "note"), "1");
      EXPECT_EQ(call("getText"), "\xC3\xA9t\xC3\xA9");
   }
   // Zip entries are not read: only plain files.
   EXPECT_EQ(call("loadFile", "game/none.xml"), "0");
}

TEST_F(SimXMLDocumentTest, TheStackBuildsAndWalks)
{
   call("parse", "<!-- first --><a/><!-- second --><b/>");
   EXPECT_EQ(call("readComment", "0"), " first ");
   EXPECT_EQ(call("readComment", "1"), "");
   EXPECT_EQ(call("readComment", "2"), " second ");
   EXPECT_EQ(call("readComment", "9"), "");
   ASSERT_EQ(call("pushChildElement", "0"), "1");
   EXPECT_EQ(call("elementValue"), "a");
   call("popElement");
   ASSERT_EQ(call("pushChildElement", "1"), "1");
   EXPECT_EQ(call("elementValue"), "b");
   call("popElement");
   EXPECT_EQ(call("pushChildElement", "2"), "0");
   EXPECT_EQ(call("pushChildElement", "-1"), "0");
   call("popElement"); // an empty stack stays empty

   // addNewElement: at the top level it adds and pushes; deeper it replaces the top by a sibling.
   call("reset");
   call("addNewElement", "one");
   call("pushNewElement", "child");
   call("addNewElement", "sibling");
   call("addText", "s");
   call("popElement");
   call("popElement");
   call("addNewElement", "two");
   std::string printed;
   doc->print(printed);
   EXPECT_EQ(printed, "<one>\r\n   <child />\r\n   <sibling>s</sibling>\r\n</one>\r\n<two />\r\n");

   // Text removal touches only a text first child.
   call("reset");
   call("pushNewElement", "t");
   call("addText", "words");
   call("removeText");
   EXPECT_EQ(call("getText"), "");
   call("addData", "kept");
   call("removeText");
   EXPECT_EQ(call("getData"), "kept");

   // Nothing happens under a null top.
   call("reset");
   call("parse", "<r><x/></r>");
   call("pushFirstChildElement", "r");
   call("pushFirstChildElement", "x");
   call("nextSiblingElement", "x");
   call("pushNewElement", "lost");
   call("setAttribute", "k", "v");
   call("addText", "lost");
   call("addNewElement", "sibling");
   printed.clear();
   doc->print(printed);
   EXPECT_EQ(printed, "<r>\r\n   <x />\r\n   <sibling />\r\n</r>\r\n");
}

TEST_F(SimXMLDocumentTest, ErrorsAreReportedAndKept)
{
   const std::vector<std::string> descriptions = {
      "Error", "Failed to open file", "Memory allocation failed.", "Error parsing Element.",
      "Failed to read Element name", "Error reading Element value.", "Error reading Attributes.",
      "Error: empty tag.", "Error reading end tag.", "Error parsing Unknown.", "Error parsing Comment.",
      "Error parsing Declaration.", "Error document empty."};
   for (const char* text : {"<a><b></a>", "<a b=\"x></a>", "<a", "<a>text", "<a b></a>"})
   {
      SCOPED_TRACE(text);
      EXPECT_EQ(call("parse", text), "1");
      const std::string description = call("getErrorDesc");
      EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), description), descriptions.end()) << description;
   }
   call("reset");
   EXPECT_NE(call("getErrorDesc"), "");
   call("clearError");
   EXPECT_EQ(call("getErrorDesc"), "");
   call("parse", "");
   EXPECT_EQ(call("getErrorDesc"), "Error document empty.");
   call("parse", "<ok/>");
   EXPECT_EQ(call("getErrorDesc"), "");

   // Saving: a name that leaves the per-user folder gives 0 quietly; an unopenable file says so.
   {
      ConsoleCapture capture;
      EXPECT_EQ(call("saveFile", "../outside.xml"), "0");
      std::filesystem::create_directories(userFile("blocked.xml"));
      capture.clear();
      EXPECT_EQ(call("saveFile", "blocked.xml"), "0");
      EXPECT_TRUE(capture.contains("Unable to open file '" + userFile("blocked.xml") + " for writing."));
   }
   EXPECT_EQ(call("loadFile", "missing.xml"), "0");
}

TEST_F(SimXMLDocumentTest, NamelessElementsAndAttributesAreRefused)
{
   ConsoleCapture capture;
   call("pushNewElement", "");
   call("addNewElement", "");
   EXPECT_EQ(call("pushChildElement", "0"), "0");
   EXPECT_TRUE(capture.contains("SimXMLDocument::pushNewElement - An element needs a name"));
   EXPECT_TRUE(capture.contains("SimXMLDocument::addNewElement - An element needs a name"));

   call("pushNewElement", "root");
   // A nameless attribute followed by another used to stop the process on the XML library's check.
   call("setAttribute", "", "v");
   call("setAttribute", "b", "2");
   EXPECT_TRUE(capture.contains("SimXMLDocument::setAttribute - An attribute needs a name"));
   EXPECT_EQ(call("firstAttribute"), "b");
   EXPECT_EQ(call("nextAttribute"), "");
   std::string printed;
   doc->print(printed);
   EXPECT_EQ(printed, "<root b=\"2\" />\r\n");
}

TEST_F(SimXMLDocumentTest, DocumentsBeyondTheLimitsAreRefused)
{
   using XmlLimits::MaxAttributes;
   using XmlLimits::MaxDepth;
   auto repeat = [](const std::string& part, U32 times) {
      std::string out;
      out.reserve(part.size() * times);
      for (U32 i = 0; i < times; i++)
         out += part;
      return out;
   };
   auto attributes = [](U32 count) {
      std::string out = "<e";
      for (U32 i = 0; i < count; i++)
         out += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
      return out + "/>";
   };
   struct Case
   {
      const char* what;
      std::string text;
      const char* refusal; // part of the console error, or null when the text loads
   };
   const Case cases[] = {
      {"100,000 deep", repeat("<a>", 100000) + repeat("</a>", 100000), "nests elements more than 2000 deep"},
      {"one past the depth", repeat("<a>", MaxDepth + 1) + repeat("</a>", MaxDepth + 1), "nests elements more than"},
      {"at the depth", repeat("<a>", MaxDepth) + repeat("</a>", MaxDepth), nullptr},
      {"an empty element past the depth", repeat("<a>", MaxDepth) + "<b/>" + repeat("</a>", MaxDepth),
       "nests elements more than"},
      // The parser steps over a numeric reference up to its ';', closing tags included, so these
      // nest as deep as they are long.
      {"closing tags inside references", repeat("<a>&#x</a>x;", MaxDepth + 1), "nests elements more than"},
      {"closing tags inside quotes", repeat("<a b=\"</a>\">", MaxDepth + 1), "nests elements more than"},
      // Markup inside comments, sections and quotes opens nothing.
      {"opening tags in comments", "<r><!--" + repeat("<a>", 3 * MaxDepth) + "--><![CDATA[" + repeat("<a>", 3 * MaxDepth) +
                                      "]]><q v='" + repeat("<a>", 3 * MaxDepth) + "'/></r>",
       nullptr},
      {"100,000 attributes", attributes(100000), "gives an element more than 256 attributes"},
      {"one attribute too many", attributes(MaxAttributes + 1), "gives an element more than"},
      {"as many attributes as allowed", attributes(MaxAttributes), nullptr},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      dir.writeFile("game/hostile.xml", c.text);
      ConsoleCapture capture;
      EXPECT_EQ(call("loadFile", "game/hostile.xml"), c.refusal ? "0" : "1");
      const auto texts = capture.texts();
      const bool refused = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
         return t.rfind("SimXMLDocument::loadFile - '", 0) == 0 && c.refusal && t.find(c.refusal) != std::string::npos;
      });
      EXPECT_EQ(refused, c.refusal != nullptr);
      if (c.refusal)
      {
         EXPECT_EQ(call("getErrorDesc"), "Error parsing Element.");
         EXPECT_EQ(call("pushChildElement", "0"), "0");
      }
      else
         EXPECT_EQ(call("getErrorDesc"), "");
      call("clearError");
      // The same through parse.
      capture.clear();
      call("parse", c.text);
      const auto parseTexts = capture.texts();
      EXPECT_EQ(std::any_of(parseTexts.begin(), parseTexts.end(),
                            [](const std::string& t) { return t.rfind("SimXMLDocument::parse - The text ", 0) == 0; }),
                c.refusal != nullptr);
      EXPECT_EQ(call("getErrorDesc").empty(), c.refusal == nullptr);
      call("clearError");
   }

   // Where the parser gives up (a reference that never ends), the check stops with it.
   for (const char* text : {"<a>&#x1<b>", "<a b=\"&#12\"><c/>"})
   {
      SCOPED_TRACE(text);
      ConsoleCapture capture;
      call("parse", text);
      EXPECT_TRUE(capture.texts().empty());
      EXPECT_NE(call("getErrorDesc"), "");
      call("clearError");
   }
}

TEST_F(SimXMLDocumentTest, ScriptsBuildNoDeeperThanFilesMayBe)
{
   ConsoleCapture capture;
   const U32 tried = XmlLimits::MaxDepth + 100;
   runScript("function buildDeep(%doc, %n) { for (%i = 0; %i < %n; %i++) %doc.pushNewElement(\"d\"); }");
   callScriptFunction({"buildDeep", std::to_string(doc->getId()), std::to_string(tried)});
   const auto texts = capture.texts();
   EXPECT_EQ(std::count(texts.begin(), texts.end(),
                        "SimXMLDocument::pushNewElement - Elements nest at most 2000 deep; \"d\" is not added"),
             100);

   // Saved with indentation that stops growing, the file stays proportional to the document;
   // indented by full depth it would take some 12 MB.
   ASSERT_EQ(call("saveFile", "deep.xml"), "1");
   const std::string saved = TempDirectory::readFile(userFile("deep.xml"));
   EXPECT_LT(saved.size(), 300u * XmlLimits::MaxDepth);
   EXPECT_NE(saved.find("\r\n" + std::string(96, ' ') + "<d>"), std::string::npos);
   EXPECT_EQ(saved.find(std::string(99, ' ')), std::string::npos);
   // And it loads again, as deep as it was built.
   ASSERT_EQ(call("loadFile", "deep.xml"), "1");
   U32 depth = 0;
   while (call("pushChildElement", "0") == "1")
      depth++;
   EXPECT_EQ(depth, XmlLimits::MaxDepth);

   // Attributes on one element stop at the limit too, and changing one that exists still works.
   call("reset");
   call("pushNewElement", "wide");
   runScript("function widen(%doc, %n) { for (%i = 0; %i < %n; %i++) %doc.setAttribute(\"a\" @ %i, %i); }");
   capture.clear();
   callScriptFunction({"widen", std::to_string(doc->getId()), std::to_string(XmlLimits::MaxAttributes + 1)});
   EXPECT_TRUE(capture.contains("SimXMLDocument::setAttribute - An element holds at most 256 attributes; \"a256\" is not added"));
   call("setAttribute", "a0", "changed");
   EXPECT_EQ(call("attribute", "a0"), "changed");
   EXPECT_EQ(call("lastAttribute"), "a255");
}

TEST_F(SimXMLDocumentTest, AUtf8LeadByteAtTheEndDoesNotReadPastIt)
{
   // Whatever lies in memory after the text must stay unread: here an element the parser would
   // find if it stepped over the terminator with the unfinished character.
   const std::pair<const char*, const char*> cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\xC2", "\" ?><beyond/>"},
      {"<r a=\"\xC2", "\"><beyond/></r>"},
      {"<r>\xC2", "<beyond/></r>"},
   };
   for (const auto& [head, after] : cases)
   {
      SCOPED_TRACE(head);
      const std::string memory = std::string(head) + '\0' + after;
      doc->parse(memory.c_str());
      EXPECT_FALSE(doc->pushFirstChildElement("beyond"));
      std::string printed;
      doc->print(printed);
      EXPECT_EQ(printed.find("beyond"), std::string::npos) << printed;
      doc->clearError();
   }
}

TEST_F(SimXMLDocumentTest, BytesOutsideWholeUtf8SequencesReadAsLatin1AndPrintBack)
{
   struct Case
   {
      const char* text;
      const char* repaired;
   };
   const Case cases[] = {
      {"G\xFCn", "G\xC3\xBCn"},                   // a Latin-1 letter
      {"G\xC3\xBCn", "G\xC3\xBCn"},               // already UTF-8: unchanged
      {"\xE2\x82", "\xC3\xA2\xC2\x82"},          // a sequence cut short
      {"\xFE\xFF", "\xC3\xBE\xC3\xBF"},          // never a lead byte
   };
   for (const Case& c : cases)
   {
      const std::string repaired = SimXMLDocument::repairUtf8(c.text);
      EXPECT_STREQ(repaired.c_str(), c.repaired) << c.text;
      EXPECT_EQ(repaired.size(), std::strlen(c.repaired) + 4) << "four terminators follow";
   }
   // A name with such bytes prints as a document that reads back.
   doc->parse("<r k\xFE\xFF\x7Fnd=\"orc\">G\xFCn</r>");
   ASSERT_FALSE(doc->hasError());
   std::string printed;
   doc->print(printed);
   doc->parse(printed.c_str());
   EXPECT_FALSE(doc->hasError()) << printed;
   EXPECT_NE(printed.find("G\xC3\xBCn"), std::string::npos) << printed;
}

TEST_F(SimXMLDocumentTest, ObjectFieldsBecomePropertyElements)
{
   XmlFieldProbe* probe = new XmlFieldProbe;
   ASSERT_TRUE(probe->registerObject("XmlProbe"));
   const std::string longNote(2000, '"');
   probe->note = StringTable->insert(longNote.c_str());

   call("pushNewElement", "object");
   call("setObjectAttributes", "");
   call("setObjectAttributes", "NoSuchObject");
   EXPECT_EQ(call("firstAttribute"), "");
   call("setObjectAttributes", "XmlProbe");
   EXPECT_EQ(call("attribute", "Name"), "XmlProbe");

   std::vector<std::string> properties;
   std::string noteData;
   for (S32 i = 0; call("pushChildElement", std::to_string(i)) == "1"; i++)
   {
      EXPECT_EQ(call("elementValue"), "Property");
      properties.push_back(call("attribute", "name") + ":" + call("attribute", "type"));
      if (call("attribute", "name") == "note")
      {
         // Longer than an attribute read gives back: check it in the printed document below.
         noteData = call("attribute", "data");
      }
      call("popElement");
   }
   // Arrays, markers and unset strings are not written; the class's own and inherited fields are.
   EXPECT_NE(std::find(properties.begin(), properties.end(), "count:TypeS32"), properties.end());
   EXPECT_NE(std::find(properties.begin(), properties.end(), "note:TypeString"), properties.end());
   for (const std::string& property : properties)
      EXPECT_NE(property.rfind("pair:", 0), 0u) << property;
   EXPECT_EQ(noteData.size(), 255u);

   std::string printed;
   doc->print(printed);
   std::string escapedNote;
   for (size_t i = 0; i < longNote.size(); i++)
      escapedNote += "\\&quot;";
   // The escaped text (4,000 characters) is written whole; it holds double quotes, so single ones
   // surround it.
   EXPECT_NE(printed.find("data='" + escapedNote + "'"), std::string::npos);
   probe->deleteObject();
}

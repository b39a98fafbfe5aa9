// Language files and tables: the file format as Python writes it, loose and inside a zip archive,
// default and current languages with their loading and unloading, and the variable names GUI
// controls use to find their table.

#include "i18n/lang.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
/// Writes language files: for each name, the Python list of its strings (bytes).
const char* kWriteLanguages = R"(
import sys, os
def write(name, strings):
    os.makedirs(os.path.dirname(name) or '.', exist_ok=True)
    with open(name, 'wb') as f:
        for s in strings:
            f.write(bytes([len(s)]) + s)
write('lang/two.lng', [b'hello', b'world'])
write('lang/gaps.lng', [b'first', b'', b'x' * 255, b'last'])
write('lang/english.lng', [b'Start', b'Quit', b'Only in English'])
write('lang/german.lng', [b'Anfang', b'Ende'])
# A cut-off final string: its length byte promises more than the file holds.
with open('lang/cut.lng', 'wb') as f:
    f.write(b'\x02ok\x09short')
)";

// Each test starts with one empty LangTable, made through script. Language files exist only once a
// test calls writeLanguageFiles.
class LangTableTest : public GameTreeTest
{
protected:
   void SetUp() override
   {
      GameTreeTest::SetUp();
      table = static_cast<LangTable*>(scriptObject("new LangTable()"));
      ASSERT_NE(table, nullptr);
   }
   void TearDown() override
   {
      // Null when SetUp failed, since TearDown still runs then, or when the test deleted the table
      // itself.
      if (table)
         table->deleteObject();
      GameTreeTest::TearDown();
   }

   // Runs the Python script inside the temporary folder, then adds that folder as a resource path,
   // so that tests can name files as lang/two.lng.
   void writeLanguageFiles()
   {
      int status = 0;
      runPython(dir.path().string(), kWriteLanguages, {}, &status);
      ASSERT_EQ(status, 0);
      ResourceManager::addPath(dir.path().c_str(), false);
   }

   // Loads a file and reads its strings by index. The null checks cover the first index past the
   // end and U32(-1), which is 4294967295. Only EXPECT macros fit here, as ASSERT macros need a
   // void function.
   std::vector<std::string> stringsOf(const char* file)
   {
      LangFile lang;
      EXPECT_TRUE(lang.loadFile(file));
      std::vector<std::string> strings;
      for (U32 i = 0; i < lang.getStringCount(); i++)
         strings.push_back(lang.getString(i));
      EXPECT_EQ(lang.getString(lang.getStringCount()), nullptr);
      EXPECT_EQ(lang.getString(U32(-1)), nullptr);
      return strings;
   }

   // The count passed to executeArgs includes the method name, hence 1 for no arguments and 3 for
   // two.
   std::string call(const char* method) { return Con::executeArgs(table, 1, method); }
   std::string call(const char* method, const char* a) { return Con::executeArgs(table, 2, method, a); }
   std::string call(const char* method, const char* a, const char* b) { return Con::executeArgs(table, 3, method, a, b); }

   LangTable* table = nullptr;
};
} // namespace

TEST_F(LangTableTest, LanguageFilesAreNumberedLengthPrefixedStrings)
{
   writeLanguageFiles();
   // Two strings of five bytes, each behind one length byte: 2 * (1 + 5) = 12.
   EXPECT_EQ(TempDirectory::readFile(dir / "lang/two.lng").size(), 12u);
   EXPECT_EQ(stringsOf("lang/two.lng"), (std::vector<std::string>{"hello", "world"}));
   // 255 is the longest length one byte can state. The empty string keeps its place, so "last" is
   // number 3.
   EXPECT_EQ(stringsOf("lang/gaps.lng"), (std::vector<std::string>{"first", "", std::string(255, 'x'), "last"}));
   // The last length byte says 9 but only the 5 bytes of "short" follow, so that string is dropped
   // whole and "ok" stays.
   EXPECT_EQ(stringsOf("lang/cut.lng"), (std::vector<std::string>{"ok"}));

   LangFile missing;
   EXPECT_FALSE(missing.loadFile("lang/none.lng"));
   EXPECT_FALSE(missing.activate());
}

TEST_F(LangTableTest, ALanguageInsideAZipArchiveLoads)
{
   writeLanguageFiles();
   // zip runs inside lang, so german.lng sits at the top of the archive. The table then finds it
   // at packed/langs/german.lng, with the archive named as a folder without its .zip.
   ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && mkdir -p packed && cd lang && "
                          "zip -q ../packed/langs.zip german.lng >/dev/null 2>&1").c_str()),
             0);
   // The archive did not exist when writeLanguageFiles added this folder, so the path is added
   // again.
   ResourceManager::addPath(dir.path().c_str(), false);
   EXPECT_EQ(call("addLanguage", "packed/langs/german.lng", "Deutsch"), "0");
   EXPECT_EQ(call("getString", "1"), "Ende");
}

TEST_F(LangTableTest, TheCurrentLanguageFallsBackToTheDefault)
{
   writeLanguageFiles();
   ConsoleCapture capture;
   EXPECT_EQ(call("addLanguage", "lang/english.lng", "English"), "0");
   EXPECT_EQ(call("addLanguage", "lang/german.lng", "Deutsch"), "1");
   EXPECT_EQ(call("addLanguage", "lang/none.lng", "Nothing"), "-1");
   EXPECT_EQ(call("getNumLang"), "2");
   // Only the first language added became default and current, so only it was loaded. The failed
   // file took no id.
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"Language English [lang/english.lng] activated."});
   EXPECT_EQ(call("getCurrentLanguage"), "0");
   EXPECT_EQ(table->getDefaultLanguage(), 0);
   EXPECT_FALSE(table->isLoaded(1)); // neither default nor current yet

   capture.clear();
   call("setCurrentLanguage", "1");
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"Language Deutsch [lang/german.lng] activated."});
   EXPECT_EQ(call("getString", "0"), "Anfang");
   // German has only strings 0 and 1, so 2 comes from the default, English. Number 3 is in neither
   // file.
   EXPECT_EQ(call("getString", "2"), "Only in English");
   EXPECT_EQ(call("getString", "3"), "");
   EXPECT_EQ(call("getString", "-1"), "");

   // Choosing the current language again says so again and keeps it.
   capture.clear();
   call("setCurrentLanguage", "1");
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"Language Deutsch [lang/german.lng] activated."});
   EXPECT_TRUE(table->isLoaded(1));

   // The old default stays loaded while it is still current; once it is neither it unloads.
   call("setCurrentLanguage", "0");
   EXPECT_FALSE(table->isLoaded(1));
   call("setDefaultLanguage", "1");
   EXPECT_TRUE(table->isLoaded(0));
   EXPECT_TRUE(table->isLoaded(1));
   capture.clear();
   call("setCurrentLanguage", "1");
   // The new language is activated before the old one is dropped.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Language Deutsch [lang/german.lng] activated.",
                                                        "Language English [lang/english.lng] deactivated."}));
   EXPECT_FALSE(table->isLoaded(0));
   // German is now both default and current, so there is no English to fall back on.
   EXPECT_EQ(call("getString", "2"), "");

   // Out-of-range ids change nothing.
   call("setCurrentLanguage", "7");
   call("setDefaultLanguage", "-1");
   EXPECT_EQ(call("getCurrentLanguage"), "1");
   EXPECT_EQ(call("getLangName", "0"), "English");
   EXPECT_EQ(call("getLangName", "-1"), "");
   EXPECT_EQ(call("getLangName", "2"), "");
}

TEST_F(LangTableTest, VariableNamesLeadToTables)
{
   struct Case
   {
      const char* name;
      U32 outSize;
      const char* expected; ///< null: no name formed
   };
   // The prefix I18N:: takes 6 characters. With room for 10, three of the six letters and the
   // terminator fit: 6 + 3 + 1. With room for 9 the call refuses instead of cutting further. Two
   // dashes in a row become one underscore.
   const Case cases[] = {
      {"main menu.title", 256, "I18N::main_menu_title"},
      {"a--b", 256, "I18N::a_b"},
      {"-lead", 256, "I18N::_lead"},
      {"abcdef", 10, "I18N::abc"},
      {"abcdef", 9, nullptr},
      {nullptr, 256, nullptr},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name ? c.name : "(null)");
      // Filled beforehand, so the check below shows that a refused name empties the buffer.
      char out[256] = "junk";
      const char* result = LangTable::makeVariableName(c.name, out, c.outSize);
      if (c.expected)
         EXPECT_STREQ(result, c.expected);
      else
      {
         EXPECT_EQ(result, nullptr);
         EXPECT_STREQ(out, "");
      }
   }

   table->assignName("VariableLangTable");
   Con::setVariable("I18N::main_menu_title", "VariableLangTable");
   EXPECT_EQ(LangTable::findByVariable("main menu.title"), table);
   // The variable may hold the table's id as well as its name.
   Con::setVariable("I18N::main_menu_title", std::to_string(table->getId()).c_str());
   EXPECT_EQ(LangTable::findByVariable("main menu.title"), table);
   Con::setVariable("I18N::main_menu_title", "RootGroup");
   EXPECT_EQ(LangTable::findByVariable("main menu.title"), nullptr);
}

TEST_F(LangTableTest, TheCoreTableIsOnlyEverALangTable)
{
   EXPECT_EQ(callScriptFunction({"getCoreLangTable"}), "0");
   ConsoleCapture capture;
   callScriptFunction({"setCoreLangTable", "RootGroup"});
   EXPECT_TRUE(capture.contains("setCoreLangTable - Unable to find LanTable 'RootGroup'"));
   EXPECT_EQ(callScriptFunction({"getCoreLangTable"}), "0");

   const std::string id = std::to_string(table->getId());
   callScriptFunction({"setCoreLangTable", id});
   EXPECT_EQ(callScriptFunction({"getCoreLangTable"}), id);
   // A name that finds nothing keeps the table set before; it does not clear it.
   callScriptFunction({"setCoreLangTable", "NoSuchTable"});
   EXPECT_EQ(callScriptFunction({"getCoreLangTable"}), id);

   // A deleted core table is no longer handed out.
   table->deleteObject();
   // Keeps TearDown from deleting the table a second time.
   table = nullptr;
   EXPECT_EQ(callScriptFunction({"getCoreLangTable"}), "0");
}

TEST(LangFile, LoadingReplacesTheStrings)
{
   U8 bytes[] = {1, 'a', 0, 2, 'b', 'c'};
   MemStream stream(sizeof(bytes), bytes, true, false);
   LangFile lang("Test");
   // Would still be string 0 if load added to the list instead of replacing it.
   lang.addString("old");
   lang.load(&stream);
   ASSERT_EQ(lang.getStringCount(), 3u);
   EXPECT_STREQ(lang.getString(0), "a");
   EXPECT_STREQ(lang.getString(1), "");
   EXPECT_STREQ(lang.getString(2), "bc");
   // Without a file to load from again, a language keeps its strings.
   lang.deactivate();
   EXPECT_EQ(lang.getStringCount(), 3u);
}

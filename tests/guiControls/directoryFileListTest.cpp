// The directory file list over a temporary folder of the game tree: the names it lists for
// wildcard filters agree with Python's fnmatch on case-folded names (tab-joined expressions match
// either, space-joined ones form one pattern), paths are joined to the current directory, a
// folder that does not exist or climbs out with ".." is refused with the list unchanged, and the
// selection reads back as file names. The tree control never wakes.

#include "gui/controls/guiDirectoryFileListCtrl.h"
#include "guiControlsFixture.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class DirectoryFileListTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      runScript("if (isObject(F)) F.delete();");
      GuiControlsTest::TearDown();
   }

   std::vector<std::string> listed(GuiDirectoryFileListCtrl* list)
   {
      std::vector<std::string> names;
      for (S32 i = 0; i < list->getItemCount(); ++i)
         names.push_back(list->getItem(i).text);
      std::sort(names.begin(), names.end());
      return names;
   }
};

const char* const kFiles[] = {"a.png", "B.PNG", "notes.txt", "readme", "x.png.txt", "shot1.jpg", "shot22.jpg", "c d.png"};

TEST_F(DirectoryFileListTest, FiltersAgreeWithFnmatch)
{
   for (const char* name : kFiles)
      dir.writeFile(std::string("pics/") + name, "x");
   dir.writeFile("pics/sub/inner.png", "x");
   runScript("new GuiDirectoryFileListCtrl(F);");
   auto* list = control<GuiDirectoryFileListCtrl>("F");
   ASSERT_EQ(runScript("return F.setPath(\"pics\");"), "1");

   const char* filters[] = {"*.*", "*.png", "*.PNG\t*.txt", "*.png *.txt", "shot?.jpg", "*", "?", "*.png\tshot*"};
   for (const char* filter : filters)
   {
      SCOPED_TRACE(filter);
      list->setFilter(filter);
      std::string names;
      for (const char* name : kFiles)
         names += std::string(name) + "\n";
      const std::string expected = runPython(dir.path().string(),
         "import fnmatch, sys\n"
         "names = sys.argv[2].split('\\n')[:-1]\n"
         "pats = sys.argv[1].lower().split('\\t')\n"
         "print('\\n'.join(sorted(n for n in names if any(fnmatch.fnmatchcase(n.lower(), p) for p in pats))))\n",
         {filter, names});
      std::string got;
      for (const std::string& name : listed(list))
         got += name + "\n";
      EXPECT_EQ(got, expected.size() > 1 ? expected : std::string());
   }
}

TEST_F(DirectoryFileListTest, PathsSelectionAndRefusals)
{
   dir.writeFile("docs/one.txt", "x");
   dir.writeFile("docs/two.txt", "x");
   dir.writeFile("docs/image.png", "x");
   runScript("new GuiDirectoryFileListCtrl(F); function F::onDoubleClick(%this) { $double++; } $double = 0;");
   auto* list = control<GuiDirectoryFileListCtrl>("F");
   ASSERT_NE(list, nullptr);
   EXPECT_EQ(runScript("return F.setPath(\"/docs\", \"*.txt\");"), "1");
   ASSERT_EQ(listed(list), (std::vector<std::string>{"one.txt", "two.txt"}));

   // A folder that does not exist, or a path climbing out, leaves the list as it was.
   for (const char* bad : {"\"nothing/here\"", "\"docs/../..\"", "\"..\"", "\"/../etc\""})
   {
      EXPECT_EQ(runScript(std::string("return F.setPath(") + bad + ");"), "0") << bad;
      EXPECT_EQ(listed(list).size(), 2u) << bad;
   }

   EXPECT_EQ(runScript("return F.getSelectedFile() @ \"|\" @ F.getSelectedFiles();"), "|");
   runScript("F.setSelected(0); F.setSelected(1);");
   EXPECT_EQ(runScript("return F.getSelectedFiles();"), list->getItem(0).text + " " + list->getItem(1).text);
   EXPECT_EQ(runScript("return F.getSelectedFile();"), list->getItem(0).text);

   // A double click raises "onDoubleClick" again, even off the items.
   list->onMouseDown(mouse(5, 99999, 2));
   EXPECT_EQ(runScript("return $double;"), "1");

   runScript("new GuiDirectoryTreeCtrl(Tree);");
   GuiControl* tree = control("Tree");
   ASSERT_NE(tree, nullptr);
   EXPECT_FALSE(tree->onWake());
   EXPECT_FALSE(tree->isAwake());
   runScript("Tree.delete();");
}
} // namespace

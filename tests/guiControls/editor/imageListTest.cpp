// GuiImageList driven from script: ids count up per list and are not reused until the list is
// cleared, look-ups by path ignore case, and paths that give no texture (empty, missing, not an
// image) give -1. Fixtures: PNG and JPEG images made by ImageMagick.

#include "gui/editor/guiImageList.h"
#include "guiControls/guiControlsFixture.h"
#include "core/resManager.h"
#include "sim/simManager.h"
#include "support/requiredTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
   class ImageListTest : public GuiControlsTest
   {
   protected:
      void SetUp() override
      {
         GuiControlsTest::SetUp();
         dir.writeFile("icons/placeholder.txt", "not an image");
         if (std::system(("cd '" + (dir / "icons") + "' && convert -size 8x8 xc:red red.png && "
                          "convert -size 16x4 xc:blue blue.jpg").c_str()) != 0)
            ZEMORA_MISSING_TOOL("ImageMagick's convert could not make the fixtures");
         ResourceManager::addPath(dir.path().c_str());
         runScript("new GuiImageList(Icons);");
      }
      void TearDown() override
      {
         runScript("if (isObject(Icons)) Icons.delete();");
         GuiControlsTest::TearDown();
      }
   };

   TEST_F(ImageListTest, IdsCountUpAndAreReusedOnlyAfterClear)
   {
      struct Step
      {
         const char* script;
         const char* result;
      };
      const Step steps[] = {
         {"return Icons.insert(\"icons/red.png\");", "1"},
         {"return Icons.insert(\"icons/blue.jpg\");", "2"},
         // The same path twice: two ids, and the look-up finds the first.
         {"return Icons.insert(\"icons/red.png\");", "3"},
         {"return Icons.getIndex(\"ICONS/Red.png\");", "1"},
         {"return Icons.count();", "3"},
         {"return Icons.getImage(2);", "icons/blue.jpg"},
         {"return Icons.remove(1);", "1"},
         {"return Icons.remove(1);", "0"},
         {"return Icons.getImage(1);", ""},
         {"return Icons.getIndex(\"icons/red.png\");", "3"},
         {"return Icons.insert(\"icons/blue.jpg\");", "4"},
         {"return Icons.count();", "3"},
         // Nothing that gives no texture enters the list or takes an id.
         {"return Icons.insert(\"\");", "-1"},
         {"return Icons.insert(\"icons/missing.png\");", "-1"},
         {"return Icons.insert(\"icons/placeholder.txt\");", "-1"},
         {"return Icons.getIndex(\"icons/missing.png\");", "-1"},
         {"return Icons.count();", "3"},
         {"return Icons.clear();", "1"},
         {"return Icons.count() SPC Icons.getImage(2);", "0 "},
         {"return Icons.insert(\"icons/blue.jpg\");", "1"},
      };
      for (const Step& step : steps)
         EXPECT_EQ(runScript(step.script), step.result) << step.script;
   }

   /// Images cut short or wearing the other format's name: refused without an id, and the list
   /// goes on counting from where it was.
   TEST_F(ImageListTest, DamagedImagesTakeNoId)
   {
      if (std::system(("cd '" + (dir / "icons") + "' && convert -size 64x64 plasma:fractal -seed 7 big.png && "
                       "convert -size 64x64 gradient:red-blue big.jpg && head -c 60 big.png > cut.png && "
                       "head -c 300 big.jpg > cut.jpg && cp big.jpg jpeg.png && cp big.png png.jpg")
                         .c_str()) != 0)
         ZEMORA_MISSING_TOOL("ImageMagick's convert could not make the fixtures");
      ResourceManager::addPath(dir.path().c_str());  // finds the files made since SetUp
      EXPECT_EQ(runScript("return Icons.insert(\"icons/big.png\");"), "1");
      for (const char* path : {"icons/cut.png", "icons/cut.jpg", "icons/jpeg.png", "icons/png.jpg"})
         EXPECT_EQ(runScript(std::string("return Icons.insert(\"") + path + "\");"), "-1") << path;
      EXPECT_EQ(runScript("return Icons.insert(\"icons/big.jpg\");"), "2");
      EXPECT_EQ(runScript("return Icons.count();"), "2");
   }

   TEST_F(ImageListTest, AfterInsertInsertRemoveInsertTheIdsAreTwoAndThree)
   {
      runScript("Icons.insert(\"icons/red.png\"); Icons.insert(\"icons/blue.jpg\"); Icons.remove(1);"
                "Icons.insert(\"icons/red.png\");");
      auto* list = dynamic_cast<GuiImageList*>(Sim::findObject("Icons"));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->getImagePath(2), std::string("icons/blue.jpg"));
      EXPECT_EQ(list->getImagePath(3), std::string("icons/red.png"));
      // Each entry holds its texture, at the image's size.
      ASSERT_NE(list->getTexture(2), nullptr);
      EXPECT_EQ(list->getTexture(2)->bitmapWidth, 16u);
      EXPECT_EQ(list->getTexture(3)->bitmapHeight, 8u);
   }
}

// Image maps as games declare them: frames cut by FULL, CELL, KEY and LINK from sheets Pillow
// draws, the errors of each mode, the locks that build and release the page textures (read back
// from the recording GL table), resurrection, page dumps checked by Pillow and pngcheck, and the
// script methods' warnings.
// ctest: PROCESSORS 2

#include "scene/imagemaps/imageMapTestDevice.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "gl/glFunctionTable.h"
#include "platform/platformVideo.h"
#include "sim/simSet.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
   // SetUp sets each of these to the empty string, so a size limit or dump flag set by one test
   // cannot change how the next test's maps compile. A test that sets a further image map
   // preference should add it here.
   const char* const kPreferences[] = {
      "$pref::Z2D::imageMapFixedMaxTextureSize", "$pref::Z2D::imageMapFixedMaxTextureError",
      "$pref::Z2D::imageMapShowPacking",         "$pref::Z2D::imageMapDumpTextures",
      "$pref::Z2D::imageMapEchoErrors",          "$pref::Z2D::imageMapPreloadDefault",
      "$pref::Z2D::imageMapAllowUnloadDefault",
   };

   // The sheets are shared by the whole suite, while the game tree, texture manager and GL
   // recorder are set up afresh for each test. No display device is active until a test calls
   // startDevice(), so a test chooses whether its maps compile before or after one exists.
   class ImageMapTest : public GameTreeTest
   {
   protected:
      /// Pillow draws the sheets once; every test copies them into its own game tree.
      static void SetUpTestSuite()
      {
         // Leaves sSheets null. SetUp() tests for Pillow before it tests sSheets, so an absent
         // tool is reported as such and not as a failed drawing.
         if (pythonWithPillow().empty())
            return;
         // The unique_ptr owns the directory until the script has succeeded. On a non-zero status
         // it deletes the half-drawn sheets and sSheets stays null, which the ASSERT_TRUE in
         // SetUp() turns into a failure of each test.
         auto sheets = std::make_unique<TempDirectory>();
         std::string output;
         const int status = runCommand(pythonWithPillow() + " " +
                                          shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/imagemaps/imageMapSheets.py") + " " +
                                          shellQuoted(sheets->path().string()),
                                       &output);
         if (status == 0)
            sSheets = sheets.release();
         else
            std::fprintf(stderr, "%s\n", output.c_str());
      }
      static void TearDownTestSuite()
      {
         // The pointer is cleared as well as deleted, so if the suite is set up again in the same
         // process and the drawing fails, SetUp() sees null and not a dangling pointer.
         delete sSheets;
         sSheets = nullptr;
      }
      static TempDirectory* sSheets;

      void SetUp() override
      {
         GameTreeTest::SetUp();
         if (pythonWithPillow().empty())
            ZEMORA_MISSING_TOOL("no Python with Pillow");
         // The buffer outlives a single test, since TearDown() does not release it; the check
         // keeps later tests from initialising it twice.
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         registerBitmapResourceLoaders();
         for (const char* preference : kPreferences)
            Con::setVariable(preference, "");
         // The script callbacks append to $imageStart and $imageEnd, so leftovers would be joined
         // to new values: "Missing" from one test would turn an expected "FirstSecond" into
         // "MissingFirstSecond".
         runScript("deleteVariables(\"$image*\");");
         TextureManager::create();
         // A new recorder for each test starts the call counts at zero, which lets tests compare
         // uploads() with absolute numbers.
         gl.reset(new GLRecorder);
         ASSERT_TRUE(sSheets) << "the sheets could not be drawn";
         // Tests work on a copy because they write into dir, for example page dumps and
         // frames.txt, and the shared sheets must stay as drawn.
         std::filesystem::copy(sSheets->path(), dir.path(), std::filesystem::copy_options::recursive);
         ResourceManager::addPath(dir.path().c_str());
      }
      void TearDown() override
      {
         // Deleting a map takes it out of the set, so the walk runs from the end and the indices
         // still to visit stay valid. The condition tests i before decrementing it, so an empty
         // set ends at once without wrapping. Objects of other classes are left alone, and a test
         // that declares one has to delete it itself.
         if (SimSet* set = getZ2DDatablockSet())
            for (U32 i = set->size(); i-- > 0;)
               if (dynamic_cast<z2dImageMapDatablock*>(set->at(i)))
                  set->at(i)->deleteObject();
         // The maps go first because they may still hold page textures, then the texture manager,
         // and the recorder only after that, so GL calls made while textures are released still
         // have a recorder to go to.
         TextureManager::preDestroy();
         TextureManager::destroy();
         gl.reset();
         Video::resetForTests();
         GameTreeTest::TearDown();
      }

      void startDevice()
      {
         Video::installDevice(new ImageMapTestDevice);
         // A fatal assertion in a helper returns from the helper alone. If the mode cannot be set,
         // the calling test is marked failed but carries on.
         ASSERT_TRUE(Video::setDevice("ImageMapTestDevice", 640, 480, 32, false));
      }

      /// Declares an image map with the field lines given and answers it.
      z2dImageMapDatablock* declare(const std::string& name, const std::string& fields)
      {
         // The map compiles as part of its declaration, so callers can read its validity, error
         // and frames straight afterwards. The fields are pasted into the script as they are, so
         // each must end with its own semicolon.
         runScript("datablock z2dImageMapDatablock(" + name + ") { " + fields + " };");
         // Null means that no image map of that name exists. A map whose compile failed still
         // comes back non-null, with its code in getLastError(). The caller does not own the
         // pointer: the map lives until deleteObject() or TearDown().
         return dynamic_cast<z2dImageMapDatablock*>(scriptObject(name));
      }

      /// The script has no way to undefine a function: the callbacks become empty ones.
      void forgetCallbacks()
      {
         runScript("function onImageMapPackStart(%name) {} function onImageMapPackEnd(%name) {}"
                   "function onImageMapError(%name, %code, %text) {}");
      }

      // Counts since the recorder was made or last cleared. Building a map uploads each page once,
      // so tests compare this with getPages().size().
      size_t uploads() const { return gl->count("glTexImage2D"); }

      std::unique_ptr<GLRecorder> gl;
   };

   TempDirectory* ImageMapTest::sSheets = nullptr;

   // Gives the source rectangle as "x y width height", for comparison with the expected strings.
   // It leaves out the position on the page, so padding and packing do not affect it.
   std::string frameRect(const cFrameOut& frame)
   {
      return std::to_string(frame.srcX) + " " + std::to_string(frame.srcY) + " " + std::to_string(frame.srcWidth) + " " +
             std::to_string(frame.srcHeight);
   }
}

// ---- FULL --------------------------------------------------------------------------------------

TEST_F(ImageMapTest, FullPowerOfTwoImageDropsItsPaddingWhileOtherSizesKeepIt)
{
   // Both sides are already powers of two, so the page can match the image exactly. With a
   // one-texel ring the frame would need 258 x 130 and no longer fit a 256 x 128 page.
   z2dImageMapDatablock* exact = declare("FullExact", "imageName = \"full256x128\"; imageMode = FULL;");
   ASSERT_NE(exact, nullptr);
   ASSERT_TRUE(exact->getIsValid());
   ASSERT_EQ(exact->getFrameCount(), 1u);
   EXPECT_FALSE(exact->getFilterPad());
   EXPECT_EQ(runScript("return FullExact.filterPad;"), "0");
   EXPECT_EQ(runScript("return FullExact.getFrameSize(0);"), "256 128");
   EXPECT_EQ(runScript("return FullExact.getTexturePageSize(0);"), "256 128");

   // 100 is no power of two, so the ring stays: 100 + 2 = 102 texels a side, rounded up to a 128
   // page, with the frame's own pixels starting at (1,1).
   z2dImageMapDatablock* odd = declare("FullOdd", "imageName = \"full100\"; imageMode = FULL;");
   ASSERT_TRUE(odd->getIsValid());
   EXPECT_TRUE(odd->getFilterPad());
   const RectI pixels = odd->getFramePixelArea(0);
   EXPECT_EQ(pixels, RectI(1, 1, 100, 100));
   EXPECT_EQ(runScript("return FullOdd.getTexturePageSize(0);"), "128 128");
   EXPECT_EQ(runScript("return FullOdd.getSrcBitmapSize();"), "100 100");
   EXPECT_EQ(runScript("return FullOdd.getImageMapMode() SPC FullOdd.getFilterMode();"), "FULL SMOOTH");
   // Texture coordinates cover the frame without its ring: the left edge is 1/128 and the right
   // edge, just past the last texel, is (1 + 100)/128.
   const z2dFrameArea area = odd->getFrameArea(0);
   EXPECT_FLOAT_EQ(area.left, 1.0f / 128);
   EXPECT_FLOAT_EQ(area.right, 101.0f / 128);
}

// ---- CELL --------------------------------------------------------------------------------------

TEST_F(ImageMapTest, CellFramesFollowOffsetsStridesCountsAndOrder)
{
   // One set of cell fields with its expected outcome. An error of 0 means that the map must be
   // valid; with any other code the map must have no frames.
   struct CellCase
   {
      const char* fields;
      S32 error;
      // May be shorter than the full list: the 6400-frame case names just its first rectangle and
      // leaves the rest to count.
      std::vector<std::string> frames; // the first frames' source rectangles
      U32 count;
   };
   // The sheet is 100 x 64. A count left out is derived: 32 x 64 cells give 100/32 = 3 across and
   // 1 down. With stride 30 and offset 5, x runs 5, 35, 65, and one row fits at stride 40, so 3
   // frames. At offsetY 60 no 8-texel row fits, giving 16, while an explicit count of 1 ends at 68
   // and gives 17. Strides and counts of 2000000000 must give an error and not wrap round in
   // 32-bit arithmetic.
   const CellCase cases[] = {
      {"cellWidth = 32; cellHeight = 64;", 0, {"0 0 32 64", "32 0 32 64", "64 0 32 64"}, 3},
      {"cellWidth = 32; cellHeight = 32; cellRowOrder = false;", 0, {"0 0 32 32", "0 32 32 32", "32 0 32 32"}, 6},
      {"cellWidth = 32; cellHeight = 32;", 0, {"0 0 32 32", "32 0 32 32", "64 0 32 32"}, 6},
      {"cellWidth = 32; cellHeight = 64; cellStrideX = -32; cellOffsetX = 64;", 0, {"64 0 32 64", "32 0 32 64", "0 0 32 64"}, 3},
      {"cellWidth = 32; cellHeight = 64; cellStrideX = 16; cellCountX = 5;", 0, {"0 0 32 64", "16 0 32 64"}, 5},
      // Counted as as many as fit, overlapping cells would run 12 texels off the right edge.
      {"cellWidth = 32; cellHeight = 64; cellStrideX = 16;", 17, {}, 0},
      {"cellWidth = 20; cellHeight = 20; cellStrideX = 30; cellStrideY = 40; cellOffsetX = 5; cellOffsetY = 2;", 0,
       {"5 2 20 20", "35 2 20 20"}, 3},
      {"cellWidth = 32; cellHeight = 64; cellStrideX = -32; cellOffsetX = 96;", 17, {}, 0},
      {"cellWidth = 0; cellHeight = 8;", 15, {}, 0},
      {"cellWidth = 101; cellHeight = 8;", 15, {}, 0},
      {"cellWidth = 8; cellHeight = 65;", 15, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellOffsetX = 100;", 13, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellOffsetX = -1;", 13, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellOffsetY = 64;", 14, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellCountX = 0;", 16, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellCountX = 2000000000; cellCountY = 2000000000;", 16, {}, 0},
      {"cellWidth = 1; cellHeight = 1; cellStrideX = 1; cellStrideY = 1; cellCountX = 100; cellCountY = 64;", 0, {"0 0 1 1"}, 6400},
      {"cellWidth = 8; cellHeight = 8; cellCountX = 13;", 17, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellStrideX = 2000000000; cellCountX = 3;", 17, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellStrideY = -2000000000; cellCountY = 3;", 17, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellOffsetY = 60; cellCountY = 1;", 17, {}, 0},
      {"cellWidth = 8; cellHeight = 8; cellOffsetY = 60;", 16, {}, 0},
      {"cellWidth = 8; cellHeight = 8; frameCount = 5;", 20, {}, 0},
   };
   int number = 0;
   for (const CellCase& test : cases)
   {
      const std::string name = "Cells" + std::to_string(number++);
      // Made anew for each case, so a message printed by an earlier case cannot satisfy this one's
      // check.
      ConsoleCapture capture;
      z2dImageMapDatablock* map = declare(name, std::string("imageName = \"cells100x64.png\"; imageMode = CELL; ") + test.fields);
      ASSERT_NE(map, nullptr) << test.fields;
      EXPECT_EQ(map->getLastError(), test.error) << test.fields;
      EXPECT_EQ(map->getIsValid(), test.error == 0) << test.fields;
      EXPECT_EQ(map->getFrameCount(), test.count) << test.fields;
      // The bound on the map's own frames keeps a map that came out too short from being read past
      // its end; the count check above has already reported it.
      for (size_t i = 0; i < test.frames.size() && i < map->getFrames().size(); ++i)
         EXPECT_EQ(frameRect(map->getFrames()[i]), test.frames[i]) << test.fields << " frame " << i;
      // In CELL mode frameIndex equals the position in the list, for column order as well as row
      // order. The assertion is fatal so that a wrong numbering does not print thousands of
      // failures.
      for (size_t i = 0; i < map->getFrames().size(); ++i)
         ASSERT_EQ(map->getFrames()[i].frameIndex, S32(i)) << test.fields;
      // A refused map must leave no pages behind, and the printed error must carry the map's name,
      // its image name, the error text and the code.
      if (test.error)
      {
         EXPECT_TRUE(map->getPages().empty());
         EXPECT_TRUE(capture.contains("ImageMap(" + name + ")SrcBitmap(" + map->getImageName() + ") Error: '" +
                                      z2dImageMapDatablock::getErrorText(test.error) + "' (" + std::to_string(test.error) + ")"))
            << test.fields;
      }
      map->deleteObject();
   }
}

TEST_F(ImageMapTest, CellCaptureWarningsNameTheSideTheCellsLeave)
{
   ConsoleCapture capture;
   // The cells start at x = 32, 0 and -32, so the third leaves the left side. No imageMode is
   // given in these declarations, so the maps are cut as CELL, the default.
   declare("LeftOff", "imageName = \"cells100x64\"; cellWidth = 32; cellHeight = 64; cellStrideX = -32; cellOffsetX = 32; cellCountX = 3;");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetX(32)/Width(32)/CountX(3); off bitmap left-hand-side."));
   // No count is given, so the message shows the derived one: stepping back by 32 from 96 gives
   // 96, 64, 32 and 0, which is 4 cells. The first of them already ends at 96 + 32 = 128, beyond
   // the width of 100.
   declare("RightOff", "imageName = \"cells100x64\"; cellWidth = 32; cellHeight = 64; cellStrideX = -32; cellOffsetX = 96;");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetX(96)/Width(32)/CountX(4); off bitmap right-hand-side."));
   // The single row ends at 60 + 8 = 68, beyond the height of 64.
   declare("BottomOff", "imageName = \"cells100x64\"; cellWidth = 8; cellHeight = 8; cellOffsetY = 60; cellCountY = 1;");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::calculateCellImageMap() - Invalid Cell OffsetY(60)/Height(8)/CountY(1); off bitmap bottom-side."));
}

// ---- KEY ---------------------------------------------------------------------------------------

TEST_F(ImageMapTest, KeyFramesAreFoundAlongEachBandsFirstRowComparingAllFourChannels)
{
   z2dImageMapDatablock* key = declare("KeySheet", "imageName = \"key\"; imageMode = KEY;");
   ASSERT_TRUE(key->getIsValid());
   std::vector<std::string> found;
   for (const cFrameOut& frame : key->getFrames())
      found.push_back(frameRect(frame));
   // Frames of one band share their top row but may differ in height: 8, 5 and 8 at y = 1. The
   // next band starts at y = 10, below the tallest of them.
   EXPECT_EQ(found, (std::vector<std::string>{"0 1 10 8", "12 1 8 5", "22 1 18 8", "0 10 16 14", "20 10 10 6"}));

   z2dImageMapDatablock* clear = declare("KeyClear", "imageName = \"keyclear\"; imageMode = KEY;");
   ASSERT_TRUE(clear->getIsValid());
   found.clear();
   for (const cFrameOut& frame : clear->getFrames())
      found.push_back(frameRect(frame));
   // Pixels with alpha 0 still count as different when their colours differ, so a comparison of
   // alpha alone, or of colour alone, would not be enough to find these frames.
   EXPECT_EQ(found, (std::vector<std::string>{"0 1 10 9", "12 1 8 9"}))
      << "transparent white is no transparent black";
}

TEST_F(ImageMapTest, OneSheetCutsAlikeFromEveryFileFormat)
{
   for (const char* extension : {"png", "gif", "bmp", "jpg"})
   {
      const std::string name = std::string("Blocks_") + extension;
      // The extension is written out so that each pass loads its own format and not whichever
      // "blocks" file is found first. The count follows from the size, 64/16 x 32/16 = 8, so
      // JPEG's changes to the colours do not matter.
      z2dImageMapDatablock* map =
         declare(name, std::string("imageName = \"blocks.") + extension + "\"; cellWidth = 16; cellHeight = 16;");
      ASSERT_TRUE(map->getIsValid()) << extension;
      EXPECT_EQ(map->getFrameCount(), 8u) << extension;
      EXPECT_EQ(runScript("return " + name + ".getSrcBitmapSize();"), "64 32");
   }
}

// ---- LINK --------------------------------------------------------------------------------------

TEST_F(ImageMapTest, LinkJoinsMapsDropsDuplicatesAndRefusesTooFewOrUnknownMaps)
{
   declare("LinkA", "imageName = \"cells100x64\"; cellWidth = 50; cellHeight = 64;");
   declare("LinkB", "imageName = \"full100\"; imageMode = FULL;");
   ConsoleCapture capture;
   // The list mixes a space and a tab because both separate names. The repeated LinkA is reported
   // and dropped, leaving LinkA's two frames and LinkB's one: 3 frames on 2 pages.
   z2dImageMapDatablock* joined = declare("Joined", "imageMode = LINK; linkImageMaps = \"LinkA LinkA\tLinkB\";");
   ASSERT_TRUE(joined->getIsValid());
   EXPECT_TRUE(capture.contains(
      "z2dImageMapDatablock::calculateLinkImageMap() - Duplicate Linked ImageMap 'LinkA' (index 1) in imageMap 'Joined'."));
   EXPECT_EQ(joined->getFrameCount(), 3u);
   EXPECT_EQ(joined->getPages().size(), 2u);
   EXPECT_EQ(joined->getFrames()[2].page, 1) << "the second map's pages follow the first map's";
   // Frame 2 of the link is LinkB's frame 0. Its page is shifted past LinkA's single page, from 0
   // to 1, but its frameIndex is not renumbered, so in a link frameIndex is not the position in
   // the list.
   EXPECT_EQ(joined->getFrames()[2].frameIndex, 0) << "frame indices are kept";

   struct LinkCase
   {
      const char* links;
      S32 error;
   };
   // An empty list gives 21, fewer than two different maps gives 22 and an undeclared name gives
   // 23. "LinkA LinkA" counts as one map once the duplicate is dropped, hence 22.
   const LinkCase cases[] = {{"", 21}, {"LinkA", 22}, {"LinkA LinkA", 22}, {"LinkA NoSuchMap", 23}, {"LinkA Joined2", 23}};
   int number = 0;
   for (const LinkCase& test : cases)
   {
      const std::string name = "BadLink" + std::to_string(number++);
      z2dImageMapDatablock* bad = declare(name, std::string("imageMode = LINK; linkImageMaps = \"") + test.links + "\";");
      EXPECT_EQ(bad->getLastError(), test.error) << test.links;
      EXPECT_FALSE(bad->getIsValid());
      EXPECT_EQ(bad->getFrameCount(), 0u);
   }
}

TEST_F(ImageMapTest, LockedLinkHoldsTheLinkedTexturesAndRecompilesWhenOneIsDeleted)
{
   startDevice();
   // With preload off and allowUnload on, the linked maps hold no lock of their own, so any
   // texture seen below is there because of the link's lock.
   declare("HeldA", "imageName = \"cells100x64\"; cellWidth = 50; cellHeight = 64; preload = false; allowUnload = true;");
   z2dImageMapDatablock* b = declare("HeldB", "imageName = \"full100\"; imageMode = FULL; preload = false; allowUnload = true;");
   z2dImageMapDatablock* link = declare("HeldLink", "imageMode = LINK; linkImageMaps = \"HeldA HeldB\"; preload = false;");
   ASSERT_TRUE(link->getIsValid());
   EXPECT_EQ(link->getFrameTexture(0), nullptr) << "an unlocked link draws nothing";
   {
      // Locking the link locks the maps it joins, which is why HeldB's count becomes 1. The inner
      // scope ends the lock while the link still exists, so its count can be read afterwards.
      ImageMapLockPtr user(link);
      EXPECT_EQ(b->getLockCount(), 1u);
      ASSERT_NE(link->getFrameTexture(2), nullptr);
      // A link builds no textures of its own but hands out those of the joined maps. HeldA
      // supplies frames 0 and 1, so frame 2 is HeldB's frame 0, and a reference count above 1
      // shows that the link holds the texture too.
      EXPECT_EQ(link->getFrameTexture(2), b->getFrameTexture(0));
      EXPECT_GT(link->getFrameTexture(2)->refCount, 1);

      // HeldB is deleted while the link is locked and using its texture. The link must recompile,
      // fail and drop its frames at once; frame queries then answer null or a zero area, even for
      // an index such as 5.
      b->deleteObject();
      EXPECT_FALSE(link->getIsValid()) << "a link missing one of its maps is no longer valid";
      EXPECT_EQ(link->getFrameCount(), 0u);
      EXPECT_EQ(link->getFrameTexture(2), nullptr);
      const z2dFrameArea area = link->getFrameArea(5);
      EXPECT_EQ(area.width, 0.0f);
   }
   // The lock was taken when the link was valid and released when it was not; the count must still
   // come back to zero.
   EXPECT_EQ(link->getLockCount(), 0u);
}

// ---- textures and locks ------------------------------------------------------------------------

TEST_F(ImageMapTest, LocksBuildAndReleaseThePageTextures)
{
   startDevice();
   z2dImageMapDatablock* map =
      declare("Locked", "imageName = \"cells100x64\"; cellWidth = 32; cellHeight = 32; preload = false; allowUnload = true;");
   ASSERT_TRUE(map->getIsValid());
   EXPECT_FALSE(map->getTexturesLoaded()) << "an unlocked compile builds nothing";
   EXPECT_EQ(uploads(), 0u);

   // Two locks but one set of uploads: the second lock finds the textures already built and adds
   // only to the count.
   runScript("Locked.LoadImageMap(); Locked.LoadImageMap();");
   EXPECT_TRUE(map->getTexturesLoaded());
   EXPECT_EQ(uploads(), map->getPages().size());
   ASSERT_NE(map->getFrameTexture(0), nullptr);
   EXPECT_NE(map->getFrameTexture(0)->texGLName, 0u);
   runScript("Locked.UnloadImageMap();");
   EXPECT_TRUE(map->getTexturesLoaded()) << "one lock is still held";

   // Clears the earlier uploads, so the count that follows belongs to the recompile alone.
   gl->clear();
   runScript("Locked.compile();");
   EXPECT_EQ(uploads(), map->getPages().size()) << "compiling a locked map rebuilds at once";

   // This gives back the second of the two locks. With none left and allowUnload set, the textures
   // are released and getFrameTexture() answers null.
   runScript("Locked.UnloadImageMap();");
   EXPECT_FALSE(map->getTexturesLoaded());
   EXPECT_EQ(map->getFrameTexture(0), nullptr);

   z2dImageMapDatablock* kept = declare("Kept", "imageName = \"full100\"; imageMode = FULL; preload = false; allowUnload = false;");
   kept->lockImageMap();
   kept->unlockImageMap();
   EXPECT_TRUE(kept->getTexturesLoaded()) << "without allowUnload the textures stay";
}

TEST_F(ImageMapTest, AMapDeclaredBeforeTheDeviceBuildsItsPagesWhenFirstDrawnAfterIt)
{
   // Declared before startDevice() on purpose: the compile works without a device, but there is
   // nothing to build textures on yet.
   z2dImageMapDatablock* map = declare("Early", "imageName = \"full100\"; imageMode = FULL;");
   ASSERT_TRUE(map->getIsValid());
   EXPECT_EQ(map->getLockCount(), 1u) << "preload holds a lock from the start";
   EXPECT_FALSE(map->getTexturesLoaded());
   EXPECT_EQ(map->getFrameTexture(0), nullptr);
   EXPECT_EQ(uploads(), 0u);

   startDevice();
   // Nothing recompiles or relocks the map after the device starts, so the build happens inside
   // getFrameTexture(), which makes the pages of a locked map when they are first asked for. The
   // width is 100 + 2 = 102 rounded up to 128.
   TextureObject* texture = map->getFrameTexture(0);
   ASSERT_NE(texture, nullptr);
   EXPECT_EQ(texture->texWidth, 128u);
   EXPECT_EQ(uploads(), 1u);
}

TEST_F(ImageMapTest, ALinkLockedBeforeTheDeviceDrawsOnceItExistsAndLinksInARingSettle)
{
   declare("EarlyA", "imageName = \"full100\"; imageMode = FULL; preload = false;");
   declare("EarlyB", "imageName = \"cells100x64\"; cellWidth = 50; cellHeight = 64; preload = false;");
   // The link keeps the default preload and so is locked from the start, while the maps it joins
   // are declared without it. Its lock has to be enough for their textures to appear once the
   // device exists.
   z2dImageMapDatablock* link = declare("EarlyLink", "imageMode = LINK; linkImageMaps = \"EarlyA EarlyB\";");
   ASSERT_TRUE(link->getIsValid());
   EXPECT_EQ(link->getFrameTexture(1), nullptr);
   startDevice();
   EXPECT_NE(link->getFrameTexture(1), nullptr);
   // Frame 0 comes from EarlyA and frame 1 from EarlyB, and each map has its own page.
   EXPECT_NE(link->getFrameTexture(0), link->getFrameTexture(1));

   // Two links joining each other: compiling one recompiles the other once, not for ever.
   declare("RingA", "imageMode = LINK; linkImageMaps = \"EarlyA EarlyB\";");
   // RingA has to exist before RingB can name it, so it starts with ordinary links and the ring is
   // closed afterwards by changing its field. Until then RingB holds RingA's 1 + 2 = 3 frames and
   // EarlyA's one, 4 in all.
   z2dImageMapDatablock* ringB = declare("RingB", "imageMode = LINK; linkImageMaps = \"RingA EarlyA\";");
   runScript("RingA.linkImageMaps = \"RingB EarlyB\"; RingA.compile();");
   EXPECT_TRUE(ringB->getIsValid());
   // RingA joins RingB's four frames and EarlyB's two; RingB then rejoins those six and EarlyA's.
   EXPECT_EQ(runScript("return RingA.getFrameCount();"), "6");
   // If the recompiling went round once more, RingA would join RingB's 7 frames with EarlyB's 2
   // and report 9. The counts 6 and 7 show that it stops after RingB.
   EXPECT_EQ(ringB->getFrameCount(), 7u);
}

TEST_F(ImageMapTest, FilterAndWrapApplyToBuiltPagesOnly)
{
   z2dImageMapDatablock* map = declare("Filtered", "imageName = \"full100\"; imageMode = FULL; filterMode = NONE;");
   gl->clear();
   runScript("Filtered.setFilterMode(smooth);");
   map->setTextureWrap(true, false);
   EXPECT_EQ(gl->count("glTexParameteri"), 0u) << "no texture, nothing bound";

   startDevice();
   ASSERT_NE(map->getFrameTexture(0), nullptr);
   // The smooth filter asked for before the device existed had no texture to act on and is not
   // remembered; the build takes NONE from the field.
   EXPECT_TRUE(map->getFrameTexture(0)->filterNearest) << "the field's filter applies at the build";
   // Drops the parameter calls made by the build, leaving exactly the two that setFilterMode()
   // makes for the map's one page: the minifying filter, then the magnifying one.
   gl->clear();
   runScript("Filtered.setFilterMode(SMOOTH);");
   EXPECT_FALSE(map->getFrameTexture(0)->filterNearest);
   const auto parameters = gl->callsNamed("glTexParameteri");
   ASSERT_EQ(parameters.size(), 2u);
   EXPECT_EQ(parameters[0].arg(1), GL_TEXTURE_MIN_FILTER);
   EXPECT_EQ(parameters[0].arg(2), GL_LINEAR);
   EXPECT_EQ(parameters[1].arg(1), GL_TEXTURE_MAG_FILTER);

   ConsoleCapture capture;
   gl->clear();
   runScript("Filtered.setFilterMode(Blurry);");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::setFilterMode() - Invalid Filter Mode Specified! (Blurry)"));
   EXPECT_EQ(gl->count("glTexParameteri"), 0u);
   // The earlier setFilterMode(SMOOTH) changed the texture and not the filterMode field, so the
   // method still answers NONE, after the valid call as well as the invalid one.
   EXPECT_EQ(runScript("return Filtered.getFilterMode();"), "NONE") << "the field is not changed";
}

TEST_F(ImageMapTest, ResurrectionReleasesTheOldPagesBeforeRebuildingThem)
{
   startDevice();
   z2dImageMapDatablock* map = declare("Revived", "imageName = \"cells100x64\"; cellWidth = 32; cellHeight = 32;");
   TextureObject* before = map->getFrameTexture(0);
   ASSERT_NE(before, nullptr);
   // Copied as a string because the rebuild releases the old texture object, after which before
   // must not be read.
   const std::string oldName = before->texFileName;
   TextureManager::releaseGLTextures();
   TextureManager::resurrect();
   TextureObject* after = map->getFrameTexture(0);
   ASSERT_NE(after, nullptr);
   EXPECT_NE(std::string(after->texFileName), oldName);
   EXPECT_NE(after->texGLName, 0u);
   // Walks the manager's whole list, since a changed name on the map's own page would not show
   // whether the old object is still registered.
   for (TextureObject* object = TextureManager::first(); object; object = object->next)
      EXPECT_NE(std::string(object->texFileName), oldName) << "the old page was released, not leaked";
}

// ---- dumps ---------------------------------------------------------------------------------------

TEST_F(ImageMapTest, DumpedPagesHoldEachFrameWithItsEdgeRing)
{
   startDevice();
   Con::setBoolVariable("$pref::Z2D::imageMapDumpTextures", true);
   // Both preferences are set before the declaration, because the map compiles and, with a device
   // active and preload on, builds its pages there.
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 64);
   // Strides of 23 and 21 fit 4 x 3 = 12 cells, which overlap sideways by 30 - 23 = 7 texels. With
   // the ring each takes 32 x 22 = 704 texels, 8448 in all, more than the 4096 of one 64 x 64
   // page.
   z2dImageMapDatablock* map = declare("Dumped", "imageName = \"cells100x64\"; cellWidth = 30; cellHeight = 20; cellStrideX = 23; cellStrideY = 21;");
   ASSERT_TRUE(map->getIsValid());
   ASSERT_GT(map->getPages().size(), 1u) << "a 64 limit spills the frames over several pages";
   for (size_t page = 0; page < map->getPages().size(); ++page)
   {
      const std::string dump = dir / ("imageMapDump/Dumped_Page_" + std::to_string(page) + ".png");
      std::string output;
      EXPECT_EQ(runCommand("pngcheck -q " + shellQuoted(dump), &output), 0) << output;
      // Opening the file truncates it, so it lists the frames of the current page only: source
      // rectangle, then position on the page.
      std::ofstream frames(dir / "frames.txt");
      for (const cFrameOut& frame : map->getFrames())
         if (frame.page == S32(page))
            frames << frame.srcX << ' ' << frame.srcY << ' ' << frame.srcWidth << ' ' << frame.srcHeight << ' ' << frame.pageX
                   << ' ' << frame.pageY << '\n';
      // Closed before the checker runs, since lines still in the stream's buffer would not be seen
      // by the other process.
      frames.close();
      EXPECT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/imagemaps/checkImageMapDump.py") +
                              " " + shellQuoted(dir / "cells100x64.png") + " " + shellQuoted(dump) + " " +
                              shellQuoted(dir / "frames.txt"),
                           &output),
                0)
         << output;
   }
}

// ---- errors, callbacks and limits --------------------------------------------------------------

TEST_F(ImageMapTest, AMissingFileRaisesTheErrorCallbackAndPrintsTheError)
{
   // The start and end callbacks append instead of assigning, so a callback raised twice would
   // show as "MissingMissing".
   runScript("function onImageMapPackStart(%name) { $imageStart = $imageStart @ %name; }"
             "function onImageMapPackEnd(%name) { $imageEnd = $imageEnd @ %name; }"
             "function onImageMapError(%name, %code, %text) { $imageError = %name SPC %code SPC %text; }");
   ConsoleCapture capture;
   z2dImageMapDatablock* map = declare("Missing", "imageName = \"nothing\"; imageMode = FULL;");
   // Called before the first assertion that can end the test, so the recording callbacks do not
   // stay defined for later tests.
   forgetCallbacks();
   ASSERT_NE(map, nullptr) << "a failed compile still adds the map";
   EXPECT_FALSE(map->getIsValid());
   EXPECT_EQ(Con::getVariable("$imageStart"), std::string("Missing"));
   EXPECT_EQ(Con::getVariable("$imageEnd"), std::string("Missing"));
   EXPECT_EQ(Con::getVariable("$imageError"), std::string("Missing 2 Invalid Bitmap File!"));
   EXPECT_TRUE(capture.contains(std::string("ImageMap(Missing)SrcBitmap(") + map->getImageName() + ") Error: 'Invalid Bitmap File!' (2)"));
}

TEST_F(ImageMapTest, ACompileInsideAnotherMapsCallbackKeepsItsOwnError)
{
   declare("Good", "imageName = \"full100\"; imageMode = FULL;");
   // Good compiles successfully in the middle of Broken's failing compile, so the error has to be
   // kept for each map and not in shared state. The test on %name matters: Good.compile() raises
   // the same callback, and without it the function would call itself without end.
   runScript("function onImageMapPackEnd(%name) { if (%name $= \"Broken\") Good.compile(); }");
   z2dImageMapDatablock* broken = declare("Broken", "imageName = \"nothing\"; imageMode = FULL;");
   forgetCallbacks();
   EXPECT_FALSE(broken->getIsValid());
   EXPECT_EQ(broken->getLastError(), 2);
}

TEST_F(ImageMapTest, TextureLimitsRefuseFramesWiderThanTheMaximum)
{
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 12);
   z2dImageMapDatablock* fits = declare("FitsLimit", "imageName = \"small12x20\"; cellWidth = 12; cellHeight = 12; filterPad = false;");
   EXPECT_TRUE(fits->getIsValid()) << "a frame as wide as the limit passes";
   // The same 12-texel cell now keeps its default ring, and 12 + 2 = 14 exceeds the limit of 12.
   // This has its own code, 9, apart from the 7 given below when the bare frame is too wide.
   z2dImageMapDatablock* padded = declare("PaddedOver", "imageName = \"small12x20\"; cellWidth = 12; cellHeight = 10;");
   EXPECT_EQ(padded->getLastError(), 9);
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 11);
   z2dImageMapDatablock* wide = declare("WideOver", "imageName = \"small12x20\"; cellWidth = 12; cellHeight = 10; filterPad = false;");
   EXPECT_EQ(wide->getLastError(), 7);
   // Zero switches the fixed limit off, leaving the general texture limit, whose breach is
   // reported as 3 and not 7.
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 0);
   z2dImageMapDatablock* atLimit = declare("AtLimit", "imageName = \"wide2048\"; imageMode = FULL;");
   EXPECT_TRUE(atLimit->getIsValid()) << "2048 is the stand-in limit before a device exists";
   z2dImageMapDatablock* overLimit = declare("OverLimit", "imageName = \"wide2049\"; imageMode = FULL; filterPad = false;");
   EXPECT_EQ(overLimit->getLastError(), 3);
   ConsoleCapture capture;
   z2dImageMapDatablock* huge = declare("Huge", "imageName = \"huge16385\"; imageMode = FULL;");
   EXPECT_EQ(huge->getLastError(), 2) << "beyond the readers' limits the source is refused unread";
}

TEST_F(ImageMapTest, AFixedSizeAboveTheHardwareLimitWarnsOrFails)
{
   // No device is started, so the limit in force is 2048 and 4096 exceeds it. The error preference
   // is still empty from SetUp(), and empty counts as on, so the map is refused.
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 4096);
   z2dImageMapDatablock* refused = declare("FixedRefused", "imageName = \"full100\"; imageMode = FULL;");
   EXPECT_EQ(refused->getLastError(), 12);

   // With the error switched off the map compiles, and the size used falls back from 4096 to 2048
   // with a warning.
   Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureError", 0);
   ConsoleCapture capture;
   z2dImageMapDatablock* warned = declare("FixedWarned", "imageName = \"full100\"; imageMode = FULL;");
   EXPECT_TRUE(warned->getIsValid());
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::validateFrames() - Maximum Fixed Texture Size is greater than current hardware limit! (FixedWarned)"));
   EXPECT_TRUE(capture.contains("Using Hardware Size Limit of 2048 instead of specified size: 4096"));
   EXPECT_EQ(warned->getMaxTextureSize(), 2048u);
}

TEST_F(ImageMapTest, ThePackingReportPrintsInItsFormats)
{
   Con::setBoolVariable("$pref::Z2D::imageMapShowPacking", true);
   ConsoleCapture capture;
   // No device is needed, as the report comes from the compile. The fit counts the padded frame:
   // 102 x 102 = 10404 of 128 x 128 = 16384 texels is 63.50%.
   declare("Reported", "imageName = \"full100\"; imageMode = FULL;");
   EXPECT_TRUE(capture.contains("\n********* Packing ImageMap: 'Reported' *********"));
   EXPECT_TRUE(capture.contains("Frame Input: 0000 at (0000,0000) sized 0100(w) x 0100(h) padded to size 0102(w) x 0102(h)"));
   EXPECT_TRUE(capture.contains("Frame Output: 0000 is 0100(w) x 0100(h) - Relocated Src:(0000,0000) to Dst:(0001,0001) on Page 0000)"));
   EXPECT_TRUE(capture.contains("Texture Page: 0000 is 0128(w) x 0128(h) and contains 0001 frames"));
   EXPECT_TRUE(capture.contains("Fit Percentage is therefore 63.50%"));
   EXPECT_TRUE(capture.contains("Percentage change from original is 100.00%"));
}

// ---- script accessors --------------------------------------------------------------------------

TEST_F(ImageMapTest, OutOfRangeFramesAndPagesWarnAndAnswerEmpty)
{
   // 100/32 = 3 across and 64/32 = 2 down make 6 frames on one page, which gives the ranges 0 to 5
   // and 0 to 0 in the warnings.
   z2dImageMapDatablock* map = declare("Ranged", "imageName = \"cells100x64\"; cellWidth = 32; cellHeight = 32;");
   ConsoleCapture capture;
   EXPECT_EQ(runScript("return Ranged.getFrameSize(-1);"), "");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::getImageMapFrameSize() - Invalid Frame; Allowed range is 0 to 5"));
   EXPECT_EQ(runScript("return Ranged.getFrameSize(6);"), "");
   EXPECT_EQ(runScript("return Ranged.getFrameTexturePage(9);"), "0");
   EXPECT_EQ(runScript("return Ranged.getTexturePageSize(1);"), "");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::getImageMapTextureSize() - Invalid Texture Page; Allowed range is 0 to 0"));
   EXPECT_EQ(runScript("return Ranged.getTexturePageFrameCount(-1);"), "0");
   EXPECT_TRUE(capture.contains("z2dImageMapDatablock::getTexturePageFrameCount() - Invalid Texture Page; Allowed range is 0 to 0"));
   EXPECT_EQ(runScript("return Ranged.getTexturePageFrameCount(0);"), "6");

   const z2dFrameArea last = map->getFrameArea(5);
   // U32(-1) is the largest unsigned value. The C++ accessors bring an index that is too high down
   // to the last frame, here 5, whereas the script methods warn and answer an empty string or 0.
   const z2dFrameArea clamped = map->getFrameArea(U32(-1));
   EXPECT_EQ(clamped.left, last.left);
   EXPECT_EQ(clamped.top, last.top);
   EXPECT_EQ(map->getFramePixelArea(100), map->getFramePixelArea(5));
}

TEST_F(ImageMapTest, AMapRecompiledToFewerFramesIsNeverReadOutOfRange)
{
   startDevice();
   z2dImageMapDatablock* map = declare("Shrinking", "imageName = \"cells100x64\"; cellWidth = 10; cellHeight = 10; preload = false;");
   ImageMapLockPtr sprite(map);
   // 10 x 10 cells give 10 x 6 = 60 frames, so the sprite remembers frame 59. After the recompile
   // to two cells of 50 x 64 that index has to read as frame 1.
   const U32 frame = map->getFrameCount() - 1;
   ASSERT_NE(map->getFrameTexture(frame), nullptr);
   runScript("Shrinking.cellWidth = 50; Shrinking.cellHeight = 64; Shrinking.compile();");
   EXPECT_EQ(map->getFrameCount(), 2u);
   EXPECT_NE(map->getFrameTexture(frame), nullptr) << "the sprite's old frame reads the last one";
   EXPECT_EQ(map->getFramePixelArea(frame), map->getFramePixelArea(1));
   // A failed recompile leaves no frame to fall back on, so the same index now gives a null
   // texture and an empty rectangle.
   runScript("Shrinking.imageName = \"nothing\"; Shrinking.compile();");
   EXPECT_EQ(map->getFrameTexture(frame), nullptr);
   EXPECT_EQ(map->getFramePixelArea(frame), RectI(0, 0, 0, 0));
   // Deleted while sprite still holds its lock. The holder must be cleared by the deletion, or its
   // destructor would go on to unlock a map that no longer exists.
   map->deleteObject();
   EXPECT_TRUE(sprite.isNull()) << "the holder forgets a deleted map";
}

TEST_F(ImageMapTest, RecompileAllCompilesEveryImageMapAndThePointerTypeTakesOnlyImageMaps)
{
   declare("First", "imageName = \"full100\"; imageMode = FULL;");
   declare("Second", "imageName = \"full100\"; imageMode = FULL;");
   // Defined after both declarations, so their own compiles are not recorded and the string shows
   // what recompileAllImageMaps() did: each map once, in order of declaration.
   runScript("function onImageMapPackStart(%name) { $imageStart = $imageStart @ %name; }");
   runScript("recompileAllImageMaps();");
   forgetCallbacks();
   EXPECT_EQ(Con::getVariable("$imageStart"), std::string("FirstSecond"));

   ConsoleBaseType* type = ConsoleBaseType::getType(Typez2dImageMapDatablockPtr);
   ASSERT_NE(type, nullptr);
   runScript("datablock z2dBaseDatablock(NotAnImageMap) { defaultConfig = \"x\"; };");
   DatablockPtr<z2dImageMapDatablock> field;
   ConsoleCapture capture;
   const char* other[] = {"NotAnImageMap"};
   // The object exists but is a datablock of another class, so the conversion has to check the
   // class and not just the name; the field stays null and a warning is printed.
   type->setFromText(&field, 1, other, nullptr, 0);
   EXPECT_EQ(field.get(), nullptr);
   EXPECT_TRUE(capture.contains("Object 'NotAnImageMap' is not a member of the 'z2dImageMapDatablock' data block class"));
   const char* first[] = {"First"};
   type->setFromText(&field, 1, first, nullptr, 0);
   EXPECT_EQ(field.get(), scriptObject("First"));
   // The field holds it weakly: deleted, it reads as none.
   scriptObject("First")->deleteObject();
   EXPECT_EQ(field.get(), nullptr);
   EXPECT_STREQ(type->getAsText(&field, nullptr, 0), "");
   // TearDown() deletes only image maps, so this datablock has to be removed here.
   scriptObject("NotAnImageMap")->deleteObject();
}

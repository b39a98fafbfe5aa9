// Finding bitmaps by name through the resource manager, and the png2jpg script function.

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   // The base fixture supplies `dir`, the temporary game tree that the tests fill with files. A
   // lookup sees those files only once scan() has passed the tree to the resource manager, so each
   // test writes first, scans next and loads last. The png2jpg tests name their files directly and
   // need no scan.
   class BitmapLookupTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         // The allocator outlives a single test, so it is set up only when no earlier test has
         // done so.
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         registerBitmapResourceLoaders();
      }

      /// Writes a PNG of the format, with every byte set to value, under the game tree.
      void writePng(const std::string& name, BitmapFormat format, U8 value, U32 width = 4, U32 height = 2)
      {
         GBitmap bitmap(width, height, false, format);
         std::fill(bitmap.getBits(), bitmap.getBits() + bitmap.getByteSize(), value);
         const std::string path = dir / name;
         // An empty file is put at the path before the stream opens it, nested names such as
         // a/b/x.png included.
         dir.writeFile(name, "");
         FileStream stream;
         // A failed ASSERT leaves only this helper. The calling test goes on and usually fails
         // again at its lookup.
         ASSERT_TRUE(stream.open(path.c_str(), FileStream::Write));
         ASSERT_TRUE(bitmap.writePNG(stream));
      }

      /// Makes the resource manager see what is on disk now.
      void scan() { ResourceManager::addPath(dir.path().c_str()); }

      std::string fullName(ResourceObject* object)
      {
         // Null becomes a printable word, so a table row can expect "not found" like any other
         // name.
         return object ? std::string(object->name) : std::string("(none)");
      }

      /// The first quantisation value of a JPEG's first table (3 at quality 90, 8 at 75, 13 at 60).
      static int firstQuantizer(const std::string& jpeg)
      {
         // FF DB is the JPEG marker of a quantisation table. Two length bytes and one byte of
         // precision and table number follow it, so the first value sits 2 + 2 + 1 = 5 bytes after
         // the marker's start. A file without the marker, an empty one included, gives -1.
         const size_t table = jpeg.find("\xFF\xDB");
         return table == std::string::npos ? -1 : U8(jpeg[table + 5]);
      }
   };
}

TEST_F(BitmapLookupTest, ExtensionsAreTriedInOrder)
{
   struct Case
   {
      std::vector<std::string> files;
      std::string found;
   };
   // The expected order is the bare name, .jpg, .png, .gif, then .bmp, and .bm8 is not tried.
   // Several rows write the losing file first, so the order of creation cannot explain the result.
   const Case cases[] = {
      {{"ui/button", "ui/button.jpg", "ui/button.png"}, "button"},
      {{"ui/button.png", "ui/button.jpg"}, "button.jpg"},
      {{"ui/button.gif", "ui/button.png"}, "button.png"},
      {{"ui/button.bmp", "ui/button.gif"}, "button.gif"},
      {{"ui/button.bmp"}, "button.bmp"},
      {{"ui/button.bm8"}, "(none)"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.found);
      // Each case gets its own tree, as a file left from an earlier row could win the lookup.
      TempDirectory tree;
      for (const std::string& file : c.files)
         tree.writeFile(file, "x");
      ResourceManager::addPath(tree.path().c_str());
      EXPECT_EQ(fullName(GBitmap::findBitmapResource((tree / "ui/button").c_str())), c.found);
      // The path is withdrawn while the directory still exists, before the next case adds its own.
      ResourceManager::removePath((tree.path().string() + "/*").c_str());
   }
}

TEST_F(BitmapLookupTest, LoadWalksUpTheDirectories)
{
   writePng("a/b/x.png", Alpha, 7);
   writePng("a/b/c/y.png", Alpha, 9);
   writePng("top.png", RGB, 1);
   scan();
   // There is no x in a/b/c, so the search must go up to a/b. The fill values differ (7 for x, 9
   // for y), so the byte checked below tells which file was loaded.
   Resource<GBitmap> x = GBitmap::load((dir / "a/b/c/x").c_str());
   ASSERT_FALSE(x.isNull());
   EXPECT_EQ(std::string(x.getObject()->name), "x.png");
   EXPECT_EQ(x->getFormat(), Alpha);
   EXPECT_EQ(x->getBits()[0], 7);
   // The same file again is the same shared instance.
   Resource<GBitmap> again = GBitmap::load((dir / "a/b/x").c_str());
   EXPECT_EQ(static_cast<GBitmap*>(again), static_cast<GBitmap*>(x));

   EXPECT_FALSE(GBitmap::load((dir / "a/b/c/y").c_str()).isNull());
   // The walk goes upwards only: y lies in a/b/c, below the directory asked for.
   EXPECT_TRUE(GBitmap::load((dir / "a/b/y").c_str()).isNull());
   EXPECT_TRUE(GBitmap::load("nothing").isNull());
   EXPECT_TRUE(GBitmap::load("").isNull());
}

TEST_F(BitmapLookupTest, LoadersRefuseDamagedFilesAndNameThem)
{
   // The eight signature bytes are intact, so the refusal must come from what follows them. The
   // JPEG likewise begins with a valid start marker.
   dir.writeFile("broken.png", "\x89PNG\r\n\x1a\n garbage");
   dir.writeFile("broken.jpg", "\xFF\xD8\xFF garbage");
   scan();
   ConsoleCapture capture;
   EXPECT_TRUE(GBitmap::load((dir / "broken.png").c_str()).isNull());
   EXPECT_TRUE(GBitmap::load((dir / "broken.jpg").c_str()).isNull());
   bool named = false;
   for (const ConsoleCapture::Line& line : capture.lines())
      named |= line.text.find("broken.jpg") != std::string::npos;
   EXPECT_TRUE(named);
}

TEST_F(BitmapLookupTest, Png2jpgSplitsAlphaIntoItsOwnFile)
{
   // Every byte is 200, alpha included, so the decoded alpha file has one known value to compare
   // with.
   writePng("shot.png", RGBA, 200, 8, 4);
   ConsoleCapture capture;
   EXPECT_EQ(callScriptFunction({"png2jpg", "shot.png"}), "0");
   EXPECT_TRUE(capture.contains("Converting file: shot.png"));
   EXPECT_TRUE(capture.contains("texture: width=8, height=4\n"));
   const std::string color = TempDirectory::readFile(dir / "shot.jpg");
   const std::string alpha = TempDirectory::readFile(dir / "shot.alpha.jpg");
   // The usual scaling at quality 90 is 200 - 2 * 90 = 20 percent, which takes 16 to (16 * 20 +
   // 50) / 100 = 3. At quality 60 it is 80 percent, giving 13 for the alpha file.
   EXPECT_EQ(firstQuantizer(color), 3);
   EXPECT_EQ(firstQuantizer(alpha), 13);
   // Later JPEG writes keep the last quality.
   EXPECT_EQ(GBitmap::sJpegQuality, 60u);

   FileStream stream;
   ASSERT_TRUE(stream.open((dir / "shot.alpha.jpg").c_str(), FileStream::Read));
   GBitmap decoded;
   ASSERT_TRUE(decoded.readJPEG(stream));
   EXPECT_EQ(decoded.getFormat(), Alpha);
   // JPEG is lossy, so the value may drift slightly from 200.
   EXPECT_NEAR(decoded.getBits()[0], 200, 2);
}

TEST_F(BitmapLookupTest, Png2jpgFailuresReturnMinusOne)
{
   writePng("rgb.png", RGB, 50);
   writePng("grey.png", Alpha, 50);
   dir.writeFile("fake.png", "not a png");
   struct Case
   {
      std::vector<std::string> call;
      std::string result;
      std::string message;
   };
   // The first row succeeds and leaves the rgb.jpg that is examined after the loop. An empty
   // message means that the output is not checked.
   const Case cases[] = {
      {{"png2jpg", "rgb.png", "75"}, "0", ""},
      {{"png2jpg", "missing.png"}, "-1", "Error: unable to open file: missing.png for reading\n"},
      {{"png2jpg", "fake.png"}, "-1", "Error: unable to read fake.png as a .PNG\n"},
      {{"png2jpg", "grey.png"}, "-1", "Error: grey.png is not a 24 or 32-bit .PNG\n"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call[1]);
      // A new capture for each row keeps an earlier row's message from satisfying this one.
      ConsoleCapture capture;
      EXPECT_EQ(callScriptFunction(c.call), c.result);
      if (!c.message.empty())
      {
         EXPECT_TRUE(capture.contains(c.message));
      }
   }
   // Quality 75 scales the first luminance quantizer (16) to 8; an RGB source has no alpha file.
   EXPECT_EQ(firstQuantizer(TempDirectory::readFile(dir / "rgb.jpg")), 8);
   EXPECT_TRUE(TempDirectory::readFile(dir / "rgb.alpha.jpg").empty());
   // The quality is static and would carry the 75 from the first row into later tests.
   GBitmap::sJpegQuality = 90;
}

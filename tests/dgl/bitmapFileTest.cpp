// The image readers against fixtures made at test time (tests/tools/makeImageFixtures.py), whose
// expected pixels come from Pillow; the writers against pngcheck, Pillow and djpeg; and damaged
// files, which must be refused (or, for GIFs, clipped) without touching memory outside buffers.
//
// What it costs besides its own process (image tools in loops): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   // Compares the image readers and writers with outside tools. Suite set-up runs a Python script
   // once to fill a shared temporary directory, from which the fixture tests read images and
   // expected pixels. The writer tests put their output in the same directory, so their file names
   // must not collide with fixtures that other tests still need. Written files are then decoded by
   // Pillow, djpeg or the engine's own reader. Without Pillow no fixtures are made, and SetUp
   // reports this for each test. The last test needs none of this and does its own start-up.
   const std::map<std::string, BitmapFormat> kFormatNames = {
      {"Palettized", Palettized}, {"RGB", RGB}, {"RGBA", RGBA}, {"Alpha", Alpha}};

   bool readFile(GBitmap& bitmap, const std::string& path)
   {
      FileStream stream;
      if (!stream.open(path.c_str(), FileStream::Read))
         return false;
      // Keeps the dot, as in ".png". The path must contain one, because substr throws when rfind
      // finds nothing.
      const std::string extension = path.substr(path.rfind('.'));
      return readImage(bitmap, stream, extension);
   }

   // For damaged variants made in memory. The by-value copy gives the stream a writable buffer
   // that lasts for the whole read.
   bool readBytes(GBitmap& bitmap, const std::string& extension, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return readImage(bitmap, stream, extension);
   }

   // The pixels of the largest level only, taken as rows without padding: a 37x19 RGB image gives
   // 2109 bytes. Both sides of a comparison must have the same format.
   std::string levelBytes(const GBitmap& bitmap)
   {
      return std::string(reinterpret_cast<const char*>(bitmap.getBits()),
                         size_t(bitmap.getWidth()) * bitmap.getHeight() * bitmap.getBytesPerPixel());
   }

   // The directory is a static member because one run of the script serves all tests of the suite.
   class BitmapFixtureTest : public ::testing::Test
   {
   protected:
      static void SetUpTestSuite()
      {
         startConsoleForTests();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         // Created before the check for Pillow, so fixture() has a valid directory even when the
         // script does not run.
         sFixtures = new TempDirectory;
         if (pythonWithPillow().empty())
            return;
         std::string output;
         const int status = runCommand(pythonWithPillow() + " " +
                                          shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/tools/makeImageFixtures.py") +
                                          " " + shellQuoted(sFixtures->path().string()),
                                       &output);
         ASSERT_EQ(status, 0) << output;
      }
      static void TearDownTestSuite()
      {
         delete sFixtures;
         sFixtures = nullptr;
      }
      // Runs before each test, as suite set-up merely returns early when there is no Pillow.
      void SetUp() override
      {
         if (pythonWithPillow().empty())
            ZEMORA_MISSING_TOOL("no Python with Pillow");
      }
      // Valid only between suite set-up and tear-down, while sFixtures points to a directory.
      static std::string fixture(const std::string& name) { return (*sFixtures) / name; }

      static TempDirectory* sFixtures;
   };
   TempDirectory* BitmapFixtureTest::sFixtures = nullptr;
}

TEST_F(BitmapFixtureTest, EveryFixtureReadsAsThePeerDecodesIt)
{
   // Each line gives a file name, a format name, a width and a height. The expected pixels lie
   // beside the image in NAME.raw.
   std::ifstream manifest(fixture("manifest.txt"));
   std::string line;
   int count = 0;
   while (std::getline(manifest, line))
   {
      std::istringstream fields(line);
      std::string name, formatName;
      U32 width = 0, height = 0;
      fields >> name >> formatName >> width >> height;
      SCOPED_TRACE(name);
      GBitmap bitmap;
      ASSERT_TRUE(readFile(bitmap, fixture(name)));
      // at() throws for a format name missing from the table, so a new one in the manifest needs
      // an entry there.
      EXPECT_EQ(bitmap.getFormat(), kFormatNames.at(formatName));
      EXPECT_EQ(bitmap.getWidth(), width);
      EXPECT_EQ(bitmap.getHeight(), height);
      EXPECT_EQ(bitmap.getNumMipLevels(), 1u);
      EXPECT_EQ(levelBytes(bitmap), TempDirectory::readFile(fixture(name + ".raw")));
      if (bitmap.getFormat() == Palettized)
      {
         // The palette turns the indices into the colours the peer shows.
         const std::string colors = TempDirectory::readFile(fixture(name + ".colors"));
         ASSERT_EQ(colors.size(), size_t(width) * height * 3);
         for (U32 y = 0; y < height; ++y)
            for (U32 x = 0; x < width; ++x)
            {
               ColorI color;
               ASSERT_TRUE(bitmap.getColor(x, y, color));
               // Three bytes per pixel, row by row: in an image 10 wide, pixel (2, 1) starts at
               // (10 + 2) * 3 = 36. Alpha is not in the file and is expected to be 255.
               const size_t at = (size_t(y) * width + x) * 3;
               EXPECT_EQ(color, ColorI(U8(colors[at]), U8(colors[at + 1]), U8(colors[at + 2]), 255));
            }
      }
      count++;
   }
   // Without this check a missing or empty manifest would pass, as the loop would never run. The
   // number must change whenever fixtures are added to or removed from the manifest.
   EXPECT_EQ(count, 29);
}

TEST_F(BitmapFixtureTest, CmykJpegIsRefusedAsUnsupportedNotAsDamaged)
{
   ConsoleCapture capture;
   GBitmap bitmap;
   // This file cannot be listed in the manifest, since everything there must read successfully.
   EXPECT_FALSE(readFile(bitmap, fixture("cmyk.jpg")));
   ASSERT_FALSE(capture.lines().empty());
   EXPECT_NE(capture.lines().back().text.find("CMYK JPEG images are not supported"), std::string::npos)
      << capture.lines().back().text;
   // A damaged file keeps its own message.
   capture.clear();
   // The first 20 bytes end long before any image data. The capture was emptied first, so the last
   // line must come from this second read.
   EXPECT_FALSE(readBytes(bitmap, ".jpg", TempDirectory::readFile(fixture("baseline.jpg")).substr(0, 20)));
   ASSERT_FALSE(capture.lines().empty());
   EXPECT_NE(capture.lines().back().text.find("not a readable JPEG image"), std::string::npos);
}

TEST_F(BitmapFixtureTest, TruncatedAndCorruptJpegsAreRefused)
{
   const std::string whole = TempDirectory::readFile(fixture("baseline.jpg"));
   const std::string progressive = TempDirectory::readFile(fixture("progressive.jpg"));
   // An end-of-image marker in the middle of the entropy data, and a frame of 7-bit samples.
   std::string endInScan = whole;
   // Overwrites two bytes and keeps the length, so the reader meets an end marker while rows are
   // still due, with bytes left after it.
   endInScan.replace(endInScan.size() - 60, 2, "\xFF\xD9");
   std::string badPrecision = whole;
   // The sample precision follows the two marker bytes and the two length bytes of the baseline
   // frame header.
   badPrecision[badPrecision.find("\xFF\xC0") + 4] = 7;
   for (const std::string& bytes : {whole.substr(0, whole.size() / 2), progressive.substr(0, progressive.size() - 40),
                                    endInScan, badPrecision, whole.substr(0, 20)})
   {
      GBitmap bitmap;
      EXPECT_FALSE(readBytes(bitmap, ".jpg", bytes));
      // Rows decoded before the damage was met must not remain in the bitmap.
      EXPECT_EQ(bitmap.getBits(), nullptr);
   }
}

TEST_F(BitmapFixtureTest, WrittenPngsPassPngcheckAndDecodeToTheSource)
{
   struct Case
   {
      const char* name;
      BitmapFormat format;
      bool compressHard;
   };
   const Case cases[] = {Case{"outRgb", RGB, false}, Case{"outRgba", RGBA, false}, Case{"outAlpha", Alpha, false},
                         Case{"outHard", RGBA, true}};
   // Every file is written first; pngcheck and Pillow then check them all in one run each.
   std::vector<std::string> paths, expected;
   std::string files, decodeArguments;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // 37 RGB pixels make 111 bytes, not a multiple of four, so a writer that assumed padded rows
      // would give different pixels.
      GBitmap source(37, 19, false, c.format);
      // Mixing in i >> 3 keeps the pattern from simply repeating every 256 bytes. Byte 100 is the
      // low byte of 700 ^ 12, which is 176.
      for (U32 i = 0; i < source.getByteSize(); ++i)
         source.getBits()[i] = U8((i * 7) ^ (i >> 3));
      paths.push_back(fixture(std::string(c.name) + ".png"));
      {
         // The inner block ends the stream's life before other programs open the file.
         FileStream out;
         ASSERT_TRUE(out.open(paths.back().c_str(), FileStream::Write));
         ASSERT_TRUE(source.writePNG(out, c.compressHard));
      }
      expected.push_back(levelBytes(source));
      files += " " + shellQuoted(paths.back());
      // Alpha bitmaps are written as greyscale PNGs, which Pillow calls mode L. Paths and modes
      // alternate, and the script takes them apart again with its two slices.
      decodeArguments += " " + shellQuoted(paths.back()) + " " + (c.format == RGB ? "RGB" : c.format == RGBA ? "RGBA" : "L");
   }
   std::string output;
   // Pillow checks the files below whether or not pngcheck runs.
   if (TestSupport::optionalTool(runCommand("command -v pngcheck") == 0, "pngcheck is not installed"))
      EXPECT_EQ(runCommand("pngcheck -q" + files, &output), 0) << output;
   // Each file's pixels as Pillow decodes them go to FILE.raw; a mode other than the one written fails.
   output.clear();
   // Must stop the test on failure, as the loop after it reads the .raw files this command writes.
   ASSERT_EQ(runCommand(pythonWithPillow() + " -c " +
                           shellQuoted("import sys; from PIL import Image\n"
                                       "for path, mode in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                                       "    im = Image.open(path)\n"
                                       "    assert im.mode == mode, (path, im.mode)\n"
                                       "    open(path + '.raw', 'wb').write(im.tobytes())\n") +
                           decodeArguments,
                        &output),
             0)
      << output;
   // paths, expected and cases were filled in the same order, so one index serves all three.
   for (size_t i = 0; i < paths.size(); ++i)
      EXPECT_EQ(TempDirectory::readFile(paths[i] + ".raw"), expected[i]) << cases[i].name;
}

TEST_F(BitmapFixtureTest, HardCompressionIsNeverLargerThanTheDefault)
{
   GBitmap image;
   ASSERT_TRUE(readFile(image, fixture("adam7.png")));
   std::vector<U8> normal(1 << 16), hard(1 << 16);
   MemStream normalStream(U32(normal.size()), normal.data());
   MemStream hardStream(U32(hard.size()), hard.data());
   ASSERT_TRUE(image.writePNG(normalStream, false));
   ASSERT_TRUE(image.writePNG(hardStream, true));
   // The stream position is the number of bytes written. Equal sizes are allowed, since the harder
   // setting need not find anything more to save.
   EXPECT_LE(hardStream.getPosition(), normalStream.getPosition());
   GBitmap decoded;
   ASSERT_TRUE(readBytes(decoded, ".png", std::string(reinterpret_cast<char*>(hard.data()), hardStream.getPosition())));
   // PNG is lossless, so a smaller file must still decode to the very same bytes.
   EXPECT_EQ(levelBytes(decoded), levelBytes(image));
}

TEST_F(BitmapFixtureTest, WrittenJpegsDecodeWithDjpeg)
{
   if (runCommand("command -v djpeg") != 0)
      ZEMORA_MISSING_TOOL("no djpeg");
   // The two formats that the writer test at the end expects writeJPEG to accept.
   for (BitmapFormat format : {RGB, Alpha})
   {
      GBitmap source(33, 17, false, format);
      // Dividing by 3 gives the three channels of an RGB pixel the same value, a grey ramp that
      // wraps after 256 pixels. In the Alpha image each value spans three pixels.
      for (U32 i = 0; i < source.getByteSize(); ++i)
         source.getBits()[i] = U8(i / 3);
      const std::string path = fixture(format == RGB ? "written.jpg" : "writtenGrey.jpg");
      {
         FileStream out;
         ASSERT_TRUE(out.open(path.c_str(), FileStream::Write));
         ASSERT_TRUE(source.writeJPEG(out));
      }
      std::string output;
      // Two bytes are enough: djpeg starts its output with P6 for colour and P5 for grey. The exit
      // code is that of head, so the text comparison is what shows that djpeg decoded the file.
      ASSERT_EQ(runCommand("djpeg " + shellQuoted(path) + " | head -c 2", &output), 0);
      EXPECT_EQ(output, format == RGB ? "P6" : "P5");
      // Our own reader gets the same image back, within what JPEG loses.
      GBitmap decoded;
      ASSERT_TRUE(readFile(decoded, path));
      ASSERT_EQ(decoded.getFormat(), format);
      const std::string a = levelBytes(source), b = levelBytes(decoded);
      // Equal sizes must be certain before the loop indexes both strings.
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i)
         ASSERT_NEAR(U8(a[i]), U8(b[i]), 12) << i;
   }
}

// ---- writer limits ------------------------------------------------------------------------------

TEST(BitmapWriters, RefuseFormatsAndSizesTheyCannotWrite)
{
   // A plain TEST gets no suite set-up, so the console and the frame allocator are started here,
   // which also lets it run by itself.
   startConsoleForTests();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   // Used again for each write: every MemStream begins at its start, and only the writers' return
   // values are checked.
   std::vector<U8> buffer(1 << 20);
   struct Case
   {
      U32 width, height;
      BitmapFormat format;
      bool png, jpeg;
   };
   // The last two values are the results expected from writePNG and writeJPEG. JPEG has no alpha
   // channel, so RGBA goes to PNG only. The two 1-pixel-wide cases pin the height limit: 4095 rows
   // are written, 4096 are refused by both.
   const Case cases[] = {
      {4, 4, RGBA, true, false},     {4, 4, Palettized, false, false}, {4, 4, RGB5551, false, false},
      {1, 4096, RGB, false, false},  {1, 4095, RGB, true, true},       {4, 4, Alpha, true, true},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
      GBitmap bitmap(c.width, c.height, false, c.format);
      MemStream png(U32(buffer.size()), buffer.data());
      EXPECT_EQ(bitmap.writePNG(png), c.png);
      MemStream jpeg(U32(buffer.size()), buffer.data());
      EXPECT_EQ(bitmap.writeJPEG(jpeg), c.jpeg);
   }
}

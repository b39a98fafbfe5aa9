/*
 * Sets up what a control test needs, takes it down again, and supplies helpers that make pictures,
 * input events and child runs. SetUp puts the texture manager, the recording GL table and the fake
 * host in place before its script creates the default profile; TearDown deletes the script objects
 * while those three still exist, then drops them, then ends the game tree. The pixel fixture runs
 * the same steps but swaps the recorder for a real context in between. The bitmap makers feed
 * writeImage, and the drawing readers turn the recorder's calls into lists a test can compare.
 */
#include "guiControlsFixture.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformWindow.h"
#include "support/xvfbDisplay.h"
#include "support/imageTools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

// The caller owns the result; writeImage, for one, holds it in a unique_ptr.
GBitmap* solidBitmap(U32 width, U32 height, const ColorI& color)
{
   GBitmap* bitmap = new GBitmap(width, height, false, RGBA);
   for (U32 y = 0; y < height; ++y)
      for (U32 x = 0; x < width; ++x)
      {
         U8* pixel = bitmap->getAddress(S32(x), S32(y));
         pixel[0] = color.red, pixel[1] = color.green, pixel[2] = color.blue, pixel[3] = color.alpha;
      }
   return bitmap;
}

// Each piece takes pieceWidth + 1 columns with its separator on the right, and each band
// pieceHeight + 1 rows with its separator above. Eight bands of one 9 x 9 piece give a picture 10
// wide and 1 + 8 x 10 = 81 high, with band 2 starting at y 21. Bands shorter than the widest stay
// black at their right end. The caller owns the bitmap.
GBitmap* bitmapArrayImage(const std::vector<std::vector<ColorI>>& bands, U32 pieceWidth, U32 pieceHeight)
{
   size_t widest = 0;
   for (const auto& band : bands)
      widest = std::max(widest, band.size());
   const U32 width = U32(widest) * (pieceWidth + 1);
   const U32 height = 1 + U32(bands.size()) * (pieceHeight + 1);
   // Starting all black means the separators need no drawing of their own; only the pieces are
   // painted over.
   GBitmap* bitmap = solidBitmap(width, height, ColorI(0, 0, 0, 255));
   for (size_t b = 0; b < bands.size(); ++b)
      for (size_t p = 0; p < bands[b].size(); ++p)
         for (U32 y = 0; y < pieceHeight; ++y)
            for (U32 x = 0; x < pieceWidth; ++x)
            {
               const ColorI& color = bands[b][p];
               U8* pixel = bitmap->getAddress(S32(p * (pieceWidth + 1) + x), S32(1 + b * (pieceHeight + 1) + y));
               pixel[0] = color.red, pixel[1] = color.green, pixel[2] = color.blue, pixel[3] = color.alpha;
            }
   return bitmap;
}

std::vector<DrawOp> drawnShapes(const GLRecorder& recorder)
{
   return decodeDrawing(recorder, {DrawOp::Outline, DrawOp::Fill, DrawOp::Bitmap});
}

std::vector<DrawOp> drawnShapes(const GLRecorder& recorder, DrawOp::Kind kind)
{
   return decodeDrawing(recorder, {kind});
}

// Binding name 0 unbinds, so those calls are skipped. Repeats are kept: a texture bound for
// fifteen quads is listed fifteen times.
std::vector<U32> boundTextures(const GLRecorder& recorder)
{
   std::vector<U32> names;
   for (const GLCall& call : recorder.callsNamed("glBindTexture"))
      if (call.arg(1) != 0)
         names.push_back(U32(call.arg(1)));
   return names;
}

void GuiControlsTest::SetUp()
{
   GameTreeTest::SetUp();
   // The allocator outlives a test, as TearDown doesn't release it, so it is set up only when no
   // buffer exists yet.
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   registerBitmapResourceLoaders();
   // The extension flags are global; clearing them first keeps one test's flags from reaching the
   // next, and leaves edge clamping as the only one set here.
   OpenGL::gExtensionState = OpenGL::ExtensionState{};
   OpenGL::gExtensionState.edgeClamp = true;
   textures.reset(new TestTextureManager);
   gl.reset(new GLRecorder);
   host.reset(new FakeGuiHost);
   runScript("$GUI::fontCacheDirectory = \"" + dir.path().string() + "/fonts\";"
             "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
}

// Only objects named T0 to T9 and P0 to P9 are cleared here, controls before the profiles they
// use. A test that picks other names has to delete its objects itself.
void GuiControlsTest::TearDown()
{
   // The tests' own globals ($T::...) go too: a control bound to a variable shows what it holds
   // when it wakes, so one test's value would be the next one's starting text.
   runScript("for (%i = 0; %i < 10; %i++) if (isObject(\"T\" @ %i)) (\"T\" @ %i).delete();"
             "for (%i = 0; %i < 10; %i++) if (isObject(\"P\" @ %i)) (\"P\" @ %i).delete();"
             "if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete();"
             "$GUI::fontCacheDirectory = \"\"; deleteVariables(\"$T::*\");");
   // The textures go before the GL table, so the manager still has one to call while it shuts
   // down.
   textures.reset();
   gl.reset();
   host.reset();
   GameTreeTest::TearDown();
}

GuiEvent GuiControlsTest::key(U8 keyCode, U8 modifier)
{
   GuiEvent event;
   event.keyCode = keyCode;
   event.modifier = modifier;
   return event;
}

GuiEvent GuiControlsTest::mouse(S32 x, S32 y, U8 clicks, U8 modifier)
{
   GuiEvent event;
   event.mousePoint.set(x, y);
   event.mouseClickCount = clicks;
   event.modifier = modifier;
   return event;
}

// A failed ASSERT returns from this helper only; the calling test runs on, without the path having
// been added.
void GuiControlsTest::writeImage(const std::string& name, const GBitmap& bitmap)
{
   dir.writeFile(name, "");
   FileStream stream;
   ASSERT_TRUE(stream.open((dir / name).c_str(), FileStream::Write));
   ASSERT_TRUE(bitmap.writePNG(stream));
   stream.close();
   ResourceManager::addPath(dir.path().c_str());
}

void GuiControlsTest::writeImage(const std::string& name, U32 width, U32 height, const ColorI& color)
{
   std::unique_ptr<GBitmap> bitmap(solidBitmap(width, height, color));
   writeImage(name, *bitmap);
}

int GuiControlsTest::runDisabledTestInChild(const std::string& test, const std::string& environment, std::string& output)
{
   char self[4096];
   // readlink doesn't end the text with a zero, hence the byte held back for it.
   const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
   if (length <= 0)
      return -1;
   self[length] = 0;
   // The environment and the test name reach the shell unquoted, so the caller must quote values
   // that need it.
   return runCommand(environment + " " + shellQuoted(self) + " --gtest_also_run_disabled_tests --gtest_filter=" + test,
                     &output);
}

// Effects come before the trim, so start counts from what they leave: with leading silence
// dropped, 0.5 means half a second after the first sound.
double GuiControlsTest::soxStat(const std::string& file, const std::string& label, double start, double length,
                                const std::string& effects)
{
   std::string output;
   std::string command = "sox " + shellQuoted(file) + " -n " + effects + " trim " + std::to_string(start);
   if (length >= 0)
      command += " " + std::to_string(length);
   // sox prints its statistics on the error stream, which is why it is merged into the output.
   runCommand(command + " stat 2>&1", &output);
   // The label must match sox's text exactly, inner spaces included; the number is read from just
   // after the colon.
   const size_t at = output.find(label + ":");
   return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + label.size() + 1);
}

// The returned settings are meant for the environment argument of runDisabledTestInChild.
std::string GuiControlsTest::waveOutputConfig(const std::string& waveFile, U32 frequency)
{
   dir.writeFile("alsoft.conf", "[general]\nchannels=mono\nsample-type=int16\nfrequency=" + std::to_string(frequency) +
                                   "\n[wave]\nfile=" + waveFile + "\n");
   return "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + shellQuoted(dir / "alsoft.conf");
}

void GuiControlsPixelTest::SetUp()
{
   GuiControlsTest::SetUp();
   ZEMORA_REQUIRE_DISPLAY();
   // Real drawing from here on: the recording table goes, Mesa comes.
   gl.reset();
   context.reset(new GLTestContext(pixelWidth, pixelHeight));
   ASSERT_TRUE(context->ok()) << context->error();
   Platform::setWindowSize(pixelWidth, pixelHeight);
   dglClearBitmapTint();
}

// The recorder is already gone, so the base's reset of it does nothing here.
void GuiControlsPixelTest::TearDown()
{
   if (GuiCanvas::getCanvas())
      GuiCanvas::getCanvas()->deleteObject();
   GuiControlsTest::TearDown();
   context.reset();
   Platform::setWindowSize(0, 0);
}

// Alpha is left out, so two colours that differ only there read the same.
std::string describeColor(const ColorI& color)
{
   char text[32];
   std::snprintf(text, sizeof(text), "%d %d %d", color.red, color.green, color.blue);
   return text;
}

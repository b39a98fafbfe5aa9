#include "guiControlsFixture.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "platformWin32/platformGL.h"
#include "support/imageTools.h"
#include "support/drawRecorder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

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

GBitmap* bitmapArrayImage(const std::vector<std::vector<ColorI>>& bands, U32 pieceWidth, U32 pieceHeight)
{
   size_t widest = 0;
   for (const auto& band : bands)
      widest = std::max(widest, band.size());
   const U32 width = U32(widest) * (pieceWidth + 1);
   const U32 height = 1 + U32(bands.size()) * (pieceHeight + 1);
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

namespace
{
/// An outline drawn as four one-pixel fills (top row, bottom row, left and right columns, in that
/// order, one colour) reads back as the outline it draws.
void mergeOutlineFills(std::vector<DrawnShape>& shapes)
{
   auto isFill = [&](size_t i, const ColorI& color) {
      return i < shapes.size() && shapes[i].kind == DrawnShape::Fill && shapes[i].color == color;
   };
   for (size_t i = 0; i + 1 < shapes.size(); ++i)
   {
      const DrawnShape& top = shapes[i];
      if (top.kind != DrawnShape::Fill || top.rect.extent.y != 1 || !isFill(i + 1, top.color))
         continue;
      const DrawnShape& bottom = shapes[i + 1];
      if (bottom.rect.extent.y != 1 || bottom.rect.point.x != top.rect.point.x ||
          bottom.rect.extent.x != top.rect.extent.x || bottom.rect.point.y <= top.rect.point.y)
         continue;
      const S32 height = bottom.rect.point.y - top.rect.point.y + 1;
      const RectI frame(top.rect.point, Point2I(top.rect.extent.x, height));
      size_t used = 2;
      // Frames three rows or more high have their side columns too.
      if (height > 2)
      {
         const RectI left(frame.point.x, frame.point.y + 1, 1, height - 2);
         const RectI right(frame.point.x + frame.extent.x - 1, frame.point.y + 1, 1, height - 2);
         if (!isFill(i + 2, top.color) || shapes[i + 2].rect != left)
            continue;
         used = 3;
         if (frame.extent.x > 1)
         {
            if (!isFill(i + 3, top.color) || shapes[i + 3].rect != right)
               continue;
            used = 4;
         }
      }
      DrawnShape outline;
      outline.kind = DrawnShape::Outline;
      outline.rect = frame;
      outline.color = top.color;
      shapes.erase(shapes.begin() + std::ptrdiff_t(i), shapes.begin() + std::ptrdiff_t(i + used));
      shapes.insert(shapes.begin() + std::ptrdiff_t(i), outline);
   }
}
} // namespace

std::vector<DrawnShape> drawnShapes(const GLRecorder& recorder)
{
   std::vector<DrawnShape> shapes;
   for (const DrawOp& op : decodeDrawing(recorder, {DrawOp::Outline, DrawOp::Fill, DrawOp::Bitmap}))
   {
      DrawnShape shape;
      shape.color = op.color;
      switch (op.kind)
      {
      case DrawOp::Bitmap:
         shape.kind = DrawnShape::Quad;
         shape.rect = op.rect;
         shape.u0 = op.u0, shape.v0 = op.v0, shape.u1 = op.u1, shape.v1 = op.v1;
         break;
      case DrawOp::Outline:
         shape.kind = DrawnShape::Outline;
         shape.rect = RectI(op.a, Point2I(op.b.x - op.a.x + 1, op.b.y - op.a.y + 1));
         break;
      default:
         shape.kind = DrawnShape::Fill;
         shape.rect = RectI(op.a, Point2I(op.b.x - op.a.x, op.b.y - op.a.y));
         break;
      }
      shapes.push_back(shape);
   }
   mergeOutlineFills(shapes);
   return shapes;
}

std::vector<U32> boundTextures(const GLRecorder& recorder)
{
   std::vector<U32> names;
   for (const GLCall& call : recorder.callsNamed("glBindTexture"))
      if (call.arg(1) != 0)
         names.push_back(U32(call.arg(1)));
   return names;
}

std::vector<DrawnShape> drawnShapes(const GLRecorder& recorder, DrawnShape::Kind kind)
{
   std::vector<DrawnShape> all = drawnShapes(recorder), some;
   for (const DrawnShape& shape : all)
      if (shape.kind == kind)
         some.push_back(shape);
   return some;
}

void GuiControlsTest::SetUp()
{
   GameTreeTest::SetUp();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   registerBitmapResourceLoaders();
   OpenGL::gExtensionState = OpenGL::ExtensionState{};
   OpenGL::gExtensionState.edgeClamp = true;
   TextureManager::create();
   gl.reset(new GLRecorder);
   host.reset(new FakeGuiHost);
   runScript("$GUI::fontCacheDirectory = \"" + dir.path().string() + "/fonts\";"
             "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
}

void GuiControlsTest::TearDown()
{
   runScript("for (%i = 0; %i < 10; %i++) if (isObject(\"T\" @ %i)) (\"T\" @ %i).delete();"
             "for (%i = 0; %i < 10; %i++) if (isObject(\"P\" @ %i)) (\"P\" @ %i).delete();"
             "if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete();"
             "$GUI::fontCacheDirectory = \"\";");
   TextureManager::preDestroy();
   TextureManager::destroy();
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
   const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
   if (length <= 0)
      return -1;
   self[length] = 0;
   return runCommand(environment + " " + shellQuoted(self) + " --gtest_also_run_disabled_tests --gtest_filter=" + test,
                     &output);
}

double GuiControlsTest::soxStat(const std::string& file, const std::string& label, double start, double length,
                                const std::string& effects)
{
   std::string output;
   std::string command = "sox " + shellQuoted(file) + " -n " + effects + " trim " + std::to_string(start);
   if (length >= 0)
      command += " " + std::to_string(length);
   runCommand(command + " stat 2>&1", &output);
   const size_t at = output.find(label + ":");
   return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + label.size() + 1);
}

std::string GuiControlsTest::waveOutputConfig(const std::string& waveFile, U32 frequency)
{
   dir.writeFile("alsoft.conf", "[general]\nchannels=mono\nsample-type=int16\nfrequency=" + std::to_string(frequency) +
                                   "\n[wave]\nfile=" + waveFile + "\n");
   return "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + shellQuoted(dir / "alsoft.conf");
}

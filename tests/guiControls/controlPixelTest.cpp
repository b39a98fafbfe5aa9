// What the controls leave on screen, on Mesa under a virtual X server: push buttons drawn from
// solid-colour state sets of a bitmap array made by ImageMagick (one set for 9 to 35 pieces, a set
// per state from 36), the filled frame without enough pieces, and chunked images made by Pillow
// that cover their control with no background pixel between the chunks at any scale, or tile it.

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiChunkedBitmapCtrl.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "support/glTestContext.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const ColorI kBlack(0, 0, 0, 255);

class ControlPixelTest : public GuiControlsPixelTest
{
protected:
   ControlPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}

   /// Draws a control alone on black, clipped to itself as the canvas clips it, and reads the
   /// whole window back.
   void render(GuiControl* ctrl, Point2I offset)
   {
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(offset, ctrl->getExtent()));
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
      pixels = context->readBack(0, 0, kWidth, kHeight);
   }

   ColorI pixelAt(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// How many pixels of an area are not of a colour; the first one found in `first`.
   int wrongPixels(const RectI& area, const ColorI& expected, std::string* first = nullptr) const
   {
      int wrong = 0;
      for (int y = area.point.y; y < area.point.y + area.extent.y; ++y)
         for (int x = area.point.x; x < area.point.x + area.extent.x; ++x)
            if (!(pixelAt(x, y) == expected) && wrong++ == 0 && first)
               *first = describeColor(pixelAt(x, y)) + " at " + std::to_string(x) + ", " + std::to_string(y);
      return wrong;
   }

   /// The one-pixel ring just outside a rectangle.
   static std::vector<RectI> ringAround(const RectI& r)
   {
      return {RectI(r.point.x - 1, r.point.y - 1, r.extent.x + 2, 1),
              RectI(r.point.x - 1, r.point.y + r.extent.y, r.extent.x + 2, 1),
              RectI(r.point.x - 1, r.point.y, 1, r.extent.y), RectI(r.point.x + r.extent.x, r.point.y, 1, r.extent.y)};
   }

   /// Expects a rectangle wholly of one colour with nothing drawn just outside it.
   void expectSolid(const RectI& rect, const ColorI& color, const std::string& what)
   {
      std::string first;
      EXPECT_EQ(wrongPixels(rect, color, &first), 0) << what << ": expected " << describeColor(color) << ", first " << first;
      for (const RectI& side : ringAround(rect))
         EXPECT_EQ(wrongPixels(side, kBlack, &first), 0) << what << ": drawn outside, first " << first;
   }

   std::vector<U8> pixels;
};

/// The colours of the nine-piece sets of the state fixtures, in set order.
const ColorI kSetColours[] = {ColorI(255, 0, 0, 255), ColorI(0, 255, 0, 255), ColorI(0, 0, 255, 255),
                              ColorI(255, 255, 0, 255), ColorI(0, 255, 255, 255)};

/// Writes with ImageMagick a profile bitmap array of `pieces` solid 6 x 6 pieces, nine to a band
/// (a band per set), each set of its own colour, cut apart by magenta separators.
void writeStateSets(const std::string& file, int pieces)
{
   constexpr int size = 6;
   const int bands = (pieces + 8) / 9;
   std::string command = "convert -size " + std::to_string(9 * (size + 1)) + "x" + std::to_string(1 + bands * (size + 1)) +
                         " xc:'#ff00ff'";
   for (int piece = 0; piece < pieces; ++piece)
   {
      const ColorI& c = kSetColours[piece / 9];
      char fill[16];
      std::snprintf(fill, sizeof(fill), "#%02x%02x%02x", c.red, c.green, c.blue);
      const int left = (piece % 9) * (size + 1), top = 1 + (piece / 9) * (size + 1);
      command += " -fill '" + std::string(fill) + "' -draw 'rectangle " + std::to_string(left) + "," +
                 std::to_string(top) + " " + std::to_string(left + size - 1) + "," + std::to_string(top + size - 1) + "'";
   }
   std::string output;
   ASSERT_EQ(runCommand(command + " PNG32:" + shellQuoted(file), &output), 0) << output;
}
} // namespace

TEST_F(ControlPixelTest, PushButtonStatesShowTheirSetOfTheBitmapArray)
{
   if (runCommand("convert -version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick is not installed");
   // The set each state shows (0 = set 1): one set for every state from 9 to 35 pieces, from 36 on
   // set 1 normal, 2 pressed or on, 3 highlighted, 4 inactive.
   struct Case
   {
      int pieces;
      int normal, pressed, on, highlighted, inactive;
   } cases[] = {
      {9, 0, 0, 0, 0, 0},  {18, 0, 0, 0, 0, 0}, {35, 0, 0, 0, 0, 0},
      {36, 0, 1, 1, 2, 3}, {45, 0, 1, 1, 2, 3},
   };
   const RectI rect(40, 30, 100, 40);
   for (const Case& c : cases)
   {
      const std::string name = "states" + std::to_string(c.pieces);
      writeStateSets(dir / (name + ".png"), c.pieces);
      ResourceManager::addPath(dir.path().c_str());
      runScript("new GuiControlProfile(P0) { bitmap = \"" + name + "\"; border = 1; };"
                "new GuiButtonCtrl(T0) { profile = P0; extent = \"100 40\"; };");
      GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
      button->awaken();
      ASSERT_TRUE(button->hasBitmapArray()) << c.pieces;
      const std::string what = std::to_string(c.pieces) + " pieces, ";

      render(button, rect.point);
      expectSolid(rect, kSetColours[c.normal], what + "normal");
      button->onMouseDown(mouse());
      render(button, rect.point);
      expectSolid(rect, kSetColours[c.pressed], what + "pressed");
      button->onMouseUp(mouse());
      button->onMouseEnter(mouse());
      render(button, rect.point);
      expectSolid(rect, kSetColours[c.highlighted], what + "highlighted");
      button->onMouseLeave(mouse());
      button->setActive(false);
      render(button, rect.point);
      expectSolid(rect, kSetColours[c.inactive], what + "inactive");
      runScript("T0.setActive(true); T0.buttonType = \"ToggleButton\"; T0.setStateOn(true);");
      render(button, rect.point);
      expectSolid(rect, kSetColours[c.on], what + "on");
      runScript("T0.delete(); P0.delete();");
   }
}

TEST_F(ControlPixelTest, WithoutNinePiecesABorderedButtonShowsTheFilledFrame)
{
   if (runCommand("convert -version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick is not installed");
   writeStateSets(dir / "eight.png", 8);
   ResourceManager::addPath(dir.path().c_str());
   const ColorI border(40, 200, 40, 255), fill(200, 40, 40, 255), borderHL(220, 220, 40, 255), fillHL(40, 40, 200, 255);
   const RectI rect(50, 60, 80, 30);
   const RectI inside(51, 61, 78, 28);
   for (const char* bitmap : {"", "eight"})
   {
      runScript(std::string("new GuiControlProfile(P0) { bitmap = \"") + bitmap +
                "\"; border = 1; borderColor = \"40 200 40 255\"; fillColor = \"200 40 40 255\";"
                " borderColorHL = \"220 220 40 255\"; fillColorHL = \"40 40 200 255\"; };"
                "new GuiButtonCtrl(T0) { profile = P0; extent = \"80 30\"; };");
      GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
      button->awaken();
      EXPECT_FALSE(button->hasBitmapArray());
      const std::string what = std::string("bitmap \"") + bitmap + "\"";
      std::string first;

      render(button, rect.point);
      EXPECT_EQ(wrongPixels(inside, fill, &first), 0) << what << ": the fill, first " << first;
      for (const RectI& side : ringAround(inside))
         EXPECT_EQ(wrongPixels(side, border, &first), 0) << what << ": the frame, first " << first;
      for (const RectI& side : ringAround(rect))
         EXPECT_EQ(wrongPixels(side, kBlack, &first), 0) << what << ": outside, first " << first;

      // Pressed: the highlight colours.
      button->onMouseDown(mouse());
      render(button, rect.point);
      EXPECT_EQ(wrongPixels(inside, fillHL, &first), 0) << what << ": pressed fill, first " << first;
      for (const RectI& side : ringAround(inside))
         EXPECT_EQ(wrongPixels(side, borderHL, &first), 0) << what << ": pressed frame, first " << first;
      button->onMouseUp(mouse());

      // No border and no array: nothing at all (no caption either).
      runScript("P0.border = 0;");
      render(button, rect.point);
      EXPECT_EQ(wrongPixels(rect, kBlack, &first), 0) << what << ": without a border, first " << first;
      runScript("T0.delete(); P0.delete();");
   }
}

namespace
{
/// Writes with Pillow an image whose red grows with x and green with y, blue a constant 128: no
/// pixel of it is the black background, and a piece out of place breaks the gradient.
void writeGradient(const std::string& folder, const std::string& name, int width, int height)
{
   const std::string program = "import sys\n"
                               "from PIL import Image\n"
                               "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
                               "image = Image.new('RGB', (w, h))\n"
                               "image.putdata([(x * 255 // (w - 1), y * 255 // (h - 1), 128)"
                               " for y in range(h) for x in range(w)])\n"
                               "image.save(sys.argv[1])\n";
   std::string output;
   ASSERT_EQ(runCommand("cd " + shellQuoted(folder) + " && " + pythonWithPillow() + " -c " + shellQuoted(program) + " " +
                           name + " " + std::to_string(width) + " " + std::to_string(height),
                        &output),
             0)
      << output;
}
} // namespace

TEST_F(ControlPixelTest, ChunksCoverTheControlWithoutASeamAtAnyScale)
{
   if (pythonWithPillow().empty() || runCommand("convert -version") != 0)
      ZEMORA_MISSING_TOOL("Pillow or ImageMagick is not installed");
   writeGradient(dir.path().string(), "huge.png", 640, 480);
   ResourceManager::addPath(dir.path().c_str());
   runScript("new GuiChunkedBitmapCtrl(T0) { bitmap = \"huge\"; extent = \"320 240\"; };");
   GuiChunkedBitmapCtrl* chunked = control<GuiChunkedBitmapCtrl>("T0");
   chunked->awaken();
   ASSERT_EQ(chunked->getTexture().getTextureCountWidth(), 3u);
   ASSERT_EQ(chunked->getTexture().getTextureCountHeight(), 2u);

   // ImageMagick looks for the background inside the control in every shot at once, after the
   // loop (one run over all the shots, not one per scale).
   std::vector<std::string> shots;
   for (Point2I extent : {Point2I(320, 240), Point2I(334, 250), Point2I(333, 251), Point2I(641, 479)})
   {
      const std::string what = std::to_string(extent.x) + " x " + std::to_string(extent.y);
      chunked->resize(Point2I(0, 0), extent);
      const RectI rect(Point2I(13, 17), extent);
      render(chunked, rect.point);

      // The control's pixels, for ImageMagick after the loop: a gap column or row between chunks
      // would show the background.
      GBitmap shot(U32(extent.x), U32(extent.y), false, RGBA);
      for (S32 y = 0; y < extent.y; ++y)
         for (S32 x = 0; x < extent.x; ++x)
         {
            const ColorI c = pixelAt(rect.point.x + x, rect.point.y + y);
            U8* p = shot.getAddress(x, y);
            p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = 255;
         }
      shots.push_back("shot" + std::to_string(extent.x) + "x" + std::to_string(extent.y) + ".png");
      writeImage(shots.back(), shot);
      for (const RectI& side : ringAround(rect))
         EXPECT_EQ(wrongPixels(side, kBlack), 0) << what << ": drawn outside the control";

      // Every chunk in its place: red never falls along a row, nor green down a column, and the
      // far edges reach the image's far edges.
      int falls = 0;
      for (S32 x = 1; x < extent.x; ++x)
         falls += pixelAt(rect.point.x + x, rect.point.y + extent.y / 2).red <
                  pixelAt(rect.point.x + x - 1, rect.point.y + extent.y / 2).red;
      for (S32 y = 1; y < extent.y; ++y)
         falls += pixelAt(rect.point.x + extent.x / 2, rect.point.y + y).green <
                  pixelAt(rect.point.x + extent.x / 2, rect.point.y + y - 1).green;
      EXPECT_EQ(falls, 0) << what;
      EXPECT_LE(pixelAt(rect.point.x, rect.point.y).red, 2) << what;
      EXPECT_GE(pixelAt(rect.point.x + extent.x - 1, rect.point.y + extent.y - 1).red, 252) << what;
      EXPECT_GE(pixelAt(rect.point.x + extent.x - 1, rect.point.y + extent.y - 1).green, 252) << what;
   }

   // ImageMagick turns every pixel that is not the background's black white and reports the
   // darkest value left, per shot ("shot320x240.png:1"): 0 where a gap column or row between chunks
   // shows the background.
   std::string command = "cd " + shellQuoted(dir.path().string()) + " && convert";
   for (const std::string& name : shots)
      command += " " + shellQuoted(name);
   std::string report;
   ASSERT_EQ(runCommand(command + " -fill white +opaque black -format '%f:%[fx:minima]\\n' info:", &report), 0) << report;
   for (const std::string& name : shots)
      EXPECT_NE(report.find(name + ":1\n"), std::string::npos) << name << ": background inside the control\n" << report;
}

TEST_F(ControlPixelTest, ATiledImageRepeatsAtItsOwnSizeAndIsClippedToTheControl)
{
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("Pillow is not installed");
   writeGradient(dir.path().string(), "wide.png", 300, 200);
   ResourceManager::addPath(dir.path().c_str());
   runScript("new GuiChunkedBitmapCtrl(T0) { bitmap = \"wide\"; tile = true; extent = \"700 450\"; };");
   GuiChunkedBitmapCtrl* chunked = control<GuiChunkedBitmapCtrl>("T0");
   chunked->awaken();
   const RectI rect(20, 30, 700, 450);
   render(chunked, rect.point);

   // 3 x 3 copies: each starts dark (its top-left) right after the bright end of the one before.
   for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
      {
         const int x = rect.point.x + 300 * column, y = rect.point.y + 200 * row;
         const ColorI start = pixelAt(x + 1, y + 1);
         EXPECT_LE(start.red, 4) << column << ", " << row;
         EXPECT_LE(start.green, 4) << column << ", " << row;
         if (column > 0)
         {
            EXPECT_GE(pixelAt(x - 1, y + 1).red, 250) << column << ", " << row;
         }
         if (row > 0)
         {
            EXPECT_GE(pixelAt(x + 1, y - 1).green, 250) << column << ", " << row;
         }
      }
   // Covered up to its edges, and not beyond: the last copies are cut by the control's clip.
   EXPECT_EQ(wrongPixels(rect, kBlack), rect.extent.x * rect.extent.y) << "no background inside";
   for (const RectI& side : ringAround(rect))
      EXPECT_EQ(wrongPixels(side, kBlack), 0) << "drawn outside the control";
}

// The canvas's cursor picture on Mesa under a virtual X server: a GuiCursor made by ImageMagick is
// drawn with its hot spot on the cursor point, whole and in its own colours, only while the cursor
// is on and shown and the canvas draws the cursor itself; otherwise neither picture nor red square.

#include "guiPixelFixture.h"

#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST_F(GuiPixelTest, ACursorPictureIsDrawnWithItsHotSpotOnTheCursorPoint)
{
   // A 6 x 4 picture: cyan, with a yellow left column and a magenta bottom row, so a picture
   // drawn shifted, flipped or cut shows.
   std::string printed;
   ASSERT_EQ(runCommand("convert -size 6x4 xc:'#00ffff' -fill '#ffff00' -draw 'rectangle 0,0 0,3'"
                        " -fill '#ff00ff' -draw 'rectangle 1,3 5,3' PNG32:" + shellQuoted(tree / "arrow.png"), &printed),
             0) << printed;
   enterGameTree();
   runScript("new GuiControlProfile(CursorBackdrop) { opaque = true; fillColor = \"0 0 160 255\"; };"
             "new GuiControl(CursorRoot) { profile = CursorBackdrop; };"
             "new GuiCursor(PixelArrow) { bitmapName = \"arrow\"; hotSpot = \"2 1\"; };");
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("CursorRoot")));
   canvas->setCursor(dynamic_cast<GuiCursor*>(scriptObject("PixelArrow")));
   const Point2I point(70, 50), corner(68, 49); // the point less the hot spot

   const ColorI backdrop(0, 0, 160, 255), cyan(0, 255, 255, 255), yellow(255, 255, 0, 255), magenta(255, 0, 255, 255);
   auto expectedAt = [&](int x, int y, bool drawn) {
      const int px = x - corner.x, py = y - corner.y;
      if (!drawn || px < 0 || px >= 6 || py < 0 || py >= 4)
         return backdrop;
      return px == 0 ? yellow : py == 3 ? magenta : cyan;
   };
   struct Case
   {
      bool cursorOn, showCursor, softCursor;
      bool drawn;
   };
   const Case cases[] = {
      {true, true, true, true},
      {true, true, false, false}, // the system draws its own cursor
      {false, true, true, false},
      {true, false, true, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << "on " << c.cursorOn << ", shown " << c.showCursor << ", soft " << c.softCursor);
      canvas->setCursorOn(c.cursorOn);
      canvas->setShowCursor(c.showCursor);
      GuiCanvas::setSoftCursor(c.softCursor);
      canvas->setCursorPos(point);
      clear();
      canvas->renderFrame(false, false);
      const std::vector<U8> pixels = readBack();
      // The picture's rectangle and a ring of one pixel around it.
      int wrong = 0;
      std::string firstWrong;
      for (int y = corner.y - 1; y <= corner.y + 4; ++y)
         for (int x = corner.x - 1; x <= corner.x + 6; ++x)
            if (!(pixelAt(pixels, x, y) == expectedAt(x, y, c.drawn)) && wrong++ == 0)
               firstWrong = std::to_string(x) + ", " + std::to_string(y);
      EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
   }
   GuiCanvas::setSoftCursor(false);
   canvas->deleteObject();
   runScript("PixelArrow.delete(); CursorRoot.delete(); CursorBackdrop.delete();");
}

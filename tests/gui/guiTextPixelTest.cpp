// A control's text on Mesa under a virtual X server: colour codes inside the text switch among the
// ten colours of the control's own profile, on screen.

#include "guiPixelFixture.h"

#include "dgl/gFont.h"
#include "gui/core/guiControl.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST_F(GuiPixelTest, ColourCodesInAControlsTextPickTheProfilesFontColours)
{
   runScript("new GuiControlProfile(CodedText) { fontType = \"DejaVu Sans\"; fontSize = 28;"
             " fontColors[0] = \"255 255 255 255\"; fontColors[1] = \"255 0 0 255\"; fontColors[9] = \"0 255 0 255\"; };"
             "new GuiControl(CodedLabel) { profile = CodedText; extent = \"160 40\"; };");
   GuiControl* label = dynamic_cast<GuiControl*>(scriptObject("CodedLabel"));
   ASSERT_NE(label, nullptr);
   label->awaken();
   GFont* font = label->getControlProfile()->mFont;
   ASSERT_NE(font, nullptr);

   // Code 2 picks entry 1, code 14 entry 9. The codes take no room on screen (the font may still
   // count them when measuring), so the first pair ends where "HH" alone would.
   const std::string first = "\x02" "HH", second = "\x0e" "HH";
   const int split = int(font->getStrWidth("HH"));
   clear();
   label->renderJustifiedText(Point2I(0, 0), Point2I(160, 40), (first + second).c_str());
   const std::vector<U8> pixels = readBack();

   struct Half
   {
      const char* name;
      int from, to;
      ColorI colour;
   };
   for (const Half& half : {Half{"first", 0, split, ColorI(255, 0, 0, 255)},
                            Half{"second", split, kWidth, ColorI(0, 255, 0, 255)}})
   {
      int solid = 0, foreign = 0;
      for (int y = 0; y < 40; ++y)
         for (int x = half.from; x < half.to; ++x)
         {
            const ColorI shown = pixelAt(pixels, x, y);
            solid += shown == half.colour;
            // Edges fade toward the black background, never toward another colour.
            foreign += (half.colour.red == 0 && shown.red > 0) || (half.colour.green == 0 && shown.green > 0) ||
                       shown.blue > 0;
         }
      EXPECT_GT(solid, 40) << half.name << ": the glyphs' insides carry the profile's colour";
      EXPECT_EQ(foreign, 0) << half.name;
   }
   runScript("CodedLabel.delete(); CodedText.delete();");
}

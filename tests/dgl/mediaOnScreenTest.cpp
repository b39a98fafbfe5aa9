// Files other programs write, shown by a game as a player would see them: a 24-bit BMP with the
// 124-byte header and an interlaced GIF, both written by ImageMagick's convert, each drawn 1:1 by a
// GuiBitmapCtrl, and a line of text in a bold face named as font lists name it. The game's
// screenshot is compared with Pillow's decode of the two files and with FreeType's layout of the
// text (through Python's freetype module).
//
// What it costs besides its own process (an X server, a child engine, ImageMagick and Python):
// ctest counts it as two processors (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The picture both files are made from: 37 x 23 (odd widths pad BMP rows; 23 rows give all four
// interlace passes several rows each), in 60 colours, so the GIF needs no dithering.
constexpr const char* kMakeFixtures = R"(
import subprocess, sys
from PIL import Image
folder = sys.argv[1]
source = Image.new("RGB", (37, 23))
source.putdata([((x * 7) % 5 * 60, (y * 3) % 4 * 80, (x + 2 * y) % 3 * 120) for y in range(23) for x in range(37)])
source.save(folder + "/source.png")
subprocess.run(["convert", folder + "/source.png", folder + "/picture.bmp"], check=True)
subprocess.run(["convert", folder + "/source.png", "-interlace", "GIF", folder + "/picture.gif"], check=True)
)";

// Compares the screenshot with Pillow's decode of each file at its place, and measures the text's
// ink: the columns between the first and last lit pixel of the text control's area, against the
// extent FreeType's layout of the same string gives (the pen advancing by each glyph's rounded
// advance). Prints one line per check.
constexpr const char* kCompare = R"(
import ctypes, subprocess, sys
from PIL import Image
shot, folder, bold = Image.open(sys.argv[1]).convert("RGB"), sys.argv[2], sys.argv[3]
for name, x0, y0 in (("picture.bmp", 10, 10), ("picture.gif", 60, 10)):
    image = Image.open(folder + "/" + name).convert("RGB")
    region = shot.crop((x0, y0, x0 + image.width, y0 + image.height))
    wrong = sum(1 for a, b in zip(region.getdata(), image.getdata()) if a != b)
    print(name, "differs in", wrong, "of", image.width * image.height, "pixels")
text_area = shot.crop((10, 50, 390, 90))
columns = [x for x in range(text_area.width) if any(text_area.getpixel((x, y)) != (0, 0, 0) for y in range(text_area.height))]
print("text ink", (columns[-1] - columns[0] + 1) if columns else 0)
import freetype
from freetype import raw
class SizeRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("width", ctypes.c_long), ("height", ctypes.c_long),
                ("horiResolution", ctypes.c_uint), ("vertResolution", ctypes.c_uint)]
def extent(file):
    face = freetype.Face(file)
    assert raw.FT_Request_Size(face._FT_Face, ctypes.byref(SizeRequest(1, 0, 24 * 64, 0, 0))) == 0
    pen, left, right = 0, None, None
    for c in "Sphinx of black quartz":
        face.load_char(c, freetype.FT_LOAD_RENDER)
        g = face.glyph
        if g.bitmap.width and g.bitmap.rows:
            left = pen + g.bitmap_left if left is None else min(left, pen + g.bitmap_left)
            right = pen + g.bitmap_left + g.bitmap.width if right is None else max(right, pen + g.bitmap_left + g.bitmap.width)
        pen += (g.advance.x + 32) >> 6
    return right - left
print("freetype ink", extent(bold))
regular = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], capture_output=True, text=True).stdout
print("regular face ink", extent(regular))
)";

constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "0 0 0 255";
   fontType = "DejaVu Sans Bold";
   fontSize = 24;
   fontColor = "255 255 255 255";
};

if (!createCanvas("Zemora media test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
else
{
   new GuiControl(Screen)
   {
      position = "0 0";
      extent = "640 480";
      new GuiBitmapCtrl() { position = "10 10"; extent = "37 23"; bitmap = "picture.bmp"; };
      new GuiBitmapCtrl() { position = "60 10"; extent = "37 23"; bitmap = "picture.gif"; };
      new GuiTextCtrl() { position = "10 50"; extent = "380 40"; text = "Sphinx of black quartz"; };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   $frames = 0;
   schedule(30, 0, "nextFrame");
}

function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames == 10)
   {
      screenShot($shotFile, "PNG");
      echo("SHOT TAKEN");
   }
   if ($frames > 4000)
      return quit();
   schedule(30, 0, "nextFrame");
}
)";
} // namespace

TEST(MediaOnScreenTest, OtherProgramsFilesShowAsTheirOwnDecodersShowThem)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("no Python with Pillow");
   if (runCommand(pythonWithPillow() + " -c 'import freetype'") != 0)
      ZEMORA_MISSING_TOOL("Python's freetype module (python3-freetype) is not installed");
   TempDirectory game;
   std::string printed;
   ASSERT_EQ(runCommand(pythonWithPillow() + " -c " + shellQuoted(kMakeFixtures) + " " + shellQuoted(game.path().string()),
                        &printed),
             0)
      << printed;
   const std::string shot = game / "shot.png";
   game.writeFile("main.cs", "$shotFile = \"" + shot + "\";\n" + kGame);

   GameProcess run(game.path().string());
   ASSERT_TRUE(run.started());
   // Generous limits: under a loaded machine a software-rendered start can take long.
   const bool shotTaken = run.waitForOutput("SHOT TAKEN", 120);
   if (run.output().find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(run.output());
   ASSERT_TRUE(shotTaken) << run.output();
   EXPECT_EQ(run.output().find("Error"), std::string::npos) << run.output();

   const std::string bold = commandOutput("fc-list -f '%{file}\\n' ':fullname=DejaVu Sans Bold' | sort | head -n 1");
   ASSERT_FALSE(bold.empty()) << "DejaVu Sans Bold is not installed";
   ASSERT_EQ(runCommand(pythonWithPillow() + " -c " + shellQuoted(kCompare) + " " + shellQuoted(shot) + " " +
                           shellQuoted(game.path().string()) + " " + shellQuoted(bold),
                        &printed),
             0)
      << printed;
   EXPECT_NE(printed.find("picture.bmp differs in 0 of 851 pixels"), std::string::npos) << printed;
   EXPECT_NE(printed.find("picture.gif differs in 0 of 851 pixels"), std::string::npos) << printed;
   const auto number = [&](const std::string& label) {
      const size_t at = printed.find(label + " ");
      return at == std::string::npos ? -1 : std::stoi(printed.substr(at + label.size() + 1));
   };
   EXPECT_GT(number("freetype ink"), 0) << printed;
   EXPECT_EQ(number("text ink"), number("freetype ink")) << printed;
   // The measure tells the faces apart: the regular face's line is narrower.
   EXPECT_LT(number("regular face ink"), number("freetype ink")) << printed;
}

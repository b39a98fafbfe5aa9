// The text object through its script interface, with fixed-advance fonts put where the font
// layer's cache lookup finds them (every size a font of that height, each glyph advancing 11
// pixels): the font messages word for word, the sizes kept and released, auto-size per alignment,
// stretching, the fields, copies and surrogate pairs counted against Python's UTF-16.

#include "scene/sceneGraph.h"
#include "scene/kinds/textObject.h"
#include "dgl/fontTestSupport.h"
#include "support/pythonSupport.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
   // Both halves of the font lookup use this one value: provideFixedFont builds the resource name
   // from it and newTextObject puts it in $GUI::fontCacheDirectory. If the two differed, the text
   // object would look under another name and miss the fixed fonts.
   constexpr const char* FontDirectory = "z2dTextFonts";

   /// Makes face "Fixed" known at a size, as if its cache file had been read.
   void provideFixedFont(U32 size)
   {
      char fileName[256];
      // An ASSERT in a void helper returns only from the helper, so the calling test goes on after
      // a failure here and has the failure recorded against it.
      ASSERT_TRUE(GFont::getFontCacheFilename("Fixed", size, sizeof(fileName), fileName, FontDirectory, 0));
      // The resource manager outlives a single test, so from the second newTextObject in a process
      // on, the font is already registered and one is enough.
      if (ResourceManager::find(fileName))
         return;
      FixedPlatformFont* platform = new FixedPlatformFont;
      platform->height = size;
      // Integer arithmetic: size 20 gives a baseline of 16, size 12 gives 48 / 5 = 9.
      platform->baseline = size * 4 / 5;
      ASSERT_TRUE(ResourceManager::add(fileName, GFont::makeFont(platform, "Fixed", size, 0)));
   }

   // Leaves an object of the given name in a scene shared by the tests of this process. The name
   // is pasted into the script as it stands, so it has to be a plain identifier. The cast yields
   // null when no such text object came up, which is why callers assert on the result before using
   // it.
   z2dTextObject* newTextObject(const std::string& name)
   {
      startSimForTests();
      // These cover the sizes the tests ask of "Fixed", including the 30 that addAutoFontSize
      // works out. A test that needs another size has to add it here, or the lookup will not find
      // a fixed font for it. Sizes 0 and -5 are left out on purpose: the tests expect those to
      // fail.
      for (U32 size : {10u, 12u, 20u, 24u, 30u, 40u, 48u})
         provideFixedFont(size);
      // Has to be set before a test assigns a font size, since that is when the font is looked up.
      runScript(std::string("$GUI::fontCacheDirectory = \"") + FontDirectory + "\";");
      runScript("if (!isObject(TextTestScene)) new z2dSceneGraph(TextTestScene);"
                "new z2dTextObject(" + name + ");" + name + ".addToScene(TextTestScene);");
      return dynamic_cast<z2dTextObject*>(scriptObject(name));
   }

   // Evaluates an expression and hands back its value as script text, so booleans come back as "0"
   // or "1". Statements without a value go through runScript directly.
   std::string call(const std::string& expression)
   {
      return runScript("return " + expression + ";");
   }
}

TEST(Z2DTextObject, FontSizesAreKeptRefusedAndReleasedWithTheirMessages)
{
   z2dTextObject* text = newTextObject("FontSizeText");
   ASSERT_NE(text, nullptr);
   struct Case
   {
      const char* call;
      const char* result;  // null: run as a statement (assignments, methods without a result)
      const char* message; // "" for none
      const char* sizes;   // the fontSizes field afterwards
   };
   // The rows run in order on one object, and each starts from the sizes the row before left
   // behind. The first must come before the font name is set. addAutoFontSize(768, 75, 3) gives
   // 768 * 3 / 75 = 30.72, cut to 30. Assigning fontSizes replaces the list and keeps the order
   // given, here descending.
   const Case cases[] = {
      {"addFontSize(12)", "0",
       "z2dTextObject::addFontSize - Unable to create font at size 12. The font name hasn't been set yet.", ""},
      {"font = \"Fixed\"", nullptr, "", ""},
      {"addFontSize(12)", "1", "", "12"},
      {"addFontSize(12)", "0",
       "z2dTextObject::addFontSize - Unable to create font at size 12. The font size already exists.", "12"},
      {"addFontSize(0)", "0",
       "z2dTextObject::addFontSize - Unable to create font Fixed at size 0. Font generation failed.", "12"},
      {"addFontSize(-5)", "0",
       "z2dTextObject::addFontSize - Unable to create font Fixed at size -5. Font generation failed.", "12"},
      {"addAutoFontSize(768, 75, 3)", "1", "", "12 30"},
      {"addAutoFontSize(768, 0, 3)", "0",
       "z2dTextObject::addAutoFontSize() - invalid screenHeight, cameraHeight or characterHeight", "12 30"},
      {"addAutoFontSize(0, 75, 3)", "0",
       "z2dTextObject::addAutoFontSize() - invalid screenHeight, cameraHeight or characterHeight", "12 30"},
      {"removeFontSize(24)", nullptr,
       "z2dTextObject::removeFontSize - Unable to remove font size 24. This size doesn't exist.", "12 30"},
      {"removeFontSize(12)", nullptr, "", "30"},
      {"fontSizes = \"48 24 12\"", nullptr, "", "48 24 12"},
      {"removeAllFontSizes()", nullptr, "", ""},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      // Made anew for each row, before the call, so that it holds this row's messages alone.
      ConsoleCapture capture;
      if (c.result)
      {
         EXPECT_EQ(call(std::string("FontSizeText.") + c.call), c.result);
      }
      else
         runScript(std::string("FontSizeText.") + c.call + ";");
      if (c.message[0])
      {
         // Comparing the whole list also fails on a second, unexpected message.
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      }
      else
      {
         // The streamed part is evaluated only when the expectation fails, so front() is not
         // reached on an empty list.
         EXPECT_TRUE(capture.texts().empty()) << capture.texts().front();
      }
      EXPECT_EQ(call("FontSizeText.fontSizes"), c.sizes);
   }
   text->deleteObject();
}

TEST(Z2DTextObject, ARemovedSizeLetsGoOfItsFontAtOnce)
{
   z2dTextObject* text = newTextObject("ReleaseText");
   ASSERT_NE(text, nullptr);
   runScript("ReleaseText.font = \"Fixed\"; ReleaseText.fontSizes = \"10 40\";");
   ASSERT_EQ(text->getFontEntries().size(), 2u);
   // Entries follow the order of the field, so index 1 is size 40. The raw pointer takes no lock
   // of its own and leaves the count undisturbed.
   ResourceObject* forty = text->getFontEntries()[1].font.getObject();
   // Counts are compared with their value just before the removal, because the absolute number
   // depends on who else holds the font.
   const S32 locked = forty->lockCount;
   text->removeFontSize(40);
   EXPECT_EQ(forty->lockCount, locked - 1);
   ResourceObject* ten = text->getFontEntries()[0].font.getObject();
   const S32 tenLocked = ten->lockCount;
   text->removeAllFontSizes();
   EXPECT_EQ(ten->lockCount, tenLocked - 1);
   text->deleteObject();
}

TEST(Z2DTextObject, AutoSizeFitsTheTextKeepingTheCornerOfItsAlignment)
{
   z2dTextObject* text = newTextObject("AutoSizeText");
   ASSERT_NE(text, nullptr);
   for (const char* align : {"Left", "Justify", "Right", "Center"})
   {
      SCOPED_TRACE(align);
      runScript(std::string("AutoSizeText.removeAllFontSizes(); AutoSizeText.text = \"\";"
                            "AutoSizeText.setPosition(100, 50); AutoSizeText.setSize(10, 10);"
                            "AutoSizeText.textAlign = ") +
                align + "; AutoSizeText.font = \"Fixed\"; AutoSizeText.fontSizes = 20;");
      // Read after the setup script rather than taken as 10 x 10 at (100, 50), so that whatever
      // the setup assignments do to the rectangle is part of the starting point.
      const Point2F oldSize = text->getPhysics().getSize();
      const Point2F oldPosition = text->getPhysics().getPosition();
      // The character scale over the 20-pixel font.
      const F32 sy = text->getLineHeight() / 20.0f;
      // The aspect ratio is width over height of a character. With a line height of 10 and an
      // aspect ratio of 1, sy and sx are both 0.5, and five advances come to 27.5 units.
      const F32 sx = text->getAspectRatio() * sy;
      runScript("AutoSizeText.text = \"abcde\";");
      const Point2F size = text->getPhysics().getSize();
      const Point2F position = text->getPhysics().getPosition();
      EXPECT_NEAR(size.x, 5 * 11 * sx, 1e-4) << "five advances";
      EXPECT_NEAR(size.y, text->getLineHeight(), 1e-4) << "one line";
      EXPECT_NEAR(position.y - size.y / 2, oldPosition.y - oldSize.y / 2, 1e-4) << "the top edge stays";
      const std::string which = align;
      // The corner the alignment hangs from: the top edge's centre, the top-right or the top-left.
      const F32 side = which == "Center" ? 0.0f : which == "Right" ? 0.5f : -0.5f;
      // The position is the object's centre, so side * width leads from it to the edge that must
      // stay. Right-aligned at x 100, growing from 10 to 55 wide, the edge is at 105 before, and
      // the centre has to move to 77.5 for 77.5 + 27.5 = 105.
      EXPECT_NEAR(position.x + side * size.x, oldPosition.x + side * oldSize.x, 1e-4);
      EXPECT_TRUE(text->getAutoSize());
   }
   text->deleteObject();
}

TEST(Z2DTextObject, StretchingScalesTheCharactersAndWordWrapStopsAutoSize)
{
   z2dTextObject* text = newTextObject("StretchText");
   ASSERT_NE(text, nullptr);
   runScript("StretchText.lineHeight = 4; StretchText.aspectRatio = 1; StretchText.setSize(10, 10);");
   // Read back instead of assumed to be 4 and 1, because the setSize call above can itself stretch
   // the characters.
   const F32 lineHeight = text->getLineHeight();
   const F32 aspect = text->getAspectRatio();
   runScript("StretchText.setSize(10, 20);");
   EXPECT_FLOAT_EQ(text->getLineHeight(), 2 * lineHeight) << "twice the height, twice the line";
   EXPECT_FLOAT_EQ(text->getAspectRatio(), aspect / 2) << "and half the aspect ratio";
   runScript("StretchText.setSize(20, 20);");
   // Doubling the width as well undoes the halving: the object has its first proportions again,
   // and so have the characters.
   EXPECT_FLOAT_EQ(text->getAspectRatio(), aspect);

   runScript("StretchText.wordWrap = true;");
   EXPECT_EQ(call("StretchText.autoSize"), "0") << "wrapping text keeps the object's size";
   // Wrapping is already on when the font and text arrive, so neither may resize the object; the
   // 20 below is the width from the last setSize.
   runScript("StretchText.font = \"Fixed\"; StretchText.fontSizes = 20; StretchText.text = \"ab\";");
   EXPECT_FLOAT_EQ(text->getPhysics().getSize().x, 20.0f) << "no resize while wrapping";
   // Switching wrapping off measures the text at once, without a new assignment to it.
   runScript("StretchText.wordWrap = false;");
   EXPECT_EQ(call("StretchText.autoSize"), "1");
   EXPECT_FLOAT_EQ(text->getPhysics().getSize().x, 2 * 11 * text->getAspectRatio() * text->getLineHeight() / 20.0f)
      << "unwrapped, it fits again";

   // The fields read back as set.
   runScript("StretchText.textAlign = Right; StretchText.hideOverflow = false; StretchText.lineSpacing = 2;"
             "StretchText.characterSpacing = 3; StretchText.textColor = \"1 0 0 0.5\";");
   EXPECT_EQ(call("StretchText.textAlign"), "Right");
   EXPECT_EQ(call("StretchText.hideOverflow"), "0");
   EXPECT_EQ(call("StretchText.lineSpacing"), "2");
   EXPECT_EQ(call("StretchText.characterSpacing"), "3");
   // The text colour is kept as the blend colour, so it is read from there.
   EXPECT_FLOAT_EQ(text->getBlendState().color.alpha, 0.5f);
   EXPECT_EQ(call("StretchText.font"), "Fixed");
   EXPECT_EQ(call("StretchText.text"), "ab");
   text->deleteObject();
}

TEST(Z2DTextObject, ACopyTakesTextFontFieldsAndSizes)
{
   z2dTextObject* text = newTextObject("CopySource");
   z2dTextObject* copy = newTextObject("CopyTarget");
   ASSERT_NE(text, nullptr);
   ASSERT_NE(copy, nullptr);
   runScript("CopySource.font = \"Fixed\"; CopySource.fontSizes = \"12 24\"; CopySource.text = \"hello\";"
             "CopySource.textAlign = Center; CopySource.lineSpacing = 1; CopySource.characterSpacing = 2;");
   // The target has had no font, size or text of its own, so what is read below can only have come
   // from the copy.
   text->copyTo(copy);
   EXPECT_EQ(call("CopyTarget.text"), "hello");
   EXPECT_EQ(call("CopyTarget.font"), "Fixed");
   EXPECT_EQ(call("CopyTarget.fontSizes"), "12 24");
   EXPECT_EQ(call("CopyTarget.textAlign"), "Center");
   EXPECT_EQ(call("CopyTarget.lineSpacing"), "1");
   EXPECT_EQ(call("CopyTarget.characterSpacing"), "2");
   EXPECT_EQ(copy->getLineHeight(), text->getLineHeight());
   text->deleteObject();
   copy->deleteObject();
}

TEST(Z2DTextObject, SurrogatePairsCountAsTwoUnits)
{
   z2dTextObject* text = newTextObject("UnitText");
   ASSERT_NE(text, nullptr);
   // The literals are split before "b" because b is a hex digit and would otherwise be taken into
   // the \x80 escape. The expected counts are 5, 3, 4 and 4.
   const std::vector<std::string> samples = {"plain", "\xC3\xA9t\xC3\xA9", "a\xF0\x9F\x98\x80" "b",
                                             "\xF0\x90\x90\xB7\xF0\x9F\x8E\xB5"};
   // The little-endian codec writes no byte order mark, so bytes divided by two are exactly the
   // units. One count is printed per sample, in argument order, and the loop reads them in that
   // same order.
   std::istringstream counts(runPython(
      ".", "import sys\nfor t in sys.argv[1:]: print(len(t.encode('utf-16-le')) // 2)", samples));
   for (const std::string& sample : samples)
   {
      SCOPED_TRACE(sample);
      U32 expected = 0;
      // Stops when Python printed too few numbers, so a failed run is not mistaken for a length of
      // 0.
      ASSERT_TRUE(counts >> expected);
      text->setText(sample.c_str());
      EXPECT_EQ(text->getText().length(), expected);
      EXPECT_EQ(text->getCursor(), S32(expected)) << "the cursor goes to the end";
      EXPECT_EQ(call("UnitText.text"), sample) << "read back as UTF-8";
   }
   // Two units, two records: the pair's halves each have their place in the layout.
   runScript("UnitText.font = \"Fixed\"; UnitText.fontSizes = 20;");
   text->setText("a\xF0\x9F\x98\x80" "b");
   // One unit for a, two for the pair and one for b, plus the two records a layout holds beyond
   // its units.
   EXPECT_EQ(text->getLayout().size(), 4u + 2u);
   text->deleteObject();
}

namespace
{
   /// A Python that can import freetype (the system one when a version manager shadows it); ""
   /// when there is none.
   std::string pythonWithFreetype()
   {
      // The first candidate whose import exits with status 0 wins, so the python3 on the path is
      // preferred.
      for (const char* candidate : {"python3", "/usr/bin/python3"})
         if (runCommand(std::string(candidate) + " -c 'import freetype' 2>/dev/null") == 0)
            return candidate;
      return "";
   }
}

TEST(Z2DTextObject, AutoSizeWidthsFollowFreeTypeAdvances)
{
   const std::string python = pythonWithFreetype();
   if (python.empty())
      ZEMORA_MISSING_TOOL("no Python with freetype (python3-freetype)");
   z2dTextObject* text = newTextObject("DejaVuText");
   ASSERT_NE(text, nullptr);
   runScript("DejaVuText.font = \"DejaVu Sans\"; DejaVuText.fontSizes = 32; DejaVuText.lineHeight = 32;"
             "DejaVuText.aspectRatio = 1;");
   // Without a loaded font the widths below would measure nothing of DejaVu Sans.
   ASSERT_EQ(text->getFontEntries().size(), 1u);
   const std::vector<std::string> samples = {"iiii", "WAVE fly", "Tx.,;"};
   std::vector<F32> widths;
   for (const std::string& sample : samples)
   {
      text->setText(sample.c_str());
      // Auto-size has set this width from the text just given; wrapping stays off, as it would
      // freeze the width.
      widths.push_back(text->getPhysics().getSize().x);
   }
   // FreeType's advances at the engine's size: the whole cell 32 pixels high (the real-dimension
   // request), each advance rounded, no kerning.
   const char* program = R"(
import ctypes, subprocess, sys, freetype
from freetype import raw
class Request(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('width', ctypes.c_long), ('height', ctypes.c_long),
                ('hori', ctypes.c_uint), ('vert', ctypes.c_uint)]
path = subprocess.check_output(['fc-match', '-f', '%{file}', 'DejaVu Sans']).decode()
face = freetype.Face(path)
raw.FT_Request_Size.argtypes = [ctypes.c_void_p, ctypes.POINTER(Request)]
assert raw.FT_Request_Size(face._FT_Face, ctypes.byref(Request(1, 0, 32 << 6, 0, 0))) == 0
for text in sys.argv[1:]:
    total = 0
    for c in text:
        face.load_char(c, freetype.FT_LOAD_RENDER)
        total += (face.glyph.advance.x + 32) >> 6
    print(total)
)";
   // The program contains quotes and line breaks, so it has to be quoted to reach Python as one
   // argument. Its sizes are in 64ths of a pixel: 32 << 6 asks for 32 pixels, and (x + 32) >> 6
   // rounds to whole ones, so 600 becomes 632 >> 6 = 9.
   std::string command = python + " -c " + shellQuoted(program);
   for (const std::string& sample : samples)
      command += " " + shellQuoted(sample);
   std::string output;
   ASSERT_EQ(runCommand(command, &output), 0) << output;
   std::istringstream lines(output);
   std::vector<F32> advances;
   for (F32 value; lines >> value;)
      advances.push_back(value);
   ASSERT_EQ(advances.size(), samples.size()) << output;
   // Widths are in world units and advances in pixels, so each is divided by its own first sample
   // and the common scale drops out. Sample 0 is the divisor, hence the start at 1.
   for (size_t i = 1; i < samples.size(); ++i)
   {
      SCOPED_TRACE(samples[i]);
      EXPECT_NEAR(widths[i] / widths[0], advances[i] / advances[0], 1e-4);
   }
   text->deleteObject();
}

// Text drawing on the recording GL table: glyph quads, advances, the colour codes, batching per
// glyph sheet, and the state a text call leaves.

#include "dgl/fontTestSupport.h"
#include "dgl/gFont.h"
#include "dgl/recordingDrawTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
   class DglTextTest : public RecordingDrawTest
   {
   protected:
      void SetUp() override
      {
         RecordingDrawTest::SetUp();
         font.reset(makeFixedFont());
         gl->clear();
      }
      void TearDown() override
      {
         font.reset();
         RecordingDrawTest::TearDown();
      }

      /// The glyph quads drawn, in order, over every draw call.
      std::vector<GLArrayVertex> drawnVertices() const
      {
         std::vector<GLArrayVertex> out;
         for (const GLArrayDraw& draw : gl->arrayDraws())
            out.insert(out.end(), draw.vertices.begin(), draw.vertices.end());
         return out;
      }
      /// The colour of the n-th quad drawn.
      ColorI quadColor(size_t quad) const
      {
         const GLArrayVertex vertex = drawnVertices().at(quad * 4);
         return ColorI(vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]);
      }
      std::vector<std::string> stateCalls() const
      {
         std::vector<std::string> out;
         for (const GLCall& call : gl->calls())
            if (call.name == "glEnable" || call.name == "glDisable" || call.name == "glEnableClientState" ||
                call.name == "glDisableClientState")
               out.push_back(call.name + " " + call.args.at(0));
         return out;
      }

      std::unique_ptr<GFont> font;
   };

   // The fixed font: glyphs 10 x 12, x origin 1, y origin 12, x increment 11, baseline 16.
   constexpr F32 GlyphWidth = 10, GlyphHeight = 12, Baseline = 16, Increment = 11;
}

TEST_F(DglTextTest, GlyphQuadsSitOnTheBaselineAndTheAdvanceSumsIncrements)
{
   const UTF16 none[] = u"ab";
   EXPECT_EQ(dglDrawTextCount(font.get(), Point2I(7, 9), none, 0), 7);
   EXPECT_TRUE(gl->calls().empty());

   EXPECT_EQ(dglDrawText(font.get(), Point2I(100, 50), "ab"), 22);
   ASSERT_EQ(gl->arrayDraws().size(), 1u);
   const GLArrayDraw& draw = gl->arrayDraws()[0];
   EXPECT_EQ(draw.mode, unsigned(GL_QUADS));
   EXPECT_EQ(draw.boundTexture, font->getTextureHandle(0).getGLName());
   ASSERT_EQ(draw.vertices.size(), 8u);

   // 'b' starts at the pen after 'a' (11) plus its x origin (1); its top at baseline - y origin.
   const GFontCharInfo& b = font->getCharInfo('b');
   const F32 x0 = 100 + Increment + 1, y0 = 50 + Baseline - GlyphHeight;
   const F32 uLeft = F32(b.xOffset) / 256, uRight = F32(b.xOffset + b.width) / 256;
   const F32 vTop = F32(b.yOffset) / 256, vBottom = F32(b.yOffset + b.height) / 256;
   const F32 expected[4][4] = {{x0, y0 + GlyphHeight, uLeft, vBottom},
                               {x0 + GlyphWidth, y0 + GlyphHeight, uRight, vBottom},
                               {x0 + GlyphWidth, y0, uRight, vTop},
                               {x0, y0, uLeft, vTop}};
   for (int corner = 0; corner < 4; corner++)
   {
      const GLArrayVertex& vertex = draw.vertices[4 + corner];
      EXPECT_FLOAT_EQ(vertex.x, expected[corner][0]) << corner;
      EXPECT_FLOAT_EQ(vertex.y, expected[corner][1]) << corner;
      EXPECT_FLOAT_EQ(vertex.u, expected[corner][2]) << corner;
      EXPECT_FLOAT_EQ(vertex.v, expected[corner][3]) << corner;
   }
   EXPECT_EQ(quadColor(1), ColorI(255, 255, 255, 255));

   // The 20-byte records: position first, texture coordinates, then the colour bytes.
   EXPECT_EQ(gl->callsNamed("glVertexPointer").at(0).args[2], "20");
   EXPECT_EQ(gl->callsNamed("glColorPointer").at(0).args[2], "20");
   EXPECT_EQ(gl->callsNamed("glTexCoordPointer").at(0).args[2], "20");
}

TEST_F(DglTextTest, TabsAdvanceThreeSpacesAndDrawNothing)
{
   // The fixed font has no tab glyph; the space is a glyph without pixels.
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), "a\tb"), S32(Increment * 5));
   const std::vector<GLArrayVertex> vertices = drawnVertices();
   ASSERT_EQ(vertices.size(), 8u);
   EXPECT_FLOAT_EQ(vertices[7].x, Increment * 4 + 1);

   gl->clear();
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), " \t "), S32(Increment * 5));
   EXPECT_TRUE(gl->arrayDraws().empty());
}

TEST_F(DglTextTest, RotatedTextTurnsAboutTheOrigin)
{
   dglDrawText(font.get(), Point2I(100, 100), "a", nullptr, 9, 90.0f);
   const std::vector<GLArrayVertex> vertices = drawnVertices();
   ASSERT_EQ(vertices.size(), 4u);
   // Top-left corner (1, 4) relative to the origin turns a quarter to (-4, 1).
   EXPECT_NEAR(vertices[3].x, 100 - (Baseline - GlyphHeight), 1e-4);
   EXPECT_NEAR(vertices[3].y, 100 + 1, 1e-4);
}

TEST_F(DglTextTest, ColorCodesFollowTheTableTheAnchorAndTheSavedColor)
{
   const ColorI table[10] = {ColorI(10, 0, 0), ColorI(20, 0, 0), ColorI(30, 0, 0), ColorI(40, 0, 0),
                             ColorI(50, 0, 0), ColorI(60, 0, 0), ColorI(70, 0, 0), ColorI(80, 0, 0),
                             ColorI(90, 0, 0), ColorI(100, 0, 0)};
   const ColorI tint(200, 100, 50, 255), anchor(0, 0, 255, 255);
   struct Case
   {
      const char* name;
      const char* text;
      bool withTable;
      U32 maxIndex;
      std::vector<ColorI> quads; ///< the colour of each glyph drawn
      ColorI after;              ///< the modulation colour the call leaves
   } cases[] = {
      {"codes 1-7, 11, 12, 14 pick entries 0-9", "\x01" "a\x07" "b\x0b" "c\x0e" "d", true, 9,
       {table[0], table[6], table[7], table[9]}, table[9]},
      // The fixed font renders every unit, so code 8 is a glyph like any other.
      {"codes 8, 10 and 13 are not colour codes", "\x08" "a", true, 9, {tint, tint}, tint},
      {"16 saves, 17 restores the colour before 16", "\x10\x02" "a\x11" "b", true, 9, {table[1], tint}, tint},
      {"15 returns to the anchor", "\x03" "a\x0f" "b", true, 9, {table[2], anchor}, anchor},
      {"an index above the highest allowed changes nothing", "\x0e" "a\x0c" "b", true, 8, {tint, table[8]},
       table[8]},
      {"without a table codes change nothing", "\x01" "a", false, 9, {tint}, tint},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      dglSetBitmapTint(tint.toColorF());
      dglSetTextBaseColor(anchor.toColorF());
      gl->clear();
      dglDrawText(font.get(), Point2I(0, 0), c.text, c.withTable ? table : nullptr, c.maxIndex);
      ASSERT_EQ(drawnVertices().size(), c.quads.size() * 4);
      for (size_t i = 0; i < c.quads.size(); i++)
         EXPECT_EQ(quadColor(i), c.quads[i]) << "glyph " << i;
      ColorI after;
      dglGetBitmapTint(after);
      EXPECT_EQ(after, c.after);
   }
}

TEST_F(DglTextTest, OneDrawPerChangeOfGlyphSheet)
{
   // 300 glyphs fill the first sheet; the next one starts a second.
   for (UTF16 c = 0x100; c < 0x100 + 300; c++)
      font->getCharInfo(c);
   const UTF16 second = 0x100 + 300;
   ASSERT_EQ(font->getCharInfo(second).bitmapIndex, 1);
   const UTF16 first = 0x100;
   const UTF16 text[] = {first, first, second, first, second, second, first, 0};
   gl->clear();
   dglDrawTextCount(font.get(), Point2I(0, 0), text, 7);

   const U32 sheet0 = font->getTextureHandle(0).getGLName(), sheet1 = font->getTextureHandle(1).getGLName();
   ASSERT_NE(sheet0, sheet1);
   const std::vector<std::pair<unsigned, size_t>> expected = {
      {sheet0, 8}, {sheet1, 4}, {sheet0, 4}, {sheet1, 8}, {sheet0, 4}};
   std::vector<std::pair<unsigned, size_t>> draws;
   for (const GLArrayDraw& draw : gl->arrayDraws())
      draws.push_back({draw.boundTexture, draw.vertices.size()});
   EXPECT_EQ(draws, expected);
}

TEST_F(DglTextTest, TextTurnsBlendingTexturingAndArraysOffAfterward)
{
   dglDrawText(font.get(), Point2I(0, 0), "abc");
   const std::vector<std::string> state = stateCalls();
   const std::vector<std::string> tail(state.end() - 5, state.end());
   const std::vector<std::string> expected = {
      "glDisableClientState " + std::to_string(GL_VERTEX_ARRAY),
      "glDisableClientState " + std::to_string(GL_COLOR_ARRAY),
      "glDisableClientState " + std::to_string(GL_TEXTURE_COORD_ARRAY),
      "glDisable " + std::to_string(GL_BLEND),
      "glDisable " + std::to_string(GL_TEXTURE_2D)};
   EXPECT_EQ(tail, expected);
   const GLCall environment = gl->callsNamed("glTexEnvi").at(0);
   EXPECT_EQ(environment.arg(2), GL_MODULATE);
}

TEST_F(DglTextTest, NewGlyphsReachTheSheetTextureOnceBeforeTheyDraw)
{
   dglDrawText(font.get(), Point2I(0, 0), "abc");
   // Three glyphs went into the sheet since it was registered: one upload before the draw.
   const std::vector<std::string> names = gl->names();
   const auto upload = std::find(names.begin(), names.end(), "glTexSubImage2D");
   const auto draw = std::find(names.begin(), names.end(), "glDrawArrays");
   ASSERT_NE(upload, names.end());
   EXPECT_LT(upload, draw);
   EXPECT_EQ(gl->count("glTexSubImage2D"), 1u);

   gl->clear();
   dglDrawText(font.get(), Point2I(0, 0), "cab");
   EXPECT_EQ(gl->count("glTexSubImage2D"), 0u);
   gl->clear();
   dglDrawText(font.get(), Point2I(0, 0), "abcd");
   EXPECT_EQ(gl->count("glTexSubImage2D"), 1u);
}

TEST_F(DglTextTest, Utf8TextDrawsItsCharactersAndCountLimitsUnits)
{
   // "é" is two bytes and one glyph; the count limits characters, not bytes.
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), "\xc3\xa9" "a"), S32(Increment * 2));
   gl->clear();
   EXPECT_EQ(dglDrawTextN(font.get(), Point2I(0, 0), "\xc3\xa9" "ab", 2), S32(Increment * 2));
   EXPECT_EQ(drawnVertices().size(), 8u);
   EXPECT_EQ(dglDrawTextN(nullptr, Point2I(5, 0), "ab", 2), 5);
   EXPECT_EQ(dglDrawText(font.get(), Point2I(5, 0), ""), 5);
}

TEST_F(DglTextTest, AVeryLongTextDrawsInBoundedScratchMemory)
{
   // 100,000 glyphs would need 8 MB of vertex records at once; the frame allocator holds 3 MB.
   const U32 length = 100000;
   std::string text(length, 'a');
   text[length / 2] = 'b';
   const U32 waterMark = FrameAllocator::getWaterMark();
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), text.c_str()), S32(length * Increment));
   EXPECT_EQ(FrameAllocator::getWaterMark(), waterMark);

   const std::vector<GLArrayVertex> vertices = drawnVertices();
   ASSERT_EQ(vertices.size(), size_t(length) * 4);
   // Every glyph where it belongs, across the batch boundaries.
   for (U32 i = 0; i < length; i += 997)
      ASSERT_FLOAT_EQ(vertices[size_t(i) * 4 + 3].x, F32(i) * Increment + 1) << i;
   const GFontCharInfo& b = font->getCharInfo('b');
   EXPECT_FLOAT_EQ(vertices[size_t(length / 2) * 4 + 3].u, F32(b.xOffset) / 256);

   std::u16string wide(length, u'a');
   gl->clear();
   EXPECT_EQ(dglDrawTextCount(font.get(), Point2I(0, 0), wide.c_str(), length), S32(length * Increment));
   EXPECT_EQ(drawnVertices().size(), size_t(length) * 4);
}

TEST_F(DglTextTest, ThePenOfALongTextOfTheWidestAdvancesStopsAtTheLargestPosition)
{
   // 600,000 spaces of the widest advance a font may have reach past 2^31 pixels: the answer is
   // the largest position there is, never a sum wrapped around to the left.
   FixedPlatformFont* platform = new FixedPlatformFont;
   platform->xIncrement = GFont::MaxMetric;
   font.reset(makeFixedFont(platform));
   const std::string spaces(600000, ' ');
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), spaces.c_str()), S32_MAX);
   EXPECT_EQ(dglDrawText(font.get(), Point2I(0, 0), "  "), 2 * GFont::MaxMetric);
}

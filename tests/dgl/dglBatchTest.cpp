// The batcher on the recording GL table: which runs of primitives share one draw, where a run
// breaks, how clip rectangles become scissor boxes under one projection, and what another OpenGL
// caller finds when it cuts in.

#include "dgl/fontTestSupport.h"
#include "dgl/gBitmap.h"
#include "dgl/recordingDrawTest.h"
#include "gl/platformGL.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   // The tests draw through dgl, flush, and then read back from `gl` the OpenGL calls that were
   // recorded. They check the calls and their order, not pixels. A filled rectangle or a bitmap is
   // two triangles, six vertices, and a line is two, so vertex counts tell which primitives shared
   // a draw.
   class DglBatchTest : public RecordingDrawTest
   {
   protected:
      void SetUp() override
      {
         RecordingDrawTest::SetUp();
         dglSetBatching(true);
      }
      void TearDown() override
      {
         // A test may end with primitives still queued, as the one on the batching preference
         // does. They are handed over before the base class tears down.
         dglFlush();
         RecordingDrawTest::TearDown();
      }

      std::vector<std::string> args(const char* name, size_t index) const
      {
         // at() throws when there are too few such calls, so a missing call fails the test instead
         // of reading past the end.
         return gl->callsNamed(name).at(index).args;
      }
      /// The vertex counts of the array draws, in order.
      std::vector<size_t> runs() const
      {
         std::vector<size_t> sizes;
         for (const GLArrayDraw& draw : gl->arrayDraws())
            sizes.push_back(draw.vertices.size());
         return sizes;
      }
   };

   typedef std::vector<std::string> Args;
}

TEST_F(DglBatchTest, AFrameOfControlsInsideTheirClipsIsOneDrawUnderOneProjection)
{
   // Forty controls, each a fill, an outline and a line inside its own clip rectangle: the
   // rectangles change, no scissor does, and fills and outlines share their run.
   for (S32 i = 0; i < 40; ++i)
   {
      // Ten columns and four rows, 20 pixels apart and 16 wide, so no cell touches another. The
      // last one is at (180, 60).
      const RectI cell(i % 10 * 20, i / 10 * 20, 16, 16);
      dglSetClipRect(cell);
      dglFillRect(cell, ColorI(10, 20, 30, 255));
      dglDrawRect(cell, ColorI(200, 200, 200, 255));
   }
   EXPECT_EQ(gl->count("glDrawArrays"), 0u) << "nothing is drawn before something asks";
   dglFlush();
   // A fill has 6 vertices and an outline four sides of 6, so each control adds 30 and the single
   // draw holds 1200.
   EXPECT_EQ(runs(), (std::vector<size_t>{40 * (6 + 4 * 6)}));
   EXPECT_EQ(gl->count("glViewport"), 2u) << "the window's once, then the last clip rectangle's";
   EXPECT_EQ(args("glViewport", 0), (Args{"0", "0", "640", "480"}));
   // OpenGL counts y from the bottom of the window: 480 - 60 - 16 = 404 for the last cell.
   EXPECT_EQ(args("glViewport", 1), (Args{"180", "404", "16", "16"}));
   EXPECT_EQ(gl->count("glScissor"), 1u);
   // Neither this nor glBegin may occur, as either would mean that something was drawn
   // immediately.
   EXPECT_EQ(gl->count("glRecti"), 0u);
   EXPECT_EQ(gl->count("glBegin"), 0u);
   // The first fill's corners as the immediate rectangle's fan: (0,0) (16,0) (16,16), (0,0) (16,16) (0,16).
   const GLArrayDraw& draw = gl->arrayDraws().at(0);
   EXPECT_EQ(draw.mode, unsigned(GL_TRIANGLES));
   const float expected[6][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 0}, {16, 16}, {0, 16}};
   for (U32 i = 0; i < 6; ++i)
   {
      EXPECT_EQ(draw.vertices[i].x, expected[i][0]) << i;
      EXPECT_EQ(draw.vertices[i].y, expected[i][1]) << i;
      EXPECT_EQ(draw.vertices[i].color[2], 30) << i;
   }
}

TEST_F(DglBatchTest, ARunBreaksWhereTheLookChanges)
{
   TextureHandle first(nullptr, new GBitmap(8, 8, false, RGBA), KeepBitmapTexture, true);
   TextureHandle second(nullptr, new GBitmap(8, 8, false, RGBA), KeepBitmapTexture, true);
   const ColorI white(255, 255, 255, 255);
   struct Case
   {
      const char* what;
      // A plain function pointer, so the lambdas capture nothing and are handed the textures as
      // arguments.
      void (*draw)(const TextureHandle&, const TextureHandle&);
      std::vector<size_t> runs;
   };
   const Case cases[] = {
      {"two bitmaps of one texture",
       [](const TextureHandle& a, const TextureHandle&) {
          dglDrawBitmap(a, Point2I(0, 0));
          dglDrawBitmap(a, Point2I(20, 0));
       },
       {12}},
      {"another texture",
       [](const TextureHandle& a, const TextureHandle& b) {
          dglDrawBitmap(a, Point2I(0, 0));
          dglDrawBitmap(b, Point2I(20, 0));
       },
       {6, 6}},
      {"a fill between bitmaps",
       [](const TextureHandle& a, const TextureHandle&) {
          // Drawing order decides what covers what, so the second bitmap may not join the first
          // across the fill between them, although both use one texture.
          dglDrawBitmap(a, Point2I(0, 0));
          dglFillRect(RectI(0, 0, 4, 4), ColorI(255, 255, 255, 255));
          dglDrawBitmap(a, Point2I(20, 0));
       },
       {6, 6, 6}},
      {"lines between fills",
       [](const TextureHandle&, const TextureHandle&) {
          dglFillRect(RectI(0, 0, 4, 4), ColorI(255, 255, 255, 255));
          // The two lines share a run of 2 + 2 vertices. Lines are another primitive type than the
          // triangles of fills, so they break the run on both sides.
          dglDrawLine(0, 10, 20, 10, ColorI(255, 255, 255, 255));
          dglDrawLine(0, 12, 20, 12, ColorI(255, 255, 255, 255));
          dglFillRect(RectI(0, 20, 4, 4), ColorI(255, 255, 255, 255));
       },
       {6, 4, 6}},
      {"a colour-blended bitmap",
       [](const TextureHandle& a, const TextureHandle&) {
          dglDrawBitmap(a, Point2I(0, 0));
          // The texture is the same as before, but the last argument asks for a different blend,
          // which one draw cannot mix with the first.
          dglDrawBitmapStretched(a, RectI(20, 0, 8, 8), FlipNone, 0.0f, true);
       },
       {6, 6}},
   };
   for (const Case& c : cases)
   {
      // Drops the calls of the previous case, so that runs() counts this one's draws alone.
      gl->clear();
      dglSetClipRect(RectI(0, 0, 640, 480));
      c.draw(first, second);
      dglFlush();
      EXPECT_EQ(runs(), c.runs) << c.what;
   }
   (void)white;
}

TEST_F(DglBatchTest, APrimitiveCutByItsClipIsScissoredAndStartsItsOwnRun)
{
   dglSetClipRect(RectI(0, 0, 640, 480));
   dglFillRect(RectI(0, 0, 10, 10), ColorI(255, 0, 0, 255));
   // Half outside its clip rectangle: the clip is the scissor box, y counted from the bottom.
   dglSetClipRect(RectI(100, 100, 20, 10));
   // The fill spans x 90 to 130 while the clip keeps 100 to 120, so it has to be cut by the
   // scissor.
   dglFillRect(RectI(90, 100, 40, 10), ColorI(0, 255, 0, 255));
   // This fill lies wholly inside the box already in force and joins the cut one: 6 + 6 = 12
   // vertices.
   dglFillRect(RectI(105, 102, 4, 4), ColorI(0, 0, 255, 255));
   // Inside its clip but outside the scissored run's box.
   dglSetClipRect(RectI(0, 0, 640, 480));
   // The new clip does not cut this fill, but the box of the run before it would hide it, so it
   // needs a run of its own.
   dglFillRect(RectI(300, 300, 10, 10), ColorI(0, 0, 255, 255));
   dglFlush();
   EXPECT_EQ(runs(), (std::vector<size_t>{6, 12, 6}));
   const std::vector<GLCall> scissors = gl->callsNamed("glScissor");
   // One box for each run, in order. The later lines index into the list, so its size is asserted
   // first.
   ASSERT_EQ(scissors.size(), 3u);
   // The box's lower edge is 480 - 100 - 10 = 370.
   EXPECT_EQ(scissors[1].args, (Args{"100", "370", "20", "10"}));
   EXPECT_EQ(scissors[2].args, (Args{"0", "0", "640", "480"}));
}

TEST_F(DglBatchTest, AnotherCallerFindsTheQueueDrawnAndTheImmediateState)
{
   dglSetClipRect(RectI(10, 20, 100, 50));
   dglFillRect(RectI(10, 20, 5, 5), ColorI(1, 2, 3, 4));
   // The fill is still queued here. Clearing the record leaves only what the next OpenGL call sets
   // off.
   gl->clear();
   // A control's own immediate drawing.
   glBegin(GL_LINES);
   const std::vector<std::string> names = gl->names();
   ASSERT_FALSE(names.empty());
   EXPECT_EQ(names.back(), "glBegin");
   EXPECT_EQ(gl->count("glDrawArrays"), 1u) << "the queue goes first";
   // What the immediate rectangle left: blending on, texturing off, its colour, and the clip
   // rectangle's own projection and viewport; no scissor test.
   EXPECT_EQ(gl->callsNamed("glViewport").back().args, (Args{"10", "410", "100", "50"}));
   // Left and right are 10 and 10 + 100. A bottom of 50 with a top of 0 makes y grow downwards.
   EXPECT_EQ(gl->callsNamed("glOrtho").back().args, (Args{"10", "110", "50", "0", "0", "1"}));
   EXPECT_EQ(gl->callsNamed("glColor4ub").back().args, (Args{"1", "2", "3", "4"}));
   EXPECT_EQ(gl->callsNamed("glDisable").back().arg(0), GL_SCISSOR_TEST);
   // Both start at the opposite of what is expected, so the checks pass only if the calls were
   // really made.
   bool blend = false, texturing = true;
   for (const GLCall& call : gl->calls())
   {
      if (call.arg(0) == GL_BLEND && (call.name == "glEnable" || call.name == "glDisable"))
         blend = call.name == "glEnable";
      if (call.arg(0) == GL_TEXTURE_2D && (call.name == "glEnable" || call.name == "glDisable"))
         texturing = call.name == "glEnable";
   }
   EXPECT_TRUE(blend);
   EXPECT_FALSE(texturing);
   // Drawing on without a new clip rectangle stays under the caller's projection: no scissor.
   gl->clear();
   // The caller may have relied on the projection it found, so the batcher must not switch back to
   // the window-wide one until a new clip rectangle is set.
   dglFillRect(RectI(10, 20, 5, 5), ColorI(1, 2, 3, 4));
   dglFlush();
   EXPECT_EQ(gl->count("glDrawArrays"), 1u);
   EXPECT_EQ(gl->count("glScissor"), 0u);
   EXPECT_EQ(gl->count("glViewport"), 0u);
}

TEST_F(DglBatchTest, AnEmptyClipRectangleDrawsNothing)
{
   // No width, no height and a negative width all count as empty. The fill and the line would both
   // cross the clip's corner at (10, 10) if it were ignored.
   for (const RectI& clip : {RectI(10, 10, 0, 20), RectI(10, 10, 20, 0), RectI(10, 10, -5, 20)})
   {
      gl->clear();
      dglSetClipRect(clip);
      dglFillRect(RectI(0, 0, 100, 100), ColorI(255, 255, 255, 255));
      dglDrawLine(0, 0, 50, 50, ColorI(255, 255, 255, 255));
      dglFlush();
      EXPECT_EQ(gl->count("glDrawArrays"), 0u) << clip.extent.x << " x " << clip.extent.y;
   }
}

TEST_F(DglBatchTest, TheNoBatchingPreferenceTakesEffectAtTheNextFrame)
{
   Con::setBoolVariable("$pref::OpenGL::noBatching", true);
   // The flush stands for the end of a frame, where the changed preference is picked up. The same
   // step is needed below to turn batching on again.
   dglFlush();
   EXPECT_FALSE(dglIsBatching());
   gl->clear();
   dglSetClipRect(RectI(0, 0, 640, 480));
   dglFillRect(RectI(0, 0, 10, 10), ColorI(255, 255, 255, 255));
   // glRecti is how a rectangle is drawn immediately, so it is recorded without any flush.
   EXPECT_EQ(gl->count("glRecti"), 1u) << "drawn at once";
   Con::setBoolVariable("$pref::OpenGL::noBatching", false);
   dglFlush();
   EXPECT_TRUE(dglIsBatching());
   gl->clear();
   dglFillRect(RectI(0, 0, 10, 10), ColorI(255, 255, 255, 255));
   // Neither way of drawing has happened yet, so the fill is waiting in the queue.
   EXPECT_EQ(gl->count("glRecti") + gl->count("glDrawArrays"), 0u) << "queued";
}

TEST_F(DglBatchTest, OpaqueSolidRunsDrawUnblendedAndTheImmediateStateStillBlends)
{
   TextureHandle texture(nullptr, new GBitmap(8, 8, false, RGBA), KeepBitmapTexture, true);
   struct Case
   {
      const char* what;
      void (*draw)(const TextureHandle&);
      // Whether blending is on at the moment of the draw, as opposed to what is left behind after
      // the flush.
      bool blends;
      /// Immediate drawing leaves blending on after a solid primitive, off after a bitmap.
      bool leavesBlending;
   };
   const Case cases[] = {
      {"opaque fills, outlines and lines",
       [](const TextureHandle&) {
          dglFillRect(RectI(0, 0, 40, 40), ColorI(10, 20, 30, 255));
          dglDrawRect(RectI(0, 0, 40, 40), ColorI(200, 200, 200, 255));
          dglFillRect(RectI(50, 0, 40, 40), ColorI(90, 20, 30, 255));
       },
       false, true},
      {"opaque lines", [](const TextureHandle&) { dglDrawLine(0, 10, 20, 10, ColorI(1, 2, 3, 255)); }, false, true},
      {"one translucent fill among opaque ones",
       [](const TextureHandle&) {
          dglFillRect(RectI(0, 0, 40, 40), ColorI(10, 20, 30, 255));
          // An alpha of 254 is enough to need blending. Both fills still share one draw, so a
          // single translucent primitive makes the whole run blend.
          dglFillRect(RectI(50, 0, 40, 40), ColorI(10, 20, 30, 254));
       },
       true, true},
      {"a bitmap, whose texels may be translucent",
       [](const TextureHandle& t) { dglDrawBitmap(t, Point2I(0, 0)); }, true, false},
   };
   for (const Case& c : cases)
   {
      gl->clear();
      dglSetClipRect(RectI(0, 0, 640, 480));
      c.draw(texture);
      dglFlush();
      // Blending as each draw found it (the batcher may rely on what the last frame left: unknown
      // counts as on, the GUI's usual state).
      bool blend = true;
      // One entry for each draw. The comparison with a single value therefore also requires that
      // the case made exactly one.
      std::vector<bool> atDraws;
      for (const GLCall& call : gl->calls())
      {
         if (call.arg(0) == GL_BLEND && (call.name == "glEnable" || call.name == "glDisable"))
            blend = call.name == "glEnable";
         if (call.name == "glDrawArrays")
            atDraws.push_back(blend);
      }
      EXPECT_EQ(atDraws, std::vector<bool>{c.blends}) << c.what;
      // The flag has followed the calls made after the draw too. An opaque run must turn blending
      // on again once drawn, and a bitmap must turn it off.
      EXPECT_EQ(blend, c.leavesBlending) << c.what << ": the next caller finds what immediate drawing left";
   }
}

TEST_F(DglBatchTest, ATexturedRunInOneColourDrawsItAsTheCurrentColour)
{
   // Each draw as "array" (the corners' colours) or the current colour it was drawn in. A run
   // notes its colour as primitives join it: a change at its last primitive keeps the array, and
   // the first primitive after a draw starts the note afresh.
   TextureHandle texture(nullptr, new GBitmap(8, 8, false, RGBA), KeepBitmapTexture, true);
   std::unique_ptr<GFont> font(makeFixedFont());
   struct Case
   {
      const char* what;
      void (*draw)(const TextureHandle&, GFont*);
      // One entry for each draw expected, so the length also says how many runs the case makes.
      std::vector<std::string> draws;
   };
   // Static, so that the lambdas can use the table without capturing it. The code \x02 in a text
   // picks entry 1, blue. The literals are split after the code because a hex escape would take in
   // a following letter from a to f.
   static const ColorI table[2] = {ColorI(255, 0, 0, 255), ColorI(0, 0, 255, 255)};
   const Case cases[] = {
      {"bitmaps in one tint",
       [](const TextureHandle& t, GFont*) {
          dglSetBitmapTint(ColorF(1, 0, 0, 1));
          dglDrawBitmap(t, Point2I(0, 0));
          dglDrawBitmap(t, Point2I(20, 0));
       },
       {"1 0 0 1"}},
      {"the last bitmap in another tint",
       [](const TextureHandle& t, GFont*) {
          dglSetBitmapTint(ColorF(1, 0, 0, 1));
          dglDrawBitmap(t, Point2I(0, 0));
          dglDrawBitmap(t, Point2I(20, 0));
          // A change of tint does not break the run: the third bitmap joins the other two, and the
          // one draw then needs its colour array.
          dglSetBitmapTint(ColorF(0, 1, 0, 1));
          dglDrawBitmap(t, Point2I(40, 0));
       },
       {"array"}},
      {"another tint after a flush",
       [](const TextureHandle& t, GFont*) {
          dglSetBitmapTint(ColorF(1, 0, 0, 1));
          dglDrawBitmap(t, Point2I(0, 0));
          // The flush ends the red run, so the green bitmaps after it form a second run that again
          // has one colour.
          dglFlush();
          dglSetBitmapTint(ColorF(0, 1, 0, 1));
          dglDrawBitmap(t, Point2I(20, 0));
          dglDrawBitmap(t, Point2I(40, 0));
       },
       {"1 0 0 1", "0 1 0 1"}},
      {"one tint after a run of two",
       [](const TextureHandle& t, GFont*) {
          dglSetBitmapTint(ColorF(1, 0, 0, 1));
          dglDrawBitmap(t, Point2I(0, 0));
          dglSetBitmapTint(ColorF(0, 1, 0, 1));
          dglDrawBitmap(t, Point2I(20, 0));
          dglFlush();
          // The green tint is still set. This run has one colour even though the one before it had
          // two, so the mixed state must not carry over.
          dglDrawBitmap(t, Point2I(40, 0));
       },
       {"array", "0 1 0 1"}},
      {"text whose colour changes before its last glyph",
       [](const TextureHandle&, GFont* f) { dglDrawText(f, Point2I(0, 0), "ab\x02" "c", table, 1); }, {"array"}},
      {"text in a colour from its first glyph",
       [](const TextureHandle&, GFont* f) { dglDrawText(f, Point2I(0, 0), "\x02" "abc", table, 1); },
       {"0 0 1 1"}},
   };
   for (const Case& c : cases)
   {
      gl->clear();
      dglSetClipRect(RectI(0, 0, 640, 480));
      c.draw(texture, font.get());
      dglFlush();
      // The tint stays set between calls, so it is taken off before the next case draws.
      dglClearBitmapTint();
      bool colorArray = false;
      std::string current;
      std::vector<std::string> draws;
      for (const GLCall& call : gl->calls())
      {
         // The same two calls switch the other vertex arrays as well, hence the check of the
         // argument.
         if ((call.name == "glEnableClientState" || call.name == "glDisableClientState") &&
             call.arg(0) == GL_COLOR_ARRAY)
            colorArray = call.name == "glEnableClientState";
         if (call.name == "glColor4f")
            current = call.args[0] + " " + call.args[1] + " " + call.args[2] + " " + call.args[3];
         // While the colour array is on it overrides the current colour, so the current colour is
         // noted only when the array is off.
         if (call.name == "glDrawArrays")
            draws.push_back(colorArray ? "array" : current);
      }
      EXPECT_EQ(draws, c.draws) << c.what;
   }
}

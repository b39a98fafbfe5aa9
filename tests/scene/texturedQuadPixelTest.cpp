// A scene's textured quads go through the drawing library's batcher and show the same picture as
// when each is drawn at once: a scene of quads on several layers, in two textures, rotated and
// flipped, under alpha, additive and no blending, with blend colours and a debug overlay between
// them, is drawn by renderView once batched and once with `$pref::OpenGL::noBatching`, and every
// pixel of the two pictures is the same. The batched picture takes far fewer GL calls.
// ctest: PROCESSORS 2

#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/quadBatch.h"
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "support/glRecorder.h"
#include "support/glTestContext.h"
#include "support/simTestSupport.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
   constexpr int Side = 128;

   /// Shows its texture over its box as a sprite shows a frame: the whole texture, corner 0 at
   /// its (left, top).
   class TexturedBox : public z2dSceneObject
   {
   public:
      U32 texture = 0;
      z2dFrameArea area;

      void renderObject(const RectF& view, const RectF& clip) override
      {
         z2dDrawTexturedQuad(getBlendState(), texture, getWorldCorners(), area);
         z2dSceneObject::renderObject(view, clip);
      }
   };

   /// A texture with a gradient and an alpha step, so blending and coordinates both show.
   TextureHandle makeTexture(U8 blue, U32 side)
   {
      GBitmap* bitmap = new GBitmap(side, side, false, RGBA);
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = U8(x * 255 / side), p[1] = U8(y * 255 / side), p[2] = blue, p[3] = U8(x + y < side ? 255 : 100);
         }
      return TextureHandle(nullptr, bitmap, KeepBitmapTexture, true);
   }

   /// Draws the scene with the world square (-32, -32)-(32, 32) on the window, as the scene
   /// window sets up its camera, and reads the picture back.
   std::vector<uint8_t> drawScene(GLTestContext& context, z2dSceneGraph* graph)
   {
      glClearColor(0.1f, 0.2f, 0.3f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glViewport(0, 0, Side, Side);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(-32, 32, 32, -32, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      z2dDebugStats stats;
      graph->renderView(RectF(-32, -32, 64, 64), ~0u, ~0u, stats);
      EXPECT_GT(stats.actRender, 40u);
      dglFlush();
      return context.readBack(0, 0, Side, Side);
   }

   /// The calls of one frame on the recording table, which draws nothing (and turns batching off
   /// while it lives, so the wanted mode is set inside it).
   size_t glCallsOfOneFrame(z2dSceneGraph* graph, bool batching)
   {
      GLRecorder recorder;
      dglSetBatching(batching);
      z2dDebugStats stats;
      graph->renderView(RectF(-32, -32, 64, 64), ~0u, ~0u, stats);
      dglFlush();
      return recorder.calls().size();
   }
}

TEST(Z2DTexturedQuadPixels, ASceneShowsTheSamePixelsBatchedAndWithNoBatching)
{
   ZEMORA_REQUIRE_DISPLAY();
   startSimForTests();
   GLTestContext context(Side, Side);
   ASSERT_TRUE(context.ok()) << context.error();
   TextureManager::create();
   const TextureHandle first = makeTexture(40, 16), second = makeTexture(220, 32);

   z2dSceneGraph* graph = new z2dSceneGraph;
   ASSERT_TRUE(graph->registerObject());
   // Blends as the scripts name them: alpha (the default), additive, none, and a tinted alpha.
   const char* blends[] = {"", "setBlending(true, ONE, ONE); %o.setBlendColor(\"0.5 0.25 0.75 1\");",
                           "setBlending(false);", "setBlendColor(\"1 0.5 0.5 0.6\");"};
   for (int i = 0; i < 48; ++i)
   {
      TexturedBox* box = new TexturedBox;
      char name[32];
      std::snprintf(name, sizeof(name), "QuadBox%d", i);
      ASSERT_TRUE(box->registerObject(name));
      box->texture = (i % 5 == 0 ? second : first).getGLName();
      box->area.left = i % 3 == 0 ? 0.25f : 0.0f;
      box->area.top = 0.0f;
      box->area.right = 1.0f;
      box->area.bottom = i % 4 == 0 ? 0.5f : 1.0f;
      box->setSize(Point2F(F32(6 + i % 7), F32(5 + i % 4)));
      box->setPosition(Point2F(F32(i * 37 % 56 - 28), F32(i * 23 % 56 - 28)));
      box->setLayer(S32(i % 3));
      graph->addToScene(box);
      std::string script = std::string(name) + ".setRotation(" + std::to_string(i * 17 % 90) + ");" + name +
                           ".setFlip(" + (i % 2 ? "true" : "false") + ", " + (i % 3 ? "false" : "true") + ");";
      std::string blend = blends[i % 4];
      if (!blend.empty())
      {
         for (size_t at = blend.find("%o"); at != std::string::npos; at = blend.find("%o"))
            blend.replace(at, 2, name);
         script += std::string(name) + "." + blend;
      }
      // A bounding-box overlay between two quads: its own GL calls take the queue over.
      if (i == 20)
         script += std::string(name) + ".setDebugOn(1);";
      runScript(script);
   }

   Con::setBoolVariable("$pref::OpenGL::noBatching", false);
   dglFlush();
   ASSERT_TRUE(dglIsBatching());
   const std::vector<uint8_t> batched = drawScene(context, graph);

   Con::setBoolVariable("$pref::OpenGL::noBatching", true);
   dglFlush();
   ASSERT_FALSE(dglIsBatching());
   const std::vector<uint8_t> immediate = drawScene(context, graph);
   Con::setBoolVariable("$pref::OpenGL::noBatching", false);
   dglFlush();
   const size_t batchedCalls = glCallsOfOneFrame(graph, true);
   const size_t immediateCalls = glCallsOfOneFrame(graph, false);
   dglSetBatching(true);
   context.makeCurrent();

   ASSERT_EQ(batched.size(), immediate.size());
   int differing = 0, firstDifference = -1;
   for (size_t i = 0; i < batched.size(); i += 4)
      if (batched[i] != immediate[i] || batched[i + 1] != immediate[i + 1] || batched[i + 2] != immediate[i + 2])
      {
         if (firstDifference < 0)
            firstDifference = int(i / 4);
         ++differing;
      }
   EXPECT_EQ(differing, 0) << "first at x " << firstDifference % Side << ", y " << firstDifference / Side;
   // The picture is a scene, not the cleared window: most pixels differ from the clear colour.
   int covered = 0;
   for (size_t i = 0; i < batched.size(); i += 4)
      covered += batched[i] != 26 || batched[i + 1] != 51 || batched[i + 2] != 77;
   EXPECT_GT(covered, Side * Side / 3);
   EXPECT_LT(batchedCalls * 3, immediateCalls) << batchedCalls << " batched, " << immediateCalls << " immediate";
   graph->deleteObject();
}

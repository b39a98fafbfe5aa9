// What the sprite kinds ask of OpenGL, read back from the recording table: the quad a static
// sprite draws over its clip points (and its flipped twin), the chunks of a 600 x 300 chunked
// image and its repeats, the scroller's texture coordinates and wrap modes, and the shape
// vector's polygon and outline.
// ctest: PROCESSORS 2

#include "scene/imagemaps/imageMapTestDevice.h"
#include "scene/kinds/spriteAssetFixture.h"
#include "scene/kinds/chunkedSprite.h"
#include "scene/kinds/scroller.h"
#include "scene/kinds/shapeVector.h"
#include "scene/kinds/staticSprite.h"
#include "gl/glFunctionTable.h"
#include "gl/platformGL.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
   class SpriteDrawingTest : public SpriteAssetTest
   {
   protected:
      void TearDown() override
      {
         runScript("if (isObject(SpriteTestObjects)) SpriteTestObjects.delete();"
                   "if (isObject(SpriteTestScene)) SpriteTestScene.delete();");
         SpriteAssetTest::TearDown();
      }

      void SetUp() override
      {
         SpriteAssetTest::SetUp();
         if (IsSkipped())
            return;
         Video::installDevice(new ImageMapTestDevice);
         ASSERT_TRUE(Video::setDevice("ImageMapTestDevice", 640, 480, 32, false));
         runScript("new SimGroup(SpriteTestObjects); new z2dSceneGraph(SpriteTestScene);");
      }

      /// Creates an object of the class with the fields given, in the default scene.
      template <typename T> T* make(const std::string& className, const std::string& fields)
      {
         runScript("$made = new " + className + "() { scenegraph = SpriteTestScene; " + fields +
                   " }; SpriteTestObjects.add($made);");
         return dynamic_cast<T*>(scriptObject("$made"));
      }

      /// The (texture coordinate, vertex) pairs of the immediate-mode drawing recorded, in order.
      struct TexturedVertex
      {
         float u, v, x, y;
      };
      std::vector<TexturedVertex> texturedVertices() const
      {
         std::vector<TexturedVertex> out;
         float u = 0, v = 0;
         for (const GLCall& call : gl->calls())
         {
            if (call.name == "glTexCoord2f")
            {
               u = std::stof(call.args[0]);
               v = std::stof(call.args[1]);
            }
            else if (call.name == "glVertex2f")
               out.push_back({u, v, std::stof(call.args[0]), std::stof(call.args[1])});
         }
         return out;
      }

      std::vector<std::string> wrapModes() const
      {
         std::vector<std::string> out;
         for (const GLCall& call : gl->callsNamed("glTexParameteri"))
            if (call.arg(1) == GL_TEXTURE_WRAP_S || call.arg(1) == GL_TEXTURE_WRAP_T)
               out.push_back(std::string(call.arg(1) == GL_TEXTURE_WRAP_S ? "S=" : "T=") +
                             (call.arg(2) == GL_REPEAT ? "repeat" : "clamp"));
         return out;
      }
   };
}

TEST_F(SpriteDrawingTest, StaticSpriteDrawsItsFrameOverTheClipPointsAndAFlipSwapsThePoints)
{
   runScript("datablock z2dImageMapDatablock(Strip4Map) { imageName = \"strip4.png\"; imageMode = CELL; "
             "cellWidth = 16; cellHeight = 16; filterPad = false; };");
   z2dStaticSprite* sprite = make<z2dStaticSprite>("z2dStaticSprite", "Position = \"5 0\"; Size = \"20 10\";");
   z2dStaticSprite* flipped = make<z2dStaticSprite>("z2dStaticSprite", "Position = \"5 0\"; Size = \"20 10\"; FlipX = true;");
   ASSERT_TRUE(sprite && flipped);
   ASSERT_TRUE(sprite->setImageMap("Strip4Map", 2));
   ASSERT_TRUE(flipped->setImageMap("Strip4Map", 2));
   const z2dFrameArea area = sprite->getValidImageMap()->getFrameArea(2);

   for (z2dStaticSprite* drawn : {sprite, flipped})
   {
      gl->clear();
      drawn->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
      const std::vector<TexturedVertex> quad = texturedVertices();
      ASSERT_EQ(quad.size(), 4u);
      ASSERT_EQ(gl->count("glBegin"), 1u);
      EXPECT_EQ(gl->callsNamed("glBegin")[0].arg(0), GL_QUADS);
      const float u[4] = {area.left, area.right, area.right, area.left};
      const float v[4] = {area.top, area.top, area.bottom, area.bottom};
      // Unflipped, the clip points run (-5,-5), (15,-5), (15,5), (-5,5); flipped in x, the left and
      // right swap while the texture coordinates stay.
      const bool mirrored = drawn == flipped;
      const float x[4] = {mirrored ? 15.f : -5.f, mirrored ? -5.f : 15.f, mirrored ? -5.f : 15.f, mirrored ? 15.f : -5.f};
      const float y[4] = {-5, -5, 5, 5};
      for (int i = 0; i < 4; ++i)
      {
         EXPECT_FLOAT_EQ(quad[i].u, u[i]) << i;
         EXPECT_FLOAT_EQ(quad[i].v, v[i]) << i;
         EXPECT_FLOAT_EQ(quad[i].x, x[i]) << i;
         EXPECT_FLOAT_EQ(quad[i].y, y[i]) << i;
      }
      EXPECT_EQ(gl->callsNamed("glBindTexture").back().arg(1),
                static_cast<long long>(sprite->getValidImageMap()->getFrameTexture(2)->texGLName));
   }

   // Without an image map nothing at all is drawn.
   z2dStaticSprite* empty = make<z2dStaticSprite>("z2dStaticSprite", "");
   gl->clear();
   empty->setDebugOn(0xFF);
   empty->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
   EXPECT_TRUE(gl->calls().empty());
}

TEST_F(SpriteDrawingTest, ChunkedImageIsCutInto256TexelChunksAndRepeated)
{
   runScript("datablock z2dChunkedImageDatablock(BigImage) { imageName = \"big600x300.png\"; };");
   z2dChunkedSprite* sprite = make<z2dChunkedSprite>("z2dChunkedSprite", "Position = \"0 0\"; Size = \"600 300\";");
   ASSERT_TRUE(sprite);
   ASSERT_TRUE(sprite->setChunkedImage("BigImage"));
   const ChunkedTextureHandle& chunks = sprite->getChunkedImage()->getChunkedTexture();
   ASSERT_EQ(chunks.getTextureCountWidth(), 3u);
   ASSERT_EQ(chunks.getTextureCountHeight(), 2u);

   gl->clear();
   sprite->renderObject(RectF(-1000, -1000, 2000, 2000), RectF(-1000, -1000, 2000, 2000));
   std::vector<TexturedVertex> drawn = texturedVertices();
   ASSERT_EQ(drawn.size(), 6u * 4u);
   // Chunk (2, 1), the last column and row: 88 x 44 texels of the quad, 88/128 x 44/64 of its
   // texture. One texel is one world unit here, the quad starting at (-300, -150).
   const TexturedVertex* last = &drawn[5 * 4];
   EXPECT_FLOAT_EQ(last[0].x, -300 + 512);
   EXPECT_FLOAT_EQ(last[0].y, -150 + 256);
   EXPECT_FLOAT_EQ(last[2].x, -300 + 600);
   EXPECT_FLOAT_EQ(last[2].y, -150 + 300);
   EXPECT_FLOAT_EQ(last[2].u, 88.0f / 128.0f);
   EXPECT_FLOAT_EQ(last[2].v, 44.0f / 64.0f);
   // Chunk (0, 0): a full chunk with its whole texture.
   EXPECT_FLOAT_EQ(drawn[2].x, -300 + 256);
   EXPECT_FLOAT_EQ(drawn[2].u, 1.0f);
   EXPECT_FLOAT_EQ(drawn[2].v, 1.0f);

   // Repeat 2 x 1: the picture twice side by side, each over half the width.
   sprite->setRepeat(2, 1);
   gl->clear();
   sprite->renderObject(RectF(-1000, -1000, 2000, 2000), RectF(-1000, -1000, 2000, 2000));
   drawn = texturedVertices();
   ASSERT_EQ(drawn.size(), 2u * 6u * 4u);
   EXPECT_FLOAT_EQ(drawn[0].x, -300);
   EXPECT_FLOAT_EQ(drawn[5 * 4 + 2].x, 0);
   EXPECT_FLOAT_EQ(drawn[6 * 4].x, 0);
   EXPECT_FLOAT_EQ(drawn[11 * 4 + 2].x, 300);
   EXPECT_FLOAT_EQ(drawn[11 * 4 + 2].y, 150);
}

TEST_F(SpriteDrawingTest, ChunkedSpriteRepeatsAndRefusals)
{
   runScript("datablock z2dChunkedImageDatablock(BigImage) { imageName = \"big600x300.png\"; };");
   z2dChunkedSprite* sprite = make<z2dChunkedSprite>("z2dChunkedSprite", "Size = \"60 30\";");
   ASSERT_TRUE(sprite);
   const std::string id = sprite->getIdString();
   struct RepeatCase
   {
      const char* arguments;
      U32 x, y;
      const char* warning;
   };
   const RepeatCase cases[] = {
      {"\"3 2\"", 3, 2, ""},
      {"\"0 3\"", 1, 3, "Repeats cannot be less than one!"},
      {"-2, 2", 1, 2, "Repeats cannot be less than one!"},
      {"\"1 2 3\"", 1, 2, "Invalid number of parameters!"},
      {"\"4\"", 1, 2, "Invalid number of parameters!"},
      {"\"4 4\", 5", 1, 2, "Invalid number of parameters!"},
      {"5000000000, 7", 1024, 7, "Repeats cannot be more than 1024!"},
   };
   for (const RepeatCase& test : cases)
   {
      ConsoleCapture capture;
      runScript(id + ".setRepeat(" + test.arguments + ");");
      EXPECT_EQ(sprite->getRepeatX(), test.x) << test.arguments;
      EXPECT_EQ(sprite->getRepeatY(), test.y) << test.arguments;
      if (*test.warning)
      {
         EXPECT_TRUE(printed(capture, test.warning)) << test.arguments;
      }
      else
      {
         EXPECT_TRUE(capture.lines().empty()) << test.arguments;
      }
   }

   ConsoleCapture capture;
   runScript("datablock z2dChunkedImageDatablock(MissingImage) { imageName = \"nothing-here.png\"; };");
   EXPECT_TRUE(printed(capture, "z2dChunkedImageDatablock::calculateChunkedImage() - Failed to load Chunked-Image!"));
   EXPECT_EQ(runScript("return " + id + ".setChunkedImage(\"MissingImage\");"), "0");
   EXPECT_TRUE(printed(capture, "z2dChunkedSprite::setChunkedImage() - z2dChunkedImageDatablock Datablock is invalid! (UNKNOWN!)"));

   // A sprite with no image draws nothing at all, not even the debug box.
   gl->clear();
   sprite->setDebugOn(0xFF);
   sprite->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
   EXPECT_TRUE(gl->calls().empty());

   // A deleted datablock leaves the sprite empty, not dangling.
   ASSERT_TRUE(sprite->setChunkedImage("BigImage"));
   runScript("BigImage.delete();");
   EXPECT_EQ(sprite->getChunkedImage(), nullptr);
   gl->clear();
   sprite->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
   EXPECT_TRUE(gl->calls().empty());
}

TEST_F(SpriteDrawingTest, ScrollerWrapsOnlyWhileItRepeatsOrMoves)
{
   runScript("datablock z2dImageMapDatablock(CheckerMap) { imageName = \"checker64.png\"; imageMode = FULL; };");
   z2dScroller* scroller = make<z2dScroller>("z2dScroller", "Size = \"100 50\"; imageMap = \"CheckerMap\";");
   ASSERT_TRUE(scroller && scroller->getValidImageMap());
   const RectF view(-100, -100, 200, 200);
   struct WrapCase
   {
      F32 repeatX, repeatY, scrollX, scrollY, offsetX;
      std::vector<std::string> modes; // for the draw, then back to clamping
   };
   const WrapCase cases[] = {
      {1, 1, 0, 0, 0, {"S=clamp", "T=clamp", "S=clamp", "T=clamp"}},
      {2, 1, 0, 0, 0, {"S=repeat", "T=clamp", "S=clamp", "T=clamp"}},
      {1, 1, 0, 3, 0, {"S=clamp", "T=repeat", "S=clamp", "T=clamp"}},
      {1, 1, 0, 0, 0.5f, {"S=repeat", "T=clamp", "S=clamp", "T=clamp"}},
   };
   for (const WrapCase& test : cases)
   {
      scroller->setRepeat(test.repeatX, test.repeatY);
      scroller->setScroll(test.scrollX, test.scrollY);
      scroller->setScrollPosition(test.offsetX, 0);
      gl->clear();
      scroller->renderObject(view, view);
      EXPECT_EQ(wrapModes(), test.modes) << test.repeatX << " " << test.scrollY << " " << test.offsetX;
      const std::vector<TexturedVertex> quad = texturedVertices();
      ASSERT_EQ(quad.size(), 4u);
      const z2dFrameArea area = scroller->getValidImageMap()->getFrameArea(0);
      EXPECT_FLOAT_EQ(quad[0].u, area.left + test.offsetX);
      EXPECT_FLOAT_EQ(quad[2].u, test.offsetX + area.right * test.repeatX);
      EXPECT_FLOAT_EQ(quad[2].v, area.bottom * test.repeatY);
   }
}

TEST_F(SpriteDrawingTest, ShapeVectorFillsThenOutlinesItsLocalPolygon)
{
   z2dShapeVector* shape = make<z2dShapeVector>("z2dShapeVector", "Position = \"10 20\"; Size = \"4 2\"; Rotation = 90;");
   ASSERT_TRUE(shape);
   gl->clear();
   shape->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
   EXPECT_TRUE(gl->calls().empty()) << "no polygon, nothing drawn";

   ASSERT_TRUE(shape->setPolyPrimitive(4));
   shape->setFillMode(true);
   ASSERT_TRUE(shape->setFillColourString("1 0 0 0.5"));
   gl->clear();
   shape->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
   // The polygon is turned and moved on the way out (no matrix of its own, so that its vertices
   // can join the queue of the layer): filled, then outlined.
   std::vector<std::string> order;
   for (const std::string& name : gl->names())
      if (name == "glPushMatrix" || name == "glTranslatef" || name == "glRotatef" || name == "glBegin" ||
          name == "glPopMatrix")
         order.push_back(name);
   EXPECT_EQ(order, (std::vector<std::string>{"glBegin", "glBegin"}));
   ASSERT_EQ(gl->count("glBegin"), 2u);
   EXPECT_EQ(gl->callsNamed("glBegin")[0].arg(0), GL_POLYGON);
   EXPECT_EQ(gl->callsNamed("glBegin")[1].arg(0), GL_LINES);
   const std::vector<GLCall> vertices = gl->callsNamed("glVertex2f");
   ASSERT_EQ(vertices.size(), 4u + 8u);
   // The square scaled by the half size (2, 1), turned a quarter and moved to (10, 20): local
   // (x, y) lands on (10 - y, 20 + x). The outline closes back on vertex 0.
   EXPECT_EQ(vertices[0].args, (std::vector<std::string>{"11", "18"}));
   EXPECT_EQ(vertices[2].args, (std::vector<std::string>{"9", "22"}));
   EXPECT_EQ(vertices[10].args, (std::vector<std::string>{"9", "18"}));
   EXPECT_EQ(vertices[11].args, (std::vector<std::string>{"11", "18"}));
   EXPECT_EQ(gl->callsNamed("glColor4f").back().args, (std::vector<std::string>{"1", "1", "1", "1"}));
}

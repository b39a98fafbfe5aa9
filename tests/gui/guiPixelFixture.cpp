/*
 * Builds the GL context, texture manager, host and script profile that the pixel tests draw with,
 * and compares recorded drawing with real pixels. paintAndCheck runs a painter twice: the first
 * run yields the list of primitives, the second leaves pixels that are read back and compared with
 * that list. Fill points that a later outline or line may have painted over are left out through
 * coveredLater. Setup creates the context before the textures, and teardown releases them in the
 * opposite order.
 */
#include "guiPixelFixture.h"

#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "platform/platformWindow.h"
#include "support/drawRecorder.h"
#include "support/glTestContext.h"
#include "support/simTestSupport.h"

#include <algorithm>
#include <cstdlib>

void GuiPixelTest::SetUp()
{
   DisplayTest::SetUp();
   // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
   // tested again here before going on.
   if (IsSkipped() || HasFatalFailure())
      return;
   startSimForTests();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   mGL.reset(new GLTestContext(kWidth, kHeight));
   ASSERT_TRUE(mGL->ok()) << mGL->error();
   Platform::setWindowSize(kWidth, kHeight);
   mTextures.reset(new TestTextureManager);
   host.reset(new FakeGuiHost);
   host->windowSize.set(kWidth, kHeight);
   runScript("new GuiControlProfile(PixelProfile) { fillColor = \"200 40 40 255\"; borderColor = \"40 200 40 255\";"
             " borderColorNA = \"40 40 200 255\"; bevelColorHL = \"220 220 40 255\";"
             " bevelColorLL = \"40 220 220 255\"; };");
   profile = dynamic_cast<GuiControlProfile*>(scriptObject("PixelProfile"));
   ASSERT_NE(profile, nullptr);
   clear();
}

void GuiPixelTest::TearDown()
{
   // Empty unless enterGameTree ran, so other tests leave the directories alone.
   if (!mPreviousDirectory.empty())
   {
      Platform::setCurrentDirectory(mPreviousDirectory.c_str());
      Platform::setMainScriptDir(mPreviousMainDirectory.c_str());
   }
   // The profile may hold a texture handle, so it goes while the texture manager and context still
   // exist.
   runScript("if (isObject(PixelProfile)) PixelProfile.delete();");
   host.reset();
   mTextures.reset();
   mGL.reset();
   Platform::setWindowSize(0, 0);
}

void GuiPixelTest::clear()
{
   glDrawBuffer(GL_BACK);
   // glClear respects the scissor box, so a clip left by a painter would keep old pixels outside
   // it.
   glDisable(GL_SCISSOR_TEST);
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   dglSetClipRect(RectI(0, 0, kWidth, kHeight));
}

std::vector<U8> GuiPixelTest::readBack()
{
   return mGL->readBack(0, 0, kWidth, kHeight);
}

ColorI GuiPixelTest::pixelAt(const std::vector<U8>& pixels, int x, int y)
{
   // Four bytes a pixel, rows from the top: (12, 9) starts at (9 * 160 + 12) * 4 = 5808. The
   // coordinates must lie inside the window; nothing checks them.
   const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
   return ColorI(p[0], p[1], p[2], 255);
}

int GuiPixelTest::paintAndCheck(const std::function<void()>& paint, const char* what)
{
   std::vector<DrawOp> ops;
   {
      GLRecorder recorder;
      paint();
      ops = decodeDrawing(recorder);
   }
   clear();
   paint();
   const std::vector<U8> pixels = readBack();
   int checked = 0;
   for (const DrawOp& op : ops)
   {
      std::vector<Point2I> inside;
      if (op.kind == DrawOp::Line)
      {
         // Unit steps, so only horizontal, vertical and 45 degree lines are followed. From (12, 9)
         // to (72, 9) gives dx 1, dy 0 and 60 steps, hence 59 points.
         const int dx = (op.b.x > op.a.x) - (op.b.x < op.a.x), dy = (op.b.y > op.a.y) - (op.b.y < op.a.y);
         const int steps = std::max(std::abs(op.b.x - op.a.x), std::abs(op.b.y - op.a.y));
         for (int i = 1; i < steps; ++i)
            inside.emplace_back(op.a.x + i * dx, op.a.y + i * dy);
      }
      else if (op.kind == DrawOp::Outline)
      {
         for (int x = op.a.x + 1; x < op.b.x; ++x)
            inside.emplace_back(x, op.a.y), inside.emplace_back(x, op.b.y);
         for (int y = op.a.y + 1; y < op.b.y; ++y)
            inside.emplace_back(op.a.x, y), inside.emplace_back(op.b.x, y);
      }
      else if (op.kind == DrawOp::Fill)
      {
         // b is one past the last pixel here, unlike an outline's b, and the outermost ring is
         // skipped: (0, 0) to (10, 10) checks 1 to 8 each way.
         for (int y = op.a.y + 1; y < op.b.y - 1; ++y)
            for (int x = op.a.x + 1; x < op.b.x - 1; ++x)
               inside.emplace_back(x, y);
      }
      for (const Point2I& point : inside)
      {
         // A later primitive may cover an earlier fill; lines of these tables never cross.
         if (op.kind == DrawOp::Fill && coveredLater(ops, op, point))
            continue;
         EXPECT_EQ(pixelAt(pixels, point.x, point.y), ColorI(op.color.red, op.color.green, op.color.blue, 255))
            << what << ": " << op << " at " << point.x << ", " << point.y;
         ++checked;
      }
   }
   return checked;
}

bool GuiPixelTest::coveredLater(const std::vector<DrawOp>& ops, const DrawOp& fill, const Point2I& point)
{
   bool after = false;
   for (const DrawOp& op : ops)
   {
      // Found by address, so fill must be an element of ops, not a copy.
      if (&op == &fill)
      {
         after = true;
         continue;
      }
      if (!after)
         continue;
      if (op.kind == DrawOp::Outline &&
          (point.x == op.a.x || point.x == op.b.x || point.y == op.a.y || point.y == op.b.y))
         return true;
      if (op.kind == DrawOp::Line && std::min(op.a.x, op.b.x) <= point.x && point.x <= std::max(op.a.x, op.b.x) &&
          std::min(op.a.y, op.b.y) <= point.y && point.y <= std::max(op.a.y, op.b.y))
         return true;
   }
   return false;
}

void GuiPixelTest::enterGameTree()
{
   if (!ResourceManager::isCreated())
      ResourceManager::create();
   registerBitmapResourceLoaders();
   // Saved on the first call only; a second would store the tree itself as the place to return to.
   if (mPreviousDirectory.empty())
   {
      mPreviousDirectory = Platform::getCurrentDirectory();
      mPreviousMainDirectory = Platform::getMainScriptDir();
   }
   Platform::setCurrentDirectory(tree.path().c_str());
   Platform::setMainScriptDir(tree.path().c_str());
   ResourceManager::addPath(tree.path().c_str());
}

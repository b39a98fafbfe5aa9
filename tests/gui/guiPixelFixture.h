#pragma once
// The footing of the GUI's pixel tests: a small window with a real GL context from Mesa under the
// virtual X server, the texture manager, the fake GUI host at the window's size and a profile of
// distinct colours; helpers clear the back buffer, read it back top row first, and check that what
// a painter draws lands on screen.

#include "core/color.h"
#include "gui/core/guiControlProfile.h"
#include "math/mPoint2.h"
#include "gl/platformGL.h"
#include "support/fakeGuiHost.h"
#include "support/glTestContext.h"
#include "support/tempDirectory.h"
#include "support/textureTestSupport.h"
#include "support/xvfbDisplay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DrawOp;

class GuiPixelTest : public DisplayTest
{
protected:
   static constexpr int kWidth = 160;
   static constexpr int kHeight = 120;

   void SetUp() override;
   void TearDown() override;

   /// Clears the back buffer to black and the clip to the whole window.
   void clear();

   /// The back buffer, top row first, RGBA.
   std::vector<U8> readBack();

   static ColorI pixelAt(const std::vector<U8>& pixels, int x, int y);

   /// Paints once on the recording table to learn the primitives, once for real; then checks that
   /// every line's pixels (its two end pixels left out), every outline's sides (corners left out)
   /// and every fill's inside carry their colour. Answers how many pixels were checked.
   int paintAndCheck(const std::function<void()>& paint, const char* what);

   /// Makes `tree` the game's tree: the current directory, searched by the resource manager, so
   /// the pictures and videos written there beforehand load by their names. Undone in TearDown.
   void enterGameTree();

   TempDirectory tree;

   std::unique_ptr<GLTestContext> mGL;
   std::unique_ptr<TestTextureManager> mTextures;
   std::unique_ptr<FakeGuiHost> host;
   GuiControlProfile* profile = nullptr;

private:
   std::string mPreviousDirectory, mPreviousMainDirectory;
   static bool coveredLater(const std::vector<DrawOp>& ops, const DrawOp& fill, const Point2I& point);
};

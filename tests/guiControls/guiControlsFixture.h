#pragma once
// The footing of the control tests: a game tree in a temporary folder, a running texture manager
// on the recording GL table, a default profile with a real font, and helpers that make input
// records and image files.

#include "dgl/gBitmap.h"
#include "gui/core/guiControl.h"
#include "support/drawRecorder.h"
#include "support/gameTreeSupport.h"
#include "support/fakeGuiHost.h"
#include "support/glRecorder.h"
#include "support/glTestContext.h"
#include "support/textureTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class GuiControlsTest : public GameTreeTest
{
protected:
   void SetUp() override;
   void TearDown() override;

   template <typename T = GuiControl>
   static T* control(const std::string& expression)
   {
      return dynamic_cast<T*>(scriptObject(expression));
   }

   /// A key event with an engine key code and modifier bits.
   static GuiEvent key(U8 keyCode, U8 modifier = 0);
   /// A mouse event at a canvas point.
   static GuiEvent mouse(S32 x = 0, S32 y = 0, U8 clicks = 1, U8 modifier = 0);

   /// Writes a PNG of one colour under the game tree and makes it findable.
   void writeImage(const std::string& name, U32 width, U32 height, const ColorI& color);
   /// Writes a PNG the caller filled.
   void writeImage(const std::string& name, const GBitmap& bitmap);

   /// Runs one disabled test of this program in a child process with extra environment settings
   /// ("NAME='value' ..."); its exit status, with what it printed in output. Used where a library
   /// reads its configuration once per process (OpenAL Soft's output).
   static int runDisabledTestInChild(const std::string& test, const std::string& environment, std::string& output);
   /// A value sox's "stat" reports for a stretch of a sound file ("RMS     amplitude", "Rough
   /// frequency"); -1 when sox reports none. A negative length reads to the end. Effects given
   /// (such as "silence 1 0.01 1%", which drops the silence before the first sound) run first.
   static double soxStat(const std::string& file, const std::string& label, double start = 0, double length = -1,
                         const std::string& effects = "");
   /// The OpenAL Soft configuration that writes what plays into a wave file (mono, 16 bits).
   std::string waveOutputConfig(const std::string& waveFile, U32 frequency);

   std::unique_ptr<TestTextureManager> textures;
   std::unique_ptr<GLRecorder> gl;
   std::unique_ptr<FakeGuiHost> host;
};

/// The footing of the controls' pixel tests: a real GL context from Mesa of the given size under
/// the virtual X server takes the recording table's place, with the window's size to match. Any
/// canvas a test made goes before the GUI does, and the context after it: textures go while their
/// context is still current.
class GuiControlsPixelTest : public GuiControlsTest
{
protected:
   GuiControlsPixelTest(int width, int height) : pixelWidth(width), pixelHeight(height) {}
   void SetUp() override;
   void TearDown() override;

   const int pixelWidth, pixelHeight;
   std::unique_ptr<GLTestContext> context;
};

/// "r g b" of a colour, for messages.
std::string describeColor(const ColorI& color);

/// What the recorded GL calls drew, in order: textured pieces, rectangle outlines and filled
/// rectangles with their colours (lines and clip rectangles left out).
std::vector<DrawOp> drawnShapes(const GLRecorder& recorder);
/// Only the primitives of one kind.
std::vector<DrawOp> drawnShapes(const GLRecorder& recorder, DrawOp::Kind kind);
/// The GL names of the textures bound while drawing, in order.
std::vector<U32> boundTextures(const GLRecorder& recorder);

/// A bitmap of one colour (RGBA).
GBitmap* solidBitmap(U32 width, U32 height, const ColorI& color);

/// A profile bitmap array: bands of pieces (each piece one colour, pieceWidth x pieceHeight),
/// cut apart by black separator rows and columns, with the separator colour at (0, 0).
GBitmap* bitmapArrayImage(const std::vector<std::vector<ColorI>>& bands, U32 pieceWidth, U32 pieceHeight);

#pragma once
// The footing of drawing tests on the recording GL table: a console, a frame allocator, a texture
// manager, a 640 x 480 window, white drawing colours, and a recorder that sees every GL call.

#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "platform/platformWindow.h"
#include "gl/glFunctionTable.h"
#include "support/consoleTestSupport.h"
#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <memory>

class RecordingDrawTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startConsoleForTests();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init(FrameAllocator::DefaultSize);
      gl.reset(new GLRecorder);
      if (!TextureManager::isCreated())
         TextureManager::create();
      Platform::setWindowSize(640, 480);
      resetDrawingColors();
   }
   void TearDown() override
   {
      TextureManager::preDestroy();
      TextureManager::destroy();
      gl.reset();
      resetDrawingColors();
   }

   static void resetDrawingColors()
   {
      dglClearBitmapTint();
      dglSetTextBaseColor(ColorF(1, 1, 1, 1));
   }

   std::unique_ptr<GLRecorder> gl;
};

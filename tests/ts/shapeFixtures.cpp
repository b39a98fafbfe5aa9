/*
 * Turns fixture names into shapes and prepares the engine state that shapes are loaded into. A
 * name is looked up in the fixture directory and read as raw bytes, which a memory stream hands to
 * the shape reader, so a test can also damage the bytes in between. The fixture class swaps in a
 * bare extension state and a recording GL table for each test, then restores the saved state.
 */
#include "shapeFixtures.h"

#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "platform/platformWindow.h"
#include "support/pythonSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

const std::string& shapeFixtureDirectory()
{
#ifdef ZEMORA_SHAPE_FIXTURE_DIR
   // Written once at build time (tests/CMakeLists.txt): every test runs as a process of its own,
   // and writing them again for each one cost a Python start and fifty files per test.
   static const std::string built = ZEMORA_SHAPE_FIXTURE_DIR;
   return built;
#endif
   // Created on the first call and never deleted, so the fixtures stay usable until the process
   // ends.
   static TempDirectory* directory = nullptr;
   if (!directory)
   {
      directory = new TempDirectory;
      // Starts as a failure, so a run that never sets it is reported.
      int exitCode = -1;
      runPython(directory->path().string(),
                "import sys; sys.path.insert(0, sys.argv[1]); import dtsWriter; dtsWriter.main([sys.argv[2]])",
                {ZEMORA_TEST_SOURCE_DIR "/ts", directory->path().string()}, &exitCode);
      EXPECT_EQ(exitCode, 0) << "dtsWriter.py failed";
   }
   static const std::string path = directory->path().string();
   return path;
}

std::string shapeFixtureBytes(const std::string& name)
{
   return TempDirectory::readFile(shapeFixtureDirectory() + "/" + name);
}

std::unique_ptr<TSShape> readShapeBytes(const std::string& bytes)
{
   // The stream works on a mutable buffer, so it gets a private copy that outlives it.
   std::string copy = bytes;
   MemStream stream(U32(copy.size()), copy.data(), true, false);
   return std::unique_ptr<TSShape>(static_cast<TSShape*>(TSShape::readShape(stream)));
}

std::unique_ptr<TSShape> readShapeFixture(const std::string& name)
{
   const std::string bytes = shapeFixtureBytes(name);
   // Tells a missing fixture apart from one the reader refuses, since both end as null.
   EXPECT_FALSE(bytes.empty()) << name;
   return readShapeBytes(bytes);
}

void ShapeTreeTest::SetUp()
{
   GameTreeTest::SetUp();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   registerBitmapResourceLoaders();
   registerShapeResourceLoader();
   // Saved before the reset below, for TearDown to put back.
   mSavedState = OpenGL::gExtensionState;
   OpenGL::gExtensionState = OpenGL::ExtensionState{};
   OpenGL::gExtensionState.maxTextureUnits = 1;
   TextureManager::create();
   gl.reset(new GLRecorder);
   ResourceManager::addPath(dir.path().c_str());
}

void ShapeTreeTest::TearDown()
{
   gl.reset();
   TextureManager::preDestroy();
   TextureManager::destroy();
   OpenGL::gExtensionState = mSavedState;
   Platform::setWindowSize(0, 0);
   GameTreeTest::TearDown();
}

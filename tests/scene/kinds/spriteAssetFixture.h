#pragma once
// A game tree holding the sprite test images (spriteSheets.py, drawn once per program by Pillow),
// with the texture manager up and the recording GL table bound, so image maps compile without a
// display. Datablocks the tests declare are deleted afterwards.

#include "scene/baseDatablock.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "platform/platformVideo.h"
#include "sim/simSet.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class SpriteAssetTest : public GameTreeTest
{
protected:
   static void SetUpTestSuite()
   {
      if (pythonWithPillow().empty() || sSheets)
         return;
      auto sheets = std::make_unique<TempDirectory>();
      std::string output;
      const int status = runCommand(pythonWithPillow() + " " +
                                       shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/kinds/spriteSheets.py") + " " +
                                       shellQuoted(sheets->path().string()),
                                    &output);
      if (status == 0)
         sSheets = sheets.release();
      else
         std::fprintf(stderr, "%s\n", output.c_str());
   }

   void SetUp() override
   {
      GameTreeTest::SetUp();
      if (pythonWithPillow().empty())
         ZEMORA_MISSING_TOOL("no Python with Pillow");
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      registerBitmapResourceLoaders();
      TextureManager::create();
      gl.reset(new GLRecorder);
      ASSERT_TRUE(sSheets) << "the sheets could not be drawn";
      std::filesystem::copy(sSheets->path(), dir.path(), std::filesystem::copy_options::recursive);
      ResourceManager::addPath(dir.path().c_str());
   }

   void TearDown() override
   {
      runScript("if (isObject(SpriteTestObjects)) SpriteTestObjects.delete();");
      if (SimSet* set = getZ2DDatablockSet())
         for (U32 i = set->size(); i-- > 0;)
            set->at(i)->deleteObject();
      TextureManager::preDestroy();
      TextureManager::destroy();
      gl.reset();
      Video::resetForTests();
      GameTreeTest::TearDown();
   }

   /// Runs datablock declarations (or any script) and answers the named object.
   template <typename T> T* declare(const std::string& name, const std::string& script)
   {
      runScript(script);
      return dynamic_cast<T*>(scriptObject(name));
   }

   static TempDirectory* sSheets;
   std::unique_ptr<GLRecorder> gl;
};

inline TempDirectory* SpriteAssetTest::sSheets = nullptr;

/// True when some printed line holds the text (the messages carry names and numbers around it).
inline bool printed(const ConsoleCapture& capture, const std::string& part)
{
   for (const std::string& line : capture.texts())
      if (line.find(part) != std::string::npos)
         return true;
   return false;
}

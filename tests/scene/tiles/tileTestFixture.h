#pragma once
// A game tree with a scene graph (and so its global tile map) and an image map of eight 16 x 16
// frames, for the tile map and tile layer tests.

#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <string>

class TileTest : public GameTreeTest
{
protected:
   void SetUp() override
   {
      GameTreeTest::SetUp();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      registerBitmapResourceLoaders();
      TextureManager::create();
      writeSheet("tiles.png", 64, 32);
      ResourceManager::addPath(dir.path().c_str());
      runScript("if (!isObject(TileSheet)) datablock z2dImageMapDatablock(TileSheet) { imageName = \"tiles\"; "
                "imageMode = CELL; cellWidth = 16; cellHeight = 16; };");
      runScript("if (!isObject(TileWave)) datablock z2dAnimationDatablock(TileWave) { imageMap = TileSheet; "
                "animationFrames = \"0 1 2 3\"; animationTime = 1; };");
      runScript("new z2dSceneGraph(TileScene);");
      graph = dynamic_cast<z2dSceneGraph*>(scriptObject("TileScene"));
      ASSERT_TRUE(graph);
      map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
      ASSERT_TRUE(map) << "every scene graph has its global tile map";
      mapId = std::to_string(map->getId());
   }

   void TearDown() override
   {
      runScript("if (isObject(TileScene)) TileScene.delete();");
      TextureManager::preDestroy();
      TextureManager::destroy();
      GameTreeTest::TearDown();
   }

   /// An RGBA sheet written by the bitmap writer: the image map only needs its size.
   void writeSheet(const std::string& name, U32 width, U32 height)
   {
      GBitmap bitmap(width, height, false, RGBA);
      FileStream stream;
      ASSERT_TRUE(stream.open((dir.path() / name).c_str(), FileStream::Write));
      ASSERT_TRUE(bitmap.writePNG(stream));
      stream.close();
   }

   /// A layer of the global map, by script.
   z2dTileLayer* newLayer(const std::string& size = "4 4 1 1", const std::string& name = "")
   {
      const std::string id = runScript("return " + mapId + ".createTileLayer(\"" + size + "\");");
      z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(scriptObject(id));
      if (layer && !name.empty())
         layer->assignName(name.c_str());
      return layer;
   }

   std::string idOf(SimObject* object) const { return std::to_string(object->getId()); }

   z2dSceneGraph* graph = nullptr;
   z2dTileMap* map = nullptr;
   std::string mapId;
};

// Reads arbitrary bytes as a tile layer's stream (what loadTileLayer reads from a file): the scene
// object's stream, then the "2DTL" grid and cells. Nothing may crash, loop or allocate without
// bound, whatever counts, sizes, kinds and class names the bytes claim.

#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void quietListener(U32, const char*) {}

struct Tiles
{
   z2dSceneGraph* graph = nullptr;
   z2dTileLayer* layer = nullptr;
};

/// The console, the simulation, the image map and animation the seeds name, and a scene graph
/// with its global tile map and one layer of it, made on the first input; messages are not
/// printed.
Tiles start()
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   Con::addOutputListener(&quietListener);
   FrameAllocator::init();
   ResourceManager::create();
   registerBitmapResourceLoaders();
   TextureManager::create();
   const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zemoraTileFuzz" + std::to_string(::getpid()));
   std::filesystem::create_directories(dir);
   GBitmap sheet(64, 32, false, RGBA);
   FileStream file;
   if (file.open((dir / "tiles.png").c_str(), FileStream::Write))
      sheet.writePNG(file);
   file.close();
   Platform::setCurrentDirectory(dir.c_str());
   Platform::setMainScriptDir(dir.c_str());
   ResourceManager::addPath(dir.c_str());
   Con::evaluate("datablock z2dImageMapDatablock(SeedSheet) { imageName = \"tiles\"; imageMode = CELL; cellWidth = 16; "
                 "cellHeight = 16; };"
                 "datablock z2dAnimationDatablock(FuzzWave) { imageMap = SeedSheet; animationFrames = \"0 1\"; };");
   Tiles tiles;
   tiles.graph = new z2dSceneGraph;
   tiles.graph->registerObject();
   if (auto* map = dynamic_cast<z2dTileMap*>(tiles.graph->getGlobalTileMap()))
      tiles.layer = dynamic_cast<z2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(1, 1, 1.0f, 1.0f))));
   return tiles;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65536)
      return 0;
   static Tiles tiles = start();
   if (!tiles.layer)
      return 0;
   std::vector<U8> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   z2dLoadedObjects loaded;
   tiles.layer->loadStream(stream, tiles.graph, loaded, false);
   // The next input starts from an empty grid; definitions and active tiles go with the cells.
   tiles.layer->clearLayer();
   return 0;
}

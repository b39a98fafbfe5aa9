#pragma once
// The start-up the tile benchmarks share: the simulation, resources and textures, and a 64 x 32
// sheet of 16-pixel cells written to a folder of its own and declared as the image map
// "BenchSheet". Only the first call in a process does anything.

#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

/// Answers whether this call did the start-up (false when an earlier one had).
inline bool startSimWithTileSheet(const char* folderName)
{
   static bool started = false;
   if (started)
      return false;
   started = true;
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   // Warnings show: a set-up that fails must not pass for a fast one.
   Con::addOutputListener([](U32 level, const char* text) {
      if (level > 0)
         std::fprintf(stderr, "%s\n", text);
   });
   FrameAllocator::init();
   ResourceManager::create();
   registerBitmapResourceLoaders();
   TextureManager::create();
   const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (std::string(folderName) + std::to_string(::getpid()));
   std::filesystem::create_directories(dir);
   GBitmap sheet(64, 32, false, RGBA);
   FileStream stream;
   stream.open((dir / "tiles.png").c_str(), FileStream::Write);
   sheet.writePNG(stream);
   stream.close();
   // Image names are found from the game's directory.
   Platform::setCurrentDirectory(dir.c_str());
   Platform::setMainScriptDir(dir.c_str());
   ResourceManager::addPath(dir.c_str());
   Con::evaluate("datablock z2dImageMapDatablock(BenchSheet) { imageName = \"tiles\"; imageMode = CELL; cellWidth = 16; "
                 "cellHeight = 16; };");
   return true;
}

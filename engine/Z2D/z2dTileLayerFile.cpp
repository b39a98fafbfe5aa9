// A tile layer's files and its LayerFile field.

#include "Z2D/z2dSceneGraph.h"
#include "Z2D/z2dTileLayer.h"
#include "console/console.h"
#include "core/stringFunctions.h"

bool z2dTileLayer::setLayerFileField(void* object, const char* data)
{
   static_cast<z2dTileLayer*>(object)->setLayerFile(data);
   // The setter stores what it decides itself.
   return false;
}

void z2dTileLayer::setLayerFile(const char* fileName)
{
   if (!fileName)
      fileName = "";
   if (Str::compareNoCase(fileName, "-") == 0)
   {
      mLayerFile = "";
      return;
   }
   mLayerFile = StringTable->insert(fileName);
}

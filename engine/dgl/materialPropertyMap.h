#pragma once
// The script object named "MaterialPropertyMap": properties attached to material names (a detail
// texture, an environment map with its strength, a sound number, two colours). Scripts create the
// one instance by name and fill it with addMaterialMapping.

#include "sim/simBase.h"
#include "core/color.h"
#include "core/stringTable.h"

#include <vector>

class MaterialPropertyMap : public SimObject
{
   typedef SimObject Parent;

public:
   struct MapEntry
   {
      InternedString name = nullptr;
      InternedString detailTextureName = nullptr;
      InternedString environmentMapName = nullptr;
      F32 environmentMapStrength = 0.0f;
      S32 sound = -1;
      ColorF color[2] = {ColorF(0, 0, 0, 1), ColorF(0, 0, 0, 1)};
   };

   DECLARE_CONOBJECT(MaterialPropertyMap);

   /// The first entry of that name (case ignored), or null.
   const MapEntry* getMapEntry(const char* name) const;
   /// Fills the entry of argv[0] from the property texts after it; always true.
   bool addMapping(S32 argc, const char** argv);

   const std::vector<MapEntry>& entries() const { return mEntries; }

private:
   std::vector<MapEntry> mEntries;
};

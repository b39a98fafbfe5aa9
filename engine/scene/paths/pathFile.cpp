// The path in level files. Nodes and attachments are no class fields: they travel as dynamic
// fields ("nodeCount", "node"[i], "objectCount", "object"[i]) that the path sets just before it is
// written and reads back in performPostInit, once every object of the loaded scene exists and
// carries the "mountID" number the scene's writer gave it.
//
// Entries are numbered with their full index, so a path of any length comes back whole. Reading
// them treats the file as outside input: counts are bounded by the fields actually present,
// words are scanned with widths, and entries that do not scan are refused with a warning.
#include "scene/paths/path.h"
#include "scene/sceneGraph.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
   const char* fieldName(const char* name)
   {
      return StringTable->insert(name);
   }

   std::string indexText(S32 index)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "%d", index);
      return text;
   }

   /// A count field read back: never more than the dynamic fields the object has, so a huge
   /// number in a file costs no more than the entries that are really there.
   S32 boundedCount(SimObject& object, const char* value)
   {
      const S32 count = Str::toInt(value ? value : "");
      const DynamicFieldDictionary* fields = object.getFieldDictionary();
      const S32 present = fields ? S32(std::min<U32>(fields->getFieldCount(), 0x7fffffffu)) : 0;
      return std::clamp(count, 0, present);
   }
}

void z2dPath::writeFields(Stream& stream, U32 depth)
{
   setFieldValue(fieldName("nodeCount"), indexText(getNodeCount()).c_str());
   char text[256];
   for (S32 i = 0; i < getNodeCount(); ++i)
   {
      const z2dPathNode& node = mNodes[i];
      std::snprintf(text, sizeof(text), "%f %f %f %f", node.position.x, node.position.y, node.rotation, node.weight);
      setFieldValue(fieldName("node"), indexText(i).c_str(), text);
   }
   setFieldValue(fieldName("objectCount"), indexText(S32(mObjects.size())).c_str());
   for (U32 i = 0; i < mObjects.size(); ++i)
   {
      const z2dPathObject& record = *mObjects[i];
      z2dSceneObject* object = record.object.get();
      if (!object)
         continue;
      const char* mountId = object->getFieldValue(fieldName("mountID"));
      // An object written outside a scene has no number: 0 matches nothing when read back.
      std::snprintf(text, sizeof(text), "%s %d %d %f %d %d %f %d %s", mountId && *mountId ? mountId : "0",
                    record.startNode, record.endNode, record.speed, record.direction, record.orient ? 1 : 0,
                    record.rotationOffset, record.loops, followModeName(record.followMode));
      setFieldValue(fieldName("object"), indexText(S32(i)).c_str(), text);
   }
   Parent::writeFields(stream, depth);
   setFieldValue(fieldName("nodeCount"), "");
   for (S32 i = 0; i < getNodeCount(); ++i)
      setFieldValue(fieldName("node"), indexText(i).c_str(), "");
}

void z2dPath::performPostInit()
{
   Parent::performPostInit();
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
      return;
   const S32 nodeCount = boundedCount(*this, getFieldValue(fieldName("nodeCount")));
   const S32 objectCount = boundedCount(*this, getFieldValue(fieldName("objectCount")));
   setFieldValue(fieldName("nodeCount"), "");
   setFieldValue(fieldName("objectCount"), "");

   for (S32 i = 0; i < nodeCount; ++i)
   {
      const std::string index = indexText(i);
      const std::string entry = getFieldValue(fieldName("node"), index.c_str());
      setFieldValue(fieldName("node"), index.c_str(), "");
      if (entry.empty())
         continue;
      F32 x, y, rotation, weight;
      if (Str::scan(entry.c_str(), "%f %f %f %f", &x, &y, &rotation, &weight) != 4 || !std::isfinite(x) ||
          !std::isfinite(y) || !std::isfinite(rotation) || !std::isfinite(weight))
      {
         Con::warn("z2dPath::performPostInit - Invalid node entry %d: '%s'.", i, entry.c_str());
         continue;
      }
      const bool known = std::any_of(mNodes.begin(), mNodes.end(), [&](const z2dPathNode& node) {
         return node.position.x == x && node.position.y == y && node.rotation == rotation && node.weight == weight;
      });
      if (!known)
         addNode(Point2F(x, y), rotation, weight, -1);
   }

   WatchedObjectPtr<z2dPath> self(this);
   for (S32 i = 0; i < objectCount && self; ++i)
   {
      const std::string index = indexText(i);
      const std::string entry = getFieldValue(fieldName("object"), index.c_str());
      setFieldValue(fieldName("object"), index.c_str(), "");
      if (entry.empty())
         continue;
      S32 mountId = 0, start = 0, end = 0, direction = 1, orient = 1, loops = 0;
      F32 speed = 0.0f, rotationOffset = 0.0f;
      char mode[32] = "";
      // The form is told by its word count: the written nine-word form would also scan as the
      // eight-word one (its rotation offset's fraction taken for the mode), losing loops and mode.
      const U32 words = getWordElementCount(entry.c_str());
      bool scanned = false;
      if (words == 8)
         scanned = Str::scan(entry.c_str(), "%d %d %d %f %d %d %d %31s", &mountId, &start, &end, &speed, &direction,
                             &orient, &loops, mode) == 8;
      else if (words == 9)
         scanned = Str::scan(entry.c_str(), "%d %d %d %f %d %d %f %d %31s", &mountId, &start, &end, &speed,
                             &direction, &orient, &rotationOffset, &loops, mode) == 9;
      if (!scanned || !std::isfinite(speed) || !std::isfinite(rotationOffset))
      {
         Con::warn("z2dPath::performPostInit - Invalid object entry %d: '%s'.", i, entry.c_str());
         continue;
      }
      const std::string wanted = indexText(mountId);
      z2dSceneObject* target = graph->findObjectByMountId(wanted.c_str());
      if (!target)
      {
         Con::warn("z2dPath::performPostInit - No object with mountID %d to attach.", mountId);
         continue;
      }
      if (!attachObject(target, speed, direction > 0 ? 1 : -1, orient != 0, start, end, followModeFromName(mode), loops,
                        true))
         continue;
      if (z2dPathObject* record = findRecord(target))
      {
         record->rotationOffset = rotationOffset;
         resetObject(*record);
      }
   }
}

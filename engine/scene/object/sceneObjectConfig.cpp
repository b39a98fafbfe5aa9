// Applying a configuration datablock to a scene object, and its script methods.

#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectDatablock.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

z2dSceneObjectDatablock* z2dSceneObject::getConfigDatablock() const
{
   return dynamic_cast<z2dSceneObjectDatablock*>(mConfigDatablock.get());
}

void z2dSceneObject::setConfigDatablock(const char* name)
{
   if (z2dSceneObjectDatablock* current = getConfigDatablock())
      if (SimSet* set = current->getConfiguredObjects())
         set->removeObject(this);
   // Recorded only once applied: an object that left a set is not that configuration's any more.
   mConfigDatablock = nullptr;
   if (!name || !*name || Str::compareNoCase(name, "NONE") == 0)
      return;

   z2dSceneObjectDatablock* found = nullptr;
   if (!Sim::findObject(name, found) || !found)
   {
      Con::warn("z2dSceneObject::setConfigDatablock() - Invalid z2dSceneObjectDatablock datablock (%s)", name);
      return;
   }
   // A setter may run script (joining a scene raises callbacks) that deletes either side.
   WatchedObjectPtr<z2dSceneObject> self(this);
   WatchedObjectPtr<z2dSceneObjectDatablock> datablock(found);
   const char* const parentGroupName = StringTable->insert("parentGroup");
   const char* const configName = StringTable->insert("config");

   for (const AbstractClassRep::Field& field : getClassRep()->getFieldList())
   {
      // The datablock's own group is no configuration value, and a configuration naming a
      // configuration would apply itself without end.
      if (!field.isRealField() || field.fieldName == parentGroupName || field.fieldName == configName)
         continue;
      for (S32 element = 0; element < field.elementCount; ++element)
      {
         char indexText[16];
         std::snprintf(indexText, sizeof(indexText), "%d", element);
         const char* index = field.elementCount > 1 ? indexText : nullptr;
         const std::string value = datablock->getFieldValue(field.fieldName, index);
         if (value.empty())
            continue;
         if (z2dSceneObjectDatablock* reference = getDefaultSceneObjectDatablock())
            if (Str::compareNoCase(reference->getFieldValue(field.fieldName, index), value.c_str()) == 0)
               continue;
         setFieldValue(field.fieldName, index, value.c_str());
         if (!self || !datablock)
            return;
      }
   }

   // Then the datablock's dynamic fields, as dynamic fields of the object.
   std::vector<std::pair<const char*, std::string>> dynamicFields;
   for (DynamicFieldIterator it(datablock->getFieldDictionary()); it; ++it)
      if (!getClassRep()->findField(it->name))
         dynamicFields.emplace_back(it->name, it->value());
   for (const auto& [fieldName, value] : dynamicFields)
      setFieldValue(fieldName, value.c_str());

   if (SimSet* set = datablock->getConfiguredObjects())
      set->addObject(this);
   mConfigDatablock = datablock.get();
}

CONSOLE_METHOD(z2dSceneObject, getConfigDatablock, const char*, 2, 2, "() - Returns the configuration's name, \"\" when none or unnamed.")
{
   z2dSceneObjectDatablock* datablock = object->getConfigDatablock();
   return datablock && datablock->getName() ? datablock->getName() : "";
}

CONSOLE_METHOD(z2dSceneObject, setConfigDatablock, void, 2, 3, "([datablock]) - Applies the configuration; none or \"NONE\" removes it.")
{
   object->setConfigDatablock(argc > 2 ? argv[2] : "");
}

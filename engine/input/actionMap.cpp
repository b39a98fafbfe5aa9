// Action maps: the bindings of each device, the search for the binding an event hits, and the
// dispatch of input events to the active maps with the table of breaks still to come.
#include "input/actionMap.h"

#include "console/console.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <cstdarg>

IMPLEMENT_CONOBJECT(ActionMap);

namespace
{
   /// A make that ran a binding, waiting for its break.
   struct BreakRecord
   {
      U32 deviceType = 0;
      U32 deviceInstance = 0;
      U32 objectInstance = 0;
      SimObjectId objectId = 0;
      InternedString functionName = nullptr;
      bool hasBreakCommand = false;
      std::string breakCommand;
      U32 flags = 0;
      F32 deadZoneBegin = 0.0f;
      F32 deadZoneEnd = 0.0f;
      F32 scale = 1.0f;
   };

   /// Shared by every map: the break belongs to the binding whose make ran, whatever map it is in
   /// and whatever happened to the maps meanwhile.
   std::vector<BreakRecord> gBreakTable;

   /// Shapes the value of a make or break (keys, buttons, hats) by the binding's settings.
   F32 shapeValue(F32 value, U32 flags, F32 scale, F32 deadZoneBegin, F32 deadZoneEnd)
   {
      if (flags & ActionMap::Ranged)
      {
         value = value * 2.0f - 1.0f;
         if (flags & ActionMap::Inverted)
            value = -value;
      }
      else if (flags & ActionMap::Inverted)
         value = 1.0f - value;
      if (flags & ActionMap::HasScale)
         value *= scale;
      if ((flags & ActionMap::HasDeadZone) && value >= deadZoneBegin && value <= deadZoneEnd)
         value = 0.0f;
      return value;
   }

   BreakRecord* findBreakRecord(U32 deviceType, U32 deviceInstance, U32 objectInstance, size_t* index = nullptr)
   {
      for (size_t i = 0; i < gBreakTable.size(); ++i)
      {
         BreakRecord& record = gBreakTable[i];
         if (record.deviceType == deviceType && record.deviceInstance == deviceInstance &&
             record.objectInstance == objectInstance)
         {
            if (index)
               *index = i;
            return &record;
         }
      }
      return nullptr;
   }

   ActionMap* activeMap(SimSet* set, U32 index)
   {
      return index < set->size() ? dynamic_cast<ActionMap*>(set->at(index)) : nullptr;
   }
}

bool ActionMap::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimGroup* group = Sim::getActionMapGroup())
      group->addObject(this);
   return true;
}

// ---- finding bindings ---------------------------------------------------------------------------

const ActionMap::Node* ActionMap::findNode(U32 deviceType, U32 deviceInstance, U32 modifiers, U32 action) const
{
   const U32 wanted = normaliseModifiers(modifiers);
   const bool anyKeyMatches = action >= 33 && action <= 126;
   for (const DeviceMap& map : mDeviceMaps)
   {
      if (map.deviceType != deviceType || map.deviceInstance != deviceInstance)
         continue;
      for (const Node& node : map.nodes)
         if (node.modifiers == wanted && (node.action == action || (node.action == AnyKey && anyKeyMatches)))
            return &node;
      return nullptr;
   }
   return nullptr;
}

const ActionMap::Node* ActionMap::findEventNode(const InputEvent* event, U32 action) const
{
   const Node* node = findNode(event->deviceType, event->deviceInst, event->modifier, action);
   // A binding without modifiers also answers the key pressed with modifiers held.
   if (!node && event->modifier)
      node = findNode(event->deviceType, event->deviceInst, 0, action);
   return node;
}

ActionMap::Node* ActionMap::getOrCreateNode(U32 deviceType, U32 deviceInstance, U32 modifiers, U32 action,
                                            SimObjectId objectId)
{
   DeviceMap* map = nullptr;
   for (DeviceMap& candidate : mDeviceMaps)
      if (candidate.deviceType == deviceType && candidate.deviceInstance == deviceInstance)
         map = &candidate;
   if (!map)
   {
      mDeviceMaps.emplace_back();
      map = &mDeviceMaps.back();
      map->deviceType = deviceType;
      map->deviceInstance = deviceInstance;
   }

   const U32 wanted = normaliseModifiers(modifiers);
   for (Node& node : map->nodes)
      if (node.modifiers == wanted && node.action == action && (!objectId || node.objectId == objectId))
         return &node;

   map->nodes.emplace_back();
   Node& node = map->nodes.back();
   node.modifiers = wanted;
   node.action = action;
   return &node;
}

// ---- dispatch -----------------------------------------------------------------------------------

bool ActionMap::handleEventGlobal(const InputEvent* event)
{
   SimSet* active = Sim::getActiveActionMapSet();
   if (!active || !event)
      return false;
   ActionMap* global = activeMap(active, 0);
   return global && global->processAction(event);
}

bool ActionMap::handleEvent(const InputEvent* event)
{
   SimSet* active = Sim::getActiveActionMapSet();
   if (!active || !event)
      return false;
   // A binding may push or pop maps while it runs: the index is checked against the set as it is.
   for (U32 i = active->size(); i-- > 1;)
   {
      ActionMap* map = activeMap(active, i);
      if (map && map->processAction(event))
         return true;
   }
   return false;
}

bool ActionMap::processAction(const InputEvent* event)
{
   switch (event->action)
   {
      case SI_MAKE: return processMake(event);
      case SI_MOVE: return processMove(event);
      case SI_BREAK: return processBreak(event);
      default: return false;
   }
}

void ActionMap::callBinding(SimObjectId objectId, InternedString functionName, F32 value)
{
   if (!functionName || !functionName[0])
      return;
   if (objectId)
   {
      // The object may have been deleted since it was bound: then nothing is called.
      if (SimObject* object = Sim::findObjectById(objectId))
         Con::executeArgs(object, 2, functionName, Con::floatToArg(value));
      return;
   }
   const char* argv[2] = {functionName, Con::floatToArg(value)};
   Con::executeFunction(2, argv);
}

bool ActionMap::processMake(const InputEvent* event)
{
   const Node* node = findEventNode(event, event->objInst);
   if (!node)
      return false;

   const F32 value = shapeValue(event->fValue, node->flags, node->scale, node->deadZoneBegin, node->deadZoneEnd);
   const SimObjectId mapId = getId();
   if (node->flags & BindCmd)
   {
      if (!node->makeCommand.empty())
      {
         // The text runs after the node may be gone (it can rebind its own key): run a copy.
         const std::string command = node->makeCommand;
         Con::evaluate(command.c_str());
      }
   }
   else
      callBinding(node->objectId, node->functionName, value);

   // The binding may have deleted this map: then no break is recorded.
   if (mapId && Sim::findObjectById(mapId) != this)
      return true;
   // The binding may have changed the map: the break goes to what the event's own modifiers find
   // now. A binding reached only through the modifier-less search records no break.
   node = findNode(event->deviceType, event->deviceInst, event->modifier, event->objInst);
   if (node)
   {
      BreakRecord* record = findBreakRecord(event->deviceType, event->deviceInst, event->objInst);
      if (!record)
      {
         gBreakTable.emplace_back();
         record = &gBreakTable.back();
         record->deviceType = event->deviceType;
         record->deviceInstance = event->deviceInst;
         record->objectInstance = event->objInst;
      }
      record->objectId = node->objectId;
      record->functionName = node->functionName;
      record->hasBreakCommand = (node->flags & BindCmd) != 0;
      record->breakCommand = record->hasBreakCommand ? node->breakCommand : std::string();
      record->flags = node->flags;
      record->deadZoneBegin = node->deadZoneBegin;
      record->deadZoneEnd = node->deadZoneEnd;
      record->scale = node->scale;
   }
   return true;
}

bool ActionMap::processMove(const InputEvent* event)
{
   const Node* node = findEventNode(event, event->objType);
   if (!node)
      return false;
   if (!node->functionName || !node->functionName[0])
      return true;

   F32 value = event->fValue;
   if (node->flags & Inverted)
      value = -value;
   if (node->flags & HasScale)
      value *= node->scale;
   // A mouse has no rest position, so it has no dead zone either.
   if (event->deviceType != MouseDeviceType && (node->flags & HasDeadZone) && value >= node->deadZoneBegin &&
       value <= node->deadZoneEnd)
      value = 0.0f;
   callBinding(node->objectId, node->functionName, value);
   return true;
}

bool ActionMap::processBreak(const InputEvent* event)
{
   size_t index = 0;
   if (!findBreakRecord(event->deviceType, event->deviceInst, event->objInst, &index))
      return false;
   // The record leaves the table before anything runs: what runs may press keys of its own.
   BreakRecord record = std::move(gBreakTable[index]);
   gBreakTable.erase(gBreakTable.begin() + std::ptrdiff_t(index));

   const F32 value = shapeValue(event->fValue, record.flags, record.scale, record.deadZoneBegin, record.deadZoneEnd);
   if (!record.functionName || !record.functionName[0])
   {
      if (record.hasBreakCommand && !record.breakCommand.empty())
         Con::evaluate(record.breakCommand.c_str());
   }
   else
      callBinding(record.objectId, record.functionName, value);
   return true;
}

void ActionMap::clearBreakTable()
{
   gBreakTable.clear();
}

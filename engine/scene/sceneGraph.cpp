#include "scene/sceneGraph.h"

#include "scene/defaultScene.h"
#include "scene/object/sceneObjectGroup.h"
#include "scene/sceneView.h"
#include "scene/words.h"
#include "core/stringFunctions.h"
#include "math/mMathFn.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "platform/profiler.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(z2dSceneGraph);
IMPLEMENT_CO_DATABLOCK_V1(z2dSceneGraphDatablock);

WatchedObjectPtr<z2dSceneGraph> gLoadingSceneGraph;

namespace
{
   const FieldEnumTable::Entry gLayerSortEntries[] = {
      {0, "Normal"}, {1, "Y Axis"}, {2, "X Axis"}, {3, "-Y Axis"}, {4, "-X Axis"},
   };
   const FieldEnumTable gLayerSortTable = {5, gLayerSortEntries};

   bool warnSceneOccupancy() { return Con::getBoolVariable("$pref::Z2D::warnSceneOccupancy"); }

   /// An id as callback argument text, copied: the object's own id text lives in a shared buffer.
   struct IdText
   {
      char text[16];
      explicit IdText(const SimObject* object) { std::snprintf(text, sizeof(text), "%u", U32(object->getId())); }
   };

   z2dSceneObject* findSceneObject(SimObjectId id) { return dynamic_cast<z2dSceneObject*>(Sim::findObjectById(id)); }
}

// ---- the configuration datablock -----------------------------------------------------------------

void z2dSceneGraphDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("containerBinSize", TypeF32, Offset(containerBinSize, z2dSceneGraphDatablock));
   addField("containerBinCount", TypeS32, Offset(containerBinCount, z2dSceneGraphDatablock));
   addField("useLayerSorting", TypeBool, Offset(useLayerSorting, z2dSceneGraphDatablock));
   addField("lastInFrontSorting", TypeBool, Offset(lastInFrontSorting, z2dSceneGraphDatablock));
}

// ---- life ----------------------------------------------------------------------------------------

// Mask 3: the class and superclass fields link the graph into script namespaces.
z2dSceneGraph::z2dSceneGraph() : SimSet(3) {}

z2dSceneGraph::~z2dSceneGraph()
{
   // Normally the ring is empty by now (onRemove cleared it); a graph that never registered may
   // still hold objects, which must not keep pointing into it.
   if (mSceneHead)
   {
      while (mSceneHead->mSceneNext != mSceneHead)
         removeFromScene(mSceneHead->mSceneNext, false);
      delete mSceneHead;
   }
}

void z2dSceneGraph::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("config", Typez2dBaseDatablockPtr, Offset(mConfigDatablock, z2dSceneGraph));
   addField("UseLayerSorting", TypeBool, Offset(mUseLayerSorting, z2dSceneGraph));
   for (U32 layer = 0; layer < 32; ++layer)
   {
      char name[32];
      std::snprintf(name, sizeof(name), "layerSortMode%u", layer);
      addField(StringTable->insert(name), TypeEnum, Offset(mLayerSortModes, z2dSceneGraph) + layer * sizeof(S32), 1,
               &gLayerSortTable);
   }
   addField("DebugRendering", TypeS32, Offset(mSceneDebugMask, z2dSceneGraph));
}

void z2dSceneGraph::applyConfiguration()
{
   if (!mConfigDatablock)
      return;
   // The field takes any 2D datablock; reading another kind as a scene configuration would read
   // its memory as the wrong class.
   z2dSceneGraphDatablock* config = dynamic_cast<z2dSceneGraphDatablock*>(mConfigDatablock.get());
   if (!config)
   {
      Con::warn("z2dSceneGraph::onAdd() - Configuration '%s' is not a z2dSceneGraphDatablock; ignored.",
                mConfigDatablock->getIdString());
      return;
   }
   if (isValidDatablock(config))
      initialise(config->containerBinSize, config->containerBinCount, config->useLayerSorting, config->lastInFrontSorting);
}

bool z2dSceneGraph::onAdd()
{
   if (!Parent::onAdd())
      return false;
   applyConfiguration();
   if (!mContainerInitialised)
      initialise(DefaultContainerBinSize, DefaultContainerBinCount, true, true);
   if (!mSceneHead)
      mSceneHead = new z2dSceneObject;

   // The global tile map joins first; without its class the graph simply has none. Its "onAdd"
   // (and its joining) may delete the map or this graph: a graph deleted so failed to add, a map
   // deleted so leaves the graph without one.
   const CheckedObjectPtr self(this);
   ConsoleObject* created = ConsoleObject::create("z2dTileMap");
   if (created)
   {
      z2dSceneObject* map = dynamic_cast<z2dSceneObject*>(created);
      if (!map)
         delete created;
      else if (Sim::registerOrDelete(map))
      {
         const CheckedObjectPtr mapAlive(map);
         if (!self)
         {
            // Nobody else would own the map.
            if (mapAlive)
               map->deleteObject();
            return false;
         }
         map->setModStaticFields(true);
         map->setModDynamicFields(true);
         addToScene(map, true);
         if (!self)
         {
            if (mapAlive)
               map->deleteObject();
            return false;
         }
         if (mapAlive)
            mGlobalTileMap = map;
      }
      if (!self)
         return false;
   }

   gLoadingSceneGraph = this;
   Con::executeArgs(this, 1, "onAdd");
   return self.isAlive();
}

void z2dSceneGraph::onRemove()
{
   Con::executeArgs(this, 1, "onRemove");
   Parent::onRemove();
   // A removed graph waits for its memory until the pass ends; it ticks no more meanwhile.
   setProcessTicks(false);
   // At shutdown the root group deletes every object itself, in id order; deleting them here too
   // would delete objects the root group is about to reach.
   const bool deleteObjects = !Sim::isShuttingDownObjects();
   clearScene(deleteObjects);
   if (deleteObjects)
      processSafeDeletes(true);
   mSafeDeleteQueue.clear();
   clearPickList();
   if (mSceneHead)
   {
      while (mSceneHead->mSceneNext != mSceneHead)
         removeFromScene(mSceneHead->mSceneNext, false);
      delete mSceneHead;
      mSceneHead = nullptr;
   }
}

void z2dSceneGraph::initialise(F32 binSize, S32 binCount, bool useLayerSorting, bool lastInFrontSorting)
{
   // The bins are binCount squared: a count of 0 would leave nothing to bin into and a huge one
   // would exhaust memory; a bin size that is not a positive finite number divides by zero, and
   // one whose grid spans more than a float holds wraps every coordinate to infinity.
   if (binCount < 1 || U32(binCount) > MaxContainerBinCount || !(binSize > 0.0f) ||
       !std::isfinite(binSize * F32(binCount)))
   {
      Con::warn("z2dSceneGraph::initialise() - Invalid container bin size (%g) or count (%d); using %g and %u.",
                binSize, binCount, DefaultContainerBinSize, U32(DefaultContainerBinCount));
      binSize = DefaultContainerBinSize;
      binCount = DefaultContainerBinCount;
   }
   if (mContainerInitialised)
      clearScene(true);
   mContainerBinSize = binSize;
   mContainerBinCount = U32(binCount);
   mContainer.initialise(this, binSize, U32(binCount));
   // Objects a leaving callback put back into the scene lost their bins with the old grid.
   for (z2dSceneObject* object = firstObject(); object; object = nextObject(object))
      requestRebin(object);
   mUseLayerSorting = useLayerSorting;
   mLastInFrontSorting = lastInFrontSorting;
   mContainerInitialised = true;
}

// ---- membership ----------------------------------------------------------------------------------

void z2dSceneGraph::addToScene(z2dSceneObject* object, bool raiseCallback)
{
   // A deleted object or graph only waits for its memory to be reclaimed.
   if (!object || object->isDeleted() || isRemoved())
      return;
   WatchedObjectPtr<z2dSceneObject> watched(object);
   WatchedObjectPtr<z2dSceneGraph> self(this);
   if (z2dSceneGraph* current = object->getSceneGraph())
   {
      if (!object->getIsChild() && warnSceneOccupancy())
         Con::warn("z2dSceneGraph::addToScene() - Object '%s' is already in a SceneGraph!.", IdText(object).text);
      current->removeFromScene(object);
      // The leaving callback may delete the object, this graph, or place the object elsewhere;
      // then that placement stands.
      if (!watched || !self || object->getSceneGraph())
         return;
   }
   if (U32(object->mLayer) >= U32(z2dSceneObject::MaxLayers))
   {
      Con::warn("z2dSceneGraph::addToScene() - Object '%s' has invalid layer!", IdText(object).text);
      return;
   }
   if (!mSceneHead)
      mSceneHead = new z2dSceneObject;

   object->mSceneGraph = this;
   object->updateSpatialConfig(true);
   if (!object->isLinked())
   {
      object->mScenePrev = mSceneHead->mScenePrev;
      object->mSceneNext = mSceneHead;
      mSceneHead->mScenePrev->mSceneNext = object;
      mSceneHead->mScenePrev = object;
      ++mObjectCount;
      // Joining at the tail splits no subtree run, but a mounted object joins one.
      if (object->mMountParent || !object->mMountedChildren.empty())
         invalidateMountLayout();
   }
   if (!mLoadingScene)
      object->mDrawOrder = mLastInFrontSorting ? mDrawOrderCounter++ : --mDrawOrderCounter;

   // One pass of each kind with no elapsed time gives the object its first integration.
   object->preIntegrate(mSceneTime, 0.0f, mDebugStats);
   if (!watched || !self || object->getSceneGraph() != this)
      return;
   object->integrateObject(mSceneTime, 0.0f, mDebugStats);
   if (!watched || !self || object->getSceneGraph() != this)
      return;
   object->onUpdate(mSceneTime, 0.0f, mDebugStats);
   if (!watched || !self || object->getSceneGraph() != this)
      return;

   // An object inside a group of this scene is listed through its group. Only an object that has
   // a group can be inside one: the walk over every group is skipped for the others, or filling a
   // scene (a scene file of thousands of objects) would cost the square of its size.
   if (!isMember(object) &&
       !(object->getSceneObjectGroup() && z2dSceneObjectGroup::containsRecursive(this, object)))
      Parent::addObject(object);
   if (raiseCallback && object->isProperlyAdded())
      Con::executeArgs(object, 2, "onAddToScene", IdText(this).text);
}

void z2dSceneGraph::removeFromScene(z2dSceneObject* object)
{
   removeFromScene(object, true);
}

void z2dSceneGraph::removeFromScene(z2dSceneObject* object, bool raiseCallback)
{
   if (!object)
   {
      Con::warn("z2dSceneGraph::removeFromScene() - Object is null!.");
      return;
   }
   z2dSceneGraph* current = object->getSceneGraph();
   if (!current)
   {
      Con::warn("z2dSceneGraph::removeFromScene() - Object '%s' is not in a SceneGraph!.", IdText(object).text);
      return;
   }
   // Unlinking an object of another graph's ring here would corrupt both counts.
   if (current != this)
   {
      current->removeFromScene(object, raiseCallback);
      return;
   }
   // Children go before the object leaves, so an owned child is queued in this scene.
   WatchedObjectPtr<z2dSceneObject> leaving(object);
   object->releaseMountedChildren();
   if (!leaving)
      return;
   // A camera mounted here would otherwise stay mounted on an object its scene no longer ticks.
   if (z2dSceneView* camera = object->getMountedCamera())
      camera->dismountMe(object);
   if (object->isLinked())
   {
      if (object->getIsMounted())
         object->dismount();
      unlink(object);
   }
   removeMouseLock(object);
   mContainer.removeSceneObject(object);
   object->mSceneGraph = nullptr;
   if (isMember(object))
      Parent::removeObject(object);
   else if (z2dSceneObjectGroup* group = z2dSceneObjectGroup::getGroupOf(object))
      if (group->getSceneGraph() == this)
         group->removeObject(object);
   if (raiseCallback && object->isProperlyAdded())
      Con::executeArgs(object, 2, "onRemoveFromScene", IdText(this).text);
}

void z2dSceneGraph::unlink(z2dSceneObject* object)
{
   // Walks under way step past the leaving object rather than follow its links to itself.
   for (z2dSceneObject** cursor : mCursors)
      if (*cursor == object)
         *cursor = object->mSceneNext;
   object->mScenePrev->mSceneNext = object->mSceneNext;
   object->mSceneNext->mScenePrev = object->mScenePrev;
   object->mSceneNext = object->mScenePrev = object;
   --mObjectCount;
   // Only a mounted object can sit inside a subtree run (joining at the tail splits none).
   if (object->mMountParent || !object->mMountedChildren.empty())
      invalidateMountLayout();
}

void z2dSceneGraph::addObject(SimObject* object)
{
   if (!acceptsMember(object))
      return;
   z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object);
   z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object);
   if (!sceneObject && !group)
   {
      Parent::addObject(object);
      return;
   }
   z2dSceneObjectGroup* ownGroup = z2dSceneObjectGroup::getGroupOf(object);
   if (z2dSceneObjectGroup::getSceneGraphOf(object) == this)
   {
      // Already in this scene: it only leaves its group and becomes a direct member.
      if (ownGroup)
         ownGroup->removeObject(object);
      if (!isMember(object))
         Parent::addObject(object);
      return;
   }
   if (z2dSceneGraph* other = z2dSceneObjectGroup::getSceneGraphOf(object))
      other->removeFromSceneRecursive(object);
   else if (ownGroup)
      ownGroup->removeObject(object);
   addToSceneRecursive(object);
}

void z2dSceneGraph::removeObject(SimObject* object)
{
   Parent::removeObject(object);
}

void z2dSceneGraph::clearScene(bool deleteObjects)
{
   if (!mSceneHead || mObjectCount == 0)
      return;
   // From the last object to the first, by id: a leaving callback may delete or move any object.
   std::vector<SimObjectId> ids;
   ids.reserve(mObjectCount);
   for (z2dSceneObject* object = mSceneHead->mScenePrev; object != mSceneHead; object = object->mScenePrev)
      ids.push_back(object->getId());
   WatchedObjectPtr<z2dSceneGraph> self(this);
   for (SimObjectId id : ids)
   {
      z2dSceneObject* object = findSceneObject(id);
      if (!object || object->getSceneGraph() != this)
         continue;
      WatchedObjectPtr<z2dSceneObject> watched(object);
      removeFromScene(object);
      if (deleteObjects && watched)
         object->safeDelete();
      if (!self)
         return;
   }
   // Objects that never registered have no id to find them by: they leave silently.
   while (mSceneHead->mSceneNext != mSceneHead && !mSceneHead->mSceneNext->isProperlyAdded())
      removeFromScene(mSceneHead->mSceneNext, false);
}

z2dSceneObject* z2dSceneGraph::firstObject() const
{
   return mSceneHead && mSceneHead->mSceneNext != mSceneHead ? mSceneHead->mSceneNext : nullptr;
}

z2dSceneObject* z2dSceneGraph::nextObject(z2dSceneObject* object) const
{
   return object && object->mSceneNext != mSceneHead ? object->mSceneNext : nullptr;
}

z2dSceneObject* z2dSceneGraph::getSceneObject(S32 index) const
{
   if (index < 0 || U32(index) >= mObjectCount)
      return nullptr;
   z2dSceneObject* object = firstObject();
   for (S32 i = 0; i < index && object; ++i)
      object = nextObject(object);
   return object;
}

// ---- deferred deletion ---------------------------------------------------------------------------

void z2dSceneGraph::addDeleteRequest(z2dSceneObject* object)
{
   if (!object || object->mSafeDeletePending)
      return;
   mSafeDeleteQueue.push_back({object->getId(), false});
   object->mSafeDeletePending = true;
}

void z2dSceneGraph::processSafeDeletes(bool forceAll)
{
   if (mSafeDeleteQueue.empty())
      return;
   std::vector<SafeDeleteEntry> work;
   work.swap(mSafeDeleteQueue);
   std::vector<SafeDeleteEntry> waiting;
   for (SafeDeleteEntry& entry : work)
   {
      z2dSceneObject* object = findSceneObject(entry.id);
      if (!object)
         continue;
      entry.ready = forceAll || object->mSafeDeleteReady;
      if (!entry.ready)
         waiting.push_back(entry);
   }
   // Entries queued by the callbacks below follow the ones still waiting.
   WatchedObjectPtr<z2dSceneGraph> self(this);
   for (const SafeDeleteEntry& entry : work)
   {
      if (!entry.ready || !findSceneObject(entry.id))
         continue;
      char idText[16];
      std::snprintf(idText, sizeof(idText), "%u", U32(entry.id));
      Con::executeArgs(this, 2, "onSafeDelete", idText);
      if (!self)
         return;
      // Looked up again: the callback may have deleted it already.
      if (z2dSceneObject* object = findSceneObject(entry.id))
         object->deleteObject();
      if (!self)
         return;
   }
   waiting.insert(waiting.end(), mSafeDeleteQueue.begin(), mSafeDeleteQueue.end());
   mSafeDeleteQueue.swap(waiting);
}

// ---- ticks ---------------------------------------------------------------------------------------

bool z2dSceneGraph::runPass(PassKind kind, F32 fraction)
{
   WatchedObjectPtr<z2dSceneGraph> self(this);
   z2dSceneObject* cursor = mSceneHead->mSceneNext;
   mCursors.push_back(&cursor);
   while (cursor != mSceneHead)
   {
      z2dSceneObject* object = cursor;
      cursor = object->mSceneNext;
      if (kind == InterpolatePass)
      {
         if (!object->isEnabled() || object->mPaused || object->mSafeDeletePending)
            continue;
         object->interpolateObject(fraction);
      }
      else
      {
         if (!object->takesPartInTick())
            continue;
         if (kind == PrePass)
            object->preIntegrate(mSceneTime, ITickable::TickSec, mDebugStats);
         else if (kind == IntegratePass)
            object->integrateObject(mSceneTime, ITickable::TickSec, mDebugStats);
         else
            object->onUpdate(mSceneTime, ITickable::TickSec, mDebugStats);
      }
      // A callback deleted the graph: its cursor list went with it.
      if (!self)
         return false;
   }
   mCursors.pop_back();
   return true;
}

void z2dSceneGraph::processTick()
{
   PROFILE_SCOPE(Z2D_z2dSceneGraph_processTick);
   WatchedObjectPtr<z2dSceneGraph> self(this);
   processSafeDeletes(false);
   if (!self)
      return;
   mDebugStats.reset();
   if (mScenePaused)
      return;
   mSceneTime += ITickable::TickSec;
   if (mObjectCount > 0 && mSceneHead)
   {
      ++mTickSerial;
      {
         PROFILE_SCOPE(Z2D_z2dSceneGraph_preIntegrate);
         if (!runPass(PrePass, 0.0f))
            return;
      }
      {
         PROFILE_SCOPE(Z2D_z2dSceneGraph_integrateObject);
         if (!runPass(IntegratePass, 0.0f))
            return;
      }
      {
         PROFILE_SCOPE(Z2D_z2dSceneGraph_postIntegrate);
         if (!runPass(UpdatePass, 0.0f))
            return;
      }
   }
   mDebugStats.colHit = mDebugStats.potCol == 0 ? 100.0f : 100.0f / F32(mDebugStats.potCol) * F32(mDebugStats.actCol);
   mPeakBinRelocations = std::max(mPeakBinRelocations, mDebugStats.binRelocations);
   mPeakBinCollisions = std::max(mPeakBinCollisions, mDebugStats.binCollisions);
   PROFILE_SCOPE(Z2D_z2dSceneGraph_onUpdateSceneTick);
   if (isProperlyAdded())
      Con::executeArgs(this, 1, "onUpdateSceneTick");
}

void z2dSceneGraph::interpolateTick(F32 fraction)
{
   if (mScenePaused || !mSceneHead || mObjectCount == 0)
      return;
   PROFILE_SCOPE(Z2D_z2dSceneGraph_interpolateTick);
   runPass(InterpolatePass, fraction);
}

// ---- constant force ------------------------------------------------------------------------------

void z2dSceneGraph::setConstantForce(const Point2F& force, bool gravitic)
{
   mConstantForce = force;
   mConstantForceGravitic = gravitic;
   mConstantForceActive = !(std::fabs(force.x * force.x + force.y * force.y) < 0.0001f);
}

// ---- script interface ----------------------------------------------------------------------------

namespace
{
   /// The debug modes of setDebugOn/setDebugOff as a mask: one argument holds the modes as words,
   /// several arguments hold one mode each. Modes above 7 are skipped with a warning.
   bool debugModeMask(const char* method, S32 argc, const char** argv, U32& mask)
   {
      mask = 0;
      if (argv[2][0] == '\0')
      {
         Con::warn("z2dSceneGraph::%s() - Invalid number of parameters!", method);
         return false;
      }
      auto take = [&](const char* text) {
         const S32 mode = Str::toInt(text);
         if (U32(mode) > z2dSceneGraph::MaxDebugMode)
            Con::warn("z2dSceneGraph::%s() - Invalid debug mode specified (%d); skipped!", method, mode);
         else
            mask |= 1u << U32(mode);
      };
      if (argc == 3)
      {
         const U32 count = getWordElementCount(argv[2]);
         for (U32 i = 0; i < count; ++i)
            take(getWordElement(argv[2], i).c_str());
      }
      else
         for (S32 i = 2; i < argc; ++i)
            take(argv[i]);
      return true;
   }
}

CONSOLE_METHOD(z2dSceneGraph, getGlobalTileMap, S32, 2, 2, "() - Returns the id of the global tile map, 0 when none.")
{
   z2dSceneObject* map = object->getGlobalTileMap();
   return map ? S32(map->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneGraph, initialise, void, 6, 6,
               "(containerBinSize, containerBinCount, useLayerSorting, lastInFrontSorting) - Re-initialises the scene, deleting its objects.")
{
   object->initialise(Str::toFloat(argv[2]), Str::toInt(argv[3]), Str::toBool(argv[4]), Str::toBool(argv[5]));
}

CONSOLE_METHOD(z2dSceneGraph, addToScene, void, 3, 3, "(object) - Adds a scene object to the scene.")
{
   if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(Sim::findObject(argv[2])))
   {
      object->addGroupToScene(group);
      return;
   }
   z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!sceneObject)
   {
      Con::warn("z2dSceneGraph::addToScene - Couldn't find/Invalid object '%s'.", argv[2]);
      return;
   }
   object->addToScene(sceneObject, true);
}

CONSOLE_METHOD(z2dSceneGraph, removeFromScene, void, 3, 3, "(object) - Removes a scene object from the scene.")
{
   if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(Sim::findObject(argv[2])))
   {
      object->removeGroupFromScene(group);
      return;
   }
   z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!sceneObject)
   {
      if (warnSceneOccupancy())
         Con::warn("z2dSceneGraph::removeFromScene() - Couldn't find/Invalid object '%s'.", argv[2]);
      return;
   }
   object->removeFromScene(sceneObject);
}

CONSOLE_METHOD(z2dSceneGraph, clearScene, void, 2, 3, "([deleteObjects]) - Empties the scene, deleting its objects by default.")
{
   object->clearScene(argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneGraph, setConstantForce, void, 3, 4, "(\"x y\" [, gravitic]) or (x, y) - Sets the scene's constant force.")
{
   const U32 words = getWordElementCount(argv[2]);
   if (words == 2)
   {
      object->setConstantForce(getWordElementPoint2F(argv[2], 0), argc > 3 && Str::toBool(argv[3]));
      return;
   }
   if (words == 1 && argc == 4)
   {
      object->setConstantForce(Point2F(Str::toFloat(argv[2]), Str::toFloat(argv[3])), false);
      return;
   }
   Con::warn("z2dSceneGraph::setConstantForce() - Invalid number of parameters!");
}

CONSOLE_METHOD(z2dSceneGraph, setConstantForcePolar, void, 4, 5, "(angle, magnitude [, gravitic]) - Sets the constant force by angle and magnitude.")
{
   const F32 angle = mFmod(Str::toFloat(argv[2]), 360.0f) * F32(M_PI / 180.0);
   const F32 magnitude = Str::toFloat(argv[3]);
   object->setConstantForce(Point2F(std::sin(angle) * magnitude, -std::cos(angle) * magnitude), argc > 4 && Str::toBool(argv[4]));
}

CONSOLE_METHOD(z2dSceneGraph, getConstantForce, const char*, 2, 2, "() - Returns the constant force.")
{
   return vectorReturnText(object->getConstantForce());
}

CONSOLE_METHOD(z2dSceneGraph, stopConstantForce, void, 2, 2, "() - Removes the constant force.")
{
   object->setConstantForce(Point2F(0.0f, 0.0f), false);
}

CONSOLE_METHOD(z2dSceneGraph, setScenePause, void, 3, 3, "(status) - Pauses or resumes the scene.")
{
   object->setScenePause(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneGraph, getScenePause, bool, 2, 2, "() - True while the scene is paused.")
{
   return object->getScenePause();
}

CONSOLE_METHOD(z2dSceneGraph, getSceneTime, F32, 2, 2, "() - Returns the scene time in seconds.")
{
   return object->getSceneTime();
}

CONSOLE_METHOD(z2dSceneGraph, getSceneObjectCount, S32, 2, 2, "() - Returns the number of objects in the scene.")
{
   return S32(object->getSceneObjectCount());
}

CONSOLE_METHOD(z2dSceneGraph, getSceneObject, S32, 3, 3, "(index) - Returns the id of the scene object at that position.")
{
   const S32 index = Str::toInt(argv[2]);
   z2dSceneObject* sceneObject = object->getSceneObject(index);
   if (!sceneObject)
   {
      Con::warn("z2dSceneGraph::getSceneObject() - Cannot retrieve specified object index (%d)!", index);
      return 0;
   }
   return S32(sceneObject->getId());
}

CONSOLE_METHOD(z2dSceneGraph, getSceneObjectList, const char*, 2, 2, "() - Returns the ids of the scene's objects.")
{
   const U32 count = object->getSceneObjectCount();
   if (count == 0)
      return "";
   // 12 bytes hold any id written as "%d " with its blank.
   const size_t size = size_t(count) * 12 + 1;
   char* buffer = Con::allocReturnBuffer(U32(size));
   size_t used = 0;
   buffer[0] = '\0';
   for (z2dSceneObject* sceneObject = object->firstObject(); sceneObject; sceneObject = object->nextObject(sceneObject))
   {
      const int written = std::snprintf(buffer + used, size - used, "%d ", S32(sceneObject->getId()));
      if (written < 0 || size_t(written) >= size - used)
      {
         buffer[used] = '\0';
         Con::warn("z2dSceneGraph::getSceneObjectList() - Not enough space to return all %d objects!", S32(count));
         break;
      }
      used += size_t(written);
   }
   return buffer;
}

CONSOLE_METHOD(z2dSceneGraph, setDebugOn, void, 3, 10, "(modes) - Sets debug modes 0-7.")
{
   U32 mask = 0;
   if (debugModeMask("setDebugOn", argc, argv, mask))
      object->setDebugOn(mask);
}

CONSOLE_METHOD(z2dSceneGraph, getDebugOn, bool, 3, 3, "(mode) - True when the debug mode (modulo 32) is set.")
{
   return object->getDebugOn(U32(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dSceneGraph, setDebugOff, void, 3, 10, "(modes) - Clears debug modes 0-7.")
{
   U32 mask = 0;
   if (debugModeMask("setDebugOff", argc, argv, mask))
      object->setDebugOff(mask);
}

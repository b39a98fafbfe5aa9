#include "scene/tiles/tileMap.h"

#include "scene/tiles/activeTile.h"
#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(z2dTileMap);

// ---- definitions -----------------------------------------------------------------------------------

z2dTileMap::cActiveTileNode::~cActiveTileNode()
{
   setObject(nullptr);
}

void z2dTileMap::cActiveTileNode::setObject(z2dActiveTile* object)
{
   if (mObject)
      mObject->removeReference(mRegistration);
   mObject = object;
   if (mObject)
      mRegistration = mObject->addReference(&mObject);
}

z2dActiveTile* z2dTileMap::cActiveTileNode::getObject() const
{
   return static_cast<z2dActiveTile*>(mObject);
}

z2dTileMap::cStaticTileNode* z2dTileMap::createStaticTileNode()
{
   cStaticTileNode* node = new cStaticTileNode;
   mTileNodes.push_back(node);
   return node;
}

z2dTileMap::cStaticTileNode* z2dTileMap::findStaticTileNode(const z2dImageMapDatablock* imageMap, U32 frame) const
{
   for (cRootTileNode* node : mTileNodes)
   {
      if (node->kind != cRootTileNode::Static)
         continue;
      cStaticTileNode* staticNode = static_cast<cStaticTileNode*>(node);
      z2dImageMapDatablock* held = staticNode->imageMap.get();
      if (held && held == imageMap && isValidDatablock(held) && staticNode->frame == frame)
         return staticNode;
   }
   return nullptr;
}

z2dTileMap::cActiveTileNode* z2dTileMap::createActiveTileNode(const char* className, const char* datablockName)
{
   // The class is checked before anything is made: a name read from a file may name any class,
   // and constructing an arbitrary object only to throw it away can have effects of its own.
   AbstractClassRep* rep = className ? AbstractClassRep::findClassRep(className) : nullptr;
   AbstractClassRep* base = AbstractClassRep::findClassRep("z2dActiveTile");
   z2dActiveTile* object = nullptr;
   if (rep && base && AbstractClassRep::isSubclassOf(rep, base))
   {
      ConsoleObject* created = ConsoleObject::create(className);
      object = dynamic_cast<z2dActiveTile*>(created);
      if (!object)
         delete created;
   }
   if (!object)
   {
      Con::warn("z2dTileMap::createActiveTileNode() - Couldn't create z2dActiveTile class (%s)", className ? className : "");
      return nullptr;
   }
   // The tile's "onAdd" may delete it or this map.
   const CheckedObjectPtr self(this);
   if (!Sim::registerOrDelete(object))
   {
      Con::warn("z2dTileMap::createActiveTileNode() - Couldn't create z2dActiveTile class (%s)", className);
      return nullptr;
   }
   if (!self)
   {
      object->deleteObject();
      return nullptr;
   }
   cActiveTileNode* node = new cActiveTileNode;
   node->setObject(object);
   mActiveTiles.push_back(node);
   mTileNodes.push_back(node);
   object->initialiseTile();
   return node;
}

void z2dTileMap::releaseTileNode(cRootTileNode* node)
{
   if (!node || node->refCount == 0)
      return;
   if (--node->refCount != 0)
      return;
   destroyTileNode(node);
}

void z2dTileMap::destroyTileNode(cRootTileNode* node)
{
   if (node->kind == cRootTileNode::Static)
      static_cast<cStaticTileNode*>(node)->imageMap.release();
   else if (node->kind == cRootTileNode::Animated)
      removeSwap(mAnimationControllers, static_cast<cAnimationTileNode*>(node)->controller);
   else if (node->kind == cRootTileNode::Active)
   {
      cActiveTileNode* active = static_cast<cActiveTileNode*>(node);
      removeSwap(mActiveTiles, active);
      z2dActiveTile* object = active->getObject();
      active->setObject(nullptr);
      if (object)
         object->deleteObject();
   }
   removeSwap(mTileNodes, node);
   delete node;
}

// ---- ticking ---------------------------------------------------------------------------------------

void z2dTileMap::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   WatchedObjectPtr<z2dTileMap> self(this);
   Parent::integrateObject(sceneTime, elapsed, stats);
   if (!self)
      return;
   // The map draws nothing: its layers draw the tiles.
   setVisible(false);
   advanceAnimations(elapsed);
   // By index and re-checked: a tile's update may clear cells, which takes definitions out of the
   // list (the last one moving into the freed place).
   for (size_t i = 0; self && i < mActiveTiles.size(); ++i)
      if (z2dActiveTile* object = mActiveTiles[i]->getObject())
         object->updateTile(sceneTime, elapsed, stats);
}

// ---- layers ----------------------------------------------------------------------------------------

void z2dTileMap::adoptLayer(z2dTileLayer* layer)
{
   layer->setTileMap(this);
   layer->setIsChild(true);
   if (z2dSceneGraph* graph = getSceneGraph())
      if (layer->getSceneGraph() != graph)
         graph->addToScene(layer);
   watchForDeletion(layer);
   mLayers.push_back(layer);
}

S32 z2dTileMap::createTileLayer(S32 countX, S32 countY, F32 sizeX, F32 sizeY)
{
   if (!getSceneGraph())
   {
      Con::warn("z2dTileMap::createTileLayer() - Cannot process without SceneGraph!");
      return 0;
   }
   if (countX < 1 || countY < 1 || !z2dTileLayer::isValidGridSize(countX, countY))
   {
      Con::warn("z2dTileMap::createTileLayer() - Invalid Tile Count [%d/%d]", countX, countY);
      return 0;
   }
   if (!z2dTileLayer::isValidTileSize(sizeX, sizeY))
   {
      Con::warn("z2dTileMap::createTileLayer() - Invalid Tile Size [%f/%f]", sizeX, sizeY);
      return 0;
   }
   z2dTileLayer* layer = new z2dTileLayer;
   layer->setTileMap(this);
   if (!layer->createLayer(countX, countY, sizeX, sizeY))
   {
      delete layer;
      return 0;
   }
   layer->setIsChild(true);
   // The layer's own callbacks may delete it or this map.
   const CheckedObjectPtr self(this);
   if (!Sim::registerOrDelete(layer) || !self)
      return 0;
   WatchedObjectPtr<z2dTileLayer> watched(layer);
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->addToScene(layer);
   if (!watched || !self)
      return 0;
   layer->setLayer(getLayer());
   watchForDeletion(layer);
   mLayers.push_back(layer);
   return S32(layer->getId());
}

void z2dTileMap::addTileLayer(z2dTileLayer* layer)
{
   if (!layer || !getSceneGraph())
      return;
   if (std::find(mLayers.begin(), mLayers.end(), layer) != mLayers.end())
      return;
   if (z2dTileMap* other = layer->getTileMap(); other && other != this)
      other->removeTileLayer(layer);
   // Tiles the layer still holds came from another map (it was removed from one): they go, as
   // this map cannot own them.
   layer->clearLayer();
   adoptLayer(layer);
}

void z2dTileMap::removeTileLayer(z2dTileLayer* layer)
{
   if (!layer || layer->getTileMap() != this)
      return;
   auto found = std::find(mLayers.begin(), mLayers.end(), layer);
   if (found == mLayers.end())
      return;
   layer->setIsChild(false);
   stopWatchingDeletion(layer);
   layer->clearLayer();
   *found = mLayers.back();
   mLayers.pop_back();
}

void z2dTileMap::onWatchedObjectDeleted(SimObject* object)
{
   Parent::onWatchedObjectDeleted(object);
   // By id: the object is on its way out and may no longer be a whole layer.
   const SimObjectId id = object->getId();
   auto found = std::find_if(mLayers.begin(), mLayers.end(), [id](z2dTileLayer* layer) { return layer->getId() == id; });
   if (found != mLayers.end())
      mLayers.erase(found);
}

void z2dTileMap::deleteTileLayer(U32 index)
{
   if (index >= mLayers.size())
   {
      Con::warn("z2dTileMap::deleteTileLayer() - Invalid Tile Layer '%d'!  Currently '%d' Layers available.", S32(index),
                S32(mLayers.size()));
      return;
   }
   mLayers[index]->deleteObject();
}

void z2dTileMap::deleteTileLayerId(SimObjectId id)
{
   for (z2dTileLayer* layer : mLayers)
   {
      if (layer->getId() == id)
      {
         layer->deleteObject();
         return;
      }
   }
   Con::warn("z2dTileMap::deleteTileLayer() - Invalid TileLayer ID! (%d)", S32(id));
}

void z2dTileMap::deleteAllLayers()
{
   while (!mLayers.empty())
   {
      z2dTileLayer* layer = mLayers.front();
      const size_t before = mLayers.size();
      layer->deleteObject();
      // A layer that could not go (an engine-owned one) must not hold the loop forever.
      if (mLayers.size() == before && mLayers.front() == layer)
      {
         stopWatchingDeletion(layer);
         layer->clearLayer();
         mLayers.erase(mLayers.begin());
      }
   }
   mLayers.clear();
}

S32 z2dTileMap::getTileLayer(U32 index) const
{
   if (index >= mLayers.size())
   {
      Con::warn("z2dTileMap::getTileLayer() - Invalid Tile Layer '%d'!  Currently '%d' Layers available.", S32(index),
                S32(mLayers.size()));
      return -1;
   }
   return S32(mLayers[index]->getId());
}

void z2dTileMap::setAllLayersToParent()
{
   const Point2F position = getPhysics().getPosition();
   const Point2F size = getPhysics().getSize();
   const F32 rotation = getPhysics().getRotation();
   // A copy: the setters raise nothing today, but the list must not be walked while it changes.
   std::vector<WatchedObjectPtr<z2dTileLayer>> layers(mLayers.begin(), mLayers.end());
   for (auto& layer : layers)
   {
      if (!layer)
         continue;
      layer->setPosition(position);
      layer->setSize(size);
      layer->setRotation(rotation);
   }
}

void z2dTileMap::addClientLayer(z2dTileLayer* layer)
{
   if (std::find(mClientLayers.begin(), mClientLayers.end(), layer) == mClientLayers.end())
      mClientLayers.push_back(layer);
}

void z2dTileMap::removeClientLayer(z2dTileLayer* layer)
{
   removeSwap(mClientLayers, layer);
}

// ---- going -----------------------------------------------------------------------------------------

void z2dTileMap::releaseEverything()
{
   deleteAllLayers();
   // Layers removed from this map may still hold its definitions: they let go now, while the
   // definitions exist, and forget the map.
   while (!mClientLayers.empty())
   {
      z2dTileLayer* layer = mClientLayers.back();
      layer->clearLayer();
      layer->setTileMap(nullptr);
   }
   // Whatever is left no cell refers to any more.
   while (!mTileNodes.empty())
      destroyTileNode(mTileNodes.back());
   mActiveTiles.clear();
   mAnimationControllers.clear();
}

void z2dTileMap::onRemove()
{
   releaseEverything();
   Parent::onRemove();
}

z2dTileMap::~z2dTileMap()
{
   releaseEverything();
}

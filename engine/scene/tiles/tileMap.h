#pragma once
// z2dTileMap: a scene object that owns tile layers and every tile definition their cells use. A
// definition shows a frame of an image map (static), plays an animation (animated) or stands for
// a scripted object (active); cells with the same static frame or the same animation share one
// definition, which the map counts and destroys when its last cell lets go. The map advances the
// shared animations once per tick, however many cells show them, and ticks every active tile.
//
// Every scene graph makes one when it is added to the simulation (its global tile map). The map
// draws nothing itself: it hides itself on its first tick and its layers draw the tiles.
//
// Ownership: the map deletes its layers when it goes; a layer deleted by any other road leaves the
// map's list through the map's deletion watch. Layers that took definitions from the map without
// being in its list (a layer removed from it) are told to let them go before the map goes.

#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/object/sceneObject.h"

#include <vector>

class z2dTileLayer;
class z2dActiveTile;
class z2dAnimationController;
class z2dAnimationDatablock;

class z2dTileMap : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   /// The common part of every tile definition.
   class cRootTileNode
   {
   public:
      enum Kind : U32
      {
         Static = 0,
         Animated = 1,
         Active = 2,
      };
      explicit cRootTileNode(Kind kind) : kind(kind) {}
      virtual ~cRootTileNode() = default;
      cRootTileNode(const cRootTileNode&) = delete;
      cRootTileNode& operator=(const cRootTileNode&) = delete;

      const Kind kind;
      /// Cells, over all layers, whose tile points here; raised by the operation that places a cell.
      U32 refCount = 0;
   };

   /// A frame of an image map; the map stays locked while the definition lives.
   class cStaticTileNode : public cRootTileNode
   {
   public:
      cStaticTileNode() : cRootTileNode(Static) {}
      ImageMapLockPtr imageMap;
      U32 frame = 0;
   };

   /// An animation with its own controller, which the map advances once per tick for every cell
   /// that shows it.
   class cAnimationTileNode : public cRootTileNode
   {
   public:
      cAnimationTileNode();
      ~cAnimationTileNode() override;
      z2dAnimationController* const controller;
   };

   /// An active tile object; the reference is cleared when the object is deleted by other means.
   class cActiveTileNode : public cRootTileNode
   {
   public:
      cActiveTileNode() : cRootTileNode(Active) {}
      ~cActiveTileNode() override;
      void setObject(z2dActiveTile* object);
      z2dActiveTile* getObject() const;

   private:
      SimObject* mObject = nullptr;
      SimObject::Notify* mRegistration = nullptr; ///< valid while mObject is set
   };

   z2dTileMap() = default;
   ~z2dTileMap() override;
   DECLARE_CONOBJECT(z2dTileMap);

   void onRemove() override;
   void onWatchedObjectDeleted(SimObject* object) override;
   /// Hides the map, then advances the shared animations and ticks the active tiles.
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;

   // ---- the "2DTM" stream (scene/tiles/tileMapStream.cpp) and files (scene/tiles/tileMapFile.cpp) -----------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DTM");
   /// The scene object's stream, then the layer count and each layer's whole stream; every layer
   /// read joins the map (layers read before a failure stay).
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;
   /// Replaces the layers with the file's.
   bool loadTileMap(const char* fileName);
   /// Writes the map with its layers; the previous file stays whole unless all was written.
   bool saveTileMap(const char* fileName);
   /// Configures the map from a z2dSceneObjectDatablock and loads its "tilemapFile".
   bool loadTileMapDataBlock(const char* name);

   // ---- definitions -----------------------------------------------------------------------------
   cStaticTileNode* createStaticTileNode();
   /// The static definition of that image map and frame, or null.
   cStaticTileNode* findStaticTileNode(const z2dImageMapDatablock* imageMap, U32 frame) const;
   /// A new animated definition whose controller plays the named animation, or null when it
   /// cannot play (scene/tiles/tileMapAnimations.cpp).
   cAnimationTileNode* createAnimationTileNode(const char* animationName);
   /// The first animated definition playing that animation, or null.
   cAnimationTileNode* findAnimationTileNode(const z2dAnimationDatablock* animation) const;
   /// A new active definition holding a registered and initialised object of the class, or null
   /// (with a warning) when the class is no z2dActiveTile kind. Active tiles are made without a
   /// datablock: the name is accepted for the file's sake only.
   cActiveTileNode* createActiveTileNode(const char* className, const char* datablockName);
   /// One cell lets go; at zero the definition and what it holds are destroyed.
   void releaseTileNode(cRootTileNode* node);
   const std::vector<cRootTileNode*>& getTileNodes() const { return mTileNodes; }
   U32 getActiveTileCount() const { return U32(mActiveTiles.size()); }
   U32 getAnimationControllerCount() const { return U32(mAnimationControllers.size()); }

   // ---- layers ----------------------------------------------------------------------------------
   /// The id of a new layer of this map, or 0 with a warning.
   S32 createTileLayer(S32 countX, S32 countY, F32 sizeX, F32 sizeY);
   void addTileLayer(z2dTileLayer* layer);
   /// A layer of this map leaves it with every cell emptied; the last layer takes its place.
   void removeTileLayer(z2dTileLayer* layer);
   void deleteTileLayer(U32 index);
   void deleteTileLayerId(SimObjectId id);
   void deleteAllLayers();
   U32 getTileLayerCount() const { return U32(mLayers.size()); }
   /// The layer's id, or -1 with a warning.
   S32 getTileLayer(U32 index) const;
   z2dTileLayer* getTileLayerAt(U32 index) const { return index < mLayers.size() ? mLayers[index] : nullptr; }
   void setAllLayersToParent();

   /// Layers holding this map as their tile map register here, so that the map can have them
   /// release its definitions before it goes (z2dTileLayer::setTileMap).
   void addClientLayer(z2dTileLayer* layer);
   void removeClientLayer(z2dTileLayer* layer);

private:
   /// Takes an item out of its list, the last element moving into its place.
   template <class T>
   static void removeSwap(std::vector<T>& list, T item)
   {
      for (size_t i = 0; i < list.size(); ++i)
      {
         if (list[i] == item)
         {
            list[i] = list.back();
            list.pop_back();
            return;
         }
      }
   }
   /// Destroys a definition whatever its count, with what it holds.
   void destroyTileNode(cRootTileNode* node);
   /// The layers deleted, and every definition released, before the map goes.
   void releaseEverything();
   /// Every shared animation advances once.
   void advanceAnimations(F32 elapsed);
   /// Joins a layer to the map: tile map, child flag, the map's scene graph, the watch, the list.
   void adoptLayer(z2dTileLayer* layer);

   friend struct z2dTileMapStreamAccess;
   z2dStreamKey mMapStreamKey;
   std::vector<z2dTileLayer*> mLayers;
   std::vector<cRootTileNode*> mTileNodes;
   /// The controllers of the animated definitions, each once.
   std::vector<z2dAnimationController*> mAnimationControllers;
   std::vector<cActiveTileNode*> mActiveTiles;
   /// Every layer whose tile map is this one, in the list or not.
   std::vector<z2dTileLayer*> mClientLayers;
   bool mRemoving = false;
};

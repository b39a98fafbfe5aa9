#pragma once
// z2dTileLayer: a scene object whose area is covered by a grid of equally sized tiles. The grid
// scrolls inside the area (pan), may repeat along either axis (wrap) and may scroll by itself
// (auto-pan). Each cell is empty or holds a cTileObject pointing to a definition its tile map
// owns; cells are found by index arithmetic, x + y * tileCountX.
//
// The layer refers to its tile map through a watched reference and registers with the map as a
// client: a map that goes first has its clients release their tiles, so no cell ever points into
// a deleted map. Cells hold tiles only while the layer has a map.
//
// Grid sizes are checked wherever they enter: at least one cell per axis, fewer than 2^30 cells
// in all (counted in 64 bits) and tile sizes finite and above zero. The grid is allocated zeroed
// and lazily, so a large grid costs memory only where cells are used, and an allocation the
// system refuses is a refused request rather than an abort.

#include "scene/object/sceneObject.h"
#include "scene/tiles/tileMap.h"
#include "scene/tiles/tileObject.h"

#include <string>

class z2dTileLayer : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   /// A grid holds fewer cells than this.
   static constexpr U64 MaxCellCount = U64(1) << 30;

   z2dTileLayer() = default;
   ~z2dTileLayer() override;
   DECLARE_CONOBJECT(z2dTileLayer);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;
   /// A layer object is never flipped: tiles carry their own flips.
   void setFlip(bool flipX, bool flipY) override {}
   void setFlipX(bool flipX) override {}
   void setFlipY(bool flipY) override {}
   /// Auto-pan, the cursor blink and the pan interpolation, then the base.
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void interpolateObject(F32 fraction) override;

   // ---- the map ---------------------------------------------------------------------------------
   z2dTileMap* getTileMap() const { return mTileMap; }
   /// Moves the client registration from the old map to the new one (or none).
   void setTileMap(z2dTileMap* map);

   // ---- grid ------------------------------------------------------------------------------------
   /// Whether the counts and sizes make a grid this layer can hold.
   static bool isValidGridSize(S64 countX, S64 countY);
   static bool isValidTileSize(F32 sizeX, F32 sizeY);
   /// Releases the tiles and makes a new empty grid; false, with a warning and nothing changed,
   /// for sizes outside the checks above or a grid the system cannot allocate.
   bool createLayer(S64 countX, S64 countY, F32 sizeX, F32 sizeY);
   /// Keeps the tiles of the cells both sizes have, releases the others.
   bool resizeLayer(S64 countX, S64 countY);
   /// Every tile released; the grid keeps its size.
   void clearLayer();
   /// Every tile released and the grid freed.
   void destroyTiles();
   bool setTileSize(F32 sizeX, F32 sizeY);
   bool hasGrid() const { return mTiles != nullptr; }
   U32 getTileCountX() const { return mTileCountX; }
   U32 getTileCountY() const { return mTileCountY; }
   F32 getTileSizeX() const { return mTileSizeX; }
   F32 getTileSizeY() const { return mTileSizeY; }

   void setWrap(bool wrapX, bool wrapY)
   {
      mWrapX = wrapX;
      mWrapY = wrapY;
   }
   bool getWrapX() const { return mWrapX; }
   bool getWrapY() const { return mWrapY; }

   // ---- pan -------------------------------------------------------------------------------------
   /// A jump: the interpolation starts again from the new position.
   void setPanPosition(const Point2F& position);
   void setAutoPan(const Point2F& rate) { mAutoPan = rate; }
   /// Angle 0 scrolls towards negative y, 90 towards positive x.
   void setAutoPanPolar(F32 angleDegrees, F32 speed);
   void resetPanInterpolation();
   const Point2F& getPanPosition() const { return mPanPosition; }
   const Point2F& getAutoPan() const { return mAutoPan; }
   const Point2F& getRenderPan() const { return mRenderPan; }

   // ---- cells (scene/tiles/tileLayerCells.cpp) -----------------------------------------------------------
   /// Valid when the grid exists and the cell lies in it; tile is the cell's tile or null.
   bool getTileObject(S32 x, S32 y, cTileObject*& tile) const;
   bool setStaticTile(S32 x, S32 y, const char* imageMapName, U32 frame);
   /// Shares the map's definition of that animation unless forceUnique asks for a controller of
   /// the cell's own.
   bool setAnimatedTile(S32 x, S32 y, const char* animationName, bool forceUnique);
   /// The id of the new active tile object, or 0.
   S32 setActiveTile(S32 x, S32 y, const char* className, const char* datablockName);
   void clearTile(S32 x, S32 y);
   bool setTileScript(S32 x, S32 y, const char* script);
   bool setTileCustomData(S32 x, S32 y, const char* text);
   bool setTileCollisionActive(S32 x, S32 y, bool on);
   bool setTileCollisionPolyPrimitive(S32 x, S32 y, U32 edgeCount);
   bool setTileCollisionPolyCustom(S32 x, S32 y, U32 count, const Point2F* points);
   bool setTileCollisionScale(S32 x, S32 y, const Point2F& scale);
   bool setTileFlip(S32 x, S32 y, bool flipX, bool flipY);
   const char* getTileScript(S32 x, S32 y) const;
   bool getTileScriptActioned(S32 x, S32 y) const;
   const char* getTileCustomData(S32 x, S32 y) const;
   bool getTileFlip(S32 x, S32 y, bool& flipX, bool& flipY) const;
   /// "static imageMap frame", "animated animation" or "active class"; empty for an empty cell.
   const char* getTileType(S32 x, S32 y) const;
   /// "collisionOn scaleX scaleY count " and "x y " per point of the polygon; empty for an empty
   /// cell.
   const char* getTileCollision(S32 x, S32 y) const;
   /// Scripts may be raised again, animations start over and active tiles initialise again.
   void resetLayer();
   /// resetLayer for a layer just read from a file: its active tiles were made and initialised
   /// by the read and then given their saved state (a test tile's phase), which they keep.
   void resetLoadedLayer();

   // ---- picking (scene/tiles/tileLayerPick.cpp) -----------------------------------------------------------
   /// The cell under a world point, through pan, wrap and rotation; false when the point lies
   /// outside the layer's area or over content beyond an unwrapped grid.
   bool pickTile(const Point2F& worldPoint, S32& column, S32& row) const;

   // ---- drawing (scene/tiles/tileLayerRender.cpp) ---------------------------------------------------------
   /// Only the tiles inside the drawn part: clipped to it under a scene window, culled against the
   /// view when the layer is turned, the whole grid stretched over the area when no scene window
   /// draws (a GUI control showing the object).
   void renderObject(const RectF& view, const RectF& clip) override;
   /// "onTileScript" for the scripted tiles the last drawing showed for the first time.
   void raiseDrawCallbacks() override;

   // ---- the editor overlays (scene/tiles/tileLayerOverlays.cpp) --------------------------------------------
   void setGridActive(bool on) { mGridActive = on; }
   void setCustomIconActive(bool on) { mCustomIconActive = on; }
   void setScriptIconActive(bool on) { mScriptIconActive = on; }
   /// The blink starts again, visible, with the blink time given.
   void setCursorIconActive(bool on, F32 blinkTime);
   void setCursorPosition(const Point2I& cell);
   /// False, with a warning, for a name that is no valid image map or one of fewer than 2 frames.
   bool setTileIcons(const char* imageMapName);
   bool getGridActive() const { return mGridActive; }
   bool getCustomIconActive() const { return mCustomIconActive; }
   bool getScriptIconActive() const { return mScriptIconActive; }
   const Point2I& getCursorPosition() const { return mCursorPosition; }
   z2dImageMapDatablock* getTileIcons() const { return mTileIcons.get(); }

   // ---- collision (scene/tiles/tileLayerCollision.cpp) ----------------------------------------------------
   /// The bodies of the receiving tiles in the area, each placed at most once per scene tick.
   const Vector<z2dPhysics*>& getCollisionAreaPolys(const RectF& area) override;
   /// A tile layer receives collisions and never starts one.
   bool checkCollisionSend(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats& stats) override { return false; }
   /// One polygon over the whole layer (-1..+1 across it) is cut into each tile it reaches.
   bool setCollisionPolyCustom(U32 count, const Point2F* points) override;

   // ---- the "2DTL" stream (scene/tiles/tileLayerStream.cpp) ----------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DTL");
   /// The scene object's stream, then the grid: counts, sizes, wrap, pan and every cell, column
   /// by column. Counts and sizes are checked before the grid is made; a cell that cannot be
   /// placed fails the load.
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

   // ---- files (scene/tiles/tileLayerFile.cpp) ------------------------------------------------------------
   /// Replaces the grid with the file's (directories and zip archives); needs a tile map.
   bool loadTileLayer(const char* fileName);
   /// Writes the layer; the previous file stays whole unless the whole layer was written. Raises
   /// "onLayerSaved".
   bool saveTileLayer(const char* fileName);
   /// The copy loads the same layer file.
   void copyTo(SimObject* target) override;
   const char* getLayerFile() const { return mLayerFile; }
   /// What writing the LayerFile field does: "-" empties it; a name joins the layer to the
   /// global tile map of its scene graph (or of the graph being loaded) and loads the file.
   void setLayerFile(const char* fileName);
   static bool setLayerFileField(void* object, const char* data);

protected:
   /// Places a fresh tile of the definition in the cell (clearing it first); the caller has
   /// raised the definition's count.
   cTileObject* createTileObject(U32 x, U32 y, z2dTileMap::cRootTileNode* definition);
   /// Releases a tile's definition and deletes the tile.
   void releaseTile(cTileObject* tile);
   /// What a placing operation keeps of the cell it replaces.
   struct KeptCellData
   {
      bool flipX = false, flipY = false, receiveCollision = false;
      InternedString script = "";
      std::string customData;
      std::vector<Point2F> polygon;
   };
   /// Remembers the cell's data and empties it; false for a cell outside the grid.
   void keepAndClear(U32 x, U32 y, KeptCellData& kept);
   void restoreCellData(S32 x, S32 y, const KeptCellData& kept);
   /// An animation starts over, an active tile initialises again; once per cell that shows it.
   static void resetTileDefinition(z2dTileMap::cRootTileNode* definition, bool activeTilesToo = true);
   void resetCells(bool activeTilesToo);
   /// The name of the animation an animated definition plays; empty when none.
   static const char* animationNameOf(const z2dTileMap::cRootTileNode* definition);
   cTileObject*& cellAt(U32 x, U32 y) const { return mTiles[size_t(x) + size_t(y) * mTileCountX]; }

private:
   friend struct z2dTileLayerStreamAccess;
   z2dStreamKey mLayerStreamKey;
   WatchedObjectPtr<z2dTileMap> mTileMap;
   InternedString mLayerFile = "";
   U32 mTileCountX = 0, mTileCountY = 0;
   F32 mTileSizeX = 0.0f, mTileSizeY = 0.0f;
   /// calloc'ed, so an untouched part of a large grid stays unbacked; null until createLayer.
   cTileObject** mTiles = nullptr;
   bool mWrapX = false, mWrapY = false;
   Point2F mPanPosition, mAutoPan;
   Point2F mPrePan, mPostPan, mRenderPan;

   // The editor overlays' state; they are drawn by the layer's drawing.
   bool mGridActive = false, mScriptIconActive = false, mCustomIconActive = false, mCursorIconActive = false;
   F32 mCursorBlinkTime = 0.25f;
   F32 mCursorBlinkTimer = 0.0f;
   bool mCursorVisible = true;
   Point2I mCursorPosition;

   ImageMapLockPtr mTileIcons;

   /// What a drawing walk met: the scripted tiles to announce once the view has drawn, and
   /// the tile bodies whose bounds the collision overlay shows.
   struct PendingTileScript
   {
      S32 column, row;
      InternedString script;
   };
   std::vector<PendingTileScript> mPendingTileScripts;
   Vector<z2dPhysics*> mCollisionDebugList;
   /// The bodies the last collision query answered with.
   Vector<z2dPhysics*> mTileCollisionBodies;

   /// One cell's drawing, shared by the clipped and the turned walk: the tile, its icons, its
   /// script and its body for the collision overlay. trim, when given, is the rectangle an
   /// axis-aligned quad is cut to.
   void renderCell(cTileObject* tile, S32 column, S32 row, const Point2F quad[4], const RectF& view, const RectF& clip,
                   const RectF* trim, U32 debugMask, F32 rotation);
   /// The tile's picture alone, by the kind of its definition (which must be set).
   void renderTilePicture(cTileObject* tile, const Point2F quad[4], const RectF& view, const RectF& clip,
                          const RectF* trim);
   void renderCursor(const Point2F quad[4], const RectF* trim);
   void renderAligned(const RectF& view, const RectF& clip);
   void renderTurned(const RectF& view, const RectF& clip);
   void renderFitted(const RectF& view, const RectF& clip);
   void renderCollisionDebug();

public:
   bool getCursorIconActive() const { return mCursorIconActive; }
   bool getCursorVisible() const { return mCursorVisible; }
};

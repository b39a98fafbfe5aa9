#pragma once
// pathGrid2d: a grid of A* search nodes laid over one tile layer, one node per cell, each cell's
// walkability and extra cost taken from its tile's custom data. The grid follows its layer by
// mounting to it, owns the pathAStar2d paths made on it, and shows the last calculated path as
// small triangles while debug drawing is on.
//
// The layer and the paths are watched: a layer deleted under the grid is dropped (the grid then
// has no cells), and a path deleted by script leaves the grid's list at once, so nothing is used
// or deleted twice.

#include "scene/paths/pathAStar.h"
#include "scene/object/sceneObject.h"
#include "scene/tiles/tileLayer.h"

#include <vector>


class pathGrid2d : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   struct Node
   {
      U8 open = 1;
      F32 g = 0.0f;
      F32 h = 0.0f;
      F32 f = 0.0f;
      F32 parentX = -1.0f;
      F32 parentY = -1.0f;
      U8 walkable = 1;
      U32 weight = 0;
   };

   /// The most cells a grid searches (4,096 x 4,096).
   static constexpr U64 MaxCells = U64(1) << 24;

   pathGrid2d() = default;
   ~pathGrid2d() override;
   DECLARE_CONOBJECT(pathGrid2d);

   /// Deletes the paths, the markers and the symbols before leaving the simulation.
   void onRemove() override;
   void onWatchedObjectDeleted(SimObject* object) override;

   /// False with an error for a layer without cells (the layer then stays set).
   bool setTileLayer(z2dTileLayer* layer);
   z2dTileLayer* getTileLayer() const { return mTileLayer; }
   U32 getColumns() const { return mColumns; }
   U32 getRows() const { return mRows; }

   /// Every node back to its unsearched state, its walkability and weight read from the cell.
   void resetNodes();
   /// The walkability and weight rule for a cell value (custom data or setWeight).
   static void applyCellValue(Node& node, S64 value);
   void setWeight(S64 x, S64 y, S64 weight);
   bool isInside(S64 x, S64 y) const { return x >= 0 && y >= 0 && U64(x) < mColumns && U64(y) < mRows; }
   Node& node(S32 x, S32 y) { return mNodes[size_t(x) + size_t(y) * mColumns]; }
   bool isWalkable(S32 x, S32 y) const { return isInside(x, y) && mNodes[size_t(x) + size_t(y) * mColumns].walkable; }

   /// The id of a new path, 0 when its calculation failed.
   S32 createPath(const Point2F& start, const Point2F& destination, bool cutCorners, bool optimise);
   bool deletePath(S32 index);
   bool deletePathId(S32 id);
   void deleteAllPaths();
   /// The path's id, or -1 with a warning.
   S32 getPath(S32 index);
   U32 getPathCount() const { return U32(mPaths.size()); }

   void setDiagonalMovement(bool allowed) { mNoDiagonal = !allowed; }
   bool getNoDiagonal() const { return mNoDiagonal; }

   // ---- debug drawing (scene/paths/pathGridMarkers.cpp) ----------------------------------------------------------
   void setDebugDraw(bool on);
   bool getDebugDraw() const { return mDebugDraw; }
   /// Empties every symbol slot, then removes the markers (only while debugDraw is on).
   void clearSymbols();
   /// A triangle along the record, mounted to the grid; nothing while the grid is in no scene.
   void addMarker(const pathAStarRecord& record);
   void clearMarkers();
   U32 getMarkerCount() const { return U32(mMarkers.size()); }

private:
   void dropLayer();

   U32 mColumns = 0;
   U32 mRows = 0;
   WatchedObjectPtr<z2dTileLayer> mTileLayer;
   std::vector<Node> mNodes;
   std::vector<WatchedObjectPtr<pathAStar2d>> mPaths;
   std::vector<SimObjectPtr> mSymbols;
   std::vector<WatchedObjectPtr<z2dSceneObject>> mMarkers;
   bool mDebugDraw = false;
   /// A new grid allows diagonal steps until told otherwise.
   bool mNoDiagonal = false;
};

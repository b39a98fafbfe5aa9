// The grid's cells and its paths. Walkability and weights are read from the tiles' custom data
// at every reset, so a calculation always searches the layer as it stands.
#include "scene/paths/pathGrid.h"
#include "scene/paths/pathAStar.h"
#include "scene/tiles/tileLayer.h"

#include "console/console.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_CONOBJECT(pathGrid2d);

pathGrid2d::~pathGrid2d() = default;

void pathGrid2d::onRemove()
{
   deleteAllPaths();
   if (mDebugDraw)
      clearSymbols();
   clearMarkers();
   dropLayer();
   Parent::onRemove();
}

void pathGrid2d::onWatchedObjectDeleted(SimObject* object)
{
   // The watched pointers may have been cleared already by the same deletion: an empty one is
   // the deleted object as surely as a match.
   if (object == mTileLayer.get() || (mColumns && !mTileLayer))
   {
      dropLayer();
      return;
   }
   const size_t before = mPaths.size();
   mPaths.erase(std::remove_if(mPaths.begin(), mPaths.end(),
                               [object](const WatchedObjectPtr<pathAStar2d>& path) { return !path || path.get() == object; }),
                mPaths.end());
   if (mPaths.size() == before)
      Parent::onWatchedObjectDeleted(object);
}

void pathGrid2d::dropLayer()
{
   if (z2dTileLayer* layer = mTileLayer.get())
      stopWatchingDeletion(layer);
   mTileLayer = nullptr;
   mColumns = mRows = 0;
   mNodes.clear();
   mNodes.shrink_to_fit();
   for (SimObjectPtr& symbol : mSymbols)
      if (SimObject* object = symbol.get())
         object->deleteObject();
   mSymbols.clear();
}

bool pathGrid2d::setTileLayer(z2dTileLayer* layer)
{
   if (z2dTileLayer* old = mTileLayer.get())
      if (old != layer)
         stopWatchingDeletion(old);
   mTileLayer = layer;
   watchForDeletion(layer);
   mColumns = layer->getTileCountX();
   mRows = layer->getTileCountY();
   if (mColumns == 0 || mRows == 0)
   {
      Con::error("Tile Layer Size is invalid");
      mColumns = mRows = 0;
      mNodes.clear();
      return false;
   }
   // A layer may hold up to 2^30 cells as pointers that cost only address space; search nodes
   // are written whole at every reset, so a grid that large would exhaust memory instead.
   if (U64(mColumns) * mRows > MaxCells)
   {
      Con::error("pathGrid2d::setTileLayer - Tile Layer is too large to search (%u x %u cells).", mColumns, mRows);
      mColumns = mRows = 0;
      mNodes.clear();
      return false;
   }
   mNodes.assign(size_t(mColumns) * mRows, Node());
   resetNodes();
   setSize(layer->getPhysics().getSize());
   mount(layer, Point2F(0.0f, 0.0f), 0.0f, true, true, false, true);
   if (mDebugDraw)
   {
      for (SimObjectPtr& symbol : mSymbols)
         if (SimObject* object = symbol.get())
            object->deleteObject();
      mSymbols.assign(size_t(mColumns) * mRows, SimObjectPtr());
   }
   return true;
}

void pathGrid2d::applyCellValue(Node& node, S64 value)
{
   // Below 0 or above 10 are no weights the design gives: they read as open ground (walkable,
   // weight 0) and as a wall respectively, so a stray number never makes a cell free to cross
   // by accident nor leaves a cell's walkability from an earlier search.
   if (value <= 0)
   {
      node.walkable = 1;
      node.weight = 0;
   }
   else if (value <= 9)
   {
      node.walkable = 1;
      node.weight = U32(value);
   }
   else
   {
      node.walkable = 0;
      node.weight = 0;
   }
}

void pathGrid2d::resetNodes()
{
   z2dTileLayer* layer = mTileLayer.get();
   for (U32 y = 0; y < mRows; ++y)
      for (U32 x = 0; x < mColumns; ++x)
      {
         Node& cell = mNodes[size_t(x) + size_t(y) * mColumns];
         cell.open = 1;
         cell.g = cell.h = cell.f = 0.0f;
         cell.parentX = cell.parentY = -1.0f;
         const char* data = layer ? layer->getTileCustomData(S32(x), S32(y)) : "";
         // The leading integer of the text; none reads 0.
         const S64 value = data && *data ? std::strtoll(data, nullptr, 10) : 0;
         applyCellValue(cell, value);
      }
}

void pathGrid2d::setWeight(S64 x, S64 y, S64 weight)
{
   if (!isInside(x, y))
      return;
   applyCellValue(node(S32(x), S32(y)), weight);
}

// ---- paths -----------------------------------------------------------------------------------------

S32 pathGrid2d::createPath(const Point2F& start, const Point2F& destination, bool cutCorners, bool optimise)
{
   if (mDebugDraw)
      clearSymbols();
   pathAStar2d* path = new pathAStar2d(this, mNoDiagonal);
   path->setIsChild(true);
   // The path's "onAdd" may delete it or this grid.
   WatchedObjectPtr<pathGrid2d> self(this);
   if (!Sim::registerOrDelete(path) || !self)
      return 0;
   WatchedObjectPtr<pathAStar2d> watched(path);
   const bool found = path->calculate(start, destination, cutCorners, optimise);
   if (!watched || !self)
      return 0;
   if (!found)
   {
      path->deleteObject();
      return 0;
   }
   watchForDeletion(path);
   mPaths.emplace_back(path);
   return S32(path->getId());
}

bool pathGrid2d::deletePath(S32 index)
{
   if (index < 0 || size_t(index) >= mPaths.size())
   {
      Con::warn("pathGrid2d::getPath( index ) - Invalid Path '%d'! Currently '%d' Paths available.", index,
                S32(mPaths.size()));
      return false;
   }
   pathAStar2d* path = mPaths[index].get();
   mPaths.erase(mPaths.begin() + index);
   if (path)
   {
      stopWatchingDeletion(path);
      path->deleteObject();
   }
   return true;
}

bool pathGrid2d::deletePathId(S32 id)
{
   for (size_t i = 0; i < mPaths.size(); ++i)
      if (mPaths[i] && S32(mPaths[i]->getId()) == id)
         return deletePath(S32(i));
   Con::warn("pathGrid2d::deletePathId() - Invalid Path ID! (%d)", id);
   return false;
}

void pathGrid2d::deleteAllPaths()
{
   while (!mPaths.empty())
   {
      pathAStar2d* path = mPaths.back().get();
      mPaths.pop_back();
      if (path)
      {
         stopWatchingDeletion(path);
         path->deleteObject();
      }
   }
}

S32 pathGrid2d::getPath(S32 index)
{
   if (index < 0 || size_t(index) >= mPaths.size())
   {
      Con::warn("pathGrid2d::getPath( index ) - Invalid Path '%d'! Currently '%d' Paths available.", index,
                S32(mPaths.size()));
      return -1;
   }
   return mPaths[index] ? S32(mPaths[index]->getId()) : -1;
}

// The grid's debug drawing: one blue triangle per record of the last calculated path, pointing
// along it, mounted to the grid so it follows the layer. Markers need a scene: while the grid is
// in none, nothing is made.
#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"
#include "scene/sceneGraph.h"
#include "scene/kinds/shapeVector.h"
#include "scene/tiles/tileLayer.h"
#include "sim/checkedObjectPtr.h"

void pathGrid2d::setDebugDraw(bool on)
{
   if (mDebugDraw && !on)
      clearSymbols();
   mDebugDraw = on;
   // Slots made now behave as the empty ones setTileLayer would have made.
   if (on && mSymbols.size() != size_t(mColumns) * mRows)
      mSymbols.assign(size_t(mColumns) * mRows, SimObjectPtr());
}

void pathGrid2d::clearSymbols()
{
   if (!mDebugDraw)
      return;
   for (SimObjectPtr& symbol : mSymbols)
   {
      SimObject* object = symbol.get();
      symbol = nullptr;
      if (object)
         object->deleteObject();
   }
   clearMarkers();
}

void pathGrid2d::addMarker(const pathAStarRecord& record)
{
   z2dSceneGraph* graph = getSceneGraph();
   z2dTileLayer* layer = mTileLayer.get();
   if (!graph || !layer)
      return;
   z2dShapeVector* marker = new z2dShapeVector;
   marker->setIsChild(true);
   // The marker's callbacks may delete it, this path grid or the graph.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr graphAlive(graph);
   if (!Sim::registerOrDelete(marker) || !self || !graphAlive)
      return;
   const CheckedObjectPtr markerAlive(marker);
   graph->addToScene(marker);
   if (!markerAlive || !self)
      return;
   marker->setPolyCustom(3, "0 -1 1 1 -1 1");
   marker->setSize(Point2F(layer->getTileSizeX() * 0.25f, layer->getTileSizeY() * 0.5f));
   marker->setLineColour(ColorF(0.0f, 0.0f, 1.0f, 0.5f));
   marker->setFillColour(ColorF(0.0f, 0.0f, 1.0f, 0.25f));
   marker->setRotation(record.angle);
   marker->mount(this, record.position, 0.0f, false, true, true, false);
   marker->setFillMode(true);
   mMarkers.emplace_back(marker);
}

void pathGrid2d::clearMarkers()
{
   while (!mMarkers.empty())
   {
      z2dSceneObject* marker = mMarkers.back().get();
      mMarkers.pop_back();
      if (marker)
         marker->deleteObject();
   }
}

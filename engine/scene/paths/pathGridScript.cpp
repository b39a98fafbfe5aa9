// The grid's script methods.
#include "scene/paths/pathGrid.h"
#include "scene/tiles/tileLayer.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

CONSOLE_METHOD(pathGrid2d, setTileLayer, bool, 3, 3, "(layer Name) - Sets the layer")
{
   // The cast gives null both for a name that finds nothing and for an object of another class, so
   // the one check below covers both.
   z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(Sim::findObject(argv[2]));
   if (!layer)
   {
      Con::warn("pathGrid2d::setTileLayer - Couldn't find object '%s'.", argv[2]);
      return false;
   }
   return object->setTileLayer(layer);
}

CONSOLE_METHOD(pathGrid2d, getTileLayer, S32, 2, 2, "returns the assigned tile layer")
{
   z2dTileLayer* layer = object->getTileLayer();
   return layer ? S32(layer->getId()) : 0;
}

CONSOLE_METHOD(pathGrid2d, setDebugDraw, void, 3, 3, "(bool) - Sets debug draw flag")
{
   object->setDebugDraw(Str::toBool(argv[2]));
}

CONSOLE_METHOD(pathGrid2d, clearSymbols, void, 2, 2, "() -- clears current symbols on map")
{
   object->clearSymbols();
}

CONSOLE_METHOD(pathGrid2d, setDiagonalMovement, void, 3, 3, "(bool) - Enable/Disable diagonal movement")
{
   object->setDiagonalMovement(Str::toBool(argv[2]));
}

CONSOLE_METHOD(pathGrid2d, createPath, S32, 6, 8,
               "(startX / startY, destX / destY, [cut corners?], [optimise?]) - creates a path")
{
   // The refusals differ: -1 means no layer is set, while 0 means a malformed point or that no
   // path was made.
   if (!object->getTileLayer())
   {
      Con::warn("pathGrid2d::createPath( sX / sy , dX dY ) - No tileLayer set!");
      return -1;
   }
   if (getWordElementCount(argv[2]) < 2 || getWordElementCount(argv[3]) < 2)
   {
      Con::warn("pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!");
      return 0;
   }
   // The method demands six arguments, so both flags are present and need no argc test, unlike in
   // pathAStar2d's calculate.
   return object->createPath(getWordElementPoint2F(argv[2], 0), getWordElementPoint2F(argv[3], 0), Str::toBool(argv[4]),
                             Str::toBool(argv[5]));
}

CONSOLE_METHOD(pathGrid2d, deletePath, bool, 3, 3, "(pathIndex) - Deletes a Path.")
{
   // Later paths move down one place: after deletePath(0), the path that was at 1 is at 0. Ids do
   // not change.
   return object->deletePath(Str::toInt(argv[2]));
}

CONSOLE_METHOD(pathGrid2d, deletePathId, void, 3, 3, "deletePathId(pathID) - deletes a Path by Id.")
{
   object->deletePathId(Str::toInt(argv[2]));
}

CONSOLE_METHOD(pathGrid2d, deleteAllPaths, void, 2, 2, "Deletes all Path(s).")
{
   object->deleteAllPaths();
}

CONSOLE_METHOD(pathGrid2d, getPathCount, S32, 2, 2, "Returns the number of paths")
{
   return S32(object->getPathCount());
}

CONSOLE_METHOD(pathGrid2d, getPath, S32, 3, 3, "(pathIndex) - Returns Path by Index.")
{
   return object->getPath(Str::toInt(argv[2]));
}

CONSOLE_METHOD(pathGrid2d, setWeight, void, 5, 5, "(weight) - Sets the weight for this tile, from 0 (passable) to 10 (blocked)")
{
   if (argc != 5)
   {
      Con::warn("pathGrid2d::setWeight -- requires 3 parameters");
      return;
   }
   // Arguments are column, row and weight; a cell outside the grid is ignored without a warning. A
   // weight of 0 or less reads as open ground, 1 to 9 stay walkable, and 10 or more block the
   // cell. The value lasts until resetNodes reads the tile's custom data again.
   object->setWeight(Str::toInt(argv[2]), Str::toInt(argv[3]), Str::toInt(argv[4]));
}

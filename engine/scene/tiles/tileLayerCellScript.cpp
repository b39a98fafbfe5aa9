// The script methods of a tile layer's single cells. A cell is given either as one argument
// holding "x y" (the pair form) or as two arguments x and y (the separate form); each method
// tells them apart by the word count of its first argument together with the argument count.

#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/tiles/tileLayer.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
   /// The cell of a method's arguments; next is the index of the first argument after it.
   struct CellArguments
   {
      S32 x = 0, y = 0;
      S32 next = 0;
   };

   /// The pair form is accepted with pairMin..pairMax arguments in all, the separate form with
   /// separateMin..separateMax.
   bool readCell(S32 argc, const char** argv, S32 pairMin, S32 pairMax, S32 separateMin, S32 separateMax, CellArguments& cell)
   {
      // Script arguments start at argv[2], so fewer than three entries means no cell was given.
      if (argc < 3)
         return false;
      const U32 words = getWordElementCount(argv[2]);
      // The ranges count the two leading entries too. For setStaticTile, ("3 5", map) has argc 4
      // and next 3, so the map is argv[3].
      if (words == 2 && argc >= pairMin && argc <= pairMax)
      {
         cell.x = Str::toInt(getWordElement(argv[2], 0).c_str());
         cell.y = Str::toInt(getWordElement(argv[2], 1).c_str());
         cell.next = 3;
         return true;
      }
      // separateMin must be at least 4, since argv[3] is read without a further check. With (3, 5,
      // map, 2) argc is 6, next is 4 and the frame is argv[5].
      if (words == 1 && argc >= separateMin && argc <= separateMax)
      {
         cell.x = Str::toInt(argv[2]);
         cell.y = Str::toInt(argv[3]);
         cell.next = 4;
         return true;
      }
      // An empty first argument, one of three or more words, or a count outside its form's range
      // ends here with the cell left at its defaults.
      return false;
   }

   const char* argumentOr(S32 argc, const char** argv, S32 index, const char* fallback)
   {
      // Keeps an optional trailing argument from being read past the end of argv.
      return index < argc ? argv[index] : fallback;
   }
}

CONSOLE_METHOD(z2dTileLayer, setStaticTile, bool, 4, 6, "(\"x y\" | x, y, imageMap, [frame = 0]) - Places a frame of an image map.")
{
   CellArguments cell;
   // The lower limits, 4 for the pair and 5 for separate coordinates, guarantee that
   // argv[cell.next] exists. The upper ones leave room for a single optional argument.
   if (!readCell(argc, argv, 4, 5, 5, 6, cell))
   {
      Con::warn("z2dTileLayer::setStaticTile() - Invalid number of parameters!");
      return false;
   }
   // With ("3 5", map) the index is 4 and argc is 4, so the fallback selects frame 0.
   const S32 frame = Str::toInt(argumentOr(argc, argv, cell.next + 1, "0"));
   // A negative frame is no frame of any image map: read unsigned it is beyond every count.
   return object->setStaticTile(cell.x, cell.y, argv[cell.next], U32(frame));
}

CONSOLE_METHOD(z2dTileLayer, setAnimatedTile, bool, 4, 6, "(\"x y\" | x, y, animation, [forceUnique = false]) - Places an animation, shared with the cells that show it unless forced unique.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 4, 5, 5, 6, cell))
   {
      Con::warn("z2dTileLayer::setAnimatedTile() - Invalid number of parameters!");
      return false;
   }
   // Leaving out the last argument reads as false, so the cell shares the map's definition of the
   // animation.
   return object->setAnimatedTile(cell.x, cell.y, argv[cell.next], Str::toBool(argumentOr(argc, argv, cell.next + 1, "0")));
}

CONSOLE_METHOD(z2dTileLayer, setActiveTile, S32, 4, 6, "(\"x y\" | x, y, class, [datablock]) - Places an active tile; its object's id, or 0.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 4, 5, 5, 6, cell))
   {
      Con::warn("z2dTileLayer::setActiveTile() - Invalid number of parameters!");
      // The same value the layer returns when no tile is made, so a script has one failure value
      // to test.
      return 0;
   }
   // A missing datablock is passed on as an empty name rather than as null.
   return object->setActiveTile(cell.x, cell.y, argv[cell.next], argumentOr(argc, argv, cell.next + 1, ""));
}

CONSOLE_METHOD(z2dTileLayer, clearTile, void, 3, 4, "(\"x y\" | x, y) - Empties the cell.")
{
   CellArguments cell;
   // Nothing follows the cell, so each form has exactly one valid count: 3 for "3 5" and 4 for 3,
   // 5.
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::clearTile() - Invalid number of parameters!");
      return;
   }
   object->clearTile(cell.x, cell.y);
}

CONSOLE_METHOD(z2dTileLayer, setTileScript, bool, 4, 6, "(\"x y\" | x, y, script) - The text handed to onTileScript.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 4, 5, 5, 6, cell))
   {
      Con::warn("z2dTileLayer::setTileScript() - Invalid number of parameters!");
      return false;
   }
   // The script is taken from one argument, so text containing spaces has to be quoted by the
   // caller.
   return object->setTileScript(cell.x, cell.y, argv[cell.next]);
}

CONSOLE_METHOD(z2dTileLayer, setTileCustomData, bool, 4, 5, "(\"x y\" | x, y, text) - The cell's free text.")
{
   CellArguments cell;
   // Exact counts: text of several words must arrive as one quoted argument, or the call is
   // refused.
   if (!readCell(argc, argv, 4, 4, 5, 5, cell))
   {
      Con::warn("z2dTileLayer::setTileCustomData() - Invalid number of parameters!");
      return false;
   }
   return object->setTileCustomData(cell.x, cell.y, argv[cell.next]);
}

CONSOLE_METHOD(z2dTileLayer, setTileCollisionActive, bool, 4, 5, "(\"x y\" | x, y, on) - Whether the tile takes part in collisions.")
{
   CellArguments cell;
   // The on/off value is required in both forms, so argv[cell.next] needs no fallback.
   if (!readCell(argc, argv, 4, 4, 5, 5, cell))
   {
      Con::warn("z2dTileLayer::setTileCollisionActive() - Invalid number of parameters!");
      return false;
   }
   return object->setTileCollisionActive(cell.x, cell.y, Str::toBool(argv[cell.next]));
}

CONSOLE_METHOD(z2dTileLayer, setTileCollisionPolyPrimitive, bool, 4, 5, "(\"x y\" | x, y, edgeCount) - A regular collision polygon.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 4, 4, 5, 5, cell))
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid number of parameters!");
      return false;
   }
   // A negative count is no count of edges: it is refused like 0.
   const S32 edges = Str::toInt(argv[cell.next]);
   // Converted directly, -1 would turn into 4294967295 edges.
   return object->setTileCollisionPolyPrimitive(cell.x, cell.y, edges < 0 ? 0u : U32(edges));
}

// The limit of 69 entries leaves 64 after x, y and the count in the separate form, enough for 32
// points written as single coordinates.
CONSOLE_METHOD(z2dTileLayer, setTileCollisionPolyCustom, bool, 5, 69,
               "(\"x y\" | x, y, count, \"x y\"... | x, y... | \"x1 y1 x2 y2 ...\") - A convex collision polygon (-1 to +1).")
{
   CellArguments cell;
   // Both forms get the full range, because the right number of arguments depends on the count and
   // on the layout of the points; each layout checks it below.
   if (!readCell(argc, argv, 5, 69, 5, 69, cell))
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyCustom() - Invalid number of parameters!");
      return false;
   }
   if (cell.next >= argc)
   {
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", 0);
      return false;
   }
   const S32 count = Str::toInt(argv[cell.next]);
   // Limiting the count before it is doubled or used as a size keeps 2 * count from overflowing
   // and the allocation small.
   if (count > z2dPhysics::MaxPolygonVertices)
   {
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!", count,
                S32(z2dPhysics::MaxPolygonVertices));
      return false;
   }
   if (count <= 0)
   {
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", count);
      return false;
   }

   const S32 first = cell.next + 1;
   const S32 following = argc - first;
   // The word count of the first point argument selects the layout: one word for single
   // coordinates, two for a vertex per argument, more for one list. It is 0 when nothing follows
   // the count.
   const U32 words = first < argc ? getWordElementCount(argv[first]) : 0;
   std::vector<Point2F> points(static_cast<size_t>(count));
   if (words == 1)
   {
      // Each vertex takes two arguments. For ("3 5", 3, -1, -1, 1, -1, 0, 1) argc is 10 and first
      // is 4, so 6 follow, matching 2 * 3.
      if (following != 2 * count)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!", following, 2 * count);
         return false;
      }
      for (S32 i = 0; i < count; ++i)
         points[i].set(Str::toFloat(argv[first + 2 * i]), Str::toFloat(argv[first + 2 * i + 1]));
   }
   else if (words == 2)
   {
      if (following != count)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon '%d'; expected '%d'!", following, count);
         return false;
      }
      for (S32 i = 0; i < count; ++i)
      {
         // Only the first argument's words were counted when choosing the layout, so every vertex
         // is tested here before it is read.
         if (getWordElementCount(argv[first + i]) != 2)
         {
            Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid vertex found at vertex '%d'", i);
            return false;
         }
         points[i] = getWordElementPoint2F(argv[first + i], 0);
      }
   }
   else if (words > 2)
   {
      // A list of 3 vertices must hold exactly 6 words; a shorter or longer one is refused before
      // any is read.
      if (words != U32(2 * count))
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!", S32(words), 2 * count);
         return false;
      }
      // Vertex i starts at word 2 * i, so vertex 2 is made of words 4 and 5.
      for (S32 i = 0; i < count; ++i)
         points[i] = getWordElementPoint2F(argv[first], U32(2 * i));
   }
   else
   {
      // Reached when no point follows the count or the first point argument is empty.
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", 0);
      return false;
   }
   return object->setTileCollisionPolyCustom(cell.x, cell.y, U32(count), points.data());
}

// Reads its arguments itself instead of through readCell, because the scale may stand in the same
// string as the cell. Where only sx is given, sy takes its value, so the polygon scales evenly.
CONSOLE_METHOD(z2dTileLayer, setTileCollisionScale, bool, 3, 6, "(\"x y sx [sy]\" | \"x y\", \"sx [sy]\" | x, y, sx, [sy]) - The collision polygon's scale (0 to 1).")
{
   S32 x = 0, y = 0;
   F32 sx = 0.0f, sy = 0.0f;
   const U32 words = getWordElementCount(argv[2]);
   bool read = false;
   // Everything in one string: "3 5 0.5" scales cell (3, 5) by 0.5 on both axes, and a fourth word
   // sets sy apart.
   if (argc == 3 && (words == 3 || words == 4))
   {
      x = Str::toInt(getWordElement(argv[2], 0).c_str());
      y = Str::toInt(getWordElement(argv[2], 1).c_str());
      sx = Str::toFloat(getWordElement(argv[2], 2).c_str());
      sy = words == 4 ? Str::toFloat(getWordElement(argv[2], 3).c_str()) : sx;
      read = true;
   }
   else if (argc == 4 && words == 2)
   {
      // The scale string is counted as well: "0.5" sets both axes, "0.5 1" sets each, and any
      // other word count leaves read false.
      const U32 scaleWords = getWordElementCount(argv[3]);
      if (scaleWords == 1 || scaleWords == 2)
      {
         x = Str::toInt(getWordElement(argv[2], 0).c_str());
         y = Str::toInt(getWordElement(argv[2], 1).c_str());
         sx = Str::toFloat(getWordElement(argv[3], 0).c_str());
         sy = scaleWords == 2 ? Str::toFloat(getWordElement(argv[3], 1).c_str()) : sx;
         read = true;
      }
   }
   else if (argc >= 5 && words == 1)
   {
      // Separate coordinates need at least argc 5, so sx in argv[4] is present; only sy may be
      // missing.
      x = Str::toInt(argv[2]);
      y = Str::toInt(argv[3]);
      sx = Str::toFloat(argv[4]);
      sy = argc > 5 ? Str::toFloat(argv[5]) : sx;
      read = true;
   }
   // One warning serves all the layouts, including a cell pair followed by a malformed scale.
   if (!read)
   {
      Con::warn("z2dTileLayer::setTileCollisionScale() - Invalid number of parameters!");
      return false;
   }
   return object->setTileCollisionScale(x, y, Point2F(sx, sy));
}

CONSOLE_METHOD(z2dTileLayer, setTileFlip, bool, 5, 6, "(\"x y\" | x, y, flipX, flipY) - Mirrors the tile's picture.")
{
   CellArguments cell;
   // Both flags are required, so the counts are exact and argv[cell.next + 1] exists: argv[4] for
   // the pair, argv[5] for separate coordinates.
   if (!readCell(argc, argv, 5, 5, 6, 6, cell))
   {
      Con::warn("z2dTileLayer::setTileFlip() - Invalid number of parameters!");
      return false;
   }
   return object->setTileFlip(cell.x, cell.y, Str::toBool(argv[cell.next]), Str::toBool(argv[cell.next + 1]));
}

CONSOLE_METHOD(z2dTileLayer, getTileType, const char*, 3, 4, "(\"x y\" | x, y) - \"static imageMap frame\", \"animated animation\" or \"active class\".")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileType() - Invalid number of parameters!");
      // An empty cell also answers with an empty string; only the warning marks a malformed call.
      return "";
   }
   return object->getTileType(cell.x, cell.y);
}

CONSOLE_METHOD(z2dTileLayer, getTileFlip, const char*, 3, 4, "(\"x y\" | x, y) - \"flipX flipY\".")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileFlip() - Invalid number of parameters!");
      return "";
   }
   bool flipX = false, flipY = false;
   // An empty result keeps a failed lookup apart from "0 0", the answer for a tile that is not
   // flipped.
   if (!object->getTileFlip(cell.x, cell.y, flipX, flipY))
      return "";
   // The text outlives this call, so it cannot be a local array. Two one-digit flags, the space
   // and the terminator take 4 of the 8 bytes.
   char* buffer = Con::allocReturnBuffer(8);
   std::snprintf(buffer, 8, "%d %d", S32(flipX), S32(flipY));
   return buffer;
}

CONSOLE_METHOD(z2dTileLayer, getTileScript, const char*, 3, 4, "(\"x y\" | x, y) - The tile's script.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileScript() - Invalid number of parameters!");
      return "";
   }
   return object->getTileScript(cell.x, cell.y);
}

CONSOLE_METHOD(z2dTileLayer, getTileScriptActioned, bool, 3, 4, "(\"x y\" | x, y) - Whether the tile's script has been raised.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileScriptActioned() - Invalid number of parameters!");
      // False here means a malformed call, so a script cannot tell it from a script not yet raised
      // by the value alone.
      return false;
   }
   return object->getTileScriptActioned(cell.x, cell.y);
}

CONSOLE_METHOD(z2dTileLayer, getTileCustomData, const char*, 3, 4, "(\"x y\" | x, y) - The tile's custom data.")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileCustomData() - Invalid number of parameters!");
      return "";
   }
   return object->getTileCustomData(cell.x, cell.y);
}

CONSOLE_METHOD(z2dTileLayer, getTileCollision, const char*, 3, 4, "(\"x y\" | x, y) - \"active scaleX scaleY count x y ...\".")
{
   CellArguments cell;
   if (!readCell(argc, argv, 3, 3, 4, 4, cell))
   {
      Con::warn("z2dTileLayer::getTileCollision() - Invalid number of parameters!");
      return "";
   }
   // The polygon's point count is the fourth word, so point i is found at words 4 + 2 * i and 5 +
   // 2 * i, counted from 0.
   return object->getTileCollision(cell.x, cell.y);
}

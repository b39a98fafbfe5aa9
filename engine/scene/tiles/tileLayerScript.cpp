// The script methods of a tile layer's grid: creating, resizing and clearing it, wrap, pan,
// auto-pan and tile size.

#include "scene/tiles/tileLayer.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

#include <cmath>
#include <cstdio>

namespace
{
   /// A count given as floating-point text, truncated to a whole number; anything that is no
   /// finite number inside 64 bits becomes 0, which every size check refuses.
   S64 truncatedCount(const char* text)
   {
      // No end pointer is passed, so trailing text is ignored and text with no leading number
      // reads as 0: "12abc" gives 12, "abc" gives 0, and "1e3" gives 1000.
      const double value = std::strtod(text, nullptr);
      // Converting a double outside the range of S64 is undefined behaviour, so this test has to
      // come before the cast. The bound sits a little under 2^63 (about 9.22e18), and the finite
      // test also stops NaN, which would pass the comparison.
      if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
         return 0;
      // The cast drops the fraction towards zero: "2.9" becomes 2 and "-0.5" becomes 0.
      return S64(value);
   }

   /// A pair given as one two-word argument (argc == first + 1) or as two arguments
   /// (argc == first + 2, the first of them one word); false for any other form.
   bool readPair(S32 argc, const char** argv, S32 first, const char*& a, const char*& b, std::string words[2])
   {
      // The callers pass first as 2, the index of the first script argument, so argc 3 means a
      // single argument such as "4 5" and argc 4 means two.
      if (argc == first + 1 && getWordElementCount(argv[first]) == 2)
      {
         // The two words are kept in the caller's array because a and b point into these strings.
         // The array must outlive every use of the pointers, and assigning to it again would
         // invalidate them.
         words[0] = getWordElement(argv[first], 0);
         words[1] = getWordElement(argv[first], 1);
         a = words[0].c_str();
         b = words[1].c_str();
         return true;
      }
      // Only the first of the two arguments has its words counted: ("4 5", "6") is refused here,
      // while the second argument is handed on as it stands.
      if (argc == first + 2 && getWordElementCount(argv[first]) == 1)
      {
         a = argv[first];
         b = argv[first + 1];
         return true;
      }
      // On failure a and b keep what the caller put in them, null in the methods below, so they
      // must not be converted.
      return false;
   }
}

CONSOLE_METHOD(z2dTileLayer, createLayer, void, 6, 6, "(countX, countY, sizeX, sizeY) - Makes a new empty grid.")
{
   // The counts go through truncatedCount, not Str::toInt as in the resizing methods, so "1e3"
   // makes 1000 columns and a count that is no finite number arrives as 0.
   object->createLayer(truncatedCount(argv[2]), truncatedCount(argv[3]), Str::toFloat(argv[4]), Str::toFloat(argv[5]));
}

CONSOLE_METHOD(z2dTileLayer, clearLayer, void, 2, 2, "() - Empties every cell.")
{
   object->clearLayer();
}

CONSOLE_METHOD(z2dTileLayer, setTileCountX, void, 3, 3, "(count) - Resizes the grid's columns.")
{
   // resizeLayer takes both counts, so the current row count is passed back to leave that axis
   // alone.
   object->resizeLayer(Str::toInt(argv[2]), object->getTileCountY());
}

CONSOLE_METHOD(z2dTileLayer, setTileCountY, void, 3, 3, "(count) - Resizes the grid's rows.")
{
   object->resizeLayer(object->getTileCountX(), Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, getTileCountX, S32, 2, 2, "() - The number of columns.")
{
   return S32(object->getTileCountX());
}

CONSOLE_METHOD(z2dTileLayer, getTileCountY, S32, 2, 2, "() - The number of rows.")
{
   return S32(object->getTileCountY());
}

CONSOLE_METHOD(z2dTileLayer, getTileCount, const char*, 2, 2, "() - \"columns rows\".")
{
   // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
   // bytes are enough.
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", S32(object->getTileCountX()), S32(object->getTileCountY()));
   return buffer;
}

CONSOLE_METHOD(z2dTileLayer, resizeLayer, void, 3, 4, "(\"countX countY\" | countX, countY) - Resizes the grid, keeping the tiles both sizes have.")
{
   const char *a = nullptr, *b = nullptr;
   // Declared beside the pointers because a and b may point into it until the call at the end.
   std::string words[2];
   if (!readPair(argc, argv, 2, a, b, words))
   {
      Con::warn("z2dTileLayer::resizeLayer() - Invalid number of parameters!");
      return;
   }
   object->resizeLayer(Str::toInt(a), Str::toInt(b));
}

CONSOLE_METHOD(z2dTileLayer, setWrapX, void, 3, 3, "(wrap) - Whether the columns repeat.")
{
   // The layer sets both flags together, so the other axis is read back and passed unchanged.
   object->setWrap(Str::toBool(argv[2]), object->getWrapY());
}

CONSOLE_METHOD(z2dTileLayer, setWrapY, void, 3, 3, "(wrap) - Whether the rows repeat.")
{
   object->setWrap(object->getWrapX(), Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, setWrap, void, 4, 4, "(wrapX, wrapY) - Whether columns and rows repeat.")
{
   object->setWrap(Str::toBool(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(z2dTileLayer, getWrapX, bool, 2, 2, "() - Whether the columns repeat.")
{
   return object->getWrapX();
}

CONSOLE_METHOD(z2dTileLayer, getWrapY, bool, 2, 2, "() - Whether the rows repeat.")
{
   return object->getWrapY();
}

CONSOLE_METHOD(z2dTileLayer, setPanPositionX, void, 3, 3, "(x) - Scrolls the content to x.")
{
   // With the pan at (3, 7), an x of 5 gives (5, 7). The y is the one in force at the call, which
   // matters while auto-pan is moving it.
   object->setPanPosition(Point2F(Str::toFloat(argv[2]), object->getPanPosition().y));
}

CONSOLE_METHOD(z2dTileLayer, setPanPositionY, void, 3, 3, "(y) - Scrolls the content to y.")
{
   object->setPanPosition(Point2F(object->getPanPosition().x, Str::toFloat(argv[2])));
}

CONSOLE_METHOD(z2dTileLayer, setPanPosition, void, 3, 4, "(\"x y\" | x, y) - Scrolls the content there.")
{
   const char *a = nullptr, *b = nullptr;
   std::string words[2];
   if (!readPair(argc, argv, 2, a, b, words))
   {
      Con::warn("z2dTileLayer::setPanPosition() - Invalid number of parameters!");
      return;
   }
   object->setPanPosition(Point2F(Str::toFloat(a), Str::toFloat(b)));
}

CONSOLE_METHOD(z2dTileLayer, getPanPositionX, F32, 2, 2, "() - The pan position's x.")
{
   return object->getPanPosition().x;
}

CONSOLE_METHOD(z2dTileLayer, getPanPositionY, F32, 2, 2, "() - The pan position's y.")
{
   return object->getPanPosition().y;
}

CONSOLE_METHOD(z2dTileLayer, setAutoPanX, void, 3, 3, "(rate) - The pan's change along x per second.")
{
   object->setAutoPan(Point2F(Str::toFloat(argv[2]), object->getAutoPan().y));
}

CONSOLE_METHOD(z2dTileLayer, setAutoPanY, void, 3, 3, "(rate) - The pan's change along y per second.")
{
   object->setAutoPan(Point2F(object->getAutoPan().x, Str::toFloat(argv[2])));
}

CONSOLE_METHOD(z2dTileLayer, setAutoPan, void, 3, 4, "(\"x y\" | x, y) - The pan's change per second.")
{
   const char *a = nullptr, *b = nullptr;
   std::string words[2];
   if (!readPair(argc, argv, 2, a, b, words))
   {
      Con::warn("z2dTileLayer::setAutoPan() - Invalid number of parameters!");
      return;
   }
   object->setAutoPan(Point2F(Str::toFloat(a), Str::toFloat(b)));
}

CONSOLE_METHOD(z2dTileLayer, setAutoPanPolar, void, 4, 4, "(angle, speed) - Auto-pan towards the angle (0 up, 90 right).")
{
   object->setAutoPanPolar(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
}

CONSOLE_METHOD(z2dTileLayer, getAutoPanX, F32, 2, 2, "() - The auto-pan's x rate.")
{
   return object->getAutoPan().x;
}

CONSOLE_METHOD(z2dTileLayer, getAutoPanY, F32, 2, 2, "() - The auto-pan's y rate.")
{
   return object->getAutoPan().y;
}

CONSOLE_METHOD(z2dTileLayer, setTileSizeX, void, 3, 3, "(width) - The tile width.")
{
   object->setTileSize(Str::toFloat(argv[2]), object->getTileSizeY());
}

CONSOLE_METHOD(z2dTileLayer, setTileSizeY, void, 3, 3, "(height) - The tile height.")
{
   object->setTileSize(object->getTileSizeX(), Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, setTileSize, void, 3, 4, "(\"width height\" | size | width, height) - The tile size.")
{
   // readPair does not fit here because one single word is also valid: "32" makes tiles 32 by 32,
   // while "32 16" and (32, 16) both make them 32 by 16.
   if (argc == 3 && getWordElementCount(argv[2]) == 2)
      object->setTileSize(Str::toFloat(getWordElement(argv[2], 0).c_str()), Str::toFloat(getWordElement(argv[2], 1).c_str()));
   else if (argc == 3 && getWordElementCount(argv[2]) == 1)
      object->setTileSize(Str::toFloat(argv[2]), Str::toFloat(argv[2]));
   else if (argc == 4)
      object->setTileSize(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
   else
      Con::warn("z2dTileLayer::setTileSize() - Invalid number of parameters!");
}

CONSOLE_METHOD(z2dTileLayer, getTileSizeX, F32, 2, 2, "() - The tile width.")
{
   return object->getTileSizeX();
}

CONSOLE_METHOD(z2dTileLayer, getTileSizeY, F32, 2, 2, "() - The tile height.")
{
   return object->getTileSizeY();
}

CONSOLE_METHOD(z2dTileLayer, getTileSize, const char*, 2, 2, "() - \"width height\".")
{
   // "%f" writes the largest F32 with 39 digits before the point, so a pair can need up to 96
   // bytes, far more than the counts do. Six decimals are kept, so a smaller remainder is lost in
   // the text.
   char* buffer = Con::allocReturnBuffer(128);
   std::snprintf(buffer, 128, "%f %f", object->getTileSizeX(), object->getTileSizeY());
   return buffer;
}

CONSOLE_METHOD(z2dTileLayer, resetLayer, void, 2, 2, "() - Tile scripts may be raised again; animations and active tiles start over.")
{
   // Drawing marks a tile when it queues the tile's script and does not queue it again while the
   // mark stands, so a script calls this to have onTileScript raised again for tiles in view.
   object->resetLayer();
}

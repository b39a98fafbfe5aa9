// The scene window's script methods other than the camera's: its graph, render masks, the hidden
// object, mouse settings, the debug banner and point conversions.
#include "scene/window/sceneWindow.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstdlib>

namespace
{
   /// A mask from a list of numbers 0 to 31, in one argument or one per argument; false (after the
   /// method's invalid-count message) when the first argument is empty.
   bool readMask(S32 argc, const char** argv, const char* method, const char* kind, U32& mask)
   {
      // argc counts the method's name and the object too, so the script's own arguments start at
      // argv[2].
      if (argc < 3 || getWordElementCount(argv[2]) == 0)
      {
         Con::warn("z2dSceneWindow::%s() - Invalid number of parameters!", method);
         // The mask is left unset here, so callers may use it only after a true result.
         return false;
      }
      mask = 0;
      auto take = [&](const std::string& text) {
         const long n = std::strtol(text.c_str(), nullptr, 10);
         // A number out of range is dropped and the others still count. If all are dropped, the
         // result is true with a mask of 0.
         if (n < 0 || n > 31)
         {
            Con::warn("z2dSceneWindow::%s() - Invalid %s specified (%d); skipped!", method, kind, S32(n));
            return;
         }
         // "0 3 5" gives 1 + 8 + 32 = 41; a repeated number changes nothing. The 1 is unsigned so
         // that bit 31 can be set without overflowing a signed int.
         mask |= 1u << U32(n);
      };
      // A single argument is split into its words, while of several arguments each gives its first
      // word only: "1 2" and "3" set bits 1 and 3, a mask of 10.
      if (argc == 3)
      {
         const U32 count = getWordElementCount(argv[2]);
         for (U32 i = 0; i < count; ++i)
            take(getWordElement(argv[2], i));
      }
      else
      {
         for (S32 i = 2; i < argc; ++i)
            take(getWordElement(argv[i], 0));
      }
      return true;
   }

   /// A point as (x, y) or one argument "x y"; false for other forms.
   bool readPoint(S32 argc, const char** argv, Point2F& point)
   {
      // Exactly two words are needed: "4 9" is the point (4, 9), but "4 9 1" is refused and leaves
      // the point as it was.
      if (argc == 3 && getWordElementCount(argv[2]) == 2)
      {
         point.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[2], 1));
         return true;
      }
      if (argc == 4)
      {
         point.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[3], 0));
         return true;
      }
      return false;
   }

   // The format must take two doubles. The buffer comes from the console, so callers hand it back
   // to the script without freeing it.
   char* formatPoint(const char* format, F64 x, F64 y)
   {
      char* out = Con::allocReturnBuffer(128);
      std::snprintf(out, 128, format, x, y);
      return out;
   }

   /// r g b [a] words of one argument; false with fewer than three.
   bool readColourWords(const char* text, ColorF& colour)
   {
      // The fourth word is alpha and defaults to opaque. With too few words the colour keeps the
      // value the caller gave it.
      const U32 count = getWordElementCount(text);
      if (count < 3)
         return false;
      colour = ColorF(getWordElementF32(text, 0), getWordElementF32(text, 1), getWordElementF32(text, 2),
                      count > 3 ? getWordElementF32(text, 3) : 1.0f);
      return true;
   }
}

CONSOLE_METHOD(z2dSceneWindow, getWindowExtents, const char*, 2, 2, "() - position x y, width and height.")
{
   // Four 32-bit numbers of at most 11 characters, three blanks and the end mark need 48 bytes at
   // most.
   char* out = Con::allocReturnBuffer(64);
   std::snprintf(out, 64, "%d %d %d %d", object->getPosition().x, object->getPosition().y, object->getExtent().x,
                 object->getExtent().y);
   return out;
}

CONSOLE_METHOD(z2dSceneWindow, getSceneGraph, const char*, 2, 2, "() - The graph's id, or nothing.")
{
   z2dSceneGraph* graph = object->getSceneGraph();
   if (!graph)
      return "";
   char* out = Con::allocReturnBuffer(16);
   std::snprintf(out, 16, "%d", S32(graph->getId()));
   return out;
}

CONSOLE_METHOD(z2dSceneWindow, setSceneGraph, void, 2, 3, "([sceneGraph]) - Shows that graph; none detaches.")
{
   if (argc < 3)
   {
      object->resetSceneGraph();
      return;
   }
   z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(Sim::findObject(argv[2]));
   // An argument that names no scene graph, or an object of another class, keeps the current
   // graph; only a call without an argument detaches it.
   if (!graph)
   {
      Con::warn("z2dSceneWindow::setSceneGraph() - Couldn't find object '%s'.", argv[2]);
      return;
   }
   object->setSceneGraph(graph);
}

CONSOLE_METHOD(z2dSceneWindow, resetSceneGraph, void, 2, 2, "() - Detaches the graph.")
{
   object->resetSceneGraph();
}

// The limit of 34 is the method's name, the object and 32 numbers, one for each bit of the mask.
CONSOLE_METHOD(z2dSceneWindow, setRenderGroups, void, 3, 34, "(groups$) - Renders those graph groups only.")
{
   U32 mask;
   // setRenderMasks takes both masks, layers first, so the layer mask is read back and passed on
   // unchanged.
   if (readMask(argc, argv, "setRenderGroups", "group", mask))
      object->setRenderMasks(object->getRenderLayerMask(), mask);
}

CONSOLE_METHOD(z2dSceneWindow, setRenderLayers, void, 3, 34, "(layers$) - Renders those layers only.")
{
   U32 mask;
   // The mirror of setRenderGroups: the new mask goes first here and the group mask is kept.
   if (readMask(argc, argv, "setRenderLayers", "layer", mask))
      object->setRenderMasks(mask, object->getRenderGroupMask());
}

// Takes finished masks, not lists of numbers: "5" means layers 0 and 2 here, while setRenderLayers
// reads "5" as layer 5 alone, a mask of 32.
CONSOLE_METHOD(z2dSceneWindow, setRenderMasks, void, 3, 4, "(layerMask, [groupMask])")
{
   // Read as unsigned so that a mask with bit 31 set is not cut off at the largest signed value
   // where long has 32 bits. Only decimal text is understood.
   const U32 layers = U32(std::strtoul(argv[2], nullptr, 10));
   const U32 groups = argc > 3 ? U32(std::strtoul(argv[3], nullptr, 10)) : object->getRenderGroupMask();
   object->setRenderMasks(layers, groups);
}

CONSOLE_METHOD(z2dSceneWindow, getRenderLayerMask, S32, 2, 2, "()")
{
   // A mask with bit 31 set reaches the script as a negative number, all 32 bits as -1. Passing
   // that back to setRenderMasks restores the same mask, because strtoul wraps a negative number
   // round.
   return S32(object->getRenderLayerMask());
}

CONSOLE_METHOD(z2dSceneWindow, getRenderGroupMask, S32, 2, 2, "()")
{
   return S32(object->getRenderGroupMask());
}

CONSOLE_METHOD(z2dSceneWindow, getDontRenderObject, S32, 2, 2, "() - The hidden object's id, or 0.")
{
   z2dSceneObject* hidden = object->getDontRenderObject();
   return hidden ? S32(hidden->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneWindow, setDontRenderObject, bool, 3, 3, "(sceneObject) - Leaves it out of this window.")
{
   // An argument that names no scene object becomes null and is handed on as such; the answer is
   // true in either case.
   object->setDontRenderObject(dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2])));
   return true;
}

CONSOLE_METHOD(z2dSceneWindow, setUseWindowMouseEvents, void, 3, 3, "(bool)")
{
   object->mUseWindowMouseEvents = Str::toBool(argv[2]);
}

CONSOLE_METHOD(z2dSceneWindow, setUseObjectMouseEvents, void, 3, 3, "(bool)")
{
   // Only the flag changes: no onMouseLeave is raised here for objects now under the pointer.
   object->mUseObjectMouseEvents = Str::toBool(argv[2]);
}

CONSOLE_METHOD(z2dSceneWindow, getUseWindowMouseEvents, bool, 2, 2, "()")
{
   return object->mUseWindowMouseEvents;
}

CONSOLE_METHOD(z2dSceneWindow, getUseObjectMouseEvents, bool, 2, 2, "()")
{
   return object->mUseObjectMouseEvents;
}

CONSOLE_METHOD(z2dSceneWindow, setObjectMouseEventGroupFilter, void, 3, 34, "(groups$)")
{
   U32 mask;
   // After a warning for an empty list the filter keeps its former value.
   if (readMask(argc, argv, "setObjectMouseEventGroupFilter", "group", mask))
      object->mObjectMouseGroupFilter = mask;
}

CONSOLE_METHOD(z2dSceneWindow, setObjectMouseEventLayerFilter, void, 3, 34, "(layers$)")
{
   U32 mask;
   if (readMask(argc, argv, "setObjectMouseEventLayerFilter", "layer", mask))
      object->mObjectMouseLayerFilter = mask;
}

CONSOLE_METHOD(z2dSceneWindow, setObjectMouseEventInvisibleFilter, void, 3, 3, "(bool useInvisible)")
{
   object->mObjectMouseUseInvisible = Str::toBool(argv[2]);
}

// Takes finished masks like setRenderMasks, but with the group mask first and the layer mask
// second.
CONSOLE_METHOD(z2dSceneWindow, setObjectMouseEventFilter, void, 4, 5, "(groupMask, layerMask, [useInvisible?])")
{
   object->mObjectMouseGroupFilter = U32(std::strtoul(argv[2], nullptr, 10));
   object->mObjectMouseLayerFilter = U32(std::strtoul(argv[3], nullptr, 10));
   // Leaving the third argument out sets this to false; it does not keep the former setting.
   object->mObjectMouseUseInvisible = argc > 4 && Str::toBool(argv[4]);
}

CONSOLE_METHOD(z2dSceneWindow, setLockMouse, void, 3, 3, "(bool)")
{
   // Neither locks nor unlocks by itself: the button handlers read the flag at the next press or
   // release.
   object->mLockMouse = Str::toBool(argv[2]);
}

CONSOLE_METHOD(z2dSceneWindow, getLockMouse, bool, 2, 2, "()")
{
   return object->mLockMouse;
}

// The number of arguments decides how the colours are read. With argc 4 both defaults stand, with
// 5 or 6 each colour is one argument of three or four words, and from 7 on each component is an
// argument of its own.
CONSOLE_METHOD(z2dSceneWindow, setDebugBanner, void, 4, 12, "(fontName, fontSize, [textColour], [backgroundColour])")
{
   const ColorF defaultBackground(0.5f, 0.5f, 0.5f, 0.2f);
   ColorF text(0, 0, 0, 1), background = defaultBackground;
   if (argc == 5 || argc == 6)
   {
      // Each failed check returns before setDebugFont, so a bad colour leaves the font and both
      // colours as they were.
      if (!readColourWords(argv[4], text))
      {
         Con::warn("z2dSceneWindow::setDebugBanner() - Invalid debug text colour specified; Must be at least three "
                   "elements! (%s)",
                   argv[4]);
         return;
      }
      if (argc == 6 && !readColourWords(argv[5], background))
      {
         Con::warn("z2dSceneWindow::setDebugBanner() - Invalid debug banner colour specified; Must be at least three "
                   "elements! (%s)",
                   argv[5]);
         return;
      }
   }
   else if (argc >= 7)
   {
      // Several words in the first component mean that the two forms were mixed, which is refused.
      if (getWordElementCount(argv[4]) != 1)
      {
         Con::warn("z2dSceneWindow::setDebugBanner() - Invalid debug text colour specified; Must be at least three "
                   "elements! (%s)",
                   argv[4]);
         return;
      }
      // Only argc 8 and 12 carry a text alpha. 11 could be four text and three background values
      // or the reverse; it is read as three for the text and four for the background.
      const bool textAlpha = argc == 8 || argc == 12;
      text = ColorF(getWordElementF32(argv[4], 0), getWordElementF32(argv[5], 0), getWordElementF32(argv[6], 0),
                    textAlpha ? getWordElementF32(argv[7], 0) : 1.0f);
      // The background's first component: with argc 12 it takes argv[8] to argv[10] and its alpha
      // from argv[11], with argc 11 argv[7] to argv[9] and its alpha from argv[10].
      const S32 start = textAlpha ? 8 : 7;
      if (argc >= 10)
      {
         // A background given as three numbers is opaque, unlike the default one with its alpha of
         // 0.2.
         F32 alpha = 1.0f;
         if (argc == 11)
            alpha = getWordElementF32(argv[10], 0);
         else if (argc == 12)
            alpha = getWordElementF32(argv[11], 0);
         background = ColorF(getWordElementF32(argv[start], 0), getWordElementF32(argv[start + 1], 0),
                             getWordElementF32(argv[start + 2], 0), alpha);
      }
   }
   object->setDebugFont(argv[2], S32(std::strtol(argv[3], nullptr, 10)), text, background);
}

CONSOLE_METHOD(z2dSceneWindow, setMousePosition, void, 3, 4, "(x, y) - Puts the cursor on that world point.")
{
   Point2F point;
   if (!readPoint(argc, argv, point))
   {
      Con::warn("z2dSceneWindow::setMousePosition() - Invalid number of parameters!");
      return;
   }
   object->setMousePosition(point);
}

CONSOLE_METHOD(z2dSceneWindow, getMousePosition, const char*, 2, 2, "() - The cursor in world units.")
{
   const Point2F p = object->getMousePosition();
   return formatPoint("%f %f", p.x, p.y);
}

CONSOLE_METHOD(z2dSceneWindow, getWorldPoint, const char*, 3, 4, "(x, y) - A window point in the world.")
{
   Point2F point;
   if (!readPoint(argc, argv, point))
   {
      Con::warn("z2dSceneWindow::getWorldPoint() - Invalid number of parameters!");
      return "";
   }
   // Brings the view up to date before converting, as the mouse callbacks do, so that the answer
   // fits the current camera and window.
   object->calculateCurrentView();
   const Point2F world = object->windowToWorldPoint(point);
   return formatPoint("%f %f", world.x, world.y);
}

CONSOLE_METHOD(z2dSceneWindow, getWindowPoint, const char*, 3, 4, "(x, y) - A world point in the window.")
{
   Point2F point;
   if (!readPoint(argc, argv, point))
   {
      Con::warn("z2dSceneWindow::getWindowPoint() - Invalid number of parameters!");
      return "";
   }
   object->calculateCurrentView();
   const Point2F window = object->worldToWindowPoint(point);
   return formatPoint("%f %f", window.x, window.y);
}

CONSOLE_METHOD(z2dSceneWindow, getCanvasPoint, const char*, 3, 4, "(x, y) - A window point on the canvas.")
{
   Point2F point;
   if (!readPoint(argc, argv, point))
   {
      Con::warn("z2dSceneWindow::getCanvasPoint() - Invalid number of parameters!");
      return "";
   }
   // A plain shift between window and canvas, so no view is needed. Fractions are cut off towards
   // zero: 10.9 becomes 10.
   const Point2I canvas = object->localToGlobalCoord(Point2I(S32(point.x), S32(point.y)));
   char* out = Con::allocReturnBuffer(64);
   std::snprintf(out, 64, "%d %d", canvas.x, canvas.y);
   return out;
}

CONSOLE_METHOD(z2dSceneWindow, getIsWindowPoint, bool, 3, 4, "(x, y) - Whether the world point is on the window.")
{
   Point2F point;
   if (!readPoint(argc, argv, point))
   {
      Con::warn("z2dSceneWindow::getIsWindowPoint() - Invalid number of parameters!");
      // The same answer as for a point off the window; only the warning tells the two apart.
      return false;
   }
   return object->getIsWindowPoint(point);
}

// The editor overlays of a tile layer: grid lines, icons over tiles with custom data or a script,
// and a blinking cursor cell, all drawn by the layer's drawing from the icon image map's frames
// (0 custom data, 1 script, 3 cursor; the map's last frame stands in for a missing one).

#include "scene/object/sceneObjectScriptArguments.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"
#include "sim/simManager.h"

namespace
{
   constexpr U32 MinimumIconFrames = 2;
}

void z2dTileLayer::setCursorIconActive(bool on, F32 blinkTime)
{
   mCursorIconActive = on;
   mCursorBlinkTime = blinkTime;
   mCursorBlinkTimer = blinkTime;
   mCursorVisible = true;
}

void z2dTileLayer::setCursorPosition(const Point2I& cell)
{
   mCursorPosition = cell;
   mCursorBlinkTimer = mCursorBlinkTime;
   mCursorVisible = true;
}

bool z2dTileLayer::setTileIcons(const char* imageMapName)
{
   z2dImageMapDatablock* imageMap = nullptr;
   if (!Sim::findObject(imageMapName, imageMap) || !imageMap->getIsValid())
   {
      Con::warn("z2dTileLayer::setTileIcons() - z2dImageMapDatablock Datablock is invalid! (%s)", imageMapName);
      return false;
   }
   if (imageMap->getFrameCount() < MinimumIconFrames)
   {
      Con::warn("z2dTileLayer::setTileIcons() - Invalid Number of Frames available %d; require at least %d! (%s)",
                S32(imageMap->getFrameCount()), S32(MinimumIconFrames), imageMapName);
      return false;
   }
   mTileIcons = imageMap;
   return true;
}

CONSOLE_METHOD(z2dTileLayer, setGridActive, void, 3, 3, "(bool) - Grid lines over the drawn tiles.")
{
   object->setGridActive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, setCustomIconActive, void, 3, 3, "(bool) - An icon over tiles with custom data.")
{
   object->setCustomIconActive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, setScriptIconActive, void, 3, 3, "(bool) - An icon over tiles with a script.")
{
   object->setScriptIconActive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTileLayer, setCursorIconActive, void, 3, 4, "(bool, [blinkTime = 0.25]) - The blinking cursor cell.")
{
   object->setCursorIconActive(Str::toBool(argv[2]), argc > 3 ? Str::toFloat(argv[3]) : 0.25f);
}

CONSOLE_METHOD(z2dTileLayer, setCursorPosition, void, 3, 4, "(\"x y\" | x, y) - The cell the cursor marks.")
{
   Point2F cell;
   S32 next = 0;
   if (!z2dScriptArguments::readVector(argc, argv, 2, 3, cell, next) || next != argc)
   {
      Con::warn("z2dTileLayer::setCursorPosition() - Invalid number of parameters!");
      return;
   }
   // Cells are whole numbers; anything that is no number within them leaves the cursor where it is.
   if (!(std::fabs(cell.x) < 2.0e9f && std::fabs(cell.y) < 2.0e9f))
      return;
   object->setCursorPosition(Point2I(S32(cell.x), S32(cell.y)));
}

CONSOLE_METHOD(z2dTileLayer, setTileIcons, void, 3, 3, "(imageMapName) - The icons of the overlays (at least 2 frames).")
{
   object->setTileIcons(argv[2]);
}

#pragma once
// The keyboard's layout and the system's mouse cursors.

#include <cstdint>

namespace Host
{
   /// The character the key at scancode (USB usage) types without modifiers in the current
   /// layout; 0 for keys that type none.
   uint32_t keyCharacter(uint32_t scancode);

   /// The system cursors, in the engine's shape order.
   enum class SystemCursor
   {
      Arrow,
      Wait,
      Crosshair,
      SizeWestEast,
      SizeNorthSouth,
      SizeAll,
      TextBeam,
      SizeNorthEastSouthWest,
      SizeNorthWestSouthEast,
   };
   /// Shows the given system cursor over the game's windows; false without a display.
   bool setSystemCursor(SystemCursor cursor);
   /// Frees the cursors made so far (the video layer stops).
   void releaseSystemCursors();
}

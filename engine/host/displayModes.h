#pragma once
// What the display devices need to know about the display: the modes the first display offers,
// the window's gamma ramps, and the ids of the primary graphics card.

#include <cstdint>
#include <vector>

namespace Host
{
   struct DisplayMode
   {
      int width;
      int height;
      /// Bytes per pixel times 8: a mode of 8 bits per channel counts as 32.
      int bitsPerPixel;
   };

   /// The modes of the first display in the order the system lists them (repeats included);
   /// empty while no display is open.
   std::vector<DisplayMode> listDisplayModes();
   /// True when the first display lists a mode of exactly that size and depth.
   bool hasDisplayMode(int width, int height, int bitsPerPixel);

   /// The ramps of the display a window is on (window: the window's native handle).
   bool getGammaRamp(void* window, uint16_t ramps[3][256]);
   bool setGammaRamp(void* window, const uint16_t ramps[3][256]);

   /// The primary graphics card's PCI ids as "VEN_10DE" and "DEV_1B80" (9 bytes each with the
   /// terminator); "VEN_0000" and "DEV_0000" when the system does not tell.
   void readPrimaryDisplayAdapterIds(char vendor[16], char device[16]);
}

#pragma once
// What the Voodoo 2 device asks the Glide libraries: the hardware-configuration record as Glide 2
// lays it out (the engine reads the board count, and of the first board its frame-buffer
// megabytes and whether two boards run scan-line interleaved), and the entry points it calls. The
// test stand-ins of the Glide libraries fill the same record.

#include <cstdint>

namespace Glide
{
   struct TextureUnitConfig
   {
      int32_t revision;
      int32_t megabytes;
   };

   /// A Voodoo 2 board; the largest member of the per-board union, so it sets the record's layout.
   struct Voodoo2Config
   {
      int32_t frameBufferMegabytes;
      int32_t pixelChipRevision;
      int32_t textureChipCount;
      int32_t sliDetected;
      TextureUnitConfig textureUnits[3];
   };

   struct BoardConfig
   {
      int32_t type;
      Voodoo2Config voodoo2;
   };

   struct HardwareConfig
   {
      int32_t boardCount;
      BoardConfig boards[4];
   };
   static_assert(sizeof(HardwareConfig) == 180, "the Glide 2 hardware record is 180 bytes");

   /// The selector of the hardware's name for grGetString.
   constexpr uint32_t HardwareNameSelector = 0xA1;

   // The entry points, looked up by their plain names (no library built for Linux carries the
   // Windows calling-convention decoration).
   using QueryBoards = int (*)(HardwareConfig* config);
   using QueryHardware = int (*)(HardwareConfig* config);
   using Init = void (*)();
   using Shutdown = void (*)();
   using GetString = const char* (*)(uint32_t selector);
}

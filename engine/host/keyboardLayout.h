#pragma once
// What each key of the keyboard layout in force types: its plain, shifted and AltGr characters,
// and which of them are dead keys (accents that change the next key's character instead of
// typing one). The input layer's character tables are made from it.

#include <cstdint>

namespace Host
{
   /// The modifier states the layout tables know, in the engine's column order.
   enum class KeyLevel : uint8_t
   {
      Plain,
      Shifted,
      AltGr,
   };
   constexpr int kKeyLevelCount = 3;

   struct TypedCharacter
   {
      /// A Unicode code point; 0 when the key types nothing in that state. A dead key's is the
      /// accent's spacing form ('^' for the circumflex).
      uint32_t character = 0;
      bool dead = false;
   };

   struct KeyboardLayout
   {
      /// By scancode (USB usage, below 256) and level.
      TypedCharacter keys[256][kKeyLevelCount] = {};

      const TypedCharacter& at(uint32_t scancode, KeyLevel level) const
      {
         static const TypedCharacter none;
         return scancode < 256 ? keys[scancode][int(level)] : none;
      }
   };

   /// Reads the layout in force on the display, in its active group. False (out left empty) when
   /// the display does not tell it: no display, or a display system other than X11.
   bool readKeyboardLayout(KeyboardLayout& out);
}

#pragma once
// Colours: ColorI with four byte channels and ColorF with four float channels (red, green, blue,
// alpha). Streams store a colour as four bytes in that order.

#include "platform/types.h"

class ColorF;

class ColorI
{
public:
   U8 red = 0, green = 0, blue = 0, alpha = 255;

   constexpr ColorI() = default;
   constexpr ColorI(U8 r, U8 g, U8 b, U8 a = 255) : red(r), green(g), blue(b), alpha(a) {}

   void set(U8 r, U8 g, U8 b, U8 a = 255) { red = r, green = g, blue = b, alpha = a; }
   /// Each channel divided by 255.
   ColorF toColorF() const;

   bool operator==(const ColorI&) const = default;
};

class ColorF
{
public:
   F32 red = 0, green = 0, blue = 0, alpha = 1;

   constexpr ColorF() = default;
   constexpr ColorF(F32 r, F32 g, F32 b, F32 a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}

   void set(F32 r, F32 g, F32 b, F32 a = 1.0f) { red = r, green = g, blue = b, alpha = a; }
   /// Each channel times 255 plus 0.5, truncated to a byte.
   ColorI toColorI() const
   {
      return ColorI(toByte(red), toByte(green), toByte(blue), toByte(alpha));
   }

   bool operator==(const ColorF&) const = default;

private:
   // Channels outside 0..1 are clamped first: converting an out-of-range float to a byte is
   // undefined, and an over-bright channel should read as full, not wrap around.
   static U8 toByte(F32 channel)
   {
      const F32 scaled = channel * 255.0f + 0.5f;
      if (!(scaled > 0.0f))
         return 0;
      return scaled >= 255.0f ? U8(255) : U8(scaled);
   }
};

inline ColorF ColorI::toColorF() const
{
   return ColorF(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

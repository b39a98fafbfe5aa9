#pragma once
// GPalette: the 256-colour table that travels with a paletted bitmap. Its kind says how the
// texture manager reads the colours: 0 as RGB, anything else as RGBA.

#include "core/color.h"
#include "platform/types.h"

class Stream;

class GPalette
{
public:
   enum : U32
   {
      NumColors = 256,
   };

   GPalette() = default;
   virtual ~GPalette() = default;

   U32 getPaletteKind() const { return mPaletteKind; }
   void setPaletteKind(U32 kind) { mPaletteKind = kind; }
   ColorI* getColors() { return mColors; }
   const ColorI* getColors() const { return mColors; }
   const ColorI& getColor(U32 index) const { return mColors[index & 0xFF]; }

   /// A header word (ignored), the kind, then 256 colours as red, green, blue, alpha bytes; true
   /// when everything was there.
   bool read(Stream& stream);

private:
   U32 mPaletteKind = 0;
   ColorI mColors[NumColors];
};

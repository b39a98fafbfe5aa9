/*
 * Reads a palette from a stream in one pass, taking the colour block straight into the array,
 * which works only while a colour is exactly four bytes.
 */
#include "dgl/gPalette.h"

#include "core/stream.h"

bool GPalette::read(Stream& stream)
{
   U32 header = 0;
   stream.read(&header);
   stream.read(&mPaletteKind);
   static_assert(sizeof(ColorI) == 4, "palette colours are stored as four bytes");
   stream.read(sizeof(mColors), mColors);
   return stream.getStatus() == Stream::Ok;
}

// Reads arbitrary bytes as a ".uft" font cache. Nothing may crash or read outside a buffer; a
// font that reads must answer every glyph look-up from its own tables, and its size and metrics
// lie within the bounds text drawing sums them in.

#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "dgl/gFont.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   FrameAllocator::init(3 * 1024 * 1024);
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 20))
      return 0;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   GFont font;
   if (font.read(stream))
   {
      if (font.getSize() > GFont::MaxSize || font.getHeight() > U32(GFont::MaxMetric) ||
          font.getBaseline() > U32(GFont::MaxMetric))
         __builtin_trap();
      for (U32 unit = 0; unit < GFont::RemapSize; unit++)
      {
         const S32 entry = font.getRemapEntry(UTF16(unit));
         if (entry == -1)
            continue;
         const GFontCharInfo& info = font.getGlyph(U32(entry));
         if (info.bitmapIndex >= 0 && U32(info.bitmapIndex) >= font.getSheetCount())
            __builtin_trap();
         if (info.xIncrement > GFont::MaxMetric || info.xIncrement < -GFont::MaxMetric ||
             info.yOrigin > GFont::MaxMetric || info.yOrigin < -GFont::MaxMetric)
            __builtin_trap();
         if (info.bitmapIndex >= 0 && (U64(info.xOffset) + info.width > GFont::SheetSize ||
                                       U64(info.yOffset) + info.height > GFont::SheetSize))
            __builtin_trap();
      }
      font.getStrWidth("The quick brown fox");
   }
   return 0;
}

// Feeds arbitrary mark-up through the mark-up text layout and StripMLControlChars. The first
// byte picks the width; the rest is the text. Nothing may crash, hang or grow without bound, and
// what the layout makes must stay inside the text: atoms cover characters of the text, lines go
// down the page, and the stripped string keeps within its 63 bytes.

#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/unicode.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/mlTextLayout.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
MLTextLayout* gLayout = nullptr;
U32 gRuns = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   FrameAllocator::init(3 * 1024 * 1024);
   ResourceManager::create();
   registerFontResourceLoader();
   gLayout = new MLTextLayout;
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > (1u << 16))
      return 0;
   const S32 width = S32(data[0]) * 4;
   const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
   const std::string terminated = text.substr(0, text.find('\0'));

   const char* stripped = stripMLControlChars(terminated.c_str());
   if (!stripped || std::strlen(stripped) > 63)
      __builtin_trap();

   // Fonts stay cached across inputs as across reflows; now and then they go, as at sleep.
   if (++gRuns % 512 == 0)
      gLayout->freeResources();
   WideStringBuffer buffer(reinterpret_cast<const UTF8*>(terminated.c_str()));
   MLTextStart start;
   start.width = width;
   start.fontFace = "DejaVu Sans Mono";
   start.fontSize = 14;
   start.fontCacheDirectory = "fuzzFonts";
   if (!gLayout->reflow(buffer.utf16(), start))
      return 0;
   const S32 length = S32(buffer.length());
   S32 previousY = -1;
   for (const LayoutLine* line = gLayout->getLines(); line; line = line->next)
   {
      if (line->y <= previousY || line->y > gLayout->getLargestY())
         __builtin_trap();
      previousY = line->y;
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
         if (atom->textStart < 0 || atom->length < 0 || atom->textStart + atom->length > length || !atom->style ||
             !atom->style->font)
            __builtin_trap();
   }
   return 0;
}

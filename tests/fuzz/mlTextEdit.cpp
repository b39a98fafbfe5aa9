// Drives the editable mark-up control with arbitrary operations: texts set and appended, keys with
// any code, modifier and character (the clipboard keys left out: the clipboard is the desktop's),
// presses and position queries anywhere, cursor moves to any index and any maxChars. Nothing may
// crash, and after every step the cursor stays within the text, the text holds no half character
// (no unit in the surrogate range) and the layout's atoms cover characters of the text.

#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/unicode.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "sim/simManager.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
// One control serves every input, so state carries over between runs unless it is reset. It stays
// null if the script in the initializer makes no such object, and each input then returns at once.
GuiMLTextEditCtrl* gEdit = nullptr;

// Turns the input into operations and their arguments. Reads past the end yield zero, so an
// operation cut short by the end of the input still runs with zero arguments.
struct Reader
{
   const uint8_t* data;
   size_t size;
   size_t at = 0;
   bool more() const { return at < size; }
   U8 byte() { return at < size ? data[at++] : 0; }
   U16 unit() { return U16(byte() | (U16(byte()) << 8)); }
   std::string text()
   {
      const size_t length = std::min<size_t>(byte(), size - at);
      std::string out(reinterpret_cast<const char*>(data + at), length);
      at += length;
      // The string stops at its first zero byte, but the bytes after it are still consumed: a
      // length of 5 over "ab", zero, "cd" gives "ab" and moves on by 5.
      return out.substr(0, out.find('\0'));
   }
};

void check()
{
   const WideStringBuffer& text = gEdit->getTextBuffer();
   const S32 length = S32(text.length());
   // A cursor equal to the length is valid: it stands after the last character.
   if (gEdit->getCursorPosition() < 0 || gEdit->getCursorPosition() > length)
      __builtin_trap();
   for (U32 i = 0; i < text.length(); ++i)
      if (text.at(i) >= 0xD800 && text.at(i) <= 0xDFFF)
         __builtin_trap();
   // A dirty layout may still describe the text before the last edit, so its offsets can't be held
   // against the present length.
   if (gEdit->isLayoutDirty())
      return;
   for (const LayoutLine* line = gEdit->getLayout().getLines(); line; line = line->next)
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
         if (atom->textStart < 0 || atom->length < 0 || atom->textStart + atom->length > length)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   FrameAllocator::init(3 * 1024 * 1024);
   ResourceManager::create();
   registerFontResourceLoader();
   Sim::init();
   Con::evaluate("$GUI::fontCacheDirectory = \"fuzzFonts\";"
                 "new GuiControlProfile(FuzzProfile) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; };"
                 "new GuiMLTextEditCtrl(FuzzEdit) { profile = FuzzProfile; extent = \"200 20\"; };");
   Sim::findObject("FuzzEdit", gEdit);
   if (gEdit)
      gEdit->awaken();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (!gEdit || size > (1u << 14))
      return 0;
   Reader in{data, size};
   gEdit->setText("", 0);
   // Undoes the limit that case 7 may have left behind in an earlier input.
   gEdit->setFieldValue(StringTable->insert("maxChars"), "-1");
   // Each pass takes at least the operation byte, so the loop ends.
   while (in.more())
   {
      switch (in.byte() % 8)
      {
      case 0:
      {
         const std::string text = in.text();
         gEdit->setText(text.c_str(), U32(text.size()));
         break;
      }
      case 1:
      {
         const std::string text = in.text();
         gEdit->addText(text.c_str(), U32(text.size()), in.byte() & 1);
         break;
      }
      case 2:
      {
         GuiEvent event;
         event.keyCode = in.byte();
         event.modifier = U8(in.byte() & 0x3F);
         event.ascii = in.unit();
         // The three key codes are blanked only when modifier bit 2 or 3 is set; without them they
         // go through as ordinary keys.
         const bool control = (event.modifier & 0x0C) != 0;
         if (control && (event.keyCode == 35 || event.keyCode == 54 || event.keyCode == 56))
            event.keyCode = 0;
         gEdit->onKeyDown(event);
         break;
      }
      case 3:
      {
         GuiEvent event;
         // Each coordinate runs from -40 to 470 in steps of 2, so presses also land outside the
         // 200 by 20 control on every side.
         event.mousePoint.set(S32(in.byte()) * 2 - 40, S32(in.byte()) * 2 - 40);
         gEdit->onMouseDown(event);
         gEdit->onMouseUp(event);
         break;
      }
      case 4:
      {
         const S32 index = gEdit->getTextPosition(Point2I(S32(in.byte()) * 2 - 40, S32(in.byte()) * 2 - 40));
         if (index < -1 || index > S32(gEdit->getTextBuffer().length()))
            __builtin_trap();
         break;
      }
      case 5:
         // The signed reading gives -32768 to 32767, so 0xFFFF asks for index -1.
         gEdit->setCursorPosition(S32(S16(in.unit())));
         break;
      case 6:
         gEdit->reflow();
         break;
      case 7:
      {
         // The signed byte gives -128 to 127, so 200 becomes "-56"; the longest text, "-128", fits
         // easily.
         char value[16];
         std::snprintf(value, sizeof(value), "%d", S32(S8(in.byte())));
         gEdit->setFieldValue(StringTable->insert("maxChars"), value);
         break;
      }
      }
      check();
   }
   return 0;
}

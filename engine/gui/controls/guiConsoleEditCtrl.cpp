#include "gui/controls/guiConsoleEditCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/event.h"
#include "platform/keyCodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(GuiConsoleEditCtrl);

namespace
{
/// Bytes of the UTF-8 form of the first units of a UTF-16 text.
S32 utf8Length(const UTF16* text, S32 units)
{
   S32 bytes = 0;
   for (S32 i = 0; i < units && text[i]; ++i)
      bytes += text[i] < 0x80 ? 1 : text[i] < 0x800 ? 2 : 3;
   return bytes;
}

/// Units of the UTF-16 form of the first bytes of a UTF-8 text.
S32 utf16Length(const char* text, S32 bytes)
{
   S32 units = 0;
   for (S32 i = 0; i < bytes && text[i]; ++i)
      if ((U8(text[i]) & 0xC0) != 0x80)
         ++units;
   return units;
}
} // namespace

GuiConsoleEditCtrl::GuiConsoleEditCtrl()
{
   setSinkAllKeyEvents(true);
}

void GuiConsoleEditCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("useSiblingScroller", TypeBool, Offset(mUseSiblingScroller, GuiConsoleEditCtrl));
}

void GuiConsoleEditCtrl::completeName(bool forward)
{
   const char* line = reinterpret_cast<const char*>(mTextBuffer.utf8());
   const size_t lineBytes = std::strlen(line);
   // The completion never writes past the console's print buffer, so a line that does not fit
   // there with its terminator could only come back cut: it stays as typed.
   if (lineBytes + 1 > size_t(Con::PrintBufferSize))
      return;
   std::vector<char> buffer(Con::PrintBufferSize, '\0');
   std::memcpy(buffer.data(), line, lineBytes);
   const S32 cursorBytes = utf8Length(mTextBuffer.utf16(), mCursorPos);
   const S32 newCursor = Con::tabComplete(buffer.data(), cursorBytes, S32(buffer.size()), forward);
   buffer.back() = 0;
   setText(buffer.data());
   setCursorPos(utf16Length(buffer.data(), newCursor));
   mSelectionStart = mSelectionEnd = 0;
}

GuiScrollCtrl* GuiConsoleEditCtrl::siblingScroller()
{
   if (GuiScrollCtrl* remembered = mSiblingScroller.get())
      return remembered;
   if (GuiControl* parent = getParent())
      for (S32 i = S32(parent->size()) - 1; i >= 0; --i)
         if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(parent->at(U32(i))))
         {
            mSiblingScroller = scroll;
            return scroll;
         }
   mUseSiblingScroller = false;
   return nullptr;
}

bool GuiConsoleEditCtrl::onKeyDown(const GuiEvent& event)
{
   setDirty();
   if (event.keyCode == KeyCode::KeyTab)
   {
      completeName((event.modifier & SI_SHIFT) == 0);
      return true;
   }
   if ((event.keyCode == KeyCode::KeyPageDown || event.keyCode == KeyCode::KeyPageUp) && mUseSiblingScroller)
      if (GuiScrollCtrl* scroll = siblingScroller())
         return scroll->onKeyDown(event);
   return Parent::onKeyDown(event);
}

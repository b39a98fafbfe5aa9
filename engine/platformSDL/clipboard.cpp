// The platform clipboard over the host layer's.

#include "platform/platformClipboard.h"

#include "console/returnBuffers.h"
#include "host/clipboard.h"

#include <cstring>

const char* Platform::getClipboard()
{
   std::string text = Host::getClipboardText();
   if (text.empty())
      return "";
   // A copy that lives as long as any other script result.
   char* result = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(result, text.c_str(), text.size() + 1);
   return result;
}

bool Platform::setClipboard(const char* text)
{
   if (!text)
      return false;
   return Host::setClipboardText(text);
}

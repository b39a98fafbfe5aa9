#include "host/clipboard.h"

#include <SDL.h>

#include <mutex>

namespace
{
   std::mutex gLocalClipboardLock;
   std::string gLocalClipboard;

   bool systemClipboardAvailable()
   {
      return SDL_WasInit(SDL_INIT_VIDEO) != 0;
   }
}

std::string Host::getClipboardText()
{
   if (systemClipboardAvailable())
   {
      std::string text;
      if (char* systemText = SDL_GetClipboardText())
      {
         text = systemText;
         SDL_free(systemText);
      }
      return text;
   }
   std::lock_guard<std::mutex> lock(gLocalClipboardLock);
   return gLocalClipboard;
}

bool Host::setClipboardText(const char* text)
{
   if (!text)
      return false;
   if (systemClipboardAvailable())
      return SDL_SetClipboardText(text) == 0;
   std::lock_guard<std::mutex> lock(gLocalClipboardLock);
   gLocalClipboard = text;
   return true;
}

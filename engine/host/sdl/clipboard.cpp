#include "host/clipboard.h"

#include "host/sdl/sdlFunctions.h"
#include "host/video.h"

#include <mutex>

namespace
{
   std::mutex gLocalClipboardLock;
   std::string gLocalClipboard;

   bool systemClipboardAvailable()
   {
      // The display-less driver has no clipboard but a string of its own, as this one: keeping
      // to this one means the text stays when that driver starts halfway through a game.
      return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !Host::isVideoHeadless();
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

#include "host/textInput.h"

#include "host/sdl/sdlFunctions.h"

namespace
{
   // The video layer starts with text input on, so an input method works until it is switched off.
   bool gInputMethodEnabled = true;
}

void Host::setInputMethodEnabled(bool enabled)
{
   gInputMethodEnabled = enabled;
   if (!SDL_WasInit(SDL_INIT_VIDEO))
      return;
   if (enabled)
   {
      SDL_StartTextInput();
      return;
   }
   // Stopping text input detaches the input method, but it also stops every text event, and the
   // keyboard's plain characters arrive as text events too: they are let through again, so that
   // typing without the input method still gives characters (the desktop's own key lookup).
   SDL_StopTextInput();
   SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
}

bool Host::isInputMethodEnabled()
{
   return gInputMethodEnabled;
}

void Host::setInputMethodArea(int32_t x, int32_t y, int32_t width, int32_t height)
{
   if (!SDL_WasInit(SDL_INIT_VIDEO))
      return;
   SDL_Rect area{x, y, width < 0 ? 0 : width, height < 0 ? 0 : height};
   SDL_SetTextInputRect(&area);
}

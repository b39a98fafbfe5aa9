#include "host/keyboard.h"

#include <SDL.h>

uint32_t Host::keyCharacter(uint32_t scancode)
{
   if (!SDL_WasInit(SDL_INIT_VIDEO) || scancode >= SDL_NUM_SCANCODES)
      return 0;
   const SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
   // Keys without a character have codes built from their scancode; control characters
   // (return, escape, backspace, tab, delete) are not typed text either.
   if ((key & SDLK_SCANCODE_MASK) || key < 32 || key == 127)
      return 0;
   return uint32_t(key);
}

namespace
{
   SDL_Cursor* gCursors[9] = {};
}

void Host::releaseSystemCursors()
{
   for (SDL_Cursor*& cursor : gCursors)
   {
      if (cursor)
         SDL_FreeCursor(cursor);
      cursor = nullptr;
   }
}

bool Host::setSystemCursor(SystemCursor cursor)
{
   SDL_Cursor** cursors = gCursors;
   static const SDL_SystemCursor kinds[9] = {
      SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_CROSSHAIR,
      SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
   };
   const int index = int(cursor);
   if (!SDL_WasInit(SDL_INIT_VIDEO) || index < 0 || index >= 9)
      return false;
   // Cursors are made once and kept: the shape changes often while the mouse moves over controls.
   if (!cursors[index])
      cursors[index] = SDL_CreateSystemCursor(kinds[index]);
   if (!cursors[index])
      return false;
   SDL_SetCursor(cursors[index]);
   return true;
}

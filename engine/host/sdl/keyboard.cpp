#include "host/keyboard.h"

#include "host/sdl/sdlFunctions.h"
#include "host/video.h"

namespace
{
   /// What the display-less driver's default layout (US) types, by scancode: the character table
   /// is built at start-up, and a game without a display should not load SDL just to ask.
   uint32_t standInKeyCharacter(uint32_t scancode)
   {
      static const char kAfterLetters[] = "1234567890";
      static const char kPunctuation[] = " -=[]\\#;'`,./"; // scancodes 44 to 56
      if (scancode >= 4 && scancode <= 29)
         return 'a' + (scancode - 4);
      if (scancode >= 30 && scancode <= 39)
         return uint8_t(kAfterLetters[scancode - 30]);
      if (scancode >= 44 && scancode <= 56)
         return uint8_t(kPunctuation[scancode - 44]);
      return 0;
   }
}

uint32_t Host::keyCharacter(uint32_t scancode)
{
   if (scancode >= SDL_NUM_SCANCODES)
      return 0;
   if (!SDL_WasInit(SDL_INIT_VIDEO))
      return Host::isVideoStarted() && Host::isVideoHeadless() ? standInKeyCharacter(scancode) : 0;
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

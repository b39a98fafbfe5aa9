#pragma once
// The pointer's place asked of the X server itself.

struct SDL_Window;

namespace Host::Sdl
{
   /// On X, where the pointer is relative to the window's top-left corner, asked of the server:
   /// SDL's own record follows pointer motion, which moving the pointer by program (a warp) or
   /// moving the window under it does not always bring. False on other window systems, or when
   /// the pointer is on another screen.
   bool queryX11Pointer(SDL_Window* window, int& x, int& y);
}

/*
 * Holds four function pointers that the layers above fill in, and forwards each platform call to
 * the matching one. Each setter replaces both pointers of its pair at once, so passing null for
 * either turns that hook off again. The pointers are plain shared state without any locking.
 */
#include "platform/windowHooks.h"

namespace
{
   // Constant-initialised, so a hook set from another file's static initialisation is never
   // overwritten afterwards, whatever order the files are initialised in.
   constinit WindowHooks::ReactivateGame gReactivateGame = nullptr;
   constinit WindowHooks::DeactivateGame gDeactivateGame = nullptr;
   constinit WindowHooks::DrawsSoftCursor gDrawsSoftCursor = nullptr;
   constinit WindowHooks::RenderCanvasNow gRenderCanvasNow = nullptr;
}

void WindowHooks::setGameHooks(ReactivateGame reactivate, DeactivateGame deactivate)
{
   gReactivateGame = reactivate;
   gDeactivateGame = deactivate;
}

void WindowHooks::reactivateGame()
{
   if (gReactivateGame)
      gReactivateGame();
}

void WindowHooks::deactivateGame(bool minimise)
{
   if (gDeactivateGame)
      gDeactivateGame(minimise);
}

void WindowHooks::setCanvasHooks(DrawsSoftCursor drawsSoftCursor, RenderCanvasNow renderNow)
{
   gDrawsSoftCursor = drawsSoftCursor;
   gRenderCanvasNow = renderNow;
}

bool WindowHooks::drawsSoftCursor()
{
   // The null test comes first, so an unset hook answers false.
   return gDrawsSoftCursor && gDrawsSoftCursor();
}

void WindowHooks::renderCanvasNow()
{
   if (gRenderCanvasNow)
      gRenderCanvasNow();
}

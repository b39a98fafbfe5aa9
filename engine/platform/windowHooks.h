#pragma once
// The calls the window and the display make into the layers above them. The platform sits below
// the game and the GUI and includes nothing of theirs: each of them sets its hooks here instead,
// during static initialisation (as console functions register), so every program that links it,
// the game and each test program alike, reacts to its window the same way whichever game object
// it runs. A hook that is not set does nothing.

namespace WindowHooks
{
   /// The game's side of its window coming back to the front: input on again, rendering resumed.
   using ReactivateGame = void (*)();
   /// The game's side of its window leaving the front: input off; minimised, rendering stops too.
   using DeactivateGame = void (*)(bool minimise);
   void setGameHooks(ReactivateGame reactivate, DeactivateGame deactivate);
   void reactivateGame();
   void deactivateGame(bool minimise);

   /// Whether the GUI draws a cursor of its own over the window (the system one is hidden then).
   using DrawsSoftCursor = bool (*)();
   /// Draws the GUI and shows it at once, without waiting for the next frame (a window uncovered
   /// while another program has the focus gets no frames from the loop).
   using RenderCanvasNow = void (*)();
   void setCanvasHooks(DrawsSoftCursor drawsSoftCursor, RenderCanvasNow renderNow);
   bool drawsSoftCursor();
   void renderCanvasNow();
}

#pragma once
// The input layer's start-up, enabling and activation. Enabled means the layer is in use at all;
// active means it is currently taking input (the window has the focus).

#include "platform/types.h"

class InputManager;

class Input
{
public:
   static void init();
   static void destroy();
   static bool enable();
   static void disable();
   static void activate();
   static void deactivate();
   static bool isEnabled();
   static bool isActive();
   /// Polls the devices that are read once per pass.
   static void process();
   /// The input manager (the devices beyond the window's keyboard and mouse), or null.
   static InputManager* getManager();

   // ---- keyboard layout ----
   /// The key code that types character, searching plain, then shifted, then AltGr characters;
   /// 0 when no key types it.
   static U16 getKeyCode(U16 character);
   /// The character of a key code in state 0 (plain), 1 (shifted) or 2 (AltGr); 0 for none.
   static U16 getCharacter(U16 keyCode, S32 state);
   /// Whether the key code is a dead key in that state: its character (the accent) is typed
   /// only combined with the next key.
   static bool isDeadKey(U16 keyCode, S32 state);

   // ---- cursor ----
   /// Shapes: 0 arrow, 1 wait, 2 plus, 3 west-east, 4 north-south, 5 four ways, 6 text beam,
   /// 7 north-east/south-west, 8 north-west/south-east.
   static void setCursorShape(S32 shape);
   /// Stacks a shape and shows it (negative shapes are stacked, not shown).
   static void pushCursor(S32 shape);
   /// Unstacks the top shape; the bottom shape (the arrow) always stays.
   static void popCursor();
   /// The top of the stack.
   static S32 getCursorShape();
   static void setCursorState(bool visible);
   static S32 getDoubleClickTime();
   static S32 getDoubleClickWidth();
   static S32 getDoubleClickHeight();
   /// Creates the cursor stack with the arrow at its bottom (once).
   static void createCursorManager();
};

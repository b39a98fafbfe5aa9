#pragma once
// The engine's key codes that controls test by name. The codes are the ones the input layer hands
// out and the action maps name ("backspace" is 1, "a" is 33, "numpadenter" is 86); one table keeps
// the editing controls agreeing with the input layer and with each other.

#include "platform/types.h"

namespace KeyCode
{
   constexpr U8 KeyBackspace = 1;
   constexpr U8 KeyTab = 2;
   constexpr U8 KeyReturn = 3;
   constexpr U8 KeyEscape = 9;
   constexpr U8 KeySpace = 10;
   constexpr U8 KeyPageDown = 11;
   constexpr U8 KeyPageUp = 12;
   constexpr U8 KeyEnd = 13;
   constexpr U8 KeyHome = 14;
   constexpr U8 KeyLeft = 15;
   constexpr U8 KeyUp = 16;
   constexpr U8 KeyRight = 17;
   constexpr U8 KeyDown = 18;
   constexpr U8 KeyInsert = 20;
   constexpr U8 KeyDelete = 21;
   constexpr U8 KeyA = 33;
   constexpr U8 KeyB = 34;
   constexpr U8 KeyC = 35;
   constexpr U8 KeyD = 36;
   constexpr U8 KeyE = 37;
   constexpr U8 KeyF = 38;
   constexpr U8 KeyN = 46;
   constexpr U8 KeyP = 48;
   constexpr U8 KeyU = 53;
   constexpr U8 KeyV = 54;
   constexpr U8 KeyX = 56;
   constexpr U8 KeyZ = 58;
   constexpr U8 KeyNumpadEnter = 86;
}

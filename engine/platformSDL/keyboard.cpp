// Keys and typed text become InputEvents with the engine's key codes, modifiers and characters;
// the keyboard layout's characters for each key code.
#include "core/unicode.h"
#include "host/keyboard.h"
#include "host/keyboardLayout.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platformSDL/inputConverters.h"
#include "platformSDL/window.h"

namespace
{
   struct ScancodeKey
   {
      U16 scancode; ///< USB usage, as the display library numbers keys
      U8 key;       ///< the engine's key code
   };

   // Left and right modifiers, the numeric pad's return and the extra key beside left shift all
   // have scancodes of their own, so no further rule is needed to tell them apart.
   constexpr ScancodeKey kScancodeKeys[] = {
      {4, 33},   {5, 34},   {6, 35},   {7, 36},   {8, 37},   {9, 38},   {10, 39},  {11, 40},  {12, 41},
      {13, 42},  {14, 43},  {15, 44},  {16, 45},  {17, 46},  {18, 47},  {19, 48},  {20, 49},  {21, 50},
      {22, 51},  {23, 52},  {24, 53},  {25, 54},  {26, 55},  {27, 56},  {28, 57},  {29, 58},  // A-Z
      {30, 24},  {31, 25},  {32, 26},  {33, 27},  {34, 28},  {35, 29},  {36, 30},  {37, 31},  {38, 32},
      {39, 23},                                                                              // 1-9, 0
      {40, 3},   {41, 9},   {42, 1},   {43, 2},   {44, 10},  // return, escape, backspace, tab, space
      {45, 60},  {46, 61},  {47, 62},  {48, 63},  {49, 64},  {50, 64},  {51, 65},  {52, 66},  {53, 59},
      {54, 67},  {55, 68},  {56, 69},  {57, 8},                                     // punctuation, caps
      {58, 87},  {59, 88},  {60, 89},  {61, 90},  {62, 91},  {63, 92},  {64, 93},  {65, 94},  {66, 95},
      {67, 96},  {68, 97},  {69, 98},                                                         // F1-F12
      {70, 19},  {71, 112}, {72, 7},   {73, 20},  {74, 14},  {75, 12},  {76, 21},  {77, 13},  {78, 11},
      {79, 17},  {80, 15},  {81, 18},  {82, 16},                                   // editing, arrows
      {83, 111}, {84, 85},  {85, 80},  {86, 83},  {87, 81},  {88, 86},  {89, 71},  {90, 72},  {91, 73},
      {92, 74},  {93, 75},  {94, 76},  {95, 77},  {96, 78},  {97, 79},  {98, 70},  {99, 84}, // keypad
      {100, 128}, {101, 121}, {117, 22}, {133, 82},
      {104, 99}, {105, 100}, {106, 101}, {107, 102}, {108, 103}, {109, 104}, {110, 105}, {111, 106},
      {112, 107}, {113, 108}, {114, 109}, {115, 110},                                        // F13-F24
      {224, 113}, {225, 117}, {226, 115}, {227, 119}, {228, 114}, {229, 118}, {230, 116}, {231, 120},
   };

   struct KeyTables
   {
      U8 keyOfScancode[256] = {};
      U16 scancodeOfKey[256] = {};
      KeyTables()
      {
         for (const ScancodeKey& entry : kScancodeKeys)
         {
            keyOfScancode[entry.scancode] = entry.key;
            if (!scancodeOfKey[entry.key])
               scancodeOfKey[entry.key] = entry.scancode;
         }
      }
   };
   const KeyTables kKeyTables;

   U8 keyCodeOf(U32 scancode)
   {
      return scancode < 256 ? kKeyTables.keyOfScancode[scancode] : 0;
   }

   /// The modifier bit a modifier key sets while down; 0 for other keys.
   U8 modifierBitOf(U8 key)
   {
      switch (key)
      {
         case 113: return SI_LCTRL;
         case 114: return SI_RCTRL;
         case 115: return SI_LALT;
         case 116: return SI_RALT;
         case 117: return SI_LSHIFT;
         case 118: return SI_RSHIFT;
         default: return 0;
      }
   }

   // ---- the layout's characters ----------------------------------------------------------------

   constexpr U32 FirstTableKey = 9;
   constexpr U32 LastTableKey = 128;

   /// The flag word's low byte is 1 for a dead key: it types its character only combined with
   /// the next key (an accent on the following letter).
   constexpr U16 DeadKeyFlag = 0x0001;

   struct CharacterCell
   {
      U16 character = 0;
      U16 flags = 0;
   };

   struct CharacterEntry
   {
      CharacterCell shifted;
      CharacterCell plain;
      CharacterCell altGr;

      const CharacterCell* inState(S32 state) const
      {
         switch (state)
         {
            case 0: return &plain;
            case 1: return &shifted;
            case 2: return &altGr;
            default: return nullptr;
         }
      }
   };
   CharacterEntry gCharacters[LastTableKey + 1];

   /// The US layout's shifted symbols of the keys that are not letters.
   U16 usShiftedSymbol(U8 key)
   {
      static const char digits[] = ")!@#$%^&*(";
      if (key >= 23 && key <= 32)
         return U16(digits[key - 23]);
      switch (key)
      {
         case 59: return '~';
         case 60: return '_';
         case 61: return '+';
         case 62: return '{';
         case 63: return '}';
         case 64: return '|';
         case 65: return ':';
         case 66: return '"';
         case 67: return '<';
         case 68: return '>';
         case 69: return '?';
         case 128: return '>';
         default: return 0;
      }
   }

   /// The US layout's plain symbols, for when there is no layout to ask (no display).
   U16 usPlainSymbol(U8 key)
   {
      static const char symbols[] = "`-=[]\\;',./";
      if (key >= 59 && key <= 69)
         return U16(symbols[key - 59]);
      return 0;
   }

   /// The keys the layout call does not report a character for but that type one.
   U16 fixedCharacter(U8 key)
   {
      switch (key)
      {
         case 9: return 27;   // escape
         case 10: return ' '; // space
         case 80: return '*';
         case 81: return '+';
         case 83: return '-';
         case 85: return '/';
         default: return 0;
      }
   }

   /// Whether the layout can be asked. Without a display nothing reports it: the US layout stands
   /// in, so key names and characters still agree (binding "minus" is the main row's key, not the
   /// numeric pad's).
   bool isLayoutKnown()
   {
      return Host::keyCharacter(kKeyTables.scancodeOfKey[33]) != 0;
   }

   /// What the key types when the display does not tell the whole layout: plain from the display
   /// library's key mapping where there is one, the rest by the US layout's rules; no AltGr
   /// characters and no dead keys.
   CharacterEntry usRulesEntryOf(U8 key, bool layoutKnown)
   {
      CharacterEntry entry;
      if (key < FirstTableKey || key > LastTableKey)
         return entry;
      U16 plain = fixedCharacter(key);
      const U16 scancode = kKeyTables.scancodeOfKey[key];
      if (!plain && scancode && layoutKnown)
      {
         const U32 character = Host::keyCharacter(scancode);
         plain = character <= 0xFFFF ? U16(character) : 0;
      }
      if (!plain && !layoutKnown)
         plain = usPlainSymbol(key);
      if (!plain && key >= 33 && key <= 58)
         plain = U16('a' + (key - 33)); // no layout to ask: the US letters
      if (!plain && key >= 23 && key <= 32)
         plain = U16('0' + (key - 23));
      U16 shifted;
      if (key >= 33 && key <= 58)
         shifted = (plain >= 'a' && plain <= 'z') ? U16(plain - 'a' + 'A') : plain;
      else
         shifted = usShiftedSymbol(key);
      if (!shifted && fixedCharacter(key))
         shifted = plain;
      entry.plain.character = plain;
      entry.shifted.character = shifted;
      return entry;
   }

   /// One state of a key as the layout gives it. The engine's characters are 16-bit: what lies
   /// beyond has no place in the table.
   CharacterCell cellOf(const Host::TypedCharacter& typed)
   {
      CharacterCell cell;
      cell.character = typed.character <= 0xFFFF ? U16(typed.character) : 0;
      cell.flags = typed.dead ? DeadKeyFlag : 0;
      return cell;
   }

   /// What the key types in the layout the display reported.
   CharacterEntry layoutEntryOf(U8 key, const Host::KeyboardLayout& layout)
   {
      CharacterEntry entry;
      const U16 scancode = kKeyTables.scancodeOfKey[key];
      entry.plain = cellOf(layout.at(scancode, Host::KeyLevel::Plain));
      entry.shifted = cellOf(layout.at(scancode, Host::KeyLevel::Shifted));
      entry.altGr = cellOf(layout.at(scancode, Host::KeyLevel::AltGr));
      // The table is made with Num Lock off: shift does not turn the numeric pad's editing keys
      // into digits.
      if ((key >= 70 && key <= 79) || key == 84)
         entry.shifted = entry.plain;
      if (const U16 fixed = fixedCharacter(key))
      {
         if (!entry.plain.character)
            entry.plain = CharacterCell{fixed, 0};
         if (!entry.shifted.character)
            entry.shifted = CharacterCell{fixed, 0};
      }
      return entry;
   }

   // ---- a key-down waiting for its text --------------------------------------------------------

   // The display sends a key's character as text after the key-down; the two become one event.
   bool gHeld = false;
   InputEvent gHeldEvent;

   /// The characters of a text event, in order. The engine's text is the Basic Multilingual
   /// Plane: a character beyond it, or a malformed sequence, arrives as one U+FFFD, never as half
   /// of a surrogate pair.
   U32 textCharacters(const char* utf8, U16* out, U32 capacity)
   {
      U32 count = 0;
      for (const UTF8* p = reinterpret_cast<const UTF8*>(utf8); *p && count < capacity;)
      {
         U32 read = 0;
         const UTF32 c = oneUTF8toUTF32(p, &read);
         out[count++] = U16(c <= 0xFFFF ? c : kReplacementChar);
         p += read ? read : 1;
      }
      return count;
   }

   void postInputEvent(const InputEvent& event)
   {
      if (Game)
         Game->postEvent(event);
   }
}

void flushKeyboardEvents()
{
   if (!gHeld)
      return;
   gHeld = false;
   postInputEvent(gHeldEvent);
}

void postImeCharEvent(U16 character)
{
   InputEvent event;
   event.deviceType = KeyboardDeviceType;
   event.objType = SI_KEY;
   event.objInst = character == 8 ? 1 : 0;
   event.ascii = character;
   event.modifier = U8(winState.modifierState);
   event.action = SI_MAKE;
   event.fValue = 1.0f;
   postInputEvent(event);
   event.action = SI_BREAK;
   event.fValue = 0.0f;
   postInputEvent(event);
}

void postKeyboardEvent(const Host::Event& event)
{
   if (event.kind == Host::EventKind::KeyboardLayoutChanged)
   {
      // Keys typed from now on, and the names action maps give them, follow the new layout.
      buildCharacterTable();
      return;
   }
   if (event.kind == Host::EventKind::TextInput)
   {
      // A text event may carry several characters (an input method's whole word, a dead key
      // followed by one it cannot combine with): the first belongs to the held key, the others
      // arrive as characters of their own.
      U16 characters[sizeof(event.text)];
      const U32 count = textCharacters(event.text, characters, U32(sizeof(event.text)));
      for (U32 i = 0; i < count; ++i)
      {
         if (i == 0 && gHeld)
         {
            gHeldEvent.ascii = characters[0];
            flushKeyboardEvents();
         }
         else
            postImeCharEvent(characters[i]); // an input method's or a compose sequence's text
      }
      return;
   }

   flushKeyboardEvents();
   const bool make = event.kind == Host::EventKind::KeyDown;
   const U8 key = keyCodeOf(event.scancode);

   // The event carries the modifiers as they were before this key; a modifier key's own event
   // carries none.
   U8 modifiers = U8(winState.modifierState);
   if (const U8 bit = modifierBitOf(key))
   {
      winState.modifierState = make ? (winState.modifierState | bit) : (winState.modifierState & ~U32(bit));
      modifiers = 0;
   }

   if (make)
   {
      if (key == 8 && !event.repeat)
      {
         winState.capsLockToggled = !winState.capsLockToggled;
         winState.keyState[key] = U8((winState.keyState[key] & ~0x01) | (winState.capsLockToggled ? 0x01 : 0));
      }
      winState.keyState[key] |= 0x80;
   }
   else
      winState.keyState[key] &= ~0x80;

   InputEvent input;
   input.deviceType = KeyboardDeviceType;
   input.objType = SI_KEY;
   input.objInst = key;
   input.modifier = modifiers;
   input.action = make ? (event.repeat ? SI_REPEAT : SI_MAKE) : SI_BREAK;
   input.fValue = make ? 1.0f : 0.0f;
   if (make)
   {
      gHeldEvent = input;
      gHeld = true;
      return;
   }
   // No text comes with a release: it carries what the key types in the layout of the moment
   // (the table follows layout changes), in the state the modifiers held select.
   const CharacterEntry& entry = gCharacters[key <= LastTableKey ? key : 0];
   const bool altGrHeld = (winState.modifierState & SI_RALT) && entry.altGr.character;
   input.ascii = (winState.modifierState & SI_SHIFT) ? entry.shifted.character
                 : altGrHeld                          ? entry.altGr.character
                                                      : entry.plain.character;
   postInputEvent(input);
}

// ---- the layout tables --------------------------------------------------------------------------

void buildCharacterTable()
{
   // Large enough to keep off the stack; made again only when the layout changes.
   static Host::KeyboardLayout layout;
   const bool layoutRead = Host::readKeyboardLayout(layout);
   const bool layoutKnown = !layoutRead && isLayoutKnown();
   for (U32 key = 0; key <= LastTableKey; ++key)
   {
      if (key < FirstTableKey)
         gCharacters[key] = CharacterEntry();
      else
         gCharacters[key] = layoutRead ? layoutEntryOf(U8(key), layout) : usRulesEntryOf(U8(key), layoutKnown);
   }
}

U16 Input::getKeyCode(U16 character)
{
   if (!character)
      return 0;
   for (S32 state : {0, 1, 2})
      for (U32 key = FirstTableKey; key <= LastTableKey; ++key)
         if (gCharacters[key].inState(state)->character == character)
            return U16(key);
   return 0;
}

U16 Input::getCharacter(U16 keyCode, S32 state)
{
   if (keyCode < FirstTableKey || keyCode > LastTableKey)
      return 0;
   const CharacterCell* cell = gCharacters[keyCode].inState(state);
   return cell ? cell->character : 0;
}

bool Input::isDeadKey(U16 keyCode, S32 state)
{
   if (keyCode < FirstTableKey || keyCode > LastTableKey)
      return false;
   const CharacterCell* cell = gCharacters[keyCode].inState(state);
   return cell && (cell->flags & 0xFF) == DeadKeyFlag;
}

// The words of a binding: device names, modifier words, and the names of keys, buttons and axes,
// read into codes and written back.
#include "input/actionMap.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "platform/platformInput.h"

#include <cstring>

namespace
{
   // One row of kKeyNames. parseEventDescriptor copies both eventType and code into the
   // descriptor, while getKeyString searches by code alone, so one code must not stand for a key
   // in one row and for a button or axis in another.
   struct KeyName
   {
      const char* name;
      U8 eventType;
      U16 code;
   };

   // Searched in this order; the first row with a code is the name written back for it.
   constexpr KeyName kKeyNames[] = {
      {"backspace", SI_KEY, 1},      {"tab", SI_KEY, 2},        {"return", SI_KEY, 3},
      {"enter", SI_KEY, 3},          {"shift", SI_KEY, 6},      {"ctrl", SI_KEY, 4},
      {"alt", SI_KEY, 5},            {"pause", SI_KEY, 7},      {"capslock", SI_KEY, 8},
      {"escape", SI_KEY, 9},         {"space", SI_KEY, 10},     {"pagedown", SI_KEY, 11},
      {"pageup", SI_KEY, 12},        {"end", SI_KEY, 13},       {"home", SI_KEY, 14},
      {"left", SI_KEY, 15},          {"up", SI_KEY, 16},        {"right", SI_KEY, 17},
      {"down", SI_KEY, 18},          {"print", SI_KEY, 19},     {"insert", SI_KEY, 20},
      {"delete", SI_KEY, 21},        {"help", SI_KEY, 22},

      {"win_lwindow", SI_KEY, 119},  {"win_rwindow", SI_KEY, 120}, {"win_apps", SI_KEY, 121},
      {"cmd", SI_KEY, 5},            {"opt", SI_KEY, 144},      {"lopt", SI_KEY, 145},
      {"ropt", SI_KEY, 146},

      {"numpad0", SI_KEY, 70},       {"numpad1", SI_KEY, 71},   {"numpad2", SI_KEY, 72},
      {"numpad3", SI_KEY, 73},       {"numpad4", SI_KEY, 74},   {"numpad5", SI_KEY, 75},
      {"numpad6", SI_KEY, 76},       {"numpad7", SI_KEY, 77},   {"numpad8", SI_KEY, 78},
      {"numpad9", SI_KEY, 79},
      {"numpadmult", SI_KEY, 80},    {"numpadadd", SI_KEY, 81}, {"numpadsep", SI_KEY, 82},
      {"numpadminus", SI_KEY, 83},   {"numpaddecimal", SI_KEY, 84}, {"numpaddivide", SI_KEY, 85},
      {"numpadenter", SI_KEY, 86},

      {"f1", SI_KEY, 87},   {"f2", SI_KEY, 88},   {"f3", SI_KEY, 89},   {"f4", SI_KEY, 90},
      {"f5", SI_KEY, 91},   {"f6", SI_KEY, 92},   {"f7", SI_KEY, 93},   {"f8", SI_KEY, 94},
      {"f9", SI_KEY, 95},   {"f10", SI_KEY, 96},  {"f11", SI_KEY, 97},  {"f12", SI_KEY, 98},
      {"f13", SI_KEY, 99},  {"f14", SI_KEY, 100}, {"f15", SI_KEY, 101}, {"f16", SI_KEY, 102},
      {"f17", SI_KEY, 103}, {"f18", SI_KEY, 104}, {"f19", SI_KEY, 105}, {"f20", SI_KEY, 106},
      {"f21", SI_KEY, 107}, {"f22", SI_KEY, 108}, {"f23", SI_KEY, 109}, {"f24", SI_KEY, 110},

      {"numlock", SI_KEY, 111},      {"scrolllock", SI_KEY, 112},
      {"lshift", SI_KEY, 117},       {"rshift", SI_KEY, 118},   {"lcontrol", SI_KEY, 113},
      {"rcontrol", SI_KEY, 114},     {"lalt", SI_KEY, 115},     {"ralt", SI_KEY, 116},

      {"tilde", SI_KEY, 59},         {"minus", SI_KEY, 60},     {"equals", SI_KEY, 61},
      {"lbracket", SI_KEY, 62},      {"rbracket", SI_KEY, 63},  {"backslash", SI_KEY, 64},
      {"semicolon", SI_KEY, 65},     {"apostrophe", SI_KEY, 66}, {"comma", SI_KEY, 67},
      {"period", SI_KEY, 68},        {"slash", SI_KEY, 69},     {"lessthan", SI_KEY, 128},

      {"button0", SI_BUTTON, 0x100},  {"button1", SI_BUTTON, 0x101},  {"button2", SI_BUTTON, 0x102},
      {"button3", SI_BUTTON, 0x103},  {"button4", SI_BUTTON, 0x104},  {"button5", SI_BUTTON, 0x105},
      {"button6", SI_BUTTON, 0x106},  {"button7", SI_BUTTON, 0x107},  {"button8", SI_BUTTON, 0x108},
      {"button9", SI_BUTTON, 0x109},  {"button10", SI_BUTTON, 0x10A}, {"button11", SI_BUTTON, 0x10B},
      {"button12", SI_BUTTON, 0x10C}, {"button13", SI_BUTTON, 0x10D}, {"button14", SI_BUTTON, 0x10E},
      {"button15", SI_BUTTON, 0x10F}, {"button16", SI_BUTTON, 0x110}, {"button17", SI_BUTTON, 0x111},
      {"button18", SI_BUTTON, 0x112}, {"button19", SI_BUTTON, 0x113}, {"button20", SI_BUTTON, 0x114},
      {"button21", SI_BUTTON, 0x115}, {"button22", SI_BUTTON, 0x116}, {"button23", SI_BUTTON, 0x117},
      {"button24", SI_BUTTON, 0x118}, {"button25", SI_BUTTON, 0x119}, {"button26", SI_BUTTON, 0x11A},
      {"button27", SI_BUTTON, 0x11B}, {"button28", SI_BUTTON, 0x11C}, {"button29", SI_BUTTON, 0x11D},
      {"button30", SI_BUTTON, 0x11E}, {"button31", SI_BUTTON, 0x11F},

      {"xaxis", SI_POV, 0x20B},  {"yaxis", SI_POV, 0x20C},  {"zaxis", SI_POV, 0x20D},
      {"rxaxis", SI_POV, 0x20E}, {"ryaxis", SI_POV, 0x20F}, {"rzaxis", SI_POV, 0x210},
      {"slider", SI_POV, 0x211},
      {"xpov", SI_POV, 0x204},   {"ypov", SI_POV, 0x205},   {"upov", SI_POV, 0x206},
      {"dpov", SI_POV, 0x207},   {"lpov", SI_POV, 0x208},   {"rpov", SI_POV, 0x209},
      {"xpov2", SI_POV, 0x212},  {"ypov2", SI_POV, 0x213},  {"upov2", SI_POV, 0x214},
      {"dpov2", SI_POV, 0x215},  {"lpov2", SI_POV, 0x216},  {"rpov2", SI_POV, 0x217},

      {"anykey", SI_KEY, ActionMap::AnyKey},
   };

   // Holds a character rather than a key code: the code is asked of Input::getKeyCode each time a
   // binding text is read.
   struct CharacterName
   {
      const char* name;
      U16 character;
   };

   // getKeyString writes these characters by name when isPrintable admits them. writeBindingLine
   // puts the key between double quotes without escaping it, so a bare quote or backslash there
   // would spoil the saved line.
   constexpr CharacterName kCharacterNames[] = {
      {"space", 0x20},     {"doublequote", 0x22}, {"apostrophe", 0x27}, {"comma", 0x2C},
      {"minus", 0x2D},     {"period", 0x2E},      {"backslash", 0x5C},  {"grave", 0x60},
      {"super2", 0xB2},    {"super3", 0xB3},      {"acute", 0xB4},
   };

   struct ModifierWord
   {
      const char* word;
      U8 bits;
   };

   // Each word sets both bits of its pair, so parsed flags already have the form
   // normaliseModifiers gives. processUnbind compares them directly with the stored modifiers and
   // depends on this. "alt" and "cmd" are the same modifier here.
   constexpr ModifierWord kModifierWords[] = {
      {"shift", 0x03}, {"ctrl", 0x0C}, {"alt", 0x30}, {"cmd", 0x30}, {"opt", 0xC0},
   };

   /// Characters a binding may name by themselves: one byte that neither blanks nor controls
   /// anything, so the name reads back as the same key.
   bool isPrintable(U32 c)
   {
      // Space (0x20) fails the test, so getKeyString goes on to kKeyNames for it. Values above
      // 0xFF fail too, since they would not fit the single char that getKeyString prints.
      return (c >= 0x21 && c <= 0x7E) || c == 0x91 || c == 0x92 || (c >= 0xA0 && c <= 0xFF);
   }

   const char* characterName(U16 character)
   {
      for (const CharacterName& entry : kCharacterNames)
         if (entry.character == character)
            return entry.name;
      return nullptr;
   }

   // The word is a slice of the binding text with no terminator of its own, hence the length.
   // Lengths are compared first so that "shi" does not pass for "shift". An unknown word gives 0
   // and so adds no modifier.
   U8 modifierBitsOf(const char* word, U32 length)
   {
      for (const ModifierWord& entry : kModifierWords)
         if (Str::length(entry.word) == length && Str::compareNNoCase(entry.word, word, length) == 0)
            return entry.bits;
      return 0;
   }
}

// One bit of a pair is enough to set the pair: 0x01 becomes 0x03, and 0x05 becomes 0x0F. Bits
// outside the four pairs are dropped, so other state bits in an event's modifiers do not stop a
// binding from matching.
U32 ActionMap::normaliseModifiers(U32 modifiers)
{
   U32 result = 0;
   for (U32 pair : {0x03u, 0x0Cu, 0x30u, 0xC0u})
      if (modifiers & pair)
         result |= pair;
   return result;
}

// Matches the start of the name without regard to case and reads what follows as the instance, so
// "joystick1" gives instance 1, and "mouse" and "mouse0" both give 0. The two outputs are written
// only when a prefix matches.
bool ActionMap::getDeviceTypeAndInstance(const char* device, U32& deviceType, U32& deviceInstance)
{
   static const struct
   {
      const char* prefix;
      U32 type;
   } kDevices[] = {{"keyboard", KeyboardDeviceType}, {"mouse", MouseDeviceType}, {"joystick", JoystickDeviceType}};

   if (!device)
      return false;
   for (const auto& entry : kDevices)
   {
      const U32 length = Str::length(entry.prefix);
      if (Str::compareNNoCase(device, entry.prefix, length) != 0)
         continue;
      const S32 instance = device[length] ? Str::toInt(device + length) : 0;
      deviceType = entry.type;
      // A negative number would turn into a huge unsigned instance, so it is taken as 0.
      deviceInstance = instance < 0 ? 0 : U32(instance);
      return true;
   }
   return false;
}

// Writes names that getDeviceTypeAndInstance reads back. The mouse and joystick always carry their
// number, as in "mouse0"; the keyboard is written without its instance. On failure out is left
// untouched, so callers skip the device.
bool ActionMap::getDeviceName(U32 deviceType, U32 deviceInstance, char* out, U32 outSize)
{
   switch (deviceType)
   {
      case KeyboardDeviceType:
         Str::format(out, outSize, "keyboard");
         return true;
      case MouseDeviceType:
         Str::format(out, outSize, "mouse%d", S32(deviceInstance));
         return true;
      case JoystickDeviceType:
         Str::format(out, outSize, "joystick%d", S32(deviceInstance));
         return true;
      default:
         Con::error("ActionMap::getDeviceName: unknown device type specified, %d (inst: %d)", S32(deviceType),
                     S32(deviceInstance));
         return false;
   }
}

// The blank at the end is part of each result: it is the separator at which parseEventDescriptor
// splits modifiers from key. Where both the 0x30 and 0xC0 pairs are set the first is written as
// "cmd", which reads back as the same bits as "alt".
const char* ActionMap::getModifierString(U32 modifiers)
{
   switch (normaliseModifiers(modifiers))
   {
      case 0x03: return "shift ";
      case 0x0C: return "ctrl ";
      case 0x0F: return "shift-ctrl ";
      case 0x30: return "alt ";
      case 0x33: return "shift-alt ";
      case 0x3C: return "ctrl-alt ";
      case 0x3F: return "shift-ctrl-alt ";
      case 0xC0: return "opt ";
      case 0xC3: return "shift-opt ";
      case 0xCC: return "ctrl-opt ";
      case 0xCF: return "shift-ctrl-opt ";
      case 0xF0: return "cmd-opt ";
      case 0xF3: return "cmd-shift-opt ";
      case 0xFC: return "cmd-ctrl-opt ";
      case 0xFF: return "cmd-shift-ctrl-opt ";
      // After normalising, sixteen sets are possible and fifteen have a case above, so this is
      // reached with no modifiers at all.
      default: return "";
   }
}

bool ActionMap::parseEventDescriptor(const char* text, EventDescriptor* descriptor)
{
   // Longer texts name nothing the tables hold; refusing them keeps a cut text from binding
   // something else.
   if (!text || Str::length(text) >= MaxBindingText)
      return false;

   U8 modifiers = 0;
   const char* key = text;
   // The first blank ends the modifier words, which are joined by dashes: "shift-ctrl x" gives
   // 0x03 | 0x0C = 0x0F and the key "x". Without a blank the whole text is the key, so "ctrl"
   // alone names the ctrl key, code 4.
   if (const char* blank = Str::findChar(text, ' '))
   {
      const char* word = text;
      while (word < blank)
      {
         const char* end = word;
         while (end < blank && *end != '-')
            ++end;
         modifiers |= modifierBitsOf(word, U32(end - word));
         // Steps over the dash, or lands on the blank to end the loop.
         word = end < blank ? end + 1 : blank;
      }
      key = blank + 1;
   }

   const U32 keyLength = Str::length(key);
   if (keyLength == 1)
   {
      // The unsigned type matters: characters from 0x80 up could be negative as plain char and
      // would miss the upper ranges of isPrintable.
      const U8 c = U8(key[0]);
      if (!isPrintable(c))
         return false;
      U16 code = Input::getKeyCode(c);
      // Codes 1 to 22 belong to named keys such as backspace and help, so a result below 23 is no
      // character key. Letters and digits then get their fixed codes: "X" is folded to "x" and
      // gives 33 + 23 = 56, and "7" gives 23 + 7 = 30. Other characters are refused.
      if (code < 23)
      {
         if (Str::isAlpha(c))
            code = U16(33 + (c | 0x20) - 'a');
         else if (Str::isDigit(c))
            code = U16(23 + c - '0');
         else
            return false;
      }
      descriptor->flags = modifiers;
      descriptor->eventType = SI_KEY;
      descriptor->eventCode = code;
      return true;
   }
   // An empty text, or one that stops after its blank such as "ctrl ", names no key.
   if (keyLength == 0)
      return false;

   // Tried before kKeyNames because some names are in both tables. "minus" takes the code
   // Input::getKeyCode gives for its character, and falls back to the fixed code 60 when that is
   // below 23. "grave" has no second row, so it is then refused.
   for (const CharacterName& entry : kCharacterNames)
   {
      if (Str::compareNoCase(entry.name, key) != 0)
         continue;
      const U16 code = Input::getKeyCode(entry.character);
      if (code >= 23)
      {
         descriptor->flags = modifiers;
         descriptor->eventType = SI_KEY;
         descriptor->eventCode = code;
         return true;
      }
      break;
   }
   for (const KeyName& entry : kKeyNames)
   {
      if (Str::compareNoCase(entry.name, key) != 0)
         continue;
      descriptor->flags = modifiers;
      descriptor->eventType = entry.eventType;
      descriptor->eventCode = entry.code;
      return true;
   }
   return false;
}

// Undoes parseEventDescriptor for a code, trying the character of the key first, then the fixed
// letter and digit ranges, then the name table. That order lets a key be written by the character
// it types.
bool ActionMap::getKeyString(U32 action, char* out, U32 outSize)
{
   const U16 c = action <= 0xFFFF ? Input::getCharacter(U16(action), 0) : 0;
   if (c && isPrintable(c))
   {
      if (const char* name = characterName(c))
         Str::format(out, outSize, "%s", name);
      else
         Str::format(out, outSize, "%c", char(c));
      return true;
   }
   // The reverse of the fixed letter codes: 56 gives 'A' + 23, which is "X". The capital does no
   // harm when read back, because the parser folds case for these codes.
   if (action >= 33 && action <= 58)
   {
      Str::format(out, outSize, "%c", char('A' + (action - 33)));
      return true;
   }
   if (action >= 23 && action <= 32)
   {
      Str::format(out, outSize, "%c", char('0' + (action - 23)));
      return true;
   }
   // Where names share a code the earlier row wins: 3 is written "return", not "enter", and 5 is
   // written "alt", not "cmd". Reordering the rows would change saved files.
   for (const KeyName& entry : kKeyNames)
   {
      if (entry.code == action)
      {
         Str::format(out, outSize, "%s", entry.name);
         return true;
      }
   }
   // Nothing has been written to out at this point, so a caller must not use it after a false
   // result.
   Con::error("ActionMap::getKeyString: no string for action %d", S32(action));
   return false;
}

// Names the event by objInst, the same field processMake and processBreak match on.
const char* ActionMap::buildEventString(const InputEvent* event)
{
   char key[MaxNameLength];
   if (!event || !getKeyString(event->objInst, key, sizeof(key)))
      return "";
   const char* prefix = getModifierString(event->modifier);
   // The last 1 is for the terminator: "shift-ctrl " and "x" need 11 + 1 + 1 = 13 bytes.
   const U32 size = Str::length(prefix) + Str::length(key) + 1;
   char* result = Con::allocReturnBuffer(size);
   Str::format(result, size, "%s%s", prefix, key);
   return result;
}

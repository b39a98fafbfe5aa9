// The X server's keyboard layout, read through xkbcommon: the server compiles the layout the user
// chose (setxkbmap, the desktop's settings), and xkbcommon tells what each key types with any
// modifiers held, which the display library's own key mapping (the plain character only) cannot.

#include "host/keyboardLayout.h"

#include "host/sdl/sdlFunctions.h"
#include "host/sharedLibraryFunctions.h"
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <memory>

// xkbcommon and its X11 half are bound by name when a layout is first read, as SDL is: linked, they
// and the server extension's protocol library cost every start the dynamic loader's time, and a
// game without a window never reads a layout. The calls below are spelled as usual and go through
// the table.
#define ZEMORA_XKB_FUNCTIONS(X) \
   X(xkb_context_new) \
   X(xkb_context_unref) \
   X(xkb_keymap_key_by_name) \
   X(xkb_keymap_mod_get_index) \
   X(xkb_keymap_unref) \
   X(xkb_keysym_to_utf32) \
   X(xkb_state_key_get_layout) \
   X(xkb_state_key_get_level) \
   X(xkb_state_key_get_one_sym) \
   X(xkb_state_new) \
   X(xkb_state_serialize_layout) \
   X(xkb_state_unref) \
   X(xkb_state_update_key) \
   X(xkb_state_update_mask) \
   X(xkb_x11_get_core_keyboard_device_id) \
   X(xkb_x11_keymap_new_from_device) \
   X(xkb_x11_setup_xkb_extension) \
   X(xkb_x11_state_new_from_device)

namespace
{
   struct XkbFunctions
   {
      ZEMORA_XKB_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_XKB_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };
   XkbFunctions gXkb;

   /// Whether the table is filled (tried once): the X11 half's library brings the other along.
   bool loadXkb()
   {
      static const bool loaded = Host::bindLibraryFunctions("libxkbcommon-x11.so.0", gXkb).bound();
      return loaded;
   }
}

#define xkb_context_new (gXkb.xkb_context_new)
#define xkb_context_unref (gXkb.xkb_context_unref)
#define xkb_keymap_key_by_name (gXkb.xkb_keymap_key_by_name)
#define xkb_keymap_mod_get_index (gXkb.xkb_keymap_mod_get_index)
#define xkb_keymap_unref (gXkb.xkb_keymap_unref)
#define xkb_keysym_to_utf32 (gXkb.xkb_keysym_to_utf32)
#define xkb_state_key_get_layout (gXkb.xkb_state_key_get_layout)
#define xkb_state_key_get_level (gXkb.xkb_state_key_get_level)
#define xkb_state_key_get_one_sym (gXkb.xkb_state_key_get_one_sym)
#define xkb_state_new (gXkb.xkb_state_new)
#define xkb_state_serialize_layout (gXkb.xkb_state_serialize_layout)
#define xkb_state_unref (gXkb.xkb_state_unref)
#define xkb_state_update_key (gXkb.xkb_state_update_key)
#define xkb_state_update_mask (gXkb.xkb_state_update_mask)
#define xkb_x11_get_core_keyboard_device_id (gXkb.xkb_x11_get_core_keyboard_device_id)
#define xkb_x11_keymap_new_from_device (gXkb.xkb_x11_keymap_new_from_device)
#define xkb_x11_setup_xkb_extension (gXkb.xkb_x11_setup_xkb_extension)
#define xkb_x11_state_new_from_device (gXkb.xkb_x11_state_new_from_device)

namespace
{
   struct ScancodeKeyName
   {
      uint8_t scancode;  ///< USB usage, as the display library numbers keys
      const char* name;  ///< the key's place in XKB's naming (row and column on a PC keyboard)
   };

   // Only the keys that can type something: the others have no character in any layout. Names
   // rather than keycodes, because the server's keycode numbering depends on its rules (evdev or
   // the older PC set) while the names stay.
   constexpr ScancodeKeyName kKeyNames[] = {
      {4, "AC01"},  {5, "AB05"},  {6, "AB03"},  {7, "AC03"},  {8, "AD03"},  {9, "AC04"},
      {10, "AC05"}, {11, "AC06"}, {12, "AD08"}, {13, "AC07"}, {14, "AC08"}, {15, "AC09"},
      {16, "AB07"}, {17, "AB06"}, {18, "AD09"}, {19, "AD10"}, {20, "AD01"}, {21, "AD04"},
      {22, "AC02"}, {23, "AD05"}, {24, "AD07"}, {25, "AB04"}, {26, "AD02"}, {27, "AB02"},
      {28, "AD06"}, {29, "AB01"},                                             // A-Z
      {30, "AE01"}, {31, "AE02"}, {32, "AE03"}, {33, "AE04"}, {34, "AE05"}, {35, "AE06"},
      {36, "AE07"}, {37, "AE08"}, {38, "AE09"}, {39, "AE10"},                 // 1-9, 0
      {40, "RTRN"}, {41, "ESC"},  {42, "BKSP"}, {43, "TAB"},  {44, "SPCE"},
      {45, "AE11"}, {46, "AE12"}, {47, "AD11"}, {48, "AD12"},
      // The US keyboard's backslash and the ISO keyboard's key left of return are one key to X.
      {49, "BKSL"}, {50, "BKSL"},
      {51, "AC10"}, {52, "AC11"}, {53, "TLDE"}, {54, "AB08"}, {55, "AB09"}, {56, "AB10"},
      {84, "KPDV"}, {85, "KPMU"}, {86, "KPSU"}, {87, "KPAD"}, {88, "KPEN"},
      {89, "KP1"},  {90, "KP2"},  {91, "KP3"},  {92, "KP4"},  {93, "KP5"},  {94, "KP6"},
      {95, "KP7"},  {96, "KP8"},  {97, "KP9"},  {98, "KP0"},  {99, "KPDL"},
      {100, "LSGT"},
   };

   /// The spacing form of a dead key's accent, as a layout shows it on the key cap.
   uint32_t spacingAccentOf(xkb_keysym_t sym)
   {
      switch (sym)
      {
         case XKB_KEY_dead_grave: return 0x60;
         case XKB_KEY_dead_acute: return 0xB4;
         case XKB_KEY_dead_circumflex: return 0x5E;
         case XKB_KEY_dead_tilde: return 0x7E;
         case XKB_KEY_dead_macron: return 0xAF;
         case XKB_KEY_dead_breve: return 0x2D8;
         case XKB_KEY_dead_abovedot: return 0x2D9;
         case XKB_KEY_dead_diaeresis: return 0xA8;
         case XKB_KEY_dead_abovering: return 0x2DA;
         case XKB_KEY_dead_doubleacute: return 0x2DD;
         case XKB_KEY_dead_caron: return 0x2C7;
         case XKB_KEY_dead_cedilla: return 0xB8;
         case XKB_KEY_dead_ogonek: return 0x2DB;
         default: return 0;
      }
   }

   bool isDeadKeysym(xkb_keysym_t sym)
   {
      // XKB keeps every dead key in one block of keysyms.
      return sym >= XKB_KEY_dead_grave && sym <= 0xFE8F;
   }

   struct ConnectionCloser
   {
      void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
   };
   struct ContextUnref
   {
      void operator()(xkb_context* context) const { xkb_context_unref(context); }
   };
   struct KeymapUnref
   {
      void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
   };
   struct StateUnref
   {
      void operator()(xkb_state* state) const { xkb_state_unref(state); }
   };
   using StatePtr = std::unique_ptr<xkb_state, StateUnref>;

   /// The real modifiers a modifier of the keymap stands for; 0 when the keymap has no such
   /// modifier.
   xkb_mod_mask_t modifierMask(xkb_keymap* keymap, const char* name)
   {
      const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
      return index == XKB_MOD_INVALID || index >= 32 ? 0 : xkb_mod_mask_t(1u) << index;
   }

   /// A state with only the given modifiers held, in the group the user has selected.
   StatePtr stateWith(xkb_keymap* keymap, xkb_mod_mask_t held, xkb_layout_index_t group)
   {
      StatePtr state(xkb_state_new(keymap));
      if (state)
         xkb_state_update_mask(state.get(), held, 0, 0, 0, 0, group);
      return state;
   }

   /// A state with the AltGr key (right Alt) held down, in the group; null when the layout makes
   /// that key a plain Alt (the US layout): such a layout has no AltGr characters at all.
   StatePtr stateWithAltGr(xkb_keymap* keymap, xkb_state* plain, xkb_layout_index_t group)
   {
      const xkb_keycode_t altGr = xkb_keymap_key_by_name(keymap, "RALT");
      if (altGr == XKB_KEYCODE_INVALID || xkb_state_key_get_one_sym(plain, altGr) != XKB_KEY_ISO_Level3_Shift)
         return nullptr;
      // Pressed rather than set as a modifier mask: the layout's own rules say what the key
      // holds (Mod5 on most, another modifier on some).
      StatePtr state = stateWith(keymap, 0, group);
      if (state)
         xkb_state_update_key(state.get(), altGr, XKB_KEY_DOWN);
      return state;
   }

   Host::TypedCharacter typedBy(xkb_state* state, xkb_keycode_t key)
   {
      Host::TypedCharacter typed;
      const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, key);
      if (isDeadKeysym(sym))
      {
         typed.dead = true;
         typed.character = spacingAccentOf(sym);
         return typed;
      }
      const uint32_t character = xkb_keysym_to_utf32(sym);
      // Return, tab, backspace and delete give control characters: keys, not typed text.
      if (character >= 32 && character != 127)
         typed.character = character;
      return typed;
   }

   bool isX11Display()
   {
      if (!SDL_WasInit(SDL_INIT_VIDEO))
         return false;
      const char* driver = SDL_GetCurrentVideoDriver();
      return driver && std::strcmp(driver, "x11") == 0;
   }
}

bool Host::readKeyboardLayout(KeyboardLayout& out)
{
   out = KeyboardLayout();
   if (!isX11Display() || !loadXkb())
      return false;

   // A connection of our own: the display library's is not shared, and the layout is read only at
   // start-up and when the server reports a change.
   std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
   if (!connection || xcb_connection_has_error(connection.get()))
      return false;
   if (!xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
      return false;
   const int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
   if (device < 0)
      return false;
   std::unique_ptr<xkb_context, ContextUnref> context(
      xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
   if (!context)
      return false;
   std::unique_ptr<xkb_keymap, KeymapUnref> keymap(
      xkb_x11_keymap_new_from_device(context.get(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
   if (!keymap)
      return false;

   // The group the user has switched to (a layout list such as "us,de"); nothing else of the live
   // state counts: the tables answer for no modifiers, shift or AltGr alone.
   xkb_layout_index_t group = 0;
   if (StatePtr live{xkb_x11_state_new_from_device(keymap.get(), connection.get(), device)})
      group = xkb_state_serialize_layout(live.get(), XKB_STATE_LAYOUT_EFFECTIVE);

   StatePtr plain = stateWith(keymap.get(), 0, group);
   StatePtr shifted = stateWith(keymap.get(), modifierMask(keymap.get(), XKB_MOD_NAME_SHIFT), group);
   if (!plain || !shifted)
      return false;
   StatePtr altGr = stateWithAltGr(keymap.get(), plain.get(), group);

   for (const ScancodeKeyName& entry : kKeyNames)
   {
      const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.get(), entry.name);
      if (key == XKB_KEYCODE_INVALID)
         continue;
      TypedCharacter* typed = out.keys[entry.scancode];
      typed[int(KeyLevel::Plain)] = typedBy(plain.get(), key);
      typed[int(KeyLevel::Shifted)] = typedBy(shifted.get(), key);
      if (!altGr)
         continue;
      // A key AltGr leaves on its plain level has no AltGr character, rather than repeating the
      // plain one.
      const xkb_layout_index_t keyGroup = xkb_state_key_get_layout(altGr.get(), key);
      if (keyGroup != XKB_LAYOUT_INVALID &&
          xkb_state_key_get_level(altGr.get(), key, keyGroup) != xkb_state_key_get_level(plain.get(), key, keyGroup))
         typed[int(KeyLevel::AltGr)] = typedBy(altGr.get(), key);
   }
   return true;
}

/*
 * Translates between SDL's event queue and the engine's own event record, in both directions.
 * Polling takes SDL events off the queue and drops those without an engine counterpart; pushing
 * builds an SDL event and puts it on the same queue, so it comes back through polling like real
 * input. The window event table serves both directions, and the two button functions must stay
 * inverses of each other. No state is kept here: the functions ask SDL whether the subsystem they
 * need is running, and pushing is the one that may start it.
 */
#include "host/events.h"

#include "host/video.h"

#include "host/sdl/sdlFunctions.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
   // SDL numbers the buttons left 1, middle 2, right 3; the engine left 0, right 1, middle 2.
   uint32_t engineButton(Uint8 button)
   {
      switch (button)
      {
         case SDL_BUTTON_LEFT: return 0;
         case SDL_BUTTON_RIGHT: return 1;
         case SDL_BUTTON_MIDDLE: return 2;
         // Extra buttons follow the first three in both numberings, one apart: SDL's 4 becomes 3,
         // and sdlButton turns 3 back into 4.
         default: return button - 1u;
      }
   }

   Uint8 sdlButton(uint32_t button)
   {
      switch (button)
      {
         case 0: return SDL_BUTTON_LEFT;
         case 1: return SDL_BUTTON_RIGHT;
         case 2: return SDL_BUTTON_MIDDLE;
         // SDL stores the button in 8 bits, so 254 is the highest engine number that survives the
         // trip.
         default: return Uint8(button + 1);
      }
   }

   // Pairs an SDL window event with the engine's kind. convert searches by the SDL side and
   // pushEvent by the engine side, so neither column may hold a duplicate. A new pair also needs
   // its case label in pushEvent.
   struct WindowEventKind
   {
      Uint8 sdl;
      Host::EventKind kind;
   };
   // SDL_WINDOWEVENT_RESIZED is left out: SIZE_CHANGED follows every size change anyway.
   constexpr WindowEventKind kWindowEvents[] = {
      {SDL_WINDOWEVENT_SHOWN, Host::EventKind::WindowShown},
      {SDL_WINDOWEVENT_EXPOSED, Host::EventKind::WindowExposed},
      {SDL_WINDOWEVENT_MOVED, Host::EventKind::WindowMoved},
      {SDL_WINDOWEVENT_SIZE_CHANGED, Host::EventKind::WindowResized},
      {SDL_WINDOWEVENT_MINIMIZED, Host::EventKind::WindowMinimized},
      {SDL_WINDOWEVENT_RESTORED, Host::EventKind::WindowRestored},
      {SDL_WINDOWEVENT_FOCUS_GAINED, Host::EventKind::WindowFocusGained},
      {SDL_WINDOWEVENT_FOCUS_LOST, Host::EventKind::WindowFocusLost},
      {SDL_WINDOWEVENT_CLOSE, Host::EventKind::WindowClose},
   };

   /// False for the events nothing in the engine acts on.
   bool convert(const SDL_Event& in, Host::Event& out)
   {
      // Cleared before the type is known, so fields a kind does not use hold their defaults and
      // nothing remains from an earlier event. A poll that drops an event and then finds the queue
      // empty has therefore still reset the caller's record.
      out = Host::Event();
      switch (in.type)
      {
         case SDL_QUIT:
            out.kind = Host::EventKind::Quit;
            return true;
         case SDL_WINDOWEVENT:
            for (const WindowEventKind& entry : kWindowEvents)
               if (entry.sdl == in.window.event)
               {
                  out.kind = entry.kind;
                  out.windowId = in.window.windowID;
                  // The meaning depends on the kind: the new position for a move, the new width
                  // and height for a size change.
                  out.x = in.window.data1;
                  out.y = in.window.data2;
                  return true;
               }
            return false;
         case SDL_MOUSEMOTION:
            out.kind = Host::EventKind::MouseMotion;
            out.windowId = in.motion.windowID;
            out.x = in.motion.x;
            out.y = in.motion.y;
            out.relX = in.motion.xrel;
            out.relY = in.motion.yrel;
            return true;
         case SDL_MOUSEBUTTONDOWN:
         case SDL_MOUSEBUTTONUP:
            out.kind = in.type == SDL_MOUSEBUTTONDOWN ? Host::EventKind::MouseButtonDown : Host::EventKind::MouseButtonUp;
            out.windowId = in.button.windowID;
            out.button = engineButton(in.button.button);
            out.x = in.button.x;
            out.y = in.button.y;
            return true;
         case SDL_MOUSEWHEEL:
         {
            // A flipped wheel reports its amounts with the opposite sign. Multiplying undoes that:
            // a flipped y of -1 reaches the engine as 1.
            const int sign = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            out.kind = Host::EventKind::MouseWheel;
            out.windowId = in.wheel.windowID;
            out.x = in.wheel.x * sign;
            out.y = in.wheel.y * sign;
            return true;
         }
         case SDL_KEYDOWN:
         case SDL_KEYUP:
            out.kind = in.type == SDL_KEYDOWN ? Host::EventKind::KeyDown : Host::EventKind::KeyUp;
            out.windowId = in.key.windowID;
            // The scancode names the key's place on the keyboard, whatever the layout; typed
            // characters arrive separately as TextInput.
            out.scancode = in.key.keysym.scancode;
            out.modifiers = in.key.keysym.mod;
            out.repeat = in.key.repeat != 0;
            return true;
         case SDL_TEXTINPUT:
            out.kind = Host::EventKind::TextInput;
            out.windowId = in.text.windowID;
            // The copy takes its length from the engine's buffer, so a size difference would read
            // past SDL's text or cut it short. The same equality covers the copy in pushEvent.
            static_assert(sizeof(out.text) == sizeof(in.text.text));
            std::memcpy(out.text, in.text.text, sizeof(out.text));
            out.text[sizeof(out.text) - 1] = 0;
            return true;
         case SDL_KEYMAPCHANGED:
            out.kind = Host::EventKind::KeyboardLayoutChanged;
            return true;
         default:
            return false;
      }
   }
}

// One call may take several events off the queue: those convert refuses are lost, and the search
// goes on until one fits or the queue is empty.
bool Host::pollEvent(Event& out)
{
   if (!SDL_WasInit(SDL_INIT_EVENTS))
      return false;
   SDL_Event event;
   while (SDL_PollEvent(&event))
      if (convert(event, out))
         return true;
   return false;
}

// The null event pointer leaves what arrived on the queue, for pollEvent to fetch. The timeout is
// capped at the largest int because 0xffffffff would otherwise become -1, which SDL takes as
// waiting without end. In the sleeping branch no event cuts the wait short.
void Host::waitForEvent(uint32_t timeoutMs)
{
   // Without a window SDL can only look for events over and over, every millisecond, which keeps
   // a game without a window (a dedicated server) busy for nothing: it sleeps instead.
   if (SDL_WasInit(SDL_INIT_EVENTS) && Host::hasOpenWindows())
      SDL_WaitEventTimeout(nullptr, int(timeoutMs > 0x7fffffffu ? 0x7fffffffu : timeoutMs));
   else
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

bool Host::pushEvent(const Event& event)
{
   // Without a display the queue is the display-less driver's, started by the first push.
   if (!SDL_WasInit(SDL_INIT_EVENTS) && !Host::Sdl::startHeadlessVideo())
      return false;
   // Asked again after the start, since everything below needs the event subsystem itself to be
   // running.
   if (!SDL_WasInit(SDL_INIT_EVENTS))
      return false;
   SDL_Event out;
   // SDL_Event is a union, and the cases below fill in just some of its fields; the rest must be
   // zero rather than stack contents.
   std::memset(&out, 0, sizeof(out));
   out.common.timestamp = SDL_GetTicks();
   switch (event.kind)
   {
      case EventKind::None:
         return false;
      case EventKind::Quit:
         out.type = SDL_QUIT;
         break;
      case EventKind::WindowShown:
      case EventKind::WindowExposed:
      case EventKind::WindowMoved:
      case EventKind::WindowResized:
      case EventKind::WindowMinimized:
      case EventKind::WindowRestored:
      case EventKind::WindowFocusGained:
      case EventKind::WindowFocusLost:
      case EventKind::WindowClose:
         out.type = SDL_WINDOWEVENT;
         out.window.windowID = event.windowId;
         out.window.data1 = event.x;
         out.window.data2 = event.y;
         // Every kind named in the labels above has a row in the table, so the search finds its
         // SDL number.
         for (const WindowEventKind& entry : kWindowEvents)
            if (entry.kind == event.kind)
               out.window.event = entry.sdl;
         break;
      case EventKind::MouseMotion:
         out.type = SDL_MOUSEMOTION;
         out.motion.windowID = event.windowId;
         out.motion.x = event.x;
         out.motion.y = event.y;
         out.motion.xrel = event.relX;
         out.motion.yrel = event.relY;
         break;
      case EventKind::MouseButtonDown:
      case EventKind::MouseButtonUp:
         out.type = event.kind == EventKind::MouseButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
         out.button.windowID = event.windowId;
         out.button.button = sdlButton(event.button);
         out.button.state = event.kind == EventKind::MouseButtonDown ? SDL_PRESSED : SDL_RELEASED;
         out.button.clicks = 1;
         out.button.x = event.x;
         out.button.y = event.y;
         break;
      case EventKind::MouseWheel:
         out.type = SDL_MOUSEWHEEL;
         out.wheel.windowID = event.windowId;
         out.wheel.x = event.x;
         out.wheel.y = event.y;
         // With the normal direction convert multiplies by 1, so a pushed amount comes back with
         // its sign unchanged.
         out.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
         break;
      case EventKind::KeyDown:
      case EventKind::KeyUp:
         out.type = event.kind == EventKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
         out.key.windowID = event.windowId;
         out.key.state = event.kind == EventKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
         out.key.repeat = event.repeat ? 1 : 0;
      {
         // A number outside the scancode range is no key at all.
         const SDL_Scancode scancode =
            event.scancode < SDL_NUM_SCANCODES ? SDL_Scancode(event.scancode) : SDL_SCANCODE_UNKNOWN;
         out.key.keysym.scancode = scancode;
         // The engine's event has no keycode, so it is looked up in the current layout for
         // whatever reads the SDL event directly.
         out.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
         out.key.keysym.mod = event.modifiers;
         break;
      }
      case EventKind::TextInput:
         out.type = SDL_TEXTINPUT;
         out.text.windowID = event.windowId;
         std::memcpy(out.text.text, event.text, sizeof(out.text.text));
         out.text.text[sizeof(out.text.text) - 1] = 0;
         break;
      case EventKind::KeyboardLayoutChanged:
         out.type = SDL_KEYMAPCHANGED;
         break;
   }
   // SDL answers 1 for a queued event, 0 when an event filter dropped it and a negative number on
   // failure; only the first counts as pushed.
   return SDL_PushEvent(&out) == 1;
}

// Pumping comes first so that input still held by the system is gathered and thrown away too.
// Flushing alone would leave it to turn up at the next poll.
void Host::flushEvents()
{
   if (SDL_WasInit(SDL_INIT_EVENTS))
   {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
   }
}

// Counts queued motion events without removing them. It does not pump, so motion the system has
// not yet handed to SDL goes unseen.
bool Host::isMotionWaiting()
{
   return SDL_WasInit(SDL_INIT_EVENTS) &&
          SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0;
}

// Tells whether the lock is switched on, not whether the key is held down.
bool Host::isCapsLockOn()
{
   return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_CAPS) != 0;
}

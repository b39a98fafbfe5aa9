#pragma once
// The display's events, in the order they arrived, as a small record of our own: what the window
// layer and the input layer act on. Nothing waits here except waitForEvent.

#include <cstdint>

namespace Host
{
   enum class EventKind : uint8_t
   {
      None,
      Quit,            ///< the user or the system asked the program to end
      WindowShown,
      WindowExposed,   ///< part of the window must be drawn again
      WindowMoved,     ///< x, y: the new position
      WindowResized,   ///< x, y: the new client size (any change, by the user or the program)
      WindowMinimized,
      WindowRestored,  ///< back from minimised or maximised
      WindowFocusGained,
      WindowFocusLost,
      WindowClose,     ///< the close button or the window manager's close request
      MouseMotion,     ///< x, y: position in the window; relX, relY: motion since the last event
      MouseButtonDown, ///< button: 0 left, 1 right, 2 middle, 3 and up the others; x, y
      MouseButtonUp,
      MouseWheel,      ///< y: notches, positive away from the user; x: sideways notches
      KeyDown,         ///< scancode (USB usage), repeat, modifiers
      KeyUp,
      TextInput,       ///< text: UTF-8, what the keyboard layout or input method produced
      KeyboardLayoutChanged, ///< the user switched the keyboard layout (or its group)
   };

   struct Event
   {
      EventKind kind = EventKind::None;
      uint32_t windowId = 0;
      int32_t x = 0;
      int32_t y = 0;
      int32_t relX = 0;
      int32_t relY = 0;
      uint32_t button = 0;
      uint32_t scancode = 0;
      uint16_t modifiers = 0; ///< the keyboard's modifier state as the system reports it
      bool repeat = false;
      char text[32] = {};
   };

   /// Takes the next event; false when none is waiting.
   bool pollEvent(Event& out);
   /// Returns once an event is waiting (it stays queued) or after timeoutMs. With no window open
   /// it sleeps the whole time: the display has nothing to wake it for.
   void waitForEvent(uint32_t timeoutMs);
   /// Queues an event as if it had come from the display (tests and benchmarks). False when the
   /// queue refuses it.
   bool pushEvent(const Event& event);
   /// Drops every queued event.
   void flushEvents();
   /// Whether a pointer motion already read from the display waits behind the event just taken.
   bool isMotionWaiting();

   /// Whether the keyboard's caps lock is on.
   bool isCapsLockOn();

   /// SIGINT and SIGTERM ask the program to end instead of killing it: after installQuitSignals,
   /// takeQuitSignal reports (once) that one arrived. From then on nothing waits for a person: the
   /// automatic-answer switch (host/autoAnswer.h) is on, a message box that is up closes with its
   /// default answer and a file dialog that is up as cancelled.
   void installQuitSignals();
   bool takeQuitSignal();
}

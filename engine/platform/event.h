#pragma once
// Platform event records: what the window, the time manager, the socket pumps and the console
// window post to the game interface, and what a journal stores raw. Every record starts with the
// PlatformEvent header, whose size field counts the whole record, so a record can be copied,
// queued and written by its size alone. The layouts are a file format (journals): they are fixed
// little-endian byte layouts with no pointers, checked below.

#include "platform/types.h"

enum EventType : U16
{
   InputEventType = 0,
   MouseMoveEventType = 1,
   PacketReceiveEventType = 2,
   TimeEventType = 3,
   QuitEventType = 4,
   ConsoleEventType = 5,
   ConnectedReceiveEventType = 6,
   ConnectedAcceptEventType = 7,
   ConnectedNotifyEventType = 8,
};

/// The largest record anything may post or a journal may hold (the playback buffer).
constexpr U32 MaxPlatformEventSize = 3076;
/// The most payload bytes a packet or stream-socket event carries.
constexpr U32 MaxPacketDataSize = 1500;
/// The bytes of a network address as events store it (the socket layer's 16-byte NetAddress).
constexpr U32 EventNetAddressSize = 16;

struct PlatformEvent
{
   U16 type;
   U16 size; ///< bytes of the whole record, header included
};

/// Device types of an input event.
enum InputDeviceTypes : U16
{
   UnknownDeviceType = 0,
   MouseDeviceType = 1,
   KeyboardDeviceType = 2,
   JoystickDeviceType = 3,
};

/// Object types of an input event (axis moves carry the axis code instead).
enum InputObjectTypes : U16
{
   SI_BUTTON = 2,
   SI_POV = 3,
   SI_KEY = 10,
};

/// Actions of an input event.
enum InputActionType : U8
{
   SI_MAKE = 1,
   SI_BREAK = 2,
   SI_MOVE = 3,
   SI_REPEAT = 4,
};

/// Modifier bits of input and mouse-move events.
enum InputModifiers : U8
{
   SI_LSHIFT = 0x01,
   SI_RSHIFT = 0x02,
   SI_LCTRL = 0x04,
   SI_RCTRL = 0x08,
   SI_LALT = 0x10,
   SI_RALT = 0x20,
   SI_SHIFT = SI_LSHIFT | SI_RSHIFT,
   SI_CTRL = SI_LCTRL | SI_RCTRL,
   SI_ALT = SI_LALT | SI_RALT,
};

struct InputEvent : PlatformEvent
{
   U32 deviceInst;  ///< 0 for the window's mouse and keyboard, else the device's number
   F32 fValue;      ///< 1 make, 0 break, the amount of a move
   U16 deviceType;  ///< InputDeviceTypes
   U16 objType;     ///< InputObjectTypes, or the axis code of a move
   U16 ascii;       ///< the UTF-16 character a key produces, 0 when none
   U16 objInst;     ///< key code, 0x100 + button number, hat direction code, 0 for axes
   U8 action;       ///< InputActionType
   U8 modifier;     ///< InputModifiers
   U8 unused[2];

   InputEvent() : deviceInst(0), fValue(0), deviceType(0), objType(0), ascii(0), objInst(0), action(0), modifier(0), unused{}
   {
      type = InputEventType;
      size = sizeof(InputEvent);
   }
};

struct MouseMoveEvent : PlatformEvent
{
   S32 xPos;
   S32 yPos;
   U8 modifier;
   U8 unused[3];

   MouseMoveEvent() : xPos(0), yPos(0), modifier(0), unused{}
   {
      type = MouseMoveEventType;
      size = sizeof(MouseMoveEvent);
   }
};

/// A received datagram; size = PacketReceiveEventHeaderSize + the datagram's length.
struct PacketReceiveEvent : PlatformEvent
{
   U8 sourceAddress[EventNetAddressSize]; ///< the sender's NetAddress, byte for byte
   U8 data[MaxPacketDataSize];

   PacketReceiveEvent() : sourceAddress{}
   {
      type = PacketReceiveEventType;
      size = PacketReceiveEventHeaderSize;
   }
   static constexpr U32 PacketReceiveEventHeaderSize = 20;
};

struct TimeEvent : PlatformEvent
{
   U32 elapsedTime; ///< milliseconds since the previous time event

   TimeEvent() : elapsedTime(0)
   {
      type = TimeEventType;
      size = sizeof(TimeEvent);
   }
};

struct QuitEvent : PlatformEvent
{
   QuitEvent()
   {
      type = QuitEventType;
      size = sizeof(QuitEvent);
   }
};

/// A console command line; size = the text length + 5 (header and terminating zero).
struct ConsoleEvent : PlatformEvent
{
   static constexpr U32 MaxTextSize = MaxPlatformEventSize - sizeof(PlatformEvent);
   char data[MaxTextSize];

   ConsoleEvent()
   {
      type = ConsoleEventType;
      size = sizeof(PlatformEvent) + 1;
      data[0] = 0;
   }
};

/// Bytes received on a stream socket; size = ConnectedReceiveEventHeaderSize + the byte count.
struct ConnectedReceiveEvent : PlatformEvent
{
   U32 tag; ///< the socket
   U8 data[MaxPacketDataSize];

   ConnectedReceiveEvent() : tag(0)
   {
      type = ConnectedReceiveEventType;
      size = ConnectedReceiveEventHeaderSize;
   }
   static constexpr U32 ConnectedReceiveEventHeaderSize = 8;
};

struct ConnectedAcceptEvent : PlatformEvent
{
   U32 portTag;                          ///< the listening socket
   U32 connectionTag;                    ///< the accepted socket
   U8 address[EventNetAddressSize];      ///< the peer's NetAddress, byte for byte

   ConnectedAcceptEvent() : portTag(0), connectionTag(0), address{}
   {
      type = ConnectedAcceptEventType;
      size = sizeof(ConnectedAcceptEvent);
   }
};

struct ConnectedNotifyEvent : PlatformEvent
{
   enum State : U32
   {
      DNSResolved = 0,
      DNSFailed = 1,
      Connected = 2,
      ConnectFailed = 3,
      Disconnected = 4,
   };
   U32 state;
   U32 tag; ///< the socket

   ConnectedNotifyEvent() : state(0), tag(0)
   {
      type = ConnectedNotifyEventType;
      size = sizeof(ConnectedNotifyEvent);
   }
};

static_assert(sizeof(PlatformEvent) == 4);
static_assert(sizeof(InputEvent) == 24);
static_assert(sizeof(MouseMoveEvent) == 16);
static_assert(sizeof(PacketReceiveEvent) == 20 + MaxPacketDataSize);
static_assert(sizeof(TimeEvent) == 8);
static_assert(sizeof(QuitEvent) == 4);
static_assert(sizeof(ConsoleEvent) == MaxPlatformEventSize);
static_assert(sizeof(ConnectedReceiveEvent) == 8 + MaxPacketDataSize);
static_assert(sizeof(ConnectedAcceptEvent) == 28);
static_assert(sizeof(ConnectedNotifyEvent) == 12);

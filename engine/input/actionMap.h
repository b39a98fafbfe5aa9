#pragma once
// Action maps: input events bound to script. A binding names a device ("keyboard", "mouse0",
// "joystick1"), optional modifier words and a key, button or axis ("ctrl x", "button1", "xaxis"),
// and calls a global function, a method of an object or one of two script texts. The game offers
// every input event the canvas leaves to GlobalActionMap, then to the pushed maps from the most
// recent down. A make that ran a binding is remembered so its break reaches the same binding,
// whatever happened to the maps in between.

#include "sim/simObject.h"
#include "core/stringTable.h"
#include "platform/event.h"

#include <string>
#include <vector>

/// A binding text read into its parts.
struct EventDescriptor
{
   U8 flags = 0;      ///< modifier bits, in pairs (0x03 shift, 0x0C control, 0x30 alt, 0xC0 opt)
   U8 eventType = 0;  ///< 10 key, 2 button, 3 axis or hat
   U16 eventCode = 0; ///< key code, button code, axis or hat code, or AnyKey
};

class ActionMap : public SimObject
{
   typedef SimObject Parent;

public:
   /// The action of a binding that takes every key from 33 to 126.
   static constexpr U16 AnyKey = 0xFFFE;
   /// The longest binding text read (longer texts are refused, never cut).
   static constexpr U32 MaxBindingText = 128;
   /// Room enough for any device name or key name.
   static constexpr U32 MaxNameLength = 32;

   enum NodeFlags : U32
   {
      Ranged = 0x01,
      HasScale = 0x02,
      HasDeadZone = 0x04,
      Inverted = 0x08,
      BindCmd = 0x10,
   };

   /// One binding.
   struct Node
   {
      U32 modifiers = 0;
      U32 action = 0;
      U32 flags = 0;
      F32 deadZoneBegin = 0.0f;
      F32 deadZoneEnd = 0.0f;
      F32 scale = 1.0f;
      /// The object of a bindObj binding, by id so that a deleted object is never called; 0 for none.
      SimObjectId objectId = 0;
      InternedString functionName = nullptr;
      std::string makeCommand;
      std::string breakCommand;
   };

   /// The bindings of one device.
   struct DeviceMap
   {
      U32 deviceType = 0;
      U32 deviceInstance = 0;
      std::vector<Node> nodes;
   };

   ActionMap() = default;
   DECLARE_CONOBJECT(ActionMap);

   bool onAdd() override;

   // ---- dispatch -------------------------------------------------------------------------------
   /// Offers the event to GlobalActionMap (the first active map); true when a binding took it.
   static bool handleEventGlobal(const InputEvent* event);
   /// Offers the event to the other active maps, the most recently pushed first.
   static bool handleEvent(const InputEvent* event);
   /// This map's processing of one event.
   bool processAction(const InputEvent* event);
   /// Forgets every make waiting for its break (shutdown, tests).
   static void clearBreakTable();

   // ---- the binding vocabulary -----------------------------------------------------------------
   static bool getDeviceTypeAndInstance(const char* device, U32& deviceType, U32& deviceInstance);
   /// "keyboard", "mouse%d" or "joystick%d"; false with an error for other types.
   static bool getDeviceName(U32 deviceType, U32 deviceInstance, char* out, U32 outSize);
   static bool parseEventDescriptor(const char* text, EventDescriptor* descriptor);
   /// The binding name of a key, button or axis code; false with an error when it has none.
   static bool getKeyString(U32 action, char* out, U32 outSize);
   /// The written form of a modifier set ("shift-ctrl ", ...); "" for none or an unnamed set.
   static const char* getModifierString(U32 modifiers);
   /// The modifier prefix and key name of an event, in the return buffer; "" for an unnamed key.
   static const char* buildEventString(const InputEvent* event);

   // ---- binding --------------------------------------------------------------------------------
   /// bind and bindObj: the script method's arguments after the object and the method name.
   bool processBind(S32 argc, const char** argv, SimObject* object);
   bool processBindCmd(const char* device, const char* action, const char* makeCmd, const char* breakCmd);
   bool processUnbind(const char* device, const char* action, SimObject* object);

   // ---- queries --------------------------------------------------------------------------------
   /// Tab-joined "device\tmodifiers key" of every binding calling the function; "" for none.
   std::string getBinding(const char* command) const;
   const char* getCommand(const char* device, const char* action);
   bool isInverted(const char* device, const char* action);
   F32 getScale(const char* device, const char* action);
   const char* getDeadZone(const char* device, const char* action);

   /// Writes the map as script lines that re-create it; without a file name the binding lines
   /// are printed to the console.
   void dumpActionMap(const char* fileName, bool append) const;

   const std::vector<DeviceMap>& getDeviceMaps() const { return mDeviceMaps; }

   /// Normalises modifier bits so that either side of a pair sets both.
   static U32 normaliseModifiers(U32 modifiers);

private:
   const Node* findNode(U32 deviceType, U32 deviceInstance, U32 modifiers, U32 action) const;
   /// The node an event hits: first with its modifiers, then (when it has some) with none.
   const Node* findEventNode(const InputEvent* event, U32 action) const;
   Node* getOrCreateNode(U32 deviceType, U32 deviceInstance, U32 modifiers, U32 action, SimObjectId objectId);
   /// The node a script query names (device and binding text); prints the query error when none.
   const Node* findQueriedNode(const char* device, const char* action) const;
   bool writeBindingLine(std::string& line, const DeviceMap& map, const Node& node, bool escaped) const;

   bool processMake(const InputEvent* event);
   bool processMove(const InputEvent* event);
   static bool processBreak(const InputEvent* event);
   static void callBinding(SimObjectId objectId, InternedString functionName, F32 value);

   std::vector<DeviceMap> mDeviceMaps;
};

#pragma once
// What the start-up, the main loop and the shutdown ask of subsystems that may not be linked in:
// the canvas, the action maps and the networking objects.
// Each call has a "nothing there" answer here (no canvas: nothing is rendered and no input is
// taken; no connections: nothing is sent). A subsystem that arrives later derives from this class,
// overrides the calls it serves, and installs itself with GameSubsystems::install; the loop never
// changes.

#include "platform/event.h"
#include "platform/types.h"

class GameSubsystems
{
public:
   virtual ~GameSubsystems() = default;

   // ---- rendering --------------------------------------------------------------------------
   /// Registers the resource loaders of shapes (images and fonts register their own).
   virtual void registerResourceLoaders() {}

   // ---- the canvas ---------------------------------------------------------------------------
   virtual bool canvasExists() { return false; }
   virtual void renderFrame(bool preRenderOnly, bool swapBuffers) { (void)preRenderOnly, (void)swapBuffers; }
   virtual void clearUpdateRegions() {}
   /// True when the canvas took the event.
   virtual bool canvasProcessInputEvent(InputEvent* event) { (void)event; return false; }
   virtual void canvasProcessMouseMoveEvent(MouseMoveEvent* event) { (void)event; }
   /// True when the canvas draws its own cursor (the system's is then hidden over the window).
   virtual bool canvasUsesSoftCursor() { return false; }

   // ---- input --------------------------------------------------------------------------------
   /// Creates the global action map; false when no action maps exist.
   virtual bool createGlobalActionMap() { return false; }
   virtual bool actionMapHandleEventGlobal(InputEvent* event) { (void)event; return false; }
   virtual bool actionMapHandleEvent(InputEvent* event) { (void)event; return false; }

   // ---- networking objects -------------------------------------------------------------------
   virtual void registerServerQueryVariables() {}
   virtual void sendServerPackets() {}
   virtual void sendClientPackets() {}
   virtual void checkTimeouts() {}
   virtual void processPacketReceiveEvent(PacketReceiveEvent* event) { (void)event; }
   virtual void processConnectedAcceptEvent(ConnectedAcceptEvent* event) { (void)event; }
   virtual void processConnectedReceiveEvent(ConnectedReceiveEvent* event) { (void)event; }
   virtual void processConnectedNotifyEvent(ConnectedNotifyEvent* event) { (void)event; }

   /// The subsystems in use (the "nothing there" set until something is installed).
   static GameSubsystems& get();
   /// Installs subsystems (null restores the "nothing there" set). The caller keeps ownership.
   static void install(GameSubsystems* subsystems);
};

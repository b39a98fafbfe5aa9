#pragma once
// What the start-up, the main loop and the shutdown ask of subsystems that may not be linked in:
// the canvas, the display devices and the networking objects.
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
   /// Writes the canvas's front buffer to file as "JPEG" or PNG (any other format); false when
   /// there is no display to read.
   virtual bool screenShot(const char* file, const char* format) { (void)file, (void)format; return false; }

   /// True when the canvas draws its own cursor (the system's is then hidden over the window).
   virtual bool canvasUsesSoftCursor() { return false; }

   // ---- video: the display devices ------------------------------------------------------------
   virtual void initVideo() {}
   /// Probes the display device named "OpenGL", "D3D" or "Voodoo2" and installs it when it is
   /// there; true when it was installed.
   virtual bool installDisplayDevice(const char* name) { (void)name; return false; }
   virtual void clearCurrentVideoMode() {}
   /// Makes the named device current at the given mode (it creates the main window); false when
   /// the device is not installed or cannot set the mode.
   virtual bool setVideoDevice(const char* name, U32 width, U32 height, U32 bitDepth, bool fullScreen)
   {
      (void)name, (void)width, (void)height, (void)bitDepth, (void)fullScreen;
      return false;
   }
   /// True while the device is deactivated and not in the middle of reactivating.
   virtual bool isVideoDeactivated() { return false; }
   virtual void deactivateVideo(bool force) { (void)force; }
   virtual void reactivateVideo(bool force) { (void)force; }
   virtual void destroyVideo() {}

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

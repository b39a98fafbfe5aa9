#pragma once
// The application: the one game object of the program. It starts the libraries and the game,
// runs the entry script, runs the main loop one pass at a time, and shuts everything down in the
// reverse order, with the script's "onExit" first while everything still works.

#include "platform/gameInterface.h"

class DemoGame : public GameInterface
{
public:
   void textureRelease() override;
   void textureResurrect() override;
   void repaintWindow() override;
   bool init(S32 argc, const char** argv) override;
   void loop() override;
   void shutdown() override;
   void processPacketReceiveEvent(PacketReceiveEvent* event) override;
   void processMouseMoveEvent(MouseMoveEvent* event) override;
   void processInputEvent(InputEvent* event) override;
   void processQuitEvent() override;
   void processTimeEvent(TimeEvent* event) override;
   void processConsoleEvent(ConsoleEvent* event) override;
   void processConnectedAcceptEvent(ConnectedAcceptEvent* event) override;
   void processConnectedReceiveEvent(ConnectedReceiveEvent* event) override;
   void processConnectedNotifyEvent(ConnectedNotifyEvent* event) override;
};

bool initLibraries();
void shutdownLibraries();
bool initGame(S32 argc, const char** argv);
/// Picks and runs the entry script ("-project DIR" first, then the named script or "main.cs").
bool runEntryScript(S32 argc, const char** argv);
/// True once the entry script failed to compile: the start-up failed and the program ends with 1.
bool entryScriptFailedToCompile();
/// "onExit", then the simulation's objects and events.
void shutdownGame();

/// Called when the game window comes back to the front, and when it leaves it (the window and
/// the display reach them through platform/windowHooks.h).
void reactivateGameWindow();
void deactivateGameWindow(bool minimise);

S32 getAppVersionNumber();
const char* getAppVersionString();

/// The program: the game object's main with the process's arguments (argument 0 is replaced by
/// the executable's full path). 0, or 1 when the entry script could not be compiled.
S32 runGame(S32 argc, const char** argv);

#include "game/demoGame.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "script/codeBlock.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "remote/telnetConsole.h"
#include "remote/telnetDebugger.h"
#include "sim/chunkFile.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/gameSubsystems.h"
#include "game/networkSubsystems.h"
#include "gui/core/guiCanvas.h"
#include "game/timeStep.h"
#include "host/process.h"
#include "math/mMathFn.h"
#include "platform/platformAssert.h"
#include "platform/platformRedBook.h"
#include "platform/platformCPU.h"
#include "platform/platformConsole.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platform/platformMessageBox.h"
#include "platform/platformNet.h"
#include "platform/platformWindow.h"
#include "platform/platformProcess.h"
#include "platform/profiler.h"
#include "platform/timeManager.h"
#include "platform/windowHooks.h"
#include "input/actionMap.h"
#include "net/netStringTable.h"
#include "ts/tsShape.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   constexpr U32 FrameAllocatorSize = 3 * 1024 * 1024;

   /// The sockets the idle wait of the current pass watches; kept to reuse its storage.
   std::vector<Net::WakeSocket> gWakeSockets;

   /// Console output goes to the terminal the game was started from (and to whatever reads it,
   /// such as the script tests).
   void printToTerminal(U32 level, const char* text)
   {
      (void)level;
      // Once a script turns the terminal into the console window, that window shows the output.
      if (Platform::isConsoleWindowEnabled())
         return;
      std::fputs(text, stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
   }
}

// ---- start-up ---------------------------------------------------------------------------------

namespace
{
   /// The map every input event the canvas leaves is offered to first: the first active map.
   void createGlobalActionMap()
   {
      ActionMap* globalMap = new ActionMap;
      if (!globalMap->registerObject("GlobalActionMap"))
      {
         delete globalMap;
         return;
      }
      Sim::getActiveActionMapSet()->pushObject(globalMap);
   }
}

bool initLibraries()
{
   if (!Net::init())
   {
      Platform::showInfoBox("Network Error", "Unable to initialize the network... aborting.");
      return false;
   }
   installRedBookDevices();
   PlatformAssert::create();
   FrameAllocator::init(FrameAllocatorSize);
   _StringTable::create();
   TextureManager::create();
   ResourceManager::create();
   registerBitmapResourceLoaders();
   registerFontResourceLoader();
   registerShapeResourceLoader();
   Con::init();
   Con::addOutputListener(&printToTerminal);
   GameInterface::initPreferences();
   NetStringTable::create();
   TelnetConsole::create();
   TelnetDebugger::create();
   reportProcessor();
   Math::init(0);
   Platform::createConsoleWindow();
   Platform::init();
   return true;
}

bool initGame(S32 argc, const char** argv)
{
   GameSubsystems& subsystems = GameSubsystems::get();
   Con::setFloatVariable("$Video::texResidentPercentage", -1.0f);
   Con::setIntVariable("$Video::textureCacheMisses", -1);
   getGameTimeStep().bindVariables();
   subsystems.bindVariables();
   Con::setIntVariable("$MROk", 1);
   Con::setIntVariable("$MRCancel", 2);
   Con::setIntVariable("$MRRetry", 3);
   Con::setIntVariable("$MRDontSave", 4);
   Con::bindVariable("$Video::numTexelsLoaded", TypeS32, &gNumTexelsLoaded);
   subsystems.registerServerQueryVariables();
   Sim::init();
   createGlobalActionMap();
   initChunkMappings();
   return runEntryScript(argc, argv);
}

namespace
{
   bool gEntryScriptFailed = false;

   /// Whether the text parses and compiles whole (a syntax error is printed where it is).
   bool entryScriptCompiles(const char* name, const char* text)
   {
      // Blank text (or only comments) is a game that does nothing, not a broken one.
      const char* p = text;
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
         ++p;
      if (!*p)
         return true;
      CodeBlock check;
      U8* compiled = nullptr;
      U32 size = 0;
      const bool compiles = check.compileToBuffer(name, text, compiled, size);
      delete[] compiled;
      return compiles;
   }
}

bool runEntryScript(S32 argc, const char** argv)
{
   if (argc > 2 && Str::compareNoCase(argv[1], "-project") == 0)
   {
      char directory[1024];
      Platform::makeFullPath(argv[2], directory, sizeof(directory));
      Platform::setCurrentDirectory(directory);
      argv[2] = argv[0];
      argv += 2;
      argc -= 2;
   }

   const char* current = Platform::getCurrentDirectory();
   ResourceManager::setWritePaths(current);
   ResourceManager::addPath(current);

   const char* entryName = nullptr;
   FileStream stream;
   if (argc > 1 && stream.open(argv[1], FileStream::Read))
      entryName = argv[1];
   else if (stream.open("main.cs", FileStream::Read))
      entryName = "main.cs";
   else
   {
      char message[1024];
      Str::format(message, sizeof(message), "Failed to open \"%s\".", "main.cs");
      Platform::showInfoBox("Error", message);
      return false;
   }

   const U32 size = stream.getStreamSize();
   std::string text(size, '\0');
   if (size && !stream.readFully(size, text.data()))
      text.clear();
   stream.close();

   // Scripts name their files relative to the entry script's folder.
   char fullName[1024];
   Platform::makeFullPath(entryName, fullName, sizeof(fullName));
   if (char* slash = std::strrchr(fullName, '/'))
   {
      *slash = 0;
      const char* folder = fullName[0] ? fullName : "/";
      Platform::setMainScriptDir(folder);
      Platform::setCurrentDirectory(folder);
   }

   // The entry script is compiled once before it runs: one that stops at a syntax error would
   // run its first half and never reach what starts the game or quits it, leaving the loop to
   // run with nothing to do. The parser has printed where the error is; the start-up fails.
   if (!entryScriptCompiles(entryName, text.c_str()))
   {
      gEntryScriptFailed = true;
      char message[1200];
      Str::format(message, sizeof(message), "The entry script %s could not be compiled; the console shows its syntax error.",
                  entryName);
      Platform::showInfoBox("Error", message);
      return false;
   }
   // An error at run time inside the entry script does not fail the start-up.
   Con::evaluate(text.c_str(), false, entryName);
   return true;
}

bool entryScriptFailedToCompile()
{
   return gEntryScriptFailed;
}

bool DemoGame::init(S32 argc, const char** argv)
{
   if (!initLibraries())
      return false;

   Con::setIntVariable("$Game::argc", argc);
   for (S32 i = 0; i < argc; ++i)
   {
      char name[32];
      Str::format(name, sizeof(name), "Game::argv%d", i);
      Con::setVariable(name, argv[i]);
   }

   GameSubsystems::install(&NetworkSubsystems::get());
   if (initGame(argc, argv))
      return true;

   Platform::showInfoBox("Error", "Failed to initialize game, shutting down.");
   shutdownGame();
   shutdownLibraries();
   return false;
}

// ---- the loop -----------------------------------------------------------------------------------

void DemoGame::loop()
{
   PROFILE_SCOPE(MainLoop);
   // Objects deleted during the pass are destroyed when it ends, once no native code that raised
   // the callbacks deleting them is still running.
   const Sim::ReclamationScope reclamation;
   {
      PROFILE_SCOPE(JournalMain);
      playJournalStep();
   }
   {
      PROFILE_SCOPE(NetProcessMain);
      Net::process();
   }
   {
      PROFILE_SCOPE(PlatformProcessMain);
      Platform::process();
      Platform::processConsoleWindow();
   }
   {
      PROFILE_SCOPE(TelconsoleProcessMain);
      if (TelConsole)
         TelConsole->process();
   }
   {
      PROFILE_SCOPE(TelDebuggerProcessMain);
      if (TelDebugger)
         TelDebugger->process();
   }
   {
      PROFILE_SCOPE(TimeManagerProcessMain);
      // A game without a canvas (a dedicated server) draws nothing, so stepping before its next
      // tick or scheduled event gains nothing: the loop sleeps until then instead of spinning a
      // processor. Input on its sockets ends the sleep, so that a remote console, a debugger or
      // a peer is answered at once; events this pass already queued (a line typed remotely) are
      // handled without sleeping. A played journal is the only source of events and runs at its
      // own pace.
      const bool idle = !GuiCanvas::getCanvas() && !GameInterface::isJournalReading();
      gWakeSockets.clear();
      if (idle)
      {
         Net::appendWakeSockets(gWakeSockets);
         if (TelConsole)
            TelConsole->appendWakeSockets(gWakeSockets);
         if (TelDebugger)
            TelDebugger->appendWakeSockets(gWakeSockets);
      }
      TimeManager::setIdleWait(idle && !hasPendingEvents() ? getGameTimeStep().idleWaitMs() : 0);
      TimeManager::setWakeSockets(gWakeSockets.data(), U32(gWakeSockets.size()));
      TimeManager::process();
   }
   {
      PROFILE_SCOPE(GameProcessEvents);
      processEvents();
   }
}

void DemoGame::processTimeEvent(TimeEvent* event)
{
   getGameTimeStep().process(event->elapsedTime);
}

void DemoGame::processInputEvent(InputEvent* event)
{
   PROFILE_SCOPE(ProcessInputEvent);
   GuiCanvas* canvas = GuiCanvas::getCanvas();
   if (canvas && canvas->processInputEvent(event))
      return;
   if (ActionMap::handleEventGlobal(event))
      return;
   ActionMap::handleEvent(event);
}

void DemoGame::processMouseMoveEvent(MouseMoveEvent* event)
{
   if (GuiCanvas* canvas = GuiCanvas::getCanvas())
      canvas->processMouseMoveEvent(event);
}

void DemoGame::processPacketReceiveEvent(PacketReceiveEvent* event)
{
   GameSubsystems::get().processPacketReceiveEvent(event);
}

void DemoGame::processQuitEvent()
{
   setRunning(false);
}

void DemoGame::processConsoleEvent(ConsoleEvent* event)
{
   // The line runs as part of the next simulation advance, like any scheduled call.
   const char* argv[] = { "eval", event->data };
   Sim::postEvent(Sim::getRootGroup(), new SimConsoleEvent(2, argv, false), Sim::getCurrentTime());
}

void DemoGame::processConnectedAcceptEvent(ConnectedAcceptEvent* event)
{
   GameSubsystems::get().processConnectedAcceptEvent(event);
}

void DemoGame::processConnectedReceiveEvent(ConnectedReceiveEvent* event)
{
   GameSubsystems::get().processConnectedReceiveEvent(event);
}

void DemoGame::processConnectedNotifyEvent(ConnectedNotifyEvent* event)
{
   GameSubsystems::get().processConnectedNotifyEvent(event);
}

void DemoGame::textureRelease()
{
   TextureManager::releaseGLTextures();
}

void DemoGame::textureResurrect()
{
   TextureManager::resurrect();
}

void DemoGame::repaintWindow()
{
   if (GuiCanvas* canvas = GuiCanvas::getCanvas())
      canvas->clearUpdateRegions();
}

void reactivateGameWindow()
{
   if (!Input::isEnabled())
      Input::enable();
   if (!Input::isActive())
      Platform::activateWindow();
   getGameTimeStep().setWindowMinimised(false);
   if (GuiCanvas* canvas = GuiCanvas::getCanvas())
      canvas->clearUpdateRegions();
}

void deactivateGameWindow(bool minimise)
{
   if (Input::isActive())
      Input::deactivate();
   if (Input::isEnabled())
      Input::disable();
   if (minimise)
      getGameTimeStep().setWindowMinimised(true);
}

namespace
{
   // The window and the display call these through the platform's hooks, which cannot name the
   // game. Set before main, so any program linked with the game reacts to its window alike.
   [[maybe_unused]] const bool gGameWindowHooksSet =
      (WindowHooks::setGameHooks(&reactivateGameWindow, &deactivateGameWindow), true);
}

// ---- shutdown -----------------------------------------------------------------------------------

void shutdownGame()
{
   // The script's last word comes while every object still exists.
   if (Con::isFunction("onExit"))
      Con::executeFunctionArgs(1, "onExit");
   // Launched programs' waiters stop first: none may post into the queue that goes next.
   Platform::stopProgramWaiters();
   Sim::shutdown();
   ActionMap::clearBreakTable();
}

void shutdownLibraries()
{
   if (ResourceManager::isCreated())
      ResourceManager::purge();
   RedBook::destroy();
   if (TextureManager::isCreated())
      TextureManager::preDestroy();
   Platform::shutdown();
   Platform::destroyConsoleWindow();
   TelnetDebugger::destroy();
   TelnetConsole::destroy();
   NetStringTable::destroy();
   Con::shutdown();
   ResourceManager::destroy();
   if (TextureManager::isCreated())
      TextureManager::destroy();
   _StringTable::destroy();
   FrameAllocator::destroy();
   PlatformAssert::destroy();
   Net::shutdown();
}

void DemoGame::shutdown()
{
   shutdownGame();
   shutdownLibraries();
   if (isRestartRequested())
      restartInstance();
}

// ---- versions and the program -------------------------------------------------------------------

S32 getAppVersionNumber()
{
   return 1430;
}

const char* getAppVersionString()
{
   return "Zemorakit 1.1.5 (ZMC 1.4.2)";
}

S32 runGame(S32 argc, const char** argv)
{
   static DemoGame game;
   std::vector<const char*> arguments(argv, argv + argc);
   char executable[1024];
   if (Host::executableFile(executable, sizeof(executable)) && !arguments.empty())
      arguments[0] = executable;
   // A mistyped project folder must not quietly run whatever game the current folder holds.
   if (argc > 2 && Str::compareNoCase(argv[1], "-project") == 0 && !Platform::isDirectory(argv[2]))
   {
      char message[1200];
      Str::format(message, sizeof(message), "The project folder \"%s\" does not exist.", argv[2]);
      Platform::showInfoBox("Error", message);
      return 1;
   }
   const S32 result = game.main(S32(arguments.size()), arguments.data());
   // A game that could not start because its own script is broken must not look like one that
   // ran and quit: whoever started it (a script, a service manager) sees the failure.
   return entryScriptFailedToCompile() ? 1 : result;
}

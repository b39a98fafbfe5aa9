#pragma once
// A fixture for tests of the canvas behind the real main window on a virtual X server: the window
// is opened as the game opens it and is viewable before any test acts on it, a canvas is set up,
// and the window's events are pumped through the game's dispatch, as a player's input would be.
// Meant for input from xdotool: every wait has a generous limit, since the tests run on machines
// loaded with many others.

#include "game/demoGame.h"
#include "support/waitUntil.h"
#include "support/xvfbDisplay.h"

#include <chrono>
#include <functional>
#include <string>

class GuiCanvas;

class MainWindowTest : public DisplayTest
{
protected:
   /// The window's title (xdotool finds the window by it).
   explicit MainWindowTest(const char* title) : mTitle(title) {}

   void SetUp() override;
   void TearDown() override;

   /// Pumps the window's events into the game until done() holds or the time is up (waitUntil).
   bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = TestSupport::kWaitDeadline);
   /// Pumps the window's events into the game for a while, for what has no visible end.
   void pumpFor(std::chrono::milliseconds duration);
   /// Gives the window the keyboard focus, trying again while the server is busy; true once it has it.
   bool focusWindow();

   /// What a shell command printed, trailing newlines removed (its errors dropped).
   static std::string run(const std::string& command);
   /// Types UTF-8 text into the focused window with xdotool. Characters the keymap lacks get spare
   /// keys of their own first (see typeText in the source for why).
   static void typeText(const std::string& utf8);

   DemoGame game;
   GuiCanvas* canvas = nullptr;
   /// The window's X id, as xdotool names it.
   std::string windowId;

private:
   const char* mTitle;
};

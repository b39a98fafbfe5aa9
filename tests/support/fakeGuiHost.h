#pragma once
// A stand-in for the platform as the GUI sees it: a window whose size and state tests set, clocks
// they move by hand, a clipboard in memory and a cursor-shape stack that records every push and
// pop. Installed for its lifetime (the platform's own comes back when it goes).

#include "gui/core/guiHost.h"

#include <string>
#include <vector>

class FakeGuiHost : public GuiHost
{
public:
   FakeGuiHost();
   ~FakeGuiHost() override;
   FakeGuiHost(const FakeGuiHost&) = delete;
   FakeGuiHost& operator=(const FakeGuiHost&) = delete;

   bool initWindow(const Point2I& size, const char* title) override;
   void setWindowTitle(const char* title) override { windowTitle = title ? title : ""; }
   Point2I getWindowSize() override { return windowSize; }
   bool isWindowReady() override { return windowReady; }
   bool isWindowMinimized() override { return windowMinimized; }
   void swapBuffers() override { ++swaps; }

   U32 getRealMilliseconds() override { return realMs; }
   U32 getVirtualMilliseconds() override;
   bool isJournalPlaying() override { return journalPlaying; }

   const char* getClipboard() override { return clipboard.c_str(); }
   bool setClipboard(const char* text) override;

   void enableIme() override { ++imeEnables; }
   void disableIme() override { ++imeDisables; }

   void setCursorVisible(bool visible) override { cursorVisible = visible; }
   void setCursorPos(const Point2I& point) override { cursorWarps.push_back(point); }
   void pushCursor(S32 shape) override;
   void popCursor() override;

   U32 getDoubleClickTime() override { return doubleClickTime; }
   Point2I getDoubleClickSize() override { return doubleClickSize; }

   // ---- what tests set -----------------------------------------------------------------------
   Point2I windowSize{640, 480};
   bool windowReady = true;
   bool windowMinimized = false;
   /// initWindow's answer (a display device started).
   bool displayAvailable = true;
   U32 realMs = 100000;
   U32 virtualMs = 100000;
   /// Answer the engine's own virtual clock instead (journal tests, whose time events move it).
   bool engineVirtualClock = false;
   bool journalPlaying = false;
   U32 doubleClickTime = 500;
   Point2I doubleClickSize{4, 4};

   // ---- what tests read ----------------------------------------------------------------------
   std::string windowTitle;
   Point2I windowCreatedAt{0, 0};
   int windowsCreated = 0;
   int swaps = 0;
   std::string clipboard;
   int imeEnables = 0;
   int imeDisables = 0;
   bool cursorVisible = true;
   std::vector<Point2I> cursorWarps;
   /// The shape stack (the arrow stays at the bottom) and a log of "push N" / "pop" entries.
   std::vector<S32> cursorStack{0};
   std::vector<std::string> cursorLog;
};

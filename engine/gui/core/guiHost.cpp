/*
 * Forwards each GuiHost call to the platform layer: the Platform functions for the window, clocks,
 * clipboard and input method, Video for the display device, Input for the cursor shapes and
 * double-click limits, and GameInterface for journals. One file-level pointer selects the host
 * that get() returns; it starts at the built-in host, so callers need no null check.
 */
#include "gui/core/guiHost.h"

#include "platform/gameInterface.h"
#include "platform/platformClipboard.h"
#include "platform/platformInput.h"
#include "platform/platformTime.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"

namespace
{
GuiHost gPlatformHost;
GuiHost* gHost = &gPlatformHost;
} // namespace

GuiHost& GuiHost::get()
{
   return *gHost;
}

// Only the pointer is kept, so an installed host must outlive its use; install null before
// destroying it.
void GuiHost::install(GuiHost* host)
{
   gHost = host ? host : &gPlatformHost;
}

bool GuiHost::initWindow(const Point2I& size, const char* title)
{
   Platform::initWindow(size, title);
   // No resolution list means no display device could be started.
   return Video::getResolutionList() != nullptr;
}

void GuiHost::setWindowTitle(const char* title)
{
   Platform::setWindowTitle(title);
}

Point2I GuiHost::getWindowSize()
{
   return Platform::getWindowSize();
}

bool GuiHost::isWindowReady()
{
   // Both are needed: a window can exist before, or without, a display device to draw with.
   return Platform::isWindowReady() && Video::getCurrentDevice() != nullptr;
}

bool GuiHost::isWindowMinimized()
{
   return Platform::isWindowMinimized();
}

void GuiHost::swapBuffers()
{
   Video::swapBuffers();
}

U32 GuiHost::getRealMilliseconds()
{
   return Platform::getRealMilliseconds();
}

U32 GuiHost::getVirtualMilliseconds()
{
   return Platform::getVirtualMilliseconds();
}

bool GuiHost::isJournalPlaying()
{
   return GameInterface::isJournalReading();
}

const char* GuiHost::getClipboard()
{
   return Platform::getClipboard();
}

bool GuiHost::setClipboard(const char* text)
{
   return Platform::setClipboard(text);
}

void GuiHost::enableIme()
{
   Platform::enableIme();
}

void GuiHost::disableIme()
{
   Platform::disableIme();
}

void GuiHost::setCursorVisible(bool visible)
{
   Input::setCursorState(visible);
}

void GuiHost::setCursorPos(const Point2I& point)
{
   Platform::setCursorPosition(point);
}

void GuiHost::pushCursor(S32 shape)
{
   Input::pushCursor(shape);
}

void GuiHost::popCursor()
{
   Input::popCursor();
}

U32 GuiHost::getDoubleClickTime()
{
   return U32(Input::getDoubleClickTime());
}

// Packs the two limits into one point, width as x and height as y.
Point2I GuiHost::getDoubleClickSize()
{
   return Point2I(Input::getDoubleClickWidth(), Input::getDoubleClickHeight());
}

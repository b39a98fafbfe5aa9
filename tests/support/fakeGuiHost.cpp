/*
 * Answers the GUI's platform calls from plain fields. The constructor installs the object as host
 * and the destructor installs nullptr, not an earlier fake, so use one at a time.
 */
#include "support/fakeGuiHost.h"

#include "platform/platformTime.h"

FakeGuiHost::FakeGuiHost()
{
   GuiHost::install(this);
}

FakeGuiHost::~FakeGuiHost()
{
   GuiHost::install(nullptr);
}

bool FakeGuiHost::initWindow(const Point2I& size, const char* title)
{
   // A refused window leaves the counter, sizes and title untouched.
   if (!displayAvailable)
      return false;
   ++windowsCreated;
   windowCreatedAt = size;
   windowSize = size;
   windowTitle = title ? title : "";
   return true;
}

bool FakeGuiHost::setClipboard(const char* text)
{
   if (!text)
      return false;
   clipboard = text;
   return true;
}

void FakeGuiHost::pushCursor(S32 shape)
{
   cursorStack.push_back(shape);
   cursorLog.push_back("push " + std::to_string(shape));
}

void FakeGuiHost::popCursor()
{
   // Logged even when only the bottom shape is left, so tests can see a surplus pop.
   cursorLog.push_back("pop");
   if (cursorStack.size() > 1)
      cursorStack.pop_back();
}

U32 FakeGuiHost::getVirtualMilliseconds()
{
   return engineVirtualClock ? Platform::getVirtualMilliseconds() : virtualMs;
}

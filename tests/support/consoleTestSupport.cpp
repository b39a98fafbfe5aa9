/*
 * Starts the script console a single time and records its messages through one static listener.
 * Captures form a stack linked by mPrevious: the outermost registers the listener and the
 * innermost receives the lines, so they must be destroyed in reverse order of creation.
 */
#include "support/consoleTestSupport.h"

#include "core/stringTable.h"

#include <mutex>

void startConsoleForTests()
{
   static std::once_flag once;
   std::call_once(once, [] {
      if (!StringTable)
         _StringTable::create();
      Con::init();
   });
}

namespace
{
   // The innermost live capture; captures nest, the newest one records.
   ConsoleCapture* gActiveCapture = nullptr;
}

ConsoleCapture::ConsoleCapture() : mPrevious(gActiveCapture)
{
   gActiveCapture = this;
   // A nested capture does not register again, as the listener already forwards to whichever
   // capture is innermost.
   if (!mPrevious)
      Con::addOutputListener(&ConsoleCapture::listen);
}

ConsoleCapture::~ConsoleCapture()
{
   gActiveCapture = mPrevious;
   if (!mPrevious)
      Con::removeOutputListener(&ConsoleCapture::listen);
}

void ConsoleCapture::listen(U32 level, const char* text)
{
   if (gActiveCapture)
      gActiveCapture->mLines.push_back({ level, text });
}

std::vector<std::string> ConsoleCapture::texts() const
{
   std::vector<std::string> out;
   for (const Line& line : mLines)
      out.push_back(line.text);
   return out;
}

bool ConsoleCapture::contains(const std::string& text) const
{
   for (const Line& line : mLines)
      if (line.text == text)
         return true;
   return false;
}

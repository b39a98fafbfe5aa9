/*
 * Ends the game, either by a quit event the game handles in its own time or at once, and hands
 * addresses to the desktop after checking their scheme.
 */
#include "platform/platformProcess.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/process.h"
#include "platform/event.h"
#include "platform/gameInterface.h"

#include <cstdio>
#include <cstdlib>

void Platform::postQuitMessage(S32 exitCode)
{
   (void)exitCode;
   if (Game)
      Game->postEvent(QuitEvent());
}

void Platform::forceShutdown(S32 exitCode)
{
   // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output has
   // to be written first.
   std::fflush(nullptr);
   std::_Exit(exitCode);
}

bool Platform::openWebBrowser(const char* address)
{
   static const char* const allowedSchemes[] = { "http://", "https://", "file://" };
   bool allowed = false;
   if (address && address[0] != '-')
   {
      for (const char* scheme : allowedSchemes)
         if (Str::compareNNoCase(address, scheme, Str::length(scheme)) == 0)
            allowed = true;
   }
   if (!allowed)
   {
      Con::error("Platform::openWebBrowser - refusing to open '%s': only http, https and file addresses are opened.",
                 address ? address : "");
      return false;
   }
   return Host::openAddress(address);
}

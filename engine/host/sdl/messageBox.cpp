#include "host/messageBox.h"

#include "host/autoAnswer.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

bool Host::hasDisplay()
{
   const char* x11 = std::getenv("DISPLAY");
   const char* wayland = std::getenv("WAYLAND_DISPLAY");
   return (x11 && *x11) || (wayland && *wayland);
}

bool Host::showMessageBox(const char* title, const char* message, MessageBoxButtons buttons, bool defaultAnswer)
{
   title = title ? title : "";
   message = message ? message : "";
   if (Host::autoAnswer() || !hasDisplay())
   {
      std::fprintf(stderr, "%s\n%s\n", title, message);
      std::fflush(stderr);
      return defaultAnswer;
   }

   // Button ids: 1 is the affirmative answer (OK or Retry), 0 is Cancel.
   SDL_MessageBoxButtonData okOnly[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
   SDL_MessageBoxButtonData okCancel[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
                                          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}};
   SDL_MessageBoxButtonData retryCancel[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
                                             {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Retry"}};
   SDL_MessageBoxData box{};
   box.flags = SDL_MESSAGEBOX_INFORMATION;
   box.title = title;
   box.message = message;
   switch (buttons)
   {
      case MessageBoxButtons::Ok:
         box.buttons = okOnly;
         box.numbuttons = 1;
         break;
      case MessageBoxButtons::OkCancel:
         box.buttons = okCancel;
         box.numbuttons = 2;
         break;
      case MessageBoxButtons::RetryCancel:
         box.buttons = retryCancel;
         box.numbuttons = 2;
         break;
   }
   int pressed = -1;
   if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0)
   {
      // The box could not be shown (or was closed): report on stderr and take the default.
      std::fprintf(stderr, "%s\n%s\n", title, message);
      return defaultAnswer;
   }
   if (buttons == MessageBoxButtons::Ok)
      return defaultAnswer;
   return pressed == 1;
}

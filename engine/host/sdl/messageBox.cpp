#include "host/messageBox.h"

#include "host/autoAnswer.h"

#include "host/posix/quitSignals.h"
#include "host/sdl/sdlFunctions.h"

#include <cstdio>
#include <cstdlib>

namespace
{
   /// Shows the box; false when it could not be shown or a quit signal closed it. SDL shows the
   /// box from a process of its own on X11 and waits for it: a quit signal ends that process.
   bool showBox(const SDL_MessageBoxData& box, int& pressed)
   {
      Host::QuitEndsForkedChild quitEndsTheBox;
      return SDL_ShowMessageBox(&box, &pressed) == 0;
   }

   void printBox(const char* title, const char* message)
   {
      std::fprintf(stderr, "%s\n%s\n", title, message);
      std::fflush(stderr);
   }
}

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
   if (Host::autoAnswer() || !hasDisplay() || !Host::Sdl::loadSdl())
   {
      printBox(title, message);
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
   if (!showBox(box, pressed) || pressed < 0)
   {
      // The box could not be shown (or was closed): report on stderr and take the default.
      printBox(title, message);
      return defaultAnswer;
   }
   if (buttons == MessageBoxButtons::Ok)
      return defaultAnswer;
   return pressed == 1;
}

int Host::showChoiceBox(const char* title, const char* message, const char* const* labels, int count,
                        MessageBoxIcon icon)
{
   title = title ? title : "";
   message = message ? message : "";
   if (count <= 0 || Host::autoAnswer() || !hasDisplay() || !Host::Sdl::loadSdl())
   {
      printBox(title, message);
      return 0;
   }
   constexpr int MaxButtons = 8;
   if (count > MaxButtons)
      count = MaxButtons;
   SDL_MessageBoxButtonData buttons[MaxButtons] = {};
   for (int i = 0; i < count; ++i)
   {
      buttons[i].buttonid = i;
      buttons[i].text = labels[i] ? labels[i] : "";
      if (i == 0)
         buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i == count - 1)
         buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
   }
   SDL_MessageBoxData box{};
   box.flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
               : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
   box.title = title;
   box.message = message;
   box.buttons = buttons;
   box.numbuttons = count;
   int pressed = -1;
   if (!showBox(box, pressed))
   {
      // A quit signal closed it: the answer is the one given when no one can be asked.
      if (Host::autoAnswer())
         printBox(title, message);
      else
         std::fprintf(stderr, "%s\n%s\n(the box could not be shown: %s)\n", title, message, SDL_GetError());
      return 0;
   }
   // A box closed without a button answers as its escape key would.
   return pressed >= 0 && pressed < count ? pressed : count - 1;
}

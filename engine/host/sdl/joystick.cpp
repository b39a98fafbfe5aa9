#include "host/joystick.h"

#include "host/sdl/sdlFunctions.h"
#include "host/video.h"

#include <vector>

struct Host::Joystick
{
   SDL_Joystick* sdl = nullptr;
};

namespace
{
   bool gStarted = false;
   std::vector<Host::Joystick*> gOpened;

   bool startSubsystem()
   {
      if (gStarted)
         return true;
      if (!Host::Sdl::loadSdl())
         return false;
      // Joysticks are read whether or not the window has the focus; the engine decides when to
      // listen (activation), and it polls, so no joystick events fill the event queue.
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
         return false;
      SDL_JoystickEventState(SDL_IGNORE);
      gStarted = true;
      return true;
   }
}

bool Host::startJoysticks()
{
   // Without a display, and while nothing else needed SDL, no joysticks are looked for: a game
   // that never opens a window (a server, a script run) does not load SDL for them. The input
   // layer asks again when it is enabled, and a window made since has loaded the library.
   if (!gStarted && Host::isVideoHeadless() && !Host::Sdl::isSdlLoaded())
      return true;
   return startSubsystem();
}

void Host::stopJoysticks()
{
   if (!gStarted)
      return;
   for (Joystick* joystick : gOpened)
   {
      SDL_JoystickClose(joystick->sdl);
      delete joystick;
   }
   gOpened.clear();
   // The subsystem itself stays up: stopping it would drop the virtual joysticks a test attached
   // before the input layer lists the devices again.
}

int Host::joystickCount()
{
   if (!gStarted)
      return 0;
   const int count = SDL_NumJoysticks();
   return count < 0 ? 0 : count;
}

Host::Joystick* Host::openJoystick(int index)
{
   if (!gStarted || index < 0 || index >= joystickCount())
      return nullptr;
   SDL_Joystick* sdl = SDL_JoystickOpen(index);
   if (!sdl)
      return nullptr;
   Joystick* joystick = new Joystick;
   joystick->sdl = sdl;
   gOpened.push_back(joystick);
   return joystick;
}

void Host::closeJoystick(Joystick* joystick)
{
   if (!joystick)
      return;
   for (size_t i = 0; i < gOpened.size(); ++i)
   {
      if (gOpened[i] == joystick)
      {
         gOpened.erase(gOpened.begin() + std::ptrdiff_t(i));
         break;
      }
   }
   SDL_JoystickClose(joystick->sdl);
   delete joystick;
}

std::string Host::joystickName(Joystick* joystick)
{
   const char* name = joystick ? SDL_JoystickName(joystick->sdl) : nullptr;
   return name ? name : "";
}

int Host::joystickAxisCount(Joystick* joystick)
{
   const int count = joystick ? SDL_JoystickNumAxes(joystick->sdl) : 0;
   return count < 0 ? 0 : count;
}

int Host::joystickButtonCount(Joystick* joystick)
{
   const int count = joystick ? SDL_JoystickNumButtons(joystick->sdl) : 0;
   return count < 0 ? 0 : count;
}

int Host::joystickHatCount(Joystick* joystick)
{
   const int count = joystick ? SDL_JoystickNumHats(joystick->sdl) : 0;
   return count < 0 ? 0 : count;
}

void Host::updateJoysticks()
{
   if (gStarted)
      SDL_JoystickUpdate();
}

int16_t Host::joystickAxis(Joystick* joystick, int axis)
{
   return joystick ? SDL_JoystickGetAxis(joystick->sdl, axis) : 0;
}

bool Host::joystickButton(Joystick* joystick, int button)
{
   return joystick && SDL_JoystickGetButton(joystick->sdl, button) != 0;
}

uint8_t Host::joystickHat(Joystick* joystick, int hat)
{
   // SDL's hat bits are the same four directions in the same order.
   return joystick ? uint8_t(SDL_JoystickGetHat(joystick->sdl, hat) & 0x0F) : 0;
}

int Host::attachVirtualJoystick(int axes, int buttons, int hats)
{
   if (!startSubsystem())
      return -1;
   return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
}

void Host::detachVirtualJoysticks()
{
   if (!gStarted)
      return;
   for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
      if (SDL_JoystickIsVirtual(index))
         SDL_JoystickDetachVirtual(index);
}

bool Host::setVirtualJoystickAxis(Joystick* joystick, int axis, int16_t value)
{
   return joystick && SDL_JoystickSetVirtualAxis(joystick->sdl, axis, value) == 0;
}

bool Host::setVirtualJoystickButton(Joystick* joystick, int button, bool down)
{
   return joystick && SDL_JoystickSetVirtualButton(joystick->sdl, button, down ? 1 : 0) == 0;
}

bool Host::setVirtualJoystickHat(Joystick* joystick, int hat, uint8_t hatBits)
{
   return joystick && SDL_JoystickSetVirtualHat(joystick->sdl, hat, Uint8(hatBits)) == 0;
}

/*
 * Keeps the installed CD devices in one shared state and passes play, stop, track count and volume
 * requests to whichever is current. Opening a device makes it current and closing clears it; a
 * request made with none current fails through noDevice, which records the error text. A finished
 * play travels the other way: handleRedBookNotify takes the device's notice and passes a success
 * of the current device on to the notify hook.
 */
#include "platform/platformRedBook.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
   struct RedBookState
   {
      std::vector<RedBookDevice*> devices;
      RedBookDevice* current = nullptr;
      char lastError[1024] = "";
   };
   // Built on first use, so a device can be installed at any point of static initialisation.
   RedBookState& state()
   {
      static RedBookState instance;
      return instance;
   }

   // Constant-initialised, so the console's installation before main finds it ready.
   RedBook::NotifyHook gNotifyHook = nullptr;

   bool noDevice()
   {
      RedBook::setLastError("No device is currently open");
      return false;
   }
}

RedBookDevice::RedBookDevice(const char* name) : mDeviceName(strdup(name ? name : ""))
{
}

RedBookDevice::~RedBookDevice()
{
   std::free(mDeviceName);
}

U32 RedBookDevice::volumeToLevel(F32 volume)
{
   const F64 level = std::trunc(F64(volume) * 65536.0);
   // Negated so that NaN also gives 0. A volume of 0.5 gives 32768, while 1.0 gives 65536 and is
   // limited to 65535.
   if (!(level > 0.0))
      return 0;
   return level >= 65535.0 ? 65535u : U32(level);
}

F32 RedBookDevice::levelToVolume(U32 level)
{
   // Dividing by 65535 makes the highest level exactly 1.0; bits above the low 16 are dropped.
   return F32(level & 0xFFFF) / 65535.0f;
}

void RedBook::installDevice(RedBookDevice* device)
{
   // The list owns the device from here on, since destroy deletes it.
   if (device)
      state().devices.push_back(device);
}

S32 RedBook::getDeviceCount()
{
   return S32(state().devices.size());
}

const char* RedBook::getDeviceName(U32 index)
{
   if (index >= state().devices.size())
   {
      setLastError("Invalid device index");
      return "";
   }
   return state().devices[index]->getName();
}

bool RedBook::open(const char* deviceName)
{
   if (!deviceName)
   {
      setLastError("Invalid device name");
      return false;
   }
   // Case is ignored, and of two devices with the same name the one installed first is opened.
   for (RedBookDevice* device : state().devices)
      if (strcasecmp(device->getName(), deviceName) == 0)
         return open(device);
   setLastError("Failed to find device");
   return false;
}

bool RedBook::open(RedBookDevice* device)
{
   if (!device)
   {
      setLastError("Invalid device passed");
      return false;
   }
   close();
   state().current = device;
   return device->open();
}

bool RedBook::close()
{
   if (!state().current)
      return noDevice();
   const bool closed = state().current->close();
   // Cleared even when the device reports a failed close.
   state().current = nullptr;
   return closed;
}

bool RedBook::play(U32 track)
{
   return state().current ? state().current->play(track) : noDevice();
}

bool RedBook::stop()
{
   return state().current ? state().current->stop() : noDevice();
}

bool RedBook::getTrackCount(U32* count)
{
   return state().current ? state().current->getTrackCount(count) : noDevice();
}

bool RedBook::getVolume(F32* volume)
{
   return state().current ? state().current->getVolume(volume) : noDevice();
}

bool RedBook::setVolume(F32 volume)
{
   return state().current ? state().current->setVolume(volume) : noDevice();
}

RedBookDevice* RedBook::getCurrentDevice()
{
   return state().current;
}

const char* RedBook::getLastError()
{
   return state().lastError;
}

void RedBook::setLastError(const char* text)
{
   if (!text || std::strlen(text) >= sizeof(state().lastError))
      text = "Invalid error string passed";
   std::strcpy(state().lastError, text);
}

void RedBook::setNotifyHook(NotifyHook hook)
{
   gNotifyHook = hook;
}

void RedBook::handleCallback(U32 status)
{
   if (gNotifyHook)
      gNotifyHook(status);
}

void RedBook::destroy()
{
   // Has to come before the deletes, because it calls into the current device.
   close();
   for (RedBookDevice* device : state().devices)
      delete device;
   state().devices.clear();
}

void handleRedBookNotify(RedBookDevice* device, bool successful)
{
   // A notice from a device that has since been closed or replaced is dropped, as is a failed
   // play.
   if (successful && device && device == RedBook::getCurrentDevice())
      RedBook::handleCallback(RedBook::PlayFinished);
}

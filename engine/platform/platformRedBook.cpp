#include "platform/platformRedBook.h"

#include "console/console.h"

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
   RedBookState& state()
   {
      static RedBookState instance;
      return instance;
   }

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
   if (!(level > 0.0))
      return 0;
   return level >= 65535.0 ? 65535u : U32(level);
}

F32 RedBookDevice::levelToVolume(U32 level)
{
   return F32(level & 0xFFFF) / 65535.0f;
}

void RedBook::installDevice(RedBookDevice* device)
{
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

void RedBook::handleCallback(U32 status)
{
   if (status == PlayFinished)
      Con::executeFunctionArgs(2, "RedBookCallback", "PlayFinished");
}

void RedBook::destroy()
{
   close();
   for (RedBookDevice* device : state().devices)
      delete device;
   state().devices.clear();
}

void handleRedBookNotify(RedBookDevice* device, bool successful)
{
   if (successful && device && device == RedBook::getCurrentDevice())
      RedBook::handleCallback(RedBook::PlayFinished);
}

// ---- script functions ----------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Redbook, "Control functions for Redbook audio (ie, CD audio).");

CONSOLE_FUNCTION(redbookOpen, bool, 1, 2, "([device]) Opens a CD device, the first one without a name.")
{
   return RedBook::open(argc == 1 ? RedBook::getDeviceName(0) : argv[1]);
}

CONSOLE_FUNCTION(redbookClose, bool, 1, 1, "() Closes the open CD device.")
{
   return RedBook::close();
}

CONSOLE_FUNCTION(redbookPlay, bool, 2, 2, "(track) Plays a track (0 is the first).")
{
   return RedBook::play(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(redbookStop, bool, 1, 1, "() Stops playing.")
{
   return RedBook::stop();
}

CONSOLE_FUNCTION(redbookGetTrackCount, S32, 1, 1, "() The number of tracks, 0 on failure.")
{
   U32 count = 0;
   return RedBook::getTrackCount(&count) ? S32(count) : 0;
}

CONSOLE_FUNCTION(redbookGetVolume, F32, 1, 1, "() The CD volume, 0 to 1; 0 on failure.")
{
   F32 volume = 0.0f;
   return RedBook::getVolume(&volume) ? volume : 0.0f;
}

CONSOLE_FUNCTION(redbookSetVolume, bool, 2, 2, "(volume) Sets the CD volume, 0 to 1.")
{
   return RedBook::setVolume(F32(std::atof(argv[1])));
}

CONSOLE_FUNCTION(redbookGetDeviceCount, S32, 1, 1, "() The number of CD devices.")
{
   return RedBook::getDeviceCount();
}

CONSOLE_FUNCTION(redbookGetDeviceName, const char*, 2, 2, "(index) The name of a CD device.")
{
   return RedBook::getDeviceName(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(redbookGetLastError, const char*, 1, 1, "() What the last CD operation reported; empty after a success.")
{
   return RedBook::getLastError();
}

CONSOLE_FUNCTION_GROUP_END(Redbook);

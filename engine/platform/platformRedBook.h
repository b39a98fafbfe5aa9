#pragma once
// CD audio: scripts open one CD device at a time by name, play a track by index, stop, read the
// track count and the volume. Every operation leaves a last-error text that scripts can read
// (empty after a success). When a track has played to its end the script function
// "RedBookCallback" is called with "PlayFinished". The platform installs one device per drive at
// start (installRedBookDevices); Linux drives are not driven, so none is installed there.

#include "platform/types.h"

#include <vector>

class RedBookDevice
{
public:
   explicit RedBookDevice(const char* name);
   virtual ~RedBookDevice();
   RedBookDevice(const RedBookDevice&) = delete;
   RedBookDevice& operator=(const RedBookDevice&) = delete;

   virtual bool open() = 0;
   virtual bool close() = 0;
   /// Plays a track (0-based) to its end.
   virtual bool play(U32 track) = 0;
   virtual bool stop() = 0;
   virtual bool getTrackCount(U32* count) = 0;
   virtual bool getVolume(F32* volume) = 0;
   virtual bool setVolume(F32 volume) = 0;

   const char* getName() const { return mDeviceName; }
   bool isAcquired() const { return mAcquired; }

   /// A volume of 0..1 as the 16-bit level a drive takes (trunc(volume x 65536), limited to
   /// 0..65535), and back.
   static U32 volumeToLevel(F32 volume);
   static F32 levelToVolume(U32 level);

protected:
   bool mAcquired = false;
   char* mDeviceName;
};

namespace RedBook
{
   void installDevice(RedBookDevice* device);
   S32 getDeviceCount();
   /// The name of a device; out of range: "Invalid device index" and "".
   const char* getDeviceName(U32 index);
   bool open(const char* deviceName);
   /// Closes the current device, makes this one current (also when its open fails) and opens it.
   bool open(RedBookDevice* device);
   bool close();
   bool play(U32 track);
   bool stop();
   bool getTrackCount(U32* count);
   bool getVolume(F32* volume);
   bool setVolume(F32 volume);
   RedBookDevice* getCurrentDevice();

   const char* getLastError();
   /// Stores the text; none, or one of 1,024 characters or more, stores "Invalid error string passed".
   void setLastError(const char* text);

   /// Hands the status to the notify hook; status 0 (play finished) calls the script function
   /// "RedBookCallback" with "PlayFinished" through it. Nothing happens before a hook is set.
   void handleCallback(U32 status);
   /// What tells script a track's end: the console sits above the platform, so it installs its
   /// function here before main runs (console/redBookFunctions.cpp) instead of being called by name.
   using NotifyHook = void (*)(U32 status);
   void setNotifyHook(NotifyHook hook);
   /// Closes the current device, deletes every device and empties the list.
   void destroy();

   enum NotifyStatus : U32
   {
      PlayFinished = 0,
   };
}

/// Installs one device per CD drive of the machine (none on Linux).
void installRedBookDevices();
/// A device's notice that its play has finished (or failed): the current device's successful end
/// raises the script callback.
void handleRedBookNotify(RedBookDevice* device, bool successful);

#pragma once
// The run-time OpenAL binding. The engine never links OpenAL: the sound layer's start loads the
// system's library by name and binds every entry point it uses into one table, and all audio code
// calls OpenAL through that table (`gOpenAL.alGenBuffers(...)`). While no library is loaded the
// table holds fallbacks that do nothing and report failure, so every audio call is harmless
// without a sound device. Tests swap single entries for recording fakes.

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/types.h"

namespace OpenAL
{
   // The reverb extension's two entry points (nothing in the engine calls them; they are bound so
   // scripts and tools can see whether the device has them).
   typedef ALenum(AL_APIENTRY* LPEAXSET)(const void* propertySet, ALuint property, ALuint source, ALvoid* value, ALuint size);
   typedef ALenum(AL_APIENTRY* LPEAXGET)(const void* propertySet, ALuint property, ALuint source, ALvoid* value, ALuint size);

// The core entry points in binding order: name, pointer type.
#define ZEMORA_OPENAL_CORE_FUNCTIONS(X)                                                            \
   X(alEnable, LPALENABLE)                                                                         \
   X(alDisable, LPALDISABLE)                                                                       \
   X(alIsEnabled, LPALISENABLED)                                                                   \
   X(alGetBoolean, LPALGETBOOLEAN)                                                                 \
   X(alGetInteger, LPALGETINTEGER)                                                                 \
   X(alGetFloat, LPALGETFLOAT)                                                                     \
   X(alGetDouble, LPALGETDOUBLE)                                                                   \
   X(alGetBooleanv, LPALGETBOOLEANV)                                                               \
   X(alGetIntegerv, LPALGETINTEGERV)                                                               \
   X(alGetFloatv, LPALGETFLOATV)                                                                   \
   X(alGetDoublev, LPALGETDOUBLEV)                                                                 \
   X(alGetString, LPALGETSTRING)                                                                   \
   X(alGetError, LPALGETERROR)                                                                     \
   X(alIsExtensionPresent, LPALISEXTENSIONPRESENT)                                                 \
   X(alGetProcAddress, LPALGETPROCADDRESS)                                                         \
   X(alGetEnumValue, LPALGETENUMVALUE)                                                             \
   X(alListeneri, LPALLISTENERI)                                                                   \
   X(alListenerf, LPALLISTENERF)                                                                   \
   X(alListener3f, LPALLISTENER3F)                                                                 \
   X(alListenerfv, LPALLISTENERFV)                                                                 \
   X(alGetListeneri, LPALGETLISTENERI)                                                             \
   X(alGetListenerf, LPALGETLISTENERF)                                                             \
   X(alGetListener3f, LPALGETLISTENER3F)                                                           \
   X(alGetListenerfv, LPALGETLISTENERFV)                                                           \
   X(alGenSources, LPALGENSOURCES)                                                                 \
   X(alDeleteSources, LPALDELETESOURCES)                                                           \
   X(alIsSource, LPALISSOURCE)                                                                     \
   X(alSourcei, LPALSOURCEI)                                                                       \
   X(alSourcef, LPALSOURCEF)                                                                       \
   X(alSource3f, LPALSOURCE3F)                                                                     \
   X(alSourcefv, LPALSOURCEFV)                                                                     \
   X(alGetSourcei, LPALGETSOURCEI)                                                                 \
   X(alGetSourcef, LPALGETSOURCEF)                                                                 \
   X(alGetSourcefv, LPALGETSOURCEFV)                                                               \
   X(alSourcePlayv, LPALSOURCEPLAYV)                                                               \
   X(alSourcePausev, LPALSOURCEPAUSEV)                                                             \
   X(alSourceStopv, LPALSOURCESTOPV)                                                               \
   X(alSourceRewindv, LPALSOURCEREWINDV)                                                           \
   X(alSourcePlay, LPALSOURCEPLAY)                                                                 \
   X(alSourcePause, LPALSOURCEPAUSE)                                                               \
   X(alSourceStop, LPALSOURCESTOP)                                                                 \
   X(alSourceRewind, LPALSOURCEREWIND)                                                             \
   X(alGenBuffers, LPALGENBUFFERS)                                                                 \
   X(alDeleteBuffers, LPALDELETEBUFFERS)                                                           \
   X(alIsBuffer, LPALISBUFFER)                                                                     \
   X(alBufferData, LPALBUFFERDATA)                                                                 \
   X(alGetBufferi, LPALGETBUFFERI)                                                                 \
   X(alGetBufferf, LPALGETBUFFERF)                                                                 \
   X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS)                                                 \
   X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS)                                             \
   X(alDistanceModel, LPALDISTANCEMODEL)                                                           \
   X(alDopplerFactor, LPALDOPPLERFACTOR)                                                           \
   X(alDopplerVelocity, LPALDOPPLERVELOCITY)                                                       \
   X(alcOpenDevice, LPALCOPENDEVICE)                                                               \
   X(alcCloseDevice, LPALCCLOSEDEVICE)                                                             \
   X(alcCreateContext, LPALCCREATECONTEXT)                                                         \
   X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT)                                               \
   X(alcProcessContext, LPALCPROCESSCONTEXT)                                                       \
   X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)                                                 \
   X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE)                                                 \
   X(alcSuspendContext, LPALCSUSPENDCONTEXT)                                                       \
   X(alcDestroyContext, LPALCDESTROYCONTEXT)                                                       \
   X(alcGetError, LPALCGETERROR)

// The extension entry points, looked up through the library's alGetProcAddress.
#define ZEMORA_OPENAL_EXTENSION_FUNCTIONS(X) \
   X(EAXSet, LPEAXSET)                       \
   X(EAXGet, LPEAXGET)

   /// One pointer per OpenAL entry point the engine uses.
   struct FunctionTable
   {
#define ZEMORA_OPENAL_MEMBER(name, type) type name;
      ZEMORA_OPENAL_CORE_FUNCTIONS(ZEMORA_OPENAL_MEMBER)
      ZEMORA_OPENAL_EXTENSION_FUNCTIONS(ZEMORA_OPENAL_MEMBER)
#undef ZEMORA_OPENAL_MEMBER
   };

   /// The library's soname, found through the system's normal library search only.
   constexpr const char* LibraryName = "libopenal.so.1";

   /// Unloads, then loads and binds the library (a bare soname; tests name others). False (with
   /// the table holding its fallbacks) when there is no library or it lacks a core function;
   /// missing extensions only print.
   bool load(const char* soname = LibraryName);
   /// Frees the library (when one is loaded) and restores the fallbacks.
   void unload();
   bool isLoaded();
   /// Binds the core functions from the loaded library; every missing name prints a line and the
   /// result is false when any was missing.
   bool bindFunctions();
   /// Binds the extension functions; missing ones print a line and do not fail.
   bool bindExtensions();
   /// Stores every fallback.
   void resetFunctions();
}

extern OpenAL::FunctionTable gOpenAL;

#pragma once
// The run-time OpenAL binding. The engine never links OpenAL: the sound layer's start loads the
// system's library by name and binds every entry point it uses into one table, and all audio code
// calls OpenAL through that table (`gOpenAL.alGenBuffers(...)`). While no library is loaded the
// table holds fallbacks that do nothing and report failure, so every audio call is harmless
// without a sound device. Tests swap single entries for recording fakes.

#include "audio/alTypes.h"
#include "platform/types.h"

namespace OpenAL
{
// The core entry points in binding order: result, name, parameters.
#define ZEMORA_OPENAL_CORE_FUNCTIONS(X)                                                                       \
   X(void, alEnable, (ALenum capability))                                                                     \
   X(void, alDisable, (ALenum capability))                                                                    \
   X(ALboolean, alIsEnabled, (ALenum capability))                                                             \
   X(ALboolean, alGetBoolean, (ALenum parameter))                                                             \
   X(ALint, alGetInteger, (ALenum parameter))                                                                 \
   X(ALfloat, alGetFloat, (ALenum parameter))                                                                 \
   X(ALdouble, alGetDouble, (ALenum parameter))                                                               \
   X(void, alGetBooleanv, (ALenum parameter, ALboolean* values))                                              \
   X(void, alGetIntegerv, (ALenum parameter, ALint* values))                                                  \
   X(void, alGetFloatv, (ALenum parameter, ALfloat* values))                                                  \
   X(void, alGetDoublev, (ALenum parameter, ALdouble* values))                                                \
   X(const ALchar*, alGetString, (ALenum parameter))                                                          \
   X(ALenum, alGetError, ())                                                                                  \
   X(ALboolean, alIsExtensionPresent, (const ALchar* extensionName))                                          \
   X(void*, alGetProcAddress, (const ALchar* functionName))                                                   \
   X(ALenum, alGetEnumValue, (const ALchar* enumName))                                                        \
   X(void, alListeneri, (ALenum parameter, ALint value))                                                      \
   X(void, alListenerf, (ALenum parameter, ALfloat value))                                                    \
   X(void, alListener3f, (ALenum parameter, ALfloat value1, ALfloat value2, ALfloat value3))                  \
   X(void, alListenerfv, (ALenum parameter, const ALfloat* values))                                           \
   X(void, alGetListeneri, (ALenum parameter, ALint* value))                                                  \
   X(void, alGetListenerf, (ALenum parameter, ALfloat* value))                                                \
   X(void, alGetListener3f, (ALenum parameter, ALfloat* value1, ALfloat* value2, ALfloat* value3))            \
   X(void, alGetListenerfv, (ALenum parameter, ALfloat* values))                                              \
   X(void, alGenSources, (ALsizei n, ALuint* sources))                                                        \
   X(void, alDeleteSources, (ALsizei n, const ALuint* sources))                                               \
   X(ALboolean, alIsSource, (ALuint source))                                                                  \
   X(void, alSourcei, (ALuint source, ALenum parameter, ALint value))                                         \
   X(void, alSourcef, (ALuint source, ALenum parameter, ALfloat value))                                       \
   X(void, alSource3f, (ALuint source, ALenum parameter, ALfloat value1, ALfloat value2, ALfloat value3))     \
   X(void, alSourcefv, (ALuint source, ALenum parameter, const ALfloat* values))                              \
   X(void, alGetSourcei, (ALuint source, ALenum parameter, ALint* value))                                     \
   X(void, alGetSourcef, (ALuint source, ALenum parameter, ALfloat* value))                                   \
   X(void, alGetSourcefv, (ALuint source, ALenum parameter, ALfloat* values))                                 \
   X(void, alSourcePlayv, (ALsizei n, const ALuint* sources))                                                 \
   X(void, alSourcePausev, (ALsizei n, const ALuint* sources))                                                \
   X(void, alSourceStopv, (ALsizei n, const ALuint* sources))                                                 \
   X(void, alSourceRewindv, (ALsizei n, const ALuint* sources))                                               \
   X(void, alSourcePlay, (ALuint source))                                                                     \
   X(void, alSourcePause, (ALuint source))                                                                    \
   X(void, alSourceStop, (ALuint source))                                                                     \
   X(void, alSourceRewind, (ALuint source))                                                                   \
   X(void, alGenBuffers, (ALsizei n, ALuint* buffers))                                                        \
   X(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers))                                               \
   X(ALboolean, alIsBuffer, (ALuint buffer))                                                                  \
   X(void, alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)) \
   X(void, alGetBufferi, (ALuint buffer, ALenum parameter, ALint* value))                                     \
   X(void, alGetBufferf, (ALuint buffer, ALenum parameter, ALfloat* value))                                   \
   X(void, alSourceQueueBuffers, (ALuint source, ALsizei count, const ALuint* buffers))                       \
   X(void, alSourceUnqueueBuffers, (ALuint source, ALsizei count, ALuint* buffers))                           \
   X(void, alDistanceModel, (ALenum model))                                                                   \
   X(void, alDopplerFactor, (ALfloat value))                                                                  \
   X(void, alDopplerVelocity, (ALfloat value))                                                                \
   X(ALCdevice*, alcOpenDevice, (const ALCchar* deviceName))                                                  \
   X(ALCboolean, alcCloseDevice, (ALCdevice* device))                                                         \
   X(ALCcontext*, alcCreateContext, (ALCdevice* device, const ALCint* attributes))                            \
   X(ALCboolean, alcMakeContextCurrent, (ALCcontext* context))                                                \
   X(void, alcProcessContext, (ALCcontext* context))                                                          \
   X(ALCcontext*, alcGetCurrentContext, ())                                                                   \
   X(ALCdevice*, alcGetContextsDevice, (ALCcontext* context))                                                 \
   X(void, alcSuspendContext, (ALCcontext* context))                                                          \
   X(void, alcDestroyContext, (ALCcontext* context))                                                          \
   X(ALCenum, alcGetError, (ALCdevice* device))

// The extension entry points, looked up through the library's alGetProcAddress: the reverb
// extension's two (nothing in the engine calls them; they are bound so scripts and tools can see
// whether the device has them).
#define ZEMORA_OPENAL_EXTENSION_FUNCTIONS(X)                                                                  \
   X(ALenum, EAXSet, (const void* propertySet, ALuint property, ALuint source, ALvoid* value, ALuint size))   \
   X(ALenum, EAXGet, (const void* propertySet, ALuint property, ALuint source, ALvoid* value, ALuint size))

   /// One pointer per OpenAL entry point the engine uses.
   struct FunctionTable
   {
#define ZEMORA_OPENAL_MEMBER(result, name, parameters) result(*name) parameters;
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

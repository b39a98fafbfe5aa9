#pragma once
// The sound layer: every sound of the engine plays through OpenAL on at most 16 sources (slots),
// each sound on one of 32 volume channels. Sounds are named by 32-bit handles that survive culling
// and restarts. When every slot is busy a new sound takes the slot of the least audible one if
// that scores lower; looping sounds and streams that lose their slot wait and restart by
// themselves once they are audible again. alxUpdate (every 125 ms or more, from the time step)
// keeps distance gains, scores, restarts and stream buffers current.
//
// Handle bits: 0-27 generation; 28 a stream not played yet (slot handles only); 29 created and not
// played yet, or (looping entries and streams) not on a slot; 30 streaming; 31 looping without
// streaming. Two handles are one sound when they agree under SameSoundMask. Handles given back
// carry neither bit 28 nor 29; scripts see looping handles as negative numbers.

#include "audio/alTypes.h"
#include "audio/audioDataBlock.h"
#include "math/mMatrix.h"
#include "platform/types.h"

class AudioStreamSource;

namespace Audio
{
   enum : U32
   {
      SlotCount = 16,
      ChannelCount = 32,
      RestartDelayMs = 500,
      UpdateIntervalMs = 125,
   };
   enum HandleBits : U32
   {
      StreamNotPlayedBit = 0x10000000,
      NotPlayingBit = 0x20000000,
      StreamingBit = 0x40000000,
      LoopingBit = 0x80000000,
      SameSoundMask = 0x4FFFFFFF,
      ReturnedHandleMask = 0xCFFFFFFF,
   };
   /// A gain given or asked for as a linear volume (the engine's own enumerant).
   constexpr ALenum AL_GAIN_LINEAR = 0xFF01;
   constexpr F32 OneShotGainFloor = 0.05f;
   constexpr F32 RestartScoreFloor = 0.1f;

   /// The tick count in milliseconds that culling and restarts measure time with (the monotonic
   /// clock unless a test installs its own; null restores it).
   typedef U32 (*TickSource)();
   void setTickSource(TickSource source);

   /// How many sources OpenAL gave at start (0 while stopped).
   U32 getSourceCount();
   /// The slot a handle plays on, or -1.
   S32 findSlot(U32 handle);

   /// OpenALInit's work once the library is loaded: opens the default device on the table as it
   /// stands and makes the sources (tests run it on a fake table).
   bool openDevice();
   /// OpenALShutdown's work before the library goes: stops every sound, frees the sources and
   /// closes the device.
   void closeDevice();
}

/// Starts the layer: loads OpenAL, opens the default device, makes 16 sources (fewer when OpenAL
/// cannot give 16). False when any of that fails.
bool OpenALInit();
/// Stops every sound and frees OpenAL, restoring the binding's fallbacks.
void OpenALShutdown();

U32 alxCreateSourceCore(const AudioDescription::Description* description, const char* fileName,
                        const MatrixF* transform = nullptr, AudioSampleEnvironment* environment = nullptr);
U32 alxCreateSource(const AudioDescription* description, const char* fileName, const MatrixF* transform = nullptr,
                    AudioSampleEnvironment* environment = nullptr);
U32 alxCreateSource(const AudioProfile* profile, const MatrixF* transform = nullptr);
inline U32 alxCreateSourceFromProfile(const AudioProfile* profile, const MatrixF* transform = nullptr)
{
   return alxCreateSource(profile, transform);
}
/// Starts a created sound; answers the handle it was given.
U32 alxPlayHandle(U32 handle);
U32 alxPlayProfile(const AudioProfile* profile, const MatrixF* transform = nullptr);
void alxStopHandle(U32 handle);
void alxStopAll();
bool alxIsPlaying(U32 handle);

void alxSourcef(U32 handle, ALenum parameter, ALfloat value);
void alxSource3f(U32 handle, ALenum parameter, ALfloat x, ALfloat y, ALfloat z);
void alxSourcei(U32 handle, ALenum parameter, ALint value);
void alxGetSourcef(U32 handle, ALenum parameter, ALfloat* value);
void alxGetSource3f(U32 handle, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z);
void alxGetSourcei(U32 handle, ALenum parameter, ALint* value);
void alxListenerf(ALenum parameter, ALfloat value);
void alxGetListenerf(ALenum parameter, ALfloat* value);

/// Channel volumes, 0..1; channels outside 0..31 read 0 and are refused.
F32 alxGetChannelVolume(U32 channel);
bool alxSetChannelVolume(U32 channel, F32 volume);

F32 alxGetStreamPosition(U32 handle);
F32 alxGetStreamDuration(U32 handle);
AudioStreamSource* alxFindStreamSource(U32 handle);
/// Play length of a loaded AL buffer in milliseconds.
S32 alxGetWaveLen(ALuint buffer);

/// The periodic update: distance gains, reclaiming stopped sources, scores, restarts, streams.
void alxUpdate();

F32 alxVolumeToGain(F32 volume);
F32 alxGainToVolume(F32 gain);

/// Keeps the main window's handle; nothing reads it.
void setAudioWindowHandle(void* window);

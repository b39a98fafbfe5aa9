// The "Audio" script functions: starting and stopping the driver, making and playing sounds by
// profile, description or handle, source and listener attributes by their OpenAL names, channel
// volumes and stream times.

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioLock.h"
#include "audio/openALBinding.h"
#include "console/console.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
   // Three groups of bits: what an attribute belongs to, whether it can be read or set, and the
   // shape of its value. A console function asks alxFindEnum for the bits it needs, so a name is
   // accepted only where it fits.
   enum ALXFlags : U32
   {
      ALXFlagSource = 0x01,
      ALXFlagListener = 0x02,
      ALXFlagContext = 0x04,
      ALXFlagGet = 0x10,
      ALXFlagSet = 0x20,
      ALXFlagInt = 0x40,
      ALXFlagFloat = 0x80,
      ALXFlagFloat3 = 0x100,
      ALXFlagFloat6 = 0x200,
   };

   struct ALXEnum
   {
      const char* name;
      ALenum value;
      U32 flags;
   };

   // The attributes scripts can name. A missing flag closes a use: AL_PITCH has no listener flag,
   // so alxListenerf refuses it, and AL_ORIENTATION has no get flag. AL_GAIN_LINEAR is a value of
   // the audio layer itself, unlike the plain AL names around it.
   const ALXEnum alxEnumTable[] = {
      {"AL_GAIN", AL_GAIN, ALXFlagSource | ALXFlagListener | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_GAIN_LINEAR", Audio::AL_GAIN_LINEAR, ALXFlagSource | ALXFlagListener | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_PITCH", AL_PITCH, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_REFERENCE_DISTANCE", AL_REFERENCE_DISTANCE, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_MAX_DISTANCE", AL_MAX_DISTANCE, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_CONE_OUTER_GAIN", AL_CONE_OUTER_GAIN, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagFloat},
      {"AL_POSITION", AL_POSITION, ALXFlagSource | ALXFlagListener | ALXFlagGet | ALXFlagSet | ALXFlagFloat3},
      {"AL_DIRECTION", AL_DIRECTION, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagFloat3},
      {"AL_VELOCITY", AL_VELOCITY, ALXFlagSource | ALXFlagListener | ALXFlagGet | ALXFlagSet | ALXFlagFloat3},
      {"AL_ORIENTATION", AL_ORIENTATION, ALXFlagListener | ALXFlagSet | ALXFlagFloat6},
      {"AL_CONE_INNER_ANGLE", AL_CONE_INNER_ANGLE, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagInt},
      {"AL_CONE_OUTER_ANGLE", AL_CONE_OUTER_ANGLE, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagInt},
      {"AL_LOOPING", AL_LOOPING, ALXFlagSource | ALXFlagGet | ALXFlagSet | ALXFlagInt},
      {"AL_VENDOR", AL_VENDOR, ALXFlagContext | ALXFlagGet},
      {"AL_VERSION", AL_VERSION, ALXFlagContext | ALXFlagGet},
      {"AL_RENDERER", AL_RENDERER, ALXFlagContext | ALXFlagGet},
      {"AL_EXTENSIONS", AL_EXTENSIONS, ALXFlagContext | ALXFlagGet},
   };

   /// The value of the first row named text (any case) that has every required flag; -1 for none.
   ALenum alxFindEnum(const char* text, U32 required)
   {
      // All required bits must be present, not just some. alxSourcef asks for 0x01 | 0x20 | 0x80 =
      // 0xA1: AL_GAIN carries 0xB3, which contains it, while AL_POSITION carries 0x133, shares
      // only 0x21 and is refused.
      for (const ALXEnum& row : alxEnumTable)
         if (strcasecmp(row.name, text) == 0 && (row.flags & required) == required)
            return row.value;
      return -1;
   }

   // Text that does not start with a number gives 0, which callers such as alxStop and
   // alxIsPlaying treat as no handle. Handles reach scripts as signed numbers, so a large one may
   // come back negative, and the cast restores its bits.
   U32 handleOf(const char* text)
   {
      return U32(std::atoi(text));
   }

   /// A transform without rotation at (x, y, z).
   MatrixF placedAt(F32 x, F32 y, F32 z)
   {
      MatrixF transform(true);
      transform.setPosition(Point3F(x, y, z));
      return transform;
   }

   /// Three values from one text of three numbers.
   void scanPoint(const char* text, F32& x, F32& y, F32& z)
   {
      // sscanf leaves a value untouched when its number is missing, so zeros go in first: "5 2"
      // gives 5, 2, 0.
      x = y = z = 0.0f;
      std::sscanf(text, "%g %g %g", &x, &y, &z);
   }

   /// A call whose count the function's own usage does not cover (its coordinates would come
   /// from arguments the call did not give).
   void refuseCount(const char* name, const char* usage)
   {
      Con::warn("%s - wrong number of arguments.", name);
      Con::warn("usage: %s", usage);
   }

   // The text is built in a console return buffer so that it outlives the call. Each value is
   // padded to seven characters with three decimals, so 1.5 comes out as "  1.500"; text that does
   // not fit in 64 bytes is cut.
   const char* threeValues(F32 x, F32 y, F32 z)
   {
      char* buffer = Con::allocReturnBuffer(64);
      std::snprintf(buffer, 64, "%7.3f %7.3f %7.3f", x, y, z);
      return buffer;
   }

   // Stays set after the driver stops, so the file types are registered once however often the
   // driver is started again.
   bool gExtensionsRegistered = false;

   // Repeats the usage text given to the console for alxCreateSource; the two should be changed
   // together. refuseCount prints it for counts that lie within the console's limits but match no
   // form of the call.
   const char* const kCreateSourceUsage =
      "(profile, [x, y, z]) or (description, filename, [x, y, z]) Creates a sound without playing it; "
      "returns its handle.";
   const char* const kPlayUsage = "(handle) or (profile, [x y z]) or (profile, x, y, z) Plays a sound; returns its handle.";
}

CONSOLE_FUNCTION_GROUP_BEGIN(Audio, "Functions dealing with the OpenAL audio layer.");

CONSOLE_FUNCTION(OpenALInitDriver, bool, 1, 1, "() Starts the OpenAL driver; true on success.")
{
   // A failed start leaves the flag alone, so registration happens with the first start that
   // succeeds.
   if (!OpenALInit())
      return false;
   if (!gExtensionsRegistered)
   {
      gExtensionsRegistered = true;
      AudioBuffer::registerResourceTypes();
   }
   return true;
}

CONSOLE_FUNCTION(OpenALShutdownDriver, void, 1, 1, "() Stops every sound and the OpenAL driver.")
{
   OpenALShutdown();
}

CONSOLE_FUNCTION(OpenALRegisterExtensions, void, 1, 1, "() Does nothing; kept for older scripts.")
{
}

CONSOLE_FUNCTION(alGetString, const char*, 2, 2, "(enum) The OpenAL text of AL_VENDOR, AL_VERSION, AL_RENDERER or AL_EXTENSIONS.")
{
   // Only the four context rows have both flags, so names such as AL_GAIN are refused before
   // OpenAL is asked.
   const ALenum value = alxFindEnum(argv[1], ALXFlagContext | ALXFlagGet);
   if (value == -1)
   {
      Con::error("alGetString: invalid enum name '%s'", argv[1]);
      return "";
   }
   // The script functions that call gOpenAL directly take this lock themselves. It is held to the
   // end of the function and so covers the copy of the text as well.
   AudioLock lock;
   const ALchar* text = gOpenAL.alGetString(value);
   if (!text)
      return "";
   // The text belongs to OpenAL, so the script gets a copy, with one byte more for the terminator.
   char* buffer = Con::allocReturnBuffer(U32(std::strlen(text) + 1));
   std::strcpy(buffer, text);
   return buffer;
}

CONSOLE_FUNCTION(alxGetWaveLen, S32, 2, 2, "(filename) The play length of a sound file in milliseconds.")
{
   AudioLock lock;
   Resource<AudioBuffer> buffer = AudioBuffer::find(argv[1]);
   // getALBuffer loads the file if no sound has done so yet, so asking for a length may read and
   // decode the whole file. A name without a buffer gives 0.
   return buffer.isNull() ? 0 : alxGetWaveLen(buffer->getALBuffer());
}

CONSOLE_FUNCTION(alxCreateSource, S32, 2, 6, "(profile, [x, y, z]) or (description, filename, [x, y, z]) Creates a sound without playing it; returns its handle.")
{
   AudioProfile* profile = nullptr;
   // A profile is tried first, and only if there is none is the name looked up as a description.
   // Since argv[0] is the function's name, a profile alone makes argc 2 and a profile with a
   // position makes it 5.
   if (Sim::findObject(argv[1], profile))
   {
      if (argc == 2)
         return S32(alxCreateSourceFromProfile(profile));
      // Without coordinates no transform is passed at all, which is not the same as passing one at
      // the origin.
      if (argc == 5)
      {
         const MatrixF transform = placedAt(F32(std::atof(argv[2])), F32(std::atof(argv[3])), F32(std::atof(argv[4])));
         return S32(alxCreateSourceFromProfile(profile, &transform));
      }
      refuseCount(argv[0], kCreateSourceUsage);
      return 0;
   }
   AudioDescription* description = nullptr;
   if (!Sim::findObject(argv[1], description))
   {
      Con::print("Unable to locate audio profile/description '%s'", argv[1]);
      return 0;
   }
   // The file name takes one more place than in the profile form, so the coordinates start at
   // argv[3] and a full call has an argc of 6.
   if (argc == 3)
      return S32(alxCreateSource(description, argv[2]));
   if (argc == 6)
   {
      const MatrixF transform = placedAt(F32(std::atof(argv[3])), F32(std::atof(argv[4])), F32(std::atof(argv[5])));
      return S32(alxCreateSource(description, argv[2], &transform));
   }
   // Reached with an argc of 2, 4 or 5: the file name is missing, or only part of the position was
   // given.
   refuseCount(argv[0], kCreateSourceUsage);
   return 0;
}

CONSOLE_FUNCTION(alxSourcef, void, 4, 4, "(handle, enum, value) Sets a float attribute of a sound.")
{
   // The flags demand a settable float of a source, so a vector such as AL_POSITION is refused
   // here and belongs to alxSource3f.
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagSet | ALXFlagFloat);
   if (value == -1)
   {
      Con::error("cAudio_alxSourcef: invalid enum name '%s'", argv[2]);
      return;
   }
   alxSourcef(handleOf(argv[1]), value, F32(std::atof(argv[3])));
}

CONSOLE_FUNCTION(alxSource3f, void, 3, 6, "(handle, enum, \"x y z\") or (handle, enum, x, y, z) Sets a vector attribute of a sound.")
{
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagSet | ALXFlagFloat3);
   if (value == -1)
   {
      Con::error("cAudio_alxSource3f: invalid enum name '%s'", argv[2]);
      return;
   }
   // Left unset because both accepted forms fill all three, and the other counts, 3 and 5, return
   // before they are used.
   F32 x, y, z;
   if (argc == 4)
      scanPoint(argv[3], x, y, z);
   else if (argc == 6)
      x = F32(std::atof(argv[3])), y = F32(std::atof(argv[4])), z = F32(std::atof(argv[5]));
   else
   {
      Con::error("cAudio_alxSource3f: wrong number of args");
      return;
   }
   alxSource3f(handleOf(argv[1]), value, x, y, z);
}

CONSOLE_FUNCTION(alxSourcei, void, 4, 4, "(handle, enum, value) Sets an integer attribute of a sound.")
{
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagSet | ALXFlagInt);
   if (value == -1)
   {
      Con::error("cAudio_alxSourcei: invalid enum name '%s'", argv[2]);
      return;
   }
   alxSourcei(handleOf(argv[1]), value, std::atoi(argv[3]));
}

CONSOLE_FUNCTION(alxGetSourcef, F32, 3, 3, "(handle, enum) A float attribute of a sound.")
{
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagGet | ALXFlagFloat);
   if (value == -1)
   {
      Con::error("cAudio_alxGetSourcef: invalid enum name '%s'", argv[2]);
      return 0.0f;
   }
   // Starts at zero so that the script gets 0 should the call below leave it unwritten, for
   // instance for a handle that names no sound.
   ALfloat result = 0.0f;
   alxGetSourcef(handleOf(argv[1]), value, &result);
   return result;
}

CONSOLE_FUNCTION(alxGetSource3f, const char*, 3, 3, "(handle, enum) A vector attribute of a sound, \"x y z\".")
{
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagGet | ALXFlagFloat3);
   if (value == -1)
   {
      Con::error("cAudio_alxGetSource3f: invalid enum name '%s'", argv[2]);
      return "0 0 0";
   }
   ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
   // The audio layer takes the handle, while threeValues turns the result into text that scanPoint
   // can read back.
   alxGetSource3f(handleOf(argv[1]), value, &x, &y, &z);
   return threeValues(x, y, z);
}

CONSOLE_FUNCTION(alxGetSourcei, S32, 3, 3, "(handle, enum) An integer attribute of a sound.")
{
   const ALenum value = alxFindEnum(argv[2], ALXFlagSource | ALXFlagGet | ALXFlagInt);
   if (value == -1)
   {
      Con::error("cAudio_alxGetSourcei: invalid enum name '%s'", argv[2]);
      return 0;
   }
   ALint result = 0;
   alxGetSourcei(handleOf(argv[1]), value, &result);
   return result;
}

CONSOLE_FUNCTION(alxPlay, S32, 2, 5, "(handle) or (profile, [x y z]) or (profile, x, y, z) Plays a sound; returns its handle.")
{
   // A single argument is first read as a number, and a nonzero one is taken as a handle. A name
   // such as "ClickSound" reads as 0 and goes on to the profile look-up. A profile passed alone
   // must therefore go by name, since its id would be taken for a handle.
   if (argc == 2)
   {
      const U32 handle = handleOf(argv[1]);
      if (handle)
         return S32(alxPlayHandle(handle));
   }
   AudioProfile* profile = nullptr;
   if (!Sim::findObject(argv[1], profile))
   {
      Con::print("Unable to locate audio profile '%s'", argv[1]);
      return 0;
   }
   // A profile without a position plays at the origin: unlike alxCreateSource, this function
   // always passes a transform.
   F32 x = 0.0f, y = 0.0f, z = 0.0f;
   if (argc == 3)
      scanPoint(argv[2], x, y, z);
   else if (argc == 5)
      x = F32(std::atof(argv[2])), y = F32(std::atof(argv[3])), z = F32(std::atof(argv[4]));
   else if (argc == 4)
   {
      // An argc of 4 means two coordinates out of three, which is refused rather than filled up
      // with zero.
      refuseCount(argv[0], kPlayUsage);
      return 0;
   }
   const MatrixF transform = placedAt(x, y, z);
   return S32(alxPlayProfile(profile, &transform));
}

CONSOLE_FUNCTION(alxStop, void, 2, 2, "(handle) Stops a sound.")
{
   // Text that is no number, like an empty variable, gives 0, and the call then does nothing.
   const U32 handle = handleOf(argv[1]);
   if (handle)
      alxStopHandle(handle);
}

CONSOLE_FUNCTION(alxStopAll, void, 1, 1, "() Stops every sound.")
{
   alxStopAll();
}

CONSOLE_FUNCTION(alxIsPlaying, bool, 2, 5, "(handle) Whether the sound plays.")
{
   const U32 handle = handleOf(argv[1]);
   // Handle 0 answers false without asking the audio layer. Only the first argument is read,
   // though the console accepts more.
   return handle && alxIsPlaying(handle);
}

CONSOLE_FUNCTION(alxListenerf, void, 3, 3, "(enum, value) Sets a float attribute of the listener.")
{
   const ALenum value = alxFindEnum(argv[1], ALXFlagListener | ALXFlagSet | ALXFlagFloat);
   if (value == -1)
   {
      Con::error("alxListenerf: invalid enum name '%s'", argv[1]);
      return;
   }
   // The gain goes through the audio layer, which also knows AL_GAIN_LINEAR, a name OpenAL itself
   // does not have.
   alxListenerf(value, F32(std::atof(argv[2])));
}

CONSOLE_FUNCTION(alListener3f, void, 3, 5, "(enum, \"x y z\") or (enum, x, y, z) Sets a vector attribute of the listener.")
{
   const ALenum value = alxFindEnum(argv[1], ALXFlagListener | ALXFlagSet | ALXFlagFloat3);
   if (value == -1)
   {
      Con::error("alListener3f: invalid enum name '%s'", argv[1]);
      return;
   }
   F32 x, y, z;
   if (argc == 3)
      scanPoint(argv[2], x, y, z);
   else if (argc == 5)
      x = F32(std::atof(argv[2])), y = F32(std::atof(argv[3])), z = F32(std::atof(argv[4]));
   else
   {
      Con::error("alListener3f: wrong number of arguments");
      return;
   }
   // The vector goes straight to OpenAL without an alx function in between, so the lock is taken
   // here, after the arguments have been checked.
   AudioLock lock;
   gOpenAL.alListener3f(value, x, y, z);
}

CONSOLE_FUNCTION(alxGetListenerf, F32, 2, 2, "(enum) A float attribute of the listener.")
{
   const ALenum value = alxFindEnum(argv[1], ALXFlagListener | ALXFlagGet | ALXFlagFloat);
   if (value == -1)
   {
      Con::error("alxGetListenerf: invalid enum name '%s'", argv[1]);
      return 0.0f;
   }
   ALfloat result = 0.0f;
   alxGetListenerf(value, &result);
   return result;
}

CONSOLE_FUNCTION(alGetListener3f, const char*, 2, 2, "(enum) A vector attribute of the listener, \"x y z\".")
{
   const ALenum value = alxFindEnum(argv[1], ALXFlagListener | ALXFlagGet | ALXFlagFloat3);
   if (value == -1)
   {
      Con::error("alGetListener3f: invalid enum name '%s'", argv[1]);
      return "0 0 0";
   }
   // The zeros are what the script receives if OpenAL writes nothing.
   ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
   AudioLock lock;
   gOpenAL.alGetListener3f(value, &x, &y, &z);
   return threeValues(x, y, z);
}

CONSOLE_FUNCTION(alGetListeneri, S32, 2, 2, "(enum) An integer attribute of the listener.")
{
   const ALenum value = alxFindEnum(argv[1], ALXFlagListener | ALXFlagGet | ALXFlagInt);
   if (value == -1)
   {
      Con::error("alGetListeneri: invalid enum name '%s'", argv[1]);
      return 0;
   }
   ALint result = 0;
   AudioLock lock;
   gOpenAL.alGetListeneri(value, &result);
   return result;
}

CONSOLE_FUNCTION(alxGetChannelVolume, F32, 2, 2, "(channel) The volume of a channel, 0 to 1.")
{
   // The channel stays signed until it is checked: -1 is caught here, whereas a cast first would
   // turn it into 4294967295. Text that is no number reads as channel 0.
   const S32 channel = std::atoi(argv[1]);
   if (channel < 0 || channel >= S32(Audio::ChannelCount))
   {
      Con::error("alxGetChannelVolume: invalid channel '%d'", channel);
      return 0.0f;
   }
   return alxGetChannelVolume(U32(channel));
}

CONSOLE_FUNCTION(alxSetChannelVolume, bool, 3, 3, "(channel, volume) Sets the volume of a channel, 0 to 1.")
{
   const S32 channel = std::atoi(argv[1]);
   if (channel < 0 || channel >= S32(Audio::ChannelCount))
   {
      Con::error("alxSetChannelVolume: channel '%d' out of range [0, %d]", channel, S32(Audio::ChannelCount));
      return false;
   }
   // The volume is passed on as given; the result returned to the script is the audio layer's own
   // answer, while false above means that the channel was out of range.
   return alxSetChannelVolume(U32(channel), F32(std::atof(argv[2])));
}

CONSOLE_FUNCTION(alxGetStreamPosition, F32, 2, 2, "(handle) Seconds played of a streamed sound; -1 without a stream.")
{
   const U32 handle = handleOf(argv[1]);
   // Handle 0 gives -1, the same answer as for a sound without a stream, so a script needs only
   // one test; alxGetStreamDuration does the same.
   return handle ? alxGetStreamPosition(handle) : -1.0f;
}

CONSOLE_FUNCTION(alxGetStreamDuration, F32, 2, 2, "(handle) Length in seconds of a streamed sound; -1 without a stream.")
{
   const U32 handle = handleOf(argv[1]);
   return handle ? alxGetStreamDuration(handle) : -1.0f;
}

CONSOLE_FUNCTION(voxaInitialize, void, 1, 1, "() Starts the voice-event layer (which does nothing).")
{
   Con::print("VOXA: Initialized");
}

CONSOLE_FUNCTION(voxaShutdown, void, 1, 1, "() Stops the voice-event layer.")
{
   Con::print("VOXA: Shutdown");
}

CONSOLE_FUNCTION(voxaEvent, void, 2, 4, "(name, [params]) Sends a voice event (nothing listens).")
{
}

CONSOLE_FUNCTION_GROUP_END(Audio);

#pragma once
// AudioBuffer: a sound file loaded whole into one OpenAL buffer. It is a resource shared by every
// sound that plays the file and kept while a handle locks it. The AL buffer is made lazily, the
// first time a sound asks for it, and only while an OpenAL context is current. RIFF WAV (8- and
// 16-bit PCM) and Ogg Vorbis (decoded to 16-bit) are read.

#include "audio/alTypes.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/types.h"

#include <vector>

class Stream;

class AudioBuffer : public ResourceInstance
{
public:
   explicit AudioBuffer(InternedString fileName) : mFileName(fileName) {}
   ~AudioBuffer() override;

   /// The locked buffer of a sound file (possibly invalid). A ".wav" name whose file is missing
   /// falls back to the same name with ".ogg". The file is not read here.
   static Resource<AudioBuffer> find(const char* fileName);

   /// The AL buffer holding the sound, loading the file when needed; 0 without a current context
   /// or when the file cannot be read (the next call tries again).
   ALuint getALBuffer();

   InternedString getFileName() const { return mFileName; }

   /// Before the sound device closes: every buffer deletes its AL buffer (the next device would
   /// hand out the same names for other sounds), and those nothing holds are unloaded.
   static void releaseAll();

   /// Makes ".wav" and ".ogg" known to the resource manager with a loader that makes nothing:
   /// buffers are added by `find` only, for files that exist.
   static void registerResourceTypes();

   /// Sound data decoded from a file, ready for alBufferData.
   struct Pcm
   {
      ALenum format = AL_FORMAT_MONO16;
      U32 frequency = 22050;
      std::vector<U8> data;
   };
   /// Decoders over any stream. False (with a console error naming the file for a format OpenAL
   /// cannot play) when no sound data came out.
   static bool decodeWAV(Stream& stream, const char* fileName, Pcm& pcm);
   static bool decodeOgg(Stream& stream, const char* fileName, Pcm& pcm);

   /// Read a file of the resource manager and upload it into this buffer's AL name.
   bool readWAV(ResourceObject* object);
   bool readOgg(ResourceObject* object);

private:
   bool upload(const Pcm& pcm);

   InternedString mFileName;
   ALuint mALBuffer = 0;
};

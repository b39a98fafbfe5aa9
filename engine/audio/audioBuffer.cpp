/*
 * Turns .wav and .ogg resources into OpenAL buffers, decoding them on first use. AudioBuffer::find
 * only ties an AudioBuffer to a resource name; getALBuffer later opens that resource, picks a
 * reader by extension, decodes into a Pcm and uploads it. The decoders need no OpenAL, but upload
 * needs the name that getALBuffer has generated in mALBuffer. After releaseAll, a buffer still in
 * use has name 0 and decodes again at the next getALBuffer.
 */
#include "audio/audioBuffer.h"

#include "audio/openALBinding.h"
#include "audio/vorbisStream.h"
#include "audio/wavFile.h"
#include "console/console.h"
#include "core/stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace
{
   /// True when name is longer than three characters and ends in extension (".wav"), any case.
   bool hasExtension(const char* name, const char* extension)
   {
      // A null name counts as length 0 and fails. The comparison starts four characters from the
      // end, so extension must be four characters long, dot included.
      const size_t length = name ? std::strlen(name) : 0;
      return length >= 4 && strcasecmp(name + length - 4, extension) == 0;
   }

   ResourceInstance* createNothing(Stream&)
   {
      return nullptr;
   }

   /// Reads the data chunk into the buffer, whole sample frames only.
   class WavDataReader : public WavFile::DataHandler
   {
   public:
      explicit WavDataReader(std::vector<U8>& data) : mData(data) {}
      U32 onData(Stream& stream, const WavFormat& format, U32 size) override
      {
         mData.resize(size);
         const U32 before = stream.getPosition();
         if (size > 0)
            stream.readBytes(size, mData.data());
         const U32 got = std::min(stream.getPosition() - before, size);
         const U32 frame = format.frameSize();
         // A read cut short can end inside a frame: with 4-byte frames, 1003 bytes read keep 1000.
         // The return value is still 1003, the bytes really taken from the stream. A frame size of
         // 0 keeps nothing and avoids dividing by zero.
         mData.resize(frame ? got - got % frame : 0);
         return got;
      }

   private:
      std::vector<U8>& mData;
   };
}

AudioBuffer::~AudioBuffer()
{
   if (mALBuffer)
      gOpenAL.alDeleteBuffers(1, &mALBuffer);
}

void AudioBuffer::releaseAll()
{
   if (!ResourceManager::isCreated())
      return;
   ResourceObject* object = ResourceManager::first();
   while (object)
   {
      // Taken before the unload below, which may destroy object.
      ResourceObject* next = object->nextResource;
      if (AudioBuffer* buffer = dynamic_cast<AudioBuffer*>(object->mInstance))
      {
         if (buffer->mALBuffer)
            gOpenAL.alDeleteBuffers(1, &buffer->mALBuffer);
         buffer->mALBuffer = 0;
         // Locked resources stay, since handles still refer to their AudioBuffer.
         if (object->lockCount == 0)
            ResourceManager::unloadResource(object);
      }
      object = next;
   }
}

void AudioBuffer::registerResourceTypes()
{
   ResourceManager::registerExtension(".wav", createNothing);
   ResourceManager::registerExtension(".ogg", createNothing);
}

Resource<AudioBuffer> AudioBuffer::find(const char* fileName)
{
   if (!fileName || !*fileName)
      return Resource<AudioBuffer>();
   Resource<AudioBuffer> handle(ResourceManager::load(fileName));

   std::string alternative;
   // The fallback goes one way: a missing "a.wav" tries "a.ogg", but a missing .ogg never tries
   // .wav.
   if (handle.isNull() && hasExtension(fileName, ".wav"))
   {
      alternative = fileName;
      alternative.replace(alternative.size() - 3, 3, "ogg");
      handle = ResourceManager::load(alternative.c_str());
   }
   if (handle.isNull())
   {
      const char* name = nullptr;
      if (ResourceManager::getPath(fileName))
         name = fileName;
      else if (!alternative.empty() && ResourceManager::getPath(alternative.c_str()))
         name = alternative.c_str();
      if (name)
      {
         // alternative dies with this call, so the buffer gets the string table's pointer rather
         // than name itself.
         ResourceManager::add(name, new AudioBuffer(StringTable->insert(name)));
         handle = ResourceManager::load(name);
      }
   }
   return handle;
}

ALuint AudioBuffer::getALBuffer()
{
   if (!gOpenAL.alcGetCurrentContext())
      return 0;
   // Clears any earlier error, so the check after alGenBuffers sees only its own.
   gOpenAL.alGetError();
   if (mALBuffer && gOpenAL.alIsBuffer(mALBuffer))
      return mALBuffer;

   gOpenAL.alGenBuffers(1, &mALBuffer);
   if (gOpenAL.alGetError() != AL_NO_ERROR)
   {
      mALBuffer = 0;
      return 0;
   }

   ResourceObject* object = ResourceManager::find(mFileName);
   if (object)
   {
      if (hasExtension(mFileName, ".wav") && readWAV(object))
         return mALBuffer;
      if (hasExtension(mFileName, ".ogg") && readOgg(object))
         return mALBuffer;
   }
   // The name is deleted but kept: the next request generates a fresh one and reads again.
   gOpenAL.alDeleteBuffers(1, &mALBuffer);
   return 0;
}

bool AudioBuffer::decodeWAV(Stream& stream, const char* fileName, Pcm& pcm)
{
   WavFormat format;
   WavDataReader reader(pcm.data);
   pcm.data.clear();
   WavFile::walk(stream, format, reader);
   // Checked after the walk, because format is filled in only while the chunks are read.
   if (WavFile::reportUnplayable("AudioBuffer::readWAV", fileName, format))
   {
      pcm.data.clear();
      return false;
   }
   pcm.format = format.alFormat;
   pcm.frequency = format.frequency;
   return !pcm.data.empty();
}

bool AudioBuffer::decodeOgg(Stream& stream, const char* fileName, Pcm& pcm)
{
   pcm.data.clear();
   OggVorbis_File file;
   if (VorbisStream::open(stream, file, "AudioBuffer::readOgg", fileName) < 0)
      return false;

   bool ok = false;
   const vorbis_info* info = ov_info(&file, -1);
   const ogg_int64_t samples = ov_pcm_total(&file, -1);
   // A negative total is a vorbisfile error. It leaves ok false and still reaches ov_clear.
   if (!info || samples < 0)
      ;
   else if (info->channels < 1 || info->channels > 2)
      Con::error("AudioBuffer::readOgg: '%s' has %d channels; only mono or stereo plays.", fileName, info->channels);
   else
   {
      const U32 frameSize = info->channels == 1 ? 2 : 4;
      // One second of stereo at 44100 Hz needs 44100 * 4 = 176400 bytes. The cap below is rounded
      // down to whole frames: 2147483644 bytes for stereo.
      const U64 wanted = U64(samples) * frameSize;
      // alBufferData takes a signed size; anything longer than that cannot be one buffer.
      const U64 size = std::min<U64>(wanted, U64(INT_MAX) - U64(INT_MAX) % frameSize);
      pcm.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
      pcm.frequency = U32(info->rate);
      // The buffer grows with what really decodes, so a length claimed by a damaged last page
      // allocates nothing it does not fill.
      U64 filled = 0;
      int section = 0;
      while (filled < size)
      {
         const U64 piece = std::min<U64>(4096, size - filled);
         // Doubling keeps reallocations few, and size bounds it. With size 10000 and full reads,
         // the vector grows to 4096, 8192, then 10000.
         if (pcm.data.size() < filled + piece)
            pcm.data.resize(std::min<U64>(size, std::max<U64>(filled + piece, pcm.data.size() * 2)));
         // Asks for little-endian, signed 16-bit samples. ov_read may give fewer bytes than piece,
         // so filled advances by got; 0 (the end) or an error stops the loop and keeps what was
         // decoded.
         const long got = ov_read(&file, reinterpret_cast<char*>(pcm.data.data() + filled), int(piece), 0, 2, 1, &section);
         if (got <= 0)
            break;
         filled += U64(got);
      }
      // Cuts off the space that was grown but never filled, along with any partial frame.
      pcm.data.resize(filled - filled % frameSize);
      ok = !pcm.data.empty();
   }
   ov_clear(&file);
   return ok;
}

bool AudioBuffer::upload(const Pcm& pcm)
{
   gOpenAL.alBufferData(mALBuffer, pcm.format, pcm.data.data(), ALsizei(pcm.data.size()), ALsizei(pcm.frequency));
   return gOpenAL.alGetError() == AL_NO_ERROR;
}

bool AudioBuffer::readWAV(ResourceObject* object)
{
   Stream* stream = ResourceManager::openStream(object);
   if (!stream)
      return false;
   Pcm pcm;
   const bool decoded = decodeWAV(*stream, mFileName, pcm);
   // Closed before decoded is tested, so a failed decode releases the stream too.
   ResourceManager::closeStream(stream);
   return decoded && upload(pcm);
}

bool AudioBuffer::readOgg(ResourceObject* object)
{
   Stream* stream = ResourceManager::openStream(object);
   if (!stream)
      return false;
   Pcm pcm;
   const bool decoded = decodeOgg(*stream, mFileName, pcm);
   ResourceManager::closeStream(stream);
   return decoded && upload(pcm);
}

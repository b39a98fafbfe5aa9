/*
 * Feeds OpenAL sources from queues of buffers, either with decoded file data or with sound that
 * the video player supplies. A file stream opens its file, fills and queues what it can in
 * initStream, then updateBuffers takes played buffers off the queue, refills them through
 * fillBuffer and queues them again. The shared base class does the buffer work and calls the
 * Vorbis or WAV class only to open, read, rewind and close. The pool instead hands empty buffers
 * to its producer and keeps its own record of the queue's order. mSource must be set before
 * initStream, and freeStream must run before the buffers are generated again.
 */
#include "audio/audioStreamSource.h"

#include "audio/audioLock.h"
#include "audio/openALBinding.h"
#include "audio/vorbisStream.h"
#include "audio/wavFile.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

AudioStreamSource::AudioStreamSource(const char* fileName)
   : mFileName(StringTable->insert(fileName ? fileName : "", true))
{
}

AudioStreamSource* createAudioStreamSource(const char* fileName)
{
   if (!fileName)
      return nullptr;
   if (strcasecmp(fileName, "oggMixedStream") == 0)
      return new OggMixedStreamSource(fileName);
   const size_t length = std::strlen(fileName);
   // Names this short cannot hold a four-character extension, and the subtraction below would
   // point before the start of the string.
   if (length <= 3)
      return nullptr;
   if (length >= 4 && strcasecmp(fileName + length - 4, ".wav") == 0)
      return new WavStreamSource(fileName);
   if (length >= 4 && strcasecmp(fileName + length - 4, ".ogg") == 0)
      return new VorbisStreamSource(fileName);
   return nullptr;
}

// ---- the video player's pool ---------------------------------------------------------------------

OggMixedStreamSource::~OggMixedStreamSource()
{
   // Does nothing if the pool was already freed, because mPoolExists is false by then.
   freeStream();
}

bool OggMixedStreamSource::initStream()
{
   AudioLock lock;
   gOpenAL.alSourceStop(mSource);
   gOpenAL.alSourcei(mSource, AL_BUFFER, 0);
   // Clears any older error, so that the check below reports on the generation alone.
   gOpenAL.alGetError();
   gOpenAL.alGenBuffers(BufferCount, mBuffers);
   if (gOpenAL.alGetError() != AL_NO_ERROR)
      return false;
   mPoolExists = true;
   mQueueHead = mQueueCount = 0;
   // Looping is off because OpenAL never counts the buffers of a looping source as processed, and
   // getFreeBuffer would then have nothing to reclaim.
   gOpenAL.alSourcei(mSource, AL_LOOPING, 0);
   mInitialized = true;
   return true;
}

void OggMixedStreamSource::freeStream()
{
   AudioLock lock;
   if (!mPoolExists)
      return;
   gOpenAL.alSourceStop(mSource);
   // Detaching empties the source's queue; OpenAL refuses to delete buffers that are still
   // attached.
   gOpenAL.alSourcei(mSource, AL_BUFFER, 0);
   gOpenAL.alDeleteBuffers(BufferCount, mBuffers);
   gOpenAL.alGetError();
   std::memset(mBuffers, 0, sizeof(mBuffers));
   // Buffers generated by a later initStream count as never handed out again.
   std::memset(mHandedOut, 0, sizeof(mHandedOut));
   mQueueHead = mQueueCount = 0;
   mPoolExists = false;
}

ALuint OggMixedStreamSource::getFreeBuffer()
{
   AudioLock lock;
   if (!mPoolExists)
      return 0;
   // Each buffer is handed out once from here; after that it comes back only through the source's
   // queue. A buffer the producer takes but never queues is therefore not offered again until the
   // pool is rebuilt.
   for (U32 i = 0; i < BufferCount; i++)
      if (!mHandedOut[i])
      {
         mHandedOut[i] = true;
         return mBuffers[i];
      }
   gOpenAL.alGetError();
   ALint processed = 0;
   gOpenAL.alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   if (processed <= 0)
      return 0;
   ALuint buffer = 0;
   gOpenAL.alSourceUnqueueBuffers(mSource, 1, &buffer);
   if (gOpenAL.alGetError() != AL_NO_ERROR)
      return 0;
   // Buffers leave the queue in the order they joined it.
   if (mQueueCount)
   {
      mQueueHead = (mQueueHead + 1) % BufferCount;
      mQueueCount--;
   }
   return buffer;
}

bool OggMixedStreamSource::queueBuffer(ALuint buffer)
{
   AudioLock lock;
   gOpenAL.alSourceQueueBuffers(mSource, 1, &buffer);
   if (gOpenAL.alGetError() != AL_NO_ERROR)
      return false;
   // The new buffer goes behind the newest one, wrapping at the end of the array: with the head at
   // 126 and 3 buffers queued, it lands in slot (126 + 3) % 128 = 1.
   if (mQueueCount < BufferCount)
      mQueued[(mQueueHead + mQueueCount++) % BufferCount] = buffer;
   return true;
}

ALuint OggMixedStreamSource::getPlayingBuffer()
{
   AudioLock lock;
   ALint current = 0;
   gOpenAL.alGetSourcei(mSource, AL_BUFFER, &current);
   if (current != 0 || mQueueCount == 0)
      return ALuint(current);
   ALint processed = 0;
   gOpenAL.alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   // Processed buffers stay on the queue until they are unqueued, so their count is the offset of
   // the one playing. With 5 queued and 2 processed the index is 2; with all 5 processed it is
   // capped at 4, the last one.
   const U32 index = std::min<U32>(U32(std::max<ALint>(processed, 0)), mQueueCount - 1);
   return mQueued[(mQueueHead + index) % BufferCount];
}

// ---- file streams --------------------------------------------------------------------------------

void FileStreamSource::rewind()
{
   rewindData();
   mBytesLeft = mTotalBytes;
   mEndReached = false;
}

// Returns false with failed unset when there is simply no data, and with failed set when OpenAL
// refused the data. Callers end quietly on the first and give up on the second.
bool FileStreamSource::fillBuffer(ALuint buffer, bool& failed)
{
   failed = false;
   if (mEndReached)
   {
      if (!mDescription.mIsLooping)
         return false;
      // A looping stream goes round as often as its buffers need, so a sound shorter than one
      // chunk still plays without gaps.
      rewind();
   }
   // The chunk that uses up the remaining bytes marks the end before it is read. A 70000-byte
   // sound gives chunks of 32768, 32768 and 4464 bytes, and the third sets mEndReached.
   const U32 chunk = std::min<U32>(mBytesLeft, ChunkSize);
   if (chunk == mBytesLeft)
      mEndReached = true;
   const U32 got = chunk ? readData(chunk) : 0;
   // A read that delivers nothing ends the stream even if bytes were still expected, as with a
   // truncated or damaged file.
   if (got == 0)
   {
      mEndReached = true;
      return false;
   }
   mBytesLeft -= std::min(got, mBytesLeft);
   // OpenAL copies the data during this call, so the one mChunk can serve every buffer in turn.
   gOpenAL.alBufferData(buffer, mFormat, mChunk, ALsizei(got), ALsizei(mFrequency));
   if (gOpenAL.alGetError() != AL_NO_ERROR)
   {
      failed = true;
      return false;
   }
   return true;
}

bool FileStreamSource::initStream()
{
   mEndReached = false;
   gOpenAL.alSourceStop(mSource);
   gOpenAL.alSourcei(mSource, AL_BUFFER, 0);
   if (!openFile())
   {
      // openFile may fail after it has opened the stream, so whatever it left open is closed here.
      closeFile();
      return false;
   }
   mBytesLeft = mTotalBytes;

   gOpenAL.alGetError();
   gOpenAL.alGenBuffers(BufferCount, mBuffers);
   if (gOpenAL.alGetError() != AL_NO_ERROR)
      return false;
   // Set before the filling starts, so that freeStream deletes the buffers even when a later step
   // here fails.
   mBuffersGenerated = true;

   // Only filled buffers are queued: a stream shorter than all of them still plays.
   ALsizei filled = 0;
   for (U32 i = 0; i < BufferCount; i++)
   {
      bool failed = false;
      if (!fillBuffer(mBuffers[i], failed))
      {
         if (failed)
            return false;
         break;
      }
      filled++;
   }
   if (filled > 0)
   {
      // The loop stops at the first buffer it cannot fill, so the filled ones are the first
      // entries of mBuffers, in playing order.
      gOpenAL.alSourceQueueBuffers(mSource, filled, mBuffers);
      if (gOpenAL.alGetError() != AL_NO_ERROR)
         return false;
   }
   gOpenAL.alSourcei(mSource, AL_LOOPING, 0);
   mReady = true;
   mInitialized = true;
   return true;
}

bool FileStreamSource::updateBuffers()
{
   if (!mInitialized || !mReady)
      return false;
   // Clears mEndReached for a looping stream, so that the stopped check below does not take it for
   // finished.
   if (mEndReached && mDescription.mIsLooping)
      rewind();

   gOpenAL.alGetError();
   // The preset stands if the call writes nothing, as the binding's fallbacks do, and the source
   // then does not count as stopped.
   ALint state = AL_PLAYING;
   gOpenAL.alGetSourcei(mSource, AL_SOURCE_STATE, &state);
   const bool stopped = state == AL_STOPPED;
   // A stopped source starts again only where data is left and the kind restarts stalls; the end
   // of a non-looping stream stays quiet.
   if (stopped && (!restartsWhenStalled() || mEndReached))
      return true;

   ALint processed = 0;
   gOpenAL.alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   bool queued = false;
   for (ALint i = 0; i < processed; i++)
   {
      ALuint buffer = 0;
      gOpenAL.alSourceUnqueueBuffers(mSource, 1, &buffer);
      if (gOpenAL.alGetError() != AL_NO_ERROR)
         return false;
      bool failed = false;
      if (!fillBuffer(buffer, failed))
      {
         if (failed)
            return false;
         // At the end of the data the buffer stays off the queue, which shrinks until the source
         // stops. Its name is still in mBuffers, so freeStream deletes it.
         continue;
      }
      gOpenAL.alSourceQueueBuffers(mSource, 1, &buffer);
      if (gOpenAL.alGetError() != AL_NO_ERROR)
         return false;
      queued = true;
   }
   // A source that ran dry plays its fresh buffers, not the ones it had already played.
   if (stopped && queued)
      gOpenAL.alSourcePlay(mSource);
   return true;
}

void FileStreamSource::freeStream()
{
   // Makes updateBuffers refuse to run until initStream succeeds again; mInitialized stays set.
   mReady = false;
   closeFile();
   if (mBuffersGenerated)
   {
      // Queued buffers cannot be deleted: the source lets them go first.
      gOpenAL.alSourceStop(mSource);
      gOpenAL.alSourcei(mSource, AL_BUFFER, 0);
      if (mBuffers[0])
         gOpenAL.alDeleteBuffers(BufferCount, mBuffers);
      std::memset(mBuffers, 0, sizeof(mBuffers));
      mBuffersGenerated = false;
   }
}

// ---- Ogg Vorbis ----------------------------------------------------------------------------------

struct VorbisStreamSource::Decoder
{
   OggVorbis_File file = {};
};

VorbisStreamSource::VorbisStreamSource(const char* fileName) : FileStreamSource(fileName)
{
}

VorbisStreamSource::~VorbisStreamSource()
{
   // Called here and not in a base destructor, because freeStream needs this class's closeFile,
   // which can no longer be reached once this part of the object is gone.
   freeStream();
}

bool VorbisStreamSource::openFile()
{
   mStream = ResourceManager::openStream(mFileName);
   if (!mStream)
      return false;
   if (!mDecoder)
      mDecoder = std::make_unique<Decoder>();
   if (VorbisStream::open(*mStream, mDecoder->file, "VorbisStreamSource", mFileName) < 0)
      return false;
   // Set only after a successful open; seeking, time queries and ov_clear depend on it because
   // they need an initialised reader.
   mReaderOpen = true;
   const vorbis_info* info = ov_info(&mDecoder->file, -1);
   // The total is negative when the stream is not seekable, and such a file is turned down because
   // its length is needed.
   const ogg_int64_t frames = ov_pcm_total(&mDecoder->file, -1);
   if (!info || frames < 0)
      return false;
   if (info->channels < 1 || info->channels > 2)
   {
      Con::error("VorbisStreamSource: '%s' has %d channels; only mono or stereo plays.", mFileName, info->channels);
      return false;
   }
   const U64 frameSize = info->channels == 1 ? 2 : 4;
   mFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
   mFrequency = U32(info->rate);
   // The byte count is capped at the largest whole number of frames that fits in 32 bits:
   // 0xFFFFFFFC for stereo, 0xFFFFFFFE for mono.
   mTotalBytes = U32(std::min<U64>(U64(frames) * frameSize, 0xFFFFFFFFull - 0xFFFFFFFFull % frameSize));
   return true;
}

U32 VorbisStreamSource::readData(U32 size)
{
   U32 got = 0;
   int holes = 0;
   while (got < size)
   {
      // ov_read may return less than asked for, so the loop collects pieces until the chunk is
      // full. The arguments request little-endian, 16-bit, signed samples.
      const long result = ov_read(&mDecoder->file, reinterpret_cast<char*>(mChunk + got), int(std::min<U32>(4096, size - got)), 0, 2, 1,
                                  &mCurrentSection);
      // A hole is a gap in the data that decoding can continue past. Up to 63 are skipped per
      // call; the 64th falls through to the break, so a badly damaged file cannot hold the loop.
      if (result == OV_HOLE && ++holes < 64)
         continue;
      if (result <= 0)
         break;
      got += U32(result);
   }
   return got;
}

void VorbisStreamSource::rewindData()
{
   if (mReaderOpen)
      ov_pcm_seek(&mDecoder->file, 0);
}

void VorbisStreamSource::closeFile()
{
   if (mReaderOpen)
   {
      // The reader is cleared before its stream is closed, since it was opened on top of that
      // stream.
      ov_clear(&mDecoder->file);
      mReaderOpen = false;
   }
   if (mStream)
   {
      ResourceManager::closeStream(mStream);
      mStream = nullptr;
   }
}

F32 VorbisStreamSource::GetElapsedTime()
{
   // This is the decoder's position, which runs ahead of what is heard by the sound still queued.
   return mReaderOpen ? F32(ov_time_tell(&mDecoder->file)) : 0.0f;
}

F32 VorbisStreamSource::GetTotalTime()
{
   return mReaderOpen ? F32(ov_time_total(&mDecoder->file, -1)) : 0.0f;
}

bool VorbisStreamSource::restartsWhenStopped() const
{
   // Matches updateBuffers, which leaves a stopped source alone only when a non-looping stream has
   // reached its end.
   return !mEndReached || mDescription.mIsLooping;
}

// ---- WAV -----------------------------------------------------------------------------------------

namespace
{
   /// Notes where the sample data starts and how long it is, and ends the walk there.
   class WavDataLocator : public WavFile::DataHandler
   {
   public:
      U32 onData(Stream& stream, const WavFormat& format, U32 size) override
      {
         found = true;
         start = stream.getPosition();
         const U32 frame = format.frameSize();
         // Drops a partial frame at the end: 1001 bytes of 4-byte frames count as 1000. A frame
         // size of zero gives length 0, which openFile rejects.
         length = frame ? size - size % frame : 0;
         return 0;
      }
      bool continueAfterData() const override { return false; }
      bool found = false;
      U32 start = 0;
      U32 length = 0;
   };
}

WavStreamSource::~WavStreamSource()
{
   freeStream();
}

bool WavStreamSource::openFile()
{
   mStream = ResourceManager::openStream(mFileName);
   if (!mStream)
      return false;
   WavFormat format;
   WavDataLocator data;
   WavFile::walk(*mStream, format, data);
   if (WavFile::reportUnplayable("WavStreamSource", mFileName, format))
      return false;
   if (!data.found || data.length == 0)
      return false;
   mFormat = format.alFormat;
   mFrequency = format.frequency;
   mTotalBytes = data.length;
   mDataStart = data.start;
   // Reading has to begin at the first sample, wherever the walk left the stream.
   return mStream->setPosition(mDataStart);
}

U32 WavStreamSource::readData(U32 size)
{
   const U32 before = mStream->getPosition();
   mStream->readBytes(size, mChunk);
   // The distance the stream moved tells how many bytes arrived, so a file shorter than its header
   // claims yields a short count.
   return std::min(mStream->getPosition() - before, size);
}

void WavStreamSource::rewindData()
{
   if (mStream)
      mStream->setPosition(mDataStart);
}

void WavStreamSource::closeFile()
{
   if (mStream)
   {
      ResourceManager::closeStream(mStream);
      mStream = nullptr;
   }
}

F32 WavStreamSource::GetElapsedTime()
{
   Con::warn("GetElapsedTime not implemented in WaveStreams yet");
   return -1.0f;
}

F32 WavStreamSource::GetTotalTime()
{
   Con::warn("GetTotalTime not implemented in WaveStreams yet");
   return -1.0f;
}

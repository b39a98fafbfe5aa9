#pragma once
// Streaming sounds: a stream source feeds its AL source a queue of buffers and refills each one
// once OpenAL has played it. The sound layer makes one for every sound whose description streams,
// initialises it when the sound gets a slot, refills it at every update, frees it when the sound
// is culled or stopped, and asks it for times. Three kinds: Ogg Vorbis files, WAV files, and the
// Ogg-mixed pool that the video player fills with decoded sound.

#include "audio/alTypes.h"
#include "audio/audioDataBlock.h"
#include "math/mPoint3.h"
#include "platform/types.h"

#include <memory>

class Stream;

class AudioStreamSource
{
public:
   virtual ~AudioStreamSource() = default;

   /// Opens the file and queues the first buffers on the source; the sound layer plays it.
   virtual bool initStream() = 0;
   /// Refills the buffers OpenAL has played.
   virtual bool updateBuffers() = 0;
   /// Closes the file and deletes the buffers; initStream may run again afterwards.
   virtual void freeStream() = 0;
   virtual F32 GetElapsedTime() = 0;
   virtual F32 GetTotalTime() = 0;
   /// Whether updateBuffers starts the source again once it has stopped (data is left, or the
   /// producer refills it). A stream that does not is finished when its source stops, and the
   /// sound layer drops it as it reclaims the slot.
   virtual bool restartsWhenStopped() const { return false; }

   // Filled and read by the sound layer.
   U32 mHandle = 0;
   ALuint mSource = 0;
   AudioDescription::Description mDescription;
   AudioSampleEnvironment* mEnvironment = nullptr;
   Point3F mPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mDirection = Point3F(0.0f, 1.0f, 0.0f);
   F32 mPitch = 1.0f;
   F32 mScore = 0.0f;
   U32 mCullTime = 0;

   bool isInitialized() const { return mInitialized; }
   const char* getFileName() const { return mFileName; }

protected:
   explicit AudioStreamSource(const char* fileName);
   bool mInitialized = false;
   InternedString mFileName;
};

/// The stream for a file name: "oggMixedStream" (any case) gives the video player's pool, ".wav"
/// and ".ogg" names their file streams; anything else (and any name of three characters or
/// fewer) none. Nothing is opened yet.
AudioStreamSource* createAudioStreamSource(const char* fileName);

/// The pool of buffers the video player fills with decoded sound and queues itself.
class OggMixedStreamSource : public AudioStreamSource
{
public:
   enum : U32
   {
      BufferCount = 128,
   };
   explicit OggMixedStreamSource(const char* fileName) : AudioStreamSource(fileName) {}
   ~OggMixedStreamSource() override;

   bool initStream() override;
   bool updateBuffers() override { return true; }
   void freeStream() override;
   F32 GetElapsedTime() override { return 0.0f; }
   F32 GetTotalTime() override { return 1.0f; }
   bool restartsWhenStopped() const override { return true; }

   /// A buffer for the producer: one never handed out, else one OpenAL has played; 0 for none.
   ALuint getFreeBuffer();
   /// Queues a filled buffer on the source; false when OpenAL refused it.
   bool queueBuffer(ALuint buffer);
   /// The buffer the source plays now (the first queued one before it starts, the last one once
   /// it has run dry); 0 when nothing is queued. OpenAL Soft 1.19 answers AL_BUFFER of a
   /// streaming source with 0, so the answer comes from the queue's order and the count of
   /// buffers played whenever the library gives none.
   ALuint getPlayingBuffer();

private:
   ALuint mBuffers[BufferCount] = {};
   /// The buffers on the source's queue, oldest first (a ring).
   ALuint mQueued[BufferCount] = {};
   U32 mQueueHead = 0;
   U32 mQueueCount = 0;
   bool mHandedOut[BufferCount] = {};
   bool mPoolExists = false;
};

/// What the two file streams share: 16 buffers of 32 KB, refilled as they are played.
class FileStreamSource : public AudioStreamSource
{
public:
   enum : U32
   {
      BufferCount = 16,
      ChunkSize = 32768,
   };
   bool initStream() override;
   bool updateBuffers() override;
   void freeStream() override;

protected:
   explicit FileStreamSource(const char* fileName) : AudioStreamSource(fileName) {}

   /// Opens the file and learns format, rate and length; false when it cannot play.
   virtual bool openFile() = 0;
   /// Decodes or reads up to size bytes into the chunk buffer; answers the bytes delivered.
   virtual U32 readData(U32 size) = 0;
   /// Goes back to the first sample.
   virtual void rewindData() = 0;
   virtual void closeFile() = 0;
   /// Whether a stopped source is started again by updateBuffers.
   virtual bool restartsWhenStalled() const = 0;

   /// Fills one buffer with the next chunk (looping streams go round); false when nothing came.
   bool fillBuffer(ALuint buffer, bool& failed);
   void rewind();

   ALuint mBuffers[BufferCount] = {};
   bool mBuffersGenerated = false;
   bool mReady = false;
   bool mEndReached = false;
   ALenum mFormat = AL_FORMAT_MONO16;
   U32 mFrequency = 0;
   U32 mTotalBytes = 0;
   U32 mBytesLeft = 0;
   U8 mChunk[ChunkSize];
};

class VorbisStreamSource : public FileStreamSource
{
public:
   explicit VorbisStreamSource(const char* fileName);
   ~VorbisStreamSource() override;
   F32 GetElapsedTime() override;
   F32 GetTotalTime() override;
   bool restartsWhenStopped() const override;

protected:
   bool openFile() override;
   U32 readData(U32 size) override;
   void rewindData() override;
   void closeFile() override;
   bool restartsWhenStalled() const override { return true; }

private:
   Stream* mStream = nullptr;
   bool mReaderOpen = false;
   int mCurrentSection = 0;
   /// The vorbisfile reader, kept out of this header so that its includers do not compile the
   /// codec's; made when the file is first opened.
   struct Decoder;
   std::unique_ptr<Decoder> mDecoder;
};

class WavStreamSource : public FileStreamSource
{
public:
   explicit WavStreamSource(const char* fileName) : FileStreamSource(fileName) {}
   ~WavStreamSource() override;
   F32 GetElapsedTime() override;
   F32 GetTotalTime() override;

protected:
   bool openFile() override;
   U32 readData(U32 size) override;
   void rewindData() override;
   void closeFile() override;
   bool restartsWhenStalled() const override { return false; }

private:
   Stream* mStream = nullptr;
   U32 mDataStart = 0;
};

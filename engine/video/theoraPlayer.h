#pragma once
// TheoraTexture: plays an Ogg file holding a Theora video (and optionally a Vorbis sound track)
// into a texture. setFile parses the stream headers and makes an RGB bitmap with a kind-3 texture
// on it, plus a streaming sound ("oggMixedStream") for the sound track. A decode thread then
// fills the sound's AL buffers and decodes each frame, waiting until the playback clock reaches
// the frame's time: the clock follows the AL buffer playing when there is sound, the real-time
// tick count otherwise.
//
// Frames reach the texture without tearing: the decode thread converts into a back bitmap of its
// own and hands it over under the clock's mutex; refreshTexture (main thread) takes the newest
// whole frame under the same mutex, swaps it in as the texture's bitmap and uploads it. The
// owner (the GUI's video control) calls setFile, stopDecodeThread, refreshTexture and
// getPlaybackTime from the main thread and reads isLoaded, isPlaying and getTexture. The decoder's
// library (libtheora) is bound by name when the first video opens.

#include "audio/audioDataBlock.h"
#include "video/theoraPlayerClock.h"
#include "platform/types.h"

#include <atomic>
#include <memory>

class GBitmap;
class OggMixedStreamSource;
class Stream;
class TextureHandle;
class Thread;

class TheoraTexture
{
public:
   enum : U32
   {
      ReadChunk = 4096,
      /// The longest a frame waits for the clock: this many sleeps of WaitStepMs.
      MaxWaitSteps = 500,
      WaitStepMs = 2,
      /// 16-bit values per AL buffer (16 KB).
      MaxBufferValues = 8192,
   };

   TheoraTexture();
   ~TheoraTexture();
   TheoraTexture(const TheoraTexture&) = delete;
   TheoraTexture& operator=(const TheoraTexture&) = delete;

   /// Loads a video found through the resource manager; see setStream.
   bool setFile(const char* fileName, bool startThread, bool keepTexture,
                const AudioDescription::Description* description = nullptr);
   /// Loads a video from an open stream, which the player now owns (closed when the video goes).
   /// A running decode thread is stopped and the old video dropped first (keeping the texture
   /// when asked, if the new video has the same size). False, with a console error, when the
   /// headers cannot be read; the player is then empty.
   bool setStream(Stream* stream, const char* fileName, bool startThread, bool keepTexture,
                  const AudioDescription::Description* description = nullptr);
   /// Ends the decode loop and waits for its thread; false when none ran.
   bool stopDecodeThread();
   /// Stops decoding and the sound track and lets go of the file and the texture: the player is
   /// empty, as when new.
   void close() { destroy(false); }
   /// Uploads the newest whole frame the decoder has handed over (nothing when there is none).
   void refreshTexture();
   /// Seconds of the video played: the sound heard so far, or real time without sound.
   F32 getPlaybackTime();

   bool isLoaded() const { return mLoaded; }
   bool isPlaying() const { return mPlaying.load(); }
   bool hasAudio() const { return mHasAudio; }
   TextureHandle* getTexture() const { return mTextureHandle; }
   /// The bitmap the texture shows (the newest frame refreshTexture took); null when empty.
   GBitmap* getBitmap() const;

   /// Frames handed over by the decode thread since the video was loaded.
   U32 getDecodedFrameCount() const { return mFramesShown.load(); }

   /// The decoder's library is loaded when the first video opens (a game that plays none never
   /// loads it); when it or one of its functions is missing, every video is refused with a console
   /// error. This names the file to load instead (null: the usual libtheora) and forgets the
   /// earlier attempt, so tests can open videos against a library that lacks the decoder. Only
   /// while no video is open.
   static void setDecoderLibrary(const char* fileName);

private:
   static void decodeThreadEntry(void* player);

   bool parseHeaders();
   S32 readData();
   void queuePage();
   bool nextPage();
   bool createTexture();
   void releaseTexture();
   bool createAudioSource(const AudioDescription::Description* description);
   bool startDecodeThread();
   void decodeLoop();
   bool readyAudio();
   bool readyVideo(F64 lastShown, F64& frameTime);
   void convertFrame();
   void publishFrame();
   void destroy(bool keepTexture);
   void clear();
   void stopAudio();

   Thread* mThread = nullptr;

   /// The Ogg, Theora and Vorbis decoder states, kept out of this header so that its includers
   /// (every video control) do not compile the codecs' headers.
   struct Codec;
   std::unique_ptr<Codec> mCodec;
   S32 mTheoraHeaders = 0;
   S32 mVorbisHeaders = 0;
   bool mTheoraStreamOpen = false;
   bool mVorbisStreamOpen = false;
   bool mTheoraDecoderOpen = false;
   bool mVorbisSynthesisOpen = false;

   Stream* mStream = nullptr;

   bool mLoaded = false;
   std::atomic<bool> mPlaying{false};
   bool mHasAudio = false;
   /// Read by the main thread's clock while the decode thread ends the sound.
   std::atomic<U32> mAudioHandle{0};
   /// Guarded by the clock's mutex.
   F64 mAudioTime = 0.0;
   std::atomic<U32> mStartTick{0};
   PlaybackClock mPlaybackClock;

   TextureHandle* mTextureHandle = nullptr;
   /// The bitmap the texture shows until no texture manager exists (then the player keeps it).
   GBitmap* mShownFrame = nullptr;
   /// Written only by the decode thread.
   GBitmap* mBackFrame = nullptr;
   /// The newest whole frame, handed over under the clock's mutex.
   GBitmap* mReadyFrame = nullptr;
   bool mFrameReady = false;
   std::atomic<U32> mFramesShown{0};
};

/*
 * Plays the Theora video and Vorbis sound of an Ogg stream into a bitmap and, where there is one,
 * a texture. setFile opens the stream and setStream parses its headers, opens the decoders, the
 * sound and the bitmaps, and can start the decode thread. That thread fills sound buffers, decodes
 * frames, waits for each frame's time and publishes it; refreshTexture then brings the newest one
 * to the texture. The playback clock's mutex guards the exchange of frames. destroy takes
 * everything down again, guided by flags that are set as each part opens.
 */
#include "video/theoraPlayer.h"

#include "audio/audio.h"
#include "audio/audioLock.h"
#include "audio/audioStreamSource.h"
#include "audio/openALBinding.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "video/theoraPlayerYuv.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "host/sharedLibraryFunctions.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"
#include "platform/profiler.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// libtheora is loaded by name when the first video opens: Debian's library pulls in cairo, pixman,
// fontconfig and X (twenty-odd libraries), which would cost every start the loader's time, and most
// games never play a video. The calls go through this table; its header still gives the types.
#define ZEMORA_THEORA_FUNCTIONS(X) \
   X(theora_clear) \
   X(theora_comment_clear) \
   X(theora_comment_init) \
   X(theora_decode_YUVout) \
   X(theora_decode_header) \
   X(theora_decode_init) \
   X(theora_decode_packetin) \
   X(theora_granule_time) \
   X(theora_info_clear) \
   X(theora_info_init)

namespace
{
   struct TheoraFunctions
   {
      // Both lines expand the one list above, so a name added there is declared and looked up
      // together.
      ZEMORA_THEORA_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_THEORA_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };

   /// The library's run-time name: the one its development package links against.
   const char* const kTheoraLibrary = "libtheora.so.0";

   /// Filled by loadTheora; the decoder is reached only once it succeeded, and the table does not
   /// change while a video is open. Loading happens on the thread that opens videos (the main one).
   TheoraFunctions gTheora;
   std::string gTheoraLibraryName = kTheoraLibrary;
   Host::SharedLibrary* gTheoraLibrary = nullptr;
   bool gTheoraTried = false;
   std::string gTheoraLoadError;

   /// Loads the library and finds every function above; tried once, false from then on when the
   /// library or any function is missing (gTheoraLoadError then says which).
   bool loadTheora()
   {
      // A failed attempt is remembered too, so later videos fail at once with the same
      // gTheoraLoadError until setDecoderLibrary resets the state.
      if (gTheoraTried)
         return gTheoraLibrary != nullptr;
      gTheoraTried = true;
      Host::SharedLibrary* library = Host::openSharedLibrary(gTheoraLibraryName.c_str());
      if (!library)
      {
         gTheoraLoadError = gTheoraLibraryName + " could not be loaded";
         return false;
      }
      // The functions are collected in a local table and copied to gTheora only when none is
      // missing, so the shared table is never left half filled.
      TheoraFunctions found;
      Host::LibraryFunctionFinder finder(library);
      found.findAll(finder);
      if (const char* missing = finder.missing())
      {
         gTheoraLoadError = gTheoraLibraryName + " has no " + missing;
         Host::closeSharedLibrary(library);
         return false;
      }
      gTheora = found;
      gTheoraLibrary = library;
      return true;
   }

   /// The sound track's description when the owner gives none: a 2D stream on channel 1.
   const AudioDescription::Description* defaultSoundTrackDescription()
   {
      // The description is static so that the returned pointer stays valid after the call; each
      // call sets it up afresh.
      static AudioDescription::Description description;
      description = AudioDescription::Description();
      description.mVolume = 1.0f;
      description.mIsLooping = false;
      description.mIsStreaming = true;
      description.mIs3D = false;
      description.mReferenceDistance = 1.0f;
      description.mMaxDistance = 100.0f;
      description.mConeInsideAngle = 360;
      description.mConeOutsideAngle = 360;
      description.mConeOutsideVolume = 1.0f;
      description.mConeVector = Point3F(0.0f, 0.0f, 1.0f);
      description.mEnvironmentLevel = 0.0f;
      description.mLoopCount = -1;
      description.mMinLoopGap = 0;
      description.mMaxLoopGap = 0;
      description.mType = 1;
      return &description;
   }

   // The decode thread's profiler sites exist from start-up (the profiler counts them only on
   // the main thread, so a site first reached by the decode thread must not register itself then).
   ProfilerRoot gReadyAudioSite("TheoraTexture_readyAudio");
   ProfilerRoot gReadyVideoSite("TheoraTexture_readyVideo");

   /// The sound track's stream while its sound exists (the caller holds the sound layer's lock).
   OggMixedStreamSource* mixedStreamOf(U32 handle)
   {
      // The cast gives null when the handle's stream is of another class, so callers have one null
      // test for both a lost and an unsuitable sound.
      return handle ? dynamic_cast<OggMixedStreamSource*>(alxFindStreamSource(handle)) : nullptr;
   }
}

// The library structures of one video. Being a member here does not mean being initialised: the
// mTheoraStreamOpen, mVorbisStreamOpen, mTheoraDecoderOpen and mVorbisSynthesisOpen flags tell
// that for the streams and decoders, and a non-null mStream tells it for the sync, info and
// comment structures.
struct TheoraTexture::Codec
{
   ogg_sync_state mOggSync;
   ogg_page mOggPage;
   ogg_stream_state mTheoraStream;
   ogg_stream_state mVorbisStream;
   theora_info mTheoraInfo;
   theora_comment mTheoraComment;
   theora_state mTheoraState;
   vorbis_info mVorbisInfo;
   vorbis_comment mVorbisComment;
   vorbis_dsp_state mVorbisDsp;
   vorbis_block mVorbisBlock;
};

TheoraTexture::TheoraTexture() : mCodec(std::make_unique<Codec>())
{
   // With every flag down and mStream null, destroy finds no codec structure to clear on a player
   // that never loaded anything.
   clear();
}

TheoraTexture::~TheoraTexture()
{
   destroy(false);
}

void TheoraTexture::clear()
{
   mLoaded = false;
   mPlaying = false;
   mHasAudio = false;
   mAudioHandle = 0;
   mStream = nullptr;
   mThread = nullptr;
   mTheoraHeaders = mVorbisHeaders = 0;
   mTheoraStreamOpen = mVorbisStreamOpen = false;
   mTheoraDecoderOpen = mVorbisSynthesisOpen = false;
   mPlaybackClock.reset();
}

GBitmap* TheoraTexture::getBitmap() const
{
   return mShownFrame;
}

// ---- loading -------------------------------------------------------------------------------------

bool TheoraTexture::setFile(const char* fileName, bool startThread, bool keepTexture,
                            const AudioDescription::Description* description)
{
   stopDecodeThread();
   // The old video goes before the new file is looked up, so a missing file leaves the player
   // unloaded rather than still playing the previous video.
   destroy(keepTexture);
   Stream* stream = fileName && *fileName ? ResourceManager::openStream(fileName) : nullptr;
   mPlaybackClock.reset();
   if (!stream)
   {
      Con::error("TheoraTexture::setFile - Theora file '%s' not found.", fileName ? fileName : "");
      return false;
   }
   return setStream(stream, fileName, startThread, keepTexture, description);
}

// Takes over the stream: it is closed here when the decoder library is missing, and by destroy in
// every later case. Each failure after parsing began goes through destroy, which clears only what
// was opened up to then.
bool TheoraTexture::setStream(Stream* stream, const char* fileName, bool startThread, bool keepTexture,
                              const AudioDescription::Description* description)
{
   stopDecodeThread();
   destroy(keepTexture);
   mPlaybackClock.reset();
   if (!stream)
      return false;
   if (!loadTheora())
   {
      Con::error("TheoraTexture::setFile - Cannot decode Theora video: %s.", gTheoraLoadError.c_str());
      ResourceManager::closeStream(stream);
      return false;
   }
   // From here on destroy clears the sync, info and comment structures, so no exit may come
   // between this line and the five init calls below.
   mStream = stream;

   Con::print("TheoraTexture - Loading file '%s'", fileName ? fileName : "");
   ogg_sync_init(&mCodec->mOggSync);
   gTheora.theora_comment_init(&mCodec->mTheoraComment);
   gTheora.theora_info_init(&mCodec->mTheoraInfo);
   vorbis_comment_init(&mCodec->mVorbisComment);
   vorbis_info_init(&mCodec->mVorbisInfo);

   if (!parseHeaders())
   {
      Con::error("TheoraTexture::setFile - Failed to parse Ogg headers");
      destroy(true);
      return false;
   }

   // The decoder allocates frames of the coded size: refuse sizes no image could have before
   // it does, so a lying header cannot ask for a wrapped or enormous allocation.
   const U32 width = std::max(mCodec->mTheoraInfo.width, mCodec->mTheoraInfo.frame_width);
   const U32 height = std::max(mCodec->mTheoraInfo.height, mCodec->mTheoraInfo.frame_height);
   if (!GBitmap::checkFileImageSize(width, height, 3, "Theora video"))
   {
      Con::error("TheoraTexture::setFile - Video size %ux%u is too large.", width, height);
      destroy(true);
      return false;
   }
   if (gTheora.theora_decode_init(&mCodec->mTheoraState, &mCodec->mTheoraInfo) != 0)
   {
      Con::error("TheoraTexture::setFile - Failed to parse Ogg headers");
      destroy(true);
      return false;
   }
   // Set only after theora_decode_init succeeded, since destroy calls theora_clear on the strength
   // of this flag.
   mTheoraDecoderOpen = true;
   // The frame rate is a fraction: 30000/1001 prints as 29.97. A zero denominator prints 0.00
   // instead of dividing.
   Con::print("   Ogg logical stream %x is Theora %dx%d %.02f fps video", U32(mCodec->mTheoraStream.serialno),
              S32(mCodec->mTheoraInfo.width), S32(mCodec->mTheoraInfo.height),
              mCodec->mTheoraInfo.fps_denominator ? F64(mCodec->mTheoraInfo.fps_numerator) / F64(mCodec->mTheoraInfo.fps_denominator) : 0.0);
   Con::print("      - Frame content is %dx%d with offset (%d,%d).", S32(mCodec->mTheoraInfo.frame_width),
              S32(mCodec->mTheoraInfo.frame_height), S32(mCodec->mTheoraInfo.offset_x), S32(mCodec->mTheoraInfo.offset_y));

   if (mHasAudio)
   {
      vorbis_synthesis_init(&mCodec->mVorbisDsp, &mCodec->mVorbisInfo);
      vorbis_block_init(&mCodec->mVorbisDsp, &mCodec->mVorbisBlock);
      mVorbisSynthesisOpen = true;
      Con::print("   Ogg logical stream %x is Vorbis %d channel %d Hz audio.", U32(mCodec->mVorbisStream.serialno),
                 mCodec->mVorbisInfo.channels, S32(mCodec->mVorbisInfo.rate));
      // The sound layer plays mono and stereo buffers only: a wider track would play as noise
      // with a clock that runs at the wrong speed, so the video goes silent instead.
      if (mCodec->mVorbisInfo.channels < 1 || mCodec->mVorbisInfo.channels > 2)
      {
         Con::warn("TheoraTexture::setFile - A %d channel sound track cannot be played; the video plays silently.",
                   mCodec->mVorbisInfo.channels);
         mHasAudio = false;
      }
      else
         mHasAudio = createAudioSource(description);
      // Undoes the Vorbis half in reverse order of its opening, the block before the synthesis
      // state it was made from. With both flags down, queuePage stops collecting sound pages and
      // destroy does not clear these structures a second time.
      if (!mHasAudio)
      {
         vorbis_block_clear(&mCodec->mVorbisBlock);
         vorbis_dsp_clear(&mCodec->mVorbisDsp);
         mVorbisSynthesisOpen = false;
         ogg_stream_clear(&mCodec->mVorbisStream);
         mVorbisStreamOpen = false;
      }
   }
   // The headers may have filled the info and comment structures even though no sound will play.
   // They are emptied and initialised again because destroy clears them whenever a stream was
   // taken.
   if (!mHasAudio)
   {
      vorbis_comment_clear(&mCodec->mVorbisComment);
      vorbis_info_clear(&mCodec->mVorbisInfo);
      vorbis_comment_init(&mCodec->mVorbisComment);
      vorbis_info_init(&mCodec->mVorbisInfo);
   }

   if (!createTexture())
   {
      destroy(false);
      return false;
   }
   mLoaded = true;
   // The counter is reset before the thread starts, because the thread increments it in
   // publishFrame.
   mFramesShown = 0;
   if (startThread)
      startDecodeThread();
   return true;
}

// Moves one chunk from the file into the Ogg sync buffer and answers the number of bytes gained.
// Zero means that nothing more can be read, which the callers take as the end of the file.
S32 TheoraTexture::readData()
{
   if (!mStream)
      return 0;
   char* buffer = ogg_sync_buffer(&mCodec->mOggSync, ReadChunk);
   if (!buffer)
      return 0;
   // The count comes from how far the stream position moved, so a short read near the end reports
   // just its real bytes: from 10000 to 10300 gives 300. The limit to ReadChunk keeps
   // ogg_sync_wrote within the buffer that was asked for.
   const U32 before = mStream->getPosition();
   mStream->read(ReadChunk, buffer);
   const U32 after = mStream->getPosition();
   const S32 count = after > before ? S32(std::min<U32>(after - before, ReadChunk)) : 0;
   ogg_sync_wrote(&mCodec->mOggSync, count);
   return count;
}

// The page is offered to both streams without looking at its serial number, since
// ogg_stream_pagein refuses a page that belongs to another stream. Pages of ignored streams are
// dropped that way.
void TheoraTexture::queuePage()
{
   if (mTheoraStreamOpen)
      ogg_stream_pagein(&mCodec->mTheoraStream, &mCodec->mOggPage);
   if (mHasAudio && mVorbisStreamOpen)
      ogg_stream_pagein(&mCodec->mVorbisStream, &mCodec->mOggPage);
}

// Advances the file by one page for whichever decoder ran dry. The page may belong to the other
// stream, where it stays queued, so callers loop until their own stream yields a packet. False
// means the file has ended.
bool TheoraTexture::nextPage()
{
   for (;;)
   {
      const int result = ogg_sync_pageout(&mCodec->mOggSync, &mCodec->mOggPage);
      if (result > 0)
         break;
      // A negative result skipped damaged bytes: the next call looks for the next page.
      if (result == 0 && readData() == 0)
         return false;
   }
   queuePage();
   return true;
}

// Works in two steps: first it finds the streams by trying the first packet of each, then it reads
// on until each played codec has its three header packets. The structures filled here are what the
// decoders are opened with.
bool TheoraTexture::parseHeaders()
{
   mHasAudio = false;
   mTheoraHeaders = mVorbisHeaders = 0;
   mStream->setPosition(0);
   if (readData() == 0)
   {
      Con::error("TheoraTexture::parseHeaders - No theora stream headers found.");
      return false;
   }

   // Beginning-of-stream pages name the logical streams; the first Theora and the first Vorbis
   // stream are played, any other is ignored.
   bool bosPhase = true;
   while (bosPhase)
   {
      const int result = ogg_sync_pageout(&mCodec->mOggSync, &mCodec->mOggPage);
      if (result < 0)
         continue;
      if (result == 0)
      {
         if (readData() == 0)
            break;
         continue;
      }
      // The first page that does not begin a stream ends the search. It already carries data of
      // some stream, so it is queued rather than lost.
      if (!ogg_page_bos(&mCodec->mOggPage))
      {
         queuePage();
         break;
      }
      // A temporary stream takes the page apart, because its codec is known only once a header
      // decoder accepts the packet. Refusal here just means another codec; in the later header
      // packets it is an error.
      ogg_stream_state probe;
      ogg_stream_init(&probe, ogg_page_serialno(&mCodec->mOggPage));
      ogg_stream_pagein(&probe, &mCodec->mOggPage);
      ogg_packet packet;
      const bool havePacket = ogg_stream_packetout(&probe, &packet) > 0;
      if (havePacket && mTheoraHeaders == 0 && gTheora.theora_decode_header(&mCodec->mTheoraInfo, &mCodec->mTheoraComment, &packet) >= 0)
      {
         // The copy takes over the memory that the probe points to, so the probe is cleared only
         // in the branch where no stream adopted it.
         std::memcpy(&mCodec->mTheoraStream, &probe, sizeof(probe));
         mTheoraStreamOpen = true;
         mTheoraHeaders = 1;
      }
      else if (havePacket && mVorbisHeaders == 0 &&
               vorbis_synthesis_headerin(&mCodec->mVorbisInfo, &mCodec->mVorbisComment, &packet) >= 0)
      {
         std::memcpy(&mCodec->mVorbisStream, &probe, sizeof(probe));
         mVorbisStreamOpen = true;
         mHasAudio = true;
         mVorbisHeaders = 1;
      }
      else
         ogg_stream_clear(&probe);
      if (mTheoraHeaders && mVorbisHeaders)
         break;
   }

   if (!mTheoraHeaders)
   {
      Con::error("TheoraTexture::parseHeaders - No theora stream headers found.");
      return false;
   }

   // Each round drains the packets already queued and only then fetches another page. The counts
   // start at 1 for a stream found above, as its first header was decoded there.
   for (;;)
   {
      ogg_packet packet;
      while (mTheoraHeaders < 3)
      {
         const int result = ogg_stream_packetout(&mCodec->mTheoraStream, &packet);
         if (result == 0)
            break;
         if (result < 0)
         {
            Con::error("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; corrupt stream? (nothing read?)");
            return false;
         }
         if (gTheora.theora_decode_header(&mCodec->mTheoraInfo, &mCodec->mTheoraComment, &packet) != 0)
         {
            Con::error("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; corrupt stream?  (failed to decode)");
            return false;
         }
         mTheoraHeaders++;
      }
      // A video without sound is ready after its Theora headers alone.
      if (mTheoraHeaders >= 3 && (!mHasAudio || mVorbisHeaders >= 3))
         return true;
      while (mHasAudio && mVorbisHeaders >= 1 && mVorbisHeaders <= 2)
      {
         const int result = ogg_stream_packetout(&mCodec->mVorbisStream, &packet);
         if (result == 0)
            break;
         if (result < 0)
         {
            Con::error("Error parsing vorbis stream headers; corrupt stream? (nothing read?)");
            return false;
         }
         if (vorbis_synthesis_headerin(&mCodec->mVorbisInfo, &mCodec->mVorbisComment, &packet) != 0)
         {
            Con::error("Error parsing Vorbis stream headers; corrupt stream? (bad synthesis_headerin)");
            return false;
         }
         mVorbisHeaders++;
      }
      // A negative result means that damaged bytes were skipped; the loop then simply tries again.
      const int result = ogg_sync_pageout(&mCodec->mOggSync, &mCodec->mOggPage);
      if (result > 0)
         queuePage();
      else if (result == 0 && readData() == 0)
      {
         Con::error("TheoraTexture::parseHeaders - End of file while searching for codec headers.");
         return false;
      }
   }
}

// ---- texture and frames ------------------------------------------------------------------------

bool TheoraTexture::createTexture()
{
   TheoraYuv::buildTables();
   const U32 width = std::max(mCodec->mTheoraInfo.width, mCodec->mTheoraInfo.frame_width);
   const U32 height = std::max(mCodec->mTheoraInfo.height, mCodec->mTheoraInfo.frame_height);
   // A kept texture serves the next video only when it has that video's size.
   if (mShownFrame && (mShownFrame->getWidth() != width || mShownFrame->getHeight() != height))
      releaseTexture();
   // A kept set of the right size is reused as it is, so the old picture stays until the first new
   // frame arrives.
   if (mShownFrame)
      return true;

   mShownFrame = new GBitmap(width, height, false, RGB);
   mBackFrame = new GBitmap(width, height, false, RGB);
   mReadyFrame = new GBitmap(width, height, false, RGB);
   // New bitmaps are zeroed, so black shows until a frame has been decoded.
   for (GBitmap* frame : {mShownFrame, mBackFrame, mReadyFrame})
      std::memset(frame->getBits(), 0, frame->getByteSize());
   mFrameReady = false;
   if (TextureManager::isCreated())
   {
      mTextureHandle = new TextureHandle(nullptr, mShownFrame, true);
      if (mTextureHandle->isNull())
      {
         delete mTextureHandle;
         mTextureHandle = nullptr;
      }
   }
   return true;
}

// Frees the bitmaps and the texture without freeing the shown bitmap twice: where the texture owns
// it, the pointer is set to null first, and the delete below then does nothing.
void TheoraTexture::releaseTexture()
{
   if (mTextureHandle)
   {
      // The texture owns the bitmap it shows; once the manager is gone it freed it already.
      const bool textureOwnsFrame = TextureManager::isCreated() && mTextureHandle->getObject() &&
                                    mTextureHandle->getObject()->bitmap == mShownFrame;
      if (!TextureManager::isCreated() || textureOwnsFrame)
         mShownFrame = nullptr;
      delete mTextureHandle;
      mTextureHandle = nullptr;
   }
   delete mShownFrame;
   delete mBackFrame;
   delete mReadyFrame;
   mShownFrame = mBackFrame = mReadyFrame = nullptr;
   mFrameReady = false;
}

// Converts the decoder's current picture into the back bitmap, which needs no lock because only
// the decoding side writes there. If the decoder has no picture to give, nothing is published and
// the previous frame stays.
void TheoraTexture::convertFrame()
{
   yuv_buffer yuv;
   if (!mBackFrame || gTheora.theora_decode_YUVout(&mCodec->mTheoraState, &yuv) != 0)
      return;
   TheoraYuv::Planes planes;
   planes.yWidth = yuv.y_width;
   planes.yHeight = yuv.y_height;
   planes.yStride = yuv.y_stride;
   planes.uvWidth = yuv.uv_width;
   planes.uvHeight = yuv.uv_height;
   planes.uvStride = yuv.uv_stride;
   planes.y = yuv.y;
   planes.u = yuv.u;
   planes.v = yuv.v;
   // The offsets locate the visible picture within the larger coded planes.
   TheoraYuv::convert(planes, mCodec->mTheoraInfo.offset_x, mCodec->mTheoraInfo.offset_y, *mBackFrame);
   publishFrame();
}

void TheoraTexture::publishFrame()
{
   MutexHandle lock(mPlaybackClock.getMutex());
   // If the previous ready frame was not fetched yet, it becomes the back bitmap and is
   // overwritten next: the newest frame wins and the decoder never waits for the display.
   // mFramesShown counts such replaced frames too.
   std::swap(mBackFrame, mReadyFrame);
   mFrameReady = true;
   mFramesShown++;
}

// Fetches the newest published frame, if there is one. Only the pointer swap is done under the
// mutex, so the texture upload does not hold up the decode thread.
void TheoraTexture::refreshTexture()
{
   {
      MutexHandle lock(mPlaybackClock.getMutex());
      if (!mFrameReady)
         return;
      std::swap(mReadyFrame, mShownFrame);
      mFrameReady = false;
   }
   if (mTextureHandle && TextureManager::isCreated())
   {
      TextureObject* object = mTextureHandle->getObject();
      // The texture must follow the swap: its former bitmap is now the ready one, which the
      // decoder will soon write to, and releaseTexture compares this pointer to learn who owns the
      // shown frame.
      object->bitmap = mShownFrame;
      TextureManager::refreshTexture(object);
   }
}

// ---- sound track ---------------------------------------------------------------------------------

bool TheoraTexture::createAudioSource(const AudioDescription::Description* description)
{
   mPlaybackClock.reset();
   if (!description)
      description = defaultSoundTrackDescription();
   // Without a sound device (none on the machine, or the game never opened one) the video plays
   // silently, as every sound does then; that is no fault worth an error on every video.
   if (Audio::getSourceCount() == 0)
   {
      Con::print("   No sound device: the video plays without its sound track.");
      return false;
   }
   const U32 handle = alxCreateSourceCore(description, "oggMixedStream", nullptr, nullptr);
   if (!handle)
   {
      Con::error("Could not alxCreateSource for oggMixedStream.\n");
      return false;
   }
   // The handle is stored only after the lookup proved that it names a mixed stream; otherwise the
   // sound is stopped at once and the video goes on without it.
   AudioLock lock;
   if (!mixedStreamOf(handle))
   {
      alxStopHandle(handle);
      Con::error("Could not find oggMixedStreamSource ptr.");
      return false;
   }
   mAudioHandle = handle;
   return true;
}

// The handle is zeroed after the stop, so a second call, as from destroy after decodeLoop ended,
// returns early.
void TheoraTexture::stopAudio()
{
   if (!mAudioHandle)
      return;
   alxStopHandle(mAudioHandle);
   mAudioHandle = 0;
   mPlaybackClock.reset();
}

// Fills every free buffer of the sound with decoded samples and queues it. True means no buffer is
// free at the moment, or the sound no longer exists; false means the file ended before more
// samples could be decoded.
bool TheoraTexture::readyAudio()
{
   for (;;)
   {
      ProfilerSites::ScopedBlock profile(&gReadyAudioSite);
      ALuint buffer = 0;
      {
         // The sound lock is held just for the lookup, not during decoding. The sound can vanish
         // in between, so the stream is looked up again before the buffer is queued.
         AudioLock lock;
         if (OggMixedStreamSource* stream = mixedStreamOf(mAudioHandle))
            buffer = stream->getFreeBuffer();
      }
      if (!buffer)
         return true;

      float** pcm = nullptr;
      int frames = 0;
      // Feeds packets to the synthesis until it has samples. The first packets may yield none,
      // packets that fail to decode are passed over, and a new page is read only when the stream
      // has no whole packet left.
      while ((frames = vorbis_synthesis_pcmout(&mCodec->mVorbisDsp, &pcm)) <= 0)
      {
         ogg_packet packet;
         const int result = ogg_stream_packetout(&mCodec->mVorbisStream, &packet);
         if (result > 0)
         {
            if (vorbis_synthesis(&mCodec->mVorbisBlock, &packet) == 0)
               vorbis_synthesis_blockin(&mCodec->mVorbisDsp, &mCodec->mVorbisBlock);
         }
         else if (result == 0 && !nextPage())
            return false;
      }

      const S32 channels = mCodec->mVorbisInfo.channels;
      // The array counts single values, so stereo takes at most half as many frames as mono.
      // Dividing is possible because setStream turns the sound off unless there are one or two
      // channels.
      const S32 taken = std::min<S32>(frames, S32(MaxBufferValues) / channels);
      S16 values[MaxBufferValues];
      S16* out = values;
      for (S32 i = 0; i < taken; i++)
         for (S32 c = 0; c < channels; c++)
         {
            // Maps -1..1 to 16 bits, cutting towards zero: 0.5 gives 16383.5 and so 16383. Decoded
            // samples can go past full scale, and the clamp keeps 1.2 at 32767 instead of letting
            // it wrap to a negative value.
            const F64 scaled = std::trunc(F64(pcm[c][i]) * 32767.0);
            *out++ = S16(std::clamp(scaled, -32768.0, 32767.0));
         }
      // Consumes only the frames copied; the rest stay in the synthesis for the next buffer.
      vorbis_synthesis_read(&mCodec->mVorbisDsp, taken);

      {
         AudioLock lock;
         gOpenAL.alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, values,
                              ALsizei(taken * channels * 2), ALsizei(mCodec->mVorbisInfo.rate));
         // The clock learns the buffer's length before the buffer is queued, so it knows the
         // buffer by the time it plays. For example, 4410 frames at 44100 Hz last 0.1 seconds.
         mPlaybackClock.postBuffer(buffer, F64(taken) / F64(mCodec->mVorbisInfo.rate));
         if (OggMixedStreamSource* stream = mixedStreamOf(mAudioHandle))
            stream->queueBuffer(buffer);
      }
   }
}

// Gives the seconds played, the time that frames are compared with. With sound it follows the
// buffers played, so the picture keeps to the sound; without sound it is the real time since
// decodeLoop began.
F32 TheoraTexture::getPlaybackTime()
{
   // The unsigned difference stays right when the millisecond counter wraps: a start 100 ms before
   // the wrap and a reading 50 ms after it give 150 ms.
   if (!mHasAudio)
      return F32(U32(Platform::getRealMilliseconds() - mStartTick) * 0.001);
   ALint buffer = -1;
   bool haveSource = false;
   {
      AudioLock lock;
      if (OggMixedStreamSource* stream = mixedStreamOf(mAudioHandle))
      {
         buffer = ALint(stream->getPlayingBuffer());
         haveSource = true;
      }
   }
   MutexHandle lock(mPlaybackClock.getMutex());
   // The clock's advance is added to a running total, so calling this moves the time on. When the
   // sound is gone, the total stands still at its last value.
   if (haveSource)
      mAudioTime += mPlaybackClock.advancetime(U32(buffer));
   return F32(mAudioTime);
}

// ---- the decode thread ---------------------------------------------------------------------------

bool TheoraTexture::startDecodeThread()
{
   // A second call starts no second thread. The thread object stays after the loop has ended by
   // itself, until stopDecodeThread deletes it.
   if (mLoaded && !mThread)
   {
      // Set here rather than by the loop, so the owner sees the video playing from now on.
      mPlaying = true;
      mThread = new Thread(&TheoraTexture::decodeThreadEntry, this, true);
   }
   return mThread != nullptr;
}

void TheoraTexture::decodeThreadEntry(void* player)
{
   static_cast<TheoraTexture*>(player)->decodeLoop();
}

bool TheoraTexture::stopDecodeThread()
{
   // Lowering the flag is what makes decodeLoop leave its loops, so it comes before the thread
   // object is deleted.
   mPlaying = false;
   if (!mThread)
      return false;
   delete mThread;
   mThread = nullptr;
   return true;
}

// Decodes up to the next frame worth showing and gives its time. False means the file has no more
// video.
bool TheoraTexture::readyVideo(F64 lastShown, F64& frameTime)
{
   for (;;)
   {
      ProfilerSites::ScopedBlock profile(&gReadyVideoSite);
      ogg_packet packet;
      const int result = ogg_stream_packetout(&mCodec->mTheoraStream, &packet);
      if (result > 0)
      {
         // Late frames are still decoded, as the following ones are built on them; what dropping
         // saves is the conversion and the wait.
         if (gTheora.theora_decode_packetin(&mCodec->mTheoraState, &packet) != 0)
            continue;
         frameTime = gTheora.theora_granule_time(&mCodec->mTheoraState, mCodec->mTheoraState.granulepos);
         const F64 now = getPlaybackTime();
         if (frameTime - now >= 0.0)
            return true;
         // Falling behind drops frames, but never shows nothing for more than a second.
         if (now - lastShown >= 1.0)
            return true;
      }
      else if (result == 0 && !nextPage())
         return false;
   }
}

// Each round tops up the sound, finds the next frame, waits for its time and publishes it. Sound
// and video end separately, and the loop goes on until both have ended or mPlaying is lowered.
void TheoraTexture::decodeLoop()
{
   bool audioActive = mHasAudio;
   bool videoActive = true;
   F64 frameTime = 0.0;
   F64 lastShown = 0.0;
   {
      // The clock values are set before the first readyVideo call, which already compares frame
      // times with them.
      MutexHandle lock(mPlaybackClock.getMutex());
      mAudioTime = 0.0;
   }
   mStartTick = Platform::getRealMilliseconds();
   bool soundStarted = false;

   while (mPlaying)
   {
      if (audioActive)
         audioActive = readyAudio();
      const bool hadVideo = videoActive;
      if (videoActive)
         videoActive = readyVideo(lastShown, frameTime);
      if (!audioActive && !videoActive)
         break;
      // The sound starts only after the first round has filled its buffers and looked for the
      // first frame, so it has data to play from the beginning.
      if (mHasAudio && !soundStarted)
      {
         alxPlayHandle(mAudioHandle);
         soundStarted = true;
      }
      if (!videoActive)
      {
         // Only the sound is left: the last frame stays, and the loop keeps the buffers full
         // without spinning.
         if (!hadVideo)
            Platform::sleep(WaitStepMs);
         continue;
      }
      // The number of steps is limited because the clock can stand still, for instance when the
      // sound is gone; the frame is then shown after MaxWaitSteps sleeps. Testing mPlaying here
      // lets a stop request end the wait early.
      for (U32 step = 0; step < MaxWaitSteps && mPlaying && frameTime - getPlaybackTime() >= 0.0; step++)
         Platform::sleep(WaitStepMs);
      convertFrame();
      lastShown = getPlaybackTime();
   }

   if (mHasAudio)
      stopAudio();
   mAudioHandle = 0;
   // Tells the owner that playback is over when the file ended without a stop request.
   mPlaying = false;
}

// ---- teardown ------------------------------------------------------------------------------------

void TheoraTexture::destroy(bool keepTexture)
{
   stopDecodeThread();
   stopAudio();
   if (mVorbisSynthesisOpen)
   {
      vorbis_block_clear(&mCodec->mVorbisBlock);
      vorbis_dsp_clear(&mCodec->mVorbisDsp);
      mVorbisSynthesisOpen = false;
   }
   if (mVorbisStreamOpen)
   {
      ogg_stream_clear(&mCodec->mVorbisStream);
      mVorbisStreamOpen = false;
   }
   mHasAudio = false;
   if (mTheoraDecoderOpen)
   {
      gTheora.theora_clear(&mCodec->mTheoraState);
      mTheoraDecoderOpen = false;
   }
   if (mTheoraStreamOpen)
   {
      ogg_stream_clear(&mCodec->mTheoraStream);
      mTheoraStreamOpen = false;
   }
   if (mStream)
   {
      // The headers' structures exist from the moment a stream was taken.
      vorbis_comment_clear(&mCodec->mVorbisComment);
      vorbis_info_clear(&mCodec->mVorbisInfo);
      gTheora.theora_comment_clear(&mCodec->mTheoraComment);
      gTheora.theora_info_clear(&mCodec->mTheoraInfo);
      ogg_sync_clear(&mCodec->mOggSync);
      ResourceManager::closeStream(mStream);
      mStream = nullptr;
   }
   mPlaybackClock.reset();
   mLoaded = false;
   if (!keepTexture)
      releaseTexture();
}

// Chooses the library for the next loadTheora call; null or an empty name brings back the default.
// No video may be open at this point, because its decoder is still called and cleared through the
// table emptied here.
void TheoraTexture::setDecoderLibrary(const char* fileName)
{
   if (gTheoraLibrary)
      Host::closeSharedLibrary(gTheoraLibrary);
   gTheoraLibrary = nullptr;
   gTheora = TheoraFunctions();
   gTheoraTried = false;
   gTheoraLoadError.clear();
   gTheoraLibraryName = fileName && *fileName ? fileName : kTheoraLibrary;
}

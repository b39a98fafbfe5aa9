/*
 * Shares a limited set of OpenAL sources among more sounds than they can play at once. Creating a
 * sound gives it a handle and, when one is free or a quieter sound can be culled, a slot;
 * alxPlayHandle then starts it. Loops and streams that lose their slot wait in lists, and the
 * regular alxUpdate brings them back by loudness once room appears. Bits inside the handle tell
 * looping, streaming and not-yet-playing sounds apart, and the copies held by slot, looping entry
 * and stream have to change together. OpenALInit comes first: without a context, creation returns
 * 0.
 */
#include "audio/audio.h"

#include "audio/audioBuffer.h"
#include "audio/audioLock.h"
#include "audio/audioStreamSource.h"
#include "audio/openALBinding.h"
#include "console/console.h"
#include "host/clock.h"
#include "platform/platformMutex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
   using Description = AudioDescription::Description;

   // One OpenAL source and the sound that occupies it. A handle of 0 marks the slot as free; the
   // other fields mean something just while the handle is set.
   struct AudioSourceSlot
   {
      ALuint source = 0;
      U32 handle = 0;
      S32 channel = 0;
      Resource<AudioBuffer> buffer;
      // The score is the loudness as heard, with channel and distance counted in, and decides who
      // is culled; volume is the sound's own linear volume before either.
      F32 score = 0.0f;
      F32 volume = 0.0f;
      AudioSampleEnvironment* environment = nullptr;

      // Frees the slot but keeps the source, which belongs to the slot from openDevice to
      // closeDevice. Nothing is stopped here, so a source that may still be playing has to be
      // stopped first.
      void release()
      {
         environment = nullptr;
         handle = 0;
         buffer.purge();
      }
   };

   /// A looping sound without streaming, kept so that it can restart after losing its slot.
   struct LoopingEntry
   {
      U32 handle = 0;
      Resource<AudioBuffer> buffer;
      Description description;
      AudioSampleEnvironment* environment = nullptr;
      Point3F position = Point3F(0.0f, 0.0f, 0.0f);
      Point3F direction = Point3F(0.0f, 1.0f, 0.0f);
      F32 pitch = 1.0f;
      F32 score = 0.0f;
      // Tick at which the sound lost its slot; the restart delay counts from here.
      U32 cullTime = 0;

      // Entries are reused, so whatever stayed behind here would show up in the next sound:
      // alxCreateSourceCore sets position and direction just when it has a transform and otherwise
      // relies on these defaults.
      void clear()
      {
         handle = 0;
         buffer.purge();
         std::memset(static_cast<void*>(&description), 0, sizeof(description));
         environment = nullptr;
         position = Point3F(0.0f, 0.0f, 0.0f);
         direction = Point3F(0.0f, 1.0f, 0.0f);
         pitch = 1.0f;
         score = 0.0f;
         cullTime = 0;
      }
   };

   // Lists drop an element by moving the last one into its place.
   template <class T>
   bool eraseUnordered(std::vector<T*>& list, T* element)
   {
      for (size_t i = 0; i < list.size(); i++)
         if (list[i] == element)
         {
            // Dropping B from A B C D leaves A D C. Order is lost, so a loop that walks the same
            // list while erasing would skip the element moved in; the callers walk copies or
            // restart from the back.
            list[i] = list.back();
            list.pop_back();
            return true;
         }
      return false;
   }
   template <class T>
   bool contains(const std::vector<T*>& list, const T* element)
   {
      return std::find(list.begin(), list.end(), element) != list.end();
   }

   // The whole state of the sound code, guarded by AudioLock.
   struct SoundLayer
   {
      ALCdevice* device = nullptr;
      ALCcontext* context = nullptr;
      // Number of slots that got a source, at most SlotCount. Slots from this index on have source
      // 0 and are passed over by the loops.
      U32 sourceCount = 0;
      AudioSourceSlot slots[Audio::SlotCount];
      F32 channelVolumes[Audio::ChannelCount];
      U32 handleCounter = 0;
      void* windowHandle = nullptr;

      // loopingList holds the live entries. The culled list (played, waiting for room) and the
      // pending list (not started yet) point into it; the free list owns retired entries until
      // closeDevice.
      std::vector<LoopingEntry*> loopingList, loopingCulledList, loopingPendingList, loopingFreeList;
      // streamList owns the live streams; the other two point into it with the same meaning as for
      // loops. A retired stream is deleted, so there is no free list.
      std::vector<AudioStreamSource*> streamList, streamCulledList, streamPendingList;

      SoundLayer() { std::fill(std::begin(channelVolumes), std::end(channelVolumes), 1.0f); }
   };

   SoundLayer& layer()
   {
      static SoundLayer instance;
      return instance;
   }

   Mutex& layerMutex()
   {
      static Mutex mutex;
      return mutex;
   }

   // Milliseconds cut to 32 bits, which wrap after about 49.7 days. Code that measures time
   // subtracts two ticks as U32, which stays right across the wrap: culled at 4294967290 and asked
   // at 10 gives 16.
   U32 monotonicTicks()
   {
      return U32(Host::monotonicNanoseconds() / 1000000u);
   }
   Audio::TickSource gTickSource = &monotonicTicks;
   U32 now()
   {
      return gTickSource();
   }

   // Each value is the float nearest to the decimal shown: linear volumes 0..1 in 128 steps turned
   // into the gains OpenAL hears as even steps of loudness.
   const F32 gVolumeTable[] = {
      0.0f,   0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.01f,  0.011f, 0.012f, 0.013f, 0.014f, 0.015f, 0.016f,
      0.02f,  0.021f, 0.022f, 0.023f, 0.024f, 0.025f, 0.03f,  0.031f, 0.032f, 0.033f, 0.034f, 0.04f,  0.041f,
      0.042f, 0.043f, 0.044f, 0.05f,  0.051f, 0.052f, 0.053f, 0.054f, 0.06f,  0.061f, 0.062f, 0.063f, 0.064f,
      0.07f,  0.071f, 0.072f, 0.073f, 0.08f,  0.081f, 0.082f, 0.083f, 0.084f, 0.09f,  0.091f, 0.092f, 0.093f,
      0.094f, 0.1f,   0.101f, 0.102f, 0.103f, 0.11f,  0.111f, 0.112f, 0.113f, 0.12f,  0.121f, 0.122f, 0.123f,
      0.124f, 0.13f,  0.131f, 0.132f, 0.14f,  0.141f, 0.142f, 0.143f, 0.15f,  0.151f, 0.152f, 0.16f,  0.161f,
      0.162f, 0.17f,  0.171f, 0.172f, 0.18f,  0.181f, 0.19f,  0.191f, 0.192f, 0.2f,   0.201f, 0.21f,  0.211f,
      0.22f,  0.221f, 0.23f,  0.231f, 0.24f,  0.25f,  0.251f, 0.26f,  0.27f,  0.271f, 0.28f,  0.29f,  0.3f,
      0.301f, 0.31f,  0.32f,  0.33f,  0.34f,  0.35f,  0.36f,  0.37f,  0.38f,  0.39f,  0.4f,   0.41f,  0.43f,
      0.5f,   0.6f,   0.65f,  0.7f,   0.75f,  0.8f,   0.85f,  0.9f,   0.95f,  0.97f,  0.99f,
   };
   // The order matters as well as the length: alxGainToVolume searches this table by halving, so
   // the gains must keep rising from start to end.
   static_assert(sizeof(gVolumeTable) / sizeof(gVolumeTable[0]) == 128, "one gain per 1/128 of volume");


   U32 nextHandle()
   {
      // Counts within SameSoundMask, leaving the bits outside it for state flags. 0 is skipped at
      // the wrap because a handle of 0 means no sound.
      U32& counter = layer().handleCounter;
      counter = (counter + 1) & Audio::SameSoundMask;
      if (counter == 0)
         counter = 1;
      return counter;
   }

   // Compares the numbers and ignores the state bits, so the handle a caller kept since creation
   // still matches after NotPlayingBit has been set or cleared inside.
   bool sameSound(U32 a, U32 b)
   {
      return (a & Audio::SameSoundMask) == (b & Audio::SameSoundMask);
   }

   S32 findFreeSlot()
   {
      // The lowest free index wins; slots without a source are not looked at.
      for (U32 i = 0; i < layer().sourceCount; i++)
         if (layer().slots[i].handle == 0)
            return S32(i);
      return -1;
   }

   LoopingEntry* findLoopingEntry(U32 handle)
   {
      // The bit is tested on the handle passed in, so a one-shot's or stream's handle ends here
      // without a walk through the list.
      if (!(handle & Audio::LoopingBit))
         return nullptr;
      for (LoopingEntry* entry : layer().loopingList)
         if (sameSound(entry->handle, handle))
            return entry;
      return nullptr;
   }

   AudioStreamSource* findStream(U32 handle)
   {
      if (!(handle & Audio::StreamingBit))
         return nullptr;
      for (AudioStreamSource* stream : layer().streamList)
         if (sameSound(stream->mHandle, handle))
            return stream;
      return nullptr;
   }

   // Reuses a retired entry, already cleared, before making a new one. The caller must put it in
   // loopingList, or closeDevice will not find it.
   LoopingEntry* allocLoopingEntry()
   {
      std::vector<LoopingEntry*>& free = layer().loopingFreeList;
      if (free.empty())
         return new LoopingEntry;
      LoopingEntry* entry = free.back();
      free.pop_back();
      return entry;
   }

   /// Drops a looping entry for good: cleared and kept for reuse.
   void retireLoopingEntry(LoopingEntry* entry)
   {
      // Both waiting lists are tried because the entry may be in either or in neither; a pointer
      // left there would make a later restart play a cleared entry.
      eraseUnordered(layer().loopingPendingList, entry);
      eraseUnordered(layer().loopingCulledList, entry);
      entry->clear();
      layer().loopingFreeList.push_back(entry);
      eraseUnordered(layer().loopingList, entry);
   }

   /// Drops a stream for good: freed, deleted and out of every list.
   void retireStream(AudioStreamSource* stream)
   {
      eraseUnordered(layer().streamPendingList, stream);
      eraseUnordered(layer().streamCulledList, stream);
      // The stream gives its buffers back before it is deleted. Afterwards the pointer is dead, so
      // callers must not touch the stream again.
      stream->freeStream();
      eraseUnordered(layer().streamList, stream);
      delete stream;
   }

   Point3F listenerPosition()
   {
      Point3F p(0.0f, 0.0f, 0.0f);
      gOpenAL.alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
      return p;
   }

   /// How much of a sound's volume is left at distance d: 1 inside the reference distance, 0 from
   /// the maximum on, linear between.
   F32 falloff(F32 d, F32 referenceDistance, F32 maxDistance)
   {
      // Testing the maximum first also guards the division: reaching the last line means
      // referenceDistance < d < maxDistance, so the divisor is above 0. With reference 10 and
      // maximum 110, d = 60 gives 50 / 100 = 0.5.
      if (d >= maxDistance)
         return 0.0f;
      if (d <= referenceDistance)
         return 1.0f;
      return (maxDistance - d) / (maxDistance - referenceDistance);
   }

   F32 channelVolume(S32 channel)
   {
      // A channel out of range counts as silent rather than reading outside the array.
      return channel >= 0 && channel < S32(Audio::ChannelCount) ? layer().channelVolumes[channel] : 0.0f;
   }

   // Loads a sound's parameters into a source without starting it. A null transform means a sound
   // without a place: it is tied to the listener, so moving the listener does not change it.
   void setupSource(const Description& d, ALuint source, const MatrixF* transform, Resource<AudioBuffer>& buffer)
   {
      gOpenAL.alSourcei(source, AL_BUFFER, ALint(buffer.isNull() ? 0 : buffer->getALBuffer()));
      gOpenAL.alSourcef(source, AL_GAIN, alxVolumeToGain(channelVolume(d.mType) * d.mVolume));
      gOpenAL.alSourcei(source, AL_LOOPING, d.mIsLooping ? 1 : 0);
      gOpenAL.alSourcef(source, AL_PITCH, 1.0f);
      gOpenAL.alSourcei(source, AL_CONE_INNER_ANGLE, d.mConeInsideAngle);
      gOpenAL.alSourcei(source, AL_CONE_OUTER_ANGLE, d.mConeOutsideAngle);
      gOpenAL.alSourcef(source, AL_CONE_OUTER_GAIN, d.mConeOutsideVolume);
      if (transform)
      {
         const Point3F p = transform->getPosition();
         gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, 0);
         gOpenAL.alSource3f(source, AL_POSITION, p.x, p.y, p.z);
         gOpenAL.alSource3f(source, AL_DIRECTION, d.mConeVector.x, d.mConeVector.y, d.mConeVector.z);
      }
      else
      {
         gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, 1);
         gOpenAL.alSource3f(source, AL_POSITION, 0.0f, 0.0f, 1.0f);
      }
      gOpenAL.alSourcef(source, AL_REFERENCE_DISTANCE, d.mReferenceDistance);
      gOpenAL.alSourcef(source, AL_MAX_DISTANCE, d.mMaxDistance);
   }

   /// False when the stream could not start (no file, a format that cannot play, OpenAL refused
   /// its buffers); the source is set up either way.
   bool setupStreamSource(AudioStreamSource* stream)
   {
      // The stream's source, description and position must be set before this call;
      // alxCreateSourceCore and streamRestarts both do so.
      const bool started = stream->initStream();
      const Description& d = stream->mDescription;
      const ALuint source = stream->mSource;
      gOpenAL.alSourcef(source, AL_GAIN, alxVolumeToGain(channelVolume(d.mType) * d.mVolume));
      gOpenAL.alSourcef(source, AL_PITCH, 1.0f);
      gOpenAL.alSourcei(source, AL_CONE_INNER_ANGLE, d.mConeInsideAngle);
      gOpenAL.alSourcei(source, AL_CONE_OUTER_ANGLE, d.mConeOutsideAngle);
      gOpenAL.alSourcef(source, AL_CONE_OUTER_GAIN, d.mConeOutsideVolume);
      if (d.mIs3D)
      {
         gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, 0);
         gOpenAL.alSource3f(source, AL_POSITION, stream->mPosition.x, stream->mPosition.y, stream->mPosition.z);
         gOpenAL.alSource3f(source, AL_DIRECTION, d.mConeVector.x, d.mConeVector.y, d.mConeVector.z);
      }
      else
      {
         gOpenAL.alSourcei(source, AL_SOURCE_RELATIVE, 1);
         // Stored in the stream too, so that a read of its position without a slot gives what the
         // source was given.
         stream->mPosition = Point3F(0.0f, 0.0f, 1.0f);
         gOpenAL.alSource3f(source, AL_POSITION, 0.0f, 0.0f, 1.0f);
      }
      gOpenAL.alSourcef(source, AL_REFERENCE_DISTANCE, d.mReferenceDistance);
      gOpenAL.alSourcef(source, AL_MAX_DISTANCE, d.mMaxDistance);
      return started;
   }

   void setupLoopingSource(LoopingEntry* entry, ALuint source)
   {
      // setupSource takes just the position from the matrix, so the rotation need not be restored.
      MatrixF transform(true);
      transform.setPosition(entry->position);
      setupSource(entry->description, source, entry->description.mIs3D ? &transform : nullptr, entry->buffer);
   }

   /// Frees the quietest slot scoring below threshold; -1 when none does.
   S32 cullSource(F32 threshold)
   {
      gOpenAL.alGetError();
      SoundLayer& l = layer();
      S32 chosen = -1;
      // The lowest score wins, the lower index on a tie: scores 0.5, 0.2, 0.2 against threshold
      // 0.3 pick slot 1. The comparison is strict, so a sound cannot push out one of equal
      // loudness, and two equals do not keep swapping a slot.
      for (U32 i = 0; i < l.sourceCount; i++)
         if (l.slots[i].handle && l.slots[i].score < threshold && (chosen < 0 || l.slots[i].score < l.slots[chosen].score))
            chosen = S32(i);
      if (chosen < 0)
         return -1;

      AudioSourceSlot& slot = l.slots[chosen];
      // Taken before the handles change below. It decides whether the loser waits for its first
      // alxPlayHandle (pending) or may come back by itself (culled).
      const bool neverPlayed = (slot.handle & Audio::NotPlayingBit) != 0;
      // A one-shot matches neither this search nor the stream's and is simply lost with its slot.
      if (LoopingEntry* entry = findLoopingEntry(slot.handle))
      {
         if (neverPlayed)
            l.loopingPendingList.push_back(entry);
         else
         {
            entry->handle |= Audio::NotPlayingBit;
            entry->cullTime = now();
            l.loopingCulledList.push_back(entry);
         }
      }
      if (AudioStreamSource* stream = findStream(slot.handle))
      {
         // The stream gives its buffers back now, played or not: the source is about to belong
         // to another sound.
         stream->mHandle |= Audio::NotPlayingBit;
         stream->freeStream();
         if (neverPlayed)
            l.streamPendingList.push_back(stream);
         else
         {
            stream->mCullTime = now();
            l.streamCulledList.push_back(stream);
         }
      }
      // Stopped before the caller gives the source to another sound, whose settings would
      // otherwise be applied to the old sound while it is still heard.
      gOpenAL.alSourceStop(slot.source);
      slot.handle = 0;
      slot.buffer.purge();
      return chosen;
   }

   // Recomputes how loud each sound is right now. With slotsOnly just the slots are done, which is
   // all cullSource needs when a new sound asks for room; alxUpdate also rescores the waiting
   // loops and streams.
   void updateScores(bool slotsOnly)
   {
      SoundLayer& l = layer();
      const Point3F listener = listenerPosition();
      for (U32 i = 0; i < l.sourceCount; i++)
      {
         AudioSourceSlot& slot = l.slots[i];
         if (!slot.handle)
         {
            slot.score = 0.0f;
            continue;
         }
         slot.score = channelVolume(slot.channel) * slot.volume;
         // The default of 1 means that a failed query treats the sound as tied to the listener and
         // skips the distance part.
         ALint relative = 1;
         gOpenAL.alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
         if (relative == 0)
         {
            Point3F p(0.0f, 0.0f, 0.0f);
            gOpenAL.alGetSourcefv(slot.source, AL_POSITION, &p.x);
            ALfloat ref = 0.0f, max = 1.0f;
            gOpenAL.alGetSourcef(slot.source, AL_REFERENCE_DISTANCE, &ref);
            gOpenAL.alGetSourcef(slot.source, AL_MAX_DISTANCE, &max);
            const F32 d = (p - listener).len();
            // The same linear fall as falloff(), from the distances held by the source itself, so
            // changes made through alxSourcef count.
            if (d >= max)
               slot.score = 0.0f;
            else if (d > ref)
               slot.score *= (max - d) / (max - ref);
         }
      }
      if (slotsOnly)
         return;

      const U32 time = now();
      // Applies to sounds that are not playing and whose restart delay has passed; others keep
      // their last score. It works from the mirrored description and position, because a sound
      // without a slot has no source to ask.
      auto rescore = [&](U32 handle, U32 cullTime, const Description& d, const Point3F& position, F32& score) {
         if (!(handle & Audio::NotPlayingBit) || time - cullTime < Audio::RestartDelayMs)
            return;
         score = d.mVolume;
         if (d.mIs3D)
            score *= falloff((position - listener).len(), d.mReferenceDistance, d.mMaxDistance);
         score *= channelVolume(d.mType);
      };
      for (LoopingEntry* entry : l.loopingList)
         rescore(entry->handle, entry->cullTime, entry->description, entry->position, entry->score);
      for (AudioStreamSource* stream : l.streamList)
         rescore(stream->mHandle, stream->mCullTime, stream->mDescription, stream->mPosition, stream->mScore);
   }

   /// Sorted candidates of a culled list: score above the floor, culled long enough ago.
   template <class T, class ScoreOf, class CullTimeOf>
   std::vector<T*> restartCandidates(const std::vector<T*>& culled, ScoreOf scoreOf, CullTimeOf cullTimeOf)
   {
      const U32 time = now();
      std::vector<T*> candidates;
      // The result is a separate list, so the restart loops may erase from the culled list, and
      // cullSource may add to it, while they walk the candidates. The delay keeps a sound from
      // flickering in and out when it hovers at the edge of being culled.
      for (T* element : culled)
         if (scoreOf(element) > Audio::RestartScoreFloor && time - cullTimeOf(element) >= Audio::RestartDelayMs)
            candidates.push_back(element);
      // Loudest first; equal scores keep their order from the culled list.
      std::stable_sort(candidates.begin(), candidates.end(), [&](T* a, T* b) { return scoreOf(a) > scoreOf(b); });
      return candidates;
   }

   void loopingUpdate()
   {
      SoundLayer& l = layer();
      if (l.loopingCulledList.empty())
         return;
      const auto candidates = restartCandidates(
         l.loopingCulledList, [](LoopingEntry* e) { return e->score; }, [](LoopingEntry* e) { return e->cullTime; });
      for (LoopingEntry* entry : candidates)
      {
         S32 index = findFreeSlot();
         // Candidates come loudest first, so if this one finds nobody quieter to cull, the ones
         // after it will not either and the loop can end.
         if (index < 0 && (index = cullSource(entry->score)) < 0)
            return;
         // Without its buffer the loop can no longer sound, so it is dropped for good instead of
         // being tried at each update.
         if (entry->buffer.isNull())
         {
            retireLoopingEntry(entry);
            continue;
         }
         eraseUnordered(l.loopingCulledList, entry);
         AudioSourceSlot& slot = l.slots[index];
         // The handle still carries NotPlayingBit here, and alxPlayHandle needs that to start the
         // source. It finds the slot just filled, so it does not call back into loopingUpdate.
         slot.handle = entry->handle;
         slot.buffer = entry->buffer;
         slot.score = entry->score;
         slot.volume = entry->description.mVolume;
         slot.channel = entry->description.mType;
         slot.environment = entry->environment;
         gOpenAL.alGetError();
         setupLoopingSource(entry, slot.source);
         alxPlayHandle(slot.handle);
      }
   }

   void streamRestarts()
   {
      SoundLayer& l = layer();
      if (l.streamCulledList.empty())
         return;
      const auto candidates = restartCandidates(
         l.streamCulledList, [](AudioStreamSource* s) { return s->mScore; }, [](AudioStreamSource* s) { return s->mCullTime; });
      // Goes like loopingUpdate, except that the stream needs its new source before
      // setupStreamSource, since it gave its buffers back when it was culled.
      for (AudioStreamSource* stream : candidates)
      {
         S32 index = findFreeSlot();
         if (index < 0 && (index = cullSource(stream->mScore)) < 0)
            return;
         eraseUnordered(l.streamCulledList, stream);
         AudioSourceSlot& slot = l.slots[index];
         stream->mSource = slot.source;
         setupStreamSource(stream);
         slot.handle = stream->mHandle;
         slot.buffer.purge();
         slot.score = stream->mScore;
         slot.volume = stream->mDescription.mVolume;
         slot.channel = stream->mDescription.mType;
         slot.environment = stream->mEnvironment;
         gOpenAL.alGetError();
         alxPlayHandle(slot.handle);
      }
   }

   void streamingUpdate()
   {
      // Copied: an update never changes the list, but a stream's own calls could.
      const std::vector<AudioStreamSource*> streams = layer().streamList;
      // Streams that are not playing are left out: a culled one has no slot, and its mSource may
      // already serve another sound.
      for (AudioStreamSource* stream : streams)
         if (!(stream->mHandle & Audio::NotPlayingBit))
            stream->updateBuffers();
      streamRestarts();
   }

   // Silences placed sounds beyond their maximum distance, because OpenAL's inverse distance model
   // gets quieter without reaching zero. Inside the maximum it sets the undistanced gain and
   // leaves the fading to OpenAL, which also brings back a sound that was cut.
   void updateDistanceGains()
   {
      SoundLayer& l = layer();
      const Point3F listener = listenerPosition();
      for (U32 i = 0; i < l.sourceCount; i++)
      {
         AudioSourceSlot& slot = l.slots[i];
         if (!slot.handle)
            continue;
         ALint relative = 1;
         gOpenAL.alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
         if (relative != 0)
            continue;
         Point3F p(0.0f, 0.0f, 0.0f);
         gOpenAL.alGetSourcefv(slot.source, AL_POSITION, &p.x);
         ALfloat max = 1.0f;
         gOpenAL.alGetSourcef(slot.source, AL_MAX_DISTANCE, &max);
         // With maximum 100, a sound at 120 gives -20 and gain 0; at 80 it gets channel volume
         // times its own volume.
         const F32 gain = max - (p - listener).len() < 0.0f ? 0.0f : channelVolume(slot.channel) * slot.volume;
         gOpenAL.alSourcef(slot.source, AL_GAIN, alxVolumeToGain(gain));
      }
   }

   // Frees the slots whose source has stopped, so the scoring and restarts later in the same
   // update can use them.
   void reclaimSources()
   {
      SoundLayer& l = layer();
      for (U32 i = 0; i < l.sourceCount; i++)
      {
         AudioSourceSlot& slot = l.slots[i];
         // A stream that was created but not started is silent without being finished, so it keeps
         // its slot.
         if (!slot.handle || (slot.handle & Audio::StreamNotPlayedBit))
            continue;
         ALint state = AL_STOPPED;
         gOpenAL.alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
         if (state == AL_PLAYING)
            continue;
         if (AudioStreamSource* stream = findStream(slot.handle))
         {
            // A stream that ran dry before its end keeps its slot: its update refills and
            // restarts it. A finished one goes with its slot, so it never drives a source that
            // the next sound of the slot uses.
            if (stream->restartsWhenStopped())
               continue;
            retireStream(stream);
         }
         else if (!(slot.handle & Audio::NotPlayingBit))
         {
            LoopingEntry* entry = findLoopingEntry(slot.handle);
            // A loop has no end of its own, so one whose source stopped is moved to the culled
            // list and flagged as not playing, and loopingUpdate can start it again.
            if (entry && !(entry->handle & Audio::NotPlayingBit))
            {
               l.loopingCulledList.push_back(entry);
               entry->handle |= Audio::NotPlayingBit;
            }
         }
         slot.release();
      }
   }

   /// Mirrors a parameter into the handle's looping entry and stream, for restarts and for reads
   /// without a slot.
   template <class Apply>
   void mirror(U32 handle, Apply apply)
   {
      // The handle's bits pick at most the matching kind; a one-shot has neither, so its
      // parameters live in its slot and source alone.
      if (LoopingEntry* entry = findLoopingEntry(handle))
         apply(entry->description, entry->position, entry->direction, entry->pitch);
      if (AudioStreamSource* stream = findStream(handle))
         apply(stream->mDescription, stream->mPosition, stream->mDirection, stream->mPitch);
   }
}

// ---- the lock ------------------------------------------------------------------------------------

AudioLock::AudioLock()
{
   // Functions that hold the lock call others that take it again, as alxPlayProfile does with
   // alxPlayHandle, so the mutex has to let its owner lock it repeatedly.
   layerMutex().lock(true);
}

AudioLock::~AudioLock()
{
   layerMutex().unlock();
}

// ---- start and shutdown --------------------------------------------------------------------------

void Audio::setTickSource(TickSource source)
{
   // Null brings back the real clock. Cull times already recorded are not converted to the new
   // clock.
   gTickSource = source ? source : &monotonicTicks;
}

U32 Audio::getSourceCount()
{
   AudioLock lock;
   return layer().sourceCount;
}

// Index of the slot a sound holds, or -1. The lock taken here ends with the call, so a caller must
// hold its own for as long as it uses the index.
S32 Audio::findSlot(U32 handle)
{
   AudioLock lock;
   if (!handle)
      return -1;
   for (U32 i = 0; i < layer().sourceCount; i++)
      if (layer().slots[i].handle && sameSound(layer().slots[i].handle, handle))
         return S32(i);
   return -1;
}

bool OpenALInit()
{
   AudioLock lock;
   // Closing first makes a second OpenALInit start over instead of leaking the open device and its
   // sources.
   OpenALShutdown();
   if (!OpenAL::load())
      return false;
   return Audio::openDevice();
}

void OpenALShutdown()
{
   AudioLock lock;
   // The device goes before the library: closeDevice still calls through the entry points that
   // unload gives up.
   Audio::closeDevice();
   OpenAL::unload();
}

bool Audio::openDevice()
{
   AudioLock lock;
   SoundLayer& l = layer();
   l.device = gOpenAL.alcOpenDevice(nullptr);
   if (!l.device)
      return false;
   l.context = gOpenAL.alcCreateContext(l.device, nullptr);
   if (!l.context)
      return false;
   gOpenAL.alcMakeContextCurrent(l.context);
   // OpenAL keeps an error until it is read. One left over from earlier would make the loop below
   // throw away a successful alGenSources.
   gOpenAL.alGetError();

   ALuint sources[Audio::SlotCount] = {};
   U32 count = Audio::SlotCount;
   gOpenAL.alGenSources(ALsizei(count), sources);
   // alGenSources makes all the sources asked for or none, so each failure asks for one fewer:
   // where the library grants 14 and 16 are wanted, the third try succeeds. Getting not even one
   // closes the device again.
   while (gOpenAL.alGetError() != AL_NO_ERROR)
   {
      if (--count == 0)
      {
         closeDevice();
         return false;
      }
      gOpenAL.alGenSources(ALsizei(count), sources);
   }
   l.sourceCount = count;
   for (U32 i = 0; i < Audio::SlotCount; i++)
   {
      l.slots[i].source = i < count ? sources[i] : 0;
      l.slots[i].handle = 0;
   }
   std::fill(std::begin(l.channelVolumes), std::end(l.channelVolumes), 1.0f);
   gOpenAL.alGetError();

   gOpenAL.alEnable(AL_DISTANCE_MODEL);
   gOpenAL.alDistanceModel(AL_INVERSE_DISTANCE);
   gOpenAL.alListenerf(AL_GAIN, alxVolumeToGain(1.0f));
   return true;
}

// Tears down in order of use: sounds, sources, buffers, context, device. It may run with nothing
// open, since each OpenAL call made here directly stands behind a test of what there is to
// release.
void Audio::closeDevice()
{
   AudioLock lock;
   SoundLayer& l = layer();
   alxStopAll();
   // alxStopAll has already retired the loops, so their entries normally sit in the free list;
   // anything still listed is deleted here.
   while (!l.loopingList.empty())
   {
      LoopingEntry* entry = l.loopingList.back();
      l.loopingList.pop_back();
      delete entry;
   }
   for (LoopingEntry* entry : l.loopingFreeList)
   {
      delete entry;
   }
   l.loopingFreeList.clear();
   l.loopingCulledList.clear();
   l.loopingPendingList.clear();

   // Filled for all slots, but just the first sourceCount names are handed to OpenAL; the rest are
   // 0.
   ALuint sources[Audio::SlotCount];
   for (U32 i = 0; i < Audio::SlotCount; i++)
   {
      l.slots[i].release();
      sources[i] = l.slots[i].source;
   }
   if (l.sourceCount)
      gOpenAL.alDeleteSources(ALsizei(l.sourceCount), sources);
   l.sourceCount = 0;
   // OpenAL refuses to delete a buffer that a source still uses, so the sources have to be gone by
   // now.
   AudioBuffer::releaseAll();

   if (l.context)
   {
      // A context must not be current when it is destroyed, and has to be gone before its device
      // closes.
      gOpenAL.alcMakeContextCurrent(nullptr);
      gOpenAL.alcDestroyContext(l.context);
      l.context = nullptr;
   }
   if (l.device)
   {
      gOpenAL.alcCloseDevice(l.device);
      l.device = nullptr;
   }
}

// ---- making and playing sounds -------------------------------------------------------------------

U32 alxCreateSourceCore(const Description* description, const char* fileName, const MatrixF* transform,
                        AudioSampleEnvironment* environment)
{
   // Returns 0 when nothing was made. Otherwise the sound exists but stays silent until
   // alxPlayHandle; a loop may get a handle without a slot.
   AudioLock lock;
   SoundLayer& l = layer();
   if (!l.context || !description || !fileName || !*fileName)
      return 0;
   const Description& d = *description;

   // Builds the loudness the sound would have if started now, so it compares directly with the
   // slots' scores: volume 0.8, half way through the falloff, on a channel at 0.5 gives 0.2.
   F32 gain = d.mVolume;
   if (transform && d.mIs3D)
      gain *= falloff((transform->getPosition() - listenerPosition()).len(), d.mReferenceDistance, d.mMaxDistance);
   // A channel outside the 32 (negative ones too) never plays.
   if (d.mType < 0 || d.mType >= S32(Audio::ChannelCount))
      return 0;
   // A plain one-shot too quiet to hear is refused at once, since it has no way of coming back
   // later. A loop can wait for its surroundings to change.
   const bool oneShot = !d.mIsLooping && !d.mIsStreaming;
   if (oneShot && l.channelVolumes[d.mType] == 0.0f)
      return 0;
   gain *= l.channelVolumes[d.mType];
   if (oneShot && gain <= Audio::OneShotGainFloor)
      return 0;

   S32 index = -1;
   if (gain > Audio::OneShotGainFloor)
   {
      index = findFreeSlot();
      if (index < 0)
      {
         // The slots' scores date from the last update; culling by them could drop a sound that
         // has since come closer.
         updateScores(true);
         index = cullSource(gain);
      }
   }

   // Shared by the loop that gets a slot and the one that has to wait, so both can be restarted
   // from the same data.
   auto fillEntry = [&](LoopingEntry* entry, U32 handle, Resource<AudioBuffer>& buffer) {
      entry->handle = handle;
      entry->buffer = buffer;
      entry->description = d;
      entry->score = gain;
      entry->environment = environment;
      if (transform)
      {
         entry->position = transform->getPosition();
         entry->direction = transform->getColumn(1);
      }
   };

   if (index < 0)
   {
      // Just a loop without streaming can live without a slot at this point; a one-shot or stream
      // that found no room is refused.
      if (!d.mIsLooping || d.mIsStreaming)
         return 0;
      // Loaded even though nothing plays yet, so a file that cannot be used is reported now by
      // handle 0 and not found out at a restart.
      Resource<AudioBuffer> buffer = AudioBuffer::find(fileName);
      if (buffer.isNull() || !buffer->getALBuffer())
         return 0;
      LoopingEntry* entry = allocLoopingEntry();
      fillEntry(entry, nextHandle() | Audio::NotPlayingBit | Audio::LoopingBit, buffer);
      l.loopingList.push_back(entry);
      l.loopingPendingList.push_back(entry);
      return entry->handle & Audio::ReturnedHandleMask;
   }

   AudioSourceSlot& slot = l.slots[index];
   gOpenAL.alGetError();
   Resource<AudioBuffer> buffer;
   if (!d.mIsStreaming)
   {
      // Checked before the slot is filled in: on failure its handle is still 0, so it stays free.
      buffer = AudioBuffer::find(fileName);
      if (buffer.isNull() || !buffer->getALBuffer())
         return 0;
   }
   slot.handle = nextHandle() | Audio::NotPlayingBit;
   slot.channel = d.mType;
   slot.buffer = buffer;
   slot.score = gain;
   slot.environment = environment;
   slot.volume = d.mVolume;

   if (d.mIsStreaming)
   {
      // StreamNotPlayedBit keeps reclaimSources away until the first play. Both bits are set
      // before the handle is copied into the stream.
      slot.handle |= Audio::StreamingBit | Audio::StreamNotPlayedBit;
      AudioStreamSource* stream = createAudioStreamSource(fileName);
      if (!stream)
      {
         slot.release();
         return 0;
      }
      stream->mHandle = slot.handle;
      stream->mSource = slot.source;
      stream->mDescription = d;
      stream->mScore = gain;
      stream->mEnvironment = environment;
      if (transform)
      {
         stream->mPosition = transform->getPosition();
         stream->mDirection = transform->getColumn(1);
      }
      // A stream that cannot start would hold a slot and a handle that never sound: the caller
      // is told by handle 0, as for a buffer that does not load.
      if (!setupStreamSource(stream))
      {
         // The stream has not entered streamList yet, so a plain delete is enough.
         delete stream;
         slot.release();
         return 0;
      }
      l.streamList.push_back(stream);
   }
   else
   {
      // A 3D description without a transform has no place and is set up tied to the listener.
      setupSource(d, slot.source, d.mIs3D ? transform : nullptr, buffer);
      if (d.mIsLooping)
      {
         // Set before fillEntry copies the handle. This entry joins no waiting list, because it
         // has a slot.
         slot.handle |= Audio::LoopingBit;
         LoopingEntry* entry = allocLoopingEntry();
         fillEntry(entry, slot.handle, buffer);
         l.loopingList.push_back(entry);
      }
   }
   return slot.handle & Audio::ReturnedHandleMask;
}

U32 alxCreateSource(const AudioDescription* description, const char* fileName, const MatrixF* transform,
                    AudioSampleEnvironment* environment)
{
   return description ? alxCreateSourceCore(description->getDescription(), fileName, transform, environment) : 0;
}

U32 alxCreateSource(const AudioProfile* profile, const MatrixF* transform)
{
   if (!profile)
      return 0;
   return alxCreateSourceCore(profile->getDescription(), profile->mFilename, transform, profile->mSampleEnvironment);
}

// Starts the sound if it holds a slot. A loop or stream without one is queued and gets a first try
// at once. Playing it again while it plays does nothing, and the handle comes back in every case,
// so the result does not tell whether anything is heard.
U32 alxPlayHandle(U32 handle)
{
   AudioLock lock;
   SoundLayer& l = layer();
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      AudioSourceSlot& slot = l.slots[index];
      if (slot.handle & Audio::NotPlayingBit)
      {
         // Cleared in the slot and in the loop or stream alike: cullSource reads the slot's copy,
         // the scoring and the stream update read the other.
         const U32 clear = ~U32(Audio::NotPlayingBit | Audio::StreamNotPlayedBit);
         slot.handle &= clear;
         if (LoopingEntry* entry = findLoopingEntry(handle))
            entry->handle &= clear;
         if (AudioStreamSource* stream = findStream(handle))
            stream->mHandle &= clear;
         gOpenAL.alSourcePlay(slot.source);
      }
      return handle;
   }
   if (LoopingEntry* entry = findLoopingEntry(handle))
   {
      // Leaving the pending list is what marks the sound as wanted: loopingUpdate looks at culled
      // entries alone. If it finds no room now, later updates keep trying.
      if (eraseUnordered(l.loopingPendingList, entry))
         l.loopingCulledList.push_back(entry);
      if (contains(l.loopingCulledList, entry))
         loopingUpdate();
   }
   else if (AudioStreamSource* stream = findStream(handle))
   {
      // A stream culled before it ever played waits for room like a culled one.
      if (eraseUnordered(l.streamPendingList, stream))
         l.streamCulledList.push_back(stream);
      if (contains(l.streamCulledList, stream))
         streamRestarts();
   }
   return handle;
}

U32 alxPlayProfile(const AudioProfile* profile, const MatrixF* transform)
{
   // Held across both calls, so an alxUpdate on another thread cannot come between them and take
   // the source, not yet playing, for a finished one.
   AudioLock lock;
   const U32 handle = alxCreateSource(profile, transform);
   return handle ? alxPlayHandle(handle) : 0;
}

// Ends a sound for good, with or without a slot; the handle finds nothing afterwards. Handle 0 and
// unknown handles do nothing.
void alxStopHandle(U32 handle)
{
   AudioLock lock;
   if (!handle)
      return;
   SoundLayer& l = layer();
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      AudioSourceSlot& slot = l.slots[index];
      if (!(slot.handle & Audio::NotPlayingBit))
         gOpenAL.alSourceStop(slot.source);
      // The slot goes first, so the source has stopped by the time retireStream makes the stream
      // give back its buffers.
      slot.release();
   }
   if (LoopingEntry* entry = findLoopingEntry(handle))
      retireLoopingEntry(entry);
   if (AudioStreamSource* stream = findStream(handle))
      retireStream(stream);
}

void alxStopAll()
{
   AudioLock lock;
   SoundLayer& l = layer();
   // Sounds with a slot go first; the two loops below take the loops and streams that were waiting
   // without one.
   for (S32 i = S32(l.sourceCount) - 1; i >= 0; i--)
      if (l.slots[i].handle)
         alxStopHandle(l.slots[i].handle);
   while (!l.loopingList.empty())
   {
      // Guards against an endless loop: if stopping by handle did not shorten the list, the last
      // entry is retired directly. The streams below do the same.
      const size_t before = l.loopingList.size();
      alxStopHandle(l.loopingList.back()->handle);
      if (l.loopingList.size() == before)
         retireLoopingEntry(l.loopingList.back());
   }
   while (!l.streamList.empty())
   {
      const size_t before = l.streamList.size();
      alxStopHandle(l.streamList.back()->mHandle);
      if (l.streamList.size() == before)
         retireStream(l.streamList.back());
   }
}

bool alxIsPlaying(U32 handle)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   // A loop or stream waiting for a slot counts as not playing, though it may come back later.
   if (index < 0)
      return false;
   ALint state = 0;
   gOpenAL.alGetSourcei(layer().slots[index].source, AL_SOURCE_STATE, &state);
   return state == AL_PLAYING;
}

// ---- parameters ----------------------------------------------------------------------------------

void alxSourcef(U32 handle, ALenum parameter, ALfloat value)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      AudioSourceSlot& slot = layer().slots[index];
      ALenum slotParameter = parameter;
      ALfloat slotValue = value;
      // AL_GAIN is turned into a linear volume first, because the channel volume has to be
      // multiplied in on the linear side: gain 0.5 becomes volume 117 / 128, and on a channel at 1
      // it goes back to 0.5.
      if (slotParameter == AL_GAIN)
      {
         slotParameter = Audio::AL_GAIN_LINEAR;
         slotValue = alxGainToVolume(value);
      }
      if (slotParameter == Audio::AL_GAIN_LINEAR)
      {
         // Kept as given; just the product sent to OpenAL is clamped. The channel volume is left
         // out so that it can change later without losing the sound's own.
         slot.volume = slotValue;
         gOpenAL.alSourcef(slot.source, AL_GAIN,
                           alxVolumeToGain(std::clamp(channelVolume(slot.channel) * slotValue, 0.0f, 1.0f)));
      }
      else
         gOpenAL.alSourcef(slot.source, parameter, value);
   }
   // Keeps the listed parameters for a sound that has no slot, now or later. Gain is stored as
   // linear volume, the form the scoring and setup functions expect.
   mirror(handle, [&](Description& d, Point3F&, Point3F&, F32& pitch) {
      switch (parameter)
      {
      case AL_PITCH: pitch = value; break;
      case AL_GAIN: d.mVolume = alxGainToVolume(value); break;
      case Audio::AL_GAIN_LINEAR: d.mVolume = value; break;
      case AL_REFERENCE_DISTANCE: d.mReferenceDistance = value; break;
      case AL_MAX_DISTANCE: d.mMaxDistance = value; break;
      default: break;
      }
   });
}

void alxSource3f(U32 handle, ALenum parameter, ALfloat x, ALfloat y, ALfloat z)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      const ALfloat values[3] = {x, y, z};
      gOpenAL.alSourcefv(layer().slots[index].source, parameter, values);
   }
   // A waiting sound can move too: rescoring uses this position, so a culled 3D loop brought close
   // to the listener can win a slot again.
   mirror(handle, [&](Description&, Point3F& position, Point3F& direction, F32&) {
      if (parameter == AL_POSITION)
         position.set(x, y, z);
      else if (parameter == AL_DIRECTION)
         direction.set(x, y, z);
   });
}

void alxSourcei(U32 handle, ALenum parameter, ALint value)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
      gOpenAL.alSourcei(layer().slots[index].source, parameter, value);
   mirror(handle, [&](Description& d, Point3F&, Point3F&, F32&) {
      if (parameter == AL_CONE_INNER_ANGLE)
         d.mConeInsideAngle = value;
      else if (parameter == AL_CONE_OUTER_ANGLE)
         d.mConeOutsideAngle = value;
   });
}

namespace
{
   /// The mirrored fields of a sound without a slot: its looping entry (looping handles) or its
   /// stream. False when the handle has neither.
   bool mirroredFields(U32 handle, Description*& d, Point3F*& position, Point3F*& direction, F32*& pitch)
   {
      // Hands out pointers into the entry or stream, good just while the caller holds the lock and
      // the sound is not stopped.
      if (handle & Audio::LoopingBit)
      {
         LoopingEntry* entry = findLoopingEntry(handle);
         if (!entry)
            return false;
         d = &entry->description, position = &entry->position, direction = &entry->direction, pitch = &entry->pitch;
         return true;
      }
      AudioStreamSource* stream = findStream(handle);
      if (!stream)
         return false;
      d = &stream->mDescription, position = &stream->mPosition, direction = &stream->mDirection, pitch = &stream->mPitch;
      return true;
   }
}

void alxGetSourcef(U32 handle, ALenum parameter, ALfloat* value)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      const AudioSourceSlot& slot = layer().slots[index];
      // Answers from the slot and not from OpenAL, whose gain also includes the channel volume and
      // the distance cut. The table rounds down: a gain set to 0.55 reads back as 0.5.
      if (parameter == AL_GAIN)
         *value = alxVolumeToGain(slot.volume);
      else if (parameter == Audio::AL_GAIN_LINEAR)
         *value = slot.volume;
      else
         gOpenAL.alGetSourcef(slot.source, parameter, value);
      return;
   }
   Description* d;
   Point3F *position, *direction;
   F32* pitch;
   // An unknown handle leaves *value as it was, so callers should set it beforehand.
   if (!mirroredFields(handle, d, position, direction, pitch))
      return;
   switch (parameter)
   {
   case AL_PITCH: *value = *pitch; break;
   case AL_GAIN: *value = alxVolumeToGain(d->mVolume); break;
   case Audio::AL_GAIN_LINEAR: *value = d->mVolume; break;
   case AL_REFERENCE_DISTANCE: *value = d->mReferenceDistance; break;
   case AL_MAX_DISTANCE: *value = d->mMaxDistance; break;
   default: break;
   }
}

void alxGetSource3f(U32 handle, ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      // Starts from the caller's values, so a parameter OpenAL refuses leaves them unchanged; they
      // must be initialized before the call.
      ALfloat values[3] = {*x, *y, *z};
      gOpenAL.alGetSourcefv(layer().slots[index].source, parameter, values);
      *x = values[0], *y = values[1], *z = values[2];
      return;
   }
   Description* d;
   Point3F *position, *direction;
   F32* pitch;
   if (!mirroredFields(handle, d, position, direction, pitch))
      return;
   const Point3F* source = parameter == AL_POSITION ? position : parameter == AL_DIRECTION ? direction : nullptr;
   if (source)
      *x = source->x, *y = source->y, *z = source->z;
}

void alxGetSourcei(U32 handle, ALenum parameter, ALint* value)
{
   AudioLock lock;
   const S32 index = Audio::findSlot(handle);
   if (index >= 0)
   {
      gOpenAL.alGetSourcei(layer().slots[index].source, parameter, value);
      return;
   }
   Description* d;
   Point3F *position, *direction;
   F32* pitch;
   if (!mirroredFields(handle, d, position, direction, pitch))
      return;
   switch (parameter)
   {
   case AL_CONE_INNER_ANGLE: *value = d->mConeInsideAngle; break;
   case AL_CONE_OUTER_ANGLE: *value = d->mConeOutsideAngle; break;
   case AL_LOOPING: *value = 1; break;
   default: break;
   }
}

void alxListenerf(ALenum parameter, ALfloat value)
{
   AudioLock lock;
   if (parameter == Audio::AL_GAIN_LINEAR)
      gOpenAL.alListenerf(AL_GAIN, alxVolumeToGain(value));
   else
      gOpenAL.alListenerf(parameter, value);
}

void alxGetListenerf(ALenum parameter, ALfloat* value)
{
   AudioLock lock;
   if (parameter == Audio::AL_GAIN_LINEAR)
   {
      // Seeded with the caller's value for the case that OpenAL writes nothing.
      ALfloat gain = *value;
      gOpenAL.alGetListenerf(AL_GAIN, &gain);
      *value = alxGainToVolume(gain);
   }
   else
      gOpenAL.alGetListenerf(parameter, value);
}

F32 alxGetChannelVolume(U32 channel)
{
   AudioLock lock;
   return channel < Audio::ChannelCount ? layer().channelVolumes[channel] : 0.0f;
}

bool alxSetChannelVolume(U32 channel, F32 volume)
{
   AudioLock lock;
   if (channel >= Audio::ChannelCount)
      return false;
   SoundLayer& l = layer();
   // std::clamp would let NaN through, and it would then spread to the score and gain of each
   // sound on the channel.
   l.channelVolumes[channel] = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
   for (U32 i = 0; i < l.sourceCount; i++)
   {
      AudioSourceSlot& slot = l.slots[i];
      if (!slot.handle || slot.channel != S32(channel))
         continue;
      ALint state = 0;
      gOpenAL.alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
      // Sources already playing change at once. The distance cut is left out here;
      // updateDistanceGains applies it again at the next update.
      if (state == AL_PLAYING)
         gOpenAL.alSourcef(slot.source, AL_GAIN,
                           alxVolumeToGain(std::clamp(l.channelVolumes[channel] * slot.volume, 0.0f, 1.0f)));
   }
   return true;
}

F32 alxGetStreamPosition(U32 handle)
{
   AudioLock lock;
   // Searches the streams and not the slots, so a culled stream still answers. -1 tells no such
   // stream from a stream at its very start.
   AudioStreamSource* stream = findStream(handle);
   return stream ? stream->GetElapsedTime() : -1.0f;
}

F32 alxGetStreamDuration(U32 handle)
{
   AudioLock lock;
   AudioStreamSource* stream = findStream(handle);
   return stream ? stream->GetTotalTime() : -1.0f;
}

AudioStreamSource* alxFindStreamSource(U32 handle)
{
   AudioLock lock;
   // The layer keeps ownership: the stream is deleted when it is stopped or finishes, and the lock
   // ends with this call, so the pointer should not be kept.
   return findStream(handle);
}

S32 alxGetWaveLen(ALuint buffer)
{
   AudioLock lock;
   if (buffer == ALuint(-1))
      return 0;
   ALint frequency = 0, bits = 0, channels = 0, size = 0;
   gOpenAL.alGetBufferi(buffer, AL_FREQUENCY, &frequency);
   gOpenAL.alGetBufferi(buffer, AL_BITS, &bits);
   gOpenAL.alGetBufferi(buffer, AL_CHANNELS, &channels);
   gOpenAL.alGetBufferi(buffer, AL_SIZE, &size);
   // Any of these at 0 would make the divisor below 0.
   if (!frequency || !bits || !channels)
   {
      Con::error("alxGetWaveLen: invalid buffer");
      return 0;
   }
   // Bytes times 8 bits times 1000 ms, over the bits per second: 176400 bytes of 16-bit stereo at
   // 44100 Hz give 1000 ms. In 32 bits the product would overflow from about 268000 bytes on.
   return S32(F64(size) * 8000.0 / (F64(channels) * F64(bits) * F64(frequency)));
}

// The order counts. Finished sounds free their slots before anyone asks for one, scores are fresh
// before the restarts sort by them, and loops choose before streams. It has to run often enough
// that playing streams get their buffers refilled in time.
void alxUpdate()
{
   AudioLock lock;
   if (!layer().context)
      return;
   updateDistanceGains();
   reclaimSources();
   updateScores(false);
   loopingUpdate();
   streamingUpdate();
}

F32 alxVolumeToGain(F32 volume)
{
   // Written as a negated comparison so that NaN also ends up silent.
   if (!(volume > 0.0f))
      return 0.0f;
   if (volume >= 1.0f)
      return 1.0f;
   // Volume 0.5 gives index 64 and gain 0.123. Volumes in between take the step below: 0.503 also
   // lands on 64.
   return gVolumeTable[std::min(127, S32(std::floor(volume * 128.0f)))];
}

F32 alxGainToVolume(F32 gain)
{
   if (!(gain > 0.0f))
      return 0.0f;
   if (gain >= 1.0f)
      return 1.0f;
   // Halves the range [low, high) until it finds the gain or the range no longer shrinks. high
   // starts one past the end, which lets index reach 127 but not 128.
   S32 low = 0, high = 128, index = 64;
   while (true)
   {
      if (gVolumeTable[index] == gain)
         break;
      if (gVolumeTable[index] < gain)
         low = index;
      else
         high = index;
      // For 0.55 the index goes 64, 96, 112, 120, 116, 118, 117; there the next middle is 117
      // again, so the search ends on the entry just below the gain and returns 117 / 128.
      const S32 next = low + (high - low) / 2;
      if (next == index)
         break;
      index = next;
   }
   return F32(index) / 128.0f;
}

void setAudioWindowHandle(void* window)
{
   AudioLock lock;
   layer().windowHandle = window;
}

/*
 * Replaces entries of the global gOpenAL table with plain functions that keep their state in the
 * current FakeOpenAL object. The constructor publishes the object through sCurrent and fills the
 * table; from then on a call made by the audio code lands in a function here, which reaches the
 * object through fake(). Tests read the recorded uploads, sources and deletions directly, and
 * steer the outcome through process(), pendingErrors, hasContext and maxSources. There is one
 * current object at a time, and it must outlive the calls made through the table.
 */
#include "fakeOpenAL.h"

// Null while no fake exists. get() dereferences it without a check, so the functions below may run
// only during the life of a fake.
FakeOpenAL* FakeOpenAL::sCurrent = nullptr;

namespace
{
   FakeOpenAL& fake()
   {
      return FakeOpenAL::get();
   }
   // Only the addresses are used, as distinct non-null handles for a context and a device; the
   // values are not read.
   int gContext, gDevice;

   ALCcontext* currentContext()
   {
      return fake().hasContext ? reinterpret_cast<ALCcontext*>(&gContext) : nullptr;
   }
   // Errors leave in the order they were queued, one per call. With two queued, the third call
   // answers AL_NO_ERROR.
   ALenum getError()
   {
      if (fake().pendingErrors.empty())
         return AL_NO_ERROR;
      const ALenum error = fake().pendingErrors.front();
      fake().pendingErrors.pop_front();
      return error;
   }
   // Ids count up from 1 and are not reused, so a stale id cannot match a newer buffer, and 0
   // stays free to mean no buffer.
   void genBuffers(ALsizei n, ALuint* buffers)
   {
      for (ALsizei i = 0; i < n; i++)
      {
         buffers[i] = fake().nextBuffer++;
         fake().liveBuffers.insert(buffers[i]);
      }
   }
   // Every id passed in is recorded, even one that was not live, so a buffer deleted twice appears
   // twice in deletedBuffers. Its uploads stay on record.
   void deleteBuffers(ALsizei n, const ALuint* buffers)
   {
      for (ALsizei i = 0; i < n; i++)
      {
         fake().liveBuffers.erase(buffers[i]);
         fake().deletedBuffers.push_back(buffers[i]);
      }
   }
   ALboolean isBuffer(ALuint buffer)
   {
      return fake().liveBuffers.count(buffer) ? AL_TRUE : AL_FALSE;
   }
   // The bytes are copied, so the caller may free or reuse its data at once. Data must point to at
   // least size bytes. Uploading again adds a record and keeps the older one.
   void bufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)
   {
      const unsigned char* bytes = static_cast<const unsigned char*>(data);
      fake().uploads.push_back({buffer, format, size, frequency, std::vector<unsigned char>(bytes, bytes + size)});
   }
   // Answers from the newest upload and leaves the value alone when there is none. Bits and
   // channels are worked out from the format: AL_FORMAT_STEREO8 gives 8 and 2.
   void getBufferi(ALuint buffer, ALenum parameter, ALint* value)
   {
      const FakeOpenAL::Upload* upload = fake().uploadOf(buffer);
      if (!upload)
         return;
      const bool stereo = upload->format == AL_FORMAT_STEREO8 || upload->format == AL_FORMAT_STEREO16;
      const bool eightBit = upload->format == AL_FORMAT_MONO8 || upload->format == AL_FORMAT_STEREO8;
      switch (parameter)
      {
      case AL_FREQUENCY: *value = upload->frequency; break;
      case AL_BITS: *value = eightBit ? 8 : 16; break;
      case AL_CHANNELS: *value = stereo ? 2 : 1; break;
      case AL_SIZE: *value = upload->size; break;
      default: break;
      }
   }

   ALCdevice* openDevice(const ALCchar*) { return reinterpret_cast<ALCdevice*>(&gDevice); }
   ALCboolean closeDevice(ALCdevice*) { return ALC_TRUE; }
   ALCcontext* createContext(ALCdevice*, const ALCint*) { return reinterpret_cast<ALCcontext*>(&gContext); }
   // Passing null clears hasContext, after which currentContext answers null. The flag starts out
   // true, so buffer code can be tested without opening a device.
   ALCboolean makeContextCurrent(ALCcontext* context)
   {
      fake().hasContext = context != nullptr;
      return ALC_TRUE;
   }

   // The limit applies to one call and not to the total: with 16, a request for 17 fails and hands
   // out nothing, while two requests for 16 both succeed. Source ids start at 1000, which keeps
   // them apart from the low buffer ids.
   void genSources(ALsizei n, ALuint* sources)
   {
      if (n > fake().maxSources)
      {
         fake().pendingErrors.push_back(AL_INVALID_VALUE);
         return;
      }
      for (ALsizei i = 0; i < n; i++)
      {
         sources[i] = fake().nextSource++;
         fake().sources[sources[i]] = FakeOpenAL::Source();
      }
   }
   void deleteSources(ALsizei n, const ALuint* sources)
   {
      for (ALsizei i = 0; i < n; i++)
         fake().sources.erase(sources[i]);
   }
   // Uses find because indexing the map would create a source for an unknown id. The setters and
   // getters below ignore such ids.
   FakeOpenAL::Source* sourceOf(ALuint source)
   {
      auto found = fake().sources.find(source);
      return found == fake().sources.end() ? nullptr : &found->second;
   }
   void sourcei(ALuint source, ALenum parameter, ALint value)
   {
      FakeOpenAL::Source* s = sourceOf(source);
      if (!s)
         return;
      // Attaching a buffer replaces the whole queue, and 0 just empties it. The processed count
      // must restart as well, or it could exceed the queue length.
      if (parameter == AL_BUFFER)
      {
         s->queue.clear();
         s->processed = 0;
         if (value)
            s->queue.push_back(ALuint(value));
      }
      s->ints[parameter] = value;
   }
   void sourcef(ALuint source, ALenum parameter, ALfloat value)
   {
      if (FakeOpenAL::Source* s = sourceOf(source))
         s->floats[parameter] = value;
   }
   void source3f(ALuint source, ALenum parameter, ALfloat x, ALfloat y, ALfloat z)
   {
      if (FakeOpenAL::Source* s = sourceOf(source))
         s->vectors[parameter] = {x, y, z};
   }
   void sourcefv(ALuint source, ALenum parameter, const ALfloat* values)
   {
      source3f(source, parameter, values[0], values[1], values[2]);
   }
   // State and queue counts come from the live fields, other parameters from what sourcei stored.
   // A parameter that was not set leaves the caller's value as it was. Queued includes processed
   // buffers until they are unqueued.
   void getSourcei(ALuint source, ALenum parameter, ALint* value)
   {
      FakeOpenAL::Source* s = sourceOf(source);
      if (!s)
         return;
      if (parameter == AL_SOURCE_STATE)
         *value = s->state;
      else if (parameter == AL_BUFFERS_PROCESSED)
         *value = s->processed;
      else if (parameter == AL_BUFFERS_QUEUED)
         *value = ALint(s->queue.size());
      else if (s->ints.count(parameter))
         *value = s->ints[parameter];
   }
   void getSourcef(ALuint source, ALenum parameter, ALfloat* value)
   {
      FakeOpenAL::Source* s = sourceOf(source);
      if (s && s->floats.count(parameter))
         *value = s->floats[parameter];
   }
   void getSourcefv(ALuint source, ALenum parameter, ALfloat* values)
   {
      FakeOpenAL::Source* s = sourceOf(source);
      if (s && s->vectors.count(parameter))
         for (int i = 0; i < 3; i++)
            values[i] = s->vectors[parameter][i];
   }
   void sourcePlay(ALuint source)
   {
      if (FakeOpenAL::Source* s = sourceOf(source))
      {
         s->state = AL_PLAYING;
         s->plays++;
      }
   }
   // Only a stop that interrupts playing is counted. Stopping marks the whole queue as processed,
   // so a source with three queued buffers and one processed can then give back all three.
   void sourceStop(ALuint source)
   {
      if (FakeOpenAL::Source* s = sourceOf(source))
      {
         if (s->state == AL_PLAYING)
            s->stops++;
         s->state = AL_STOPPED;
         s->processed = ALint(s->queue.size());
      }
   }
   void queueBuffers(ALuint source, ALsizei n, const ALuint* buffers)
   {
      if (FakeOpenAL::Source* s = sourceOf(source))
         for (ALsizei i = 0; i < n; i++)
            s->queue.push_back(buffers[i]);
   }
   // All or nothing: with four queued and two processed, asking for three queues an error and
   // writes no ids. Asking for two returns the oldest two and leaves two queued and none
   // processed.
   void unqueueBuffers(ALuint source, ALsizei n, ALuint* buffers)
   {
      FakeOpenAL::Source* s = sourceOf(source);
      if (!s || n > s->processed)
      {
         fake().pendingErrors.push_back(AL_INVALID_VALUE);
         return;
      }
      for (ALsizei i = 0; i < n; i++)
      {
         buffers[i] = s->queue.front();
         s->queue.pop_front();
         s->processed--;
      }
   }
   // Gain is the only float kept for the listener, and position the only vector; other parameters
   // are ignored without an error.
   void listenerf(ALenum parameter, ALfloat value)
   {
      if (parameter == AL_GAIN)
         fake().listenerGain = value;
   }
   void getListenerf(ALenum parameter, ALfloat* value)
   {
      if (parameter == AL_GAIN)
         *value = fake().listenerGain;
   }
   void listener3f(ALenum parameter, ALfloat x, ALfloat y, ALfloat z)
   {
      if (parameter == AL_POSITION)
         fake().listenerPosition = {x, y, z};
   }
   void getListener3f(ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z)
   {
      if (parameter == AL_POSITION)
         *x = fake().listenerPosition[0], *y = fake().listenerPosition[1], *z = fake().listenerPosition[2];
   }
}

const FakeOpenAL::Upload* FakeOpenAL::uploadOf(ALuint buffer) const
{
   // Searches from the newest upload back, as a buffer may be filled more than once. The returned
   // pointer holds only until the next upload, which can move the vector's elements.
   for (auto upload = uploads.rbegin(); upload != uploads.rend(); ++upload)
      if (upload->buffer == buffer)
         return &*upload;
   return nullptr;
}

void FakeOpenAL::process(ALuint source, ALint count)
{
   Source& s = sources[source];
   // The count adds to what was processed before and is capped at the queue length: three queued,
   // one processed and a count of 5 gives three. When nothing unplayed remains the source stops,
   // as a stream does that was not refilled in time.
   s.processed = std::min<ALint>(ALint(s.queue.size()), s.processed + count);
   if (s.processed == ALint(s.queue.size()))
      s.state = AL_STOPPED;
}

FakeOpenAL::FakeOpenAL()
{
   sCurrent = this;
   // The reset must come before the assignments, which it would otherwise undo. Entries not
   // assigned below keep their fallbacks.
   OpenAL::resetFunctions();
   gOpenAL.alcGetCurrentContext = currentContext;
   gOpenAL.alGetError = getError;
   gOpenAL.alGenBuffers = genBuffers;
   gOpenAL.alDeleteBuffers = deleteBuffers;
   gOpenAL.alIsBuffer = isBuffer;
   gOpenAL.alBufferData = bufferData;
   gOpenAL.alGetBufferi = getBufferi;
   gOpenAL.alcOpenDevice = openDevice;
   gOpenAL.alcCloseDevice = closeDevice;
   gOpenAL.alcCreateContext = createContext;
   gOpenAL.alcMakeContextCurrent = makeContextCurrent;
   gOpenAL.alGenSources = genSources;
   gOpenAL.alDeleteSources = deleteSources;
   gOpenAL.alSourcei = sourcei;
   gOpenAL.alSourcef = sourcef;
   gOpenAL.alSource3f = source3f;
   gOpenAL.alSourcefv = sourcefv;
   gOpenAL.alGetSourcei = getSourcei;
   gOpenAL.alGetSourcef = getSourcef;
   gOpenAL.alGetSourcefv = getSourcefv;
   gOpenAL.alSourcePlay = sourcePlay;
   gOpenAL.alSourceStop = sourceStop;
   gOpenAL.alSourceQueueBuffers = queueBuffers;
   gOpenAL.alSourceUnqueueBuffers = unqueueBuffers;
   gOpenAL.alListenerf = listenerf;
   gOpenAL.alGetListenerf = getListenerf;
   gOpenAL.alListener3f = listener3f;
   gOpenAL.alGetListener3f = getListener3f;
}

FakeOpenAL::~FakeOpenAL()
{
   // The table is restored first, so that no entry still leads to fake() once sCurrent is null.
   OpenAL::resetFunctions();
   sCurrent = nullptr;
}

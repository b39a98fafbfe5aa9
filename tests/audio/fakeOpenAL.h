#pragma once
// A recording stand-in for the OpenAL function table: buffers and sources are numbers handed out
// in order, uploads and source parameters are remembered, a source plays until the test stops it,
// queued buffers count as processed when the test says so, a context is "current" while the test
// says so, and the next errors can be queued. The destructor restores the fallbacks.

#include "audio/openALBinding.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <vector>

class FakeOpenAL
{
public:
   struct Upload
   {
      ALuint buffer;
      ALenum format;
      ALsizei size;
      ALsizei frequency;
      std::vector<unsigned char> bytes;
   };
   struct Source
   {
      ALint state = AL_INITIAL;
      std::map<ALenum, ALint> ints;
      std::map<ALenum, ALfloat> floats;
      std::map<ALenum, std::vector<ALfloat>> vectors;
      std::deque<ALuint> queue;
      ALint processed = 0;
      int plays = 0;
      int stops = 0;
   };

   FakeOpenAL();
   ~FakeOpenAL();
   FakeOpenAL(const FakeOpenAL&) = delete;
   FakeOpenAL& operator=(const FakeOpenAL&) = delete;

   static FakeOpenAL& get() { return *sCurrent; }

   /// The last upload into a buffer (null when none).
   const Upload* uploadOf(ALuint buffer) const;
   /// Marks the first count queued buffers of a source as played.
   void process(ALuint source, ALint count);

   bool hasContext = true;
   ALuint nextBuffer = 1;
   std::set<ALuint> liveBuffers;
   std::vector<ALuint> deletedBuffers;
   std::vector<Upload> uploads;
   /// Answered by alGetError, one per call, before AL_NO_ERROR.
   std::deque<ALenum> pendingErrors;

   /// How many sources one alGenSources call may make; more sets AL_INVALID_VALUE.
   ALsizei maxSources = 16;
   ALuint nextSource = 1000;
   std::map<ALuint, Source> sources;
   std::vector<ALfloat> listenerPosition = {0.0f, 0.0f, 0.0f};
   ALfloat listenerGain = 1.0f;

private:
   static FakeOpenAL* sCurrent;
};

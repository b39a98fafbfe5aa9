#pragma once
// A recording stand-in for the OpenAL function table: buffers are numbers handed out in order,
// uploads are remembered (format, size, rate, bytes), a context is "current" while the test says
// so, and the next errors can be queued. Installing it replaces only the entries the tests reach;
// the destructor restores the fallbacks.

#include "audio/openALBinding.h"

#include <deque>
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

   FakeOpenAL();
   ~FakeOpenAL();
   FakeOpenAL(const FakeOpenAL&) = delete;
   FakeOpenAL& operator=(const FakeOpenAL&) = delete;

   static FakeOpenAL& get() { return *sCurrent; }

   bool hasContext = true;
   ALuint nextBuffer = 1;
   std::set<ALuint> liveBuffers;
   std::vector<ALuint> deletedBuffers;
   std::vector<Upload> uploads;
   /// Answered by alGetError, one per call, before AL_NO_ERROR.
   std::deque<ALenum> pendingErrors;

private:
   static FakeOpenAL* sCurrent;
};

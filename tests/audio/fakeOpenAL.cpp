#include "fakeOpenAL.h"

FakeOpenAL* FakeOpenAL::sCurrent = nullptr;

namespace
{
   ALCcontext* AL_APIENTRY currentContext()
   {
      static int context;
      return FakeOpenAL::get().hasContext ? reinterpret_cast<ALCcontext*>(&context) : nullptr;
   }
   ALenum AL_APIENTRY getError()
   {
      auto& fake = FakeOpenAL::get();
      if (fake.pendingErrors.empty())
         return AL_NO_ERROR;
      const ALenum error = fake.pendingErrors.front();
      fake.pendingErrors.pop_front();
      return error;
   }
   void AL_APIENTRY genBuffers(ALsizei n, ALuint* buffers)
   {
      for (ALsizei i = 0; i < n; i++)
      {
         buffers[i] = FakeOpenAL::get().nextBuffer++;
         FakeOpenAL::get().liveBuffers.insert(buffers[i]);
      }
   }
   void AL_APIENTRY deleteBuffers(ALsizei n, const ALuint* buffers)
   {
      for (ALsizei i = 0; i < n; i++)
      {
         FakeOpenAL::get().liveBuffers.erase(buffers[i]);
         FakeOpenAL::get().deletedBuffers.push_back(buffers[i]);
      }
   }
   ALboolean AL_APIENTRY isBuffer(ALuint buffer)
   {
      return FakeOpenAL::get().liveBuffers.count(buffer) ? AL_TRUE : AL_FALSE;
   }
   void AL_APIENTRY bufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)
   {
      const unsigned char* bytes = static_cast<const unsigned char*>(data);
      FakeOpenAL::get().uploads.push_back({buffer, format, size, frequency, std::vector<unsigned char>(bytes, bytes + size)});
   }
}

FakeOpenAL::FakeOpenAL()
{
   sCurrent = this;
   OpenAL::resetFunctions();
   gOpenAL.alcGetCurrentContext = currentContext;
   gOpenAL.alGetError = getError;
   gOpenAL.alGenBuffers = genBuffers;
   gOpenAL.alDeleteBuffers = deleteBuffers;
   gOpenAL.alIsBuffer = isBuffer;
   gOpenAL.alBufferData = bufferData;
}

FakeOpenAL::~FakeOpenAL()
{
   OpenAL::resetFunctions();
   sCurrent = nullptr;
}

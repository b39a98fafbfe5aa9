#include "script/stringStack.h"

#include "core/stringFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr U32 InitialBufferSize = 8192;
constexpr U32 InitialArgBufferSize = 2048;
constexpr U32 GrowthSlack = 2048;
constexpr U32 InitialStackEntries = 1024;

void* checkedRealloc(void* p, size_t size)
{
   void* result = std::realloc(p, size);
   if (!result)
      std::abort(); // out of memory: nothing sensible can continue
   return result;
}

// Outgrown buffers are kept until the outermost activation leaves, so growth must be geometric:
// a script that builds a long text piece by piece would otherwise keep one retired copy per small
// step, memory quadratic in the text's length.
U32 grownSize(U32 current, U32 needed)
{
   U64 size = std::max<U64>(U64(needed) + GrowthSlack, U64(current) * 2);
   return U32(std::min<U64>(size, U32_MAX));
}
} // namespace

StringStack::StringStack()
{
   mBufferSize = InitialBufferSize;
   mBuffer = static_cast<char*>(checkedRealloc(nullptr, mBufferSize));
   mBuffer[0] = 0;
   mStart = 0;
   mLen = 0;

   mStartCapacity = InitialStackEntries;
   mStartStack = static_cast<U32*>(checkedRealloc(nullptr, mStartCapacity * sizeof(U32)));
   mArgNumbers = static_cast<S64*>(checkedRealloc(nullptr, mStartCapacity * sizeof(S64)));
   mStartDepth = 0;

   mFrameCapacity = InitialStackEntries;
   mFrames = static_cast<U32*>(checkedRealloc(nullptr, mFrameCapacity * sizeof(U32)));
   mFrameCount = 0;

   mArgBufferSize = InitialArgBufferSize;
   mArgBuffer = static_cast<char*>(checkedRealloc(nullptr, mArgBufferSize));
   mFunctionOffset = 0;

   mRetired = nullptr;
   mRetiredCount = 0;
   mRetiredCapacity = 0;
   for (auto& a : mArgv)
      a = "";
}

StringStack::~StringStack()
{
   releaseRetiredBuffers();
   std::free(mRetired);
   std::free(mBuffer);
   std::free(mStartStack);
   std::free(mArgNumbers);
   std::free(mFrames);
   std::free(mArgBuffer);
}

void StringStack::growBuffer(U32 size)
{
   // The old buffer is retired, not freed: argv vectors and results that point into it stay
   // readable until the interpreter's outermost activation leaves.
   U32 newSize = grownSize(mBufferSize, size);
   char* grown = static_cast<char*>(checkedRealloc(nullptr, newSize));
   std::memcpy(grown, mBuffer, mBufferSize);
   retire(mBuffer);
   mBuffer = grown;
   mBufferSize = newSize;
}

void StringStack::retire(void* buffer)
{
   if (mRetiredCount == mRetiredCapacity)
   {
      mRetiredCapacity = mRetiredCapacity ? mRetiredCapacity * 2 : 8;
      mRetired = static_cast<void**>(checkedRealloc(mRetired, mRetiredCapacity * sizeof(void*)));
   }
   mRetired[mRetiredCount++] = buffer;
}

void StringStack::releaseRetiredBuffers()
{
   for (U32 i = 0; i < mRetiredCount; i++)
      std::free(mRetired[i]);
   mRetiredCount = 0;
}

void StringStack::growStartStack()
{
   mStartCapacity *= 2;
   mStartStack = static_cast<U32*>(checkedRealloc(mStartStack, mStartCapacity * sizeof(U32)));
   mArgNumbers = static_cast<S64*>(checkedRealloc(mArgNumbers, mStartCapacity * sizeof(S64)));
}

void StringStack::setText(const char* text)
{
   if (!text)
   {
      mBuffer[mStart] = 0;
      mLen = 0;
      return;
   }
   setText(text, static_cast<U32>(std::strlen(text)));
}

void StringStack::setText(const char* text, U32 len)
{
   // A text inside the buffer survives growth because the old buffer is retired, not freed.
   ensureSize(mStart + len + 1);
   std::memmove(mBuffer + mStart, text, len);
   mBuffer[mStart + len] = 0;
   mLen = len;
}

void StringStack::setInt(S32 value)
{
   ensureSize(mStart + 32);
   mLen = formatS32(mBuffer + mStart, value);
}

void StringStack::setFloat(F64 value)
{
   ensureSize(mStart + 32);
   mLen = formatF64(mBuffer + mStart, value);
}

bool StringStack::compare()
{
   U32 right = mStart;
   mStart = mStartStack[--mStartDepth];
   bool equal = Str::equalNoCase(mBuffer + mStart, mBuffer + right);
   mLen = 0;
   mBuffer[mStart] = 0;
   return equal;
}

bool StringStack::compareKeptWith(const char* right)
{
   mStart = mStartStack[--mStartDepth];
   bool equal = Str::equalNoCase(mBuffer + mStart, right);
   mLen = 0;
   mBuffer[mStart] = 0;
   return equal;
}

void StringStack::growFrames()
{
   mFrameCapacity *= 2;
   mFrames = static_cast<U32*>(checkedRealloc(mFrames, mFrameCapacity * sizeof(U32)));
}

void StringStack::writeArgumentTexts()
{
   const U32 first = innermostArgumentStart();
   for (U32 i = first; i < mStartDepth; i++)
   {
      char* text = mBuffer + mStartStack[i];
      // The argument's room holds the longest "%d" and its end.
      if (mArgNumbers[i] != TextArgument && text[0] == UnwrittenArgument)
         formatS32(text, S32(mArgNumbers[i]));
   }
}

char* StringStack::getReturnBuffer(U32 size)
{
   if (size > ReturnBufferSpace)
      return getArgBuffer(size);
   ensureSize(mStart + size);
   return mBuffer + mStart;
}

char* StringStack::getArgBuffer(U32 size)
{
   U32 needed = mFunctionOffset + size;
   if (needed > mArgBufferSize)
   {
      // As with the text buffer, texts already handed out stay readable after growth.
      U32 newSize = grownSize(mArgBufferSize, needed);
      char* grown = static_cast<char*>(checkedRealloc(nullptr, newSize));
      std::memcpy(grown, mArgBuffer, mFunctionOffset);
      retire(mArgBuffer);
      mArgBuffer = grown;
      mArgBufferSize = newSize;
   }
   char* result = mArgBuffer + mFunctionOffset;
   mFunctionOffset += size;
   return result;
}

void StringStack::restore(const Mark& m)
{
   mStart = m.start;
   mStartDepth = m.startDepth;
   mFrameCount = m.frameCount;
   mLen = 0;
   mBuffer[mStart] = 0;
}

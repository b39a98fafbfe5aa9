#pragma once
// The interpreter's text stack. Every text a script expression produces is written at the current
// start of one growing buffer; "advancing" keeps the text in place (as a left operand or as a call
// argument) and starts the next one after it, "rewinding" goes back to it. Call arguments are the
// texts pushed since the last frame mark, so a call needs no copying to build its argv.
//
// The saved-start and frame stacks grow on demand instead of overflowing; the interpreter's call
// depth limit keeps them small in practice. Buffers replaced by a larger one are kept until the
// interpreter's outermost activation leaves, so an argv or a return text handed to native code
// stays readable even when that native code runs more script which grows the buffer.

#include "console/numberText.h"
#include "platform/types.h"

#include <cstdint>
#include <cstring>

class StringStack
{
public:
   /// The most arguments after the name a call hands its callee: the largest count a native
   /// function registers (addMaterialMapping's 99, name included), so every native receives all
   /// the arguments its registration allows. A script function declaring more parameters than
   /// this is reported when it is compiled.
   static constexpr U32 MaxArgs = 98;
   /// The argument vector holds one more, so that a call that gave more than MaxArgs shows its
   /// callee a count past every registered one, which the callee refuses with its usage, without
   /// the arguments being counted twice.
   static constexpr U32 VectorArgs = MaxArgs + 1;
   /// Bytes reserved at each frame for a native callback's return buffer.
   static constexpr U32 ReturnBufferSpace = 512;

   StringStack();
   ~StringStack();
   StringStack(const StringStack&) = delete;
   StringStack& operator=(const StringStack&) = delete;

   /// The top text and its length.
   const char* getText() const { return mBuffer + mStart; }
   U32 getTextLength() const { return mLen; }

   /// Copies text to the top (null gives the empty text). The text may lie inside the stack.
   void setText(const char* text);
   void setText(const char* text, U32 len);
   /// The top text becomes empty. Always inlined: a call that returns a number empties it, and in
   /// the dispatch loop the compiler would rather call it.
   [[gnu::always_inline]] void clearText()
   {
      mBuffer[mStart] = 0;
      mLen = 0;
   }
   /// The top text becomes "%d" of value.
   void setInt(S32 value);
   /// The top text becomes "%g" of value.
   void setFloat(F64 value);
   /// The top text was written in place (a native return buffer at the top): only records its length.
   void setTextLength(U32 len) { mLen = len; }

   /// Keeps the top text and starts an empty one right after it.
   void advance()
   {
      pushStart(mStart);
      mStart += mLen;
      mLen = 0;
   }
   /// Keeps the top text, appends c, and starts an empty text after c (c = 0 ends an argument).
   void advanceChar(char c)
   {
      pushStart(mStart);
      mStart += mLen;
      ensureSize(mStart + 2);
      mBuffer[mStart] = c;
      mBuffer[mStart + 1] = 0;
      mStart += 1;
      mLen = 0;
   }
   /// Pushes the top text as a call argument.
   void pushArgument()
   {
      advanceChar(0);
      mArgNumbers[mStartDepth - 1] = TextArgument;
   }
   /// Pushes an integer as a call argument: the number itself, which a script callee stores
   /// without any text, and room for its "%d" text, written when an argument vector is asked for
   /// with texts (see getArguments). Always inlined: the dispatch loop has it in many
   /// instructions, and there the compiler would stop inlining it at some count.
   [[gnu::always_inline]] void pushIntArgument(S32 value)
   {
      // Every member is read before the first text byte is written: a byte store may alias any
      // of them, which would make the compiler read them again.
      const U32 start = mStart;
      const U32 depth = mStartDepth;
      if (depth == mStartCapacity) [[unlikely]]
         growStartStack();
      ensureSize(start + IntArgumentRoom + 1);
      mStartStack[depth] = start;
      mArgNumbers[depth] = value;
      mStartDepth = depth + 1;
      mStart = start + IntArgumentRoom;
      mLen = 0;
      char* const room = mBuffer + start;
      room[0] = UnwrittenArgument;
      room[IntArgumentRoom] = 0;
   }

   /// The length of the last kept text (the one rewind joins the top text to).
   U32 getKeptLength() const { return mStartDepth ? mStart - mStartStack[mStartDepth - 1] : 0; }
   /// Back to the last kept text; the top text is again the whole joined text.
   void rewind()
   {
      U32 previous = mStartStack[--mStartDepth];
      mLen = mStart + mLen - previous;
      mStart = previous;
   }
   /// Cuts the joined text where the current top begins, then goes back to the last kept text.
   void rewindTerminate()
   {
      mBuffer[mStart] = 0;
      U32 previous = mStartStack[--mStartDepth];
      mLen = mStart - previous;
      mStart = previous;
   }
   /// Compares the last kept text with the top text without case; both go, the top becomes empty.
   bool compare();
   /// The same with right as the top text, compared where it lies instead of copied here first.
   bool compareKeptWith(const char* right);

   /// Opens the argument frame of a call. Inline: every call opens one, and the room it needs is
   /// there but for the rare growth.
   void pushFrame()
   {
      // Read before written, as in pushIntArgument.
      const U32 frameCount = mFrameCount;
      const U32 depth = mStartDepth;
      const U32 start = mStart;
      if (frameCount == mFrameCapacity) [[unlikely]]
         growFrames();
      if (depth == mStartCapacity) [[unlikely]]
         growStartStack();
      ensureSize(start + ReturnBufferSpace + 1);
      mFrames[frameCount] = depth;
      mFrameCount = frameCount + 1;
      mStartStack[depth] = start;
      mStartDepth = depth + 1;
      mStart = start + ReturnBufferSpace;
      mLen = 0;
      mBuffer[start + ReturnBufferSpace] = 0;
   }
   /// Closes the innermost argument frame; the top text becomes empty.
   void popFrame()
   {
      const U32 frameCount = mFrameCount;
      if (frameCount == 0)
         return;
      const U32 depth = mFrames[frameCount - 1];
      const U32 start = mStartStack[depth];
      mFrameCount = frameCount - 1;
      mStartDepth = depth;
      mStart = start;
      mLen = 0;
      // Call results and arguments lie above the frame's start, so they survive this terminator.
      mBuffer[start] = 0;
   }
   /// Number of open argument frames.
   U32 getFrameCount() const { return mFrameCount; }

   /// argv[0] = name, then the texts pushed since the last frame mark (at most VectorArgs).
   /// The vector is valid until the next call of getArguments. Without `withTexts` the texts of
   /// integer arguments may be left unwritten (a call into script that stores the numbers needs
   /// none); writeArgumentTexts writes them later, in place.
   void getArguments(const char* name, S32* argc, const char*** argv, bool popFrameToo, bool withTexts = true)
   {
      const U32 first = innermostArgumentStart();
      U32 count = mStartDepth > first ? mStartDepth - first : 0;
      if (count > VectorArgs)
         count = VectorArgs;
      mArgv[0] = name;
      for (U32 i = 0; i < count; i++)
         mArgv[i + 1] = mBuffer + mStartStack[first + i];
      *argc = static_cast<S32>(count + 1);
      *argv = mArgv;
      if (withTexts)
         writeArgumentTexts();
      if (popFrameToo)
         popFrame();
   }
   /// The number of arguments of the innermost frame (at most VectorArgs), without building a
   /// vector.
   U32 getArgumentCount() const
   {
      const U32 first = innermostArgumentStart();
      const U32 count = mStartDepth > first ? mStartDepth - first : 0;
      return count > VectorArgs ? VectorArgs : count;
   }
   /// The text of argument i of the innermost frame where it lies; an integer argument's text may
   /// be unwritten (see getArgumentNumbers).
   const char* getArgumentText(U32 i) const
   {
      return mBuffer + mStartStack[innermostArgumentStart() + i];
   }
   /// Writes the texts of the integer arguments of the innermost frame that are not written yet.
   void writeArgumentTexts();
   /// The marker of an argument pushed as text in the numbers of getArgumentNumbers.
   static constexpr S64 TextArgument = INT64_MIN;
   /// Beside the argument vector of the innermost frame: entry i is the integer argv[i + 1] was
   /// pushed as, or TextArgument. Valid while that frame is open and nothing is pushed.
   const S64* getArgumentNumbers() const { return mArgNumbers + innermostArgumentStart(); }
   /// The same, with the number of arguments of the innermost frame (at most MaxArgs) found in
   /// one go: a script call reads both.
   const S64* getArgumentNumbers(U32& count) const
   {
      const U32 first = innermostArgumentStart();
      const U32 pushed = mStartDepth > first ? mStartDepth - first : 0;
      count = pushed > MaxArgs ? MaxArgs : pushed;
      return mArgNumbers + first;
   }
   /// Argument i of the innermost frame, pushed as a text that is exactly value's "%d", is
   /// taken as that integer from now on (its written text stays as it is).
   void setArgumentNumber(U32 i, S32 value)
   {
      mArgNumbers[innermostArgumentStart() + i] = value;
   }

   /// Room for a native result: up to ReturnBufferSpace bytes at the top, larger in the argument buffer.
   char* getReturnBuffer(U32 size);
   /// The same for a size known to be at most ReturnBufferSpace, inline: the interpreter writes an
   /// array element's name there on every access.
   char* getTopRoom(U32 size)
   {
      ensureSize(mStart + size);
      return mBuffer + mStart;
   }
   /// Bytes for a native argument list, kept until the function offset is cleared.
   char* getArgBuffer(U32 size);
   void clearFunctionOffset() { mFunctionOffset = 0; }

   /// The state that an activation restores when it is unwound.
   struct Mark
   {
      U32 start, startDepth, frameCount;
   };
   Mark mark() const { return { mStart, mStartDepth, mFrameCount }; }
   void restore(const Mark& m);
   /// The arguments of the innermost frame for a script callee that stores them itself: their
   /// numbers (as getArgumentNumbers) and count, and the frame's entry in the start stack, which
   /// closeArguments takes; null outside any frame.
   [[gnu::always_inline]] const S64* openArguments(U32& count, U32& frameDepth) const
   {
      const U32 frameCount = mFrameCount;
      if (frameCount == 0) [[unlikely]]
         return nullptr;
      const U32 depth = mFrames[frameCount - 1];
      const U32 first = depth + 1;
      const U32 pushed = mStartDepth > first ? mStartDepth - first : 0;
      count = pushed > MaxArgs ? MaxArgs : pushed;
      frameDepth = depth;
      return mArgNumbers + first;
   }
   /// Closes the innermost argument frame, whose entry openArguments answered, as popFrame does,
   /// and answers the mark of the stack left (where the callee starts).
   [[gnu::always_inline]] Mark closeArguments(U32 frameDepth)
   {
      const U32 frameCount = mFrameCount - 1;
      const U32 start = mStartStack[frameDepth];
      mFrameCount = frameCount;
      mStartDepth = frameDepth;
      mStart = start;
      mLen = 0;
      mBuffer[start] = 0;
      return { start, frameDepth, frameCount };
   }

   /// Frees the buffers outgrown earlier. Only safe when no text handed out before can still be
   /// in use (the interpreter calls it when its outermost activation leaves).
   void releaseRetiredBuffers();
   /// How many outgrown buffers are waiting for releaseRetiredBuffers (diagnostics).
   U32 getRetiredBufferCount() const { return mRetiredCount; }

private:
   /// Where the innermost frame's arguments begin in the start and number stacks (past the
   /// function name's entry); 0 outside any frame.
   U32 innermostArgumentStart() const { return mFrameCount ? mFrames[mFrameCount - 1] + 1 : 0; }
   /// The room an integer argument takes: the longest "%d" and its terminator.
   static constexpr U32 IntArgumentRoom = 12;
   /// The first byte of an integer argument whose text is not written yet (never a text's first
   /// byte here: an integer argument's text is its "%d").
   static constexpr char UnwrittenArgument = '\x7f';

   void pushStart(U32 start)
   {
      if (mStartDepth == mStartCapacity)
         growStartStack();
      mStartStack[mStartDepth++] = start;
   }
   [[gnu::always_inline]] void ensureSize(U32 size)
   {
      if (size > mBufferSize) [[unlikely]]
         growBuffer(size);
   }
   void growBuffer(U32 size);
   /// Keeps an outgrown buffer until releaseRetiredBuffers.
   void retire(void* buffer);
   void growStartStack();
   void growFrames();

   char* mBuffer;
   U32 mBufferSize;
   U32 mStart;
   U32 mLen;

   U32* mStartStack;
   /// For each entry of the start stack that begins an argument: the integer it was pushed as,
   /// or TextArgument (entries of other texts are never read).
   S64* mArgNumbers;
   U32 mStartDepth;
   U32 mStartCapacity;

   U32* mFrames;
   U32 mFrameCount;
   U32 mFrameCapacity;

   const char* mArgv[VectorArgs + 1];

   char* mArgBuffer;
   U32 mArgBufferSize;
   U32 mFunctionOffset;

   // Buffers outgrown while texts in them may still be referenced.
   void** mRetired;
   U32 mRetiredCount;
   U32 mRetiredCapacity;
};

/*
 * Inflates and deflates raw deflate data through zlib, one class for each direction. The reader
 * pulls compressed input through refill as readBytes needs it, and setPosition moves by inflating
 * and discarding, with one parked decoder state to make returns cheap. The writer collects output
 * in a buffer that flushOutput passes on when full; only detachStream ends the deflate data, so it
 * must run while the inner stream still exists.
 */
#include "core/zip/zipSubStream.h"

#include <zlib.h>

#include <cstring>

// ---- ZipSubRStream -------------------------------------------------------------------------------

struct ZipSubRStream::State
{
   // zlib's internal state points back to this struct, and next_in points into input, so a State
   // is handed over by pointer and never copied.
   z_stream strm;
   U8 input[InputBufferSize];
   /// Uncompressed bytes delivered since the entry's start.
   U32 position = 0;
   /// Where the next input byte lies in the inner stream. Entry streams share the archive's
   /// stream, so each one returns to its own place before reading.
   U32 innerPosition = 0;
   bool finished = false;
};

ZipSubRStream::ZipSubRStream() = default;

ZipSubRStream::~ZipSubRStream()
{
   detachStream();
}

ZipSubRStream::State* ZipSubRStream::newState()
{
   State* state = new State;
   // Zeroed allocator fields make zlib use its default allocation functions.
   std::memset(&state->strm, 0, sizeof(state->strm));
   // Raw deflate data: negative window bits mean no zlib header.
   if (inflateInit2(&state->strm, -MAX_WBITS) != Z_OK)
   {
      delete state;
      return nullptr;
   }
   state->innerPosition = mInnerStart;
   return state;
}

void ZipSubRStream::freeState(State* state)
{
   if (!state)
      return;
   inflateEnd(&state->strm);
   delete state;
}

bool ZipSubRStream::attachStream(Stream* stream)
{
   detachStream();
   if (!stream)
      return false;
   mStream = stream;
   mInnerStart = stream->getPosition();
   mState = newState();
   if (!mState)
   {
      mStream = nullptr;
      setStatus(IOError);
      return false;
   }
   setStatus(Ok);
   return true;
}

void ZipSubRStream::detachStream()
{
   freeState(mState);
   freeState(mResume);
   mState = mResume = nullptr;
   mStream = nullptr;
   mInnerStart = 0;
   setStatus(Closed);
}

U32 ZipSubRStream::getPosition() const
{
   return mState ? mState->position : 0;
}

bool ZipSubRStream::hasCapability(Capability capability) const
{
   return (capability & (StreamRead | StreamPosition)) != 0 && (capability & StreamWrite) == 0;
}

// Called only when avail_in is 0, since it overwrites the input buffer. The inner size can reach
// past the entry, as with ZipCryptRStream, which reports the whole inner stream's size but
// shortens reads at the entry's end.
bool ZipSubRStream::refill()
{
   State& state = *mState;
   if (mStream->getPosition() != state.innerPosition && !mStream->setPosition(state.innerPosition))
      return false;
   const U32 innerSize = mStream->getStreamSize();
   if (state.innerPosition >= innerSize)
      return false;
   U32 want = innerSize - state.innerPosition;
   if (want > InputBufferSize)
      want = InputBufferSize;
   if (!mStream->read(want, state.input))
      return false;
   // A read that meets the end of the inner data reports success with fewer bytes: count what
   // arrived.
   const U32 after = mStream->getPosition();
   const U32 got = after > state.innerPosition ? after - state.innerPosition : 0;
   if (got == 0)
      return false;
   state.innerPosition = after;
   state.strm.next_in = state.input;
   state.strm.avail_in = got > want ? want : got;
   return true;
}

bool ZipSubRStream::readBytes(U32 size, void* destination)
{
   if (size == 0)
      return true;
   // Once a read has set EOS or IOError, further reads fail until setPosition sets the status back
   // to Ok.
   if (!mStream || !mState || getStatus() != Ok)
      return false;
   State& state = *mState;
   // Reached when an earlier read got exactly the last bytes and also met the end marker: this one
   // delivers nothing and reports EOS.
   if (state.finished)
   {
      setStatus(EOS);
      return true;
   }

   state.strm.next_out = static_cast<Bytef*>(destination);
   state.strm.avail_out = size;
   bool failed = false;
   while (state.strm.avail_out > 0)
   {
      if (state.strm.avail_in == 0 && !refill())
      {
         // Output is still wanted but the entry's data has run out: truncated deflate data.
         failed = true;
         break;
      }
      const int result = inflate(&state.strm, Z_SYNC_FLUSH);
      if (result == Z_STREAM_END)
      {
         state.finished = true;
         break;
      }
      // zlib made no progress because the input ran out, which is no error; the next pass refills.
      if (result == Z_BUF_ERROR && state.strm.avail_in == 0)
         continue;
      if (result != Z_OK)
      {
         failed = true;
         break;
      }
   }

   const U32 delivered = size - state.strm.avail_out;
   state.position += delivered;
   // The caller's buffer may be gone after this call, so no pointer to it is kept.
   state.strm.next_out = nullptr;
   state.strm.avail_out = 0;
   if (failed)
   {
      setStatus(IOError);
      return false;
   }
   // A read that meets the end of the data delivers fewer bytes than asked: like a file at its
   // end it still succeeds and says EOS, so callers count what arrived.
   setStatus(state.finished && delivered < size ? EOS : Ok);
   return true;
}

bool ZipSubRStream::writeBytes(U32, const void*)
{
   return false;
}

bool ZipSubRStream::skip(U32 count)
{
   U8 scratch[2048];
   while (count > 0)
   {
      const U32 piece = count < sizeof(scratch) ? count : U32(sizeof(scratch));
      const U32 before = mState->position;
      // A read that meets the end returns true with fewer bytes, so only the change in position
      // shows whether the whole piece was skipped.
      if (!readBytes(piece, scratch) || mState->position - before != piece)
         return false;
      count -= piece;
   }
   return true;
}

bool ZipSubRStream::setPosition(U32 position)
{
   if (!mStream || !mState)
      return false;
   if (position > mUncompressedSize)
      return false;
   // At the same position after EOS or an error the code goes on, so that the status becomes Ok
   // again.
   if (position == mState->position && getStatus() == Ok)
      return true;

   if (position < mState->position)
   {
      // Keep the furthest state reached: callers that step back and then return to where they
      // were (a window stream around every read does) resume there instead of inflating the
      // whole entry again.
      if (!mResume || mResume->position < mState->position)
      {
         freeState(mResume);
         mResume = mState;
      }
      else
         freeState(mState);
      mState = newState();
      if (!mState)
      {
         setStatus(IOError);
         return false;
      }
   }
   // After a step from 9000 back to 100, a move to 5000 inflates on from 100 and leaves the state
   // at 9000 parked. A move to 9000 or beyond takes it over, and clearing mResume leaves it a
   // single owner.
   if (mResume && mResume->position <= position && mResume->position > mState->position)
   {
      freeState(mState);
      mState = mResume;
      mResume = nullptr;
   }
   setStatus(Ok);
   return skip(position - mState->position);
}

// ---- ZipSubWStream -------------------------------------------------------------------------------

struct ZipSubWStream::State
{
   z_stream strm;
   U8* output;
};

ZipSubWStream::ZipSubWStream() = default;

ZipSubWStream::~ZipSubWStream()
{
   detachStream();
}

bool ZipSubWStream::attachStream(Stream* stream)
{
   detachStream();
   if (!stream)
      return false;
   State* state = new State;
   std::memset(&state->strm, 0, sizeof(state->strm));
   state->output = new U8[OutputBufferSize];
   if (deflateInit2(&state->strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
   {
      delete[] state->output;
      delete state;
      setStatus(IOError);
      return false;
   }
   state->strm.next_out = state->output;
   state->strm.avail_out = OutputBufferSize;
   mState = state;
   mStream = stream;
   mFailed = false;
   setStatus(Ok);
   return true;
}

// The buffer is reset even when the write fails. mFailed then stays set until the next attach, so
// later writes are refused.
bool ZipSubWStream::flushOutput(U32 bytes)
{
   if (bytes && !mStream->write(bytes, mState->output))
      mFailed = true;
   mState->strm.next_out = mState->output;
   mState->strm.avail_out = OutputBufferSize;
   return !mFailed;
}

void ZipSubWStream::detachStream()
{
   if (mState)
   {
      z_stream& strm = mState->strm;
      // After a failed write these may still describe the rest of a caller's buffer.
      strm.next_in = nullptr;
      strm.avail_in = 0;
      for (;;)
      {
         const int result = deflate(&strm, Z_FINISH);
         if (result == Z_STREAM_END)
            break;
         // Z_BUF_ERROR is expected here: if the last write left the output buffer exactly full,
         // deflate cannot proceed until it has been flushed below.
         if (result != Z_OK && result != Z_BUF_ERROR)
         {
            mFailed = true;
            break;
         }
         if (strm.avail_out == 0 && !flushOutput(OutputBufferSize))
            break;
      }
      // Passes on the partly filled last buffer; a full one was already flushed in the loop.
      if (!mFailed)
         flushOutput(OutputBufferSize - strm.avail_out);
      deflateEnd(&strm);
      delete[] mState->output;
      delete mState;
      mState = nullptr;
   }
   mStream = nullptr;
   setStatus(Closed);
}

bool ZipSubWStream::hasCapability(Capability capability) const
{
   return capability == StreamWrite;
}

bool ZipSubWStream::readBytes(U32, void*)
{
   setStatus(IllegalCall);
   return false;
}

// Small writes may stay inside zlib or the output buffer, so the inner stream's position gives the
// compressed size only after detachStream.
bool ZipSubWStream::writeBytes(U32 size, const void* source)
{
   if (size == 0)
      return true;
   if (!mState || getStatus() == Closed || mFailed)
      return false;
   z_stream& strm = mState->strm;
   strm.next_in = static_cast<Bytef*>(const_cast<void*>(source));
   strm.avail_in = size;
   while (strm.avail_in > 0)
   {
      // Makes room before deflating. A buffer filled by the last input byte waits for the next
      // write or the detach.
      if (strm.avail_out == 0 && !flushOutput(OutputBufferSize))
         return false;
      if (deflate(&strm, Z_NO_FLUSH) == Z_STREAM_ERROR)
      {
         mFailed = true;
         return false;
      }
   }
   setStatus(Ok);
   return true;
}

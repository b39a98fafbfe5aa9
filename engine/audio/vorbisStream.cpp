#include "audio/vorbisStream.h"

#include "core/stream.h"

#include <cstdio>

namespace
{
   size_t readCallback(void* destination, size_t size, size_t count, void* source)
   {
      Stream* stream = static_cast<Stream*>(source);
      const U64 wanted = U64(size) * count;
      if (wanted == 0)
         return 0;
      const U32 before = stream->getPosition();
      const U32 streamSize = stream->getStreamSize();
      const U64 available = streamSize > before ? streamSize - before : 0;
      const U32 piece = U32(wanted < available ? wanted : available);
      if (piece == 0)
         return 0;
      stream->readBytes(piece, destination);
      // The raw read may deliver fewer bytes and still succeed: the position tells how many came.
      return (stream->getPosition() - before) / size;
   }

   int seekCallback(void* source, ogg_int64_t offset, int whence)
   {
      Stream* stream = static_cast<Stream*>(source);
      if (!stream->hasCapability(Stream::StreamPosition))
         return -1;
      S64 target;
      switch (whence)
      {
      case SEEK_SET: target = offset; break;
      case SEEK_CUR: target = S64(stream->getPosition()) + offset; break;
      case SEEK_END: target = S64(stream->getStreamSize()) + offset; break;
      default: return -1;
      }
      if (target < 0 || target > S64(stream->getStreamSize()))
         return -1;
      return stream->setPosition(U32(target)) ? 0 : -1;
   }

   int closeCallback(void*)
   {
      return 0;
   }

   long tellCallback(void* source)
   {
      return long(static_cast<Stream*>(source)->getPosition());
   }
}

int VorbisStream::open(Stream& stream, OggVorbis_File& file)
{
   const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
   return ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
}

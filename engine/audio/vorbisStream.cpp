/*
 * Lets vorbisfile decode from an engine Stream, and explains on the console why a file failed to
 * open. The opener passes the stream as vorbisfile's opaque source pointer and the callbacks cast
 * it back, so the stream must outlive the reader. The callbacks share no state but the stream's
 * own position, so other code must not move it between decode calls. A failed open by a named
 * caller rereads the start of the data to tell which codec it holds.
 */
#include "audio/vorbisStream.h"

#include "console/console.h"
#include "core/stream.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace
{
   size_t readCallback(void* destination, size_t size, size_t count, void* source)
   {
      Stream* stream = static_cast<Stream*>(source);
      // The product is taken in 64 bits so that it cannot wrap. A zero product returns early,
      // which also keeps the division by size below from dividing by zero.
      const U64 wanted = U64(size) * count;
      if (wanted == 0)
         return 0;
      const U32 before = stream->getPosition();
      const U32 streamSize = stream->getStreamSize();
      const U64 available = streamSize > before ? streamSize - before : 0;
      // Capped at what is left: 4096 bytes wanted at position 9000 of 10000 gives 1000. At the end
      // the answer is 0, which vorbisfile takes as end of file.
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
      // A failed seek makes vorbisfile treat the source as unseekable and decode it forwards only.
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
      // A target equal to the stream size is allowed, since vorbisfile seeks to the end to learn
      // the length.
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

namespace
{
   /// What the first packet of an Ogg file's first page says it carries, for the message that
   /// refuses a file the Vorbis reader could not open.
   void reportUnreadable(const char* who, const char* fileName, Stream& stream, U32 start, int result)
   {
      // Room for the largest page header, 27 + 255 bytes, plus 16 bytes of the first packet,
      // enough for the longest signature tested below (8 bytes).
      U8 head[27 + 255 + 16] = {};
      U32 got = 0;
      if (stream.setPosition(start))
      {
         const U32 streamSize = stream.getStreamSize();
         const U32 available = streamSize > start ? streamSize - start : 0;
         got = available < sizeof(head) ? available : U32(sizeof(head));
         if (got)
            stream.readBytes(got, head);
         got = stream.getPosition() > start ? stream.getPosition() - start : 0;
      }
      if (got < 27 || std::memcmp(head, "OggS", 4) != 0)
      {
         Con::error("%s: '%s' is not an Ogg file; only Ogg Vorbis sound plays from .ogg files.", who, fileName);
         return;
      }
      // The page header is 27 bytes and a table of segment sizes; the first packet follows.
      const U32 packet = 27 + head[26];
      const U8* body = head + packet;
      // Zero when the read ended inside the segment table, so no signature is compared against
      // bytes that never arrived.
      const U32 bodyBytes = got > packet ? got - packet : 0;
      auto startsWith = [&](const char* magic, U32 length)
      { return bodyBytes >= length && std::memcmp(body, magic, length) == 0; };

      const char* carried = nullptr;
      if (startsWith("OpusHead", 8))
         carried = "Opus audio";
      else if (startsWith("Speex   ", 8))
         carried = "Speex audio";
      else if (startsWith("\x7F" "FLAC", 5))
         carried = "FLAC audio";
      else if (startsWith("\x80theora", 7))
         carried = "Theora video without a Vorbis sound track";
      if (carried)
         Con::error("%s: '%s' holds %s; only Ogg Vorbis sound plays.", who, fileName, carried);
      else if (startsWith("\x01vorbis", 7))
         Con::error("%s: '%s' has damaged Vorbis headers (vorbisfile error %d).", who, fileName, result);
      else
         Con::error("%s: '%s' holds no Vorbis stream; only Ogg Vorbis sound plays.", who, fileName);
   }
}

int VorbisStream::open(Stream& stream, OggVorbis_File& file, const char* who, const char* fileName)
{
   const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
   // Taken before opening, because vorbisfile's reads move the position and the report must return
   // to the first page.
   const U32 start = stream.getPosition();
   const int result = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
   if (result < 0 && who)
      reportUnreadable(who, fileName ? fileName : "", stream, start, result);
   return result;
}

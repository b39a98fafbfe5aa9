#pragma once
// The vorbisfile reader over the engine's Stream: read, seek, tell and close callbacks, so sound
// files inside zip archives decode like loose ones. Seek and tell matter: without them the reader
// cannot find the stream's length (ov_pcm_total fails).

#include <vorbis/vorbisfile.h>

class Stream;

namespace VorbisStream
{
   /// Opens a reader on the stream from its position. The caller keeps the stream (the close
   /// callback leaves it open) and clears the reader with ov_clear. Negative on failure, as
   /// ov_open_callbacks answers.
   int open(Stream& stream, OggVorbis_File& file);
}

#pragma once
// The vorbisfile reader over the engine's Stream: read, seek, tell and close callbacks, so sound
// files inside zip archives decode like loose ones. Seek and tell matter: without them the reader
// cannot find the stream's length (ov_pcm_total fails).

class Stream;
// vorbisfile's reader: only the sound code's .cpp files include the codec's header.
struct OggVorbis_File;

namespace VorbisStream
{
   /// Opens a reader on the stream from its position. The caller keeps the stream (the close
   /// callback leaves it open) and clears the reader with ov_clear. Negative on failure, as
   /// ov_open_callbacks answers. Given who is asking and the file's name, a failure prints what
   /// is wrong with the file ("<who>: '<file>' holds Opus audio; ...").
   int open(Stream& stream, OggVorbis_File& file, const char* who = nullptr, const char* fileName = nullptr);
}

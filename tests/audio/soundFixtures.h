#pragma once
// Sound files made at test time: RIFF WAV files assembled chunk by chunk (any order, odd sizes,
// lying sizes), and Ogg Vorbis files encoded with libvorbis from a sine of known length.

#include <cstdint>
#include <string>
#include <vector>

namespace SoundFixtures
{
   /// One chunk: id, little-endian size (the body's unless claimedSize is given), body, pad byte.
   std::string chunk(const char* id, const std::string& body, int64_t claimedSize = -1);
   /// A "fmt " chunk.
   std::string fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits);
   /// A "fmt " chunk of the extensible layout (format tag 0xFFFE) whose sub-format identifier
   /// carries subFormatTag (1 PCM, 3 floating point).
   std::string fmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormatTag);
   /// "RIFF", the size of what follows, "WAVE", the chunks.
   std::string riff(const std::string& chunks);
   /// count bytes of a simple pattern (byte i is i * 7 + 3).
   std::string pattern(size_t count);
   /// A PCM WAV file holding samples as 16-bit values.
   std::string wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);
   /// An Ogg Vorbis file of frames sample frames of a 440 Hz sine in every channel.
   std::string vorbis(int channels, long rate, long frames);
   /// The first pages of an Ogg Opus file: its identification and comment headers, no audio.
   std::string opusHeaders(int channels, uint32_t rate);
}

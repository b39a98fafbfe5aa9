/*
 * Builds small sound files in memory as byte strings, so that tests need no recorded files. The
 * WAV side is layered: put16 and put32 write numbers, chunk wraps a body, fmt and fmtExtensible
 * make format chunks, and riff closes the file around them. The Ogg side produces a pair of Opus
 * headers without audio and a complete Vorbis stream encoded from a tone. Parts can be combined
 * freely, also into files whose sizes or formats do not agree.
 */
#include "soundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
   // Lowest byte first, whatever the byte order of the machine: 8000, which is 0x1F40, becomes 40
   // 1F 00 00.
   void put32(std::string& out, uint32_t value)
   {
      for (int i = 0; i < 4; i++)
         out.push_back(char((value >> (8 * i)) & 0xFF));
   }
   void put16(std::string& out, uint16_t value)
   {
      out.push_back(char(value & 0xFF));
      out.push_back(char(value >> 8));
   }
}

std::string SoundFixtures::chunk(const char* id, const std::string& body, int64_t claimedSize)
{
   std::string out(id, 4);
   // A negative claimedSize means the real size. Another value is written as given while the body
   // stays the same, which makes chunks that claim more or less than they hold.
   put32(out, uint32_t(claimedSize >= 0 ? claimedSize : int64_t(body.size())));
   out += body;
   // Chunks start at even offsets, so an odd body gets a zero byte that the size does not count. A
   // body of 3 bytes gives size 3 and 12 bytes in all.
   if (body.size() & 1)
      out.push_back('\0');
   return out;
}

std::string SoundFixtures::fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits)
{
   std::string body;
   put16(body, formatTag);
   put16(body, channels);
   put32(body, rate);
   // Bytes per second, then bytes per frame: 8000 Hz mono at 16 bits gives 16000 and 2. The
   // division drops a remainder, so bits should be a multiple of 8.
   put32(body, rate * channels * (bits / 8));
   put16(body, uint16_t(channels * (bits / 8)));
   put16(body, bits);
   return chunk("fmt ", body);
}

std::string SoundFixtures::fmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormatTag)
{
   std::string body;
   put16(body, 0xFFFE);
   put16(body, channels);
   put32(body, rate);
   put32(body, rate * channels * (bits / 8));
   put16(body, uint16_t(channels * (bits / 8)));
   put16(body, bits);
   // The 22 bytes are 2 for the valid bits, 4 for the speakers, 2 for the sub-format tag and 14
   // for the fixed rest of the identifier.
   put16(body, 22);                     // bytes of the extension that follows
   put16(body, bits);                   // valid bits per sample
   put32(body, channels == 1 ? 4 : 3);  // speakers: front centre, or front left and right
   put16(body, subFormatTag);
   // The length is passed explicitly because the bytes contain zeros, which would otherwise end
   // the string early.
   body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
   return chunk("fmt ", body);
}

std::string SoundFixtures::riff(const std::string& chunks)
{
   std::string out("RIFF");
   // The size counts the four letters of WAVE and the chunks, but not the first eight bytes. 4000
   // mono samples of 16 bits give 24 + 8008 + 4 = 8036 in a file of 8044 bytes.
   put32(out, uint32_t(chunks.size() + 4));
   return out + "WAVE" + chunks;
}

std::string SoundFixtures::pattern(size_t count)
{
   std::string out(count, '\0');
   // The bytes run 3, 10, 17 and so on, wrapping at 256. They repeat only after 256 bytes, so a
   // piece read from a slightly wrong offset does not match.
   for (size_t i = 0; i < count; i++)
      out[i] = char(i * 7 + 3);
   return out;
}

// Samples are interleaved, so for two channels the list holds left and right in turn.
std::string SoundFixtures::wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
   std::string data;
   for (int16_t sample : samples)
      put16(data, uint16_t(sample));
   return riff(fmt(1, channels, rate, 16) + chunk("data", data));
}

std::string SoundFixtures::opusHeaders(int channels, uint32_t rate)
{
   std::string head("OpusHead");
   head.push_back(1);  // version
   head.push_back(char(channels));
   put16(head, 312);   // pre-skip
   put32(head, rate);
   put16(head, 0);     // output gain
   head.push_back(0);  // channel mapping family
   std::string tags("OpusTags");
   put32(tags, 4);
   tags += "test";
   put32(tags, 0);

   std::string out;
   ogg_stream_state stream;
   ogg_stream_init(&stream, 4321);
   ogg_packet packet{};
   packet.packet = reinterpret_cast<unsigned char*>(head.data());
   packet.bytes = long(head.size());
   packet.b_o_s = 1;
   // The stream copies the packet's bytes, so the packet only borrows from the strings.
   ogg_stream_packetin(&stream, &packet);
   packet = ogg_packet{};
   packet.packet = reinterpret_cast<unsigned char*>(tags.data());
   packet.bytes = long(tags.size());
   packet.packetno = 1;
   ogg_stream_packetin(&stream, &packet);
   ogg_page page;
   // Flushing writes pages that are not full, which these short packets need. The first packet
   // gets a page of its own.
   while (ogg_stream_flush(&stream, &page))
   {
      out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
   }
   ogg_stream_clear(&stream);
   return out;
}

std::string SoundFixtures::vorbis(int channels, long rate, long frames)
{
   std::string out;
   vorbis_info info;
   vorbis_info_init(&info);
   // Settings the encoder refuses give an empty string, which a caller can test for.
   if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0)
   {
      vorbis_info_clear(&info);
      return out;
   }
   vorbis_comment comment;
   vorbis_comment_init(&comment);
   vorbis_dsp_state dsp;
   vorbis_block block;
   vorbis_analysis_init(&dsp, &info);
   vorbis_block_init(&dsp, &block);
   ogg_stream_state stream;
   ogg_stream_init(&stream, 1234);

   ogg_page page;
   // With flush everything pending is written; without it only full pages are. A page points into
   // the stream's own memory, so it is copied out before the next call.
   auto takePages = [&](bool flush) {
      while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
      {
         out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
         out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
      }
   };

   ogg_packet header, commentHeader, codeHeader;
   vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
   ogg_stream_packetin(&stream, &header);
   ogg_stream_packetin(&stream, &commentHeader);
   ogg_stream_packetin(&stream, &codeHeader);
   // Flushed so that the audio starts on a new page after the three headers, as the format
   // demands.
   takePages(true);

   long written = 0;
   while (true)
   {
      // 2500 frames go in as 1024, 1024 and 452. The next round has nothing left and submits 0
      // samples, which tells the encoder that the stream ends.
      const long piece = std::min(1024L, frames - written);
      if (piece > 0)
      {
         float** buffers = vorbis_analysis_buffer(&dsp, int(piece));
         // The sine runs on from written, so there is no jump between pieces. All channels carry
         // the same 440 Hz tone at half of full scale.
         for (long i = 0; i < piece; i++)
            for (int c = 0; c < channels; c++)
               buffers[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(written + i) / float(rate));
         vorbis_analysis_wrote(&dsp, int(piece));
         written += piece;
      }
      else
         vorbis_analysis_wrote(&dsp, 0);

      ogg_packet packet;
      while (vorbis_analysis_blockout(&dsp, &block) == 1)
      {
         vorbis_analysis(&block, nullptr);
         vorbis_bitrate_addblock(&block);
         while (vorbis_bitrate_flushpacket(&dsp, &packet))
         {
            ogg_stream_packetin(&stream, &packet);
            takePages(false);
         }
      }
      // Left only after the loop above has drained the encoder, since the final packets appear
      // once the end has been signalled.
      if (piece <= 0)
         break;
   }
   takePages(true);

   // The block is cleared before the encoder state it belongs to, and the info last because that
   // state refers to it.
   ogg_stream_clear(&stream);
   vorbis_block_clear(&block);
   vorbis_dsp_clear(&dsp);
   vorbis_comment_clear(&comment);
   vorbis_info_clear(&info);
   return out;
}

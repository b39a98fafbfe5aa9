/*
 * Builds small Ogg Theora clips in memory, decodes them to RGB and scores an image against the
 * result, so tests need no media files. encode() queues codec packets in one ogg stream per track,
 * and drain() moves finished pages from those streams into the output string, so the order of
 * drain() calls is the order of pages in the file. SoundEncoder carries the Vorbis state and is
 * fed a little after each video frame. referenceDecode() goes the other way, from pages to packets
 * to pictures, and psnr() compares one of those pictures with a caller's pixels.
 */
#include "videoFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VideoFixtures
{
   namespace
   {
      void writePage(std::string& out, const ogg_page& page)
      {
         out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
         out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
      }
      // With flush set, a partly filled page is forced out as well; without it libogg holds
      // packets back until a page is worth writing. The page points into the stream's own buffers,
      // so it is appended before the next call reuses them.
      void drain(std::string& out, ogg_stream_state& stream, bool flush)
      {
         ogg_page page;
         while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
            writePage(out, page);
      }

      /// A smooth pattern that moves with the frame number, so every frame differs.
      uint8_t lumaAt(int x, int y, int frame)
      {
         // The modulo keeps luma within 40 to 209: x 10, y 5, frame 2 gives 40 + 53 = 93.
         return uint8_t(40 + (x * 2 + y * 3 + frame * 9) % 170);
      }
      uint8_t chromaAt(int x, int y, int frame, int phase)
      {
         // Swings between 68 and 188, so the cast can't wrap. The phase shifts the wave by 7
         // columns, which keeps Cb and Cr from being equal.
         return uint8_t(128 + 60 * std::sin((x + phase * 7) * 0.11 + y * 0.07 + frame * 0.3));
      }

      // The block refers to dsp and dsp refers to info, so an object must stay where it was
      // constructed and is not to be copied.
      struct SoundEncoder
      {
         vorbis_info info;
         vorbis_comment comment;
         vorbis_dsp_state dsp;
         vorbis_block block;
         ogg_stream_state stream;
         int channels;
         long rate;
         // Samples per channel submitted so far; it also carries the sine's phase from one call to
         // the next.
         long written = 0;

         SoundEncoder(int channelCount, long sampleRate, int serial) : channels(channelCount), rate(sampleRate)
         {
            vorbis_info_init(&info);
            vorbis_encode_init_vbr(&info, channels, rate, 0.2f);
            vorbis_comment_init(&comment);
            vorbis_analysis_init(&dsp, &info);
            vorbis_block_init(&dsp, &block);
            ogg_stream_init(&stream, serial);
         }
         // Tears down in reverse order of setup, because the block and dsp states still use info
         // while they are cleared.
         ~SoundEncoder()
         {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
         }
         void headers(ogg_packet& first, ogg_packet& commentPacket, ogg_packet& codebook)
         {
            vorbis_analysis_headerout(&dsp, &comment, &first, &commentPacket, &codebook);
         }
         // Takes a running total, not an increment. At 25 fps and 22050 Hz the first two calls
         // pass 882 and 1764, and each submits 882 new samples. A total already reached adds
         // nothing, which also avoids submitting zero samples, Vorbis's end-of-stream signal.
         void encodeUpTo(long frames)
         {
            if (frames > written)
            {
               float** buffer = vorbis_analysis_buffer(&dsp, int(frames - written));
               for (long i = 0; i < frames - written; i++)
                  for (int c = 0; c < channels; c++)
                     buffer[c][i] = 0.4f * float(std::sin((written + i) * 2.0 * M_PI * 440.0 / double(rate)));
               vorbis_analysis_wrote(&dsp, int(frames - written));
               written = frames;
            }
            pump();
         }
         void finish()
         {
            // Zero samples marks the end of the stream, so the encoder releases its remaining
            // blocks. No sound may be submitted after this.
            vorbis_analysis_wrote(&dsp, 0);
            pump();
         }
         // Moves whatever blocks are ready through analysis and the bitrate layer into the ogg
         // stream. It runs after each submission, since one submission may complete several blocks
         // or none.
         void pump()
         {
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
               vorbis_analysis(&block, nullptr);
               vorbis_bitrate_addblock(&block);
               ogg_packet packet;
               while (vorbis_bitrate_flushpacket(&dsp, &packet))
                  ogg_stream_packetin(&stream, &packet);
            }
         }
      };
   }

   Options flatRed(int width, int height, int frames)
   {
      Options options;
      options.pictureWidth = width;
      options.pictureHeight = height;
      options.frames = frames;
      options.solidY = 81;
      options.solidCb = 90;
      options.solidCr = 240;
      return options;
   }

   // Returns an empty string when libtheora refuses the settings. Otherwise the order is fixed:
   // headers of both tracks, then frames with their sound, then the sound's tail and the last
   // pages.
   std::string encode(const Options& o)
   {
      th_info info;
      th_info_init(&info);
      // Theora codes frames in 16-pixel macroblocks, so offset plus size is rounded up: 50 gives
      // 65 & ~15 = 64, while 48 stays 48.
      info.frame_width = o.frameWidth ? o.frameWidth : (o.pictureX + o.pictureWidth + 15) & ~15;
      info.frame_height = o.frameHeight ? o.frameHeight : (o.pictureY + o.pictureHeight + 15) & ~15;
      info.pic_width = o.pictureWidth;
      info.pic_height = o.pictureHeight;
      info.pic_x = o.pictureX;
      info.pic_y = o.pictureY;
      info.fps_numerator = o.fpsNumerator;
      info.fps_denominator = o.fpsDenominator;
      info.aspect_numerator = 1;
      info.aspect_denominator = 1;
      info.colorspace = TH_CS_UNSPECIFIED;
      info.pixel_fmt = TH_PF_420;
      info.quality = 48;
      // The low 6 bits of a granule position count frames since the last keyframe, which limits
      // how far apart keyframes can be.
      info.keyframe_granule_shift = 6;
      th_enc_ctx* encoder = th_encode_alloc(&info);
      if (!encoder)
         return std::string();
      th_comment comment;
      th_comment_init(&comment);
      ogg_stream_state video;
      ogg_stream_init(&video, o.theoraSerial);

      std::string out;
      ogg_packet packet;
      // Beginning-of-stream pages first (video, then sound), then the other headers.
      int headerIndex = 0;
      std::vector<unsigned char> patched;
      while (th_encode_flushheader(encoder, &comment, &packet) > 0)
      {
         // The packet's bytes belong to the encoder, so the patch works on a copy. The packet then
         // takes its length from the vector, and ogg_stream_packetin copies the data.
         if (headerIndex == 0 && o.patchIdentification)
         {
            patched.assign(packet.packet, packet.packet + packet.bytes);
            o.patchIdentification(patched);
            packet.packet = patched.data();
            packet.bytes = long(patched.size());
         }
         ogg_stream_packetin(&video, &packet);
         // Ogg wants the identification packet alone on its first page, hence the forced flush.
         // The remaining headers wait in the stream until the sound's first page is out.
         if (headerIndex++ == 0)
            drain(out, video, true);
      }
      SoundEncoder* sound = o.audioChannels ? new SoundEncoder(o.audioChannels, o.audioRate, o.vorbisSerial) : nullptr;
      if (sound)
      {
         ogg_packet first, commentPacket, codebook;
         sound->headers(first, commentPacket, codebook);
         ogg_stream_packetin(&sound->stream, &first);
         drain(out, sound->stream, true);
         ogg_stream_packetin(&sound->stream, &commentPacket);
         ogg_stream_packetin(&sound->stream, &codebook);
      }
      // Flushing here ends the header pages, so the first frame's data starts on a fresh page.
      drain(out, video, true);
      if (sound)
         drain(out, sound->stream, true);

      const int chromaWidth = int(info.frame_width) / 2, chromaHeight = int(info.frame_height) / 2;
      std::vector<uint8_t> y(info.frame_width * info.frame_height), cb(chromaWidth * chromaHeight),
         cr(chromaWidth * chromaHeight);
      for (int frame = 0; frame < o.frames; frame++)
      {
         // The pattern fills the whole coded frame, including the area outside the picture, so a
         // reader that ignores the offset gets different pixels.
         for (int row = 0; row < int(info.frame_height); row++)
            for (int column = 0; column < int(info.frame_width); column++)
               y[row * info.frame_width + column] = o.solidY >= 0 ? uint8_t(o.solidY) : lumaAt(column, row, frame);
         for (int row = 0; row < chromaHeight; row++)
            for (int column = 0; column < chromaWidth; column++)
            {
               cb[row * chromaWidth + column] = o.solidY >= 0 ? uint8_t(o.solidCb) : chromaAt(column, row, frame, 0);
               cr[row * chromaWidth + column] = o.solidY >= 0 ? uint8_t(o.solidCr) : chromaAt(column, row, frame, 1);
            }
         th_ycbcr_buffer buffer;
         buffer[0] = {int(info.frame_width), int(info.frame_height), int(info.frame_width), y.data()};
         buffer[1] = {chromaWidth, chromaHeight, chromaWidth, cb.data()};
         buffer[2] = {chromaWidth, chromaHeight, chromaWidth, cr.data()};
         th_encode_ycbcr_in(encoder, buffer);
         // The last flag makes libtheora mark the final packet as end of stream.
         while (th_encode_packetout(encoder, frame == o.frames - 1, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
         if (sound)
         {
            // Sound is brought up to the end of this frame so that the two tracks' pages
            // interleave. Computing the time from the frame index keeps rounding errors from
            // adding up.
            const double until = double(frame + 1) * o.fpsDenominator / o.fpsNumerator;
            sound->encodeUpTo(long(until * double(o.audioRate)));
            drain(out, sound->stream, false);
         }
         drain(out, video, false);
      }
      if (sound)
      {
         // Ten frames at 25 fps with a 0.5 second tail end at 0.9 s, or 19845 samples at 22050 Hz.
         // The pages must be drained before the delete, which clears the stream.
         const double until = double(o.frames) * o.fpsDenominator / o.fpsNumerator + o.audioTail;
         sound->encodeUpTo(long(until * double(o.audioRate)));
         sound->finish();
         drain(out, sound->stream, true);
         delete sound;
      }
      drain(out, video, true);
      ogg_stream_clear(&video);
      th_comment_clear(&comment);
      th_encode_free(encoder);
      th_info_clear(&info);
      return out;
   }

   // Decodes the first Theora stream found and skips the others. Without one the result is empty.
   std::vector<Picture> referenceDecode(const std::string& file)
   {
      std::vector<Picture> pictures;
      ogg_sync_state sync;
      ogg_sync_init(&sync);
      char* buffer = ogg_sync_buffer(&sync, long(file.size()));
      std::memcpy(buffer, file.data(), file.size());
      ogg_sync_wrote(&sync, long(file.size()));

      th_info info;
      th_info_init(&info);
      th_comment comment;
      th_comment_init(&comment);
      th_setup_info* setup = nullptr;
      th_dec_ctx* decoder = nullptr;
      ogg_stream_state stream;
      bool haveStream = false;
      int headers = 0;
      ogg_page page;
      while (ogg_sync_pageout(&sync, &page) > 0)
      {
         if (ogg_page_bos(&page))
         {
            // Each beginning-of-stream page is tried in a temporary stream, and the track is
            // accepted if libtheora recognises its identification header.
            ogg_stream_state probe;
            ogg_stream_init(&probe, ogg_page_serialno(&page));
            ogg_stream_pagein(&probe, &page);
            ogg_packet packet;
            if (!haveStream && ogg_stream_packetout(&probe, &packet) > 0 &&
                th_decode_headerin(&info, &comment, &setup, &packet) > 0)
            {
               // The struct copy hands the probe's buffers to stream, so the continue must skip
               // the clear below or they would be freed twice.
               stream = probe;
               haveStream = true;
               headers = 1;
               continue;
            }
            ogg_stream_clear(&probe);
            continue;
         }
         // Pages with another serial number, such as the sound's, are refused by ogg_stream_pagein
         // and dropped here.
         if (!haveStream || ogg_stream_pagein(&stream, &page) != 0)
            continue;
         ogg_packet packet;
         while (ogg_stream_packetout(&stream, &packet) > 0)
         {
            // The decoder needs the setup data from the third header, so it can't be created
            // earlier.
            if (headers < 3)
            {
               th_decode_headerin(&info, &comment, &setup, &packet);
               if (++headers == 3)
                  decoder = th_decode_alloc(&info, setup);
               continue;
            }
            // A packet that repeats the previous frame returns a positive code, so it still yields
            // a picture; errors are negative and yield none.
            if (!decoder || th_decode_packetin(decoder, &packet, nullptr) < 0)
               continue;
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            Picture picture;
            picture.width = int(info.pic_width);
            picture.height = int(info.pic_height);
            picture.rgb.resize(size_t(picture.width) * picture.height * 3);
            for (int row = 0; row < picture.height; row++)
               for (int column = 0; column < picture.width; column++)
               {
                  // The offset is added before halving for chroma. With an x offset of 7, column 0
                  // uses chroma column 3 and column 1 uses column 4.
                  const int lx = column + int(info.pic_x), ly = row + int(info.pic_y);
                  const double luma = planes[0].data[ly * planes[0].stride + lx];
                  const double u = planes[1].data[(ly >> 1) * planes[1].stride + (lx >> 1)] - 128.0;
                  const double v = planes[2].data[(ly >> 1) * planes[2].stride + (lx >> 1)] - 128.0;
                  const double yy = 1.164 * (luma - 16.0);
                  // For (81, 90, 240) this gives about 254.4, -0.5 and -1.0, which round and clamp
                  // to (254, 0, 0).
                  const double rgb[3] = {yy + 1.596 * v, yy - 0.813 * v - 0.391 * u, yy + 2.018 * u};
                  for (int c = 0; c < 3; c++)
                     picture.rgb[(size_t(row) * picture.width + column) * 3 + c] =
                        uint8_t(std::clamp(std::lround(rgb[c]), 0l, 255l));
               }
            pictures.push_back(std::move(picture));
         }
      }
      if (decoder)
         th_decode_free(decoder);
      if (setup)
         th_setup_free(setup);
      if (haveStream)
         ogg_stream_clear(&stream);
      th_comment_clear(&comment);
      th_info_clear(&info);
      ogg_sync_clear(&sync);
      return pictures;
   }

   // The reference rows are tightly packed, while the image advances by pitch bytes. Identical
   // pictures would divide by zero, so they score 99. A uniform error of 5 gives an mse of 25 and
   // about 34.2 dB.
   double psnr(const Picture& reference, const uint8_t* image, int pitch)
   {
      double squares = 0.0;
      for (int row = 0; row < reference.height; row++)
         for (int i = 0; i < reference.width * 3; i++)
         {
            const double d = double(reference.rgb[size_t(row) * reference.width * 3 + i]) - image[row * pitch + i];
            squares += d * d;
         }
      const double mse = squares / (double(reference.width) * reference.height * 3);
      return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
   }
}

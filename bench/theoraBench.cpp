// The video player's decode-thread work on a 640 x 480 video (encoded at start with the video
// tests' fixture encoder): converting one decoded frame to RGB with the player's tables, and
// decoding plus converting the whole clip (the counter is frames per second of the decode
// thread, without the waits for frame times). Run by hand; CI never runs benchmarks.

#include "video/theoraPlayerYuv.h"
#include "dgl/gBitmap.h"
#include "video/videoFixtures.h"

#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
   constexpr int Frames = 30;

   const std::string& clip()
   {
      static const std::string bytes = [] {
         VideoFixtures::Options o;
         o.pictureWidth = 640;
         o.pictureHeight = 480;
         o.frames = Frames;
         return VideoFixtures::encode(o);
      }();
      return bytes;
   }

   /// Decodes the clip with the classic interface, calling frame(planes) for each frame.
   template <class Frame>
   int decodeClip(Frame frame)
   {
      const std::string& bytes = clip();
      ogg_sync_state sync;
      ogg_sync_init(&sync);
      char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
      std::memcpy(buffer, bytes.data(), bytes.size());
      ogg_sync_wrote(&sync, long(bytes.size()));
      theora_info info;
      theora_comment comment;
      theora_info_init(&info);
      theora_comment_init(&comment);
      theora_state state;
      ogg_stream_state stream;
      bool haveStream = false, decoding = false;
      int headers = 0, frames = 0;
      ogg_page page;
      while (ogg_sync_pageout(&sync, &page) > 0)
      {
         if (!haveStream)
         {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
         }
         if (ogg_stream_pagein(&stream, &page) != 0)
            continue;
         ogg_packet packet;
         while (ogg_stream_packetout(&stream, &packet) > 0)
         {
            if (headers < 3)
            {
               theora_decode_header(&info, &comment, &packet);
               if (++headers == 3)
                  decoding = theora_decode_init(&state, &info) == 0;
               continue;
            }
            if (!decoding || theora_decode_packetin(&state, &packet) != 0)
               continue;
            yuv_buffer yuv;
            theora_decode_YUVout(&state, &yuv);
            TheoraYuv::Planes planes;
            planes = {yuv.y_width, yuv.y_height, yuv.y_stride, yuv.uv_width, yuv.uv_height, yuv.uv_stride, yuv.y, yuv.u, yuv.v};
            frame(planes, info);
            frames++;
         }
      }
      if (decoding)
         theora_clear(&state);
      if (haveStream)
         ogg_stream_clear(&stream);
      theora_comment_clear(&comment);
      theora_info_clear(&info);
      ogg_sync_clear(&sync);
      return frames;
   }

   void convertFrame(benchmark::State& state)
   {
      // One decoded frame, copied out so the loop converts from memory the decoder no longer owns.
      std::vector<U8> y, u, v;
      TheoraYuv::Planes planes;
      U32 offsetX = 0, offsetY = 0;
      decodeClip([&](const TheoraYuv::Planes& p, const theora_info& info) {
         if (!y.empty())
            return;
         const size_t lumaBytes = size_t(p.yStride) * p.yHeight, chromaBytes = size_t(p.uvStride) * p.uvHeight;
         y.assign(p.y, p.y + lumaBytes);
         u.assign(p.u, p.u + chromaBytes);
         v.assign(p.v, p.v + chromaBytes);
         planes = p;
         planes.y = y.data();
         planes.u = u.data();
         planes.v = v.data();
         offsetX = info.offset_x;
         offsetY = info.offset_y;
      });
      GBitmap bitmap(U32(planes.yWidth), U32(planes.yHeight), false, RGB);
      for (auto _ : state)
      {
         TheoraYuv::convert(planes, offsetX, offsetY, bitmap);
         benchmark::ClobberMemory();
      }
   }

   void decodeAndConvert(benchmark::State& state)
   {
      GBitmap bitmap(640, 480, false, RGB);
      int frames = 0;
      for (auto _ : state)
         frames += decodeClip([&](const TheoraYuv::Planes& p, const theora_info& info) {
            TheoraYuv::convert(p, info.offset_x, info.offset_y, bitmap);
         });
      state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
   }
}

BENCHMARK(convertFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndConvert)->Unit(benchmark::kMillisecond);

#pragma once
// Ogg Theora files made at test time: a moving colour pattern encoded with libtheora, optionally
// muxed with a Vorbis sound track (a sine in every channel), and decoded again through
// libtheora's current interface into reference RGB pictures (floating-point conversion of the
// picture region) for comparing the player's frames against.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VideoFixtures
{
   struct Options
   {
      int pictureWidth = 64;
      int pictureHeight = 48;
      /// Where the picture lies in the coded frame, from its top-left.
      int pictureX = 0;
      int pictureY = 0;
      /// Coded frame size; 0 rounds the picture (with its offset) up to whole macroblocks.
      int frameWidth = 0;
      int frameHeight = 0;
      int fpsNumerator = 25;
      int fpsDenominator = 1;
      int frames = 10;
      /// 0 for a file without sound.
      int audioChannels = 0;
      long audioRate = 22050;
      /// Sound past the last frame, in seconds.
      double audioTail = 0.0;
      int theoraSerial = 0x1234;
      int vorbisSerial = 0x5678;
      /// One flat colour (Y, Cb, Cr) in every frame instead of the moving pattern; Y below 0 keeps
      /// the pattern. (81, 90, 240) is red.
      int solidY = -1, solidCb = 128, solidCr = 128;
      /// Changes the identification header packet before it is written (its bytes, in place).
      std::function<void(std::vector<unsigned char>&)> patchIdentification;
   };

   /// The whole file.
   std::string encode(const Options& options);
   /// A flat red clip without sound, at 25 frames a second.
   Options flatRed(int width, int height, int frames);

   struct Picture
   {
      int width = 0;
      int height = 0;
      std::vector<uint8_t> rgb; ///< width * height * 3
   };
   /// Every frame of the file's Theora stream, as the picture region in RGB.
   std::vector<Picture> referenceDecode(const std::string& file);

   /// PSNR in dB of the picture against the top-left of an RGB image with the given row pitch.
   double psnr(const Picture& reference, const uint8_t* image, int pitch);
}

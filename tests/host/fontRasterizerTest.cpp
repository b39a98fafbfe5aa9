// The host layer's glyph rasteriser: faces found as the system's font matching finds them (by
// family, else by the full names font lists show), cell sizes, and glyph metrics and coverage
// compared with an independent TrueType rasteriser and with FreeType driven from Python.

#include "host/fontRasterizer.h"
#include "support/imageTools.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace
{
   std::string fcMatchFile(const std::string& family)
   {
      std::string out;
      FILE* pipe = popen(("fc-match -f '%{file}' '" + family + "' 2>/dev/null").c_str(), "r");
      if (!pipe)
         return out;
      std::array<char, 1024> buffer;
      size_t got;
      while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
         out.append(buffer.data(), got);
      pclose(pipe);
      return out;
   }

   struct FaceCloser
   {
      void operator()(Host::FontFace* face) const { Host::closeFontFace(face); }
   };
   using FacePtr = std::unique_ptr<Host::FontFace, FaceCloser>;

   /// The same face file read by the independent rasteriser.
   class ReferenceFace
   {
   public:
      explicit ReferenceFace(const std::string& file)
      {
         std::ifstream in(file, std::ios::binary);
         mData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
         mValid = !mData.empty() && stbtt_InitFont(&mInfo, mData.data(), stbtt_GetFontOffsetForIndex(mData.data(), 0));
      }
      bool valid() const { return mValid; }
      /// The scale at which ascent minus descent is pixelHeight, as the rasteriser sizes a cell.
      float scale(U32 pixelHeight) const { return stbtt_ScaleForPixelHeight(&mInfo, float(pixelHeight)); }
      int ascent(U32 pixelHeight) const
      {
         int a, d, g;
         stbtt_GetFontVMetrics(&mInfo, &a, &d, &g);
         return int(std::ceil(a * scale(pixelHeight)));
      }
      float advance(U32 pixelHeight, int codePoint) const
      {
         int advance, bearing;
         stbtt_GetCodepointHMetrics(&mInfo, codePoint, &advance, &bearing);
         return advance * scale(pixelHeight);
      }
      /// Total coverage, in units of fully covered pixels.
      double ink(U32 pixelHeight, int codePoint, int& width, int& height, int& left, int& top) const
      {
         int xoff = 0, yoff = 0;
         unsigned char* pixels =
            stbtt_GetCodepointBitmap(&mInfo, 0, scale(pixelHeight), codePoint, &width, &height, &xoff, &yoff);
         left = xoff;
         top = -yoff;
         double sum = 0;
         for (int i = 0; i < width * height; i++)
            sum += pixels[i] / 255.0;
         stbtt_FreeBitmap(pixels, nullptr);
         return sum;
      }

   private:
      std::vector<unsigned char> mData;
      stbtt_fontinfo mInfo;
      bool mValid = false;
   };

   double ink(const Host::GlyphImage& glyph)
   {
      double sum = 0;
      for (U32 y = 0; y < glyph.height; y++)
         for (U32 x = 0; x < glyph.width; x++)
            sum += glyph.pixels[S64(y) * glyph.pitch + x] / 255.0;
      return sum;
   }
}

TEST(FontRasterizer, FacesAreTheOnesTheSystemMatches)
{
   for (const char* family : { "DejaVu Sans", "Helvetica", "Courier", "dejavu sans mono" })
   {
      FacePtr face(Host::openFontFace(family, 16));
      ASSERT_TRUE(face) << family;
      EXPECT_EQ(Host::fontFaceFile(face.get()), fcMatchFile(family)) << family;
   }
   // Monaco has no alias in every system configuration; the layer adds one.
   FacePtr monaco(Host::openFontFace("Monaco", 16));
   ASSERT_TRUE(monaco);
   EXPECT_EQ(Host::fontFaceFile(monaco.get()), fcMatchFile("DejaVu Sans Mono"));
   // A name nothing knows fails, rather than quietly becoming the system's last resort.
   EXPECT_FALSE(FacePtr(Host::openFontFace("Zzyzx No Such Face", 16)));
   EXPECT_FALSE(FacePtr(Host::openFontFace("", 16)));
   EXPECT_FALSE(FacePtr(Host::openFontFace("DejaVu Sans", 0)));
}

TEST(FontRasterizer, MetricsAndCoverageAgreeWithAnIndependentRasteriser)
{
   const std::string file = fcMatchFile("DejaVu Sans");
   ReferenceFace reference(file);
   ASSERT_TRUE(reference.valid()) << file;
   for (U32 size : { 12u, 16u, 32u })
   {
      FacePtr face(Host::openFontFace("DejaVu Sans", size));
      ASSERT_TRUE(face);
      const Host::FontFaceMetrics metrics = Host::fontFaceMetrics(face.get());
      EXPECT_NEAR(double(metrics.height), double(size), 1.0) << size;
      EXPECT_NEAR(double(metrics.ascent), double(reference.ascent(size)), 1.0) << size;
      for (int c : { int('A'), int('g'), int('W'), int('i'), int('5'), int('@'), 0xE9 })
      {
         Host::GlyphImage glyph;
         ASSERT_TRUE(Host::renderGlyph(face.get(), U32(c), glyph)) << c;
         ASSERT_TRUE(glyph.hasImage) << c;
         // Hinting moves edges by up to a pixel and snaps advances to whole pixels.
         EXPECT_NEAR(double(glyph.advance), reference.advance(size, c), 1.0) << size << " " << c;
         int width = 0, height = 0, left = 0, top = 0;
         const double referenceInk = reference.ink(size, c, width, height, left, top);
         EXPECT_NEAR(double(glyph.width), double(width), 2.0) << size << " " << c;
         EXPECT_NEAR(double(glyph.height), double(height), 2.0) << size << " " << c;
         EXPECT_NEAR(double(glyph.left), double(left), 1.0) << size << " " << c;
         EXPECT_NEAR(double(glyph.top), double(top), 1.0) << size << " " << c;
         EXPECT_NEAR(ink(glyph), referenceInk, 0.15 * referenceInk + 1.0) << size << " " << c;
      }
      Host::GlyphImage space;
      ASSERT_TRUE(Host::renderGlyph(face.get(), ' ', space));
      EXPECT_FALSE(space.hasImage);
      EXPECT_NEAR(double(space.advance), reference.advance(size, ' '), 1.0);
   }
}

namespace
{
   /// A Python interpreter with the freetype module (Debian's python3-freetype), or "".
   const std::string& pythonWithFreetype()
   {
      static const std::string found = [] {
         for (const char* candidate : {"python3", "/usr/bin/python3"})
            if (runCommand(std::string(candidate) + " -c 'import freetype' 2>/dev/null") == 0)
               return std::string(candidate);
         return std::string();
      }();
      return found;
   }

   /// One line per character of text as FreeType renders it from file at a cell height of
   /// pixelHeight: advance, width, rows, left, top and the sum of the coverage bytes.
   constexpr const char* kFreetypeGlyphs = R"(
import ctypes, sys, freetype
from freetype import raw
class SizeRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("width", ctypes.c_long), ("height", ctypes.c_long),
                ("horiResolution", ctypes.c_uint), ("vertResolution", ctypes.c_uint)]
REAL_DIM = 1
file, height, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
face = freetype.Face(file)
request = SizeRequest(REAL_DIM, 0, height * 64, 0, 0)
assert raw.FT_Request_Size(face._FT_Face, ctypes.byref(request)) == 0
for c in text:
    face.load_char(c, freetype.FT_LOAD_RENDER)
    g = face.glyph
    b = g.bitmap
    inked = b.width > 0 and b.rows > 0
    print((g.advance.x + 32) >> 6, b.width, b.rows, g.bitmap_left if inked else 0, g.bitmap_top if inked else 0,
          sum(b.buffer))
)";
}

// What desktop font lists show is the family with its style: such a name is no family, and found
// by family alone it fell back to another, regular face.
TEST(FontRasterizer, FullNamesFindTheStyledFaces)
{
   const std::string text = "Hamburgefonstiv 0123";
   for (const char* fullName : {"DejaVu Sans Bold", "DejaVu Serif Italic", "DejaVu Sans Mono Bold Oblique",
                                "Liberation Serif Italic", "liberation sans bold italic"})
   {
      SCOPED_TRACE(fullName);
      const std::string expectedFile = commandOutput("fc-list -f '%{file}\\n' " + shellQuoted(std::string(":fullname=") + fullName) + " | sort | head -n 1");
      ASSERT_FALSE(expectedFile.empty()) << "the system has no face of that name";
      FacePtr face(Host::openFontFace(fullName, 24));
      ASSERT_TRUE(face);
      EXPECT_EQ(Host::fontFaceFile(face.get()), expectedFile);
      EXPECT_NE(Host::fontFaceFile(face.get()), fcMatchFile(fullName)) << "the family lookup's answer is another face";

      if (pythonWithFreetype().empty())
         continue;
      std::string printed;
      ASSERT_EQ(runCommand(pythonWithFreetype() + " -c " + shellQuoted(kFreetypeGlyphs) + " " + shellQuoted(expectedFile) +
                              " 24 " + shellQuoted(text),
                           &printed),
                0)
         << printed;
      std::string engine;
      for (char c : text)
      {
         Host::GlyphImage glyph;
         ASSERT_TRUE(Host::renderGlyph(face.get(), U32(U8(c)), glyph));
         U64 coverage = 0;
         for (U32 y = 0; y < glyph.height; y++)
            for (U32 x = 0; x < glyph.width; x++)
               coverage += glyph.pixels[S64(y) * glyph.pitch + x];
         engine += std::to_string(glyph.advance) + " " + std::to_string(glyph.width) + " " + std::to_string(glyph.height) +
                   " " + std::to_string(glyph.hasImage ? glyph.left : 0) + " " + std::to_string(glyph.hasImage ? glyph.top : 0) +
                   " " + std::to_string(coverage) + "\n";
      }
      EXPECT_EQ(engine, printed);
   }
   // The fallbacks stay for names that match nothing, styled or not.
   EXPECT_FALSE(FacePtr(Host::openFontFace("DejaVu Sans Boldest", 16)));
   EXPECT_FALSE(FacePtr(Host::openFontFace("Zzyzx No Such Face Bold", 16)));
}

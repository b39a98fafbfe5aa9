// What the OpenGL device computes without a window: gamma ramps, the full-screen mode for a
// request, what a mode change rebuilds, and the pixel format choice over formats a stand-in library
// describes.

#include "platformSDL/openGLDevice.h"

#include "gl/glFunctionTable.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

// Writing a gamma into 16-bit ramp entries and reading it back loses a little to truncation, hence
// the 0.01 tolerance; the values lie on both sides of 1.
TEST(OpenGLDeviceGamma, RampsRoundTripAndFlatRampsHaveNoGamma)
{
   U16 ramp[256];
   for (F32 gamma : {0.5f, 1.0f, 1.25f, 1.75f, 2.2f})
   {
      OpenGLDeviceSupport::rampFromGamma(gamma, ramp);
      F32 read = 0.0f;
      ASSERT_TRUE(OpenGLDeviceSupport::gammaFromRamp(ramp, read));
      EXPECT_NEAR(read, gamma, 0.01f);
   }
   OpenGLDeviceSupport::rampFromGamma(1.0f, ramp);
   EXPECT_EQ(ramp[0], 0);
   EXPECT_EQ(ramp[128], 32767); // 65535 * 0.5, truncated
   // The ramp's input is i / 256, not i / 255, so even a linear ramp ends short of full white:
   // 65535 * 255 / 256 = 65279.004, truncated.
   EXPECT_EQ(ramp[255], 65279);

   // Entries of only 0 and 65535 would divide by nothing.
   for (U32 i = 0; i < 256; ++i)
      ramp[i] = i < 128 ? 0 : 65535;
   // The marker value shows that a failed read leaves the caller's variable untouched.
   F32 gamma = -1.0f;
   EXPECT_FALSE(OpenGLDeviceSupport::gammaFromRamp(ramp, gamma));
   EXPECT_EQ(gamma, -1.0f);
}

TEST(OpenGLDeviceModes, FullScreenRequestsTakeTheNearestListedMode)
{
   Vector<Resolution> modes;
   for (const Resolution& mode : {Resolution(640, 480, 32), Resolution(800, 600, 16), Resolution(1024, 768, 32),
                                  Resolution(1280, 1024, 32), Resolution(1280, 1024, 16)})
      modes.push_back(mode);
   // The expected modes follow from the width difference plus the height difference, with a 16
   // against 32 bit depth adding just 1. For 720 x 540 x 32 that is 80 + 60 = 140 to 640 x 480 x
   // 32 and 80 + 60 + 1 = 141 to 800 x 600 x 16. In the last row the same 1 makes the later 16-bit
   // entry win, 4696 against 4697.
   const struct
   {
      Resolution request;
      Resolution expected;
   } cases[] = {
      {{800, 600, 32}, {800, 600, 16}},     // distance 1 beats 1024 x 768 x 32 (392)
      {{1024, 768, 32}, {1024, 768, 32}},   // listed
      {{1280, 1024, 24}, {1280, 1024, 32}}, // equal distances: the earliest
      {{720, 540, 32}, {640, 480, 32}},     // 140 against 141: nearest
      {{4000, 3000, 16}, {1280, 1024, 16}},
   };
   for (const auto& entry : cases)
   {
      Resolution chosen;
      ASSERT_TRUE(OpenGLDeviceSupport::closestMode(modes, entry.request, chosen));
      EXPECT_EQ(chosen, entry.expected) << entry.request.width << "x" << entry.request.height << "x"
                                        << entry.request.bpp;
   }
   Resolution chosen(1, 2, 3);
   EXPECT_FALSE(OpenGLDeviceSupport::closestMode(Vector<Resolution>(), Resolution(800, 600, 32), chosen));
   EXPECT_EQ(chosen, Resolution(1, 2, 3));
}

namespace
{
   // Starts from the device's own descriptor, so a format qualifies unless a case spoils it.
   // extraFlags can only add flags; a case that needs one removed clears it itself.
   WglPixelFormat format(U8 color, U8 depth, U8 stencil, U32 extraFlags = 0, U8 pixelType = WglTypeRGBA)
   {
      WglPixelFormat description;
      OpenGLDeviceSupport::initPixelFormatDescriptor(description, color, depth, stencil, false);
      description.flags |= extraFlags;
      description.pixelType = pixelType;
      return description;
   }

   class PixelFormatChoice : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         OpenGL::shutdown();
         ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
      }
      void TearDown() override
      {
         // The list has to be emptied before the shutdown, because setFormats needs the library
         // still loaded.
         setFormats({});
         OpenGL::shutdown();
      }

      void setFormats(const std::vector<WglPixelFormat>& formats)
      {
         // RTLD_NOLOAD finds the library only if it is already loaded, so the formats reach the
         // very copy that OpenGL::init opened. A failed assertion here leaves only this helper;
         // the calling test goes on.
         void* handle = dlopen(ZEMORA_FAKE_GL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
         ASSERT_NE(handle, nullptr);
         // The compiler cannot check this signature against the library's function; the two must
         // be changed together.
         auto set = reinterpret_cast<void (*)(const WglPixelFormat*, int)>(dlsym(handle, "fakeGLSetPixelFormats"));
         set(formats.data(), int(formats.size()));
         // Gives back only the reference taken by the dlopen above.
         dlclose(handle);
      }
   };
}

TEST(OpenGLDeviceModes, OnlyANewDepthOrSafeModeRebuildsTheWindowAndContext)
{
   using OpenGLDeviceSupport::ModeChange;
   // sixteen differs from small only in depth and large only in size, so a row's result can be
   // traced to what it changes.
   const Resolution small(800, 600, 32), large(1024, 768, 32), sixteen(800, 600, 16);
   const struct
   {
      const char* what;
      Resolution current;
      bool currentFullScreen;
      Resolution mode;
      bool fullScreen;
      bool safe;
      // A new depth outranks a change of style: windowed 32 bits to full-screen 16 bits is a
      // Rebuild. Safe mode turns the rows that enter, leave or stay in full screen into a Rebuild,
      // but a windowed resize is still a Keep.
      ModeChange expected;
   } cases[] = {
      {"size, windowed", small, false, large, false, false, ModeChange::Keep},
      {"size, full screen", small, true, large, true, false, ModeChange::Keep},
      {"to full screen", small, false, small, true, false, ModeChange::ChangeStyle},
      {"to a window", small, true, large, false, false, ModeChange::ChangeStyle},
      {"depth", small, true, sixteen, true, false, ModeChange::Rebuild},
      {"depth, to full screen", small, false, sixteen, true, false, ModeChange::Rebuild},
      {"first mode (no depth yet)", Resolution(), false, small, false, false, ModeChange::Rebuild},
      {"safe: size, windowed", small, false, large, false, true, ModeChange::Keep},
      {"safe: size, full screen", small, true, large, true, true, ModeChange::Rebuild},
      {"safe: to a window", small, true, small, false, true, ModeChange::Rebuild},
      {"safe: to full screen", small, false, small, true, true, ModeChange::Rebuild},
   };
   for (const auto& entry : cases)
      EXPECT_EQ(OpenGLDeviceSupport::planModeChange(entry.current, entry.currentFullScreen, entry.mode,
                                                     entry.fullScreen, entry.safe),
                entry.expected)
         << entry.what;
}

TEST(OpenGLDeviceModes, AnEmptyListHasNoFullScreenMode)
{
   Resolution chosen(1, 2, 3);
   EXPECT_FALSE(OpenGLDeviceSupport::closestMode(Vector<Resolution>(), Resolution(800, 600, 32), chosen));
   EXPECT_EQ(chosen, Resolution(1, 2, 3));
}

TEST_F(PixelFormatChoice, FollowsColourThenDepthThenStencil)
{
   const struct
   {
      const char* what;
      std::vector<WglPixelFormat> formats;
      U8 color, depth, stencil;
      // Counted from 1 as WGL does, with 0 for no match: the exact 16-bit format listed second
      // gives 2.
      S32 expected;
   } cases[] = {
      {"no formats", {}, 16, 16, 8, 0},
      {"generic, colour-index and single-buffered formats never qualify",
       {format(16, 16, 8, WglGenericFormat), format(16, 16, 8, 0, 1), []{ auto f = format(16, 16, 8); f.flags &= ~WglDoubleBuffer; return f; }()},
       16, 16, 8, 0},
      {"the exact colour wins over the first", {format(32, 24, 8), format(16, 16, 8)}, 16, 16, 8, 2},
      {"more colour wins while the best's colour is off", {format(16, 16, 0), format(24, 16, 0), format(32, 16, 0)}, 32, 16, 0, 3},
      {"worse colour can still win on depth", {format(32, 16, 8), format(16, 24, 8)}, 16, 24, 8, 2},
      {"equal colour, exact depth", {format(32, 16, 0), format(32, 24, 0)}, 32, 24, 0, 2},
      {"stencil grows only when asked for", {format(32, 24, 0), format(32, 24, 8)}, 32, 24, 0, 1},
      {"stencil asked for", {format(32, 24, 0), format(32, 24, 8)}, 32, 24, 8, 2},
   };
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(entry.what);
      setFormats(entry.formats);
      WglPixelFormat request;
      OpenGLDeviceSupport::initPixelFormatDescriptor(request, entry.color, entry.depth, entry.stencil, false);
      // There is no window, hence the null device context.
      const S32 chosen = OpenGLDeviceSupport::chooseBestPixelFormat(nullptr, request);
      EXPECT_EQ(chosen, entry.expected);
      // Without a match there is no entry to compare, and chosen - 1 would index before the list.
      if (chosen > 0)
         EXPECT_EQ(request.colorBits, entry.formats[size_t(chosen - 1)].colorBits);
   }
}

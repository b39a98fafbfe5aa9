#include "audio/openALBinding.h"
#include "audioTestSupport.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
   /// Whether a library of that soname is mapped into the process now.
   bool isMapped(const char* soname)
   {
      // RTLD_NOLOAD gives a handle only if the library is already mapped, so asking does not load
      // it. A handle that is returned still adds a reference, which dlclose has to give back;
      // otherwise the check itself would keep the library mapped.
      void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
      if (!handle)
         return false;
      dlclose(handle);
      return true;
   }

   TEST(OpenALBinding, FallbacksReportNoDevice)
   {
      startConsoleForTests();
      ConsoleCapture capture;
      EXPECT_FALSE(OpenAL::load("libzemora-no-such-openal.so.1"));
      EXPECT_FALSE(OpenAL::load("./libopenal.so.1")) << "a path is never loaded";
      EXPECT_FALSE(OpenAL::isLoaded());
      EXPECT_TRUE(capture.lines().empty()) << "no library fails quietly";

      // The fallback error codes are not zero, so code that compares alGetError with AL_NO_ERROR
      // sees a failure when no library is loaded.
      EXPECT_EQ(gOpenAL.alGetError(), 0xA003);
      EXPECT_EQ(gOpenAL.alGetEnumValue("AL_GAIN"), 0xA002);
      EXPECT_EQ(gOpenAL.alcGetError(nullptr), 0xA001);
      EXPECT_EQ(gOpenAL.alIsSource(1), AL_FALSE);
      EXPECT_EQ(gOpenAL.alcMakeContextCurrent(nullptr), ALC_FALSE);
      EXPECT_EQ(gOpenAL.alGetString(AL_VERSION), nullptr);
      EXPECT_EQ(gOpenAL.alcOpenDevice(nullptr), nullptr);
      EXPECT_EQ(gOpenAL.alGetFloat(AL_DOPPLER_FACTOR), 0.0f);
      EXPECT_EQ(gOpenAL.EAXSet(nullptr, 0, 0, nullptr, 0), 0);

      // Getters leave what the caller preset.
      ALfloat gain = 0.25f;
      // Each preset differs from zero, so a fallback that cleared its output would be noticed.
      ALint state = AL_PLAYING;
      ALfloat position[3] = {1, 2, 3};
      gOpenAL.alGetSourcef(1, AL_GAIN, &gain);
      gOpenAL.alGetSourcei(1, AL_SOURCE_STATE, &state);
      gOpenAL.alGetListener3f(AL_POSITION, &position[0], &position[1], &position[2]);
      EXPECT_EQ(gain, 0.25f);
      EXPECT_EQ(state, AL_PLAYING);
      EXPECT_EQ(position[2], 3.0f);
      // Generating leaves the id alone too, so a caller has to preset its ids if it wants to tell
      // that none were made.
      ALuint buffer = 77;
      gOpenAL.alGenBuffers(1, &buffer);
      EXPECT_EQ(buffer, 77u);
   }

   TEST(OpenALBinding, StandInLibraries)
   {
      const std::string root = ZEMORA_STANDIN_OPENAL_DIR;
      std::string output;
      EXPECT_EQ(runTestInChild("OpenALStandIn.DISABLED_Complete", "LD_LIBRARY_PATH='" + root + "/complete'", output), 0) << output;
      // Emptied so that a failure of the second child is not reported with the first one's text.
      output.clear();
      EXPECT_EQ(runTestInChild("OpenALStandIn.DISABLED_WithoutContextsDevice", "LD_LIBRARY_PATH='" + root + "/without-contexts-device'", output), 0)
         << output;
   }

   // Run by StandInLibraries in a child that finds a stand-in first.
   TEST(OpenALStandIn, DISABLED_Complete)
   {
      startConsoleForTests();
      ConsoleCapture capture;
      ASSERT_TRUE(OpenAL::load());
      EXPECT_TRUE(OpenAL::isLoaded());
      EXPECT_STREQ(gOpenAL.alGetString(AL_VERSION), "stand-in");
      // Missing extension functions are reported in this order, one line each, and do not make the
      // load fail.
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{" Missing OpenAL Extension function 'EAXSet'",
                                                           " Missing OpenAL Extension function 'EAXGet'"}));
      EXPECT_EQ(gOpenAL.EAXGet(nullptr, 0, 0, nullptr, 0), 0) << "a missing extension keeps its fallback";

      // The system counts references to a loaded library. If the second load left an extra one
      // behind, a single unload would not unmap the library and the isMapped check below would
      // fail.
      ASSERT_TRUE(OpenAL::load());
      OpenAL::unload();
      EXPECT_FALSE(isMapped(OpenAL::LibraryName)) << "loading twice leaves one library, which unload frees";
      EXPECT_EQ(gOpenAL.alGetString(AL_VERSION), nullptr);
   }

   // A missing core function, unlike a missing extension, fails the whole load. The library is
   // released and the entries already taken from it are replaced, so none points into unmapped
   // code.
   TEST(OpenALStandIn, DISABLED_WithoutContextsDevice)
   {
      startConsoleForTests();
      ConsoleCapture capture;
      EXPECT_FALSE(OpenAL::load());
      EXPECT_EQ(capture.texts(), std::vector<std::string>{" Missing OpenAL function 'alcGetContextsDevice'"});
      EXPECT_FALSE(OpenAL::isLoaded());
      EXPECT_FALSE(isMapped(OpenAL::LibraryName));
      EXPECT_EQ(gOpenAL.alGetError(), 0xA003);
      EXPECT_NE(gOpenAL.alcGetContextsDevice, nullptr) << "the fallbacks are back";
   }

   TEST(OpenALBinding, SystemLibraryOnTheNullBackend)
   {
      startConsoleForTests();
      // Set before loading, because the library reads its driver choice from the environment. The
      // null driver needs no sound hardware, so a device can be opened on any machine.
      setenv("ALSOFT_DRIVERS", "null", 1);
      ConsoleCapture capture;
      ASSERT_TRUE(OpenAL::load()) << "libopenal1 is installed";
      // The installed library has no reverb extension: two lines at every start.
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{" Missing OpenAL Extension function 'EAXSet'",
                                                           " Missing OpenAL Extension function 'EAXGet'"}));
      ALCdevice* device = gOpenAL.alcOpenDevice(nullptr);
      ASSERT_NE(device, nullptr);
      ALCcontext* context = gOpenAL.alcCreateContext(device, nullptr);
      ASSERT_NE(context, nullptr);
      EXPECT_TRUE(gOpenAL.alcMakeContextCurrent(context));
      EXPECT_EQ(gOpenAL.alcGetContextsDevice(context), device);
      ASSERT_NE(gOpenAL.alGetString(AL_VERSION), nullptr);
      EXPECT_NE(std::string(gOpenAL.alGetString(AL_VERSION)), "");
      EXPECT_EQ(gOpenAL.alGetEnumValue("AL_GAIN"), AL_GAIN);
      // The context is released, then destroyed, then its device closed, since a device with a
      // live context cannot be closed. All of it precedes the unload, which takes these functions
      // away.
      gOpenAL.alcMakeContextCurrent(nullptr);
      gOpenAL.alcDestroyContext(context);
      gOpenAL.alcCloseDevice(device);
      OpenAL::unload();
      EXPECT_EQ(gOpenAL.alGetError(), 0xA003);
   }
}

// The binding against the system's OpenGL (Mesa) under a virtual X server: the context functions
// over SDL, the extension flags against glxinfo's list, and the call log of a real frame.
//
// What it costs besides its own process (an X server, glxinfo and apitrace): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "gl/glCallLog.h"
#include "gl/platformGL.h"

#include "support/consoleTestSupport.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
   // Runs the command through the shell and collects its standard output. A pipe that can't be
   // opened and a command that prints nothing both give an empty string, and the exit status is
   // dropped, so a caller that needs to know about success must have the command print something,
   // as the tracer test does with "&& echo ok".
   std::string commandOutput(const std::string& command)
   {
      std::string output;
      if (std::FILE* pipe = popen(command.c_str(), "r"))
      {
         char buffer[4096];
         // The buffer isn't null-terminated, so each chunk is appended with the count fread
         // returned; a count of 0 ends the loop.
         for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            output.append(buffer, read);
         pclose(pipe);
      }
      return output;
   }

   /// The compatibility profile's extension list as glxinfo prints it.
   std::string glxinfoExtensions()
   {
      const std::string output = commandOutput("glxinfo 2>/dev/null");
      // The leading newline ties the match to the start of a line.
      const size_t start = output.find("\nOpenGL extensions:");
      if (start == std::string::npos)
         return "";
      // The section runs to the first blank line, or to the end of the output if none follows.
      const size_t end = output.find("\n\n", start + 1);
      return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
   }

   class GLBindingOnMesa : public DisplayTest
   {
   protected:
      void SetUp() override
      {
         DisplayTest::SetUp();
         // A skip or fatal failure in the base SetUp returns only from that function, so it has to
         // be checked here before a window is asked for.
         if (IsSkipped() || HasFatalFailure())
            return;
         startConsoleForTests();
         // init does nothing while a library is loaded, so whatever an earlier test left bound
         // must go first.
         OpenGL::shutdown();
         ASSERT_TRUE(OpenGL::init("opengl32", "glu32"));
         ASSERT_TRUE(OpenGL::usesSystemLibrary());
         mWindow = Host::openProbeWindow(64, 48);
         ASSERT_NE(mWindow, nullptr);
         WglPixelFormat request{};
         request.colorBits = 32;
         request.depthBits = 24;
         request.stencilBits = 8;
         // The pixel format has to be set on the window before a context can be created for it,
         // and the context must be current before any gl call.
         const int format = wglChoosePixelFormat(mWindow, &request);
         ASSERT_TRUE(wglSetPixelFormat(mWindow, format, &request));
         mContext = wglCreateContext(mWindow);
         ASSERT_NE(mContext, nullptr);
         ASSERT_TRUE(wglMakeCurrent(mWindow, mContext));
      }
      void TearDown() override
      {
         // GoogleTest runs TearDown even when SetUp stopped at an assertion, so the context may
         // still be null here.
         if (mContext)
         {
            // The context is released from the thread before it is deleted.
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(mContext);
         }
         Host::closeProbeWindow(mWindow);
         // This comes after the wgl calls above because they go through the function table, and
         // shutdown puts the placeholders back into it.
         OpenGL::shutdown();
      }

      WglDrawable mWindow = nullptr;
      WglContext mContext = nullptr;
   };
}

TEST_F(GLBindingOnMesa, ExtensionFlagsAgreeWithGlxinfo)
{
   const std::string listed = glxinfoExtensions();
   ASSERT_FALSE(listed.empty()) << "glxinfo printed no extension list";
   ConsoleCapture capture;
   ASSERT_TRUE(OpenGL::initExtensions());
   const OpenGL::ExtensionState& state = OpenGL::gExtensionState;
   // Each flag is checked twice: against glxinfo's list, and against a fixed expectation, which
   // catches a driver change that both sides would follow. The names without "GL_" still match
   // because the lookup is a substring search: "NV_vertex_array_range" would be found inside
   // "GL_NV_vertex_array_range".
   const struct
   {
      bool flag;
      const char* extension;
      bool expected; // what llvmpipe offers
   } cases[] = {
      {state.palettedTexture, "GL_EXT_paletted_texture", false},
      {state.vertexArrayRange, "NV_vertex_array_range", false},
      {state.multitexture, "GL_ARB_multitexture", true},
      {state.blendColor, "GL_EXT_blend_color", true},
      {state.blendMinMax, "GL_EXT_blend_minmax", true},
      {state.compiledVertexArray, "GL_EXT_compiled_vertex_array", true},
      {state.textureEnvCombine, "GL_EXT_texture_env_combine", true},
      {state.packedPixels, "GL_EXT_packed_pixels", true},
      {state.fogCoord, "GL_EXT_fog_coord", true},
      {state.arbTextureCompression, "GL_ARB_texture_compression", true},
      {state.s3tc, "GL_EXT_texture_compression_s3tc", true},
      {state.fxt1, "3DFX_texture_compression_FXT1", true},
      {state.anisotropic, "GL_EXT_texture_filter_anisotropic", true},
   };
   for (const auto& entry : cases)
   {
      EXPECT_EQ(entry.flag, listed.find(entry.extension) != std::string::npos) << entry.extension;
      EXPECT_EQ(entry.flag, entry.expected) << entry.extension;
   }
   GLint units = 0;
   // The driver is asked directly, so the scan's stored unit count is compared with a second
   // source.
   glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
   EXPECT_EQ(state.maxTextureUnits, U32(units));
   EXPECT_GE(state.maxTextureUnits, 2u);
   EXPECT_GE(state.maxAnisotropy, 2.0f);
   // Xvfb's GLX cannot change the swap interval.
   EXPECT_FALSE(state.swapInterval);
   EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "0");
   EXPECT_EQ(capture.texts().front(), "OpenGL Init: Enabled Extensions");
   // Bound extension entries reach the driver: no placeholder speaks.
   capture.clear();
   // Unit 1 is a valid argument only with two or more texture units, which the check on
   // maxTextureUnits covers.
   glActiveTextureARB(GL_TEXTURE1_ARB);
   glBlendEquationEXT(GL_FUNC_ADD_EXT);
   EXPECT_TRUE(capture.texts().empty());
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
   /// One small frame through the binding, without GLU.
   void drawFrame(WglDrawable window)
   {
      // Six vertices of two floats each. glVertexPointer keeps only the address, and the data is
      // read at glDrawArrays.
      static const GLfloat vertices[] = {0, 0, 32, 0, 0, 24, 32, 24, 64, 0, 64, 48};
      glViewport(0, 0, 64, 48);
      glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, 64, 48, 0, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glColor4ub(255, 0, 0, 255);
      glBegin(GL_TRIANGLES);
      glVertex2f(0, 0);
      glVertex2f(10, 0);
      glVertex2f(0, 10);
      glEnd();
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(2, GL_FLOAT, 0, vertices);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisable(GL_BLEND);
      // This is the last call whose name callNames keeps, so it must stay last for the check on
      // logged.back().
      glFinish();
      wglSwapBuffers(window);
   }

   // Reduces a call log or a trace dump to its gl function names in order, so that the two formats
   // can be compared. Rows that don't begin with "gl" are dropped, and so are glX calls.
   // skipHeader also selects the format: true for the log, false for the dump.
   std::vector<std::string> callNames(const std::string& text, bool skipHeader)
   {
      std::vector<std::string> names;
      size_t start = 0;
      int line = 0;
      while (start < text.size())
      {
         size_t end = text.find('\n', start);
         if (end == std::string::npos)
            end = text.size();
         std::string row = text.substr(start, end - start);
         start = end + 1;
         // The log opens with two rows that aren't calls. The counter advances only when
         // skipHeader is set, so a dump loses no rows.
         if (skipHeader && line++ < 2)
            continue;
         // "123 glClear(mask = ...)" in a dump; "glClear( 0x4100 = ... )" in the log.
         const size_t space = row.find(' ');
         // Cuts the call number off a dump row: "123 glClear(mask" becomes "glClear(mask".
         if (!skipHeader && space != std::string::npos && std::isdigit(static_cast<unsigned char>(row[0])))
            row = row.substr(space + 1);
         const size_t nameEnd = row.find_first_of("( \r");
         const std::string name = row.substr(0, nameEnd);
         if (name.rfind("gl", 0) == 0 && name.rfind("glX", 0) != 0)
            names.push_back(name);
      }
      return names;
   }
}

// Run by OneFrameLogsWhatATracerSees in a child process under the tracer.
TEST_F(GLBindingOnMesa, DISABLED_LoggedFrame)
{
   OpenGL::initExtensions();
   // Logging starts after the context and extension setup, so the log holds the frame's calls
   // alone.
   ASSERT_TRUE(OpenGL::enableLogging(true));
   drawFrame(mWindow);
   ASSERT_TRUE(OpenGL::enableLogging(false));
}

TEST_F(GLBindingOnMesa, OneFrameLogsWhatATracerSees)
{
#if defined(__SANITIZE_ADDRESS__)
   GTEST_SKIP() << "the tracer's preloaded library cannot run inside a sanitized program";
#endif
   // The shell's "command -v" prints nothing for an unknown program, so empty output means the
   // tool is missing.
   if (commandOutput("command -v apitrace").empty())
      ZEMORA_MISSING_TOOL("apitrace is not installed");
   TempDirectory directory;
   const std::string trace = directory / "frame.trace";
   // The child is this same test binary, found through /proc/self/exe. It starts inside the
   // temporary directory because the log is read from there as gl_log.txt. "ok" is printed only if
   // the cd and the traced run both succeed.
   const std::string command = "cd '" + directory.path().string() + "' && apitrace trace -o '" + trace + "' '" +
                               std::filesystem::read_symlink("/proc/self/exe").string() +
                               "' --gtest_filter=GLBindingOnMesa.DISABLED_LoggedFrame --gtest_also_run_disabled_tests"
                               " >/dev/null 2>&1 && echo ok";
   ASSERT_EQ(commandOutput(command), "ok\n");
   const std::vector<std::string> logged = callNames(TempDirectory::readFile(directory / "gl_log.txt"), true);
   const std::vector<std::string> traced = callNames(commandOutput("apitrace dump --color=never '" + trace + "'"), false);
   // drawFrame makes 22 gl calls. The lower bound also guards the search below, since an empty
   // sequence would be found in any trace.
   ASSERT_GE(logged.size(), 20u);
   EXPECT_EQ(logged.front(), "glViewport");
   EXPECT_EQ(logged.back(), "glFinish");
   // The frame's calls appear in the trace in the same order, none missing and none extra.
   auto found = std::search(traced.begin(), traced.end(), logged.begin(), logged.end());
   // A contiguous search is used instead of equality because the trace also holds the calls made
   // before logging began.
   EXPECT_NE(found, traced.end()) << "the logged calls are not one stretch of the traced calls";
}

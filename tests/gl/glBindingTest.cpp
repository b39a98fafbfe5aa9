// The OpenGL binding against stand-in libraries the tests build (tests/support/standins): which
// names are looked up where, what a missing name prints, what the extension scan sets and prints.

#include "gl/platformGL.h"

#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
   /// What the stand-in library recorded.
   std::string fakeCalls(const char* library)
   {
      // RTLD_NOLOAD yields a handle only if the library is already in the process, so this reads
      // the log of the very instance that init bound and never loads a fresh one. The handle still
      // counts as a reference, which dlclose gives back.
      void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
      if (!handle)
         return "<not loaded>";
      auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "fakeGLCalls"));
      // The text is copied into a string before the handle is closed, because the pointer comes
      // from the library.
      std::string result = calls ? calls() : "<no log>";
      dlclose(handle);
      return result;
   }

   void setFakeExtensions(const char* library, const char* extensions)
   {
      void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
      ASSERT_NE(handle, nullptr);
      auto set = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "fakeGLSetExtensions"));
      ASSERT_NE(set, nullptr);
      set(extensions);
      dlclose(handle);
   }

   // The function table and the extension state are globals, so each test starts and ends with a
   // shutdown. That also lets every placeholder print its message again, which keeps the expected
   // texts independent of test order.
   class GLBinding : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         OpenGL::shutdown();
      }
      void TearDown() override { OpenGL::shutdown(); }

      // Keeps the lines with a level other than 0. The placeholder messages are printed at level
      // 0, so they never show up here.
      std::vector<std::string> errorsAndWarnings(const ConsoleCapture& capture)
      {
         std::vector<std::string> texts;
         for (const ConsoleCapture::Line& line : capture.lines())
            if (line.level != 0)
               texts.push_back(line.text);
         return texts;
      }
   };

   /// The table as every entry's placeholder leaves it.
   OpenGL::FunctionTable placeholders()
   {
      // The shutdown makes sure no bound pointer is left. The table is then returned by value, so
      // the snapshot stays as it is when a later init changes the global one.
      OpenGL::shutdown();
      return OpenGL::gFunctionTable;
   }
}

TEST_F(GLBinding, PlaceholdersPrintTheirKindAndNameAndAnswerZero)
{
   // No library is loaded after SetUp, so each call below lands in its placeholder and returns the
   // zero of its type: a null pointer, 0, or GL_NO_ERROR for glGetError.
   ConsoleCapture capture;
   EXPECT_EQ(glGetString(GL_VENDOR), nullptr);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
   glActiveTextureARB(GL_TEXTURE0_ARB);
   gluOrtho2D(0, 1, 0, 1);
   EXPECT_EQ(wglCreateContext(nullptr), nullptr);
   EXPECT_EQ(wglSwapBuffers(nullptr), 0);
   EXPECT_EQ(wglSwapIntervalEXT(1), 0);
   // The kind in the message follows the group of the function: core, extension and GLU functions
   // all say GL, while the context functions are split into WGLD3D, WGL and WGLEXT.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "Could not load this GL function: glGetString",
                                 "Could not load this GL function: glGetError",
                                 "Could not load this GL function: glActiveTextureARB",
                                 "Could not load this GL function: gluOrtho2D",
                                 "Could not load this WGLD3D function: wglCreateContext",
                                 "Could not load this WGL function: wglSwapBuffers",
                                 "Could not load this WGLEXT function: wglSwapIntervalEXT",
                              }));
   for (const ConsoleCapture::Line& line : capture.lines())
      EXPECT_EQ(line.level, 0u) << line.text;
}

TEST_F(GLBinding, EveryListedNameHasItsCallName)
{
   // A name without its definition in platformGL.h would call the system library directly.
#define ZEMORA_TEST_TEXT(x) #x
// The extra step is needed because # turns its argument into text without expanding it.
// ZEMORA_TEST_TEXT(glAccum) would give "glAccum", while this macro expands the name first and
// gives "(OpenGL::gFunctionTable.glAccumEntry.active)".
#define ZEMORA_TEST_EXPANDED(x) ZEMORA_TEST_TEXT(x)
   // pair tells whether the table entry is a struct with an active pointer, as for most groups, or
   // a plain pointer, as for the WGL extensions.
   struct Case
   {
      const char* name;
      const char* expanded;
      bool pair;
   };
   // The list header is included with each macro defined to produce one row, so the array follows
   // the list by itself. In a row, #name keeps the bare name and the second field holds what a
   // caller's use of that name turns into.
   const Case cases[] = {
#define ZEMORA_GL_CORE(result, name, parameters, arguments) {#name, ZEMORA_TEST_EXPANDED(name), true},
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) {#name, ZEMORA_TEST_EXPANDED(name), true},
#define ZEMORA_GLU(result, name, parameters, arguments) {#name, ZEMORA_TEST_EXPANDED(name), true},
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) {#name, ZEMORA_TEST_EXPANDED(name), true},
#define ZEMORA_WGL(result, name, parameters, arguments) {#name, ZEMORA_TEST_EXPANDED(name), true},
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) {#name, ZEMORA_TEST_EXPANDED(name), false},
#include "gl/glFunctionList.h"
   };
   // The total is fixed on purpose: adding or removing a function in the list means changing this
   // number too.
   ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 394u);
   for (const Case& entry : cases)
   {
      // For a WGL extension the suffix is left out: wglSwapIntervalEXT must become
      // "(OpenGL::gFunctionTable.wglSwapIntervalEXTEntry)".
      std::string expected = std::string("(OpenGL::gFunctionTable.") + entry.name + "Entry" +
                             (entry.pair ? ".active)" : ")");
      EXPECT_EQ(entry.expanded, expected);
   }
}

TEST_F(GLBinding, CompleteLibraryBindsSilentlyAndCallsReachIt)
{
   ConsoleCapture capture;
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
   EXPECT_TRUE(errorsAndWarnings(capture).empty());
   EXPECT_TRUE(OpenGL::isLoaded());
   EXPECT_FALSE(OpenGL::usesSystemLibrary());

   glColor4ub(255, 128, 0, 7);
   glDrawArrays(GL_TRIANGLES, 2, 9);
   EXPECT_NE(wglCreateContext(reinterpret_cast<WglDrawable>(1)), nullptr);
   std::string calls = fakeCalls(ZEMORA_FAKE_GL_LIBRARY);
   // The three lines must stand next to each other in the log, but other calls may come before or
   // after them. GL_TRIANGLES is logged by its value, 4.
   EXPECT_NE(calls.find("glColor4ub(255, 128, 0, 7)\nglDrawArrays(4, 2, 9)\nwglCreateContext(ptr)\n"),
             std::string::npos)
      << calls;
   EXPECT_TRUE(capture.texts().empty());

   // Loading again while loaded rebinds nothing.
   ZEMORA_GL_ENTRY(glColor4ub).active = nullptr;
   // The null planted in the entry works as a marker: binding again would overwrite it, so finding
   // it unchanged shows that init returned true without touching the table.
   EXPECT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
   EXPECT_EQ(ZEMORA_GL_ENTRY(glColor4ub).active, nullptr);
}

TEST_F(GLBinding, MissingNamesAreReportedPerNameAndPerGroup)
{
   ConsoleCapture capture;
   // init succeeds even with functions missing. Each missing name gets its own line, followed by
   // one summary line for its group, in the order GL, GLU, WGL.
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_PARTIAL_LIBRARY, ZEMORA_FAKE_GL_PARTIAL_LIBRARY));
   EXPECT_EQ(errorsAndWarnings(capture), (std::vector<std::string>{
                                            " Missing OpenGL function 'glAccum'",
                                            "You are missing some OpenGL functions.  That's bad.",
                                            " Missing GLU function 'gluLookAt'",
                                            "You are missing some GLU functions.  That's bad.",
                                            " Missing WGL function 'wglShareLists'",
                                            "You are missing some WGL Functions.  That's REALLY bad.",
                                         }));
   // The missing function keeps its placeholder; its neighbours are bound.
   capture.clear();
   // One call on each side of the gap: glAccum still prints its placeholder message, while
   // glAlphaFunc reaches the library, where GL_LESS is logged as 513.
   glAccum(GL_ACCUM, 1.0f);
   glAlphaFunc(GL_LESS, 0.5f);
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"Could not load this GL function: glAccum"});
   EXPECT_NE(fakeCalls(ZEMORA_FAKE_GL_PARTIAL_LIBRARY).find("glAlphaFunc(513, 0.5)"), std::string::npos);
}

TEST_F(GLBinding, LibraryWithoutVertexBufferFunctionsBindsWithoutComplaint)
{
   ConsoleCapture capture;
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_NO_VERTEX_BUFFER_LIBRARY, ZEMORA_FAKE_GL_NO_VERTEX_BUFFER_LIBRARY));
   EXPECT_TRUE(capture.texts().empty());
   // Running the GL binding step once more on its own shows that its result, too, is unaffected by
   // the three absent functions.
   EXPECT_TRUE(OpenGL::bindGLFunctions());
   EXPECT_TRUE(capture.texts().empty());
   for (const char* name : {"glAvailableVertexBufferEXT", "glFreeVertexBufferEXT", "glFillVertexBufferEXT"})
      EXPECT_TRUE(OpenGL::isOptionalFunction(name)) << name;
   // An ordinary core function, an extension function and the empty name must all count as
   // required.
   for (const char* name : {"glAccum", "glVertexPointer", "glBlendEquationEXT", ""})
      EXPECT_FALSE(OpenGL::isOptionalFunction(name)) << name;
}

TEST_F(GLBinding, MissingLibraryFailsAndBindsNothing)
{
   // The snapshot is taken before the failing calls, so the comparison at the end covers every
   // entry of the table.
   OpenGL::FunctionTable before = placeholders();
   EXPECT_FALSE(OpenGL::init("/nonexistent/libGL.so", ZEMORA_FAKE_GL_LIBRARY));
   // Here the GL library exists and only GLU is missing. The table must still be unchanged, so a
   // half-successful load may not leave GL functions bound.
   EXPECT_FALSE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, "/nonexistent/libGLU.so"));
   EXPECT_FALSE(OpenGL::isLoaded());
   EXPECT_EQ(std::memcmp(&before, &OpenGL::gFunctionTable, sizeof(before)), 0);
}

TEST_F(GLBinding, ShutdownPutsEveryPointerBackToItsPlaceholder)
{
   OpenGL::FunctionTable before = placeholders();
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
   // The list names one extension from each of three groups, so the scan binds extension entries
   // on top of what init bound, and shutdown has both kinds to undo.
   setFakeExtensions(ZEMORA_FAKE_GL_LIBRARY, "GL_ARB_multitexture GL_EXT_blend_color WGL_EXT_swap_control");
   OpenGL::initExtensions();
   EXPECT_TRUE(OpenGL::gExtensionState.swapInterval);
   // Without this check the comparison after shutdown would also pass if nothing had ever been
   // bound.
   EXPECT_NE(std::memcmp(&before, &OpenGL::gFunctionTable, sizeof(before)), 0);
   OpenGL::shutdown();
   EXPECT_EQ(std::memcmp(&before, &OpenGL::gFunctionTable, sizeof(before)), 0);
   EXPECT_FALSE(OpenGL::gExtensionState.swapInterval);
   // Shutdown clears the swap interval flag but leaves this one set, so an extension flag doesn't
   // tell whether a library is still loaded.
   EXPECT_TRUE(OpenGL::gExtensionState.multitexture);
}

TEST_F(GLBinding, ContextFunctionPrefixFollowsTheLibraryName)
{
   // The prefix is "wd3d" when the name contains "d3d" in lower case, and "wgl" otherwise.
   // "OPENGL2D3D.DLL" and "myD3Dgl.dll" fail on case, and "3dfxvgl" has "3d" without the leading
   // "d". A full path works as well as a bare file name.
   const struct
   {
      const char* library;
      const char* prefix;
   } cases[] = {
      {"opengl2d3d.dll", "wd3d"}, {"opengl32", "wgl"},   {"OPENGL2D3D.DLL", "wgl"},
      {"myD3Dgl.dll", "wgl"},     {"3dfxvgl", "wgl"},    {"/lib/libd3dgl.so", "wd3d"},
   };
   for (const auto& entry : cases)
      EXPECT_STREQ(OpenGL::contextFunctionPrefix(entry.library), entry.prefix) << entry.library;
}

TEST_F(GLBinding, WrapperLibraryContextFunctionsAreLookedUpUnderItsPrefix)
{
   // The stand-in exports only "wgl" names, so a file named like the Direct3D wrapper reports
   // each of the nine prefixed names it looked for.
   TempDirectory directory;
   std::string wrapper = directory / "libopengl2d3d.so";
   std::filesystem::create_symlink(ZEMORA_FAKE_GL_LIBRARY, wrapper);
   ConsoleCapture capture;
   ASSERT_TRUE(OpenGL::init(wrapper.c_str(), ZEMORA_FAKE_GL_LIBRARY));
   std::vector<std::string> errors = errorsAndWarnings(capture);
   ASSERT_EQ(errors.size(), 10u);
   EXPECT_EQ(errors.front(), " Missing WGL function 'wd3dCopyContext'");
   EXPECT_EQ(errors[8], " Missing WGL function 'wd3dDescribeLayerPlane'");
   EXPECT_EQ(errors.back(), "You are missing some WGL Functions.  That's REALLY bad.");
}

TEST_F(GLBinding, ExtensionGroupsBindOnlyWhatIsAdvertised)
{
   // Each row gives the advertised list and which of the two functions must be bound after the
   // scan. The last row advertises nothing, so both must stay placeholders.
   const struct
   {
      const char* extensions;
      bool blendColorBound;
      bool blendEquationBound;
   } cases[] = {
      {"GL_EXT_blend_color", true, false},
      {"GL_EXT_blend_minmax", false, true},
      {"GL_EXT_blend_color GL_EXT_blend_minmax", true, true},
      {"", false, false},
   };
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(entry.extensions);
      // Each case needs a fresh table: init does nothing while loaded, and entries bound for the
      // previous case would otherwise remain.
      OpenGL::shutdown();
      ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
      setFakeExtensions(ZEMORA_FAKE_GL_LIBRARY, entry.extensions);
      ConsoleCapture capture;
      OpenGL::initExtensions();
      // Drops the lists printed by the scan, so that only the messages of the two calls below are
      // examined.
      capture.clear();
      glBlendColorEXT(1, 1, 1, 1);
      glBlendEquationEXT(GL_FUNC_ADD_EXT);
      // A placeholder message means the function was not bound, hence the negation. In the first
      // case glBlendColorEXT is silent and glBlendEquationEXT speaks.
      EXPECT_EQ(capture.contains("Could not load this GL function: glBlendColorEXT"), !entry.blendColorBound);
      EXPECT_EQ(capture.contains("Could not load this GL function: glBlendEquationEXT"), !entry.blendEquationBound);
   }
}

TEST_F(GLBinding, ExtensionScanSetsFlagsAndPrintsBothLists)
{
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
   setFakeExtensions(ZEMORA_FAKE_GL_LIBRARY,
                     "GL_ARB_multitexture GL_EXT_texture_edge_clamp GL_EXT_texture_filter_anisotropic "
                     "GL_EXT_fog_coord GL_ARB_texture_env_add GL_EXT_packed_pixels");
   // A value other than 0 is planted so that the later check for 0 proves the scan resets the
   // field.
   OpenGL::gExtensionState.metricsClass = 3;
   // Both preferences start out opposite to what the scan should leave behind, so the two checks
   // at the end can't pass by accident.
   Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", true);
   Con::setBoolVariable("$pref::OpenGL::force16BitTexture", false);
   ConsoleCapture capture;
   EXPECT_TRUE(OpenGL::initExtensions());

   const OpenGL::ExtensionState& state = OpenGL::gExtensionState;
   EXPECT_TRUE(state.multitexture && state.edgeClamp && state.anisotropic && state.fogCoord &&
               state.textureEnvAdd && state.packedPixels);
   // None of these were advertised, so their flags must be off.
   EXPECT_FALSE(state.palettedTexture || state.blendColor || state.s3tc || state.swapInterval ||
                state.vertexBuffer);
   EXPECT_EQ(state.maxTextureUnits, 4u);
   EXPECT_EQ(state.maxAnisotropy, 16.0f);
   EXPECT_EQ(state.metricsClass, 0u);

   // Both lists follow the scan's own order, not the order of the advertised string:
   // EXT_packed_pixels was given last but is printed second. The edge clamp and vertex buffer
   // flags appear in neither list, and an empty line closes the output.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "OpenGL Init: Enabled Extensions",
                                 "  ARB_multitexture (Max Texture Units: 4)",
                                 "  EXT_packed_pixels",
                                 "  EXT_fog_coord",
                                 "  (ARB|EXT)_texture_env_add",
                                 "  EXT_texture_filter_anisotropic (Max anisotropy: 16)",
                                 "OpenGL Init: Disabled Extensions",
                                 "  EXT_blend_color",
                                 "  EXT_blend_minmax",
                                 "  EXT_paletted_texture",
                                 "  EXT_compiled_vertex_array",
                                 "  NV_vertex_array_range",
                                 "  EXT_texture_env_combine",
                                 "  ARB_texture_compression",
                                 "  EXT_texture_compression_s3tc",
                                 "  3DFX_texture_compression_FXT1",
                                 "  WGL_EXT_swap_control",
                                 "",
                              }));
   EXPECT_TRUE(Con::getBoolVariable("$FogCoordSupported"));
   EXPECT_TRUE(Con::getBoolVariable("$AnisotropySupported"));
   // true is passed as the fallback value, so the check passes only if the scan really stored
   // false in the variable.
   EXPECT_FALSE(Con::getBoolVariable("$TextureCompressionSupported", true));
   EXPECT_FALSE(Con::getBoolVariable("$PalettedTextureSupported", true));
   EXPECT_FALSE(Con::getBoolVariable("$SwapIntervalSupported", true));
   // No paletted textures: a forced paletted preference turns into 16-bit textures.
   EXPECT_FALSE(Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture", true));
   EXPECT_TRUE(Con::getBoolVariable("$pref::OpenGL::force16BitTexture"));
}

TEST_F(GLBinding, WithoutMultitextureThereIsOneTextureUnit)
{
   ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
   // A null list instead of an empty one: the scan must get through it and still report one unit,
   // not zero.
   setFakeExtensions(ZEMORA_FAKE_GL_LIBRARY, nullptr);
   OpenGL::initExtensions();
   EXPECT_FALSE(OpenGL::gExtensionState.multitexture);
   EXPECT_EQ(OpenGL::gExtensionState.maxTextureUnits, 1u);
}

TEST(GLEnumNames, FollowTheirTables)
{
   // The functions that take this buffer can write their text into it. The actual field is a
   // std::string, so every result is copied before the next call reuses the buffer; with plain
   // pointers, several rows could end up showing the same text.
   char buffer[128];
   // Many rows probe the edge of a table. 0x207 is the last comparison function and 0x208 falls
   // outside; texture units run from 0x84C0 to 0x84DF, which is 32 of them, and 0x84E0 falls
   // outside. What an unknown value gives depends on the function: a fixed text for some, the
   // value in lower-case hex for others.
   const struct
   {
      std::string actual;
      const char* expected;
   } cases[] = {
      {OpenGL::booleanName(0), "GL_FALSE"},
      {OpenGL::booleanName(1), "GL_TRUE"},
      {OpenGL::booleanName(2), "OUT OF RANGE FOR BOOLEAN"},
      {OpenGL::compareFuncName(0x200), "GL_NEVER"},
      {OpenGL::compareFuncName(0x207), "GL_ALWAYS"},
      {OpenGL::compareFuncName(0x208), "!!! UNKNOWN !!!"},
      {OpenGL::texGenCoordName(0x2001), "GL_T"},
      {OpenGL::texGenCoordName(0x2002), "INVALID_COORD"},
      {OpenGL::primitiveName(0), "GL_POINTS"},
      {OpenGL::primitiveName(9), "GL_POLYGON"},
      {OpenGL::primitiveName(12), "0xc"},
      {OpenGL::capabilityName(0x0BE2), "GL_BLEND"},
      {OpenGL::capabilityName(0x8078), "GL_TEXTURE_COORD_ARRAY"},
      {OpenGL::capabilityName(0x8077), "0x8077"},
      {OpenGL::dataTypeName(0x1400), "GL_BYTE"},
      {OpenGL::dataTypeName(0x1406), "GL_FLOAT"},
      {OpenGL::dataTypeName(0x140A), "GL_DOUBLE"},
      {OpenGL::dataTypeName(0x1407), "!!! UNKNOWN !!!"},
      {OpenGL::blendFactorName(0x303, buffer), "GL_ONE_MINUS_SRC_ALPHA"},
      {OpenGL::blendFactorName(0x305, buffer), "0x305"},
      {OpenGL::blendFactorName(0x308, buffer), "0x308"},
      {OpenGL::textureUnitName(0x84C0, buffer), "GL_TEXTURE0_ARB"},
      {OpenGL::textureUnitName(0x84DF, buffer), "GL_TEXTURE31_ARB"},
      {OpenGL::textureUnitName(0x84E0, buffer), "0x84e0"},
      {OpenGL::textureUnitName(0, buffer), "0x0"},
   };
   for (const auto& entry : cases)
      EXPECT_EQ(entry.actual, entry.expected);
}

TEST_F(GLBinding, EachPlaceholderSpeaksOnceUntilTheTableIsBoundAgain)
{
   ConsoleCapture capture;
   // A tool making fonts without a display calls the same few functions for every texture.
   for (int texture = 0; texture < 3; ++texture)
   {
      // Starting at 0 gives glBindTexture a defined value even though no real glGenTextures fills
      // it in.
      GLuint name = 0;
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
   }
   // Three rounds of four calls make twelve calls but only three lines, one for each function, in
   // the order of first use. glTexParameteri alone is called six times.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "Could not load this GL function: glGenTextures",
                                 "Could not load this GL function: glBindTexture",
                                 "Could not load this GL function: glTexParameteri",
                              }));
   // A table reset (the library let go and the placeholders back) speaks again.
   OpenGL::shutdown();
   capture.clear();
   // Called twice to show both halves of the rule: the reset lets the message out again, and then
   // again only once.
   glBindTexture(GL_TEXTURE_2D, 1);
   glBindTexture(GL_TEXTURE_2D, 1);
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"Could not load this GL function: glBindTexture"});
}

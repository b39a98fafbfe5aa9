// The call log's logging, outline and metrics modes against the recording stand-in library.

#include "gl/glCallLog.h"
#include "gl/platformGL.h"

#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
   void* fakeLibrary()
   {
      return dlopen(ZEMORA_FAKE_GL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
   }

   /// The calls the stand-in received since the last clear.
   std::string driverCalls()
   {
      // The text belongs to the library, so it is copied into a std::string before the handle is
      // given back.
      void* handle = fakeLibrary();
      auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "fakeGLCalls"));
      std::string result = calls();
      dlclose(handle);
      return result;
   }

   // Lets a test compare the whole of driverCalls() with what one step caused, instead of
   // searching a growing record.
   void clearDriverCalls()
   {
      void* handle = fakeLibrary();
      reinterpret_cast<void (*)()>(dlsym(handle, "fakeGLClearCalls"))();
      dlclose(handle);
   }

   /// True when every logged pair points where the library does.
   bool activePointersAreLibraryPointers()
   {
      // Entries are named with ## right in the row macros: with the call names defined, a name
      // handed on to another macro would be replaced by its call first.
      const OpenGL::FunctionTable& table = OpenGL::gFunctionTable;
      // Each row of the function list expands to one comparison joined with &&, so a single
      // differing entry makes the result false for good. False therefore means at least one
      // pointer is redirected, not that all of them are.
      bool same = true;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) same = same && table.name##Entry.active == table.name##Entry.library;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) same = same && table.name##Entry.active == table.name##Entry.library;
#define ZEMORA_GLU(result, name, parameters, arguments) same = same && table.name##Entry.active == table.name##Entry.library;
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) same = same && table.name##Entry.active == table.name##Entry.library;
#define ZEMORA_WGL(result, name, parameters, arguments) same = same && table.name##Entry.active == table.name##Entry.library;
#include "gl/glFunctionList.h"
      return same;
   }

   // Cuts the text at each separator and leaves the separators out. An empty piece between two
   // separators is kept, but nothing is added after a final one: "a\r\n\r\nb\r\n" gives "a", ""
   // and "b".
   std::vector<std::string> splitLines(const std::string& text, const std::string& separator)
   {
      std::vector<std::string> lines;
      size_t start = 0;
      for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size())
         lines.push_back(text.substr(start, end - start));
      // A last piece without a separator still counts as a line; the log's closing line needs no
      // special case either way.
      if (start < text.size())
         lines.push_back(text.substr(start));
      return lines;
   }

   class GLCallLog : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         mPreviousDirectory = std::filesystem::current_path();
         std::filesystem::current_path(mDirectory.path());
         // The function table is global to the process, so whatever an earlier test left bound is
         // dropped before binding again.
         OpenGL::shutdown();
         ASSERT_TRUE(OpenGL::init(ZEMORA_FAKE_GL_LIBRARY, ZEMORA_FAKE_GL_LIBRARY));
         // The mask has the eight lowest group bits set, so the ARB and EXT entries the tests call
         // are bound as well as the core ones.
         OpenGL::bindExtensionFunctions(0xFF);
         // Anything the library was asked during initialisation is forgotten, so a test's first
         // driverCalls() starts with its own calls.
         clearDriverCalls();
      }
      void TearDown() override
      {
         // The modes go off while the library is still bound, since switching off puts the
         // library's pointers back and closes the log.
         Con::evaluate("GLEnableLogging(0); GLEnableOutline(0); GLEnableMetrics(0);");
         OpenGL::shutdown();
         // Fixture members are destroyed after TearDown, so the process has left the temporary
         // directory before mDirectory goes away.
         std::filesystem::current_path(mPreviousDirectory);
      }

      // Reads the file as it stands, also while logging is on. ModesExcludeEachOther relies on
      // that: it finds its glFlush line before the log is closed.
      std::string log() const { return TempDirectory::readFile(mDirectory / "gl_log.txt"); }

      TempDirectory mDirectory;
      std::filesystem::path mPreviousDirectory;
   };
}

// Switches each mode on and off alone. On must redirect at least one entry, and off must restore
// every one of them, so no mode leaves a wrapper behind for the next.
TEST_F(GLCallLog, WithNoModeEveryActivePointerIsItsLibraryPointer)
{
   EXPECT_TRUE(activePointersAreLibraryPointers());
   for (const char* mode : {"GLEnableLogging", "GLEnableOutline", "GLEnableMetrics"})
   {
      SCOPED_TRACE(mode);
      Con::evaluateFormatted("%s(1);", mode);
      EXPECT_FALSE(activePointersAreLibraryPointers());
      Con::evaluateFormatted("%s(0);", mode);
      EXPECT_TRUE(activePointersAreLibraryPointers());
   }
}

TEST_F(GLCallLog, ModesExcludeEachOther)
{
   Con::evaluate("GLEnableLogging(1);");
   ASSERT_TRUE(OpenGL::isLogging());
   glFlush();
   // Taken while the log is open. Comparing with it later shows that a repeated request neither
   // truncates the file nor writes a second time line.
   const std::string before = log();

   Con::evaluate("GLEnableOutline(1); GLEnableMetrics(true);");
   EXPECT_FALSE(OpenGL::isOutlining());
   EXPECT_FALSE(OpenGL::isCountingMetrics());
   // A second request leaves the open log as it is.
   Con::evaluate("GLEnableLogging(1);");
   EXPECT_EQ(log(), before);
   EXPECT_NE(before.find("glFlush\r\n"), std::string::npos);

   Con::evaluate("GLEnableLogging(0); GLEnableOutline(1);");
   EXPECT_TRUE(OpenGL::isOutlining());
   // The outline request that was refused under logging works once logging is off, and it is seen
   // in the table itself: the active glDrawArrays is now the outlining one.
   EXPECT_EQ(ZEMORA_GL_ENTRY(glDrawArrays).active, &OpenGL::outlineDrawArrays);
}

// Makes one call per row with logging on, then compares the file line by line with the rows. The
// rows cover the forms an argument can take: a known name, hexadecimal for a value without one
// (0x305), bits listed by name (0x4100 is 0x4000 plus 0x100), array contents, and MEM for a
// pointer.
TEST_F(GLCallLog, LogHasTheTimeLineOneLinePerCallAndTheClosingLine)
{
   // The lambdas that use these arrays capture them by reference, so the arrays must outlive the
   // loop that runs the calls.
   GLfloat colour[4] = {0.25f, 0.5f, 1.0f, 0.0f};
   GLfloat coordinates[2] = {0.5f, 2.0f};
   const struct
   {
      std::function<void()> call;
      // The expected line without its "\r\n", which splitLines removes.
      const char* line;
   } cases[] = {
      {[] { glColor4ub(255, 0, 0, 255); }, "glColor4ub"},
      {[] { glAccum(GL_LOAD, 1.0f); }, "glAccum"},
      {[] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }, "glClear( 0x4100 = GL_COLOR_BUFFER_BIT GL_DEPTH_BUFFER_BIT )"},
      {[] { glClear(0x600); }, "glClear( 0x600 = GL_STENCIL_BUFFER_BIT GL_ACCUM_BUFFER_BIT )"},
      {[] { glBlendFunc(GL_SRC_ALPHA, 0x305); }, "glBlendFunc( GL_SRC_ALPHA, 0x305 )"},
      {[] { glBegin(GL_TRIANGLE_FAN); }, "glBegin( GL_TRIANGLE_FAN )"},
      {[] { glEnable(GL_BLEND); }, "glEnable( GL_BLEND )"},
      {[] { glDisableClientState(0x8075); }, "glDisableClientState( 0x8075 )"},
      {[] { glDepthMask(GL_TRUE); }, "glDepthMask( GL_TRUE )"},
      {[] { glDepthFunc(GL_LEQUAL); }, "glDepthFunc( GL_LEQUAL )"},
      {[] { glDepthRange(0.1, 1.0); }, "glDepthRange( 0.1, 1 )"},
      {[] { glClearDepth(0.3); }, "glClearDepth( 0.3 )"},
      {[] { glCullFace(GL_FRONT_AND_BACK); }, "glCullFace( GL_BACK )"},
      {[] { glBindTexture(GL_TEXTURE_2D, 7); }, "glBindTexture( 0xde1, 7 )"},
      {[] { glAlphaFunc(GL_GREATER, 0.5f); }, "glAlphaFunc( 0x204, 0.5 )"},
      {[&] { glColor4fv(colour); }, "glColor4fv( 0.25,0.5,1,0 )"},
      {[] { glColor4f(1, 0.5f, 0, 1); }, "glColor4f( 1,0.5,0,1 )"},
      {[] { glVertexPointer(2, GL_FLOAT, 8, nullptr); }, "glVertexPointer( 2, GL_FLOAT, 8, MEM )"},
      {[] { glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr); }, "glDrawElements( GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, MEM )"},
      {[] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }, "glTexEnvi( 0x2300, 0x2200, 0x2100 )"},
      {[] { glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9729.0f); }, "glTexParameterf( 0xde1, 0x2801, 9729 )"},
      {[] { glTexGenfv(GL_S, GL_OBJECT_PLANE, nullptr); }, "glTexGenfv( GL_S, MEM )"},
      {[] { glViewport(0, 0, 640, 480); }, "glViewport( 0, 0, 640, 480 )"},
      {[] { gluOrtho2D(0, 640, 480, 0); }, "gluOrtho2D( 0, 640, 480, 0 )"},
      {[] { glActiveTextureARB(GL_TEXTURE1_ARB); }, "glActiveTextureARB( GL_TEXTURE1_ARB )"},
      {[] { glClientActiveTextureARB(0x84E0); }, "glClientActiveTextureARB( 0x84e0 )"},
      {[&] { glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, coordinates); }, "glMultiTexCoord2fvARB( GL_TEXTURE0_ARB, [0.5, 2] )"},
      {[] { glLockArraysEXT(0, 12); }, "glLockArraysEXT( 0, 12 )"},
      {[] { glBlendEquationEXT(0x8006); }, "glBlendEquationEXT( 32774 )"},
      {[] { glCompressedTexImage2DARB(GL_TEXTURE_2D, 0, 0, 4, 4, 0, 16, nullptr); }, "glCompressedTexImage2DARB(...)"},
      {[] { glColorTableEXT(1, 2, 3, 4, 5, nullptr); }, "glColorTableEXT(1, 2, 3, 4, 5, <data>)"},
   };

   Con::evaluate("GLEnableLogging(true);");
   ASSERT_TRUE(OpenGL::isLogging());
   for (const auto& entry : cases)
      entry.call();
   // Switching off writes the closing line, so the file is read only after this.
   Con::evaluate("GLEnableLogging(false);");

   const std::string text = log();
   ASSERT_GE(text.size(), 2u);
   EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
   std::vector<std::string> lines = splitLines(text, "\r\n");
   // The three extra lines are the time line, the empty line after it and the closing line. It is
   // an ASSERT because the loop below indexes lines by case number.
   ASSERT_EQ(lines.size(), std::size(cases) + 3);
   EXPECT_EQ(lines[0].size(), 24u) << lines[0]; // "Mon Dec 14 21:48:11 2026"
   EXPECT_EQ(lines[1], "");
   // Case i stands at line i + 2, behind the time line and the empty line.
   for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(lines[i + 2], cases[i].line);
   EXPECT_EQ(lines.back(), "*** CLOSING LOG ***");
   // The first line feed of the file must be the second half of the first "\r\n", so the time line
   // may not bring a line feed of its own.
   EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare line feed";

   // Every call still reached the library with its own arguments.
   std::string calls = driverCalls();
   // Position 0 means that logging made no library call of its own before the first logged one.
   EXPECT_EQ(calls.find("glColor4ub(255, 0, 0, 255)\n"), 0u) << calls;
   EXPECT_NE(calls.find("glBlendFunc(770, 773)\n"), std::string::npos);
}

TEST_F(GLCallLog, LoggingStaysOffWhenTheFileCannotBeCreated)
{
   // A directory that already has the log's name makes creating the file fail.
   std::filesystem::create_directory(mDirectory / "gl_log.txt");
   Con::evaluate("GLEnableLogging(1);");
   EXPECT_FALSE(OpenGL::isLogging());
   EXPECT_TRUE(activePointersAreLibraryPointers());
   // With the library's pointers still active, calls go on working after the failed request.
   glFlush();
   // The other modes are not blocked by the failed request.
   Con::evaluate("GLEnableMetrics(1);");
   EXPECT_TRUE(OpenGL::isCountingMetrics());
}

// Each filled primitive must become one run of GL_LINES over its edges. Vertices that complete no
// primitive are dropped: 7 vertices of GL_TRIANGLES give two triangles and ignore element 6, and 9
// of GL_QUADS ignore element 8. Counts too small for one primitive, zero and negative counts draw
// nothing.
TEST_F(GLCallLog, OutlineDrawsTheEdgesOfFilledPrimitives)
{
   const struct
   {
      GLenum mode;
      GLsizei count;
      const char* edges; // pairs of array elements between one glBegin(GL_LINES) and glEnd
   } cases[] = {
      {GL_TRIANGLES, 7, "0 1 1 2 0 2 3 4 4 5 3 5"},
      {GL_TRIANGLES, 2, ""},
      {GL_TRIANGLE_STRIP, 4, "0 1 0 2 1 2 1 3 2 3"},
      {GL_TRIANGLE_STRIP, 1, ""},
      {GL_TRIANGLE_STRIP, 0, ""},
      {GL_TRIANGLE_FAN, 4, "0 1 1 2 0 2 2 3 0 3"},
      {GL_TRIANGLE_FAN, 1, ""},
      {GL_QUADS, 9, "0 1 1 2 2 3 0 3 4 5 5 6 6 7 4 7"},
      {GL_QUAD_STRIP, 6, "0 1 0 2 1 3 2 3 2 4 3 5 4 5"},
      {GL_QUAD_STRIP, 2, ""},
      {GL_QUAD_STRIP, 3, ""},
      {GL_QUAD_STRIP, -5, ""},
   };
   Con::evaluate("GLEnableOutline(1);");
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(testing::Message() << "mode " << entry.mode << ", count " << entry.count);
      // Drawn from element 10 on, so that the element numbers show the offset was applied.
      clearDriverCalls();
      glDrawArrays(entry.mode, 10, entry.count);
      std::string expected;
      // No edges means no library call at all, not an empty glBegin and glEnd pair.
      if (*entry.edges)
      {
         expected = "glBegin(1)\n";
         // Element 0 of a row becomes glArrayElement(10), since the draw starts at 10.
         for (const std::string& element : splitLines(entry.edges, " "))
            expected += "glArrayElement(" + std::to_string(10 + std::stoi(element)) + ")\n";
         expected += "glEnd()\n";
      }
      EXPECT_EQ(driverCalls(), expected);
   }
}

TEST_F(GLCallLog, OutlinePassesLinesThroughAndReadsIndicesOfEachType)
{
   Con::evaluate("GLEnableOutline(1);");
   glDrawArrays(GL_LINE_STRIP, 0, 4);
   glDrawArrays(GL_POLYGON, 2, 5);
   // The line strip (3) arrives unchanged, while the polygon arrives as mode 2, which is
   // GL_LINE_LOOP: its outline is the loop through the same vertices.
   EXPECT_EQ(driverCalls(), "glDrawArrays(3, 0, 4)\nglDrawArrays(2, 2, 5)\n");

   // The values tell the index types apart: 300 does not fit in a byte and 70000 does not fit in
   // 16 bits, so reading with the wrong width would give other elements.
   const GLubyte bytes[] = {9, 8, 7};
   const GLushort shorts[] = {300, 301, 302};
   const GLuint ints[] = {70000, 70001, 70002};
   const struct
   {
      GLenum type;
      const void* indices;
      const char* first;
   } cases[] = {
      {GL_UNSIGNED_BYTE, bytes, "glArrayElement(9)\nglArrayElement(8)\n"},
      {GL_UNSIGNED_SHORT, shorts, "glArrayElement(300)\nglArrayElement(301)\n"},
      {GL_UNSIGNED_INT, ints, "glArrayElement(70000)\nglArrayElement(70001)\n"},
   };
   for (const auto& entry : cases)
   {
      clearDriverCalls();
      glDrawElements(GL_TRIANGLES, 3, entry.type, entry.indices);
      // rfind with position 0 is a starts-with test, so only the glBegin and the first edge are
      // compared.
      EXPECT_EQ(driverCalls().rfind(std::string("glBegin(1)\n") + entry.first, 0), 0u) << driverCalls();
   }

   clearDriverCalls();
   EXPECT_EQ(wglSwapBuffers(reinterpret_cast<WglDrawable>(1)), 1);
   // In outline mode a swap is followed by a clear of colour and depth: 16640 is 0x4100. Lines do
   // not cover the old picture the way filled shapes do.
   EXPECT_EQ(driverCalls(), "wglSwapBuffers(ptr)\nglClear(16640)\n");
}

TEST_F(GLCallLog, MetricsCountPrimitivesAndTrianglesInTheCurrentSlot)
{
   OpenGL::ExtensionState& state = OpenGL::gExtensionState;
   // The counters are global and outlive a test, so they start from zero here.
   for (U32 slot = 0; slot < 4; ++slot)
      state.triangleCount[slot] = state.primitiveCount[slot] = 0;
   Con::evaluate("GLEnableMetrics(1);");

   const struct
   {
      GLenum mode;
      GLsizei count;
      // Whole triangles only: 9 vertices of GL_TRIANGLES give 3, a strip of 6 gives 6 - 2 = 4 and
      // a fan of 5 gives 3. Quads and lines count none, and a strip or fan of fewer than two
      // vertices gives 0 rather than a wrapped unsigned number.
      U32 triangles;
   } cases[] = {
      {GL_TRIANGLES, 9, 3}, {GL_LINES, 9, 0},         {GL_TRIANGLE_STRIP, 6, 4}, {GL_TRIANGLE_FAN, 5, 3},
      {GL_QUADS, 8, 0},     {GL_TRIANGLE_STRIP, 1, 0}, {GL_TRIANGLE_FAN, 0, 0},   {GL_TRIANGLES, 2, 0},
   };
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(testing::Message() << "mode " << entry.mode << ", count " << entry.count);
      const U32 triangles = state.triangleCount[0];
      const U32 primitives = state.primitiveCount[0];
      glDrawArrays(entry.mode, 0, entry.count);
      EXPECT_EQ(state.triangleCount[0] - triangles, entry.triangles);
      // Every draw call counts as one primitive whatever its vertex count, even with a count of 0.
      EXPECT_EQ(state.primitiveCount[0] - primitives, 1u);
   }
   // The draws still reach the library, and elements count like arrays.
   EXPECT_NE(driverCalls().find("glDrawArrays(4, 0, 9)\n"), std::string::npos);
   // metricsClass selects the slot that is counted, so the next draw must show up in slot 3: six
   // indices are two triangles and one primitive.
   state.metricsClass = 3;
   const GLushort indices[] = {0, 1, 2, 2, 1, 3};
   glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
   EXPECT_EQ(state.triangleCount[3], 2u);
   EXPECT_EQ(state.primitiveCount[3], 1u);
   // Global state as well, so the default slot is put back.
   state.metricsClass = 0;

   // The counters are script variables from the first switch on; scripts may reset them.
   EXPECT_EQ(Con::getIntVariable("$OpenGL::triCount0"), S32(state.triangleCount[0]));
   EXPECT_EQ(Con::getIntVariable("$OpenGL::primCount3"), 1);
   Con::evaluate("$OpenGL::triCount0 = 0;");
   // The script variable and the C++ counter are the same memory: a write from script is seen here
   // at once.
   EXPECT_EQ(state.triangleCount[0], 0u);
}

// A table of functions bound by name is filled whole or not at all: the stand-in OpenGL library
// exports all three functions below, its partial variant hides the last two.
#include "host/sharedLibraryFunctions.h"

#include <gtest/gtest.h>

#include <string>

// The three as the stand-in library exports them; only their types are used here.
extern "C"
{
   void glClear(unsigned int mask);
   void glAccum(unsigned int operation, float value);
   void gluLookAt(double, double, double, double, double, double, double, double, double);
}

namespace
{
#define TEST_GL_FUNCTIONS(X) \
   X(glClear) \
   X(glAccum) \
   X(gluLookAt)

   struct GLFunctions
   {
      TEST_GL_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { TEST_GL_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };

   void untouched(unsigned int) {}
}

TEST(SharedLibraryFunctions, FillTheTableWholeOrLeaveItAsItWas)
{
   const struct
   {
      const char* what;
      const char* library;
      bool loaded;
      const char* missing; // the first function the library lacks
   } cases[] = {
      {"every function there", ZEMORA_FAKE_GL_LIBRARY, true, nullptr},
      {"two hidden", ZEMORA_FAKE_GL_PARTIAL_LIBRARY, true, "glAccum"},
      {"no such library", "libzemora-no-such-library.so.0", false, nullptr},
   };
   for (const auto& c : cases)
   {
      GLFunctions table;
      table.glClear = untouched;
      const Host::LibraryBinding binding = Host::bindLibraryFunctions(c.library, table);
      EXPECT_EQ(binding.loaded, c.loaded) << c.what;
      EXPECT_EQ(binding.missing ? std::string(binding.missing) : "", c.missing ? c.missing : "") << c.what;
      const bool bound = c.loaded && !c.missing;
      EXPECT_EQ(binding.bound(), bound) << c.what;
      if (bound)
      {
         EXPECT_NE(table.glClear, untouched) << c.what;
         EXPECT_NE(table.glAccum, nullptr) << c.what;
         EXPECT_NE(table.gluLookAt, nullptr) << c.what;
      }
      else
      {
         EXPECT_EQ(table.glClear, untouched) << c.what << ": a table not bound is left as it was";
         EXPECT_EQ(table.glAccum, nullptr) << c.what;
         EXPECT_EQ(table.gluLookAt, nullptr) << c.what;
      }
      if (!c.loaded)
      {
         const char* reason = Host::sharedLibraryError();
         EXPECT_NE(reason ? std::string(reason) : "", "") << c.what << ": the loader says why";
      }
   }
}

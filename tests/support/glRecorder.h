#pragma once
// A recording OpenGL table for unit tests: while a GLRecorder lives, every OpenGL, extension and
// GLU entry of the engine's function table logs its name and arguments instead of reaching a
// library, so drawing code runs without a context and tests read back what it asked for.
//
// Answers: glGenTextures hands out names 1, 2, 3, ...; glIsEnabled and the other queries return 0
// and leave their out-arguments alone. Arguments are logged as decimal integers, "%g" floats and
// "ptr" for pointers; glDeleteTextures logs the names it was given, and the image uploads add the
// first four bytes of their pixels (fewer when the image is smaller) as "data=RRGGBBAA" (hex)
// after their arguments. glDrawArrays also copies the vertices the client arrays point at (2D float
// positions and texture coordinates, four-byte colours) with the texture bound at the time, since
// the arrays are often scratch memory gone by the time a test looks.

#include "platform/types.h"

#include <string>
#include <vector>

struct GLCall
{
   std::string name;
   std::vector<std::string> args;

   /// An argument as an integer (0 when it is not one).
   long long arg(size_t index) const;
};

/// One vertex of an array draw, read from the client arrays (zeros for an array that is off or
/// of another layout).
struct GLArrayVertex
{
   float x = 0, y = 0;
   float u = 0, v = 0;
   unsigned char color[4] = {0, 0, 0, 0};
};

struct GLArrayDraw
{
   unsigned mode = 0;
   unsigned boundTexture = 0;
   std::vector<GLArrayVertex> vertices;
};

class GLRecorder
{
public:
   /// Installs the recording entries (saving what was there).
   GLRecorder();
   /// Puts the saved entries back.
   ~GLRecorder();
   GLRecorder(const GLRecorder&) = delete;
   GLRecorder& operator=(const GLRecorder&) = delete;

   const std::vector<GLCall>& calls() const { return mCalls; }
   void clear()
   {
      mCalls.clear();
      mArrayDraws.clear();
   }
   /// Every call of one function, in order.
   std::vector<GLCall> callsNamed(const std::string& name) const;
   size_t count(const std::string& name) const;
   /// The names of the calls, in order (for comparing sequences).
   std::vector<std::string> names() const;

   /// The recorder in use (null when none).
   static GLRecorder* active();
   /// Appends a call (used by the recording entries).
   void log(GLCall call) { mCalls.push_back(std::move(call)); }
   /// Every glDrawArrays with the vertices it read, in order.
   const std::vector<GLArrayDraw>& arrayDraws() const { return mArrayDraws; }
   void logArrayDraw(GLArrayDraw draw) { mArrayDraws.push_back(std::move(draw)); }
   U32 mNextTextureName = 1;

private:
   std::vector<GLCall> mCalls;
   std::vector<GLArrayDraw> mArrayDraws;
   struct Saved;
   Saved* mSaved;
   bool mBatchingWas = true;
};

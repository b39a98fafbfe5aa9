#pragma once
// A recording OpenGL table for unit tests: while a GLRecorder lives, every OpenGL, extension and
// GLU entry of the engine's function table logs its name and arguments instead of reaching a
// library, so drawing code runs without a context and tests read back what it asked for.
//
// Answers: glGenTextures hands out names 1, 2, 3, ...; glIsEnabled and the other queries return 0
// and leave their out-arguments alone. Arguments are logged as decimal integers, "%g" floats and
// "ptr" for pointers; glDeleteTextures logs the names it was given, and the image uploads add the
// first four bytes of their pixels (fewer when the image is smaller) as "data=RRGGBBAA" (hex)
// after their arguments.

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
   void clear() { mCalls.clear(); }
   /// Every call of one function, in order.
   std::vector<GLCall> callsNamed(const std::string& name) const;
   size_t count(const std::string& name) const;
   /// The names of the calls, in order (for comparing sequences).
   std::vector<std::string> names() const;

   /// The recorder in use (null when none).
   static GLRecorder* active();
   /// Appends a call (used by the recording entries).
   void log(GLCall call) { mCalls.push_back(std::move(call)); }
   U32 mNextTextureName = 1;

private:
   std::vector<GLCall> mCalls;
   struct Saved;
   Saved* mSaved;
};

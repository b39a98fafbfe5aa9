#pragma once
// A real OpenGL context for rendering tests and benchmarks before the game's window exists: the
// system OpenGL (Mesa) bound through the engine's function table, a hidden window of the given
// size and a context current on it, all through the host layer's own context functions. Needs a
// display (Xvfb in tests: see xvfbDisplay.h); error() says what failed when there is none.

#include <cstdint>
#include <string>
#include <vector>

class GLTestContext
{
public:
   GLTestContext(int width, int height);
   /// Releases the context and the window and unbinds OpenGL.
   ~GLTestContext();
   GLTestContext(const GLTestContext&) = delete;
   GLTestContext& operator=(const GLTestContext&) = delete;

   bool ok() const { return mError.empty(); }
   const std::string& error() const { return mError; }
   int width() const { return mWidth; }
   int height() const { return mHeight; }

   /// Makes the context current again (after other code, another renderer say, changed it).
   void makeCurrent();
   /// Shows the back buffer.
   void swap();

   /// RGBA bytes of a rectangle of the back buffer in window coordinates (top-left origin, rows
   /// top first), after every drawing command has finished.
   std::vector<uint8_t> readBack(int x, int y, int width, int height) const;
   /// One pixel of the back buffer as 0xRRGGBBAA.
   uint32_t pixel(int x, int y) const;

private:
   void* mWindow = nullptr;
   void* mContext = nullptr;
   int mWidth, mHeight;
   std::string mError;
};

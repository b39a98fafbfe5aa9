/*
 * Brings up OpenGL in stages: library, window, pixel format, context, then extensions. The first
 * stage that fails puts its reason in mError and ends the constructor, and ok() then keeps the
 * other methods away from the half-built context. The destructor undoes only the stages that were
 * reached.
 */
#include "support/glTestContext.h"

#include "host/glContext.h"
#include "gl/platformGL.h"

#include <algorithm>

GLTestContext::GLTestContext(int width, int height) : mWidth(width), mHeight(height)
{
   OpenGL::shutdown();
   if (!OpenGL::init("opengl32", "glu32") || !OpenGL::usesSystemLibrary())
   {
      mError = "the system OpenGL library could not be bound";
      return;
   }
   mWindow = Host::openProbeWindow(width, height);
   if (!mWindow)
   {
      mError = "no window could be opened (is there a display?)";
      return;
   }
   WglPixelFormat request{};
   request.size = sizeof(request);
   request.version = 1;
   request.flags = WglDoubleBuffer | WglDrawToWindow | WglSupportOpenGL;
   request.colorBits = 32;
   request.alphaBits = 8;
   request.depthBits = 24;
   request.stencilBits = 8;
   const int format = wglChoosePixelFormat(mWindow, &request);
   // A window needs its pixel format before a context can be created on it.
   if (format <= 0 || !wglSetPixelFormat(mWindow, format, &request))
   {
      mError = "no pixel format with 8-bit colour channels";
      return;
   }
   mContext = wglCreateContext(mWindow);
   if (!mContext || !wglMakeCurrent(mWindow, mContext))
   {
      mError = "no OpenGL context could be made current";
      return;
   }
   // Extension functions are looked up through the current context, so this waits until one is
   // current.
   OpenGL::initExtensions();
   glDrawBuffer(GL_BACK);
   glReadBuffer(GL_BACK);
}

GLTestContext::~GLTestContext()
{
   if (mContext)
   {
      // The context is released before it is deleted, and its window is closed only afterwards.
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(mContext);
   }
   if (mWindow)
      Host::closeProbeWindow(mWindow);
   OpenGL::shutdown();
}

void GLTestContext::makeCurrent()
{
   if (ok())
      wglMakeCurrent(mWindow, mContext);
}

void GLTestContext::swap()
{
   if (ok())
      wglSwapBuffers(mWindow);
}

std::vector<uint8_t> GLTestContext::readBack(int x, int y, int width, int height) const
{
   // Starts as zeros, so a context that failed yields black transparent pixels and pixel() still
   // finds its four bytes.
   std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
   if (!ok() || width <= 0 || height <= 0)
      return rows;
   glFinish();
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   std::vector<uint8_t> bottomUp(rows.size());
   // OpenGL counts rows from the bottom: in a window 480 high, a rectangle at y 10 of height 20 is
   // read from row 450.
   glReadPixels(x, mHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
   const size_t stride = size_t(width) * 4;
   // The last row read is the top one, so it is copied first.
   for (int row = 0; row < height; ++row)
      std::copy_n(bottomUp.data() + size_t(height - 1 - row) * stride, stride, rows.data() + size_t(row) * stride);
   return rows;
}

uint32_t GLTestContext::pixel(int x, int y) const
{
   const std::vector<uint8_t> one = readBack(x, y, 1, 1);
   return uint32_t(one[0]) << 24 | uint32_t(one[1]) << 16 | uint32_t(one[2]) << 8 | one[3];
}

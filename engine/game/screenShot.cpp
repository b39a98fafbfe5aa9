#include "game/screenShot.h"

#include "console/console.h"
#include "core/wholeFileWriter.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"

#include <cstring>
#include <vector>

bool writeScreenShot(const char* fileName, const char* format)
{
   if (!Video::getCurrentDevice())
      return false;
   const Point2I size = Platform::getWindowSize();
   if (size.x <= 0 || size.y <= 0)
      return false;

   WholeFileWriter stream;
   if (!stream.open(fileName))
   {
      Con::print("Failed to open file '%s'.", fileName);
      return true;
   }

   const U32 width = U32(size.x);
   const U32 height = U32(size.y);
   const U32 rowBytes = width * 3;
   std::vector<U8> pixels(size_t(width) * height * 4);
   // The picture on the screen is the last frame swapped out of the back buffer. Mesa keeps no
   // copy of it in the front buffer of a double-buffered window (that reads back black), but its
   // swap copies and leaves the back buffer holding the frame until the next one is drawn.
   // Anything still queued belongs to the frame being grabbed.
   dglFlush();
   glReadBuffer(GL_BACK);
   // Rows of RGB bytes are packed back to back: a width whose row is not a multiple of four
   // bytes would otherwise come back padded, and every row after the first would shear.
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

   // OpenGL's rows run bottom up.
   GBitmap bitmap(width, height, false, RGB);
   for (U32 row = 0; row < height; ++row)
      std::memcpy(bitmap.getAddress(0, S32(height - 1 - row)), pixels.data() + size_t(row) * rowBytes, rowBytes);

   if (std::strcmp(format, "JPEG") == 0)
      bitmap.writeJPEG(stream);
   else
      bitmap.writePNG(stream, false);
   stream.commit();
   return true;
}

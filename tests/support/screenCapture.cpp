/*
 * Looks at the screen through outside programs: xdotool finds a window, import saves its picture,
 * and two saved pictures are decoded and compared pixel by pixel. The window id found first is
 * what captureWindow takes, and the files it writes can go to pngDifference.
 */
#include "support/screenCapture.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "support/imageTools.h"
#include "support/waitUntil.h"

std::string findWindowByTitle(const std::string& title, int seconds)
{
   // Polled rather than `--sync`, which would wait for ever if the window never came.
   std::string regex = "^";
   // xdotool matches names as regular expressions, so special characters are escaped and the ends
   // anchored: "a.b (1)" becomes "^a\.b \(1\)$" and does not match a longer title.
   for (char c : title)
      regex += std::string("\\^$.|?*+()[]{}").find(c) == std::string::npos ? std::string(1, c) : std::string("\\") + c;
   regex += "$";
   std::string id;
   // The assignment inside the test keeps the latest answer, so id is still empty if the time runs
   // out.
   waitUntil([&] { return !(id = commandOutput("xdotool search --name " + shellQuoted(regex) + " 2>/dev/null | head -n 1")).empty(); },
             std::chrono::seconds(seconds), std::chrono::milliseconds(50));
   return id;
}

bool captureWindow(const std::string& windowId, const std::string& file, std::string* output)
{
   // PNG24: plain 8-bit RGB whatever the picture holds (ImageMagick would pick a palette for few
   // colours).
   return runCommand("import -window " + shellQuoted(windowId) + " " + shellQuoted("PNG24:" + file), output) == 0;
}

namespace
{
bool readPngFile(const std::string& path, GBitmap& bitmap)
{
   // Created only when absent, as a test may read pictures without having started the engine.
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   FileStream stream;
   return stream.open(path.c_str(), FileStream::Read) && readImage(bitmap, stream, ".png");
}

std::string describe(const ColorI& c)
{
   std::string text = "(";
   text += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + ")";
   return text;
}
} // namespace

std::string pngDifference(const std::string& first, const std::string& second)
{
   GBitmap a, b;
   if (!readPngFile(first, a))
      return "cannot read " + first;
   if (!readPngFile(second, b))
      return "cannot read " + second;
   if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
      return "sizes differ: " + std::to_string(a.getWidth()) + " x " + std::to_string(a.getHeight()) + " and " +
             std::to_string(b.getWidth()) + " x " + std::to_string(b.getHeight());
   size_t differing = 0;
   std::string firstFew;
   for (U32 y = 0; y < a.getHeight(); ++y)
      for (U32 x = 0; x < a.getWidth(); ++x)
      {
         ColorI ca, cb;
         a.getColor(x, y, ca);
         b.getColor(x, y, cb);
         // Alpha is left out of the comparison.
         if (ca.red == cb.red && ca.green == cb.green && ca.blue == cb.blue)
            continue;
         // Every differing pixel is counted but only the first five, row by row from y = 0, are
         // described: with 8 differences the text says 8 and lists 5.
         if (++differing <= 5)
            firstFew += " at " + std::to_string(x) + ", " + std::to_string(y) + ": " + describe(ca) + " and " + describe(cb) + ";";
      }
   if (differing == 0)
      return std::string();
   return std::to_string(differing) + " pixels differ," + firstFew;
}

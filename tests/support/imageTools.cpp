/*
 * Runs shell commands and collects their output, looks for a Python with Pillow, and loads images
 * by file extension. The Python search and commandOutput both go through runCommand; readImageFile
 * opens the file and leaves the choice of reader to readImage.
 */
#include "support/imageTools.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"

#include <cstdio>
#include <sys/wait.h>

std::string shellQuoted(const std::string& text)
{
   // Nothing is special inside single quotes except the quote itself, so each one closes the text,
   // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
   std::string quoted = "'";
   for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
   return quoted + "'";
}

int runCommand(const std::string& command, std::string* output)
{
   FILE* pipe = popen((command + " 2>&1").c_str(), "r");
   if (!pipe)
      return -1;
   char buffer[4096];
   size_t count;
   // Read to the end even when no output is wanted, so the command never stalls on a full pipe.
   while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
      if (output)
         output->append(buffer, count);
   const int status = pclose(pipe);
   // A command ended by a signal has no exit status and gives -1, as does a pipe that could not be
   // opened.
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string commandOutput(const std::string& command)
{
   std::string output;
   runCommand(command, &output);
   while (!output.empty() && output.back() == '\n')
      output.pop_back();
   return output;
}

const std::string& pythonWithPillow()
{
   // Searched once per program; later calls return the stored answer, even an empty one.
   static const std::string found = [] {
      // The Debian package's Pillow belongs to the system interpreter; a python3 earlier on the
      // PATH may lack it.
      for (const char* candidate : {"python3", "/usr/bin/python3"})
         if (runCommand(std::string(candidate) + " -c 'import PIL'") == 0)
            return std::string(candidate);
      return std::string();
   }();
   return found;
}

bool readImage(GBitmap& bitmap, Stream& stream, const std::string& extension)
{
   if (extension == ".png")
      return bitmap.readPNG(stream);
   if (extension == ".jpg")
      return bitmap.readJPEG(stream);
   if (extension == ".gif")
      return bitmap.readGIF(stream);
   if (extension == ".bmp")
      return bitmap.readMSBmp(stream);
   if (extension == ".bm8")
      return bitmap.readBmp8(stream);
   return bitmap.read(stream);
}

bool readImageFile(GBitmap& bitmap, const std::string& path)
{
   FileStream stream;
   if (!stream.open(path.c_str(), FileStream::Read))
      return false;
   // The readers convert rows in the frame allocator's scratch space.
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   // The dot stays in the extension, as readImage expects: "shot.png" gives ".png". The comparison
   // there is case-sensitive.
   const size_t dot = path.find_last_of('.');
   return readImage(bitmap, stream, dot == std::string::npos ? std::string() : path.substr(dot));
}

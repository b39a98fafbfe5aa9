#pragma once
// Bitmap arrays as Pillow draws them, for the tests that show containers on screen (the window's
// 23 pictures, the rollout's 12): black separators, every picture 16 x 16 and of its own colour,
// three to a band.

#include "core/color.h"
#include "support/imageTools.h"

#include <string>

/// Picture n's colour: never black, and no two alike.
inline ColorI windowEntryColor(int n)
{
   return ColorI(U8(30 + 9 * n), U8(230 - 8 * n), U8(n & 1 ? 70 : 170), 255);
}

/// Writes an array of `count` pictures as folder/name with Pillow; false (with Pillow's words in
/// output) when it could not, or when Pillow is not installed.
inline bool writeWindowArrayWithPillow(const std::string& folder, const std::string& name, std::string& output,
                                       int count = 23)
{
   if (pythonWithPillow().empty())
   {
      output = "Pillow is not installed";
      return false;
   }
   const std::string program = "import sys\n"
                               "from PIL import Image\n"
                               "w, h, per, count = 16, 16, 3, int(sys.argv[2])\n"
                               "bands = (count + per - 1) // per\n"
                               "image = Image.new('RGB', (per * (w + 1), 1 + bands * (h + 1)), (0, 0, 0))\n"
                               "for n in range(count):\n"
                               "    color = (30 + 9 * n, 230 - 8 * n, 70 if n % 2 else 170)\n"
                               "    left, top = (n % per) * (w + 1), 1 + (n // per) * (h + 1)\n"
                               "    image.paste(color, (left, top, left + w, top + h))\n"
                               "image.save(sys.argv[1])\n";
   return runCommand("cd " + shellQuoted(folder) + " && " + pythonWithPillow() + " -c " + shellQuoted(program) + " " +
                        shellQuoted(name) + " " + std::to_string(count),
                     &output) == 0;
}

// png2jpg: turns a PNG into a JPEG, and an RGBA PNG into a colour JPEG plus a grey ".alpha.jpg"
// holding its alpha channel (the pair the texture manager joins back into one RGBA texture).

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "dgl/gBitmap.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
   bool openForWrite(WholeFileWriter& stream, const std::string& name)
   {
      // Without a resource manager the path is opened directly, so the conversion does not depend
      // on one.
      if (ResourceManager::isCreated())
         return ResourceManager::openFileForSave(stream, name.c_str());
      return stream.open(name.c_str());
   }

   S32 convertPngToJpeg(const char* pngName, U32 quality)
   {
      // The quality is a static of GBitmap, not an argument of writeJPEG, so it has to be set
      // before each write. It keeps its last value after the return: 60 once an alpha image was
      // reached, else the quality asked for.
      GBitmap::sJpegQuality = quality;
      Con::print("Converting file: %s", pngName);

      char expanded[1024];
      if (!Con::expandScriptFilename(expanded, sizeof(expanded), pngName))
      {
         Con::print("Error: unable to open file: %s for reading\n", pngName);
         return -1;
      }
      std::string baseName = expanded;
      // "textures/rock.png" becomes "textures/rock.jpg" and "textures/rock.alpha.jpg". The search
      // heeds case, and a name without ".png" is kept whole, with the new extensions added to its
      // end.
      const size_t extension = baseName.find(".png");
      if (extension != std::string::npos)
         baseName.resize(extension);
      const std::string colorName = baseName + ".jpg";
      const std::string alphaName = baseName + ".alpha.jpg";

      FileStream source;
      if (!source.open(expanded, FileStream::Read))
      {
         Con::print("Error: unable to open file: %s for reading\n", pngName);
         return -1;
      }
      GBitmap image;
      if (!image.readPNG(source))
      {
         Con::print("Error: unable to read %s as a .PNG\n", pngName);
         return -1;
      }
      source.close();
      // Other formats stop here: the split below reads four bytes a pixel, and an image that is
      // not RGBA goes to the JPEG writer unchanged.
      if (image.getFormat() != RGB && image.getFormat() != RGBA)
      {
         Con::print("Error: %s is not a 24 or 32-bit .PNG\n", pngName);
         return -1;
      }

      // An RGB image is written straight from image; for RGBA this pointer moves to colorPart. The
      // two unique_ptrs own the split halves and free them on every early return.
      const GBitmap* color = &image;
      std::unique_ptr<GBitmap> colorPart, alphaPart;
      if (image.getFormat() == RGBA)
      {
         const U32 width = image.getWidth(), height = image.getHeight();
         colorPart.reset(new GBitmap(width, height, false, RGB));
         alphaPart.reset(new GBitmap(width, height, false, Alpha));
         const U8* in = image.getBits();
         U8* rgb = colorPart->getBits();
         U8* alpha = alphaPart->getBits();
         // Three bytes go to the colour image and the fourth to the alpha image, so two RGBA
         // pixels (8 bytes) become 6 and 2 bytes. The images are walked as one unbroken run, which
         // relies on rows without padding. Widening width first keeps the product from wrapping at
         // 32 bits.
         for (size_t i = 0, count = size_t(width) * height; i < count; ++i, in += 4)
         {
            *rgb++ = in[0], *rgb++ = in[1], *rgb++ = in[2];
            *alpha++ = in[3];
         }
         color = colorPart.get();
         Con::print("texture: width=%i, height=%i\n", S32(width), S32(height));
      }

      WholeFileWriter colorOut;
      if (!openForWrite(colorOut, colorName))
      {
         Con::print("Error: unable to open file: %s for writing\n", colorName.c_str());
         return -1;
      }
      // The || skips commit() when the write failed, so an incomplete JPEG is never committed.
      if (!color->writeJPEG(colorOut) || !colorOut.commit())
      {
         Con::print("Error: couldn't write RGB as a jpg\n");
         return -1;
      }

      // The colour file is already committed, so a -1 from this block does not undo it.
      if (alphaPart)
      {
         // The alpha image uses this fixed quality whatever the caller asked for.
         GBitmap::sJpegQuality = 60;
         WholeFileWriter alphaOut;
         if (!openForWrite(alphaOut, alphaName))
         {
            Con::print("Error: unable to open file: %s for writing\n", alphaName.c_str());
            return -1;
         }
         if (!alphaPart->writeJPEG(alphaOut) || !alphaOut.commit())
         {
            Con::print("Error: couldn't write alpha as a jpg\n");
            return -1;
         }
      }
      return 0;
   }
}

CONSOLE_FUNCTION(png2jpg, S32, 2, 3, "(pngFilename, [quality=90]) Writes the PNG as a JPEG beside it; an RGBA "
                                     "image also gets a grey .alpha.jpg of its alpha channel. 0 on success, -1 on failure.")
{
   // argc counts the function name too, so the optional quality is there only when argc is 3.
   const S32 quality = argc > 2 ? Str::toInt(argv[2]) : 90;
   // Clamped while still signed, so -5 becomes 0 and 250 becomes 100; converted to U32 first, -5
   // would turn into a huge number and end up as 100.
   return convertPngToJpeg(argv[1], U32(quality < 0 ? 0 : quality > 100 ? 100 : quality));
}

#pragma once
// Glyphs of the system's fonts as 8-bit coverage images. A face is found by family name through
// the system's font matching (aliases such as "Helvetica" included), else by its full name, and
// sized by its cell height (ascent plus descent) in pixels. Requests are made one at a time; every
// face shares one library handle and one result record.

#include "platform/types.h"

namespace Host
{
   struct FontFace;

   /// Where a face was found and how large its cell came out.
   struct FontFaceMetrics
   {
      U32 height = 0;  ///< ascent + descent in pixels
      U32 ascent = 0;  ///< baseline below the cell's top in pixels
   };

   /// One rendered glyph. pixels (rows top to bottom, pitch bytes apart, 0 transparent, 255
   /// opaque) stay valid until the next renderGlyph call on any face.
   struct GlyphImage
   {
      bool hasImage = false; ///< false for a glyph without an outline (the space)
      U32 width = 0, height = 0;
      S32 left = 0;     ///< the image's left edge right of the pen position
      S32 top = 0;      ///< the image's top edge above the baseline
      S32 advance = 0;  ///< the pen's horizontal advance in pixels
      const U8* pixels = nullptr;
      S32 pitch = 0;
   };

   /// Sets up the shared library handle (done on first use when not called).
   bool fontRasterizerInit();
   /// Frees the shared handle. Faces must have been closed.
   void fontRasterizerShutdown();

   /// Opens the face the system matches for family at a cell height of pixelHeight. A name that
   /// is no family (nor an alias of one) is looked up as a face's full name, the family with its
   /// style ("DejaVu Sans Bold", "Liberation Serif Italic"), as font lists show them. Null when
   /// neither finds a face (the system's last-resort face does not count), or the face cannot be
   /// loaded.
   FontFace* openFontFace(const char* family, U32 pixelHeight);
   void closeFontFace(FontFace* face);

   FontFaceMetrics fontFaceMetrics(const FontFace* face);
   /// The file the face was loaded from.
   const char* fontFaceFile(const FontFace* face);

   /// Renders the glyph of a Unicode code point. False when the face cannot render it.
   bool renderGlyph(FontFace* face, U32 codePoint, GlyphImage& out);
}

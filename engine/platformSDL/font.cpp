#include "platformSDL/font.h"

#include "host/fontRasterizer.h"

#include <cstring>

namespace
{
   /// The record every getCharInfo call overwrites and returns.
   PlatformFont::CharInfo sCharInfo;
}

PlatformFont* createPlatformFont(const char* name, U32 size, U32 charset)
{
   WinFont* font = new WinFont;
   if (font->create(name, size, charset))
      return font;
   delete font;
   return nullptr;
}

void WinFont::initSharedDC()
{
   Host::fontRasterizerInit();
}

void WinFont::destroySharedDC()
{
   Host::fontRasterizerShutdown();
}

void initPlatformFonts()
{
   WinFont::initSharedDC();
}

void shutdownPlatformFonts()
{
   WinFont::destroySharedDC();
}

WinFont::~WinFont()
{
   Host::closeFontFace(mFace);
}

bool WinFont::create(const char* name, U32 size, U32 charset)
{
   // The character set only names cache files; the face covers every character it has.
   (void)charset;
   if (!name || size == 0)
      return false;
   Host::FontFace* face = Host::openFontFace(name, size);
   if (!face)
      return false;
   Host::closeFontFace(mFace);
   mFace = face;
   const Host::FontFaceMetrics metrics = Host::fontFaceMetrics(face);
   mHeight = metrics.height;
   mBaseline = metrics.ascent;
   return true;
}

bool WinFont::isValidChar(UTF16 character) const
{
   return character != 0;
}

const PlatformFont::CharInfo& WinFont::getCharInfo(UTF16 character) const
{
   sCharInfo = CharInfo();
   sCharInfo.bitmapIndex = -1;
   Host::GlyphImage glyph;
   if (!Host::renderGlyph(mFace, character, glyph) || !glyph.hasImage)
   {
      // No outline (a blank): only the advance, when there is one.
      if (glyph.advance != 0)
      {
         sCharInfo.xIncrement = glyph.advance;
         sCharInfo.bitmapIndex = 0;
      }
      return sCharInfo;
   }
   sCharInfo.width = glyph.width;
   sCharInfo.height = glyph.height;
   sCharInfo.xOrigin = glyph.left;
   sCharInfo.yOrigin = glyph.top;
   sCharInfo.xIncrement = glyph.advance;
   // The rasteriser's rows may be padded; the record's rows are exactly width bytes.
   sCharInfo.bitmapData = new U8[size_t(glyph.width) * glyph.height];
   for (U32 row = 0; row < glyph.height; row++)
      std::memcpy(sCharInfo.bitmapData + size_t(row) * glyph.width, glyph.pixels + S64(row) * glyph.pitch, glyph.width);
   return sCharInfo;
}

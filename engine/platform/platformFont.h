#pragma once
// A font of the system, as the font cache asks it for glyphs: per character the metrics and an
// 8-bit coverage bitmap. The font cache copies what it needs into its own sheets and tables.

#include "platform/types.h"

class PlatformFont
{
public:
   struct CharInfo
   {
      S16 bitmapIndex = -1; ///< -1: a bitmap is supplied; 0: an advance but no outline
      U32 xOffset = 0;      ///< position in a glyph sheet (the font cache fills it)
      U32 yOffset = 0;
      U32 width = 0;        ///< the glyph's black box in pixels
      U32 height = 0;
      S32 xOrigin = 0;      ///< the black box's left edge right of the pen
      S32 yOrigin = 0;      ///< the black box's top edge above the baseline
      S32 xIncrement = 0;   ///< the horizontal advance
      /// width x height coverage bytes, rows top to bottom without padding; allocated with new[]
      /// and owned by the caller from then on; null without a bitmap.
      U8* bitmapData = nullptr;
   };

   virtual ~PlatformFont() = default;

   /// Asks about the first character of a UTF-8 text.
   virtual bool isValidChar(const UTF8* text) const;
   virtual bool isValidChar(UTF16 character) const = 0;
   virtual U32 getFontHeight() const = 0;
   virtual U32 getFontBaseline() const = 0;
   /// The record stays valid until the next getCharInfo call of any platform font.
   virtual const CharInfo& getCharInfo(const UTF8* text) const;
   virtual const CharInfo& getCharInfo(UTF16 character) const = 0;
   virtual bool create(const char* name, U32 size, U32 charset) = 0;
};

/// Makes the platform's font of that face and cell height; null when it cannot.
PlatformFont* createPlatformFont(const char* name, U32 size, U32 charset);

/// Starts the platform's font rasterizer (once, before the first font is made) and stops it
/// (after the last font is gone): the program's entry point brackets the game with them.
void initPlatformFonts();
void shutdownPlatformFonts();

#pragma once
// A platform font with fixed glyph sizes, so font tests know exactly where each glyph goes.

#include "dgl/gFont.h"
#include "platform/platformFont.h"

#include <cstring>
#include <set>

class FixedPlatformFont : public PlatformFont
{
public:
   U32 height = 20, baseline = 16;
   U32 glyphWidth = 10, glyphHeight = 12;
   S32 xIncrement = 11;
   /// Units the font does not have (0 never counts).
   std::set<UTF16> missing = { UTF16('\t') };
   mutable U32 requests = 0;

   using PlatformFont::getCharInfo;
   using PlatformFont::isValidChar;
   bool isValidChar(UTF16 c) const override { return c != 0 && !missing.count(c); }
   U32 getFontHeight() const override { return height; }
   U32 getFontBaseline() const override { return baseline; }
   bool create(const char*, U32, U32) override { return true; }
   const CharInfo& getCharInfo(UTF16 c) const override
   {
      requests++;
      static CharInfo info;
      info = CharInfo();
      info.xIncrement = xIncrement;
      if (c == ' ')
      {
         info.bitmapIndex = 0;
         return info;
      }
      info.width = glyphWidth;
      info.height = glyphHeight;
      info.xOrigin = 1;
      info.yOrigin = S32(glyphHeight);
      info.bitmapData = new U8[glyphWidth * glyphHeight];
      // Each glyph's pixels carry its code unit, so tests can find it in a sheet.
      std::memset(info.bitmapData, U8(c), glyphWidth * glyphHeight);
      return info;
   }
};

/// A font over a fixed platform font (the test owns the result).
inline GFont* makeFixedFont(FixedPlatformFont* platform = nullptr)
{
   return GFont::makeFont(platform ? platform : new FixedPlatformFont, "Fixed", 20, 0);
}

#pragma once
// The platform font over the host layer's rasteriser: one face per font, glyphs rendered on
// request into the one shared result record.

#include "platform/platformFont.h"

namespace Host
{
   struct FontFace;
}

class WinFont : public PlatformFont
{
public:
   WinFont() = default;
   ~WinFont() override;
   WinFont(const WinFont&) = delete;
   WinFont& operator=(const WinFont&) = delete;

   using PlatformFont::getCharInfo;
   using PlatformFont::isValidChar;
   bool isValidChar(UTF16 character) const override;
   U32 getFontHeight() const override { return mHeight; }
   U32 getFontBaseline() const override { return mBaseline; }
   const CharInfo& getCharInfo(UTF16 character) const override;
   bool create(const char* name, U32 size, U32 charset) override;

   /// Sets up and frees the rasteriser state every font shares; the program's entry calls them.
   static void initSharedDC();
   static void destroySharedDC();

private:
   Host::FontFace* mFace = nullptr;
   U32 mHeight = 0;
   U32 mBaseline = 0;
};

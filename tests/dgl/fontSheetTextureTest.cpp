// Glyph sheets as textures: each sheet is a kept kind-3 texture with nearest filtering, named
// "newfont_%d" (made) or "font_%d" (read from a cache file), which outlives the font only while
// someone holds a copy of its handle.

#include "core/memStream.h"
#include "dgl/fontTestSupport.h"
#include "dgl/gFont.h"
#include "dgl/recordingDrawTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   class FontSheetTextureTest : public RecordingDrawTest
   {
   protected:
      static U32 textureCount()
      {
         U32 count = 0;
         for (TextureObject* object = TextureManager::first(); object; object = object->next)
            count++;
         return count;
      }
   };
}

TEST_F(FontSheetTextureTest, SheetsAreKeptNearestFilteredKindThreeTextures)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   // 301 glyphs: the last one opens a second sheet.
   for (UTF16 c = 0x100; c < 0x100 + 301; c++)
      font->getCharInfo(c);
   ASSERT_EQ(font->getSheetCount(), 2u);
   for (U32 i = 0; i < 2; i++)
   {
      SCOPED_TRACE(i);
      TextureHandle sheet = font->getTextureHandle(i);
      ASSERT_FALSE(sheet.isNull());
      TextureObject* object = sheet.getObject();
      EXPECT_EQ(object->type, SuppliedMipsTexture);
      EXPECT_STREQ(object->texFileName, font->getSheetName(i));
      EXPECT_EQ(object->bitmap, font->getSheetBitmap(i));
      EXPECT_TRUE(object->filterNearest);
      EXPECT_FALSE(object->clamp);
      EXPECT_EQ(sheet.getWidth(), 256u);
      EXPECT_EQ(sheet.getHeight(), 256u);
      EXPECT_NE(sheet.getGLName(), 0u);
   }
   EXPECT_TRUE(font->getTextureHandle(2).isNull());

   // The nearest filter reaches GL for each sheet's name.
   U32 nearest = 0;
   for (const GLCall& call : gl->callsNamed("glTexParameteri"))
      if (call.arg(1) == GL_TEXTURE_MAG_FILTER && call.arg(2) == GL_NEAREST)
         nearest++;
   EXPECT_GE(nearest, 2u);
}

TEST_F(FontSheetTextureTest, SheetTexturesGoWithTheFontUnlessAHandleIsHeld)
{
   const U32 before = textureCount();
   std::unique_ptr<GFont> font(makeFixedFont());
   font->getCharInfo('a');
   EXPECT_EQ(textureCount(), before + 1);
   TextureHandle held = font->getTextureHandle(0);
   const U8 pixel = *font->getSheetBitmap(0)->getAddress(0, 0);
   font.reset();
   // The held copy keeps the texture and its pixels.
   EXPECT_EQ(textureCount(), before + 1);
   ASSERT_NE(held.getBitmap(), nullptr);
   EXPECT_EQ(*held.getBitmap()->getAddress(0, 0), pixel);
   held.unlock();
   EXPECT_EQ(textureCount(), before);
}

TEST_F(FontSheetTextureTest, AFontMadeBeforeTheTextureManagerRegistersItsSheetsWhenAsked)
{
   TextureManager::preDestroy();
   TextureManager::destroy();
   std::unique_ptr<GFont> font(makeFixedFont());
   font->getCharInfo('a');
   EXPECT_TRUE(font->getTextureHandle(0).isNull());

   TextureManager::create();
   gl->clear();
   TextureHandle sheet = font->getTextureHandle(0);
   ASSERT_FALSE(sheet.isNull());
   EXPECT_EQ(sheet.getBitmap(), font->getSheetBitmap(0));
   // Registration uploads the pixels as they are now, glyph included.
   ASSERT_EQ(gl->count("glTexImage2D"), 1u);
   EXPECT_EQ(gl->count("glTexSubImage2D"), 0u);
   sheet = TextureHandle();
   font.reset();
}

TEST_F(FontSheetTextureTest, SheetsReadFromACacheFileAreNamedFontAndSurviveAFlush)
{
   std::unique_ptr<GFont> made(makeFixedFont());
   made->getCharInfo('a');
   std::vector<U8> buffer(1 << 20);
   MemStream out(U32(buffer.size()), buffer.data(), false, true);
   ASSERT_TRUE(made->write(out));
   const U32 size = out.getPosition();
   made.reset();

   GFont read;
   MemStream in(size, buffer.data(), true, false);
   ASSERT_TRUE(read.read(in));
   ASSERT_EQ(read.getSheetCount(), 1u);
   EXPECT_EQ(std::string(read.getSheetName(0)).rfind("font_", 0), 0u) << read.getSheetName(0);
   TextureHandle sheet = read.getTextureHandle(0);
   ASSERT_FALSE(sheet.isNull());
   EXPECT_STREQ(sheet.getName(), read.getSheetName(0));

   // A display change rebuilds the sheet from the kept bitmap under a fresh name.
   const U32 oldName = sheet.getGLName();
   gl->clear();
   TextureManager::flush();
   EXPECT_NE(sheet.getGLName(), 0u);
   EXPECT_NE(sheet.getGLName(), oldName);
   EXPECT_EQ(gl->count("glTexImage2D"), 1u);
   sheet = TextureHandle();
}

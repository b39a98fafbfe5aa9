// The texture manager on the recording GL table: what each kind uploads and keeps, lookup and
// identity, reference counts and holding, reduction, chunk geometry, the script functions, and
// releasing and resurrecting every texture around a display change.

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "platform/platformAssert.h"
#include "gl/glFunctionTable.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
   /// Collects fatal assertions instead of ending the process.
   class AssertCatcher : public PlatformAssert
   {
   public:
      // The text is copied into a std::string, so a test can read it after the caller's buffer has
      // gone. Messages build up in the order raised, which lets a test check both the last one and
      // the total.
      bool processAssert(Type type, const char*, U32, const char* message) override
      {
         messages.push_back(message);
         return false;
      }
      std::vector<std::string> messages;
   };

   // Every byte gets the same value, whatever the format, so a four-byte sample of an upload can
   // be predicted without knowing the pixel layout. The caller receives a raw pointer and has to
   // pass it to a handle or a smart pointer.
   GBitmap* makeBitmap(U32 width, U32 height, BitmapFormat format = RGB, U8 value = 0x80)
   {
      GBitmap* bitmap = new GBitmap(width, height, false, format);
      std::memset(bitmap->getBits(), value, bitmap->getByteSize());
      return bitmap;
   }

   class TextureManagerTest : public GameTreeTest
   {
   protected:
      // The order matters: the base fixture comes first, the catcher replaces the default
      // assertion handler before the manager exists, and the recorder comes last, so its call list
      // starts with what the test itself does.
      void SetUp() override
      {
         GameTreeTest::SetUp();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         registerBitmapResourceLoaders();
         PlatformAssert::destroy();
         catcher = new AssertCatcher;
         PlatformAssert::create(catcher);
         // The real extension state is copied before being reset, and TearDown puts it back. The
         // tests then run with edge clamping, anisotropy and a maximum of 8, whatever the machine
         // offers; a test that needs compression switches it on itself.
         saved = OpenGL::gExtensionState;
         OpenGL::gExtensionState = OpenGL::ExtensionState{};
         OpenGL::gExtensionState.edgeClamp = true;
         OpenGL::gExtensionState.anisotropic = true;
         OpenGL::gExtensionState.maxAnisotropy = 8.0f;
         gTexturePrefs = TexturePreferences{};
         TextureManager::create();
         // With all three reductions at zero, a chain is uploaded from its full size. The level
         // counts in the tests rely on this unless they set a reduction of their own.
         TextureManager::setMipReduction(0);
         TextureManager::setSkyMipReduction(0);
         TextureManager::setInteriorMipReduction(0);
         gl.reset(new GLRecorder);
      }
      void TearDown() override
      {
         // The handles are locals of the test body, so they are gone by now. The manager is torn
         // down while the recorder is still in place, so any GL call it makes on the way out still
         // has somewhere to go.
         TextureManager::preDestroy();
         TextureManager::destroy();
         gl.reset();
         OpenGL::gExtensionState = saved;
         gTexturePrefs = TexturePreferences{};
         // Installs the default handler again, so a failed assertion in a later test is no longer
         // collected by this fixture's catcher.
         PlatformAssert::destroy();
         PlatformAssert::create();
         GameTreeTest::TearDown();
      }

      void writePng(const std::string& name, U32 width, U32 height, BitmapFormat format = RGB, U8 value = 0x40)
      {
         std::unique_ptr<GBitmap> bitmap(makeBitmap(width, height, format, value));
         writeBitmap(name, *bitmap, false);
      }
      // An ASSERT_TRUE that fails here leaves only this helper. The calling test is marked as
      // failed but runs on, so later failures about missing textures may stem from here.
      void writeBitmap(const std::string& name, const GBitmap& bitmap, bool jpeg)
      {
         // The empty file is written first, so the path already exists when FileStream opens it
         // for writing.
         dir.writeFile(name, "");
         FileStream stream;
         ASSERT_TRUE(stream.open((dir / name).c_str(), FileStream::Write));
         ASSERT_TRUE(jpeg ? bitmap.writeJPEG(stream) : bitmap.writePNG(stream));
      }
      // Call this once the files are written; the tests write everything they need and then scan
      // before the first lookup by name.
      void scan() { ResourceManager::addPath(dir.path().c_str()); }
      std::string path(const std::string& name) { return dir / name; }

      /// The value a glTexParameteri call set for a parameter, last call first.
      long long lastParameter(GLenum parameter)
      {
         // The search covers everything since the last clear() and does not tell textures apart.
         // When a kind uploads a small texture after the main one, the value found may be the
         // small one's. A result of -1 means the parameter was not set, which no GL enum used here
         // can be confused with.
         const std::vector<GLCall> calls = gl->callsNamed("glTexParameteri");
         for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->arg(1) == parameter)
               return it->arg(2);
         return -1;
      }

      // A plain view of the installed handler, which this fixture does not delete itself. It must
      // not be used after TearDown calls PlatformAssert::destroy().
      AssertCatcher* catcher = nullptr;
      OpenGL::ExtensionState saved;
      std::unique_ptr<GLRecorder> gl;
   };

   // What becomes of the source bitmap once the handle is made. Both Freed and Forgotten leave the
   // handle without a bitmap; the difference is that a forgotten one still exists and the caller
   // has to delete it.
   enum BitmapFate
   {
      Freed,
      Kept,
      Forgotten,
   };

   // One row of expectations for a kind. The two level counts are numbers of glTexImage2D calls,
   // main texture first and small texture after it. Zero main levels means nothing is uploaded,
   // and the filter is then not checked.
   struct KindCase
   {
      TextureKind kind;
      U32 mainLevels;
      U32 smallLevels;
      GLenum minFilter;
      bool anisotropy;
      BitmapFate fate;
   };

   // The first samples linearly within the nearest mip level; the second also blends between two
   // neighbouring levels.
   const GLenum Bilinear = GL_LINEAR_MIPMAP_NEAREST;
   const GLenum Trilinear = GL_LINEAR_MIPMAP_LINEAR;

   // A 64 x 32 RGB bitmap: a full chain has 7 levels; the small texture holds levels 4 to 6.
   const KindCase kKindCases[] = {
      {PlainTexture, 1, 0, GL_LINEAR, false, Freed},
      {KeepBitmapTexture, 1, 0, GL_LINEAR, false, Kept},
      {NoUploadTexture, 0, 0, 0, false, Kept},
      {SuppliedMipsTexture, 7, 0, Bilinear, true, Freed},
      {HeldMipTexture, 7, 3, Bilinear, true, Freed},
      {BorrowedBitmapTexture, 1, 0, GL_LINEAR, false, Forgotten},
      {SkyMipTexture, 7, 0, Bilinear, true, Freed},
      {InteriorMipTexture, 7, 3, Bilinear, true, Freed},
      {HalvedTexture, 7, 0, Trilinear, true, Freed},
      {InvertedHalvedTexture, 7, 0, Trilinear, true, Freed},
      {FullMipTexture, 7, 0, Bilinear, true, Freed},
      {ZeroBorderMipTexture, 7, 0, Bilinear, true, Freed},
      {PlainNoResurrectTexture, 1, 0, GL_LINEAR, false, Freed},
   };

   class TextureKindTest : public TextureManagerTest, public ::testing::WithParamInterface<KindCase>
   {
   };
}

TEST_P(TextureKindTest, UploadsFiltersAndKeepsAsTheKindSays)
{
   const KindCase& c = GetParam();
   // Set before the handle is made, because the filter parameters are recorded while the texture
   // is being created. With the maximum of 8 from SetUp, this setting is expected to show up as 5.
   gTexturePrefs.textureAnisotropy = 0.5f;
   GBitmap* bitmap = makeBitmap(64, 32, RGB, 0x81);
   TextureHandle handle(nullptr, bitmap, c.kind, true);
   ASSERT_FALSE(handle.isNull());

   const std::vector<GLCall> uploads = gl->callsNamed("glTexImage2D");
   // An assertion rather than an expectation, since the loops below index the uploads by these
   // counts.
   ASSERT_EQ(uploads.size(), c.mainLevels + c.smallLevels);
   for (U32 i = 0; i < c.mainLevels; ++i)
   {
      EXPECT_EQ(uploads[i].arg(1), i);
      EXPECT_EQ(uploads[i].arg(2), GL_RGB8);
      // The sides shrink separately and stop at 1. For level 6 the width is 64 >> 6 = 1, while 32
      // >> 6 = 0 has to be raised to 1.
      EXPECT_EQ(uploads[i].arg(3), std::max(1, 64 >> i));
      EXPECT_EQ(uploads[i].arg(4), std::max(1, 32 >> i));
   }
   // The small texture numbers its levels from 0 again, but its images are those of main levels 4
   // to 6, so the widths are 4, 2 and 1.
   for (U32 i = 0; i < c.smallLevels; ++i)
   {
      EXPECT_EQ(uploads[c.mainLevels + i].arg(1), i);
      EXPECT_EQ(uploads[c.mainLevels + i].arg(3), std::max(1, 64 >> (4 + i)));
   }
   if (c.mainLevels)
   {
      // Level 0's bytes: 0x81 as it is, halved (0x40), or inverted and halved (0x3f).
      const char* data = c.kind == HalvedTexture ? "data=40404040" : c.kind == InvertedHalvedTexture ? "data=3f3f3f3f" : "data=81818181";
      EXPECT_EQ(uploads[0].args.back(), data);
      EXPECT_EQ(lastParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
      EXPECT_EQ(lastParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
      EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
      EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
   }
   else
      EXPECT_EQ(handle.getGLName(), 0u);
   const std::vector<GLCall> floats = gl->callsNamed("glTexParameterf");
   // The parameter belongs to a texture object, so a kind with a small texture sets it twice,
   // other mipmapped kinds once and single-level kinds not at all.
   EXPECT_EQ(floats.size(), c.anisotropy ? (c.smallLevels ? 2u : 1u) : 0u);
   if (!floats.empty())
      EXPECT_EQ(floats[0].args[2], "5");

   switch (c.fate)
   {
   case Freed:
      EXPECT_EQ(handle.getBitmap(), nullptr);
      break;
   case Kept:
      EXPECT_EQ(handle.getBitmap(), bitmap);
      break;
   case Forgotten:
      EXPECT_EQ(handle.getBitmap(), nullptr);
      // Only this case may delete: for Freed the manager has already done so, and for Kept the
      // texture still holds the bitmap.
      delete bitmap; // the caller's to free
      break;
   }
   EXPECT_EQ(handle.getObject()->smallTexGLName != 0, c.smallLevels != 0);
}

// Runs the test once for each row of kKindCases, so a new kind is covered only after it gets a row
// there.
INSTANTIATE_TEST_SUITE_P(EveryKind, TextureKindTest, ::testing::ValuesIn(kKindCases));

TEST_F(TextureManagerTest, InternalFormatsFollowThePreferences)
{
   struct Case
   {
      BitmapFormat format;
      TextureKind kind;
      bool force16, allowCompression, compressionExtension;
      GLint internal;
   };
   const Case cases[] = {
      {RGB, PlainTexture, false, false, false, GL_RGB8},
      {RGBA, PlainTexture, false, false, false, GL_RGBA8},
      {RGB, PlainTexture, true, false, false, GL_RGB5},
      {RGBA, PlainTexture, true, false, false, GL_RGBA4},
      {RGB, FullMipTexture, false, true, true, GL_COMPRESSED_RGB_ARB},
      {RGBA, FullMipTexture, false, true, true, GL_COMPRESSED_RGBA_ARB},
      {RGB, PlainTexture, false, true, true, GL_RGB8},        // one level: never compressed
      {RGB, FullMipTexture, false, true, false, GL_RGB8},     // no extension
      {Alpha, PlainTexture, true, false, false, GL_ALPHA},
      {RGB5551, PlainTexture, false, false, false, GL_RGB5_A1},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << "format " << c.format << " kind " << c.kind);
      // The preferences and the extension flag must be in place before the handle is built, as the
      // internal format is chosen during the upload. Clearing the recorder makes call 0 belong to
      // the current case.
      gTexturePrefs.force16BitTexture = c.force16;
      gTexturePrefs.allowCompression = c.allowCompression;
      OpenGL::gExtensionState.arbTextureCompression = c.compressionExtension;
      gl->clear();
      TextureHandle handle(nullptr, makeBitmap(8, 8, c.format), c.kind, false);
      ASSERT_FALSE(gl->callsNamed("glTexImage2D").empty());
      EXPECT_EQ(gl->callsNamed("glTexImage2D")[0].arg(2), c.internal);
      EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
   }
   // The switch-off preference hides the compression extension.
   OpenGL::gExtensionState.arbTextureCompression = true;
   // Both the extension and this variable decide the answer. The variable is set back to false at
   // the end, which checks the way back and also keeps it from affecting later tests.
   Con::setBoolVariable("$pref::OpenGL::disableARBTextureCompression", true);
   EXPECT_FALSE(glCapTextureCompression());
   Con::setBoolVariable("$pref::OpenGL::disableARBTextureCompression", false);
   EXPECT_TRUE(glCapTextureCompression());
}

TEST_F(TextureManagerTest, PalettedBitmapsAreExpandedWithoutTheExtension)
{
   for (U32 paletteKind : {0u, 1u})
   {
      gl->clear();
      // Every pixel holds index 2, so the whole image takes the one colour set below. In hex, 10,
      // 20, 30, 40 is 0a 14 1e 28.
      GBitmap* bitmap = makeBitmap(4, 4, Palettized, 2);
      GPalette* palette = new GPalette;
      palette->setPaletteKind(paletteKind);
      palette->getColors()[2] = ColorI(10, 20, 30, 40);
      bitmap->setPalette(palette);
      TextureHandle handle(nullptr, bitmap, KeepBitmapTexture, false);
      EXPECT_EQ(gl->count("glColorTableEXT"), 0u);
      const GLCall upload = gl->callsNamed("glTexImage2D").at(0);
      EXPECT_EQ(upload.arg(6), paletteKind ? GL_RGBA : GL_RGB);
      // The sample is four bytes long. With RGBA it is one whole pixel; with RGB it is one pixel
      // of three bytes followed by the red byte of the next, hence the trailing 0a.
      EXPECT_EQ(upload.args.back(), paletteKind ? "data=0a141e28" : "data=0a141e0a");
      // The kept bitmap stays paletted.
      EXPECT_EQ(handle.getBitmap()->getFormat(), Palettized);
   }
}

TEST_F(TextureManagerTest, LookupTriesExtensionsThenParentsAndMergesAlpha)
{
   writePng("ui/button.png", 4, 4, RGB, 1);
   // The GIF shares the base name but holds no image. The button can only load if the PNG is
   // picked, and its fill value of 1 then appears in the upload.
   dir.writeFile("ui/button.gif", "not read");
   writePng("a/b/x.png", 4, 4, RGB, 2);
   GBitmap logo(8, 4, false, RGB), mask(8, 4, false, Alpha), small(4, 4, false, Alpha);
   std::memset(logo.getBits(), 200, logo.getByteSize());
   std::memset(mask.getBits(), 100, mask.getByteSize());
   writeBitmap("logo.jpg", logo, true);
   writeBitmap("logo.alpha.jpg", mask, true);
   writeBitmap("odd.jpg", logo, true);
   // This mask is 4 x 4 against an 8 x 4 picture. Only the mismatch in size matters: the picture
   // must still load, as plain RGB without alpha.
   writeBitmap("odd.alpha.jpg", small, true);
   scan();

   TextureHandle button(path("ui/button").c_str());
   ASSERT_FALSE(button.isNull());
   EXPECT_EQ(gl->callsNamed("glTexImage2D").at(0).args.back(), "data=01010101");

   // There is no folder a/b/c, so the lookup has to climb to a/b. The texture then carries the
   // name of the place where it was found, not the one asked for.
   TextureHandle x(path("a/b/c/x").c_str());
   ASSERT_FALSE(x.isNull());
   EXPECT_STREQ(x.getName(), StringTable->insert(path("a/b/x").c_str()));

   std::unique_ptr<GBitmap> merged(TextureManager::loadBitmapInstance(path("logo").c_str()));
   ASSERT_TRUE(merged);
   EXPECT_EQ(merged->getFormat(), RGBA);
   // JPEG is lossy, so the merged alpha is compared within 3 of the 100 that was written.
   EXPECT_NEAR(merged->getBits()[3], 100, 3);
   std::unique_ptr<GBitmap> unmerged(TextureManager::loadBitmapInstance(path("odd").c_str()));
   ASSERT_TRUE(unmerged);
   EXPECT_EQ(unmerged->getFormat(), RGB);

   // The capture must exist before the failing lookup, since the message is printed during it.
   ConsoleCapture capture;
   TextureHandle missing(path("nothing/here").c_str());
   EXPECT_TRUE(missing.isNull());
   EXPECT_TRUE(capture.contains("Could not locate texture: " + path("nothing/here")));
}

TEST_F(TextureManagerTest, IdentityIsNameKindAndClamp)
{
   writePng("wide.png", 300, 200);
   scan();
   TextureHandle repeating(path("wide").c_str(), PlainTexture, false);
   TextureHandle clamped(path("wide").c_str(), PlainTexture, true);
   TextureHandle again(path("wide").c_str(), PlainTexture, false);
   EXPECT_NE(repeating.getObject(), clamped.getObject());
   EXPECT_EQ(repeating.getObject(), again.getObject());
   // The first and third handles share one object, which counts two references; the clamped one is
   // separate even though it comes from the same file.
   EXPECT_EQ(repeating.getObject()->refCount, 2);
   EXPECT_EQ(clamped.getObject()->refCount, 1);
   // The texture's sides are rounded up to powers of two, 300 to 512 and 200 to 256, while the
   // bitmap sizes still report the picture itself.
   EXPECT_EQ(repeating.getWidth(), 512u);
   EXPECT_EQ(repeating.getHeight(), 256u);
   EXPECT_EQ(repeating.getBitmapWidth(), 300u);
   EXPECT_EQ(repeating.getBitmapHeight(), 200u);
   // The padding repeats the last column and row.
   const GLCall upload = gl->callsNamed("glTexImage2D").at(0);
   EXPECT_EQ(upload.arg(3), 512);
   EXPECT_EQ(upload.arg(4), 256);
}

TEST_F(TextureManagerTest, ReferenceCountsAndHolding)
{
   writePng("held.png", 8, 8);
   writePng("plain.png", 8, 8);
   scan();
   TextureObject* plain = nullptr;
   {
      TextureHandle handle(path("plain").c_str(), PlainTexture);
      plain = handle.getObject();
      TextureHandle copy = handle;
      EXPECT_EQ(plain->refCount, 2);
   }
   // Both handles are out of scope, so a plain texture has left the manager's list. The old
   // pointer is only compared here.
   EXPECT_EQ(TextureManager::first() == plain, false);

   TextureObject* held = nullptr;
   {
      TextureHandle handle(path("held").c_str(), HeldMipTexture);
      held = handle.getObject();
   }
   // Unlike the plain texture, a held one stays in the list with no references, ready to be found
   // by the next lookup.
   ASSERT_EQ(TextureManager::first(), held);
   EXPECT_EQ(held->refCount, 0);
   // Found again without loading anything.
   gl->clear();
   TextureHandle again(path("held").c_str(), HeldMipTexture);
   EXPECT_EQ(again.getObject(), held);
   EXPECT_EQ(gl->count("glTexImage2D"), 0u);
   // Gives up the reference before the handle's scope ends, which brings the count back to 0 so
   // that clearHolds() can remove the texture and report one freed.
   again.unlock();
   EXPECT_EQ(TextureManager::clearHolds(), 1);
   EXPECT_EQ(TextureManager::first(), nullptr);

   // One unlock too many on a holding texture.
   TextureHandle first(path("held").c_str(), HeldMipTexture);
   TextureHandle stray(first.getObject());
   // Forces the count to 0 while two handles exist, so that the next unlock takes it to -1. The
   // count is set back to 1 afterwards to match the one handle still holding the texture.
   first.getObject()->refCount = 0;
   stray.unlock();
   ASSERT_FALSE(catcher->messages.empty());
   EXPECT_EQ(catcher->messages.back(), "Texture holding out of balance: -1 (0xffffffff)");
   first.getObject()->refCount = 1;

   // A held texture still in use loses its holding and goes at its last unlock.
   EXPECT_EQ(TextureManager::clearHolds(), 0);
   first.unlock();
   EXPECT_EQ(TextureManager::first(), nullptr);
}

TEST_F(TextureManagerTest, ReductionSkipsTopLevelsAndFeedsTheSmallTexture)
{
   // A 64 x 64 chain has the sides 64, 32, 16, 8, 4, 2, 1. Skipping two leaves five levels, from
   // 16 down to 1, numbered from 0. The small texture starts four levels below the new top, 16 >>
   // 4 = 1, so it has a single level and the total is six uploads.
   TextureManager::setInteriorMipReduction(2);
   TextureHandle handle(nullptr, makeBitmap(64, 64), InteriorMipTexture, false);
   const std::vector<GLCall> uploads = gl->callsNamed("glTexImage2D");
   ASSERT_EQ(uploads.size(), 6u);
   for (U32 i = 0; i < 5; ++i)
   {
      EXPECT_EQ(uploads[i].arg(1), i);
      EXPECT_EQ(uploads[i].arg(3), 16 >> i);
   }
   EXPECT_EQ(uploads[5].arg(1), 0);
   EXPECT_EQ(uploads[5].arg(3), 1);
   EXPECT_EQ(handle.getDownloadedWidth(), 16u);
   EXPECT_EQ(handle.getDownloadedHeight(), 16u);
   EXPECT_NE(handle.getObject()->smallTexGLName, 0u);
}

TEST_F(TextureManagerTest, ChunkGeometry)
{
   struct Case
   {
      U32 width, height, columns, rows;
      U32 lastWidth, lastHeight;
   };
   // Chunks are at most 256 on a side. 600 splits into 256 + 256 + 88 and 300 into 256 + 44,
   // giving 3 x 2. Exactly 256 must not produce an empty second chunk, while 257 leaves a last one
   // of width 1.
   const Case cases[] = {
      {600, 300, 3, 2, 88, 44},
      {256, 256, 1, 1, 256, 256},
      {257, 1, 2, 1, 1, 1},
      {1, 513, 1, 3, 1, 1},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
      gl->clear();
      ChunkedTextureHandle chunked(nullptr, makeBitmap(c.width, c.height), false);
      EXPECT_EQ(chunked.getTextureCountWidth(), c.columns);
      EXPECT_EQ(chunked.getTextureCountHeight(), c.rows);
      EXPECT_EQ(gl->count("glTexImage2D"), size_t(c.columns * c.rows));
      TextureHandle last = chunked.getSubTexture(c.columns - 1, c.rows - 1);
      EXPECT_EQ(last.getBitmapWidth(), c.lastWidth);
      EXPECT_EQ(last.getBitmapHeight(), c.lastHeight);
      // Each chunk is padded on its own: a last width of 88 becomes 128, and a width of 1 stays 1.
      EXPECT_EQ(last.getWidth(), nextPowerOfTwo(c.lastWidth));
      EXPECT_TRUE(chunked.getSubTexture(c.columns, 0).isNull());
   }
}

TEST_F(TextureManagerTest, ScriptFunctions)
{
   struct Case
   {
      std::vector<std::string> call;
      U32 general;
   };
   // The rows run in order and depend on each other: the calls with a wrong argument count expect
   // the 3 left by the row before them. The first two show the limits, 0 and 5.
   const Case reductions[] = {
      {{"setOpenGLMipReduction", "9"}, 5}, {{"setOpenGLMipReduction", "-1"}, 0}, {{"setOpenGLMipReduction", "3"}, 3},
      {{"setOpenGLMipReduction", "1", "2"}, 3},  // wrong count: ignored
      {{"setOpenGLMipReduction"}, 3},
   };
   for (const Case& c : reductions)
   {
      callScriptFunction(c.call);
      EXPECT_EQ(TextureManager::getMipReduction(), c.general);
   }
   callScriptFunction({"setOpenGLSkyMipReduction", "7"});
   callScriptFunction({"setOpenGLInteriorMipReduction", "2"});
   EXPECT_EQ(TextureManager::getSkyMipReduction(), 5u);
   EXPECT_EQ(TextureManager::getInteriorMipReduction(), 2u);

   OpenGL::gExtensionState.arbTextureCompression = true;
   struct Hint
   {
      const char* text;
      GLenum hint;
   };
   // Covers an exact name, a name in lower case, and an unknown word that falls back to
   // GL_DONT_CARE.
   for (const Hint& h : {Hint{"GL_FASTEST", GL_FASTEST}, Hint{"gl_nicest", GL_NICEST}, Hint{"other", GL_DONT_CARE}})
   {
      gl->clear();
      callScriptFunction({"setOpenGLTextureCompressionHint", h.text});
      EXPECT_EQ(TextureManager::getCompressionHint(), h.hint);
      ASSERT_EQ(gl->count("glHint"), 1u);
      EXPECT_EQ(gl->callsNamed("glHint")[0].arg(1), h.hint);
   }

   gl->clear();
   callScriptFunction({"setOpenGLAnisotropy", "20"});
   // The requested 20 is cut to 8. No texture has been loaded in this test yet, so the single call
   // recorded comes from the script function itself.
   EXPECT_FLOAT_EQ(gTexturePrefs.textureAnisotropy, 8.0f);
   ASSERT_EQ(gl->count("glTexParameterf"), 1u);
   EXPECT_EQ(gl->callsNamed("glTexParameterf")[0].args[2], "64");

   writePng("held.png", 4, 4);
   scan();
   // No handle takes the texture, so it is held without references and is the one that the script
   // function counts as cleared.
   TextureManager::loadTexture(path("held").c_str(), HeldMipTexture, false);
   EXPECT_EQ(callScriptFunction({"clearTextureHolds"}), "1");
   EXPECT_EQ(callScriptFunction({"clearTextureHolds", "x"}), "");
}

namespace
{
   // Reached by the callbacks through their user pointer. Sharing one log between them records the
   // order in which they ran as well as the codes.
   struct EventLog
   {
      std::vector<std::string> entries;
   };
   void logEvent(U32 code, void* data)
   {
      EventLog* log = static_cast<EventLog*>(data);
      log->entries.push_back(std::to_string(code) + (log == nullptr ? "" : ""));
   }
   void logFirst(U32 code, void* data)
   {
      static_cast<EventLog*>(data)->entries.push_back("a" + std::to_string(code));
   }
   void logSecond(U32 code, void* data)
   {
      static_cast<EventLog*>(data)->entries.push_back("b" + std::to_string(code));
   }
}

TEST_F(TextureManagerTest, FlushReleasesAndResurrectsEveryLiveTexture)
{
   for (U32 kind = 0; kind < TextureKindCount; ++kind)
      writePng("k" + std::to_string(kind) + ".png", 20, 12);
   scan();
   EventLog log;
   const U32 first = TextureManager::registerEventCallback(logFirst, &log);
   TextureManager::registerEventCallback(logSecond, &log);

   std::vector<TextureHandle> handles;
   for (U32 kind = 0; kind < TextureKindCount; ++kind)
   {
      const std::string name = path("k" + std::to_string(kind));
      // This kind is created from a name together with a bitmap, unlike the others, which load
      // their file by name and kind.
      if (kind == SuppliedMipsTexture)
         handles.emplace_back(name.c_str(), makeBitmap(20, 12), false);
      else
         handles.emplace_back(name.c_str(), TextureKind(kind), false);
      ASSERT_FALSE(handles.back().isNull()) << kind;
   }
   // A screen copy: unnamed, kind 1, only its kept bitmap to rebuild from.
   handles.emplace_back(nullptr, makeBitmap(30, 10), KeepBitmapTexture, true);
   ChunkedTextureHandle chunked(nullptr, makeBitmap(300, 20), true);

   std::vector<U32> widths, heights;
   for (const TextureHandle& handle : handles)
      widths.push_back(handle.getWidth()), heights.push_back(handle.getBitmapHeight());
   EXPECT_GT(gNumTexelsLoaded, 0);

   gl->clear();
   TextureManager::releaseGLTextures();
   // All names go in one batched delete rather than one call per texture.
   EXPECT_EQ(gl->count("glDeleteTextures"), 1u);
   EXPECT_EQ(gNumTexelsLoaded, 0);
   for (const TextureHandle& handle : handles)
      EXPECT_EQ(handle.getGLName(), 0u);
   EXPECT_TRUE(chunked.getSubTexture(0, 0).isNull());

   // Registered while released: made at once.
   TextureHandle lateComer(nullptr, makeBitmap(4, 4), KeepBitmapTexture, false);
   EXPECT_NE(lateComer.getGLName(), 0u);

   TextureManager::unregisterEventCallback(first);
   TextureManager::registerEventCallback(logEvent, &log);
   TextureManager::resurrect();
   // Code 0 comes from the release, 1 and 2 from the resurrection, and callbacks run in the order
   // of registration. The first callback was removed in between, so it logs only a0; the
   // unprefixed one joined late and misses 0.
   EXPECT_EQ(log.entries, (std::vector<std::string>{"a0", "b0", "b1", "1", "b2", "2"}));
   for (size_t i = 0; i < handles.size(); ++i)
   {
      const TextureKind kind = handles[i].getObject()->type;
      SCOPED_TRACE(kind);
      // These two kinds stay without a GL name after the resurrection, yet their sizes must still
      // be the recorded ones.
      const bool skipped = kind == NoUploadTexture || kind == PlainNoResurrectTexture;
      EXPECT_EQ(handles[i].getGLName() != 0, !skipped);
      EXPECT_EQ(handles[i].getWidth(), widths[i]);
      EXPECT_EQ(handles[i].getBitmapHeight(), heights[i]);
   }
   EXPECT_FALSE(chunked.getSubTexture(1, 0).isNull());
   EXPECT_TRUE(catcher->messages.empty());

   // Through the script function: the same round trip.
   gl->clear();
   callScriptFunction({"flushTextureCache"});
   EXPECT_EQ(gl->count("glDeleteTextures"), 1u);
   EXPECT_GT(gl->count("glTexImage2D"), 0u);
}

TEST_F(TextureManagerTest, ResurrectingAVanishedFileRaisesTheError)
{
   writePng("gone.png", 4, 4);
   scan();
   TextureHandle handle(path("gone").c_str(), PlainTexture);
   TextureManager::releaseGLTextures();
   // A plain texture keeps no bitmap, so it can only be rebuilt from its file. Both the file and
   // the resource manager's path are removed to make that fail.
   std::filesystem::remove(dir.path() / "gone.png");
   ResourceManager::removePath((dir.path().string() + "/*").c_str());
   TextureManager::resurrect();
   ASSERT_EQ(catcher->messages.size(), 1u);
   // rfind with position 0 tests for a prefix, leaving the rest of the message open.
   EXPECT_EQ(catcher->messages[0].rfind("Error resurrecting the texture cache.", 0), 0u);
}

TEST_F(TextureManagerTest, RefreshOfAFreshNameUploadsWholeImages)
{
   GBitmap* sheet = makeBitmap(32, 32, Alpha);
   TextureHandle handle(nullptr, sheet, false);
   gl->clear();
   handle.refresh();
   // The texture already has storage, so a refresh only replaces its contents.
   EXPECT_EQ(gl->count("glTexSubImage2D"), 1u);
   EXPECT_EQ(gl->count("glTexImage2D"), 0u);

   TextureManager::releaseGLTextures();
   gl->clear();
   handle.refresh();
   EXPECT_NE(handle.getGLName(), 0u);
   EXPECT_EQ(gl->count("glTexSubImage2D"), 0u);
   EXPECT_EQ(gl->count("glTexImage2D"), 1u);
   // A new GL name starts with a mipmapping minification filter, under which a texture with only
   // level 0 is incomplete. The refresh therefore has to set the parameters again as well as
   // upload the image.
   EXPECT_EQ(lastParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
   EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
   EXPECT_EQ(gNumTexelsLoaded, 32 * 32);
   // Pairs with the release above, so the manager is not left in its released state.
   TextureManager::resurrect();
}

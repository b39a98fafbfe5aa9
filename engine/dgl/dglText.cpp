// Text drawing: glyph quads batched per glyph sheet into client arrays, with the colour control
// codes of dgl.h.

#include "core/frameAllocator.h"
#include "core/unicode.h"
#include "dgl/dgl.h"
#include "dgl/dglBatch.h"
#include "dgl/dglState.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "platform/profiler.h"
#include "gl/platformGL.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
   /// One glyph corner as the client arrays read it: the batcher's vertex.
   using TextVertex = DglBatch::Vertex;

   /// Characters whose quads are gathered before they are drawn. A long text is drawn in
   /// batches of this many, so its scratch memory stays bounded (160 KB) however long it is.
   constexpr U32 BatchCharacters = 2048;

   /// Colour code -> colour-table index; -1 for units that are not colour codes.
   constexpr S8 ColorCodeIndex[32] = {-1, 0,  1,  2,  3,  4,  5,  6,  -1, -1, -1, 7,  8,  -1, 9,  -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

   enum TextCode : UTF16
   {
      TabCode = 9,
      AnchorColorCode = 15,
      SaveColorCode = 16,
      RestoreColorCode = 17,
   };

   /// The state of one text call: the pen, the colour, and the quads waiting for a draw.
   class TextRun
   {
   public:
      TextRun(GFont& font, const Point2I& origin, U32 count, const ColorI* colorTable, U32 maxColorIndex,
              F32 rotationDegrees)
         : mFont(font), mOriginX(F32(origin.x)), mOriginY(F32(origin.y)), mColorTable(colorTable),
           mMaxColorIndex(maxColorIndex), mColor(DglState::modulation), mCapacity(std::min(count, BatchCharacters)),
           mVertices(static_cast<TextVertex*>(mScratch.alloc(mCapacity * 4 * U32(sizeof(TextVertex)))))
      {
         const F32 angle = rotationDegrees * F32(M_PI) / 180.0f;
         mCos = std::cos(angle);
         mSin = std::sin(angle);
         if (mBatched)
            return;

         glDisable(GL_LIGHTING);
         glEnable(GL_TEXTURE_2D);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         glEnableClientState(GL_VERTEX_ARRAY);
         glEnableClientState(GL_COLOR_ARRAY);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glVertexPointer(2, GL_FLOAT, sizeof(TextVertex), &mVertices[0].x);
         glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TextVertex), &mVertices[0].red);
         glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &mVertices[0].u);
      }

      void add(UTF16 unit)
      {
         if (unit < 32 && ColorCodeIndex[unit] >= 0)
         {
            const U32 index = U32(ColorCodeIndex[unit]);
            if (mColorTable && index <= mMaxColorIndex)
               setColor(mColorTable[index]);
            return;
         }
         switch (unit)
         {
         case AnchorColorCode:
            setColor(DglState::textAnchor);
            return;
         case SaveColorCode:
            DglState::savedText = DglState::modulation;
            return;
         case RestoreColorCode:
            setColor(DglState::savedText);
            return;
         case TabCode:
            mPen += 3 * mFont.getCharInfo(' ').xIncrement;
            return;
         default:
            break;
         }
         if (!mFont.isValidChar(unit))
            return;

         const GFontCharInfo& glyph = mFont.getCharInfo(unit);
         if (glyph.bitmapIndex < 0)
         {
            mPen += glyph.xOrigin + glyph.xIncrement;
            return;
         }
         if (glyph.width == 0 || glyph.height == 0)
         {
            mPen += glyph.xIncrement;
            return;
         }
         if (glyph.bitmapIndex != mSheet)
         {
            flush();
            mSheet = glyph.bitmapIndex;
         }
         else if (mQuads == mCapacity)
            flush();

         const F32 x0 = F32(mPen + glyph.xOrigin);
         const F32 y0 = F32(S32(mFont.getBaseline()) - glyph.yOrigin);
         const F32 x1 = x0 + F32(glyph.width);
         const F32 y1 = y0 + F32(glyph.height);
         // Sheets are square powers of two: their textures are exactly their size.
         constexpr F32 SheetSide = F32(GFont::SheetSize);
         const F32 uLeft = F32(glyph.xOffset) / SheetSide;
         const F32 uRight = F32(glyph.xOffset + glyph.width) / SheetSide;
         const F32 vTop = F32(glyph.yOffset) / SheetSide;
         const F32 vBottom = F32(glyph.yOffset + glyph.height) / SheetSide;

         if (mQuads == 0)
         {
            mQuadsColor = mColor;
            mQuadsInOneColor = true;
         }
         else if (!(mColor == mQuadsColor))
            mQuadsInOneColor = false;
         TextVertex* corner = mVertices + size_t(mQuads) * 4;
         setCorner(corner[0], x0, y1, uLeft, vBottom);
         setCorner(corner[1], x1, y1, uRight, vBottom);
         setCorner(corner[2], x1, y0, uRight, vTop);
         setCorner(corner[3], x0, y0, uLeft, vTop);
         mQuads++;
         mPen += glyph.xIncrement;
      }

      /// Draws what is pending and turns the arrays, blending and texturing off.
      S32 finish()
      {
         flush();
         if (mBatched)
         {
            // Noted last: a sheet upload on the way hands OpenGL over and forgets earlier notes.
            DglBatch::noteExit(DglBatch::Exit::Text);
            return S32(std::clamp<S64>(mPen, S32_MIN, S32_MAX));
         }
         glDisableClientState(GL_VERTEX_ARRAY);
         glDisableClientState(GL_COLOR_ARRAY);
         glDisableClientState(GL_TEXTURE_COORD_ARRAY);
         glDisable(GL_BLEND);
         glDisable(GL_TEXTURE_2D);
         return S32(std::clamp<S64>(mPen, S32_MIN, S32_MAX));
      }

   private:
      void setColor(const ColorI& color)
      {
         mColor = color;
         DglState::modulation = color;
      }

      void setCorner(TextVertex& vertex, F32 x, F32 y, F32 u, F32 v) const
      {
         vertex.x = x * mCos - y * mSin + mOriginX;
         vertex.y = x * mSin + y * mCos + mOriginY;
         vertex.u = u;
         vertex.v = v;
         vertex.red = mColor.red;
         vertex.green = mColor.green;
         vertex.blue = mColor.blue;
         vertex.alpha = mColor.alpha;
      }

      void flush()
      {
         if (mQuads == 0)
            return;
         // Asked for only now: glyphs this text added to the sheet are uploaded with it.
         const TextureHandle sheet = mFont.getTextureHandle(U32(mSheet));
         if (mBatched)
         {
            queue(sheet.getGLName());
            return;
         }
         glBindTexture(GL_TEXTURE_2D, sheet.getGLName());
         glDrawArrays(GL_QUADS, 0, GLsizei(mQuads * 4));
         mQuads = 0;
      }

      /// Hands the pending quads to the batcher as one run on the sheet.
      void queue(U32 sheetName)
      {
         const U32 corners = mQuads * 4;
         mQuads = 0;
         F32 x0 = mVertices[0].x, x1 = x0, y0 = mVertices[0].y, y1 = y0;
         for (U32 i = 1; i < corners; ++i)
         {
            x0 = std::min(x0, mVertices[i].x);
            x1 = std::max(x1, mVertices[i].x);
            y0 = std::min(y0, mVertices[i].y);
            y1 = std::max(y1, mVertices[i].y);
         }
         const F32 xs[2] = {x0, x1}, ys[2] = {y0, y1};
         DglBatch::Look look;
         look.primitive = DglBatch::Primitive::Quads;
         look.textured = true;
         look.texture = sheetName;
         const DglBatch::Bounds bounds = DglBatch::boundsOf(xs, ys, 2);
         TextVertex* out = mQuadsInOneColor ? DglBatch::append(look, bounds, corners, mQuadsColor)
                                            : DglBatch::append(look, bounds, corners);
         if (out)
            std::memcpy(out, mVertices, size_t(corners) * sizeof(TextVertex));
      }

      const bool mBatched = DglBatch::isOn();
      GFont& mFont;
      const F32 mOriginX, mOriginY;
      F32 mCos = 1, mSin = 0;
      const ColorI* mColorTable;
      const U32 mMaxColorIndex;
      ColorI mColor;
      /// The pen sums the advances of a text of any length: 64 bits never overflow.
      S64 mPen = 0;
      FrameAllocatorMarker mScratch;
      const U32 mCapacity;
      TextVertex* mVertices;
      U32 mQuads = 0;
      /// The pending quads' colour, while they all have one (colour codes may change it between them).
      ColorI mQuadsColor;
      bool mQuadsInOneColor = false;
      S32 mSheet = -1;
   };
}

S32 dglDrawTextCount(GFont* font, const Point2I& origin, const UTF16* text, U32 count, const ColorI* colorTable,
                     U32 maxColorIndex, F32 rotationDegrees)
{
   if (count < 1 || !font || !text)
      return origin.x;
   if (!text[0])
      return 0;
   PROFILE_SCOPE(DrawText);
   TextRun run(*font, origin, count, colorTable, maxColorIndex, rotationDegrees);
   for (U32 i = 0; i < count && text[i]; i++)
      run.add(text[i]);
   return run.finish();
}

S32 dglDrawTextN(GFont* font, const Point2I& origin, const UTF8* text, U32 count, const ColorI* colorTable,
                 U32 maxColorIndex, F32 rotationDegrees)
{
   if (count < 1 || !font || !text)
      return origin.x;
   if (!text[0])
      return 0;
   PROFILE_SCOPE(DrawText_UTF8);
   // Decoded as it is drawn, unit by unit, rather than converted whole into scratch memory: a
   // text of any length draws within the same bounded memory.
   TextRun run(*font, origin, count, colorTable, maxColorIndex, rotationDegrees);
   for (U32 i = 0; i < count && *text; i++)
   {
      U32 used = 0;
      const UTF32 character = oneUTF8toUTF32(text, &used);
      text += used ? used : 1;
      run.add(character > 0xFFFF ? UTF16(kReplacementChar) : UTF16(character));
   }
   return run.finish();
}

S32 dglDrawText(GFont* font, const Point2I& origin, const UTF8* text, const ColorI* colorTable, U32 maxColorIndex,
                F32 rotationDegrees)
{
   if (!text)
      return origin.x;
   return dglDrawTextN(font, origin, text, U32(std::strlen(text)), colorTable, maxColorIndex, rotationDegrees);
}

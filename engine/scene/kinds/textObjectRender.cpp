// How a text object draws: the font size whose pixels match the line height on screen, then one
// textured quad per glyph, placed by the layout and scaled from font pixels to world units. The
// quads go under the scene window's projection, turned with the object about its centre, and join
// the drawing library's queue.

#include "scene/sceneGraph.h"
#include "scene/sceneView.h"
#include "scene/kinds/textObject.h"

#include "dgl/dglScene.h"
#include "platform/profiler.h"

#include <cmath>
#include <vector>

namespace
{
   bool isDrawable(UTF16 unit)
   {
      return unit != u'\t' && unit != u'\n';
   }

   /// The object's turn about its position, applied to each vertex as it is given, so that the
   /// glyphs join the queue of the layer instead of waiting for a matrix of their own.
   struct Turn
   {
      Point2F pivot{0, 0};
      F32 c = 1.0f, s = 0.0f;

      void vertex(F32 x, F32 y) const
      {
         const F32 dx = x - pivot.x, dy = y - pivot.y;
         dglSceneVertex(pivot.x + (c * dx - s * dy), pivot.y + (s * dx + c * dy));
      }
   } gTurn;

   void emitQuad(const z2dGlyphQuad& quad)
   {
      dglSceneTexCoord(quad.u0, quad.v0);
      gTurn.vertex(quad.left, quad.top);
      dglSceneTexCoord(quad.u1, quad.v0);
      gTurn.vertex(quad.right, quad.top);
      dglSceneTexCoord(quad.u1, quad.v1);
      gTurn.vertex(quad.right, quad.bottom);
      dglSceneTexCoord(quad.u0, quad.v1);
      gTurn.vertex(quad.left, quad.bottom);
   }
}

void z2dTextObject::renderObject(const RectF& view, const RectF& clip)
{
   PROFILE_SCOPE(Z2D_z2dTextObject_renderObject);
   if (mFontEntries.empty())
   {
      Parent::renderObject(view, clip);
      return;
   }

   // The line's height in screen pixels picks the sharpest size; without a scene window the
   // caller's view width stands in, as it always has.
   S32 requested = S32(view.extent.x);
   z2dSceneGraph* graph = getSceneGraph();
   z2dSceneView* window = graph ? graph->getRenderingWindow() : nullptr;
   if (window)
   {
      const F32 unitsPerPixel = window->getWorldPerPixel().y;
      const F32 lineHeight = z2dTextLayout::effectiveLineHeight(getLayoutParams(), mText.utf16(), mText.length());
      if (unitsPerPixel > 0.0f)
      {
         const F32 pixels = lineHeight / unitsPerPixel + 0.5f;
         requested = pixels >= 2147483647.0f ? S32(0x7FFFFFFF) : S32(pixels);
      }
   }
   const S32 index = findFontForSize(requested);
   GFont* font = index >= 0 ? static_cast<GFont*>(mFontEntries[size_t(index)].font) : nullptr;
   if (!font)
   {
      Parent::renderObject(view, clip);
      return;
   }

   setBlendOptions();
   const F64 radians = F64(getPhysics().getRenderRotation()) * (M_PI / 180.0);
   gTurn.pivot = getPhysics().getRenderPosition();
   gTurn.c = F32(std::cos(radians));
   gTurn.s = F32(std::sin(radians));

   if (mText.length() > 0)
      renderText(*font);
   if (mCursorVisible)
      renderCursor(*font);

   gTurn = Turn{};
   Parent::renderObject(view, clip);
}

void z2dTextObject::renderText(GFont& font)
{
   const UTF16* text = mText.utf16();
   const U32 count = mText.length();
   // Every glyph is made before drawing starts, so no sheet is added between the quads.
   for (U32 i = 0; i < count; ++i)
      if (isDrawable(text[i]))
         font.getCharInfo(text[i]);

   const std::vector<z2dTextCharRecord>& records = getLayout();
   const z2dTextLayoutParams params = getLayoutParams();
   const Point2F scale = z2dTextLayout::characterScale(params, text, count, font);
   const Point2F& position = getPhysics().getRenderPosition();
   const RectF clipRect = getWorldClip();
   const RectF* clip = mHideOverflow ? &clipRect : nullptr;
   const ColorF textColor = getBlendState().color;

   // Every sheet's texture is brought up to date now: an upload between the begin and end of the
   // quads would be refused, and the quads after it with it.
   std::vector<TextureHandle> sheets(font.getSheetCount());
   for (U32 i = 0; i < sheets.size(); ++i)
      sheets[i] = font.getTextureHandle(i);

   S32 boundSheet = -1;
   bool begun = false;
   for (U32 i = 0; i < count && i < records.size(); ++i)
   {
      const UTF16 unit = text[i];
      if (!isDrawable(unit))
         continue;
      const GFontCharInfo& glyph = font.getCharInfo(unit);
      const Point2F pen(position.x + records[i].x, position.y + records[i].y);

      // The selection: a black band behind the unit, the glyph in white over it.
      const bool selected = S32(i) >= mCursor && S32(i) < mSelectionEnd;
      if (selected)
      {
         const RectF band(pen.x, pen.y, mCharacterSpacing * scale.x + records[i].width, records[i].height);
         z2dGlyphQuad quad;
         const RectF none(0, 0, 1, 1);
         if (z2dTextLayout::clipGlyphQuad(band, none, Point2F(1, 1), clip, quad))
         {
            if (begun)
               dglSceneEnd();
            dglSceneNoTexture();
            dglSceneColor(0, 0, 0, textColor.alpha);
            dglSceneBegin(DglSceneMode::Quads);
            emitQuad(quad);
            dglSceneEnd();
            // The glyph's sheet again, bound before its quad below.
            begun = false;
            boundSheet = -1;
            dglSceneColor(1, 1, 1, textColor.alpha);
         }
      }
      else if (S32(i) == mSelectionEnd)
         dglSceneColor(textColor.red, textColor.green, textColor.blue, textColor.alpha);

      if (glyph.bitmapIndex < 0 || glyph.width == 0 || glyph.height == 0)
         continue;
      if (size_t(glyph.bitmapIndex) >= sheets.size())
         continue;
      const TextureHandle& sheet = sheets[size_t(glyph.bitmapIndex)];
      if (glyph.bitmapIndex != boundSheet || !begun)
      {
         if (begun)
            dglSceneEnd();
         dglSceneTexture(sheet.getGLName());
         boundSheet = glyph.bitmapIndex;
         dglSceneBegin(DglSceneMode::Quads);
         begun = true;
      }
      const RectF quadRect(pen.x + F32(glyph.xOrigin) * scale.x,
                           pen.y + (F32(font.getBaseline()) - F32(glyph.yOrigin)) * scale.y,
                           F32(glyph.width) * scale.x, F32(glyph.height) * scale.y);
      const RectF texels(F32(glyph.xOffset), F32(glyph.yOffset), F32(glyph.width), F32(glyph.height));
      z2dGlyphQuad quad;
      if (z2dTextLayout::clipGlyphQuad(quadRect, texels, Point2F(F32(sheet.getWidth()), F32(sheet.getHeight())), clip,
                                       quad))
         emitQuad(quad);
   }
   if (begun)
      dglSceneEnd();
   dglSceneBlend(false);
   dglSceneNoTexture();
}

void z2dTextObject::renderCursor(GFont& font)
{
   const std::vector<z2dTextCharRecord>& records = getLayout();
   if (mCursor < 0 || size_t(mCursor) >= records.size())
      return;
   const Point2F scale = z2dTextLayout::characterScale(getLayoutParams(), mText.utf16(), mText.length(), font);
   const Point2F& position = getPhysics().getRenderPosition();
   const F32 x = position.x + records[size_t(mCursor)].x;
   const F32 top = position.y + records[size_t(mCursor)].y + scale.y * F32(font.getDescent()) * 0.5f;
   const F32 bottom = top + scale.y * F32(font.getBaseline());
   dglSceneNoTexture();
   dglSceneColor(mCursorColor.red, mCursorColor.green, mCursorColor.blue, mCursorColor.alpha);
   dglSceneBegin(DglSceneMode::Quads);
   gTurn.vertex(x - 0.25f, top);
   gTurn.vertex(x + 0.25f, top);
   gTurn.vertex(x + 0.25f, bottom);
   gTurn.vertex(x - 0.25f, bottom);
   dglSceneEnd();
}

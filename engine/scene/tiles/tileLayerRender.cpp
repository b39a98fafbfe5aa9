// Drawing a tile layer: only the cells that reach the part being drawn are visited, each found by
// index, so a scroll by whole tiles costs nothing but new starting indices.
//
// Under a scene window an unturned layer is walked over its clip rectangle and every quad is cut
// to that rectangle, texture coordinates with it; cutting the geometry rather than narrowing the
// viewport keeps the tiles in the drawing library's batches, and the camera's shake is already in
// the window's projection. A turned layer walks its whole area and skips the tiles that miss the
// view. Without a scene window (a GUI control showing the object) the grid is stretched over the
// area with no pan, wrap, overlay or script.
//
// Scripts of tiles that come into view are collected during the walk and raised once the whole
// view has drawn, in the walk's order: a callback that clears its tile, or deletes the layer or
// its map, never leaves a walk on freed memory.

#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/animationController.h"
#include "scene/quadBatch.h"
#include "scene/sceneGraph.h"
#include "scene/sceneView.h"
#include "scene/tiles/tileGridIndex.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"
#include "dgl/gTexManager.h"
#include "dgl/dglScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
   constexpr U32 CollisionBoundsBit = 1u << 5;
   constexpr U32 CustomDataIconFrame = 0;
   constexpr U32 ScriptIconFrame = 1;
   constexpr U32 CursorIconFrame = 3;

   /// Draws the quad with the frame area, cut to trim when one is given (the quad then being
   /// axis-aligned with its first corner the smallest): the texture coordinates are cut in the
   /// same proportion, so the visible part of the tile shows exactly what it would uncut.
   void drawQuad(const z2dBlendState& blend, U32 texture, const Point2F quad[4], const z2dFrameArea& area,
                 const RectF* trim)
   {
      if (!trim)
      {
         z2dDrawTexturedQuad(blend, texture, quad, area);
         return;
      }
      const F32 x0 = quad[0].x, y0 = quad[0].y, x1 = quad[2].x, y1 = quad[2].y;
      const F32 left = std::max(x0, trim->point.x), right = std::min(x1, trim->point.x + trim->extent.x);
      const F32 top = std::max(y0, trim->point.y), bottom = std::min(y1, trim->point.y + trim->extent.y);
      if (!(left < right && top < bottom) || !(x1 > x0 && y1 > y0))
         return;
      z2dFrameArea cut = area;
      cut.left = area.left + (area.right - area.left) * (left - x0) / (x1 - x0);
      cut.right = area.left + (area.right - area.left) * (right - x0) / (x1 - x0);
      cut.top = area.top + (area.bottom - area.top) * (top - y0) / (y1 - y0);
      cut.bottom = area.top + (area.bottom - area.top) * (bottom - y0) / (y1 - y0);
      const Point2F corners[4] = {Point2F(left, top), Point2F(right, top), Point2F(right, bottom), Point2F(left, bottom)};
      z2dDrawTexturedQuad(blend, texture, corners, cut);
   }

   /// A frame of an icon map over a part of a tile.
   void drawIcon(const z2dBlendState& blend, z2dImageMapDatablock* icons, U32 frame, const Point2F quad[4],
                 const RectF* trim)
   {
      const U32 clamped = icons->clampFrame(frame);
      const TextureObject* texture = icons->getFrameTexture(clamped);
      drawQuad(blend, texture ? texture->texGLName : 0, quad, icons->getFrameArea(clamped), trim);
   }

   /// The world size of one pixel of the window drawing the scene: no tile smaller than that can
   /// show on its own, so the walks step over such tiles a pixel's worth at a time.
   Point2F shownPixel(z2dSceneGraph* graph)
   {
      const z2dSceneView* window = graph->getRenderingWindow();
      return window ? window->getWorldPerPixel() : Point2F(0.0f, 0.0f);
   }

   /// Whether the step of a walk covers the unwrapped index (a cursor's cell).
   bool stepCovers(const z2dTileAxisWalk& walk, S64 step, S64 index)
   {
      const S64 cell = index - walk.first;
      return cell >= step * walk.stride && cell < (step + 1) * walk.stride;
   }

}

void z2dTileLayer::renderObject(const RectF& view, const RectF& clip)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph || !mTiles)
      return;
   if (!graph->getRenderingWindow())
      renderFitted(view, clip);
   else if (std::fabs(getPhysics().getRenderRotation()) < 0.0001f)
      renderAligned(view, clip);
   else
      renderTurned(view, clip);
   dglSceneColor(1.0f, 1.0f, 1.0f, 1.0f);
   dglSceneNoTexture();
   if (!mPendingTileScripts.empty())
      graph->deferDrawCallbacks(this);
   Parent::renderObject(view, clip);
}

void z2dTileLayer::renderTilePicture(cTileObject* tile, const Point2F quad[4], const RectF& view, const RectF& clip,
                                     const RectF* trim)
{
   z2dTileMap::cRootTileNode* definition = tile->definition;
   const z2dBlendState& blend = getBlendState();
   switch (definition->kind)
   {
   case z2dTileMap::cRootTileNode::Static:
   {
      auto* node = static_cast<z2dTileMap::cStaticTileNode*>(definition);
      z2dImageMapDatablock* imageMap = node->imageMap.get();
      if (!imageMap || !imageMap->getIsValid())
         break;
      const U32 frame = imageMap->clampFrame(node->frame);
      z2dFrameArea area = imageMap->getFrameArea(frame);
      if (tile->flipX)
         std::swap(area.left, area.right);
      if (tile->flipY)
         std::swap(area.top, area.bottom);
      const TextureObject* texture = imageMap->getFrameTexture(frame);
      drawQuad(blend, texture ? texture->texGLName : 0, quad, area, trim);
      break;
   }
   case z2dTileMap::cRootTileNode::Animated:
   {
      auto* node = static_cast<z2dTileMap::cAnimationTileNode*>(definition);
      if (!node->controller)
         break;
      z2dFrameArea area = node->controller->getCurrentFrameArea();
      if (tile->flipX)
         std::swap(area.left, area.right);
      if (tile->flipY)
         std::swap(area.top, area.bottom);
      const TextureObject* texture = node->controller->getCurrentTexture();
      drawQuad(blend, texture ? texture->texGLName : 0, quad, area, trim);
      break;
   }
   case z2dTileMap::cRootTileNode::Active:
      if (z2dActiveTile* object = static_cast<z2dTileMap::cActiveTileNode*>(definition)->getObject())
         object->renderTile(view, clip, quad);
      break;
   }
}

void z2dTileLayer::renderCell(cTileObject* tile, S32 column, S32 row, const Point2F quad[4], const RectF& view,
                              const RectF& clip, const RectF* trim, U32 debugMask, F32 rotation)
{
   if (!tile->definition)
      return;
   renderTilePicture(tile, quad, view, clip, trim);
   const z2dBlendState& blend = getBlendState();
   const Point2F x = quad[1] - quad[0], y = quad[3] - quad[0];
   const Point2F centre = quad[0] + (x + y) * 0.5f;
   z2dImageMapDatablock* icons = mTileIcons.get();
   if (icons && !icons->getIsValid())
      icons = nullptr;
   if (icons && mCustomIconActive && tile->customData[0])
   {
      // The quarter next to the tile's second corner.
      const Point2F corners[4] = {quad[0] + x * 0.5f, quad[1], quad[1] + y * 0.5f, centre};
      drawIcon(blend, icons, CustomDataIconFrame, corners, trim);
   }
   if (tile->script[0])
   {
      if (!tile->scriptActioned)
      {
         tile->scriptActioned = true;
         mPendingTileScripts.push_back({column, row, tile->script});
      }
      if (icons && mScriptIconActive)
      {
         // The quarter next to the first corner.
         const Point2F corners[4] = {quad[0], quad[0] + x * 0.5f, centre, quad[0] + y * 0.5f};
         drawIcon(blend, icons, ScriptIconFrame, corners, trim);
      }
   }
   if (tile->receiveCollision && (debugMask & CollisionBoundsBit))
   {
      tile->physics.setPosition(centre);
      tile->physics.setRotation(rotation);
      mCollisionDebugList.push_back(&tile->physics);
   }
}

void z2dTileLayer::renderCursor(const Point2F quad[4], const RectF* trim)
{
   z2dImageMapDatablock* icons = mTileIcons.get();
   if (icons && icons->getIsValid())
      drawIcon(getBlendState(), icons, CursorIconFrame, quad, trim);
}

void z2dTileLayer::renderCollisionDebug()
{
   if (mCollisionDebugList.empty())
      return;
   dglSceneNoTexture();
   dglSceneBlend(false);
   dglSceneColor(0.0f, 1.0f, 0.0f, 1.0f);
   for (z2dPhysics* body : mCollisionDebugList)
      body->renderCollisionBounds();
   mCollisionDebugList.clear();
}

void z2dTileLayer::renderFitted(const RectF& view, const RectF& clip)
{
   const Point2F* corners = getWorldCorners();
   const F32 width = (corners[2].x - corners[0].x) / F32(mTileCountX);
   const F32 height = (corners[2].y - corners[0].y) / F32(mTileCountY);
   // Bounded like every walk: a grid wider than this is far below a pixel a tile in a control.
   const U32 columns = U32(std::min<S64>(mTileCountX, z2dTileAxisWalk::MaxWalkCells));
   const U32 rows = U32(std::min<S64>(mTileCountY, z2dTileAxisWalk::MaxWalkCells));
   for (U32 y = 0; y < rows; ++y)
   {
      for (U32 x = 0; x < columns; ++x)
      {
         cTileObject* tile = cellAt(x, y);
         if (!tile || !tile->definition)
            continue;
         const Point2F a(corners[0].x + F32(x) * width, corners[0].y + F32(y) * height);
         const Point2F quad[4] = {a, Point2F(a.x + width, a.y), Point2F(a.x + width, a.y + height),
                                  Point2F(a.x, a.y + height)};
         // Icons and scripts belong to the scene view; only the picture is shown here.
         renderTilePicture(tile, quad, view, clip, nullptr);
      }
   }
}

void z2dTileLayer::renderAligned(const RectF& view, const RectF& clip)
{
   const Point2F* corners = getWorldCorners();
   // The drawn part: the clip within the layer's own area.
   const F32 left = std::max(clip.point.x, corners[0].x), top = std::max(clip.point.y, corners[0].y);
   const F32 right = std::min(clip.point.x + clip.extent.x, corners[2].x);
   const F32 bottom = std::min(clip.point.y + clip.extent.y, corners[2].y);
   if (!(left < right && top < bottom))
      return;
   const RectF part(left, top, right - left, bottom - top);
   const U32 debugMask = getDebugMask() | getSceneGraph()->getDebugMask();
   mCollisionDebugList.clear();

   const Point2F pixel = shownPixel(getSceneGraph());
   z2dTileAxisWalk columns, rows;
   if (!z2dPlanTileAxisWalk(left, right - left, F64(left - corners[0].x) + mRenderPan.x, mTileSizeX, mTileCountX,
                            mWrapX, 0.0, false, columns, pixel.x) ||
       !z2dPlanTileAxisWalk(top, bottom - top, F64(top - corners[0].y) + mRenderPan.y, mTileSizeY, mTileCountY, mWrapY,
                            0.0, false, rows, pixel.y))
      return;

   // A step is one tile, or a pixel's worth of tiles too small to show one by one: then one of
   // them covers the whole step, as the pixel could show only one anyway.
   const F64 stepX = F64(mTileSizeX) * F64(columns.stride), stepY = F64(mTileSizeY) * F64(rows.stride);
   const F32 rotation = getPhysics().getRenderRotation();
   const bool cursorShown = mCursorIconActive && mCursorVisible && !mTileIcons.isNull();
   for (S64 r = rows.inFirst; r < rows.inFirst + rows.inCount; ++r)
   {
      const S64 row = rows.first + rows.cellOf(r);
      const U32 wrappedRow = U32(z2dWrapTileIndex(row, mTileCountY));
      const F32 y0 = F32(rows.start + F64(r) * stepY), y1 = F32(rows.start + F64(r + 1) * stepY);
      for (S64 c = columns.inFirst; c < columns.inFirst + columns.inCount; ++c)
      {
         const S64 column = columns.first + columns.cellOf(c);
         const U32 wrappedColumn = U32(z2dWrapTileIndex(column, mTileCountX));
         const F32 x0 = F32(columns.start + F64(c) * stepX), x1 = F32(columns.start + F64(c + 1) * stepX);
         const Point2F quad[4] = {Point2F(x0, y0), Point2F(x1, y0), Point2F(x1, y1), Point2F(x0, y1)};
         if (cTileObject* tile = cellAt(wrappedColumn, wrappedRow))
            renderCell(tile, S32(wrappedColumn), S32(wrappedRow), quad, view, clip, &part, debugMask, rotation);
         if (cursorShown && stepCovers(columns, c, mCursorPosition.x) && stepCovers(rows, r, mCursorPosition.y))
            renderCursor(quad, &part);
      }
   }

   if (mGridActive)
   {
      dglSceneNoTexture();
      dglSceneBlend(false);
      dglSceneColor(0.0f, 0.0f, 0.5f, 1.0f);
      dglSceneBegin(DglSceneMode::Lines);
      // The leading edge of each drawn column and row, within the drawn part.
      for (S64 c = 0; c < columns.count; ++c)
      {
         const F32 x = F32(columns.start + F64(c) * stepX);
         if (x >= left && x <= right)
         {
            dglSceneVertex(x, top);
            dglSceneVertex(x, std::min(bottom, F32(rows.start + F64(rows.count) * stepY)));
         }
      }
      for (S64 r = 0; r < rows.count; ++r)
      {
         const F32 y = F32(rows.start + F64(r) * stepY);
         if (y >= top && y <= bottom)
         {
            dglSceneVertex(left, y);
            dglSceneVertex(std::min(right, F32(columns.start + F64(columns.count) * stepX)), y);
         }
      }
      dglSceneEnd();
   }
   if (debugMask & CollisionBoundsBit)
      renderCollisionDebug();
   mCollisionDebugList.clear();
}

void z2dTileLayer::renderTurned(const RectF& view, const RectF& clip)
{
   const Point2F* corners = getWorldCorners();
   const U32 debugMask = getDebugMask() | getSceneGraph()->getDebugMask();
   mCollisionDebugList.clear();

   const Point2F ex = corners[1] - corners[0], ey = corners[3] - corners[0];
   const F32 lengthX = ex.len(), lengthY = ey.len();
   if (!(lengthX > 0.0f && lengthY > 0.0f))
      return;
   // Measured along the layer's own axes from its first corner: the span is the edge's length.
   // Turned, a pixel's width lies along no axis of the layer: the finer of the two bounds both.
   const Point2F pixel = shownPixel(getSceneGraph());
   const F64 shown = std::min(pixel.x, pixel.y);
   z2dTileAxisWalk columns, rows;
   if (!z2dPlanTileAxisWalk(0.0, lengthX, mRenderPan.x, mTileSizeX, mTileCountX, mWrapX, 0.5, true, columns, shown) ||
       !z2dPlanTileAxisWalk(0.0, lengthY, mRenderPan.y, mTileSizeY, mTileCountY, mWrapY, 0.5, true, rows, shown))
      return;
   const Point2F tx = ex * (mTileSizeX / lengthX), ty = ey * (mTileSizeY / lengthY);
   // One step along each axis: a tile, or a pixel's worth of tiles (see renderAligned).
   const Point2F sx = tx * F32(columns.stride), sy = ty * F32(rows.stride);
   // columns.start is minus the first tile's offset along x.
   const Point2F origin = corners[0] + tx * F32(columns.start / mTileSizeX) + ty * F32(rows.start / mTileSizeY);

   const F32 rotation = getPhysics().getRenderRotation();
   const Point2F viewMin = view.point, viewMax = view.point + view.extent;
   const bool cursorShown = mCursorIconActive && mCursorVisible && !mTileIcons.isNull();

   for (S64 r = rows.inFirst; r < rows.inFirst + rows.inCount; ++r)
   {
      const S64 row = rows.first + rows.cellOf(r);
      const U32 wrappedRow = U32(z2dWrapTileIndex(row, mTileCountY));
      for (S64 c = columns.inFirst; c < columns.inFirst + columns.inCount; ++c)
      {
         const S64 column = columns.first + columns.cellOf(c);
         const U32 wrappedColumn = U32(z2dWrapTileIndex(column, mTileCountX));
         const Point2F a = origin + sx * F32(c) + sy * F32(r);
         const Point2F quad[4] = {a, a + sx, a + sx + sy, a + sy};
         if (cursorShown && stepCovers(columns, c, mCursorPosition.x) && stepCovers(rows, r, mCursorPosition.y))
            renderCursor(quad, nullptr);
         cTileObject* tile = cellAt(wrappedColumn, wrappedRow);
         if (!tile)
            continue;
         const bool seen = z2dTileQuadReachesBox(quad, viewMin, viewMax, rotation);
         if (seen)
            renderCell(tile, S32(wrappedColumn), S32(wrappedRow), quad, view, clip, nullptr, debugMask, rotation);
      }
   }

   if (mGridActive)
   {
      dglSceneNoTexture();
      dglSceneBlend(false);
      dglSceneColor(0.0f, 0.0f, 0.5f, 1.0f);
      dglSceneBegin(DglSceneMode::Lines);
      for (S64 c = 0; c < columns.count; ++c)
      {
         const Point2F from = origin + sx * F32(c);
         const Point2F to = from + sy * F32(rows.count);
         dglSceneVertex(from.x, from.y);
         dglSceneVertex(to.x, to.y);
      }
      for (S64 r = 0; r < rows.count; ++r)
      {
         const Point2F from = origin + sy * F32(r);
         const Point2F to = from + sx * F32(columns.count);
         dglSceneVertex(from.x, from.y);
         dglSceneVertex(to.x, to.y);
      }
      dglSceneEnd();
   }
   if (debugMask & CollisionBoundsBit)
      renderCollisionDebug();
   mCollisionDebugList.clear();
}

void z2dTileLayer::raiseDrawCallbacks()
{
   std::vector<PendingTileScript> pending;
   pending.swap(mPendingTileScripts);
   WatchedObjectPtr<z2dTileLayer> self(this);
   WatchedObjectPtr<z2dTileMap> map(mTileMap);
   char layerId[16];
   std::snprintf(layerId, sizeof(layerId), "%d", S32(getId()));
   for (const PendingTileScript& call : pending)
   {
      // A callback may delete the layer or its map: then the rest is not announced.
      if (!self || !map)
         return;
      char cell[32];
      std::snprintf(cell, sizeof(cell), "%d %d", call.column, call.row);
      Con::executeArgs(map, 4, "onTileScript", layerId, cell, static_cast<const char*>(call.script));
   }
}

/*
 * Takes pictures of a shape from a grid of directions and later draws one of them on a flat quad
 * in place of the meshes. createBillboards makes a TSLastDetail for each detail without a
 * subshape; its constructor calls snapshot once per direction and wraps the bitmaps in textures.
 * When drawn, render gets a picture index and a roll angle from chooseView. The constructor's
 * loops and chooseView rely on the same picture order, so a change to one needs the same change in
 * the other.
 */
#include "ts/tsLastDetail.h"

#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <numbers>
#include <algorithm>
#include <vector>

namespace
{
   MatrixF rotationX(F32 angle)
   {
      MatrixF m(true);
      const F32 c = std::cos(angle), s = std::sin(angle);
      m(1, 1) = c;
      m(1, 2) = -s;
      m(2, 1) = s;
      m(2, 2) = c;
      return m;
   }

   MatrixF rotationZ(F32 angle)
   {
      MatrixF m(true);
      const F32 c = std::cos(angle), s = std::sin(angle);
      m(0, 0) = c;
      m(0, 1) = -s;
      m(1, 0) = s;
      m(1, 1) = c;
      return m;
   }

   constexpr F32 Pi = std::numbers::pi_v<F32>;

   const Point2F kQuadTexCoords[4] = {Point2F(0, 1), Point2F(1, 1), Point2F(1, 0), Point2F(0, 0)};
   const Point3F kQuadNormals[4] = {Point3F(0, -1, 0), Point3F(0, -1, 0), Point3F(0, -1, 0), Point3F(0, -1, 0)};
}

// Does its work once per shape: a filled billboardDetails ends the call at once, so later
// instances share the first one's pictures.
void TSShape::createBillboards(TSShapeInstance* instance)
{
   if (!billboardDetails.empty() || details.count == 0)
      return;
   for (S32 d = 0; d < details.count; d++)
   {
      if (details[d].subShapeNum >= 0)
         continue;
      // The list is indexed by detail number, so a mesh detail ahead of this one leaves a null
      // entry.
      billboardDetails.resize(size_t(d) + 1, nullptr);
      billboardDetails[size_t(d)] = new TSLastDetail(instance, U32(details[d].objectDetailNum));
   }
}

// Unpacks the word from the low bits up: 7 bits of equator steps, 6 of polar steps, 6 of polar
// angle, 4 of detail number, 8 of picture size and the top bit for the poles.
TSLastDetail::TSLastDetail(TSShapeInstance* instance, U32 packed)
{
   numEquatorSteps = packed & 0x7F;
   numPolarSteps = (packed >> 7) & 0x3F;
   // The field counts in units of Pi/128: 32 gives 45 degrees, and the largest value, 63, stays
   // just under 90.
   polarAngle = F32((packed >> 13) & 0x3F) * Pi / 128.0f;
   const S32 detail = S32((packed >> 19) & 0xF);
   const U32 size = (packed >> 23) & 0xFF;
   includePoles = (packed & 0x80000000u) != 0;
   const TSShape* shape = instance->getShape();
   center = shape->center;
   const F32 r = shape->radius;
   points[0] = Point3F(-r, 0, r);
   points[1] = Point3F(r, 0, r);
   points[2] = Point3F(r, 0, -r);
   points[3] = Point3F(-r, 0, -r);

   // Without steps around the equator there is no direction to photograph from; pictures of a
   // billboard detail, or of no detail, would show nothing.
   if (numEquatorSteps == 0 || detail >= shape->details.count || shape->details[detail].subShapeNum < 0)
   {
      numEquatorSteps = 0;
      includePoles = false;
      return;
   }
   const F32 equatorStep = 2.0f * Pi / F32(numEquatorSteps);
   const F32 polarStep = numPolarSteps ? (Pi / 2.0f - polarAngle) / F32(numPolarSteps) : 0.0f;
   for (U32 e = 0; e < numEquatorSteps; e++)
   {
      const F32 zAngle = F32(e) * equatorStep - Pi;
      for (U32 p = 0; p < 2 * numPolarSteps + 1; p++)
      {
         const F32 xAngle = numPolarSteps ? polarAngle - Pi / 2.0f + F32(p) * polarStep : 0.0f;
         MatrixF camera;
         camera.mul(rotationZ(zAngle), rotationX(xAngle));
         // A failed snapshot is stored as null, which keeps later pictures in place. Picture p of
         // equator step e lies at e * (2 * numPolarSteps + 1) + p; with 8 equator and 2 polar
         // steps the grid fills 0 to 39 and the poles follow at 40 and 41.
         bitmaps.push_back(instance->snapshot(size, size, true, camera, detail, 1.0f, true));
      }
   }
   if (includePoles)
      for (F32 angle : {Pi / 2.0f, -Pi / 2.0f})
         bitmaps.push_back(instance->snapshot(size, size, true, rotationX(angle), detail, 1.0f, true));
   for (GBitmap* bitmap : bitmaps)
      textures.push_back(bitmap ? new TextureHandle(nullptr, bitmap, BorrowedBitmapTexture, true) : nullptr);
}

TSLastDetail::~TSLastDetail()
{
   // The textures were made from borrowed bitmaps, so they go first; the bitmaps belong to this
   // object.
   for (TextureHandle* texture : textures)
      delete texture;
   for (GBitmap* bitmap : bitmaps)
      delete bitmap;
}

void TSLastDetail::chooseView(const MatrixF& m, const Point3F* scale)
{
   (void)scale;
   const S32 count = S32(bitmaps.size());
   if (count == 0)
   {
      bitmapIndex = -1;
      return;
   }
   // The view direction in the shape's own axes.
   const Point3F t = m.getPosition();
   const Point3F d(m(0, 0) * t.x + m(1, 0) * t.y + m(2, 0) * t.z, m(0, 1) * t.x + m(1, 1) * t.y + m(2, 1) * t.z,
                   m(0, 2) * t.x + m(1, 2) * t.y + m(2, 2) * t.z);
   const F32 length = d.len();
   F32 h = 0.0f;
   if ((includePoles || numPolarSteps) && length > 0.0f)
      h = std::acos(std::clamp(d.z / length, -1.0f, 1.0f));
   S32 index;
   if (includePoles && (h < polarAngle || h > Pi - polarAngle))
   {
      // The pole pictures follow the whole grid. Inside this branch an h above the polar angle can
      // only mean the far cap, so it picks the second.
      index = S32((2 * numPolarSteps + 1) * numEquatorSteps) + (h > polarAngle ? 1 : 0);
      rotationAngle = std::atan2(m(1, 1), m(1, 0));
   }
   else
   {
      const F32 equatorStep = 2.0f * Pi / F32(numEquatorSteps);
      // The angle plus Pi can reach 2 Pi; the 0.999 keeps that end from landing past the last
      // step. With 8 steps it gives 7.992, so 7 rather than 8.
      const S32 equator = S32(((std::atan2(d.x, d.y) + Pi) * 0.999f) / equatorStep);
      index = equator * S32(2 * numPolarSteps + 1);
      if (numPolarSteps)
      {
         const F32 polarStep = (Pi / 2.0f - polarAngle) / F32(numPolarSteps);
         // Counts steps from the polar angle: with 45 degrees and 2 polar steps, h = 90 gives 45 /
         // 22.5 = 2, the level picture in the middle of the five.
         index += S32((h - polarAngle) / polarStep);
      }
      // The roll of the shape's z axis in the screen's x-z plane; an upright shape has m(0, 2) = 0
      // and gets 0.
      rotationAngle = std::atan2(m(0, 2), m(2, 2));
   }
   bitmapIndex = std::clamp(index, 0, count - 1);
}

void TSLastDetail::render(F32 alpha, bool fog)
{
   (void)fog;
   if (bitmaps.empty())
      return;
   glPushMatrix();
   glTranslatef(center.x, center.y, center.z);
   MatrixF modelView;
   dglGetModelview(modelView);
   chooseView(modelView, gTSRenderState.billboardScale);
   TextureHandle* texture = bitmapIndex >= 0 ? textures[size_t(bitmapIndex)] : nullptr;
   if (!texture)
   {
      glPopMatrix();
      return;
   }
   const Point3F position = modelView.getPosition();
   MatrixF turned(true);
   if (rotationAngle * rotationAngle > 0.0001f)
   {
      const F32 c = std::cos(rotationAngle), s = std::sin(rotationAngle);
      turned(0, 0) = c;
      turned(0, 2) = s;
      turned(2, 0) = -s;
      turned(2, 2) = c;
   }
   // Only position and roll survive from the model-view matrix, so the quad faces the camera. Any
   // scale in it is lost too, which is why billboardScale is applied again.
   turned.setPosition(position);
   if (gTSRenderState.billboardScale)
      turned.scale(*gTSRenderState.billboardScale);
   dglLoadMatrix(turned);

   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glVertexPointer(3, GL_FLOAT, 0, points);
   glNormalPointer(GL_FLOAT, 0, kQuadNormals);
   glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCoords);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   const GLfloat material[4] = {1.0f, 1.0f, 1.0f, alpha};
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture->getGLName());
   // The fade reaches the picture unlit too.
   glColor4f(1.0f, 1.0f, 1.0f, alpha);
   glDepthMask(GL_FALSE);
   glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
   glDepthMask(GL_TRUE);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glPopMatrix();
}

// Draws the detail over black and over white and works colour and opacity out of the difference.
// The caller owns the result, which is null for an empty size or one larger than the window.
// glClear ignores the viewport, so what the window already holds is overwritten.
GBitmap* TSShapeInstance::snapshot(U32 width, U32 height, bool mipmaps, const MatrixF& cameraTransform, S32 detail,
                                   F32 intraDetail, bool supersample)
{
   const Point2I window = Platform::getWindowSize();
   if (window.x <= 0 || window.y <= 0 || width == 0 || height == 0)
      return nullptr;
   // Doubles the drawing size when the window has room: 128 x 128 in a 640 x 480 window is drawn
   // at 256 x 256, four samples to a pixel.
   U32 s = 1;
   if (supersample)
      while (s < 2 && S64(width) * 2 * s <= window.x && S64(height) * 2 * s <= window.y)
         s *= 2;
   const S32 w = S32(width * s), h = S32(height * s);
   if (w > window.x || h > window.y)
      return nullptr;

   GLfloat savedClear[4] = {0, 0, 0, 0};
   glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClear);
   const RectI viewport((window.x - w) / 2, (window.y - h) / 2, w, h);
   dglSetViewport(viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   const F32 r = mShape->radius;
   dglSetFrustum(-r, r, -r, r, 1.0, 20.0 * r, true);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   MatrixF camera = cameraTransform;
   camera.setPosition(mShape->center - cameraTransform.getColumn(1) * (10.0f * r));
   camera.inverse();
   dglLoadMatrix(camera);

   glDisable(GL_CULL_FACE);
   glDisable(GL_LIGHTING);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   // Rows of w * 3 bytes need not be multiples of four; the default alignment would pad them and
   // overrun the vectors.
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   const S32 readY = window.y - viewport.point.y - h;
   std::vector<U8> black(size_t(w) * size_t(h) * 3), white(black.size());
   glClearColor(0, 0, 0, 0);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   render(detail, intraDetail, nullptr);
   glReadPixels(viewport.point.x, readY, w, h, GL_RGB, GL_UNSIGNED_BYTE, black.data());
   glClearColor(1, 1, 1, 1);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   render(detail, intraDetail, nullptr);
   glReadPixels(viewport.point.x, readY, w, h, GL_RGB, GL_UNSIGNED_BYTE, white.data());
   glDisable(GL_DEPTH_TEST);
   glClearColor(savedClear[0], savedClear[1], savedClear[2], savedClear[3]);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);

   // A pixel's opacity is how little the two backgrounds show through it; its colour is what the
   // black read shows, divided by that opacity.
   GBitmap* bitmap = new GBitmap(width, height, false, RGBA);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
      {
         F32 weight = 0.0f, colour[3] = {0, 0, 0};
         S32 coverage = 0, covered = 0;
         for (U32 sy = 0; sy < s; sy++)
            for (U32 sx = 0; sx < s; sx++)
            {
               // Rows come bottom-up from the read.
               const size_t row = size_t(h - 1 - S32(y * s + sy));
               const size_t at = (row * size_t(w) + x * s + sx) * 3;
               // An opaque sample reads the same on both backgrounds and gives 765; an empty one
               // differs by 3 * 255 and gives 0.
               const S32 k = 765 - ((white[at] - black[at]) + (white[at + 1] - black[at + 1]) +
                                    (white[at + 2] - black[at + 2]));
               if (k == 0)
                  continue;
               coverage += k;
               covered++;
               weight += F32(k) / 765.0f;
               for (U32 c = 0; c < 3; c++)
                  colour[c] += black[at + c];
            }
         U8* out = bitmap->getAddress(S32(x), S32(y));
         for (U32 c = 0; c < 3; c++)
            out[c] = weight > 0.01f ? U8(std::clamp(colour[c] / weight, 0.0f, 255.0f)) : 0;
         // Opacity averages over covered samples only. Two opaque samples of 200 and two empty
         // ones give colour 400 / 2 = 200 and opacity 1530 / 6 = 255, so edges stay solid.
         out[3] = covered ? U8(std::clamp(F32(coverage) / F32(3 * covered), 0.0f, 255.0f)) : 0;
      }
   if (mipmaps)
      bitmap->extrudeMipLevels();
   return bitmap;
}

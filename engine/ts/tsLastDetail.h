#pragma once
// A billboard detail level: pictures of the shape taken from evenly spaced directions, one of
// which is drawn as a camera-facing quad, chosen by the direction the shape is seen from.

#include "dgl/gTexManager.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "platform/types.h"

#include <vector>

class GBitmap;
class TSShapeInstance;

class TSLastDetail
{
public:
   /// Takes the pictures with the instance (the packed parameters of a billboard detail word).
   TSLastDetail(TSShapeInstance* instance, U32 packedParameters);
   ~TSLastDetail();
   TSLastDetail(const TSLastDetail&) = delete;
   TSLastDetail& operator=(const TSLastDetail&) = delete;

   /// Draws under the current model-view matrix.
   void render(F32 alpha, bool fog);
   /// Picks the picture and its rotation for a model-view matrix.
   void chooseView(const MatrixF& modelView, const Point3F* scale);

   U32 numEquatorSteps = 0;
   U32 numPolarSteps = 0;
   F32 polarAngle = 0.0f;
   bool includePoles = false;
   Point3F center;
   S32 bitmapIndex = -1;
   F32 rotationAngle = 0.0f;
   std::vector<GBitmap*> bitmaps;
   std::vector<TextureHandle*> textures;
   Point3F points[4];
};

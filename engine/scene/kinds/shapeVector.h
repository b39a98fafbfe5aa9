#pragma once
// z2dShapeVector: an untextured polygon, an outline in a line colour and optionally a filled
// interior in a fill colour. The polygon is kept in normalised object coordinates (-1 to +1 on
// both axes), as a regular polygon or a custom vertex list, and drawn scaled by the object's half
// size, a polygon scale and the flips: debug shapes, simple vector art, placeholders.

#include "scene/object/sceneObject.h"
#include "core/color.h"

#include <string>
#include <vector>

class z2dShapeVector : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   z2dShapeVector();
   ~z2dShapeVector() override;

   DECLARE_CONOBJECT(z2dShapeVector);
   static void registerPersistentFields();

   void copyTo(SimObject* target) override;
   void setFlip(bool flipX, bool flipY) override;
   void setSize(const Point2F& size) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   /// Both scales in (0, 1], else a warning and nothing changes.
   bool setPolyScale(const Point2F& scale);
   /// A regular polygon of count vertices (4: the axis-aligned square, 1: the centre).
   bool setPolyPrimitive(S32 count);
   /// count pairs from the words of text, each coordinate within -1 to +1; all are checked before
   /// anything changes.
   bool setPolyCustom(S64 count, const char* text);
   /// The vertices as "%0.5f %0.5f " one after another.
   std::string getPoly() const;
   /// From "r g b [a]"; fewer than three words warn and change nothing.
   bool setLineColourString(const char* text);
   bool setFillColourString(const char* text);
   void setLineColour(const ColorF& colour) { mLineColour = colour; }
   void setFillColour(const ColorF& colour) { mFillColour = colour; }
   void setFillMode(bool fill) { mFillMode = fill; }

   const ColorF& getLineColour() const { return mLineColour; }
   const ColorF& getFillColour() const { return mFillColour; }
   bool getFillMode() const { return mFillMode; }
   const Point2F& getPolyScale() const { return mPolyScale; }
   const Vector<Point2F>& getPolygon() const { return mPolygon; }
   const Vector<Point2F>& getLocalPolygon() const { return mLocalPolygon; }

   // ---- object stream (scene/kinds/shapeVectorStream.cpp) --------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DSV");
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   /// The polygon in object space: scaled by the half size and the polygon scale, mirrored by the
   /// flips.
   void generateLocalPolygon();

   ColorF mLineColour;
   ColorF mFillColour;
   bool mFillMode = false;
   Point2F mPolyScale;
   Vector<Point2F> mPolygon;
   Vector<Point2F> mLocalPolygon;
   /// The polygon in world units, rebuilt for each drawing.
   std::vector<Point2F> mWorldPolygonScratch;
   friend struct z2dShapeVectorFieldAccess;
   z2dStreamKey mShapeVectorStreamKey;
   friend struct z2dShapeVectorStreamAccess;
};

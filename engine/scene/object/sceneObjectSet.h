#pragma once
// z2dSceneObjectSet: scene objects (and further sets and groups) handled as one. Its operations
// work on the collected objects: the members in order, nested sets and groups walked in place.
// The area is the union of their clips, refreshed by the set's own operations only.

#include "math/mRect.h"
#include "sim/simSet.h"

#include <vector>

class z2dSceneObject;

class z2dSceneObjectSet : public SimSet
{
   typedef SimSet Parent;

public:
   /// A plain set links no script namespaces; a group passes its class and superclass links.
   explicit z2dSceneObjectSet(U32 namespaceLinkMask = 0) : SimSet(namespaceLinkMask) {}
   DECLARE_CONOBJECT(z2dSceneObjectSet);

   /// Membership changes reset the rotation and refresh the area.
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;

   /// The scene objects of the members, nested sets walked in place; each set is walked once.
   void collectObjects(std::vector<z2dSceneObject*>& out);
   void recomputeArea();
   void moveTo(F32 x, F32 y);
   /// Scales sizes and offsets about the centre; nothing for an area without width or height.
   void resize(F32 width, F32 height);
   void rotate(F32 radians);
   void toggleFlipX();
   void toggleFlipY();
   void applyGraphGroup(S32 group);
   void applyLayer(S32 layer);
   S32 findCommonGraphGroup();
   S32 findCommonLayer();
   Point2F getCentre() const;

   const RectF& getArea() const { return mArea; }
   F32 getRotation() const { return mRotation; }
   bool getFlipX() const { return mFlipX; }
   bool getFlipY() const { return mFlipY; }

private:
   RectF mArea;
   F32 mRotation = 0.0f;
   bool mFlipX = false;
   bool mFlipY = false;
   S32 mGraphGroup = 0;
   S32 mLayer = 0;
};

/*
 * Loads a 3D shape, holds its instance with one animation thread, and moves both forward on each
 * tick. setShape builds the pair and destroyShape takes it down; the animation, detail and skin
 * methods refuse to work without a shape, so it has to be set first, as the field order and copyTo
 * both do. Named fields write through z2dShape3DFields, which calls the same setters as native
 * code. On a tick, integrateObject advances the thread, reports triggers to script and then adds
 * the spin to the rotation.
 */
#include "scene/kinds/shape3D.h"

#include "scene/object/sceneObjectDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/fileNameExpansion.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "math/mEuler.h"
#include "math/mathTypes.h"
#include "platform/platformFile.h"
#include "platform/profiler.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(z2dShape3D);

namespace
{
   // Gives the string table's empty entry, so the name members start as valid strings instead of
   // null.
   const char* emptyName()
   {
      return StringTable->insert("");
   }

   // sscanf stops at the first number it cannot parse and the remaining components stay 0: "1 2"
   // gives (1, 2, 0), "1 x 3" gives (1, 0, 0), and null data gives (0, 0, 0).
   Point3F readPoint3(const char* data)
   {
      Point3F value(0, 0, 0);
      if (data)
         std::sscanf(data, "%f %f %f", &value.x, &value.y, &value.z);
      return value;
   }
}

/// The field functions: each write goes through the object's setter and stores nothing itself.
struct z2dShape3DFields
{
   static z2dShape3D& of(void* object) { return *static_cast<z2dShape3D*>(object); }

   static bool setShape(void* object, const char* data)
   {
      of(object).setShape(data);
      return false;
   }
   static bool setAnimation(void* object, const char* data)
   {
      // Start 0 and transition 0: the sequence begins at its start at once, without a blend.
      of(object).playAnimation(data ? data : "", 0.0f, 0.0f);
      return false;
   }
   static bool setDetailLevel(void* object, const char* data)
   {
      // A negative number wraps to a huge U32, so "-1" becomes 4294967295 and fails the range
      // check in setDetailLevel. An accepted level also puts the stored intra-detail back to 1.
      of(object).setDetailLevel(U32(Str::toInt(data)), 1.0f);
      return false;
   }
   static bool setIntraDetailLevel(void* object, const char* data)
   {
      z2dShape3D& shape = of(object);
      shape.setDetailLevel(U32(shape.getCurrentDetailLevel()), Str::toFloat(data));
      return false;
   }
   static bool setAngularVelocity(void* object, const char* data)
   {
      of(object).setShapeAngularVelocity(readPoint3(data));
      return false;
   }
   static bool setOffset(void* object, const char* data)
   {
      of(object).setShapeOffset(readPoint3(data));
      return false;
   }
   static bool setRotation(void* object, const char* data)
   {
      of(object).setShapeRotation(readPoint3(data));
      return false;
   }
   static bool setScale(void* object, const char* data)
   {
      // Text with fewer than three numbers leaves a component at 0, so "2 2" is refused by
      // setShapeScale and the old scale stays.
      of(object).setShapeScale(readPoint3(data));
      return false;
   }
};

void z2dShape3D::registerPersistentFields()
{
   typedef z2dShape3DFields F;
   // Before the inherited fields: a written shape object names its shape first.
   addProtectedField("shape", TypeFilename, Offset(mShapeFile, z2dShape3D), &F::setShape);
   // The animation and detail setters refuse without a shape instance, so these fields have to
   // stay after "shape". The vector fields further down do not depend on it.
   addProtectedField("animation", TypeString, Offset(mAnimationName, z2dShape3D), &F::setAnimation);
   addProtectedField("detailLevel", TypeS32, Offset(mDetailLevel, z2dShape3D), &F::setDetailLevel);
   addProtectedField("intraDetailLevel", TypeF32, Offset(mIntraDetail, z2dShape3D), &F::setIntraDetailLevel);
   addProtectedField("shapeAngularVelocity", TypePoint3F, Offset(mAngularVelocity, z2dShape3D), &F::setAngularVelocity);
   addProtectedField("shapeOffset", TypePoint3F, Offset(mOffset, z2dShape3D), &F::setOffset);
   addProtectedField("shapeRotation", TypePoint3F, Offset(mEulerRotation, z2dShape3D), &F::setRotation);
   addProtectedField("shapeScale", TypePoint3F, Offset(mScale, z2dShape3D), &F::setScale);
   Parent::registerPersistentFields();
}

z2dShape3D::z2dShape3D() : mShapeFile(emptyName()), mAnimationName(emptyName())
{
   // Objects written out leave out fields still at these values.
   if (z2dSceneObjectDatablock* defaults = getDefaultSceneObjectDatablock())
   {
      defaults->setFieldValue("detailLevel", "0");
      defaults->setFieldValue("intraDetailLevel", "1");
      defaults->setFieldValue("shapeAngularVelocity", "0 0 0");
      defaults->setFieldValue("shapeOffset", "0 0 0");
      defaults->setFieldValue("shapeRotation", "0 0 0");
      defaults->setFieldValue("shapeScale", "1 1 1");
   }
}

z2dShape3D::~z2dShape3D()
{
   destroyShape();
}

// The shape goes here and destroyShape runs again in the destructor; that second call finds null
// pointers and does nothing.
void z2dShape3D::onRemove()
{
   destroyShape();
   Parent::onRemove();
}

// The thread is handed back to the instance that made it, so this must happen before the instance
// is deleted. Both pointers end up null, which is what the other methods test to learn whether
// there is a shape or an animation.
void z2dShape3D::destroyShape()
{
   if (mShapeInstance && mAnimationThread)
      mShapeInstance->destroyThread(mAnimationThread);
   mAnimationThread = nullptr;
   delete mShapeInstance;
   mShapeInstance = nullptr;
}

// The mask covers 32 bits, one for each of the TriggerStateCount states. Without a shape this does
// nothing, so callers need no check of their own.
void z2dShape3D::clearTriggerStates()
{
   if (mShapeInstance)
      mShapeInstance->setTriggerStateBit(0xFFFFFFFFu, false);
}

// ---- the shape -----------------------------------------------------------------------------------

bool z2dShape3D::setShape(const char* fileName)
{
   // A null name returns before destroyShape, so the current shape survives it, unlike a load that
   // fails.
   if (!fileName)
   {
      Con::warn("z2dShape3D::setShape() - Invalid Shape filename specified!");
      return false;
   }
   // The old instance is gone before the load is tried. On failure the object has no shape, but
   // mShapeFile keeps the previous name because it is written only after a successful load.
   destroyShape();

   char expanded[256];
   const char* name = fileName;
   // When the expansion fails, the name is tried just as it was given.
   if (Con::expandFilename(expanded, sizeof(expanded), fileName))
      name = expanded;

   Resource<TSShape> handle(ResourceManager::load(name));
   // The resource of any other file type is no shape, whatever its name says.
   TSShape* shape = handle ? dynamic_cast<TSShape*>(static_cast<ResourceInstance*>(handle.getObject()->mInstance))
                           : nullptr;
   if (!shape)
   {
      Con::warn("z2dShape3D::setShape() - Could not load shape '%s'.", name);
      return false;
   }
   mShapeFile = StringTable->insert(name);
   mShapeInstance = new TSShapeInstance(handle, true);
   mShapeInstance->setCurrentDetail(0, 1.0f);
   // A shape without sequences gets no thread. The null pointer is how playAnimation, setTimeScale
   // and integrateObject know that there is nothing to play.
   if (!shape->sequences.empty())
      mAnimationThread = mShapeInstance->addThread();
   clearTriggerStates();
   return true;
}

// Builds the texture names from the shape file's directory. For a shape in "data/shapes", set
// "metal", skin "red" and a material "body.png", the name is "data/shapes/metal/metal.red.png":
// only the extension comes from the material.
bool z2dShape3D::setSkin(const char* skinSet, const char* skinName)
{
   if (!mShapeInstance)
   {
      Con::warn("z2dShape3D::setSkin() - Cannot set skin without a shape! SkinSet:%s/SkinName:%s", skinSet, skinName);
      return false;
   }
   const char* directory = ResourceManager::getPath(mShapeFile);
   char base[256];
   std::snprintf(base, sizeof(base), "%s/%s", directory ? directory : "", skinSet);
   // The instance needs a material list of its own before the handles below are replaced, or the
   // change would reach the list it shares with others.
   if (!mShapeInstance->ownsMaterialList())
      mShapeInstance->cloneMaterialList();
   TSMaterialList* materials = mShapeInstance->getMaterialList();
   // No material list means nothing to swap, which counts as success.
   if (!materials)
      return true;
   for (U32 i = 0; i < materials->size(); ++i)
   {
      const char* materialName = materials->getMaterialName(i);
      if (!materialName)
         continue;
      char textureName[512];
      const char* dot = std::strrchr(materialName, '.');
      if (dot)
         std::snprintf(textureName, sizeof(textureName), "%s/%s.%s%s", base, skinSet, skinName, dot);
      else
         std::snprintf(textureName, sizeof(textureName), "%s/%s", base, skinSet);
      TextureHandle& handle = materials->getMaterial(i);
      TextureObject* texture = TextureManager::loadTexture(textureName, TextureKind(4), false);
      // The handle is replaced only when the texture differs, so setting the same skin again
      // leaves it alone.
      if (texture != handle.getObject())
         handle = TextureHandle(texture);
   }
   return true;
}

void z2dShape3D::getTextureFileList(std::vector<const char*>& out)
{
   if (!mShapeInstance)
   {
      Con::warn("z2dShape3D::getTextureFileList() - Cannot get a texture list from an invalid shape");
      return;
   }
   if (!mShapeInstance->ownsMaterialList())
      mShapeInstance->cloneMaterialList();
   // The order matters: the first extension with an existing file wins, so with both "body.jpg"
   // and "body.png" on disk only the .jpg is listed. A material with no matching file adds
   // nothing.
   static const char* const extensions[] = {".jpg", ".png", ".gif", ".bmp", ".bm8"};
   if (TSMaterialList* materials = mShapeInstance->getMaterialList())
      for (U32 i = 0; i < materials->size(); ++i)
      {
         const char* textureName = materials->getMaterial(i).getName();
         if (!textureName)
            continue;
         for (const char* extension : extensions)
         {
            char fileName[1024];
            std::snprintf(fileName, sizeof(fileName), "%s%s", textureName, extension);
            if (Platform::isFile(fileName))
            {
               // fileName is a local buffer; the string table's copy is what stays valid for the
               // caller after the loop.
               out.push_back(StringTable->insert(fileName));
               break;
            }
         }
      }
   const char* directory = ResourceManager::getPath(mShapeFile);
   TSShape* shape = mShapeInstance->getShape();
   for (const TSShapeInstance::IflMaterialInstance& ifl : mShapeInstance->getIflMaterials())
   {
      if (!ifl.iflMaterial || !shape)
         continue;
      // The index comes from the shape's data, so it is checked against the name table before use.
      // These list files are added without testing that they exist.
      const S32 nameIndex = ifl.iflMaterial->nameIndex;
      if (nameIndex < 0 || size_t(nameIndex) >= shape->names.size())
         continue;
      char fileName[1024];
      std::snprintf(fileName, sizeof(fileName), "%s/%s", directory ? directory : "", shape->getName(nameIndex));
      out.push_back(StringTable->insert(fileName));
   }
}

// ---- animation -----------------------------------------------------------------------------------

F32 z2dShape3D::limitStart(S32 sequence, F32 start) const
{
   // Needs a shape instance and a sequence index already checked by the caller; both play methods
   // do that before startSequence.
   const bool cyclic = mShapeInstance->getShape()->sequences[size_t(sequence)].isCyclic();
   // A cyclic sequence has to start short of its end: 1.0 becomes 0.9999. For one that is not
   // cyclic, a start above 1 passes unchanged; a negative start becomes 0 for both kinds.
   if (cyclic && start > 0.9999f)
   {
      Con::print("z2dShape3D::playAnimation() - Cannot set start-time to >1 on cyclic animations!");
      return 0.9999f;
   }
   if (start < 0.0f)
   {
      Con::print("z2dShape3D::playAnimation() - Cannot set start-time to <0!");
      return 0.0f;
   }
   return start;
}

void z2dShape3D::startSequence(S32 sequence, F32 start, F32 transition)
{
   start = limitStart(sequence, start);
   // Triggers left by the previous sequence would otherwise be reported to script as if the new
   // one had set them.
   clearTriggerStates();
   // Above 0 the thread blends into the new sequence over that time; 0 or less switches at once.
   if (transition > 0.0f)
      mShapeInstance->transitionToSequence(mAnimationThread, sequence, start, transition, true);
   else
      mShapeInstance->setSequence(mAnimationThread, sequence, start);
}

bool z2dShape3D::playAnimation(const char* name, F32 start, F32 transition)
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::playAnimation() - Cannot play animation without valid shape!");
      return false;
   }
   if (!mAnimationThread)
   {
      Con::print("z2dShape3D::playAnimation() - Cannot play animation; shape has no animations!");
      return false;
   }
   const S32 sequence = mShapeInstance->getShape()->findSequence(name ? name : "");
   if (sequence < 0)
   {
      Con::warn("z2dShape3D::playAnimationName() - Attempt to play invalid sequence name '%s'.", name ? name : "");
      return false;
   }
   startSequence(sequence, start, transition);
   // Recorded only once the sequence has started, so a refused name leaves the last good one for
   // copyTo to play.
   mAnimationName = StringTable->insert(name);
   return true;
}

// Checks the index itself, since no name lookup vouches for it. With 3 sequences, 0 to 2 are
// accepted. mAnimationName is not changed here: it records sequences started by name.
bool z2dShape3D::playAnimationSequence(S32 index, F32 start, F32 transition)
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::playAnimationSequence() - Cannot play animation sequence without valid shape!");
      return false;
   }
   if (!mAnimationThread)
   {
      Con::print("z2dShape3D::playAnimationSequence() - Cannot play animation; shape has no animations!");
      return false;
   }
   const S32 count = S32(mShapeInstance->getShape()->sequences.size());
   if (index < 0 || index >= count)
   {
      Con::warn("z2dShape3D::playAnimationSequence() - Attempt to play animation sequence %d; object only has %d "
                "animation sequences!",
                index, count);
      return false;
   }
   startSequence(index, start, transition);
   return true;
}

bool z2dShape3D::setTimeScale(F32 scale)
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::setTimeScale() - Cannot set time-scale without valid shape!");
      return false;
   }
   if (!mAnimationThread)
   {
      Con::print("z2dShape3D::setTimeScale() - Cannot set time-scale; shape has no animations!");
      return false;
   }
   // The scale belongs to the thread, and setShape makes a new thread, so it has to be set again
   // after a shape change.
   mShapeInstance->setTimeScale(mAnimationThread, scale);
   return true;
}

bool z2dShape3D::setTriggerActive(bool active)
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::setTriggerActive() - Cannot set trigger status without valid shape!");
      return false;
   }
   mTriggerActive = active;
   // Cleared when switching on as well as off, so states set earlier do not fire on the next tick.
   clearTriggerStates();
   return true;
}

// ---- detail levels -------------------------------------------------------------------------------

bool z2dShape3D::setDetailLevel(U32 level, F32 intraDetail)
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::setDetailLevel() - Cannot set current detail-level without valid shape!");
      return false;
   }
   const S32 count = mShapeInstance->getNumDetails();
   // Comparing as unsigned also catches negative levels that were cast on the way in; the message
   // casts back, so a script's -1 is printed as -1.
   if (level >= U32(count))
   {
      Con::print("z2dShape3D::setDetailLevel() - Cannot set detail (%d); valid detail levels are 0 to %d!", S32(level),
                  count - 1);
      return false;
   }
   // Written so that a NaN is refused too.
   if (!(intraDetail >= 0.0f && intraDetail <= 1.0f))
   {
      Con::print("z2dShape3D::setDetailLevel() - Cannot set intra-detail (%f); must be in the range 0.0 to 1.0!",
                  double(intraDetail));
      return false;
   }
   // Only the stored values change here. getDetailLevel returns them, while getCurrentDetailLevel
   // asks the instance.
   mDetailLevel = S32(level);
   mIntraDetail = intraDetail;
   return true;
}

S32 z2dShape3D::getDetailLevelCount() const
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::getDetailLevelCount() - Cannot retrieve detail-level count without valid shape!");
      return 0;
   }
   return mShapeInstance->getNumDetails();
}

// The 0 returned without a shape is also a real level, so a caller that must tell them apart
// should test hasShape first.
S32 z2dShape3D::getCurrentDetailLevel() const
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::getDetailLevel() - Cannot retrieve detail-level without valid shape!");
      return 0;
   }
   return mShapeInstance->getCurrentDetail();
}

F32 z2dShape3D::getCurrentIntraDetailLevel() const
{
   if (!mShapeInstance)
   {
      Con::print("z2dShape3D::getDetailIntraLevel() - Cannot retrieve detail intra-level without valid shape!");
      return 0.0f;
   }
   return mShapeInstance->getCurrentIntraDetail();
}

// ---- orientation ---------------------------------------------------------------------------------

void z2dShape3D::setShapeRotation(const Point3F& euler)
{
   // The angles are kept as given, beside the quaternion made from them. Spinning changes only
   // mRotation, so after some ticks the two no longer describe the same turn, and setting the
   // angles again discards the turn gained by spinning.
   mEulerRotation = euler;
   mRotation.setFromEuler(EulerF(euler.x, euler.y, euler.z));
}

void z2dShape3D::setShapeAngularVelocity(const Point3F& radiansPerSecond)
{
   mAngularVelocity = radiansPerSecond;
   // Squares make the sign irrelevant, and one component is enough. With the threshold at 0.0001
   // the limit is 0.01 radians per second: 0.005 squares to 0.000025 and does not spin, 0.02
   // squares to 0.0004 and does.
   mSpinning = radiansPerSecond.x * radiansPerSecond.x > SpinThreshold ||
               radiansPerSecond.y * radiansPerSecond.y > SpinThreshold ||
               radiansPerSecond.z * radiansPerSecond.z > SpinThreshold;
}

bool z2dShape3D::setShapeScale(const Point3F& scale)
{
   // Written so that a NaN is refused too.
   if (!(scale.x > 0.0f) || !(scale.y > 0.0f) || !(scale.z > 0.0f))
   {
      Con::warn("z2dShape3D::setShapeScale() - Scale components cannot be negative!");
      return false;
   }
   mScale = scale;
   return true;
}

// ---- the tick ------------------------------------------------------------------------------------

void z2dShape3D::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   PROFILE_SCOPE(Z2D_z2dShape3D_integrateObject);
   // The parent moves the object first; the rotation reset has to follow it, or a turn made by the
   // parent would remain.
   Parent::integrateObject(sceneTime, elapsed, stats);
   // The shape turns in 3D only: the object keeps no rotation in the plane.
   getPhysics().setRotationValue(0.0f);

   if (!mShapeInstance)
      return;
   if (mAnimationThread)
   {
      // Triggers are read after the advance, so one passed during this tick is reported in the
      // same tick.
      mShapeInstance->advanceTime(elapsed, mAnimationThread);
      mShapeInstance->animate();
      if (mTriggerActive)
      {
         // Turns null if the object is deleted, which lets the loop notice it without touching a
         // member.
         WatchedObjectPtr<z2dShape3D> self(this);
         for (U32 number = 1; number <= TriggerStateCount; ++number)
         {
            // The instance is tested on each round because a callback can drop the shape; the
            // remaining numbers are then skipped.
            if (!mShapeInstance || !mShapeInstance->getTriggerState(number, true))
               continue;
            char text[16];
            std::snprintf(text, sizeof(text), "%d", S32(number));
            Con::executeArgs(this, 2, "onAnimationTrigger", text);
            // A callback may delete the object or load another shape.
            if (!self)
               return;
         }
      }
   }
   // Tested again, since a trigger callback may have left the object without a shape.
   if (mSpinning && mShapeInstance)
   {
      QuatF step;
      // The spin is scaled to this tick: 2 radians per second over 0.05 seconds is a step of 0.1
      // radians.
      step.setFromEuler(EulerF(mAngularVelocity.x * elapsed, mAngularVelocity.y * elapsed, mAngularVelocity.z * elapsed));
      mRotation.multiply(step);
      // Repeated multiplication lets rounding errors build up; normalizing keeps the quaternion at
      // unit length, so it stays a pure rotation.
      mRotation.normalize();
   }
}

void z2dShape3D::copyTo(SimObject* object)
{
   if (!copySceneObjectTo(object))
      return;
   z2dShape3D* target = dynamic_cast<z2dShape3D*>(object);
   if (!target)
      return;
   // Comes first because setDetailLevel and playAnimation refuse to work on a target without a
   // shape.
   target->setShape(mShapeFile);
   target->setDetailLevel(U32(mDetailLevel), mIntraDetail);
   target->setShapeAngularVelocity(mAngularVelocity);
   target->setShapeOffset(mOffset);
   // The copy starts from the set angles, not from the turn that spinning has added since.
   target->setShapeRotation(mEulerRotation);
   target->setShapeScale(mScale);
   // Runs after setShape has made the target's thread. The copy plays the sequence from its start,
   // not from this object's current position.
   if (mAnimationName && mAnimationName[0])
      target->playAnimation(mAnimationName, 0.0f, 0.0f);
}

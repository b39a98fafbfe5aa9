// Copies and clones of scene objects: through the object's own stream in memory (clone, copy),
// through a file (saveCopy, loadCopy), or field by field with the behaviours (cloneWithBehaviors,
// copyTo). Copies are read with isCopy set, so they keep the draw order their scene graph gave
// them and carry no mount.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectDatablock.h"
#include "scene/object/sceneObjectScriptArguments.h"
#include "scene/wholeFileWrite.h"
#include "component/behaviors/behaviorInstance.h"
#include "component/behaviors/behaviorTemplate.h"
#include "console/console.h"
#include "console/userFileCopy.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
   // Returns a std::string, so the text outlives the local buffer. A null object gives "0", and
   // the largest 32-bit id, 4294967295, takes ten digits and a terminator, well inside the 16
   // bytes.
   std::string idText(const SimObject* object)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "%u", object ? U32(object->getId()) : 0u);
      return text;
   }

   /// A new object of the class that object has, or null.
   z2dSceneObject* createSameClass(const z2dSceneObject* object)
   {
      ConsoleObject* created = ConsoleObject::create(object->getClassName());
      z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(created);
      // The cast gives null both when nothing was created and when the class is no scene object.
      // Deleting a null pointer does nothing, so one branch serves both cases.
      if (!sceneObject)
         delete created;
      return sceneObject;
   }

   /// Takes an object that never registered out of its scene and deletes it.
   void discardUnregistered(z2dSceneObject* object)
   {
      // clone() puts its object into the scene before registering it, so a failure later on has to
      // undo that first, or the scene would go on holding a deleted object.
      if (z2dSceneGraph* graph = object->getSceneGraph())
         graph->removeFromScene(object);
      delete object;
   }

   /// The source's stream with a fresh key into memory, read back into target as a copy.
   enum class StreamCopyResult
   {
      Done,
      SaveFailed,
      LoadFailed,
   };
   // Saves source completely before target is touched: SaveFailed means target has not been read
   // into, while LoadFailed means loadStream has already run on it and its state can't be relied
   // on. Both clone() and copy() go through here.
   StreamCopyResult copyThroughStream(z2dSceneObject* source, z2dSceneObject* target, z2dSceneGraph* graph)
   {
      InfiniteBitStream stream;
      if (!source->saveStream(stream, graph->nextSerialiseKey(), 1))
         return StreamCopyResult::SaveFailed;
      // Must be taken before setBuffer, while the position still marks the end of what saveStream
      // wrote.
      const U32 written = stream.getPosition();
      // Reads stop where the writing stopped, as they would at the end of a file.
      stream.setBuffer(stream.getBuffer(), written);
      // The target is read on its own, so the list of objects loaded along with it is empty.
      z2dLoadedObjects none;
      if (!target->loadStream(stream, graph, none, true))
         return StreamCopyResult::LoadFailed;
      return StreamCopyResult::Done;
   }
}

// ---- field by field ------------------------------------------------------------------------------

bool z2dSceneObject::copySceneObjectTo(SimObject* target)
{
   // The qualified call runs exactly this class's copyTo, even when the object is of a derived
   // class with its own. The result tells the caller whether both objects outlived the script run
   // on the way; on false neither may be touched without a further check.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr held(target);
   z2dSceneObject::copyTo(target);
   return self && held;
}

// Copies in a fixed order: configuration, plain settings, physics, link points, mount settings,
// dynamic fields, behaviours, then the scene, the collision polygon and last the script callbacks.
// Up to the behaviours the steps are plain setters; from there on script may run, so the watched
// references are tested before either object is used again.
void z2dSceneObject::copyTo(SimObject* targetObject)
{
   Parent::copyTo(targetObject);
   z2dSceneObject* target = dynamic_cast<z2dSceneObject*>(targetObject);
   // The parent's part is copied by now, even for a target that is no scene object. Copying onto
   // itself has to stop here, since the link point loop below would add to the very list it walks.
   if (!target || target == this)
      return;
   WatchedObjectPtr<z2dSceneObject> watchedTarget(target);
   WatchedObjectPtr<z2dSceneObject> self(this);

   // The configuration is shared, not applied again.
   if (z2dSceneObjectDatablock* config = getConfigDatablock())
   {
      // The target joins the configuration's set as well as pointing to it, because
      // setConfigDatablock later looks in that set to take the object out again.
      if (SimSet* set = config->getConfiguredObjects())
         set->addObject(target);
      target->mConfigDatablock = config;
   }

   target->setUseMouseEvents(mUseMouseEvents);
   target->setPaused(mPaused);
   target->setVisible(mVisible);
   target->setLifetime(mLifetime);
   target->setPosition(mPhysics.getPosition());
   target->setSize(mPhysics.getSize());
   target->setRotation(mPhysics.getRotation());
   target->mPhysics.setAutoRotation(mPhysics.getAutoRotation());
   target->setFlip(mFlipX, mFlipY);
   target->setSortPoint(mSortPoint);
   target->setLayer(mLayer);
   target->setGraphGroup(mGraphGroup);
   target->setMountRotation(mMountRotation);
   target->setAutoMountRotation(mAutoMountRotation);
   target->setWorldLimit(mWorldLimit.mode, mWorldLimit.min, mWorldLimit.max, mWorldLimit.callback);
   target->setCollisionActive(mCollisionActiveSend, mCollisionActiveReceive);
   target->setCollisionPhysics(mCollisionPhysicsSend, mCollisionPhysicsReceive);
   target->setCollisionMasks(mCollisionGroups, mCollisionLayers);
   target->setCollisionCallback(mCollisionCallback);

   // From here the two bodies are copied setting by setting rather than assigned whole, so the
   // target's body stays its own.
   const z2dPhysics& from = mPhysics;
   z2dPhysics& to = target->mPhysics;
   to.setCollisionPolyScale(from.getCollisionPolyScale());
   to.setCollisionCircleScale(from.getCollisionCircleScale());
   to.setCollisionMaxIterations(from.getCollisionMaxIterations());
   to.setCollisionDetection(from.getCollisionDetectionMode());
   to.setCollisionResponse(from.getCollisionResponseMode());
   to.setCollisionCircleSuperscribed(from.getCollisionCircleSuperscribed());
   target->mBlend = mBlend;
   to.setConstantForce(from.getConstantForce(), from.isConstantForceGravitic());
   to.setForceScale(from.getForceScale());
   to.setImmovable(from.getImmovableFlag());
   to.setForwardMovementOnly(from.getForwardMovementOnly());
   to.setAutoMassInertia(from.getAutoMassInertia());
   to.setMass(from.getMass());
   to.setInertialMoment(from.getInertialMoment());
   to.setDensity(from.getDensity());
   to.setFriction(from.getFriction());
   to.setRestitution(from.getRestitution());
   to.setDamping(from.getDamping());
   to.setMinLinearVelocity(from.getMinLinearVelocity());
   to.setMaxLinearVelocity(from.getMaxLinearVelocity());
   to.setMinAngularVelocity(from.getMinAngularVelocity());
   to.setMaxAngularVelocity(from.getMaxAngularVelocity());
   to.setGrossLinearVelocity(from.getGrossLinearVelocity());
   to.setGrossAngularVelocity(from.getGrossAngularVelocity());
   // Only the local offset of each point is handed over; addLinkPoint builds the target's own
   // point from it.
   for (const z2dLinkPoint& point : mLinkPoints)
      target->addLinkPoint(point.localOffset);
   // These are the settings of a mount only. No call here mounts the target on anything, so a copy
   // of a mounted object carries the offset and force but not the link.
   target->setMountOffset(mMountOffset);
   target->setMountForce(mMountForce);
   target->setMountTrackRotation(mMountTrackRotation);
   target->setMountOwned(mMountOwned);
   target->setMountInheritAttributes(mMountInheritAttributes);

   target->assignDynamicFieldsFrom(this);

   // A new instance of each behaviour's template, with the instance's own values.
   std::vector<BehaviorInstance*> sources;
   for (U32 i = 0; i < getBehaviorCount(); ++i)
      if (BehaviorInstance* instance = getBehaviorByIndex(S32(i)))
         sources.push_back(instance);
   for (BehaviorInstance* instance : sources)
   {
      BehaviorTemplate* behaviorTemplate = instance->getTemplate();
      // The copy is made by the template, so an instance that has lost its template can't be
      // copied and is passed over; the remaining behaviours still are.
      if (!behaviorTemplate)
         continue;
      BehaviorInstance* copy = behaviorTemplate->createInstance();
      if (!copy)
         continue;
      // The values go in before the target takes the behaviour, so any script that addBehavior
      // runs finds them already set.
      copy->assignDynamicFieldsFrom(instance);
      // A copy the target turns down belongs to nobody else, so it is deleted here.
      if (!target->addBehavior(copy))
         copy->deleteObject();
      if (!watchedTarget || !self)
         return;
   }

   z2dSceneGraph* graph = getSceneGraph();
   // A source outside any scene leaves the target where it is, and a target already in this scene
   // is not added a second time.
   if (graph && target->getSceneGraph() != graph)
      graph->addToScene(target, false);
   if (!watchedTarget || !self)
      return;
   target->updateSpatialConfig(true);
   // This is a reference into this object's own body, not a copy, which is one reason self had to
   // be tested just above.
   const Vector<Point2F>& basis = mPhysics.getCollisionPolyBasis();
   target->setCollisionPolyCustom(basis.size(), basis.address());

   // Raised last, so the script sees the finished copy with its behaviours, scene and collision
   // polygon in place.
   Con::executeArgs(target, 1, "onAdd");
   // After "onAdd" this object may be gone, so only the local graph and the watched target are
   // used. The scene is compared again because the script may have moved the target elsewhere.
   if (watchedTarget && graph && target->getSceneGraph() == graph)
      Con::executeArgs(target, 2, "onAddToScene", idText(graph).c_str());
}

// Works in two passes: the fields are assigned before registration, then copyTo brings over the
// rest, behaviours included. Unlike clone(), it does not ask for a scene; without one, copyTo
// simply skips the joining.
z2dSceneObject* z2dSceneObject::cloneWithBehaviors(bool keepEnabledState)
{
   z2dSceneObject* object = createSameClass(this);
   if (!object)
   {
      Con::error("z2dSceneObject::cloneWithBehaviors - Unable to create cloned object.");
      return nullptr;
   }
   object->setModStaticFields(true);
   object->setModDynamicFields(true);
   object->assignFieldsFrom(this);
   // The clone's "onAdd" may delete the clone or this object.
   const CheckedObjectPtr self(this);
   // On failure the object has already been deleted by this call, so there is nothing left to
   // discard.
   if (!Sim::registerOrDelete(object))
   {
      Con::warn("z2dSceneObject::cloneWithBehaviors() - Unable to register cloned object.");
      return nullptr;
   }
   WatchedObjectPtr<z2dSceneObject> watched(object);
   if (!self)
      return nullptr;
   copyTo(object);
   if (!watched)
      return nullptr;
   // With keepEnabledState false the clone ends up enabled even if this object is disabled; with
   // true the state it was given by the copy is left alone.
   if (!keepEnabledState)
      object->setEnabled(true);
   return object;
}

// ---- through the stream --------------------------------------------------------------------------

z2dSceneObject* z2dSceneObject::clone(bool copyFields)
{
   // The object is created, joined to the scene, read from the stream, given the fields if asked,
   // and only then registered, so its "onAdd" meets a complete clone. Each failure before
   // registration goes through discardUnregistered.
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dSceneObject::clone() - Cannot Clone Object (%d); not in a scene!", S32(getId()));
      return nullptr;
   }
   z2dSceneObject* object = createSameClass(this);
   if (!object)
   {
      Con::warn("z2dSceneGraph::clone() - Could not create Classname '%s'.", getClassName());
      return nullptr;
   }
   if (!object->getSceneGraph())
      graph->addToScene(object, false);
   switch (copyThroughStream(this, object, graph))
   {
   case StreamCopyResult::SaveFailed:
      Con::warn("z2dSceneObject::clone() - Error saving Clone-stream!");
      discardUnregistered(object);
      return nullptr;
   case StreamCopyResult::LoadFailed:
      Con::warn("z2dSceneObject::clone() - Error loading Clone-stream!");
      discardUnregistered(object);
      return nullptr;
   case StreamCopyResult::Done:
      break;
   }
   // Done after the stream has been read, so where both carry a value the one from the fields
   // stands.
   if (copyFields)
   {
      object->setModStaticFields(true);
      object->setModDynamicFields(true);
      object->assignFieldsFrom(this);
   }
   // The clone's "onAdd" may delete this object too: nothing of it is read after.
   const char* className = getClassName();
   // Three outcomes matter: added, refused with the object still there to be discarded, and
   // deleted during its own "onAdd", when it must not be touched.
   const SimObject::Registration registration = object->tryRegisterObject();
   if (registration == SimObject::Registration::Added)
      return object;
   Con::warn("z2dSceneGraph::clone() - Could not register object '%s'", className);
   // One its own "onAdd" deleted is gone already.
   if (registration == SimObject::Registration::Refused)
      discardUnregistered(object);
   return nullptr;
}

// This object is the one overwritten; source is only read. The checks come first and change
// nothing, so a null source, another class or a source without a scene leaves this object as it
// was.
bool z2dSceneObject::copy(z2dSceneObject* source, bool copyFields)
{
   if (!source)
      return false;
   // The class must be exactly the same; a derived class is refused too, as one side would read a
   // stream written by a different class.
   if (source->getClassRep() != getClassRep())
   {
      Con::warn("z2dSceneObject::copy() - Cannot Copy; Objects are not the same type! (%s)->(%s)",
                source->getClassName(), getClassName());
      return false;
   }
   z2dSceneGraph* graph = source->getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dSceneObject::copy() - Cannot Copy Source Object (%d); not in a scene!", S32(source->getId()));
      return false;
   }
   // Tested after the scene check, so copying an object onto itself succeeds only when it is in a
   // scene.
   if (source == this)
      return true;
   WatchedObjectPtr<z2dSceneObject> self(this);
   WatchedObjectPtr<z2dSceneObject> watchedSource(source);
   // From here on a failure is not undone: this object stays in the source's scene even if the
   // stream then fails. It is not discarded as in clone(), because it existed before the call.
   if (getSceneGraph() != graph)
      graph->addToScene(this);
   // Leaving one scene and joining the other raise callbacks that may delete either object.
   if (!self || !watchedSource || getSceneGraph() != graph)
      return false;
   switch (copyThroughStream(source, this, graph))
   {
   case StreamCopyResult::SaveFailed:
      Con::warn("z2dSceneObject::copy() - Error saving Copy-stream!");
      return false;
   case StreamCopyResult::LoadFailed:
      Con::warn("z2dSceneObject::copy() - Error loading Copy-stream!");
      return false;
   case StreamCopyResult::Done:
      break;
   }
   if (copyFields)
      assignFieldsFrom(source);
   return true;
}

// ---- through a file ------------------------------------------------------------------------------

bool z2dSceneObject::saveCopy(const char* fileName)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dSceneObject::saveCopy() - Cannot Save a Copy; not in a scene!");
      return false;
   }
   // A game never writes into its own folder: copies go under the per-user folder.
   const char* name = Con::expandFilenameForWriting(fileName);
   if (!name || !ResourceManager::isWritablePath(name))
   {
      // The name shown falls back from the expanded one to the one passed in and then to an empty
      // text, so the format never receives a null pointer.
      Con::warn("z2dSceneObject::saveCopy() - Could not open File '%s' for Copy.", name ? name : fileName ? fileName : "");
      return false;
   }
   // Drawn once the path has been accepted, so a refused name uses up no key, and outside the
   // lambda, so the writer works with this one key.
   const U32 key = graph->nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(name, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dSceneObject::saveCopy() - Could not open File '%s' for Copy.", name);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dSceneObject::saveCopy() - Error Saving Copy!");
      return false;
   }
   return true;
}

bool z2dSceneObject::loadCopy(const char* fileName)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dSceneObject::loadCopy() - Cannot Load a copy; not in a scene!");
      return false;
   }
   // The player's copy under the per-user folder when there is one, else the game's own file.
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   // The stream is ours until closeStream, so each way out below this point has to come after that
   // call.
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dSceneObject::loadCopy() - Could not Open File '%s' for Copy.", name);
      return false;
   }
   z2dLoadedObjects none;
   // The result is kept rather than tested at once, so that the stream is closed after a failed
   // load as well.
   const bool loaded = loadStream(*stream, graph, none, true);
   ResourceManager::closeStream(stream);
   if (!loaded)
   {
      Con::warn("z2dSceneObject::loadCopy() - Error Loading Copy!");
      return false;
   }
   return true;
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, clone, S32, 2, 3, "([copyFields = false]) - A new object of this class in this scene, read from this object's stream; 0 on failure.")
{
   // Script arguments start at index 2, after the method name and the object, and argc counts
   // those two. So clone() arrives with argc 2 and takes the default false, and clone(true) with
   // argc 3.
   z2dSceneObject* clone = object->clone(z2dScriptArguments::boolAt(argc, argv, 2, false));
   return clone ? S32(clone->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneObject, cloneWithBehaviors, S32, 2, 3, "([disable = false]) - A copy with copies of the behaviours; enabled unless disable is true (then it keeps the copied state); 0 on failure.")
{
   // The script's disable is passed straight on as keepEnabledState: for a disabled source,
   // leaving it out gives an enabled clone.
   z2dSceneObject* clone = object->cloneWithBehaviors(z2dScriptArguments::boolAt(argc, argv, 2, false));
   return clone ? S32(clone->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneObject, copy, bool, 3, 4, "(source, [copyFields = false]) - This object becomes a copy of source (the same class).")
{
   // An unknown name and an object that is no scene object both end as null here, so one test and
   // one message cover them.
   z2dSceneObject* source = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!source)
   {
      Con::warn("z2dSceneObject::copy() - Couldn't find/Invalid object '%s'.", argv[2]);
      return false;
   }
   return object->copy(source, z2dScriptArguments::boolAt(argc, argv, 3, false));
}

CONSOLE_METHOD(z2dSceneObject, saveCopy, bool, 3, 3, "(fileName) - Writes this object's stream to the file.")
{
   // The declared minimum and maximum of 3 arguments guarantee that argv[2] is there.
   return object->saveCopy(argv[2]);
}

CONSOLE_METHOD(z2dSceneObject, loadCopy, bool, 3, 3, "(fileName) - Reads an object stream of this kind from the file into this object.")
{
   return object->loadCopy(argv[2]);
}

#pragma once
// z2dSceneObject: the base of every object that lives in a 2D scene. It carries what every kind
// shares: where the object is (position, size and rotation in its physics, flips, the corners and
// clip rectangles derived from them), how it is sorted and grouped (layer, graph group, sort
// point), whether it is drawn and ticked (visible, paused, the inherited enabled flag), and its
// place in a scene graph's processing ring.
//
// A scene graph refers to its objects without owning them: the simulation's group tree owns them.
// Registering an object outside any scene puts it in the default scene graph (z2dBeginScene).
//
// Kinds override the virtual operations below and keep their contracts: integrateObject overrides
// call the base (it refreshes the spatial state), setSize overrides keep the physics size, and
// setFlip overrides may refuse flips.

#include "scene/blending.h"
#include "scene/debugStats.h"
#include "scene/object/linkPoint.h"
#include "scene/loadedObjects.h"
#include "scene/objectStream.h"
#include "scene/pointTransforms.h"
#include "scene/physics/physics.h"
#include "scene/physics/physicsOwner.h"
#include "scene/object/worldLimit.h"
#include "scene/sceneBinState.h"
#include "component/behaviors/behaviorComponent.h"
#include "math/mRect.h"

#include <vector>

class z2dSceneGraph;
class GuiControl;
class z2dSceneView;
struct GuiEvent;
class z2dSceneContainer;
class z2dSceneObjectDatablock;

class z2dSceneObject : public BehaviorComponent, public z2dPhysicsOwner
{
   typedef BehaviorComponent Parent;
   friend class z2dSceneGraph;
   friend class z2dSceneObjectTimerEvent;
   friend class z2dSceneContainer;

public:
   enum : S32
   {
      MaxLayers = 32,
      MaxGraphGroups = 32,
      /// Collision rounds of one object in one tick at most, whatever its iteration count.
      MaxCollisionRounds = 1000,
   };

   z2dSceneObject();
   ~z2dSceneObject() override;

   DECLARE_CONOBJECT(z2dSceneObject);
   /// The persistent fields read the stored values and write through the checking setters
   /// (scene/object/sceneObjectFields.cpp).
   static void registerPersistentFields();
   /// The blending fields (BlendingEnabled, SrcBlendFactor, DstBlendFactor, BlendColor).
   static void registerBlendingFields();

   bool onAdd() override;
   void onRemove() override;
   /// Behaviours are created by onAdd once the object is in its scene, so they see the scene.
   bool suppressBehaviorLoad() override { return true; }
   /// Enabling or disabling changes whether the spatial state is kept, so it is refreshed.
   void setEnabled(bool enabled) override;

   // ---- operations kinds may replace ------------------------------------------------------------
   /// Mounts again to the object whose dynamic field "mountID" equals this one's "mountToID"
   /// (the numbers a written scene carries; scene/object/sceneObjectMount.cpp).
   virtual void performPostInit();
   /// Mounted: writes "mountToID" and, while tracking, the rotation relative to the parent.
   void writeFields(Stream& stream, U32 depth) override;
   /// Rotation 0, position the centre and size the extent of the box of both corners.
   virtual void setArea(const Point2F& corner1, const Point2F& corner2);
   virtual void setPosition(const Point2F& position);
   virtual void setRotation(F32 degrees);
   virtual void setFlip(bool flipX, bool flipY);
   virtual void setFlipX(bool flipX) { setFlip(flipX, mFlipY); }
   virtual void setFlipY(bool flipY) { setFlip(mFlipX, flipY); }
   virtual void setSize(const Point2F& size);
   /// A child does nothing; an object in no scene is deleted now; otherwise its scene deletes it
   /// at the start of a later tick.
   void safeDelete() override;
   virtual bool getIsPointInObject(const Point2F& worldPoint);
   /// Rebuilds corners and clips when the physics changed, the object is enabled and in a scene.
   virtual void updateSpatialConfig(bool recalculateMountNodes);
   /// The render position and rotation at this part of the tick still to come.
   virtual void interpolateObject(F32 fraction);
   /// The three passes of a tick, in order, each finished for every object before the next
   /// (scene/object/sceneObjectIntegration.cpp). Overrides call the base. Any of them may raise callbacks
   /// that delete this object: callers hold a watched reference across the call.
   virtual void preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats);
   /// Moves the object (not on its first integration), keeps it in its world limit, counts its
   /// lifetime down and keeps the spatial state current.
   virtual void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats);
   /// Raises "onUpdate" when switched on.
   virtual void onUpdate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats);
   /// Motion over elapsed in collision rounds. False when a callback deleted the object: nothing
   /// of it may be touched then.
   virtual bool updateLocalPhysics(F32 elapsed, z2dDebugStats& stats);
   /// The collision test of a source whose detection mode is CUSTOM; the base finds nothing.
   bool onCustomCollisionDetection(F32 elapsed, z2dCollisionStatus& status) override { return false; }
   /// The response of a side whose response mode is CUSTOM; the base only marks it handled.
   void onCustomCollisionResponse(z2dCollisionStatus& status) override { status.handled = true; }

   // ---- what the physics asks of its owner (scene/object/sceneObjectPhysicsOwner.cpp) -----------
   const char* getPhysicsOwnerName() const override;
   bool getPhysicsFlipX() const override { return mFlipX; }
   bool getPhysicsFlipY() const override { return mFlipY; }
   bool getPhysicsIsTrigger() const override { return mIsTrigger; }
   /// Raise "onPositionTarget" and "onRotationTarget".
   void onPositionTargetReached() override;
   bool onRotationTargetReached() override;

   // ---- object streams, copies and clones (scene/object/sceneObjectStream.cpp, scene/object/sceneObjectCopy.cpp; the
   // scheme and how a kind adds its stream: scene/objectStream.h) ------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DSO");
   /// Reads the serial number, then the "2DSO" stream with the physics' "2DPM" inside it; re-links
   /// the mount to the parent of that serial among loaded. A kind reads this first, then its own.
   virtual bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy);
   /// Writes the serial number and the "2DSO" stream; nothing (and true) when key was used already.
   virtual bool saveStream(Stream& stream, U32 key, U32 serial);
   /// The number this object had in the file it was last written to or read from.
   U32 getSerialId() const { return mSerialId; }
   void setSerialId(U32 serial) { mSerialId = serial; }
   /// Completes a copy made by class name: configuration, state, physics, link points, mount
   /// settings, dynamic fields and behaviours; the target joins this object's scene graph.
   void copyTo(SimObject* target) override;
   /// The scene object's part of copyTo, which runs script (the copy's "onAdd" and behaviours,
   /// its scene's tick) that may delete either object: true while both still live. The kinds
   /// copy their own part after it only then.
   bool copySceneObjectTo(SimObject* target);
   /// This object becomes a copy of source (same class, in a scene graph) through its stream.
   virtual bool copy(z2dSceneObject* source, bool copyFields);
   /// A new object of this class in this scene graph, read from this object's stream; null on
   /// failure (with a message).
   z2dSceneObject* clone(bool copyFields);
   /// A new object made by fields and copyTo, behaviours included; enabled unless keepEnabledState.
   z2dSceneObject* cloneWithBehaviors(bool keepEnabledState);
   /// This object's stream into a file (replaced only when the whole stream was written).
   bool saveCopy(const char* fileName);
   bool loadCopy(const char* fileName);

   // ---- drawing (scene/object/sceneObjectRender.cpp) ------------------------------------------------------
   /// Draws the object for one view; clip is the part of the view the object covers. The base
   /// draws the debug overlays; kinds draw their picture and then call the base.
   virtual void renderObject(const RectF& view, const RectF& clip);
   /// Raises the script callbacks the object's drawing collected (it asked its scene graph with
   /// deferDrawCallbacks). Run once the whole view has drawn, so a callback that deletes objects
   /// never leaves the drawing walking a freed one.
   virtual void raiseDrawCallbacks() {}
   /// Applies the object's blending and tint; kinds call it before drawing their picture.
   void setBlendOptions() const;
   /// Blending off and the tint opaque white: the state every object's drawing starts from.
   static void resetBlendOptions();
   z2dBlendState& getBlendState() { return mBlend; }
   const z2dBlendState& getBlendState() const { return mBlend; }
   void setDebugOn(U32 mask) { mDebugMask |= mask; }
   void setDebugOff(U32 mask) { mDebugMask &= ~mask; }
   U32 getDebugMask() const { return mDebugMask; }

   // What the debug overlays read of mounting, collisions and world limits
   // (scene/object/sceneObjectRender.cpp). Virtual so that tests can stand in for each of them.
   virtual void getLinkPointWorldPositions(Vector<Point2F>& positions) const;
   /// When mounted: the mount's link point in the world and the parent's position.
   virtual bool getMountLine(Point2F& linkPoint, Point2F& parentPosition) const;
   /// The collision bounds are drawn only while the object sends or receives collisions.
   virtual bool getCollisionActiveForOverlay() const { return getCollisionActiveSend() || getCollisionActiveReceive(); }
   /// The world-limit rectangle when the limit mode is not OFF.
   virtual bool getWorldLimitForOverlay(RectF& limit) const;

   /// The link points' world positions at the current position (scene/object/sceneObjectMount.cpp).
   void calculateMountNodes();
   /// The world corners and clip of the local corners placed at position.
   void updateWorldClip(const Point2F& position);
   /// The scene's and the object's constant forces into velocity.
   void updateGrossForces(F32 elapsed);
   /// Mounted with no pull force: follows its link point exactly and never accelerates.
   bool isRigidlyMounted() const;

   // ---- link points and mounting (scene/object/sceneObjectMount.cpp, methods in
   // scene/object/sceneObjectMountMethods.cpp) --------------------------------------------------------------
   /// An existing point at the same offset gains a reference; else a new point with the smallest
   /// free id. Answers the id.
   S32 addLinkPoint(const Point2F& localOffset);
   /// False when the id is unknown.
   bool setLinkPoint(S32 id, const Point2F& localOffset);
   /// Drops one reference; the point goes at zero, the last point taking its place.
   void removeMountNode(S32 id);
   /// Empties the list whatever the counts; children mounted there dismount at their next update.
   void removeAllLinkPoints();
   const z2dLinkPoint* findLinkPoint(S32 id) const;
   /// In storage order; what a link-point overlay draws.
   const Vector<z2dLinkPoint>& getLinkPoints() const { return mLinkPoints; }
   /// The mount at an existing link point; the id, or -1 with a warning (eight checks, in order).
   S32 mount(z2dSceneObject* parent, S32 linkPointId, F32 force, bool trackRotation, bool sendToMount, bool owned,
             bool inheritAttributes);
   /// The mount at a link point made (or reused) at that offset on the parent.
   S32 mount(z2dSceneObject* parent, const Point2F& offset, F32 force, bool trackRotation, bool sendToMount,
             bool owned, bool inheritAttributes);
   bool dismount();
   /// Follows the parent's link point: at once (immediate) or over one tick.
   void updateMount(F32 elapsed, bool immediate);
   /// Rigid children onto their link points after this object moved.
   void updateMountedChildren();
   /// Every child's onMountParentRemoved, the list emptied; the scene graph calls it on leaving.
   void releaseMountedChildren();
   /// The parent left its scene: owned children are deleted, all dismount.
   virtual void onMountParentRemoved(z2dSceneObject* parent);
   /// The scene window whose camera is mounted on this object: the window records itself when it
   /// mounts and forgets itself when it dismounts; the object's tick and frame move that camera.
   z2dSceneView* getMountedCamera() const;
   void setMountedCamera(z2dSceneView* window);
   z2dSceneObject* getMountParent() const { return mMountParent; }
   bool getIsMounted() const { return mMountParent != nullptr; }
   S32 getMountNodeId() const { return mMountNodeId; }
   /// The world position of the link point this object is mounted to (what a mount-line overlay
   /// draws to); false when not mounted or the point is gone.
   bool getMountPoint(Point2F& worldPosition) const;
   const Point2F& getMountOffset() const { return mMountOffset; }
   void setMountOffset(const Point2F& offset);
   void setMountForce(F32 force) { mMountForce = force; }
   F32 getMountForce() const { return mMountForce; }
   void setMountTrackRotation(bool on) { mMountTrackRotation = on; }
   bool getMountTrackRotation() const { return mMountTrackRotation; }
   void setMountOwned(bool on) { mMountOwned = on; }
   bool getMountOwned() const { return mMountOwned; }
   void setMountInheritAttributes(bool on) { mMountInheritAttributes = on; }
   bool getMountInheritAttributes() const { return mMountInheritAttributes; }
   /// Children with a count above zero that are still mounted here, in entry order; all of them,
   /// or only those at one link point.
   void getMountedChildren(Vector<z2dSceneObject*>& out, S32 linkPointId = 0) const;
   /// The group the object belongs to (z2dSceneObjectGroup), or null.
   SimObject* getSceneObjectGroup() const { return mSceneObjectGroup; }
   void setSceneObjectGroup(SimObject* group) { mSceneObjectGroup = group; }

   // ---- world limit (scene/object/sceneObjectWorldLimit.cpp) ----------------------------------------------
   /// False, with a message, for an unknown mode or a limit wider or higher than the walls.
   bool setWorldLimit(S32 mode, const Point2F& min, const Point2F& max, bool callback);
   /// One corner, the walls placed from the stored other corner; refused like setWorldLimit.
   bool setWorldLimitMin(const Point2F& min);
   bool setWorldLimitMax(const Point2F& max);
   /// A box 25 times the object's size about its position, mode and callback kept.
   void setDefaultWorldLimit();
   void setWorldLimitCallback(bool callback) { mWorldLimit.callback = callback; }
   /// Each side the object's clip crosses and whose wall it reaches, left, right, top, bottom.
   /// False when a callback deleted the object.
   bool updateWorldLimit(F32 elapsed);
   /// The mode's response to one wall.
   virtual void onWorldLimit(z2dCollisionStatus& status, const char* side);
   const z2dWorldLimit& getWorldLimit() const { return mWorldLimit; }

   // ---- lifetime, timer, update callback (scene/object/sceneObjectLifetime.cpp) ---------------------------
   /// Positive: counts down from seconds; zero or below: stops the countdown.
   void setLifetime(F32 seconds);
   F32 getLifetime() const { return mLifetime; }
   bool getLifetimeActive() const { return mLifetimeActive; }
   void updateLifetime(F32 elapsed);
   /// False, with a warning, for a period below one millisecond.
   bool setTimerOn(F32 periodMs);
   void setTimerOff();
   U32 getTimerEventId() const { return mTimerEventId; }
   void setUpdateCallback(bool on) { mUpdateCallback = on; }
   bool getUpdateCallback() const { return mUpdateCallback; }

   // ---- attached GUI control (scene/object/sceneObjectAttachedGui.cpp) ------------------------------------
   void attachGui(GuiControl* control, GuiControl* sceneWindow, bool sizeControl);
   void detachGui();
   /// Places the control over the object; the scene window's point conversion comes with the
   /// window, so until then this moves nothing.
   void updateAttachedGui();
   GuiControl* getAttachedGuiControl() const;
   GuiControl* getAttachedGuiWindow() const;

   // ---- collisions (scene/object/sceneObjectCollisionSend.cpp, scene/object/sceneObjectCollisionFlags.cpp) --------------------------------
   /// The collision query of one step: true when a collision was found and processed.
   virtual bool checkCollisionSend(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats& stats);
   virtual void processCollisionStatus(z2dCollisionStatus& status, z2dDebugStats& stats);
   virtual void processAllCollisionStatus(Vector<z2dCollisionStatus>& list, z2dDebugStats& stats);
   /// An engine-side notice for both objects of every processed collision; the base ignores it.
   virtual void onCollision(z2dCollisionStatus& status) {}
   /// Raises "onCollision" on this object with the status seen from it.
   virtual void onScriptCollision(z2dCollisionStatus& status);
   /// The shapes other objects test against in area; the base has its own physics only.
   virtual const Vector<z2dPhysics*>& getCollisionAreaPolys(const RectF& area);
   /// The earliest collision ahead over elapsed, moving nothing and raising nothing.
   bool castCollision(F32 elapsed, z2dCollisionStatus& status);
   /// Every collision ahead, by time, left in the collision status list.
   bool castCollisionList(F32 elapsed);
   Vector<z2dCollisionStatus>& getCollisionStatusList() { return mCollisionStatusList; }

   void setCollisionActive(bool send, bool receive);
   void setCollisionActiveSend(bool send);
   void setCollisionActiveReceive(bool receive);
   void setCollisionSendAllowed(bool allowed) { mCollisionSendAllowed = allowed; }
   void setCollisionReceiveAllowed(bool allowed) { mCollisionReceiveAllowed = allowed; }
   /// The effective flags: the stored flag and not suppressed.
   bool getCollisionActiveSend() const { return mCollisionActiveSend && !mCollisionSuppress; }
   bool getCollisionActiveReceive() const { return mCollisionActiveReceive && !mCollisionSuppress; }
   void setCollisionPhysics(bool send, bool receive);
   /// The stored physics flags, whatever the physics' suppress switch.
   void setCollisionPhysicsFlags(bool send, bool receive) { setCollisionPhysics(send, receive); }
   bool getCollisionPhysicsSendFlag() const { return mCollisionPhysicsSend; }
   bool getCollisionPhysicsReceiveFlag() const { return mCollisionPhysicsReceive; }
   bool getCollisionPhysicsSend() const { return mCollisionPhysicsSend && !mPhysics.getPhysicsSuppress(); }
   bool getCollisionPhysicsReceive() const { return mCollisionPhysicsReceive && !mPhysics.getPhysicsSuppress(); }
   void setCollisionMasks(U32 groups, U32 layers);
   void setCollisionGroupMask(U32 groups) { mCollisionGroups = groups; }
   void setCollisionLayerMask(U32 layers) { mCollisionLayers = layers; }
   U32 getCollisionGroupMask() const { return mCollisionGroups; }
   U32 getCollisionLayerMask() const { return mCollisionLayers; }
   void setCollisionCallback(bool on) { mCollisionCallback = on; }
   bool getCollisionCallback() const { return mCollisionCallback; }
   void setCollisionSuppress(bool on) { mCollisionSuppress = on; }
   bool getCollisionSuppress() const { return mCollisionSuppress; }
   /// Sending with physics, not rigidly mounted, and movable: the physical response may move it.
   bool getSolvesAsSource() const;
   bool getSolvesAsDestination() const;

   // ---- mouse events (scene/object/sceneObjectMouse.cpp) --------------------------------------------------
   void setUseMouseEvents(bool on) { mUseMouseEvents = on; }
   bool getUseMouseEvents() const { return mUseMouseEvents; }
   /// Joins or leaves the scene graph's mouse-lock set; an error outside a scene graph.
   void setMouseLocked(bool locked);
   bool getMouseLocked() const { return mMouseLocked; }
   /// Raises the script method name with the modifier keys, the world point and the click count.
   virtual void onMouseEvent(const char* name, const GuiEvent& event, const Point2F& worldPoint);

   // ---- state -----------------------------------------------------------------------------------
   /// Refused with a message outside 0-31; the mask follows the layer.
   void setLayer(S32 layer);
   void setGraphGroup(S32 group);
   S32 getLayer() const { return mLayer; }
   U32 getLayerMask() const { return mLayerMask; }
   S32 getGraphGroup() const { return mGraphGroup; }
   U32 getGraphGroupMask() const { return mGraphGroupMask; }
   void setVisible(bool visible) { mVisible = visible; }
   bool getVisible() const { return mVisible; }
   void setPaused(bool paused) { mPaused = paused; }
   bool getPaused() const { return mPaused; }
   /// The scene object behind a body's owner or a side of a collision: every owner is one.
   static z2dSceneObject* fromOwner(z2dPhysicsOwner* owner) { return static_cast<z2dSceneObject*>(owner); }
   static const z2dSceneObject* fromOwner(const z2dPhysicsOwner* owner)
   {
      return static_cast<const z2dSceneObject*>(owner);
   }
   /// Collisions involving a trigger get no physical response.
   bool getIsTrigger() const { return mIsTrigger; }
   void setIsTrigger(bool trigger) { mIsTrigger = trigger; }
   bool getIsChild() const { return mIsChild; }
   void setIsChild(bool child) { mIsChild = child; }
   bool getFlipX() const { return mFlipX; }
   bool getFlipY() const { return mFlipY; }
   void setSortPoint(const Point2F& point) { mSortPoint = point; }
   const Point2F& getSortPoint() const { return mSortPoint; }
   /// Kept as the floating remainder of 360, sign kept.
   void setMountRotation(F32 degrees);
   F32 getMountRotation() const { return mMountRotation; }
   void setAutoMountRotation(F32 degreesPerSecond);
   F32 getAutoMountRotation() const { return mAutoMountRotation; }
   bool isAutoMountRotationActive() const { return mAutoMountRotationActive; }
   S32 getDrawOrder() const { return mDrawOrder; }
   bool getSafeDeletePending() const { return mSafeDeletePending; }
   bool getSafeDeleteReady() const { return mSafeDeleteReady; }
   void setSafeDeleteReady(bool ready) { mSafeDeleteReady = ready; }
   bool getIntegratedOnce() const { return mIntegratedOnce; }
   z2dSceneGraph* getSceneGraph() const;
   SimObject* getAttachedToPath() const { return mAttachedPath; }
   void setAttachedToPath(SimObject* path) { mAttachedPath = path; }

   z2dPhysics& getPhysics() { return mPhysics; }
   const z2dPhysics& getPhysics() const { return mPhysics; }
   const Point2F* getLocalCorners() const { return mLocalCorners; }
   const Point2F* getWorldCorners() const { return mWorldCorners; }
   const RectF& getLocalBounds() const { return mLocalBounds; }
   const RectF& getWorldClip() const { return mWorldClip; }
   const RectF& getCollisionClip() const { return mCollisionClip; }

   // ---- configuration (scene/object/sceneObjectConfig.cpp) --------------------------------------------------
   /// Leaves the current configuration's set, then applies the named z2dSceneObjectDatablock: the
   /// fields that differ from the default configuration's, in class-field order, then its dynamic
   /// fields. An empty name or "NONE" removes the configuration; any other name that is no such
   /// datablock leaves the object unconfigured.
   void setConfigDatablock(const char* name);
   /// Null when none was applied or it has been deleted since.
   z2dSceneObjectDatablock* getConfigDatablock() const;
   /// Leaves out the values the configuration (or, without one, the default configuration)
   /// gives, the scene graph, and mass and inertia while the physics computes them.
   bool writeField(const char* fieldName, const char* value) override;

   // ---- physics values with the checks of the object side (scene/object/sceneObjectPhysicsSetters.cpp) ---
   // Each refusal prints its message and leaves the physics as it was; true when stored.
   bool setFriction(F32 friction);
   bool setRestitution(F32 restitution);
   bool setDensity(F32 density);
   bool setDamping(F32 damping);
   bool setCollisionCircleScale(F32 scale);
   bool setCollisionPolyScale(const Point2F& scale);
   bool setCollisionPolyPrimitive(S32 edgeCount);
   /// Every vertex within -1 to +1, else refused; then the physics checks convexity and winding.
   virtual bool setCollisionPolyCustom(U32 count, const Point2F* points);
   /// Applies a z2dCollisionMaterialDatablock through the setters above; false for other names.
   bool setCollisionMaterial(const char* name);
   /// Arms the position target and sets off towards it at speed (zero when already there).
   void moveTo(const Point2F& target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin);
   /// Arms the rotation target and turns the shorter way at speed.
   void rotateTo(F32 target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin);

   /// The point in object space, where the object spans -1 to +1 whatever its size.
   Point2F getLocalPoint(const Point2F& worldPoint) const;
   Point2F getWorldPoint(const Point2F& localPoint) const;

   // ---- what the scene container reads and keeps ---------------------------------------------------
   /// Always-in-scope objects (particle effects) are met by every rectangle query, never binned.
   void setAlwaysInScope(bool alwaysInScope);
   bool getAlwaysInScope() const { return mAlwaysInScope; }
   void setPickingAllowed(bool allowed) { mPickingAllowed = allowed; }
   bool getPickingAllowed() const { return mPickingAllowed; }
   /// Listed in its scene's container (bins, large objects or the always-in-scope list).
   bool isInContainer() const { return mBinState.binReferences != nullptr; }
   /// Where the last line query hit the object, as a fraction of the line, and the surface normal.
   F32 getPickFraction() const { return mBinState.pickFraction; }
   const Point2F& getPickNormal() const { return mBinState.pickNormal; }
   // The collision flags and masks the broad phase filters by are the collision section's above.

private:
   z2dSceneBinState mBinState;
   z2dBlendState mBlend;
   bool mAlwaysInScope = false;
   bool mIsChild = false;
   bool mIsTrigger = false;
   bool mPickingAllowed = true;
   U32 mDebugMask = 0;
   bool mSafeDeletePending = false;
   bool mSafeDeleteReady = true;
   bool mIntegratedOnce = false;
   /// The links of the scene graph's processing ring; the object itself while in no ring.
   z2dSceneObject* mSceneNext;
   z2dSceneObject* mScenePrev;
   // Every pass of every tick reads these for every object (whether it takes part, whether it has
   // anything to do before or after the step), so they sit beside the ring's links: one cache
   // line per object and pass rather than one per field.
   /// Watched both ways, so neither side of a mount outlives the other's deletion.
   WatchedObjectPtr<z2dSceneObject> mMountParent;
   bool mMountOwned = true;
   bool mUpdateCallback = false;
   WatchedObjectPtr<SimObject> mAttachedPath;
   bool mVisible = true;
   bool mPaused = false;
   F32 mMountRotation = 0.0f;
   bool mFlipX = false;
   bool mFlipY = false;
   Point2F mSortPoint;
   S32 mLayer = 0;
   S32 mGraphGroup = 0;
   F32 mLifetime = 0.0f;
   bool mLifetimeActive = false;
   F32 mAutoMountRotation = 0.0f;
   bool mAutoMountRotationActive = false;
   S32 mDrawOrder = 0;
   U32 mLayerMask = 1;
   U32 mGraphGroupMask = 1;
   Point2F mLocalCorners[4];
   Point2F mWorldCorners[4];
   RectF mLocalBounds;
   RectF mWorldClip;
   RectF mCollisionClip;
   F32 mWorldClipMinX = 0.0f, mWorldClipMaxX = 0.0f, mWorldClipMinY = 0.0f, mWorldClipMaxY = 0.0f;
   WatchedObjectPtr<z2dSceneGraph> mSceneGraph;
   z2dPhysics mPhysics;
   /// The configuration last applied (script field "config"); watched, so a deleted datablock
   /// leaves the object unconfigured.
   WatchedObjectPtr<SimObject> mConfigDatablock;

   // The per-tick motion's, world limit's, timer's, collisions' and mouse state.
   z2dWorldLimit mWorldLimit;
   U32 mTimerEventId = 0;
   /// GuiControls, held as plain objects so this header needs no GUI declarations.
   WatchedObjectPtr<SimObject> mAttachedGuiControl;
   WatchedObjectPtr<SimObject> mAttachedGuiWindow;
   bool mAttachedGuiSizeControl = false;
   /// A z2dSceneWindow, held as a plain object like the attached GUI.
   WatchedObjectPtr<SimObject> mMountedCamera;
   bool mCollisionActiveSend = false;
   bool mCollisionActiveReceive = false;
   bool mCollisionPhysicsSend = true;
   bool mCollisionPhysicsReceive = true;
   bool mCollisionSendAllowed = true;
   bool mCollisionReceiveAllowed = true;
   U32 mCollisionGroups = 0xFFFFFFFFu;
   U32 mCollisionLayers = 0xFFFFFFFFu;
   bool mCollisionCallback = false;
   bool mCollisionSuppress = false;
   bool mUseMouseEvents = false;
   bool mMouseLocked = false;
   /// Scratch lists of one collision query, emptied after each use and kept for their storage.
   Vector<z2dSceneObject*> mPotentialCollisions;
   Vector<z2dCollisionStatus> mCollisionStatusList;
   Vector<z2dPhysics*> mCollisionAreaPhysics;

   /// Steps 2 to 4 of a query: the candidates' collisions over elapsed into mCollisionStatusList;
   /// false when the object is in no scene or there is no candidate.
   bool gatherCollisions(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats* stats);
   /// After a tick whose collisions pushed the object (out of an overlap, or off a resting
   /// contact), puts it back on its way from start to where it ended, short of the first immovable
   /// body it collides with along that way: a push never leaves it inside or beyond such a body.
   void keepOutOfImmovables(const Point2F& start);

   bool isLinked() const { return mSceneNext != this; }
   /// One level of updateMountedChildren: each rigid child onto its link point.
   void moveRigidChildren();
   /// Whether any object is mounted to this one now.
   bool hasMountedChildren() const;

   // Mounting's state.
   struct MountedChild
   {
      WatchedObjectPtr<z2dSceneObject> child;
      U32 count = 0;
   };
   Vector<z2dLinkPoint> mLinkPoints;
   /// A std::vector: the watched references are registered by address, so they move by copy.
   std::vector<MountedChild> mMountedChildren;
   /// The last object of this object's subtree run in the ring (itself, then its subtree parents
   /// first, in the order a breadth-first walk gives), while the graph's mount layout stamp still
   /// equals mSubtreeRunStamp. A chain built from its far end moves its whole subtree at every new
   /// link: with the run known, the move is one splice instead of a walk of the chain so far.
   z2dSceneObject* mSubtreeRunEnd = nullptr;
   U64 mSubtreeRunStamp = 0;
   Point2F mMountOffset;
   S32 mMountNodeId = 0;
   F32 mMountForce = 0.0f;
   bool mMountTrackRotation = true;
   F32 mMountRotationOffset = 0.0f;
   bool mMountInheritAttributes = true;
   z2dRotationMatrix mMountRotationMatrix;
   WatchedObjectPtr<SimObject> mSceneObjectGroup;
   /// While writeFields runs for a tracking child: the rotation the Rotation field writes.
   bool mWritingRelativeRotation = false;
   F32 mRelativeRotation = 0.0f;
   /// The storage the LinkPoints field's string type reads; its getter builds the real text.
   const char* mLinkPointsFieldText = "";
   friend struct z2dSceneObjectFieldAccess;
   /// The stream's reader sets what has no public setter (draw order, mount rotation offset).
   friend struct z2dSceneObjectStreamAccess;
   U32 mSerialId = 0;
   z2dStreamKey mStreamKey;

   /// Leaves the parent: its link point's reference (when it still exists) and its child count.
   void detachFromMountParent();
   /// This object and its mounted subtree, parents first, to just after anchor in the ring;
   /// answers the last object of the moved run (null when nothing could move).
   z2dSceneObject* moveSubtreeAfter(z2dSceneObject* anchor);
   /// Whether exactly one child is mounted here (a chain link), and which.
   z2dSceneObject* soleMountedChild() const;
   /// Whether a tick pass calls this object (the tick filter).
   bool takesPartInTick() const;
};

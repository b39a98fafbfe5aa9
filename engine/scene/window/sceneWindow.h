#pragma once
// z2dSceneWindow: a GUI control that shows a scene graph through a camera. The camera frames a
// rectangle of world space (its area) with a zoom; view limits keep the shown view inside a world
// rectangle. Moves between a start and a target camera run on the 32 ms tick and are smoothed per
// frame; their starting cameras are kept so moves can be undone. The window also turns GUI mouse
// input into its own script callbacks and into the scene objects' mouse callbacks.
//
// The camera arithmetic (calculateCameraView, interpolateCamera) is static so it can be checked
// without a window, a canvas or a display.

#include "scene/sceneGraph.h"
#include "scene/sceneView.h"
#include "scene/object/sceneObject.h"
#include "core/iTickable.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"
#include "math/mRect.h"

#include <vector>

class z2dSceneWindow : public GuiControl, public ITickable, public z2dSceneView
{
   typedef GuiControl Parent;

public:
   enum InterpolationMode : S32
   {
      LINEAR = 0,
      SIGMOID = 1,
   };
   enum : U32
   {
      CameraHistoryMax = 64,
      BannerTextSize = 256,
   };

   struct CameraView
   {
      RectF area = RectF(0, 0, 10, 10);
      F32 zoom = 1.0f;
      RectF viewArea = RectF(0, 0, 10, 10);
      Point2F viewMin = Point2F(0, 0);
      Point2F viewMax = Point2F(10, 10);
      Point2F worldPerPixel = Point2F(1, 1);
   };

   struct ViewLimit
   {
      bool active = false;
      Point2F min, max, size;
   };

   z2dSceneWindow();
   ~z2dSceneWindow() override;
   DECLARE_CONOBJECT(z2dSceneWindow);
   static void registerPersistentFields();

   // ---- camera arithmetic -----------------------------------------------------------------------
   /// Derives viewArea, viewMin, viewMax and worldPerPixel of the record from its area and zoom, the
   /// limit and the window extent (an extent below one pixel counts as one).
   static void calculateCameraView(CameraView& camera, const ViewLimit& limit, const Point2I& extent);
   static F32 interpolateCamera(S32 mode, F32 from, F32 to, F32 fraction);
   /// A mode name ("LINEAR", "SIGMOID", any case); unknown names give SIGMOID.
   static S32 interpolationModeFromName(const char* name);

   // ---- camera (scene/window/sceneWindowCamera.cpp) ------------------------------------------------------
   virtual void setCurrentCameraArea(const RectF& area);
   virtual void setCurrentCameraPosition(F32 x, F32 y, F32 width, F32 height);
   virtual void setTargetCameraArea(const RectF& area);
   virtual void setTargetCameraPosition(F32 x, F32 y, F32 width, F32 height);
   void setCurrentCameraZoom(F32 zoom);
   void setTargetCameraZoom(F32 zoom);
   void setCameraInterpolationTime(F32 seconds) { mCameraInterpolationTime = seconds; }
   void setCameraInterpolationMode(S32 mode) { mCameraInterpolationMode = mode; }
   void startCameraMove(F32 seconds);
   void stopCameraMove();
   void completeCameraMove();
   void undoCameraMove(F32 seconds);
   void startCameraShake(F32 magnitude, F32 seconds);
   void stopCameraShake();
   void setViewLimitOn(const Point2F& corner1, const Point2F& corner2);
   void setViewLimitOff() { mViewLimit.active = false; }
   void mountCamera(z2dSceneObject* object, const Point2F& offset, F32 mountForce, bool sendToMount);
   void dismountCamera();
   void dismountMe(z2dSceneObject* object) override;
   void updateMountedCamera(F32 elapsed) override;
   void interpolateMountedCamera(F32 fraction) override;
   /// Runs calculateCameraView on the current camera with this window's limit and extent.
   void calculateCurrentView() override { calculateCameraView(mCurrentCamera, mViewLimit, getExtent()); }

   const CameraView& getCurrentCamera() const { return mCurrentCamera; }
   const CameraView& getTargetCamera() const { return mTargetCamera; }
   const CameraView& getStartCamera() const { return mStartCamera; }
   U32 getCameraHistorySize() const { return U32(mCameraHistory.size()); }
   F32 getCameraInterpolationTime() const { return mCameraInterpolationTime; }
   S32 getCameraInterpolationMode() const { return mCameraInterpolationMode; }
   bool getIsCameraMoving() const { return mCameraMoving; }
   bool getIsCameraMounted() const { return mCameraMounted; }
   bool getIsCameraShaking() const { return mCameraShaking; }
   F32 getShakeMagnitude() const { return mShakeMagnitude; }
   z2dSceneObject* getMountObject() const { return mMountObject; }

   void processTick() override;
   void interpolateTick(F32 fraction) override;
   void advanceTime(F32) override {}

   // ---- the window (scene/window/sceneWindow.cpp) --------------------------------------------------------
   bool onAdd() override;
   void onRemove() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   void setSceneGraph(z2dSceneGraph* graph);
   void resetSceneGraph();
   z2dSceneGraph* getSceneGraph() const override { return mSceneGraph; }
   SimObject* getViewObject() override { return this; }
   Point2F getWorldPerPixel() const override { return mCurrentCamera.worldPerPixel; }
   Point2I windowToCanvasPoint(const Point2I& windowPoint) override { return localToGlobalCoord(windowPoint); }

   Point2F windowToWorldPoint(const Point2F& windowPoint) const;
   Point2F worldToWindowPoint(const Point2F& worldPoint) const override;
   Point2F getMousePosition();
   void setMousePosition(const Point2F& worldPoint);
   /// Whether the world point falls on one of the window's pixels.
   bool getIsWindowPoint(const Point2F& worldPoint);

   void setRenderMasks(U32 layerMask, U32 groupMask)
   {
      mRenderLayerMask = layerMask;
      mRenderGroupMask = groupMask;
   }
   U32 getRenderLayerMask() const { return mRenderLayerMask; }
   U32 getRenderGroupMask() const { return mRenderGroupMask; }
   void setDontRenderObject(z2dSceneObject* object) { mDontRenderObject = object; }
   z2dSceneObject* getDontRenderObject() const { return mDontRenderObject; }

   void setDebugFont(const char* name, S32 size, const ColorF& text, const ColorF& background);
   const ColorF& getBannerTextColour() const { return mBannerTextColour; }
   const ColorF& getBannerBackgroundColour() const { return mBannerBackgroundColour; }
   /// The banner's eight statistic lines, each bounded to BannerTextSize characters.
   static std::vector<std::string> formatBannerLines(z2dSceneGraph& graph, const CameraView& camera);

   // ---- mouse (scene/window/sceneWindowMouse.cpp) --------------------------------------------------------
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;
   bool onMouseWheelUp(const GuiEvent& event) override;
   bool onMouseWheelDown(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   void dispatchMouseEvent(const char* name, const GuiEvent& event);
   void raiseWindowMouseEvent(const char* name, const GuiEvent& event);
   void dispatchObjectMouseEvent(const char* name, const GuiEvent& event);

   bool mLockMouse = false;
   bool mUseWindowMouseEvents = true;
   bool mUseObjectMouseEvents = false;
   U32 mObjectMouseGroupFilter = 0xFFFFFFFF;
   U32 mObjectMouseLayerFilter = 0xFFFFFFFF;
   bool mObjectMouseUseInvisible = false;

private:
   void resetMoveClock();
   void updateCameraMove();
   /// The camera's mount node on the mount object; none once the object or the node is gone.
   const z2dLinkPoint* mountNode() const;
   void renderBanner(const RectI& updateRect);

   CameraView mCurrentCamera, mStartCamera, mTargetCamera;
   std::vector<CameraView> mCameraHistory;
   F32 mCameraInterpolationTime = 2.0f;
   F32 mPreviousTickTime = 0, mCurrentTickTime = 0, mRenderTime = 0, mMoveTime = 0;
   bool mCameraMoving = false;
   Point2F mMountPrevious, mMountCurrent;
   bool mCameraMounted = false;
   WatchedObjectPtr<z2dSceneObject> mMountObject;
   Point2F mMountOffset;
   S32 mMountNodeId = 0;
   F32 mMountForce = 0;
   ViewLimit mViewLimit;
   bool mCameraShaking = false;
   F32 mShakeTimeLeft = 0, mShakeMagnitude = 0, mShakeDecay = 0;
   Point2F mShakeOffset;
   S32 mCameraInterpolationMode = SIGMOID;

   WatchedObjectPtr<z2dSceneGraph> mSceneGraph;
   U32 mRenderLayerMask = 0xFFFFFFFF;
   U32 mRenderGroupMask = 0xFFFFFFFF;
   WatchedObjectPtr<z2dSceneObject> mDontRenderObject;
   /// Ids of the objects under the pointer after the last object dispatch, in pick order.
   std::vector<SimObjectId> mObjectsUnderMouse;

   Resource<GFont> mDebugFont;
   ColorF mBannerTextColour = ColorF(1, 1, 1, 1);
   ColorF mBannerBackgroundColour = ColorF(0, 0, 1, 0.5f);
};

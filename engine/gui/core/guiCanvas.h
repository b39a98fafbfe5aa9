#pragma once
// The canvas: the root control, which owns what the window shows. Its first child is the content
// (a full-screen tree set by script); the children above it are dialogs, kept in the order of
// their layers. It receives every input event and mouse move of the main loop and routes them
// (keys to the first responder, then Tab, then the accelerators; mouse events to the control that
// holds the mouse lock or the one under the cursor), counts clicks, tracks the control under the
// cursor, and renders every frame.
//
// There is one canvas in a process, made by the script function createCanvas and named "Canvas".
// Script callbacks run during dispatch may delete any control, the one being served included:
// the canvas holds the controls it serves through watched pointers and looks again after every
// call that may reach a script.

#include "core/tVector.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiCursor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

#include <vector>

struct InputEvent;
struct MouseMoveEvent;

class GuiCanvas : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// A control's key combination (index 0 is the control's own `Accelerator`; menus number
   /// their own).
   struct AccKeyMap
   {
      WatchedObjectPtr<GuiControl> ctrl;
      U32 index = 0;
      U32 keyCode = 0;
      U32 modifier = 0;
   };

   GuiCanvas();
   ~GuiCanvas() override;
   /// A removed canvas stops being the canvas at once, so another may be made in the same pass.
   void onRemove() override;
   DECLARE_CONOBJECT(GuiCanvas);

   // ---- the window and the frame -----------------------------------------------------------------
   /// One frame: pre-render every awake control, then (unless preRenderOnly) draw the children,
   /// the tooltip and the cursor, and present.
   virtual void renderFrame(bool preRenderOnly, bool bufferSwap = true);
   /// A full frame now, when the window can be drawn.
   virtual void repaint();
   virtual void addDirtyRect(const RectI& rect);
   virtual void clearUpdateRegions();
   /// The union of the last three update rectangles; then they roll over by one.
   virtual void mergeUpdateRegions(RectI& rect);
   virtual void swapBuffers();
   /// Makes the canvas and every child that is not already so the window's size.
   void fitChildrenToScreen();
   const RectI& getCurrentUpdateRect() const { return mUpdateRects[2]; }

   // ---- content and dialogs ----------------------------------------------------------------------
   virtual void setContent(GuiControl* control);
   virtual GuiControl* getContent();
   virtual void pushDialog(GuiControl* control, S32 layer = 0);
   /// Null pops the top child.
   virtual void popDialog(GuiControl* control = nullptr);
   virtual void popLayer(S32 layer = 0);

   // ---- the cursor -------------------------------------------------------------------------------
   virtual void setRenderFront(bool front) { mRenderFront = front; }
   virtual void setCursor(GuiCursor* cursor);
   GuiCursor* getDefaultCursor() { return mDefaultCursor; }
   virtual bool isCursorOn() { return mCursorEnabled; }
   virtual void setCursorOn(bool on);
   virtual void setCursorPos(const Point2I& point);
   virtual Point2I getCursorPos() { return Point2I(S32(mCursorPt.x), S32(mCursorPt.y)); }
   virtual void setShowCursor(bool show);
   virtual bool isCursorShown() { return mShowCursor; }
   /// The process-wide software-cursor switch: while off, the system cursor follows cursor on and
   /// off, and cursor objects draw nothing.
   static bool isSoftCursorOn() { return smUseSoftCursor; }
   /// A canvas exists and draws its own cursor (the system's is then hidden over the window).
   static bool drawsSoftCursor() { return smCanvas && smUseSoftCursor; }
   static void setSoftCursor(bool on) { smUseSoftCursor = on; }
   void setDoubleClickTime(U32 milliseconds) { mDoubleClickTime = milliseconds; }
   void setDoubleClickDistance(S32 width, S32 height) { mDoubleClickSize.set(width, height); }
   void setMouseSpeed(F32 speed) { mPixelsPerMickey = speed; }

   // ---- input ------------------------------------------------------------------------------------
   /// True when the canvas took the event (the action maps get it otherwise).
   virtual bool processInputEvent(const InputEvent* event);
   virtual void processMouseMoveEvent(const MouseMoveEvent* event);

   /// Tracks the control under the cursor, raising its leave and enter callbacks; false when
   /// they deleted the canvas (touch nothing of it then).
   virtual bool findHoverControl(const GuiEvent& event);
   virtual void updateMouseControl();
   using Parent::mouseLock;
   using Parent::mouseUnlock;
   virtual void mouseLock(GuiControl* control);
   virtual void mouseUnlock(GuiControl* control);
   virtual GuiControl* getMouseControl() { return mMouseControl; }
   virtual GuiControl* getMouseLockedControl() { return mMouseCapturedControl; }
   virtual bool isLeftMouseDown() { return mLeftMouseLast; }
   virtual bool isRightMouseDown() { return mRightMouseLast; }
   /// As findHoverControl while a control holds the mouse lock; false when the canvas was deleted.
   virtual bool updateLockedMouseMove(const GuiEvent& event);

   virtual void dispatchMouseUp(const GuiEvent& event);
   virtual void dispatchMouseDown(const GuiEvent& event);
   virtual void dispatchMouseMove(const GuiEvent& event);
   virtual void dispatchMouseDragged(const GuiEvent& event);
   virtual void dispatchRightMouseDown(const GuiEvent& event);
   virtual void dispatchRightMouseUp(const GuiEvent& event);
   virtual void dispatchRightMouseDragged(const GuiEvent& event);
   virtual void dispatchMiddleMouseDown(const GuiEvent& event);
   virtual void dispatchMiddleMouseUp(const GuiEvent& event);
   virtual void dispatchMiddleMouseDragged(const GuiEvent& event);
   virtual void dispatchMouseWheelUp(const GuiEvent& event);
   virtual void dispatchMouseWheelDown(const GuiEvent& event);

   virtual bool focusNextTab();
   virtual bool focusPrevTab();

   /// Appends an accelerator; ignored for a key code of 0 or no control.
   using Parent::addAccelerator;
   virtual void addAccelerator(GuiControl* control, U32 index, U32 keyCode, U32 modifier);
   const std::vector<AccKeyMap>& getAccelerators() const { return mAcceleratorMap; }

   void setFirstResponderControl(GuiControl* firstResponder) override;

   const GuiEvent& getLastEvent() const { return mLastEvent; }
   S32 getClickCount() const { return mLastMouseClickCount; }

   /// The one canvas of the process, or null.
   static GuiCanvas* getCanvas() { return smCanvas; }
   /// Makes the canvas the process's one (createCanvas does this; tests too).
   static void setCanvas(GuiCanvas* canvas) { smCanvas = canvas; }

private:
   /// Empties the accelerator list and lets the children from the top down register theirs,
   /// stopping after the first modal one (or after the top one when `topOnly`).
   void rebuildAccelerators(bool topOnly);
   /// Takes a screen or dialog off the canvas into "GuiGroup"; false when its callbacks deleted
   /// the canvas.
   bool releaseToGuiGroup(GuiControl* child);
   /// Counts a button press into the shared click count.
   void countClick(bool& armed);
   /// The mouse-move half of input routing: moves, drags with the button held, or hover.
   void dispatchMotion();
   GuiControl* topChild();
   /// The tooltip step of a frame (the update rectangle already drawn).
   void renderTooltipStep(const Point2I& cursorPoint);

   RectI mUpdateRects[3]; ///< before last, last, current
   F32 mPixelsPerMickey = 1.0f;
   bool mCursorEnabled = true;
   bool mShowCursor = true;
   bool mRenderFront = false;
   Point2F mCursorPt{0.0f, 0.0f};
   Point2I mLastCursorPt{0, 0};
   WatchedObjectPtr<GuiCursor> mDefaultCursor;
   WatchedObjectPtr<GuiCursor> mLastCursor;
   bool mLastCursorEnabled = false;
   WatchedObjectPtr<GuiControl> mMouseCapturedControl;
   WatchedObjectPtr<GuiControl> mMouseControl;
   bool mLeftMouseLast = false;
   bool mRightMouseLast = false;
   bool mMiddleMouseLast = false;
   GuiEvent mLastEvent;
   U8 mLastMouseClickCount = 0;
   U32 mLastMouseDownTime = 0;
   bool mLeftMouseArmed = false;
   bool mMiddleMouseArmed = false;
   bool mRightMouseArmed = false;
   Point2F mMouseDownPoint{0.0f, 0.0f};
   Point2I mDoubleClickSize{4, 4};
   U32 mDoubleClickTime = 500;
   std::vector<AccKeyMap> mAcceleratorMap;
   U32 mHoverControlStart = 0;
   WatchedObjectPtr<GuiControl> mHoverControl;
   Point2I mHoverPosition{0, 0};
   U32 mHoverLeftControlTime = 0;
   bool mTooltipShown = false;

   /// Weak: the canvas a script deleted is none at once, wherever its deletion stands.
   static WatchedObjectPtr<GuiCanvas> smCanvas;
   static bool smUseSoftCursor;
};

/// Reads an accelerator text ("ctrl s", "shift-alt f4") into the key code and the modifier bits
/// it names ("shift" both shift bits, "ctrl" both control bits, "alt" both alt bits); false when
/// the text names no key.
bool parseAcceleratorText(const char* text, U32& keyCode, U32& modifier);

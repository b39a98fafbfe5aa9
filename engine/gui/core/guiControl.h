#pragma once
// The base class of every control: a rectangle inside its parent, drawn with a shared profile,
// holding its child controls (it is a group: deleting a control deletes its children), receiving
// input from the canvas and calling back into scripts.
//
// A control is awake while it hangs in a tree whose root is awake (the canvas is awake from its
// construction); while awake it holds one reference on its profile.

#include "core/ownedText.h"
#include "sim/simSet.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTypes.h"
#include "i18n/lang.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

#include <initializer_list>

class GuiCanvas;
class GuiCursor;
struct InputEvent;

class GuiControl : public SimGroup
{
   typedef SimGroup Parent;

public:
   enum HorizSizingOptions : U32
   {
      horizResizeRight = 0,    ///< keep position and size
      horizResizeWidth = 1,    ///< grow or shrink with the parent
      horizResizeLeft = 2,     ///< move with the parent's right edge
      horizResizeCenter = 3,   ///< stay centred
      horizResizeRelative = 4, ///< scale position and size
   };
   enum VertSizingOptions : U32
   {
      vertResizeBottom = 0,
      vertResizeHeight = 1,
      vertResizeTop = 2,
      vertResizeCenter = 3,
      vertResizeRelative = 4,
   };

   GuiControl();
   ~GuiControl() override;
   DECLARE_CONOBJECT(GuiControl);
   static void registerPersistentFields();

   // ---- SimObject / SimGroup -----------------------------------------------------------------
   bool onAdd() override;
   void onRemove() override;
   void inspectPreApply() override;
   void inspectPostApply() override;
   /// Keeps Position, Extent and MinExtent within GuiMaxCoordinate, however a script or a file
   /// set them.
   void onStaticModified(const char* fieldName, const char* value) override;
   void write(Stream& stream, U32 depth, U32 flags = 0) override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   using Parent::addObject;

   // ---- the control's own operations ---------------------------------------------------------
   virtual void setVisible(bool visible);
   virtual void getScrollLineSizes(U32* rowHeight, U32* columnWidth);
   virtual void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event);

   virtual void resize(const Point2I& newPosition, const Point2I& newExtent);
   virtual void setPosition(const Point2I& newPosition) { resize(newPosition, mExtent); }
   virtual void setExtent(const Point2I& newExtent) { resize(mPosition, newExtent); }
   virtual void setBounds(const RectI& newBounds) { resize(newBounds.point, newBounds.extent); }
   virtual void setLeft(S32 left) { resize(Point2I(left, mPosition.y), mExtent); }
   virtual void setTop(S32 top) { resize(Point2I(mPosition.x, top), mExtent); }
   virtual void setWidth(S32 width) { resize(mPosition, Point2I(width, mExtent.y)); }
   virtual void setHeight(S32 height) { resize(mPosition, Point2I(mExtent.x, height)); }
   virtual void childResized(GuiControl* child) {}
   virtual void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent);

   /// Draws the control at offset (window coordinates) inside updateRect, the clip already set:
   /// by default the profile's fill when opaque, its border, then the children.
   virtual void onRender(Point2I offset, const RectI& updateRect);
   /// Draws every visible child clipped to its own rectangle within updateRect, in child order
   /// (later children on top).
   virtual void renderChildren(Point2I offset, const RectI& updateRect);
   /// The tooltip box at the cursor; true when it drew. Text, when given, wins over `tooltip`.
   virtual bool renderTooltip(Point2I cursorPos, const char* tipText = nullptr);
   /// Adds the control's rectangle to the canvas's update region.
   virtual void setDirty();

   virtual bool onWake();
   virtual void onSleep();
   virtual void onPreRender() {}
   virtual void onChildRemoved(GuiControl* child) {}
   virtual void onChildAdded(GuiControl* child) {}

   virtual const char* getValueText() { return nullptr; }
   virtual void setValueText(const char* text) {}

   virtual bool pointInControl(const Point2I& parentCoordPoint);
   virtual GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1);

   virtual bool onInputEvent(const InputEvent& event) { return false; }
   virtual void onMouseUp(const GuiEvent& event) {}
   virtual void onMouseDown(const GuiEvent& event) {}
   virtual void onMouseMove(const GuiEvent& event);
   virtual void onMouseDragged(const GuiEvent& event) {}
   virtual void onMouseEnter(const GuiEvent& event) {}
   virtual void onMouseLeave(const GuiEvent& event) {}
   virtual bool onMouseWheelUp(const GuiEvent& event);
   virtual bool onMouseWheelDown(const GuiEvent& event);
   virtual void onRightMouseDown(const GuiEvent& event) {}
   virtual void onRightMouseUp(const GuiEvent& event) {}
   virtual void onRightMouseDragged(const GuiEvent& event) {}
   virtual void onMiddleMouseDown(const GuiEvent& event) {}
   virtual void onMiddleMouseUp(const GuiEvent& event) {}
   virtual void onMiddleMouseDragged(const GuiEvent& event) {}
   virtual bool onEditorMouseDown(const GuiEvent& event, Point2I offset) { return false; }
   virtual bool onEditorMouseUp(const GuiEvent& event, Point2I offset) { return false; }
   virtual bool onEditorRightMouseDown(const GuiEvent& event, Point2I offset) { return false; }
   virtual bool onEditorMouseDragged(const GuiEvent& event, Point2I offset) { return false; }

   virtual GuiControl* findFirstTabable();
   virtual GuiControl* findLastTabable(bool firstCall = true);
   virtual GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true);
   virtual GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true);
   virtual bool isChildOfControl(GuiControl* control);

   /// Takes the key focus. The control losing it runs "onLoseFirstResponder" (a text edit its
   /// "onValidate") inside, which may delete this control or its screen: false then, and nothing
   /// of this may be touched.
   virtual bool setFirstResponder();
   virtual void setFirstResponderControl(GuiControl* firstResponder);
   virtual void makeFirstResponder(bool value);
   virtual void onLoseFirstResponder();

   /// Registers this control's own `Accelerator` with the canvas.
   virtual void addAccelerator();
   /// addAccelerator, then every child's registerAccelerators, depth first.
   virtual void registerAccelerators();
   virtual void onAcceleratorDown(U32 index);
   virtual void onAcceleratorUp(U32 index) {}

   virtual bool onKeyDown(const GuiEvent& event);
   virtual bool onKeyUp(const GuiEvent& event);
   virtual bool onKeyRepeat(const GuiEvent& event) { return onKeyDown(event); }

   virtual void onAction();
   virtual void onMessage(GuiControl* sender, S32 msg) {}
   virtual void onDialogPush();
   virtual void onDialogPop();

   // ---- helpers ------------------------------------------------------------------------------
   GuiControl* getParent();
   GuiCanvas* getRootCanvas();
   Point2I localToGlobalCoord(const Point2I& src);
   Point2I globalToLocalCoord(const Point2I& src);
   bool cursorInControl();
   void changeProfile(GuiControlProfile* profile);
   void setSizing(S32 horz, S32 vert);
   void awaken();
   void sleep();
   void setActive(bool value);
   /// Draws text in the box (offset, extent) by the profile's justification, with the profile's
   /// font and its ten font colours as the table of in-text colour codes; the caller sets the
   /// base colour.
   void renderJustifiedText(Point2I offset, Point2I extent, const char* text);
   void messageSiblings(S32 message);
   void clearFirstResponderChain();
   bool isFirstResponder();
   /// Take and give back the mouse. The hovered control's leave or enter callback runs inside and
   /// may delete this control (or its canvas): false then, and nothing of this may be touched.
   bool mouseLock();
   bool mouseUnlock();
   bool isMouseLocked();

   void setVariable(const char* value);
   void setIntVariable(S32 value);
   void setFloatVariable(F32 value);
   const char* getVariable();
   const char* evalCommand();
   const char* evalAltCommand();

   LangTable* getLangTable();
   const char* getLangString(U32 id);

   // ---- state --------------------------------------------------------------------------------
   bool isVisible() const { return mVisible; }
   bool isActive() const { return mActive; }
   bool isAwake() const { return mAwake; }
   bool getCanSave() const { return mCanSave; }
   void setCanSave(bool value) { mCanSave = value; }
   bool getIsContainer() const { return mIsContainer; }
   void setIsContainer(bool value) { mIsContainer = value; }
   const Point2I& getPosition() const { return mPosition; }
   const Point2I& getExtent() const { return mExtent; }
   const Point2I& getMinExtent() const { return mMinExtent; }
   RectI getBounds() const { return RectI(mPosition, mExtent); }
   S32 getLayer() const { return mLayer; }
   void setLayer(S32 layer) { mLayer = layer; }
   GuiControlProfile* getControlProfile() { return mProfile; }
   GuiControl* getFirstResponder() { return mFirstResponder; }
   const char* getScriptFile() const { return mScriptFile; }
   const char* getCommand() const { return mConsoleCommand; }
   const char* getAltCommand() const { return mAltConsoleCommand; }
   const char* getAccelerator() const { return mAcceleratorKey; }
   const char* getTooltip() const { return mTooltip; }
   S32 getTipHoverTime() const { return mTipHoverTime; }
   /// Stores a position directly: no resize, no dirty marking, nobody told.
   void storePosition(const Point2I& position) { mPosition = clampGuiPoint(position); }

   /// The platform cursor shape a control pushed for its resize cursors; -1 when none.
   static S32 smCursorShapePushed;
   /// The class-wide cursors of the tab-order searches.
   static GuiControl* smPrevResponder;
   static GuiControl* smCurResponder;

protected:
   /// Raises the script method callback when the control's namespace defines it. A script may
   /// delete the control there: the answer is whether it still exists, and code after a false
   /// answer touches nothing of the control.
   bool callbackIfDefined(const char* callback);

   const char* mScriptFile = nullptr;
   GuiControlProfile* mProfile = nullptr;
   GuiControlProfile* mTooltipProfile = nullptr;
   S32 mTipHoverTime = 1000;
   bool mVisible = true;
   bool mActive = false;
   bool mAwake = false;
   bool mCanSave = true;
   bool mIsContainer = false;
   S32 mLayer = 0;
   Point2I mPosition{0, 0};
   Point2I mExtent{64, 64};
   Point2I mMinExtent{8, 2};
   const char* mLangTableName = nullptr;
   WatchedObjectPtr<LangTable> mLangTable; ///< cleared when the table is deleted
   GuiControl* mFirstResponder = nullptr;
   S32 mHorizSizing = horizResizeRight;
   S32 mVertSizing = vertResizeBottom;
   const char* mConsoleVariable = nullptr;
   /// The control's own copies: games retitle a tooltip or re-aim a command with changing values,
   /// which interned would all stay until exit.
   OwnedText mConsoleCommand;
   const char* mAltConsoleCommand = nullptr;
   const char* mAcceleratorKey = nullptr;
   OwnedText mTooltip;
};

/// The control a name or id text names, or null (also when the object is no control).
bool findGuiControl(const char* nameOrId, GuiControl*& control);

/// Registers, in order, controls that owner made for its own use (a pop-up's list, a bubble's
/// frame). Their "onAdd" callbacks may delete any of them or the owner: unless the owner lives and
/// every control ends registered and alive, each control that is left is deleted and the answer is
/// false.
bool registerControlsOrDelete(SimObject* owner, std::initializer_list<GuiControl*> controls);

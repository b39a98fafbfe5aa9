#include "gui/core/guiCanvas.h"

#include "console/console.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiHost.h"
#include "platform/event.h"
#include "platform/windowHooks.h"
#include "input/actionMap.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CONOBJECT(GuiCanvas);

WatchedObjectPtr<GuiCanvas> GuiCanvas::smCanvas;
bool GuiCanvas::smUseSoftCursor = false;

namespace
{
   void renderCanvasNow()
   {
      if (GuiCanvas* canvas = GuiCanvas::getCanvas())
         canvas->renderFrame(false, true);
   }

   // The window asks about the cursor and redraws through the platform's hooks, which cannot name
   // the GUI. Set before main, so any program linked with the GUI behaves alike.
   [[maybe_unused]] const bool gCanvasWindowHooksSet =
      (WindowHooks::setCanvasHooks(&GuiCanvas::drawsSoftCursor, &renderCanvasNow), true);
}

namespace
{
constexpr U16 MouseXAxis = 0x20B;
constexpr U16 MouseYAxis = 0x20C;
constexpr U16 MouseWheelAxis = 0x20D;
constexpr U16 LeftButton = 0x100;
constexpr U16 RightButton = 0x101;
constexpr U16 MiddleButton = 0x102;
constexpr U8 TabKeyCode = 2;

/// Both bits of a left/right pair when either is set: accelerators name "shift", not a side.
U32 matchModifier(U8 modifier)
{
   U32 match = modifier;
   for (U32 pair : {U32(SI_SHIFT), U32(SI_CTRL), U32(SI_ALT)})
      if (match & pair)
         match |= pair;
   return match;
}

/// The cursor may leave the canvas unless the preference says false; unset or empty means it may.
bool cursorClampedToWindow()
{
   const char* value = Con::getVariable("$pref::Gui::noClampZemoraCursorToWindow");
   return value && value[0] && !Str::toBool(value);
}
} // namespace

bool parseAcceleratorText(const char* text, U32& keyCode, U32& modifier)
{
   // An accelerator is written the way input bindings name their keys ("ctrl o", "escape").
   EventDescriptor descriptor;
   keyCode = 0;
   modifier = 0;
   if (!text || !text[0] || !ActionMap::parseEventDescriptor(text, &descriptor))
      return false;
   keyCode = descriptor.eventCode;
   modifier = descriptor.flags;
   return true;
}

GuiCanvas::GuiCanvas()
{
   mPosition.set(0, 0);
   mExtent.set(640, 480);
   // The canvas never goes through onWake: it is the root every tree wakes under.
   mAwake = true;
   GuiHost& host = GuiHost::get();
   mDoubleClickTime = host.getDoubleClickTime();
   mDoubleClickSize = host.getDoubleClickSize();
   mHoverControlStart = host.getRealMilliseconds();
   mHoverPosition = getCursorPos();
}

GuiCanvas::~GuiCanvas()
{
   // A canvas never registered is not watched: it leaves the slot itself.
   if (smCanvas.get() == this)
      smCanvas = nullptr;
}

void GuiCanvas::onRemove()
{
   Parent::onRemove();
   if (smCanvas == this)
      smCanvas = nullptr;
}

GuiControl* GuiCanvas::topChild()
{
   return size() ? dynamic_cast<GuiControl*>(last()) : nullptr;
}

// ---- content and dialogs ----------------------------------------------------------------------------

GuiControl* GuiCanvas::getContent()
{
   return size() ? dynamic_cast<GuiControl*>(first()) : nullptr;
}

bool GuiCanvas::releaseToGuiGroup(GuiControl* child)
{
   // Off the canvas first: its "onSleep" runs here and may delete the child, or the canvas and
   // every child still on it. Only a child that lived through it, and that the script placed
   // nowhere else, is filed under "GuiGroup".
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr held(child);
   removeObject(child);
   if (!self)
      return false;
   if (held && !child->getGroup())
      if (SimGroup* guiGroup = Sim::getGuiGroup())
         guiGroup->addObject(child);
   return true;
}

void GuiCanvas::setContent(GuiControl* control)
{
   if (!control || control == getContent())
      return;
   WatchedObjectPtr<GuiControl> watched(control);
   // The old content's "onSleep", the new one's "onWake" and the focus callbacks may delete any
   // control, the canvas included (a screen that closes its own pop-ups as it goes to sleep).
   const CheckedObjectPtr self(this);

   // The old content leaves for "GuiGroup"; dialogs on other layers stay.
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(held.get());
      if (!child || child == control || child->getLayer() != 0 || child->getGroup() != this)
         continue;
      if (!releaseToGuiGroup(child))
         return;
   }
   if (!watched)
      return;

   if (GuiControl* tabable = control->findFirstTabable())
   {
      tabable->setFirstResponder();
      if (!self)
         return;
   }

   if (watched && control != first())
   {
      addObject(control);
      if (!self)
         return;
      if (watched && control->getGroup() == this && size() > 1)
         reorderObject(control, first());
   }

   clearUpdateRegions();
   rebuildAccelerators(false);
   updateMouseControl();
   if (self)
      fitChildrenToScreen();
}

void GuiCanvas::pushDialog(GuiControl* control, S32 layer)
{
   if (!control)
      return;
   WatchedObjectPtr<GuiControl> watched(control);
   // Waking, "onDialogPush" and the focus callbacks may delete the canvas.
   const CheckedObjectPtr self(this);
   control->setLayer(layer);
   addObject(control);
   // Waking can fail (the control deletes itself), and a tree cannot hold its own ancestor.
   if (!self || !watched || control->getGroup() != this)
      return;

   // Above every child of the same or a lower layer.
   for (U32 i = 0; i < size(); ++i)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (child && child != control && child->getLayer() > layer)
      {
         reorderObject(control, child);
         break;
      }
   }

   control->onDialogPush();
   if (!self)
      return;
   if (watched)
      if (GuiControl* tabable = control->findFirstTabable())
      {
         tabable->setFirstResponder();
         if (!self)
            return;
      }

   clearUpdateRegions();
   rebuildAccelerators(true);
   updateMouseControl();

   if (watched && control->getControlProfile() && control->getControlProfile()->mModal)
      GuiHost::get().pushCursor(0);
}

void GuiCanvas::popDialog(GuiControl* control)
{
   if (!size())
      return;
   if (control)
   {
      // A modal dialog gives its arrow back even when it is no longer ours.
      if (control->getControlProfile() && control->getControlProfile()->mModal)
         GuiHost::get().popCursor();
      if (control->getGroup() != this)
         return;
   }
   else
      control = topChild();
   if (!control)
      return;

   WatchedObjectPtr<GuiControl> watched(control);
   // "onDialogPop", the dialog's "onSleep" and the focus callbacks may delete the canvas.
   const CheckedObjectPtr self(this);
   control->onDialogPop();
   if (!self)
      return;
   if (watched && control->getGroup() == this && !releaseToGuiGroup(control))
      return;

   if (GuiControl* top = topChild())
   {
      if (GuiControl* responder = top->getFirstResponder())
         responder->setFirstResponder();
   }
   else
      setFirstResponderControl(nullptr);
   if (!self)
      return;

   clearUpdateRegions();
   rebuildAccelerators(true);
   updateMouseControl();
}

void GuiCanvas::popLayer(S32 layer)
{
   for (U32 i = size(); i-- > 0;)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (child && child->getLayer() == layer)
      {
         popDialog(child);
         return;
      }
   }
}

void GuiCanvas::rebuildAccelerators(bool topOnly)
{
   mAcceleratorMap.clear();
   // From the top down; a modal child hides the accelerators of everything below it.
   for (U32 i = size(); i-- > 0;)
   {
      if (i >= size())
         continue;
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child)
         continue;
      child->registerAccelerators();
      if (topOnly || (child->getControlProfile() && child->getControlProfile()->mModal))
         break;
   }
}

void GuiCanvas::addAccelerator(GuiControl* control, U32 index, U32 keyCode, U32 modifier)
{
   if (!control || keyCode == 0)
      return;
   AccKeyMap entry;
   entry.ctrl = control;
   entry.index = index;
   entry.keyCode = keyCode;
   entry.modifier = modifier;
   mAcceleratorMap.push_back(entry);
}

// ---- focus ---------------------------------------------------------------------------------------------

void GuiCanvas::setFirstResponderControl(GuiControl* firstResponder)
{
   WatchedObjectPtr<GuiControl> previous(mFirstResponder);
   Parent::setFirstResponderControl(firstResponder);
   if (previous && previous.get() != mFirstResponder)
      previous->onLoseFirstResponder();
}

bool GuiCanvas::focusNextTab()
{
   GuiControl* top = topChild();
   if (!top)
      return false;
   GuiControl* next = top->findNextTabable(mFirstResponder);
   if (!next)
      next = top->findFirstTabable();
   if (!next || next == mFirstResponder)
      return false;
   next->setFirstResponder();
   return true;
}

bool GuiCanvas::focusPrevTab()
{
   GuiControl* top = topChild();
   if (!top)
      return false;
   WatchedObjectPtr<GuiControl> previous(mFirstResponder);
   GuiControl* prev = top->findPrevTabable(mFirstResponder);
   if (!prev)
      prev = top->findLastTabable();
   if (!prev || prev == mFirstResponder)
      return false;
   prev->setFirstResponder();
   if (previous)
      previous->onLoseFirstResponder();
   return true;
}

// ---- the cursor ------------------------------------------------------------------------------------------

void GuiCanvas::setCursor(GuiCursor* cursor)
{
   mDefaultCursor = cursor;
   if (mShowCursor)
      GuiHost::get().setCursorVisible(false);
}

void GuiCanvas::setCursorOn(bool on)
{
   if (!smUseSoftCursor)
      GuiHost::get().setCursorVisible(on);
   mCursorEnabled = on;
   if (!on)
      mMouseControl = nullptr;
}

void GuiCanvas::setCursorPos(const Point2I& point)
{
   mCursorPt.set(F32(point.x), F32(point.y));
   GuiHost::get().setCursorPos(point);
}

void GuiCanvas::setShowCursor(bool show)
{
   mShowCursor = show;
   GuiHost::get().setCursorVisible(show);
}

// ---- input routing -----------------------------------------------------------------------------------

void GuiCanvas::countClick(bool& armed)
{
   const U32 now = GuiHost::get().getVirtualMilliseconds();
   if (!armed)
   {
      armed = true;
      mLastMouseClickCount = 1;
   }
   else if (now - mLastMouseDownTime > mDoubleClickTime)
      mLastMouseClickCount = 1;
   else
      ++mLastMouseClickCount;
   mLastMouseDownTime = now;
   mLastEvent.mouseClickCount = mLastMouseClickCount;
}

bool GuiCanvas::processInputEvent(const InputEvent* event)
{
   if (!event)
      return false;
   if (mFirstResponder && mFirstResponder->onInputEvent(*event))
      return true;

   if (event->deviceType == KeyboardDeviceType)
   {
      mLastEvent.ascii = event->ascii;
      mLastEvent.modifier = event->modifier;
      mLastEvent.keyCode = U8(event->objInst);
      const U32 match = matchModifier(event->modifier);
      auto findAccelerator = [&]() -> AccKeyMap* {
         for (AccKeyMap& entry : mAcceleratorMap)
            if (entry.ctrl && entry.keyCode == event->objInst && entry.modifier == match)
               return &entry;
         return nullptr;
      };

      switch (event->action)
      {
      case SI_MAKE:
      {
         if (mFirstResponder && mFirstResponder->onKeyDown(mLastEvent))
            return true;
         if (mCursorEnabled && mLastEvent.keyCode == TabKeyCode && size())
         {
            if (event->modifier & SI_SHIFT)
            {
               if (focusPrevTab())
                  return true;
            }
            else if (event->modifier == 0)
            {
               if (focusNextTab())
                  return true;
            }
         }
         if (AccKeyMap* entry = findAccelerator())
         {
            // The handler may rebuild the list: take what it needs first.
            GuiControl* control = entry->ctrl;
            control->onAcceleratorDown(entry->index);
            return true;
         }
         return false;
      }
      case SI_BREAK:
      {
         if (mFirstResponder && mFirstResponder->onKeyUp(mLastEvent))
            return true;
         if (AccKeyMap* entry = findAccelerator())
         {
            GuiControl* control = entry->ctrl;
            control->onAcceleratorUp(entry->index);
            return true;
         }
         return false;
      }
      case SI_REPEAT:
      {
         if (AccKeyMap* entry = findAccelerator())
         {
            GuiControl* control = entry->ctrl;
            control->onAcceleratorDown(entry->index);
         }
         else if (mFirstResponder)
            mFirstResponder->onKeyRepeat(mLastEvent);
         return true;
      }
      default:
         return false;
      }
   }

   if (event->deviceType != MouseDeviceType || !mCursorEnabled)
      return false;

   mLastEvent.modifier = event->modifier;
   if (event->objType == SI_BUTTON)
   {
      if (event->objInst != LeftButton && event->objInst != RightButton && event->objInst != MiddleButton)
         return false;
      mLastEvent.mousePoint = getCursorPos();
      mMouseDownPoint = mCursorPt;
      const bool make = event->action == SI_MAKE;
      const bool release = event->action == SI_BREAK;
      switch (event->objInst)
      {
      case LeftButton:
         if (make)
         {
            countClick(mLeftMouseArmed);
            dispatchMouseDown(mLastEvent);
         }
         else if (release)
            dispatchMouseUp(mLastEvent);
         break;
      case RightButton:
         if (make)
         {
            countClick(mRightMouseArmed);
            dispatchRightMouseDown(mLastEvent);
         }
         else if (release)
            dispatchRightMouseUp(mLastEvent);
         break;
      default:
         if (make)
         {
            countClick(mMiddleMouseArmed);
            dispatchMiddleMouseDown(mLastEvent);
         }
         else if (release)
            dispatchMiddleMouseUp(mLastEvent);
         break;
      }
      return true;
   }

   if (event->objType == MouseXAxis || event->objType == MouseYAxis)
   {
      const bool alongX = event->objType == MouseXAxis;
      F32& coordinate = alongX ? mCursorPt.x : mCursorPt.y;
      const S32 limit = (alongX ? mExtent.x : mExtent.y) - 1;
      const S32 before = S32(coordinate);
      const S32 after = std::clamp(S32(coordinate + event->fValue * mPixelsPerMickey), 0, std::max(limit, 0));
      coordinate = F32(after);
      if (after == before)
         return true;
      mLastEvent.mousePoint = getCursorPos();
      // A journal moves the cursor the player sees with the one it replays.
      if (GuiHost::get().isJournalPlaying())
         GuiHost::get().setCursorPos(mLastEvent.mousePoint);
      dispatchMotion();
      return true;
   }

   if (event->objType == MouseWheelAxis)
   {
      mLastEvent.mousePoint = getCursorPos();
      if (event->fValue >= 0.0f)
         dispatchMouseWheelUp(mLastEvent);
      else
         dispatchMouseWheelDown(mLastEvent);
      // The action maps see the wheel too.
      return false;
   }
   return false;
}

void GuiCanvas::processMouseMoveEvent(const MouseMoveEvent* event)
{
   if (!event || !mCursorEnabled)
      return;
   mLastEvent.modifier = event->modifier;
   mCursorPt.x += (F32(event->xPos) - mCursorPt.x) * mPixelsPerMickey;
   mCursorPt.y += (F32(event->yPos) - mCursorPt.y) * mPixelsPerMickey;
   if (cursorClampedToWindow())
   {
      mCursorPt.x = F32(std::clamp(S32(mCursorPt.x), 0, std::max(mExtent.x - 1, 0)));
      mCursorPt.y = F32(std::clamp(S32(mCursorPt.y), 0, std::max(mExtent.y - 1, 0)));
   }
   mLastEvent.mousePoint = getCursorPos();

   // A move beyond the double-click distance makes the next press a first click again.
   if (S32(std::fabs(mMouseDownPoint.x - mCursorPt.x)) > mDoubleClickSize.x ||
       S32(std::fabs(mMouseDownPoint.y - mCursorPt.y)) > mDoubleClickSize.y)
      mLeftMouseArmed = mMiddleMouseArmed = mRightMouseArmed = false;

   dispatchMotion();
}

void GuiCanvas::dispatchMotion()
{
   if (mLeftMouseLast)
      dispatchMouseDragged(mLastEvent);
   else if (mRightMouseLast)
      dispatchRightMouseDragged(mLastEvent);
   else if (mMiddleMouseLast)
      dispatchMiddleMouseDragged(mLastEvent);
   else
      dispatchMouseMove(mLastEvent);
}

// ---- hover and mouse lock ----------------------------------------------------------------------------

bool GuiCanvas::findHoverControl(const GuiEvent& event)
{
   if (!size())
   {
      mMouseControl = nullptr;
      return true;
   }
   WatchedObjectPtr<GuiControl> hit(findHitControl(event.mousePoint, -1));
   if (hit.get() == mMouseControl.get())
      return true;
   // The leave and enter handlers may delete the canvas.
   const CheckedObjectPtr self(this);
   if (GuiControl* old = mMouseControl)
   {
      old->onMouseLeave(event);
      if (!self)
         return false;
   }
   // The leave handler may have deleted the new control: the watched pointer says so.
   mMouseControl = hit.get();
   if (GuiControl* now = mMouseControl)
      now->onMouseEnter(event);
   return self.isAlive();
}

void GuiCanvas::updateMouseControl()
{
   GuiEvent event = mLastEvent;
   event.mousePoint = getCursorPos();
   findHoverControl(event);
}

bool GuiCanvas::updateLockedMouseMove(const GuiEvent& event)
{
   WatchedObjectPtr<GuiControl> hit(findHitControl(event.mousePoint, -1));
   if (hit.get() == mMouseControl.get())
      return true;
   // The locked control's leave or enter handler may delete the canvas.
   const CheckedObjectPtr self(this);
   GuiControl* locked = mMouseCapturedControl;
   if (locked && mMouseControl.get() == locked)
      locked->onMouseLeave(event);
   else if (locked && hit.get() == locked)
      locked->onMouseEnter(event);
   if (!self)
      return false;
   mMouseControl = hit.get();
   return true;
}

void GuiCanvas::mouseLock(GuiControl* control)
{
   if (mMouseCapturedControl || !control)
      return;
   mMouseCapturedControl = control;
   if (mMouseControl && mMouseControl.get() != control)
   {
      GuiEvent event = mLastEvent;
      event.mousePoint = getCursorPos();
      mMouseControl->onMouseLeave(event);
   }
}

void GuiCanvas::mouseUnlock(GuiControl* control)
{
   if (!control || mMouseCapturedControl.get() != control)
      return;
   GuiEvent event = mLastEvent;
   event.mousePoint = getCursorPos();
   WatchedObjectPtr<GuiControl> hit(findHitControl(event.mousePoint, -1));
   if (hit.get() != mMouseCapturedControl.get())
   {
      // The enter handler may delete the canvas.
      const CheckedObjectPtr self(this);
      mMouseControl = hit.get();
      if (GuiControl* now = mMouseControl)
         now->onMouseEnter(event);
      if (!self)
         return;
   }
   mMouseCapturedControl = nullptr;
}

// ---- mouse dispatch ------------------------------------------------------------------------------------

namespace
{
/// The locked control, or after hover tracking the control under the cursor, gets the event.
template <typename Handler>
void toLockedOrHover(GuiCanvas* canvas, const GuiEvent& event, Handler handler)
{
   if (GuiControl* locked = canvas->getMouseLockedControl())
   {
      handler(locked);
      return;
   }
   // Hover tracking raises "onMouseLeave" and "onMouseEnter", which may delete the canvas.
   if (!canvas->findHoverControl(event))
      return;
   if (GuiControl* over = canvas->getMouseControl())
      handler(over);
}

/// As above, with the locked control told first where the cursor went.
template <typename Handler>
void moveToLockedOrHover(GuiCanvas* canvas, const GuiEvent& event, Handler handler)
{
   if (canvas->getMouseLockedControl())
   {
      if (!canvas->updateLockedMouseMove(event))
         return;
      if (GuiControl* locked = canvas->getMouseLockedControl())
         handler(locked);
      return;
   }
   if (!canvas->findHoverControl(event))
      return;
   if (GuiControl* over = canvas->getMouseControl())
      handler(over);
}
} // namespace

void GuiCanvas::dispatchMouseDown(const GuiEvent& event)
{
   mLeftMouseLast = true;
   if (GuiControl* locked = mMouseCapturedControl)
   {
      locked->onMouseDown(event);
      return;
   }
   // From the top child down: the first hit that is active, or modal, takes the click; so a modal
   // dialog swallows every click nothing inside it takes.
   for (U32 i = size(); i-- > 0;)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child)
         continue;
      GuiControl* hit = child->findHitControl(event.mousePoint - child->getPosition(), -1);
      GuiControlProfile* profile = hit->getControlProfile();
      if (hit->isActive() || (profile && profile->mModal))
      {
         hit->onMouseDown(event);
         return;
      }
   }
}

void GuiCanvas::dispatchMouseUp(const GuiEvent& event)
{
   mLeftMouseLast = false;
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onMouseUp(event); });
}

void GuiCanvas::dispatchRightMouseDown(const GuiEvent& event)
{
   mRightMouseLast = true;
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onRightMouseDown(event); });
}

void GuiCanvas::dispatchRightMouseUp(const GuiEvent& event)
{
   mRightMouseLast = false;
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onRightMouseUp(event); });
}

void GuiCanvas::dispatchMiddleMouseDown(const GuiEvent& event)
{
   mMiddleMouseLast = true;
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onMiddleMouseDown(event); });
}

void GuiCanvas::dispatchMiddleMouseUp(const GuiEvent& event)
{
   mMiddleMouseLast = false;
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onMiddleMouseUp(event); });
}

void GuiCanvas::dispatchMouseWheelUp(const GuiEvent& event)
{
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onMouseWheelUp(event); });
}

void GuiCanvas::dispatchMouseWheelDown(const GuiEvent& event)
{
   toLockedOrHover(this, event, [&](GuiControl* control) { control->onMouseWheelDown(event); });
}

void GuiCanvas::dispatchMouseMove(const GuiEvent& event)
{
   moveToLockedOrHover(this, event, [&](GuiControl* control) { control->onMouseMove(event); });
}

void GuiCanvas::dispatchMouseDragged(const GuiEvent& event)
{
   moveToLockedOrHover(this, event, [&](GuiControl* control) { control->onMouseDragged(event); });
}

void GuiCanvas::dispatchRightMouseDragged(const GuiEvent& event)
{
   moveToLockedOrHover(this, event, [&](GuiControl* control) { control->onRightMouseDragged(event); });
}

void GuiCanvas::dispatchMiddleMouseDragged(const GuiEvent& event)
{
   moveToLockedOrHover(this, event, [&](GuiControl* control) { control->onMiddleMouseDragged(event); });
}

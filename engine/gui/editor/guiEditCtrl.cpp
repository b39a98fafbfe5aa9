/*
 * Lets a user select, move, resize, align, trash, save and load the controls under a root control,
 * and tells script callbacks about the changes. A mouse press picks a drag mode from what lies
 * under the point, drags act on that mode and the release ends it; the handlers share the mode,
 * the last mouse point and the selection. New and loaded controls go into the add set, the
 * container being worked in. Script run on the way can delete a control or the editor itself, so
 * pointers are held in checked holders and tested again before work goes on.
 */
#include "gui/editor/guiEditCtrl.h"

#include "console/console.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "dgl/dgl.h"
#include "gui/core/guiCursor.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(GuiEditCtrl);

// Set by onWake; onSleep and onRemove reset it only while it still names the editor that is
// leaving.
GuiEditCtrl* GuiEditCtrl::smActiveEditor = nullptr;

namespace
{
const ColorI kAddSetFrameColor(50, 101, 152);
const ColorI kGridDotColor(50, 50, 254, 200);
const ColorI kNearGuideColor(0, 255, 0, 153);
const ColorI kFarGuideColor(0, 255, 0, 77);
const ColorI kWhite(255, 255, 255, 255);
const ColorI kBlack(0, 0, 0, 255);
const ColorI kGrey(128, 128, 128, 255);

/// Snaps toward zero: the remainder takes the sign of the value, as the mouse's snapping wants.
S32 snapTowardZero(S32 value, S32 grid)
{
   // With a grid of 8, 13 becomes 8 and -13 becomes -8. A grid of 0 returns the value unchanged
   // and keeps the remainder from dividing by zero.
   return grid ? value - value % grid : value;
}

Point2I snapTowardZero(const Point2I& point, const Point2I& grid)
{
   return Point2I(snapTowardZero(point.x, grid.x), snapTowardZero(point.y, grid.y));
}

/// One axis of a nudge: a positive step goes to the next grid line, a negative one to the line at
/// or below. The remainder is taken toward minus infinity so that this holds left of the origin
/// too.
S32 nudgeAxis(S32 value, S32 delta, S32 grid)
{
   // With a grid of 8, 10 nudged by 1 gives 11, remainder 3, and goes up to 16; 10 nudged by -1
   // gives 9 and goes down to 8.
   const S32 moved = value + delta;
   // An axis that is not nudged is not snapped either, so a sideways nudge leaves an off-grid y
   // alone.
   if (!grid || !delta)
      return moved;
   // C++ gives a negative remainder for a negative value: -4 % 8 is -4, which becomes 4 here, so
   // that -4 snaps down to -8 and not to 0.
   S32 remainder = moved % grid;
   if (remainder < 0)
      remainder += grid;
   S32 snapped = moved - remainder;
   if (delta > 0 && remainder != 0)
      snapped += grid;
   return snapped;
}

// The right and bottom sides are exclusive: a rectangle at 10 with extent 5 holds 10 to 14.
// Callers testing a whole box must therefore pass its last pixel, not position plus extent.
bool rectContains(const RectI& rect, const Point2I& point)
{
   return point.x >= rect.point.x && point.x < rect.point.x + rect.extent.x && point.y >= rect.point.y &&
          point.y < rect.point.y + rect.extent.y;
}
} // namespace

GuiEditCtrl::GuiEditCtrl()
{
   // A new editor is editing.
   mActive = true;
}

// ---- lifetime ------------------------------------------------------------------------------------

bool GuiEditCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The three objects live inside the editor: scripts reach them by id, but must not delete them.
   SimObject* owned[] = {&mUndoManager, &mTrashGroup, &mSelectionSet};
   for (SimObject* object : owned)
   {
      object->registerObject();
      object->setEngineOwned(true);
   }
   return true;
}

void GuiEditCtrl::onRemove()
{
   Parent::onRemove();
   // Another editor may have woken since and installed its own hooks; those must stay, so the
   // hooks are taken out only when this editor is the active one.
   if (smActiveEditor == this)
   {
      smActiveEditor = nullptr;
      GuiEditorHooks::install(nullptr);
   }
   // Gives back the deletion watch that each selection entry holds.
   emptySelection();
   SimObject* owned[] = {&mUndoManager, &mTrashGroup, &mSelectionSet};
   for (SimObject* object : owned)
   {
      object->setEngineOwned(false);
      // An object that is not registered, or is already on its way out, must not be unregistered
      // again.
      if (object->isProperlyAdded() && !object->isRemoved())
         object->unregisterObject();
   }
}

bool GuiEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   smActiveEditor = this;
   GuiEditorHooks::install(&mHooks);
   // "onClearSelected" may delete the editor while it wakes; waking then stops with it.
   const CheckedObjectPtr self(this);
   setEditing(true);
   if (!self)
      return false;
   // Reading with a default and writing the result back leaves both preferences defined after the
   // first wake: false and 8 when nothing was set.
   const bool snap = Con::getBoolVariable("$pref::GuiEditor::snap2grid", false);
   const S32 size = Con::getIntVariable("$pref::GuiEditor::snap2gridsize", 8);
   Con::setBoolVariable("$pref::GuiEditor::snap2grid", snap);
   Con::setIntVariable("$pref::GuiEditor::snap2gridsize", size);
   // With snapping off the step is 0, which the snapping helpers and the grid drawing take as no
   // grid; the preferred size stays in its variable.
   setGridSize(snap ? size : 0);
   return true;
}

void GuiEditCtrl::onSleep()
{
   if (smActiveEditor == this)
   {
      smActiveEditor = nullptr;
      GuiEditorHooks::install(nullptr);
   }
   Parent::onSleep();
}

void GuiEditCtrl::onWatchedObjectDeleted(SimObject* object)
{
   // Each selection entry holds one watch: one entry leaves per notice.
   for (U32 i = 0; i < mSelection.size(); ++i)
   {
      if (static_cast<SimObject*>(mSelection[i]) != object)
         continue;
      mSelection.erase(i);
      // Start positions match the selection by index, so the same index leaves both lists;
      // otherwise the controls behind it would be axis-locked to a neighbour's start. The list is
      // filled only when a move begins, hence the size test.
      if (i < mDragStartPositions.size())
         mDragStartPositions.erase(i);
      return;
   }
   Parent::onWatchedObjectDeleted(object);
}

// ---- the selection -------------------------------------------------------------------------------

void GuiEditCtrl::appendSelection(GuiControl* control)
{
   // Entry and watch are added together and must be removed together. Duplicates are not looked
   // for: a control appended twice has two entries and two watches.
   mSelection.push_back(control);
   watchForDeletion(control);
}

void GuiEditCtrl::emptySelection()
{
   // The watches are released while the list still names the controls. No callback is sent from
   // here; callers send "onClearSelected" themselves, before emptying.
   for (GuiControl* control : mSelection)
      stopWatchingDeletion(control);
   mSelection.clear();
}

bool GuiEditCtrl::isSelected(GuiControl* control) const
{
   for (GuiControl* selected : mSelection)
      if (selected == control)
         return true;
   return false;
}

void GuiEditCtrl::refreshSelectionSet()
{
   // The set is a copy of the selection made on demand, not a live view. It must be refreshed
   // before it is handed to script, or script sees the controls of the previous refresh.
   mSelectionSet.clear();
   for (GuiControl* control : mSelection)
      mSelectionSet.addObject(control);
}

SimSet* GuiEditCtrl::getSelectionSet()
{
   refreshSelectionSet();
   return &mSelectionSet;
}

bool GuiEditCtrl::callback(const char* name)
{
   return callbackIfDefined(name);
}

bool GuiEditCtrl::callback(const char* name, SimObject* argument)
{
   // True means that the caller may go on, so a missing argument or a callback that script does
   // not define counts as success.
   if (!argument || !isMethod(name))
      return true;
   // Ten digits and the terminator of a 32-bit id fit well within 16 characters.
   char id[16];
   std::snprintf(id, sizeof(id), "%u", unsigned(argument->getId()));
   // The holder lives on the stack, so it can still be asked after the script has deleted the
   // editor. On false the caller must return without touching a member.
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 2, name, id);
   return self.isAlive();
}

std::vector<CheckedObjectPtr> GuiEditCtrl::heldSelection() const
{
   // Loops run over this copy because script may change mSelection meanwhile. An entry whose
   // control was deleted reads as null, and the loops skip it.
   return std::vector<CheckedObjectPtr>(mSelection.begin(), mSelection.end());
}

void GuiEditCtrl::setRoot(GuiControl* root)
{
   // A null root is ignored, so a failed lookup in the script method keeps the current root.
   if (!root)
      return;
   mRootControl = root;
   // Makes the root an end point for the search in moveSelected, which climbs from the control
   // under the mouse to the nearest container.
   root->setIsContainer(true);
   mAddSet = root;
   if (callback("onClearSelected"))
      emptySelection();
}

void GuiEditCtrl::insertNewControl(GuiControl* control)
{
   GuiControl* target = getCurrentAddSet();
   if (!control || !target)
      return;
   // Adding wakes the control under an awake add set: its "onWake" may delete it or the editor,
   // as may every callback after it.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr added(control);
   // The control joins the tree before the old selection goes, so "onClearSelected" already finds
   // it in place. After that come "onAddSelected" and "onAddNewCtrl", in this order.
   target->addObject(control);
   // self is tested first because callback() is itself a member call and needs a living editor.
   if (!self || !callback("onClearSelected"))
      return;
   emptySelection();
   if (!added)
      return;
   appendSelection(control);
   if (callback("onAddSelected", control) && added)
      callback("onAddNewCtrl", control);
}

void GuiEditCtrl::selectControl(GuiControl* control)
{
   if (!control)
      return;
   // The root is not selectable: choosing it makes it the add set and leaves the selection empty.
   if (control == mRootControl)
   {
      mAddSet = control;
      if (callback("onClearSelected"))
         emptySelection();
      return;
   }
   // The script behind "onClearSelected" may delete the very control that is to be selected.
   const CheckedObjectPtr selected(control);
   if (!callback("onClearSelected"))
      return;
   emptySelection();
   if (!selected)
      return;
   // New controls then become siblings of the selected one. setSelection differs here: for a
   // control other than the root it leaves the add set as it is.
   mAddSet = control->getParent();
   appendSelection(control);
   callback("onAddSelected", control);
}

void GuiEditCtrl::setSelection(GuiControl* control)
{
   // A null control is allowed and simply empties the selection, because the holder then tests as
   // false below.
   const CheckedObjectPtr selected(control);
   if (!callback("onClearSelected"))
      return;
   emptySelection();
   if (!selected)
      return;
   if (control == mRootControl)
   {
      mAddSet = control;
      return;
   }
   appendSelection(control);
   callback("onAddSelected", control);
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* control)
{
   // Choosing the current add set again returns early and so keeps the selection; a real change
   // empties it.
   if (control == mAddSet)
      return;
   const CheckedObjectPtr addSet(control);
   if (!callback("onClearSelected"))
      return;
   emptySelection();
   // Read back from the holder and not from the parameter: if the callback deleted the control,
   // the add set becomes null instead of a dangling pointer.
   mAddSet = static_cast<GuiControl*>(addSet.get());
}

void GuiEditCtrl::addSelection(GuiControl* control)
{
   // Unlike selectControl, this neither clears the old selection nor calls script.
   if (control)
      appendSelection(control);
}

void GuiEditCtrl::removeSelection(GuiControl* control)
{
   // Takes out the first matching entry and one watch, which keeps the two in step. A control that
   // is not selected changes nothing.
   for (U32 i = 0; i < mSelection.size(); ++i)
      if (mSelection[i] == control)
      {
         mSelection.erase(i);
         stopWatchingDeletion(control);
         return;
      }
}

void GuiEditCtrl::clearSelection()
{
   emptySelection();
}

void GuiEditCtrl::selectAll()
{
   if (!mAddSet)
      return;
   if (!callback("onClearSelected"))
      return;
   emptySelection();
   // "onClearSelected" may have deleted the add set.
   if (!mAddSet)
      return;
   // Callbacks may change the tree: the children are taken first and watched.
   std::vector<WatchedObjectPtr<GuiControl>> children;
   for (SimObject* object : *mAddSet.get())
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         children.emplace_back(child);
   for (const WatchedObjectPtr<GuiControl>& child : children)
   {
      // The "onAddSelected" of an earlier child may have deleted this one.
      if (child.isNull())
         continue;
      appendSelection(child);
      if (!callback("onAddSelected", child))
         return;
   }
}

void GuiEditCtrl::setEditing(bool editing)
{
   // The active flag is what the mouse, key and drawing code asks before it does any editing, so
   // it changes before script hears of it.
   setActive(editing);
   if (!callback("onClearSelected"))
      return;
   emptySelection();
   // Switching editing on while awake forgets the add set; the next mouse press falls back to the
   // root.
   if (editing && mAwake)
      mAddSet = nullptr;
}

void GuiEditCtrl::setGridSize(S32 size)
{
   // A step of zero or less means no snapping: nothing divides by it and no grid is drawn.
   const S32 step = size > 0 ? size : 0;
   mGridSize.set(step, step);
}

void GuiEditCtrl::onControlInspectPreApply(GuiControl* control)
{
   callback("onControlInspectPreApply", control);
}

void GuiEditCtrl::onControlInspectPostApply(GuiControl* control)
{
   callback("onControlInspectPostApply", control);
}

// ---- geometry ------------------------------------------------------------------------------------

RectI GuiEditCtrl::canvasBounds(GuiControl* control)
{
   // Canvas coordinates, for drawing. The mouse handlers compare against editorBounds instead,
   // which is relative to the editor; mixing the two shifts results by the editor's place on the
   // canvas.
   return RectI(control->localToGlobalCoord(Point2I(0, 0)), control->getExtent());
}

RectI GuiEditCtrl::editorBounds(GuiControl* control)
{
   return RectI(globalToLocalCoord(control->localToGlobalCoord(Point2I(0, 0))), control->getExtent());
}

GuiControl* GuiEditCtrl::hitInAddSet(const Point2I& point)
{
   // The add set's layer goes along as the search limit, or -1 without an add set. The root is
   // used unchecked, so callers must test mRootControl first.
   return mRootControl->findHitControl(point, mAddSet ? mAddSet->getLayer() : -1);
}

U32 GuiEditCtrl::handleAt(const Point2I& point, const RectI& box)
{
   // The handles are centred 4 pixels outside the box. A box at (10, 20) with extent 100 by 50 has
   // r 109, b 69, cx 59 and cy 44, so its lower right handle is at (113, 73) and catches x 109 to
   // 117 and y 69 to 77.
   const S32 x = box.point.x, y = box.point.y;
   const S32 r = x + box.extent.x - 1, b = y + box.extent.y - 1;
   const S32 cx = (x + r) >> 1, cy = (y + b) >> 1;
   struct Handle
   {
      S32 x, y;
      U32 edges;
   };
   const Handle handles[] = {
      {x - 4, y - 4, EdgeLeft | EdgeTop},  {cx, y - 4, EdgeTop},          {r + 4, y - 4, EdgeRight | EdgeTop},
      {x - 4, b + 4, EdgeLeft | EdgeBottom}, {cx, b + 4, EdgeBottom},      {r + 4, b + 4, EdgeRight | EdgeBottom},
      {x - 4, cy, EdgeLeft},               {r + 4, cy, EdgeRight},
   };
   // The first match wins. On a box so small that its handles overlap, the upper left corner
   // therefore goes before the top edge, and the corners go before the left and right edges.
   for (const Handle& handle : handles)
      if (std::abs(point.x - handle.x) <= 4 && std::abs(point.y - handle.y) <= 4)
         return handle.edges;
   return EdgeNone;
}

// ---- the mouse -----------------------------------------------------------------------------------

void GuiEditCtrl::onMouseDown(const GuiEvent& event)
{
   if (!isActive() || !mRootControl)
      return;
   setFirstResponder();
   mouseLock();
   mLastMousePoint = globalToLocalCoord(event.mousePoint);

   // Handles are tested before the controls because they lie outside the selected box, often over
   // a sibling or the add set. They work for a single selected control only.
   if (mSelection.size() == 1)
   {
      const U32 edges = handleAt(mLastMousePoint, editorBounds(mSelection[0]));
      if (edges != EdgeNone)
      {
         mResizeEdges = edges;
         mDragMode = DragResize;
         // "onPreEdit" gets the set before anything moves; onMouseUp sends the matching
         // "onPostEdit" for the resize and move modes.
         refreshSelectionSet();
         callback("onPreEdit", &mSelectionSet);
         return;
      }
   }

   if (!mAddSet)
      mAddSet = mRootControl;
   // Watched, since the control's own handler and the callbacks further down may delete it.
   WatchedObjectPtr<GuiControl> hit(hitInAddSet(mLastMousePoint));
   // A control may take the click itself (a tab book switches pages in the editor). A page
   // selects itself in the editor on its way, and those callbacks may delete the editor.
   const CheckedObjectPtr self(this);
   if (hit->onEditorMouseDown(event, localToGlobalCoord(Point2I(0, 0))) || !self)
      return;
   if (hit.isNull() || !mRootControl)
      return;
   // The callbacks just run may have dropped or deleted the add set, so the fallback to the root
   // is repeated.
   if (!mAddSet)
      mAddSet = mRootControl;

   const bool shift = (event.modifier & SI_SHIFT) != 0;
   if (isSelected(hit))
   {
      if (shift)
      {
         // Script is told while the control is still in the selection; it leaves only afterwards,
         // if it still exists.
         if (!callback("onRemoveSelected", hit))
            return;
         if (!hit.isNull())
            removeSelection(hit);
         // With no drag mode set, the release sends no "onPostEdit" for a press that only changed
         // the selection.
         mDragMode = DragNone;
      }
      else
      {
         // Kept in canvas coordinates, because the axis lock compares it with the raw event point.
         // mLastMousePoint is in editor coordinates.
         mDragStartPoint = event.mousePoint;
         mDragStartPositions.clear();
         // Recorded in selection order, locked controls included, so that both lists share their
         // indices.
         for (GuiControl* control : mSelection)
            mDragStartPositions.push_back(control->getPosition());
         mDragMode = DragMove;
         refreshSelectionSet();
         callback("onPreEdit", &mSelectionSet);
      }
      return;
   }

   // A press on the background of the add set starts a rubber band. Shift keeps the present
   // selection, and the band then adds to it.
   if (hit == mAddSet)
   {
      if (!shift)
      {
         if (!callback("onClearSelected"))
            return;
         emptySelection();
      }
      mRubberBandAnchor = mLastMousePoint;
      mDragMode = DragRubberBand;
      return;
   }

   // Shift extends the selection only by a sibling inside the add set. Any other control replaces
   // the selection and makes its parent the add set, whose coordinates resizeSelected needs for
   // the mouse.
   if (!(shift && hit->getParent() == mAddSet))
   {
      if (hit == mRootControl)
      {
         mDragMode = DragNone;
         return;
      }
      mAddSet = hit->getParent();
      if (!callback("onClearSelected"))
         return;
      emptySelection();
   }
   if (hit.isNull())
      return;
   appendSelection(hit);
   // The press that selects a control does not start a move; a second press on the now selected
   // control does.
   if (callback("onAddSelected", hit))
      mDragMode = DragNone;
}

void GuiEditCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!isActive() || !mRootControl || !mAddSet)
      return;
   const Point2I point = globalToLocalCoord(event.mousePoint);
   const CheckedObjectPtr self(this);
   // The control under the mouse gets the drag first, as it did the press, and may take it. Its
   // handler can run script, so the editor, root and add set are tested again after it.
   if (hitInAddSet(point)->onEditorMouseDragged(event, localToGlobalCoord(Point2I(0, 0))) || !self)
      return;
   if (!mRootControl || !mAddSet)
      return;

   // A resize leaves the last point alone and a move advances it itself, by the distance really
   // moved. In the other modes it follows the mouse, which makes it the moving corner of the
   // rubber band.
   if (mDragMode == DragResize)
      resizeSelected(event);
   else if (mDragMode == DragMove && !mSelection.empty())
      moveSelected(event, point);
   else
      mLastMousePoint = point;
}

void GuiEditCtrl::resizeSelected(const GuiEvent& event)
{
   if (mSelection.size() != 1)
      return;
   GuiControl* control = mSelection[0];
   if (control->isLocked())
      return;
   // The mouse in add set coordinates, the same system as the position of a control whose parent
   // is the add set.
   const Point2I q = snapTowardZero(mAddSet->globalToLocalCoord(event.mousePoint), mGridSize);
   const Point2I position = control->getPosition();
   const Point2I extent = control->getExtent();
   const Point2I minExtent = control->getMinExtent();
   Point2I newPosition = position;
   Point2I newExtent = extent;

   // Dragging the left edge keeps the right one in place. Without a grid, a control at 40 with
   // extent 100 dragged to 60 gets extent 80; with a minimum of 90 it gets extent 90 and position
   // 50, so the right edge stays at 140.
   if (mResizeEdges & EdgeLeft)
   {
      newPosition.x = q.x;
      newExtent.x = position.x + extent.x - q.x;
      if (newExtent.x < minExtent.x)
      {
         newExtent.x = minExtent.x;
         newPosition.x = position.x + extent.x - minExtent.x;
      }
   }
   else if (mResizeEdges & EdgeRight)
      newExtent.x = std::max(snapTowardZero(q.x - position.x, mGridSize.x), minExtent.x);

   // A corner handle carries one bit per axis, so this block runs as well as the one above. Edges
   // of one axis exclude each other, which is why else is enough.
   if (mResizeEdges & EdgeTop)
   {
      newPosition.y = q.y;
      newExtent.y = position.y + extent.y - q.y;
      if (newExtent.y < minExtent.y)
      {
         newExtent.y = minExtent.y;
         newPosition.y = position.y + extent.y - minExtent.y;
      }
   }
   else if (mResizeEdges & EdgeBottom)
      newExtent.y = std::max(q.y - position.y, minExtent.y);

   // Resizing runs the control's and its siblings' callbacks, which may delete either it or the
   // editor.
   const CheckedObjectPtr self(this);
   WatchedObjectPtr<GuiControl> watched(control);
   // Position and extent are snapped on both axes, including the sides that were not dragged: with
   // a grid of 8, a control at x 13 goes to 8 even when its right edge is pulled.
   control->resize(snapTowardZero(newPosition, mGridSize), snapTowardZero(newExtent, mGridSize));
   if (watched.isNull() || !self)
      return;
   // The add set hears of the new size after the control has it. Its layout may run script as
   // well, hence the second test before "onSelect".
   if (mAddSet)
      mAddSet->childResized(control);
   if (!watched.isNull() && self)
      callback("onSelect", watched);
}

void GuiEditCtrl::moveSelected(const GuiEvent& event, const Point2I& point)
{
   // The group's top-left corner (of the controls the mouse may move) lands on the grid.
   Point2I corner(S32_MAX, S32_MAX);
   // Locked controls do not count for the corner, since they will not move with the group.
   for (GuiControl* control : mSelection)
      if (!control->isLocked())
      {
         corner.x = std::min(corner.x, control->getPosition().x);
         corner.y = std::min(corner.y, control->getPosition().y);
      }
   // The corner still has its start value when every selected control is locked; adding a mouse
   // distance to S32_MAX would overflow.
   if (corner.x == S32_MAX)
      corner.set(0, 0);
   // Only the corner is snapped, and its delta applies to the whole group, which keeps the
   // spacing. With a grid of 8, a corner at 13 and a mouse distance of 5, 18 snaps to 16 and each
   // unlocked control moves by 3.
   const Point2I target = snapTowardZero(point - mLastMousePoint + corner, mGridSize);
   Point2I delta = target - corner;

   // Moving a control runs script (its and its siblings' resize callbacks), which may delete
   // any control or the editor: each step holds the controls and looks again.
   const CheckedObjectPtr self(this);
   if (event.modifier & SI_SHIFT)
   {
      // Axis lock: close to where the drag began on one axis, every control keeps its start
      // coordinate on that axis.
      for (const bool vertical : {true, false})
      {
         const S32 moved = vertical ? event.mousePoint.y - mDragStartPoint.y : event.mousePoint.x - mDragStartPoint.x;
         // Up to 9 pixels from the start an axis is held, from 10 on it is free. Near the start
         // both axes can be held at once.
         if (std::abs(moved) > 9)
            continue;
         // Both lists are copied anew in each pass, because script run by the first may have
         // shortened the selection. The loop stops at the shorter one, as script may also have
         // selected controls that have no start position.
         const std::vector<CheckedObjectPtr> held = heldSelection();
         const std::vector<Point2I> starts(mDragStartPositions.begin(), mDragStartPositions.end());
         for (U32 i = 0; i < held.size() && i < starts.size(); ++i)
         {
            GuiControl* control = static_cast<GuiControl*>(held[i].get());
            if (!control || control->isLocked())
               continue;
            const Point2I p = control->getPosition();
            if (vertical && p.y != starts[i].y)
               control->resize(Point2I(p.x, starts[i].y), control->getExtent());
            else if (!vertical && p.x != starts[i].x)
               control->resize(Point2I(starts[i].x, p.y), control->getExtent());
            if (!self)
               return;
         }
         (vertical ? delta.y : delta.x) = 0;
      }
   }

   if (!moveSelectionBy(delta))
      return;
   if (!mRootControl || !mAddSet || mSelection.empty())
      return;

   // The container under the mouse, looking through the moved controls themselves. Hiding and
   // showing tell the parents, whose layout may run script too.
   const std::vector<CheckedObjectPtr> held = heldSelection();
   // Remembers which controls were hidden before the search, so that restoring does not show them.
   // It runs parallel to held, with an entry even for a deleted control.
   std::vector<bool> wasVisible;
   for (const CheckedObjectPtr& entry : held)
   {
      GuiControl* control = static_cast<GuiControl*>(entry.get());
      wasVisible.push_back(control && control->isVisible());
      if (control)
         control->setVisible(false);
      if (!self)
         return;
   }
   // Script run while hiding may have removed the root or the add set; without them there is no
   // search and no change of parent.
   GuiControl* over = mRootControl && mAddSet ? hitInAddSet(point) : nullptr;
   // Held across the loop below, because showing the controls again may delete the container just
   // found.
   const CheckedObjectPtr overHeld(over);
   for (U32 i = 0; i < held.size(); ++i)
   {
      if (GuiControl* control = static_cast<GuiControl*>(held[i].get()))
         control->setVisible(wasVisible[i]);
      if (!self)
         return;
   }
   over = static_cast<GuiControl*>(overHeld.get());
   // A control that cannot take children passes the drop on to its nearest container ancestor.
   while (over && !over->getIsContainer())
      over = over->getParent();
   // Only the first control's parent is compared. reparentSelection skips those already in the
   // container.
   if (over && !mSelection.empty() && over != mSelection[0]->getParent())
   {
      WatchedObjectPtr<GuiControl> container(over);
      if (!reparentSelection(over))
         return;
      if (!container.isNull())
         mAddSet = container;
   }

   // Advancing by the applied delta keeps what snapping held back. With a grid of 8 and a corner
   // at 16, a mouse distance of 3 moves nothing and stays pending; once the distance reaches 8 the
   // group moves by 8.
   mLastMousePoint += delta;
}

bool GuiEditCtrl::moveSelectionBy(const Point2I& delta)
{
   // Returns false only when the editor is gone. A zero delta still goes through resize() and the
   // callback.
   const CheckedObjectPtr self(this);
   for (const CheckedObjectPtr& entry : heldSelection())
   {
      GuiControl* control = static_cast<GuiControl*>(entry.get());
      if (control && !control->isLocked())
         control->resize(control->getPosition() + delta, control->getExtent());
      if (!self)
         return false;
   }
   // "onSelectionMoved" takes one control, so a larger selection moves without it.
   if (mSelection.size() == 1)
      return callback("onSelectionMoved", mSelection[0]);
   return true;
}

bool GuiEditCtrl::reparentSelection(GuiControl* container)
{
   // Adding wakes a control under an awake container and taking it away puts it to sleep: those
   // callbacks may delete the container, the control or the editor.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr containerHeld(container);
   for (const CheckedObjectPtr& entry : heldSelection())
   {
      GuiControl* control = static_cast<GuiControl*>(entry.get());
      // A lost container ends the loop but not the method: controls may already have changed
      // parents, so "onSelectionParentChange" is still sent.
      if (!containerHeld)
         break;
      if (!control || control->getParent() == container || control->isLocked())
         continue;
      // Taken before the move, because a position is relative to the parent. At (120, 80) on the
      // canvas, a control gets position (20, 30) in a parent whose origin is at (100, 50).
      const Point2I canvasPosition = control->localToGlobalCoord(Point2I(0, 0));
      container->addObject(control);
      if (!self)
         return false;
      // The container may hand the child on (a tab book to its page): its new parent's
      // coordinates keep it where it was on the screen.
      if (!entry)
         continue;
      if (GuiControl* parent = control->getParent())
         control->storePosition(parent->globalToLocalCoord(canvasPosition));
   }
   return callback("onSelectionParentChange");
}

RectI GuiEditCtrl::rubberBandRect() const
{
   // Sorts the corners, so a band may be pulled in any direction. Both end pixels count: from 10
   // to 14 the width is 5, and a press without movement gives a 1 by 1 band.
   const S32 left = std::min(mRubberBandAnchor.x, mLastMousePoint.x);
   const S32 right = std::max(mRubberBandAnchor.x, mLastMousePoint.x);
   const S32 top = std::min(mRubberBandAnchor.y, mLastMousePoint.y);
   const S32 bottom = std::max(mRubberBandAnchor.y, mLastMousePoint.y);
   return RectI(left, top, right - left + 1, bottom - top + 1);
}

void GuiEditCtrl::onMouseUp(const GuiEvent& event)
{
   if (!isActive() || !mRootControl || !mAddSet)
      return;
   // Every callback from here on may delete the editor; it then stops where it is.
   const CheckedObjectPtr self(this);
   if (hitInAddSet(mLastMousePoint)->onEditorMouseUp(event, localToGlobalCoord(Point2I(0, 0))) || !self)
      return;

   mouseUnlock();
   mDragStartPoint.set(-1, -1);
   mDragStartPositions.clear();
   // Must come before rubberBandRect() below, so that the band reaches the point of release.
   mLastMousePoint = globalToLocalCoord(event.mousePoint);

   if (mDragMode == DragRubberBand && mAddSet)
   {
      const RectI band = rubberBandRect();
      std::vector<WatchedObjectPtr<GuiControl>> children;
      for (SimObject* object : *mAddSet.get())
         if (GuiControl* child = dynamic_cast<GuiControl*>(object))
            children.emplace_back(child);
      for (const WatchedObjectPtr<GuiControl>& child : children)
      {
         // Skipping selected controls avoids a second entry when a Shift band covers them.
         if (child.isNull() || isSelected(child))
            continue;
         const RectI box = editorBounds(child);
         // The last pixel inside the box. Both corners must be in the band, so a control that is
         // only partly covered is not selected.
         const Point2I lowerRight = box.point + box.extent - Point2I(1, 1);
         if (rectContains(band, box.point) && rectContains(band, lowerRight))
         {
            appendSelection(child);
            if (!callback("onAddSelected", child))
               return;
         }
      }
   }

   if (mSelection.size() == 1 && !callback("onSelect", mSelection[0]))
      return;
   // Closes the "onPreEdit" of the press, even if the mouse did not move in between. The mode is
   // reset only after this test.
   if (mDragMode == DragMove || mDragMode == DragResize)
   {
      refreshSelectionSet();
      if (!callback("onPostEdit", &mSelectionSet))
         return;
   }
   setFirstResponder();
   mDragMode = DragNone;
}

void GuiEditCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!isActive() || !mRootControl)
      return;
   setFirstResponder();
   // The search limit here is one below the editor's own layer, not the add set's as for the left
   // button.
   WatchedObjectPtr<GuiControl> hit(mRootControl->findHitControl(globalToLocalCoord(event.mousePoint), getLayer() - 1));
   const CheckedObjectPtr self(this);
   // A right press on a control other than the add set makes it the add set and empties the
   // selection. A second one on the same control selects it and moves the add set up to its
   // parent; the root has no such second step.
   if (hit != mAddSet)
   {
      if (!callback("onClearSelected"))
         return;
      emptySelection();
      mAddSet = hit;
   }
   else if (hit != mRootControl)
   {
      mAddSet = hit->getParent();
      setSelection(hit);
      // setSelection returns nothing, so whether its callbacks left the editor alive must be asked
      // here.
      if (!self)
         return;
   }
   if (!hit.isNull())
      hit->onEditorRightMouseDown(event, localToGlobalCoord(Point2I(0, 0)));
}

// ---- keys and commands ---------------------------------------------------------------------------

bool GuiEditCtrl::onKeyDown(const GuiEvent& event)
{
   if (!isActive())
      return Parent::onKeyDown(event);
   // Key presses with Ctrl are reported as not handled, even Ctrl with Delete.
   if (event.modifier & SI_CTRL)
      return false;
   if (event.keyCode == KeyCode::KeyBackspace || event.keyCode == KeyCode::KeyDelete)
   {
      const CheckedObjectPtr self(this);
      trashSelection();
      // "onDelete" follows also when nothing was selected, after the controls have moved to the
      // trash.
      if (self)
         callback("onDelete");
      return true;
   }
   return false;
}

void GuiEditCtrl::trashSelection()
{
   // "onTrashSelection" runs while the controls still have their parents, the last moment at which
   // script can see where they were.
   refreshSelectionSet();
   if (!callback("onTrashSelection", &mSelectionSet))
      return;
   // The controls are copied out and the selection emptied before any of them moves, so no trashed
   // control stays selected. They are moved, not deleted, and live on in the trash group.
   std::vector<WatchedObjectPtr<GuiControl>> trashed(mSelection.begin(), mSelection.end());
   emptySelection();
   // Leaving an awake parent puts a control to sleep, and its "onSleep" may delete the editor.
   const CheckedObjectPtr self(this);
   for (const WatchedObjectPtr<GuiControl>& control : trashed)
   {
      // The editor itself or a control holding it would end up owned by its own trash group.
      if (control.isNull() || isChildOfControl(control))
         continue;
      mTrashGroup.addObject(control);
      if (!self)
         return;
   }
}

void GuiEditCtrl::nudgeSelection(Point2I delta)
{
   // The callbacks around the nudge form a pair, and the set is refreshed for each, since controls
   // may be deleted in between.
   refreshSelectionSet();
   if (!callback("onPreSelectionNudged", &mSelectionSet))
      return;
   // Resizing runs script that may delete a control or the editor.
   const CheckedObjectPtr self(this);
   for (const CheckedObjectPtr& entry : heldSelection())
   {
      GuiControl* control = static_cast<GuiControl*>(entry.get());
      if (!control)
         continue;
      const Point2I position = control->getPosition();
      // Each control snaps for itself, so spacing can change: with a grid of 8, controls at x 10
      // and 13 nudged by 1 both land on 16. Locked controls move too, unlike with the mouse.
      control->resize(Point2I(nudgeAxis(position.x, delta.x, mGridSize.x), nudgeAxis(position.y, delta.y, mGridSize.y)),
                      control->getExtent());
      if (!self)
         return;
   }
   refreshSelectionSet();
   if (!callback("onPostSelectionNudged", &mSelectionSet))
      return;
   if (mSelection.size() == 1)
      callback("onSelectionMoved", mSelection[0]);
}

void GuiEditCtrl::alignSelection(S32 mode)
{
   // One control has nothing to line up with, and the spacing below divides by the number of
   // controls less one.
   if (mSelection.size() < 2)
      return;
   S32 left = S32_MAX, right = S32_MIN, top = S32_MAX, bottom = S32_MIN;
   S32 totalWidth = 0, totalHeight = 0;
   // The box around the selection is measured before anything moves, so the result does not depend
   // on the order of the controls. Positions are relative to the parent, so the modes line up
   // siblings.
   for (GuiControl* control : mSelection)
   {
      const Point2I p = control->getPosition(), e = control->getExtent();
      left = std::min(left, p.x);
      right = std::max(right, p.x + e.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y + e.y);
      totalWidth += e.x;
      totalHeight += e.y;
   }
   const S32 boxWidth = right - left, boxHeight = bottom - top;
   // Resizing may run script: the controls are watched while they move.
   std::vector<WatchedObjectPtr<GuiControl>> controls(mSelection.begin(), mSelection.end());
   const auto place = [](GuiControl* control, S32 x, S32 y) { control->resize(Point2I(x, y), control->getExtent()); };

   switch (mode)
   {
   case AlignLeft:
   case CenterHorizontal:
   case AlignRight:
   case AlignTop:
   case AlignBottom:
      for (const WatchedObjectPtr<GuiControl>& control : controls)
      {
         if (control.isNull())
            continue;
         const Point2I p = control->getPosition(), e = control->getExtent();
         switch (mode)
         {
         case AlignLeft: place(control, left, p.y); break;
         // For a box from 10 with width 100, a control 30 wide goes to 10 + 35 = 45.
         case CenterHorizontal: place(control, left + ((boxWidth - e.x) >> 1), p.y); break;
         case AlignRight: place(control, right - e.x, p.y); break;
         case AlignTop: place(control, p.x, top); break;
         default: place(control, p.x, bottom - e.y); break;
         }
      }
      break;
   case SpaceVertical:
   case SpaceHorizontal:
   {
      const bool vertical = mode == SpaceVertical;
      std::vector<GuiControl*> ordered(mSelection.begin(), mSelection.end());
      // Sorted by place so that the controls keep their order on the screen; those at the same
      // coordinate keep their selection order.
      std::stable_sort(ordered.begin(), ordered.end(), [vertical](GuiControl* a, GuiControl* b) {
         return vertical ? a->getPosition().y < b->getPosition().y : a->getPosition().x < b->getPosition().x;
      });
      const S32 gaps = S32(ordered.size()) - 1;
      // Three controls 20 high with tops at 0, 30 and 100 give a box of 120, a total of 60 and a
      // gap of 30, so the tops become 0, 50 and 100. The gap is negative when they overlap, and
      // the remainder of the division is dropped.
      const S32 gap = vertical ? (boxHeight - totalHeight) / gaps : (boxWidth - totalWidth) / gaps;
      std::vector<WatchedObjectPtr<GuiControl>> watched(ordered.begin(), ordered.end());
      S32 at = vertical ? top : left;
      for (const WatchedObjectPtr<GuiControl>& control : watched)
      {
         // A deleted control takes up no room: the next one gets its place.
         if (control.isNull())
            continue;
         const Point2I p = control->getPosition(), e = control->getExtent();
         if (vertical)
         {
            place(control, p.x, at);
            at += e.y + gap;
         }
         else
         {
            place(control, at, p.y);
            at += e.x + gap;
         }
      }
      break;
   }
   // The mode is a number from script; an unknown one moves nothing.
   default:
      break;
   }
}

void GuiEditCtrl::bringToFront()
{
   if (mSelection.size() != 1 || !mAddSet)
      return;
   // Without a second argument the control goes to the end of the child list, where it is drawn
   // last.
   mAddSet->reorderObject(mSelection[0]);
}

void GuiEditCtrl::pushToBack()
{
   // first() needs at least one child, hence the test for an empty add set.
   if (mSelection.size() != 1 || !mAddSet || mAddSet->empty())
      return;
   mAddSet->reorderObject(mSelection[0], mAddSet->first());
}

void GuiEditCtrl::saveSelection(const char* fileName)
{
   if (mSelection.empty())
      return;
   // Like every save, into the per-user folder.
   const char* path = Con::expandFilenameForWriting(fileName);
   WholeFileWriter stream;
   if (!path || !ResourceManager::openFileForSave(stream, path))
   {
      Con::error("GuiEditCtrl::saveSelection - cannot save the selection to '%s'.", fileName ? fileName : "");
      return;
   }
   // A set and not a group, so the controls stay children of their parents while they are listed
   // in it.
   SimSet* clipboard = new SimSet;
   if (!clipboard->registerObject())
   {
      delete clipboard;
      return;
   }
   Sim::getRootGroup()->addObject(clipboard);
   // loadSelection looks for the saved set under this very name, so the two must change together.
   clipboard->assignName("guiClipboard");
   for (GuiControl* control : mSelection)
      clipboard->addObject(control);
   clipboard->write(stream, 0);
   // Removed at once, so that a later loadSelection cannot find this set in place of the one from
   // its file.
   clipboard->deleteObject();
   stream.commit();
}

void GuiEditCtrl::loadSelection(const char* fileName)
{
   if (!mAddSet)
      mAddSet = mRootControl;
   // Without a place for them, what the file makes would be left lying in the root group.
   if (!mAddSet)
      return;
   // The selection saved by this player, else a file of that name the game brought along. The
   // file is script: it, or an "onAdd" of what it makes, may delete the editor.
   const CheckedObjectPtr self(this);
   Con::executeFunctionArgs(2, "exec", Con::expandFilenameForReading(fileName));
   SimSet* found = nullptr;
   // If running the file left no such set, the method ends with the selection unchanged.
   if (!Sim::findObject("guiClipboard", found))
      return;
   WatchedObjectPtr<SimSet> clipboard(found);
   if (self)
      adoptClipboard(*found);
   // The set goes whatever happened to the editor: it was only the file's way to name its controls.
   if (!clipboard.isNull())
      clipboard->deleteObject();
}

void GuiEditCtrl::adoptClipboard(SimSet& clipboard)
{
   // An empty set returns before "onClearSelected" and so leaves the selection alone.
   if (clipboard.empty() || !callback("onClearSelected"))
      return;
   emptySelection();
   // Collected first, since adding a control to the add set can run script that changes the
   // clipboard while it is walked. Members that are not controls are left out.
   std::vector<WatchedObjectPtr<GuiControl>> members;
   for (SimObject* object : clipboard)
      if (GuiControl* control = dynamic_cast<GuiControl*>(object))
         members.emplace_back(control);
   const CheckedObjectPtr self(this);
   for (const WatchedObjectPtr<GuiControl>& control : members)
   {
      // Script run for an earlier control may have deleted this one or the add set.
      if (control.isNull() || !mAddSet)
         continue;
      // Adding wakes the control under an awake add set, and its "onWake" may delete it or the
      // editor.
      mAddSet->addObject(control);
      if (!self)
         return;
      if (control.isNull())
         continue;
      appendSelection(control);
      if (!callback("onAddSelected", control))
         return;
   }
   // Script hears "onAddSelected" for single controls and then this call once for the whole set.
   refreshSelectionSet();
   callback("onAddNewCtrlSet", &mSelectionSet);
}

// ---- the cursor ----------------------------------------------------------------------------------

bool GuiEditCtrl::findCursors()
{
   // Holds references to the cursor members, so the loop below writes straight into them.
   struct Lookup
   {
      const char* name;
      GuiCursor*& cursor;
   };
   Lookup lookups[] = {
      {"MoveCursor", mMoveCursor},         {"UpDownCursor", mUpDownCursor}, {"LeftRightCursor", mLeftRightCursor},
      {"DefaultCursor", mDefaultCursor},   {"NESWCursor", mNESWCursor},     {"NWSECursor", mNWSECursor},
   };
   bool all = true;
   for (Lookup& lookup : lookups)
   {
      // Looked up each time: a cursor object a script deleted or replaced is never used stale.
      GuiCursor* cursor = nullptr;
      // There is no early exit: after a miss the remaining cursors are still looked up, and the
      // missing one is set to null.
      Sim::findObject(lookup.name, cursor);
      lookup.cursor = cursor;
      all = all && cursor;
   }
   return all;
}

void GuiEditCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   Parent::getCursor(cursor, showCursor, event);
   showCursor = true;
   // No cursor of the editor's is used until all six exist.
   if (mSelection.empty() || !findCursors())
      return;
   if (mSelection.size() == 1)
   {
      U32 edges = handleAt(globalToLocalCoord(event.mousePoint), editorBounds(mSelection[0]));
      // During a resize the mouse may run ahead of the handle, for example at the minimum extent;
      // the edges from the press keep the cursor steady.
      if (mDragMode == DragResize)
         edges = mResizeEdges;
      // Corners are compared as whole values before the single bits are tested, since a corner
      // also contains a side's bit. Without any edge the parent's cursor stays.
      if (edges == (EdgeLeft | EdgeTop) || edges == (EdgeRight | EdgeBottom))
         cursor = mNWSECursor;
      else if (edges == (EdgeRight | EdgeTop) || edges == (EdgeLeft | EdgeBottom))
         cursor = mNESWCursor;
      else if (edges & (EdgeLeft | EdgeRight))
         cursor = mLeftRightCursor;
      else if (edges & (EdgeTop | EdgeBottom))
         cursor = mUpDownCursor;
   }
   if (mDragMode == DragMove && !cursor)
      cursor = mMoveCursor;
}

// ---- drawing -------------------------------------------------------------------------------------

void GuiEditCtrl::drawGuides(const RectI& box)
{
   // Extends the box's sides as lines: strong ones from the canvas's left and top to the box,
   // fainter ones on to the editor's right and bottom. A line without room, as for a box beyond
   // that edge, is left out.
   const S32 x = box.point.x, y = box.point.y;
   const S32 r = x + box.extent.x - 1, b = y + box.extent.y - 1;
   const Point2I far = localToGlobalCoord(Point2I(0, 0)) + mExtent;
   const S32 ex = far.x, ey = far.y;

   if (x > 0)
   {
      dglDrawLine(0, y, x, y, kNearGuideColor);
      if (y > 0)
         dglDrawLine(x, 0, x, y, kNearGuideColor);
      if (b > 0)
         dglDrawLine(0, b, x, b, kNearGuideColor);
   }
   if (r > 0 && y > 0)
      dglDrawLine(r, 0, r, y, kNearGuideColor);

   if (x < ex && b < ey)
      dglDrawLine(x, b, x, ey, kFarGuideColor);
   if (r < ex)
   {
      if (b < ey)
      {
         dglDrawLine(r, b, r, ey, kFarGuideColor);
         dglDrawLine(r, b, ex, b, kFarGuideColor);
      }
      if (y < ey)
         dglDrawLine(r, y, ex, y, kFarGuideColor);
   }
}

void GuiEditCtrl::drawHandles(const RectI& box, const ColorI& fill, const ColorI& outline)
{
   // Guides go first, so that the handles cover them.
   drawGuides(box);
   const S32 x = box.point.x, y = box.point.y;
   const S32 r = x + box.extent.x - 1, b = y + box.extent.y - 1;
   const S32 cx = (x + r) >> 1, cy = (y + b) >> 1;
   // The same eight centres as in handleAt; changing one without the other would part what is
   // drawn from what can be grabbed.
   const Point2I handles[] = {{x - 4, y - 4}, {x - 4, cy}, {x - 4, b + 4}, {r + 4, y - 4},
                              {r + 4, cy},    {r + 4, b + 4}, {cx, y - 4},  {cx, b + 4}};
   for (const Point2I& h : handles)
   {
      dglFillRect(RectI(h.x - 3, h.y - 3, 6, 6), fill);
      dglDrawRect(RectI(h.x - 4, h.y - 4, 8, 8), outline);
   }
}

void GuiEditCtrl::drawGrid()
{
   // Both steps must be above zero, or the loops below would not advance; onRender tests this.
   // Doubling at most twice turns 2 into 8 and 5 into 10, while 1 ends at 4.
   S32 sx = mGridSize.x, sy = mGridSize.y;
   // Fine grids are drawn coarser: dots closer than 6 pixels would cover the controls.
   for (int i = 0; i < 2 && sx < 6; ++i)
   {
      sx *= 2;
      sy *= 2;
   }
   const RectI box = canvasBounds(mAddSet);
   // Single-pixel quads join the drawing library's batch; no array of points is built.
   for (S32 j = sy; j < box.extent.y; j += sy)
      for (S32 i = sx; i < box.extent.x; i += sx)
         dglFillRect(RectI(box.point.x + i, box.point.y + j, 1, 1), kGridDotColor);
}

void GuiEditCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const bool editing = isActive();
   if (editing && mAddSet)
   {
      // Five nested rectangles, from 5 pixels outside the add set to 1 pixel outside, with alpha
      // rising from 160 to 200 toward the control.
      RectI frame = canvasBounds(mAddSet);
      frame.point -= Point2I(5, 5);
      frame.extent += Point2I(10, 10);
      for (U8 alpha = 160; alpha <= 200; alpha += 10)
      {
         ColorI color = kAddSetFrameColor;
         color.alpha = alpha;
         dglDrawRect(frame, color);
         frame.point += Point2I(1, 1);
         frame.extent -= Point2I(2, 2);
      }
   }
   if (editing && !mSelection.empty())
   {
      const bool several = mSelection.size() > 1;
      // A single control gets black handles with white outlines, several get the reverse. Grey
      // fill shows that the editor does not have the keyboard focus.
      ColorI fill = several ? kWhite : kBlack;
      const ColorI outline = several ? kBlack : kWhite;
      if (!isFirstResponder())
         fill = kGrey;
      for (U32 i = 0; i < mSelection.size(); ++i)
         drawHandles(canvasBounds(mSelection[i]), fill, outline);
   }
   if (editing && mDragMode == DragRubberBand)
   {
      RectI band = rubberBandRect();
      // The band is kept in editor coordinates; the offset turns it into canvas coordinates.
      band.point += offset;
      dglDrawRect(band, kWhite);
   }

   // Frame, handles and band are drawn before the children and so lie beneath them; the grid comes
   // after and lies on top, during a move or resize only.
   renderChildren(offset, updateRect);

   if (editing && mAddSet && mGridSize.x && mGridSize.y && (mDragMode == DragMove || mDragMode == DragResize))
      drawGrid();
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
// Callers read a null result as not found.
GuiControl* findControl(const char* text)
{
   GuiControl* control = nullptr;
   findGuiControl(text, control);
   return control;
}
} // namespace

CONSOLE_METHOD(GuiEditCtrl, setRoot, void, 3, 3, "(GuiControl root) Edits the control's tree.")
{
   object->setRoot(findControl(argv[2]));
}

CONSOLE_METHOD(GuiEditCtrl, addNewCtrl, void, 3, 3, "(GuiControl ctrl) Adds the control to the add set and selects it.")
{
   object->insertNewControl(findControl(argv[2]));
}

CONSOLE_METHOD(GuiEditCtrl, addSelection, void, 3, 3, "(int ctrlID) Adds the control to the selection.")
{
   GuiControl* control = nullptr;
   // Takes a numeric id only; text that is not a number converts to 0.
   if (Sim::findObject(SimObjectId(std::strtoul(argv[2], nullptr, 10)), control))
      object->addSelection(control);
}

CONSOLE_METHOD(GuiEditCtrl, removeSelection, void, 3, 3, "(int ctrlID) Takes the control out of the selection.")
{
   GuiControl* control = nullptr;
   if (Sim::findObject(SimObjectId(std::strtoul(argv[2], nullptr, 10)), control))
      object->removeSelection(control);
}

CONSOLE_METHOD(GuiEditCtrl, clearSelection, void, 2, 2, "() Empties the selection.")
{
   object->clearSelection();
}

CONSOLE_METHOD(GuiEditCtrl, select, void, 3, 3, "(GuiControl ctrl) Selects the control alone.")
{
   if (GuiControl* control = findControl(argv[2]))
      object->selectControl(control);
}

CONSOLE_METHOD(GuiEditCtrl, setCurrentAddSet, void, 3, 3, "(GuiControl ctrl) The control receives new controls.")
{
   GuiControl* control = findControl(argv[2]);
   if (!control)
   {
      Con::print("%s(): Invalid control: %s", argv[0], argv[2]);
      return;
   }
   object->setCurrentAddSet(control);
}

CONSOLE_METHOD(GuiEditCtrl, getCurrentAddSet, S32, 2, 2, "() The control that receives new controls.")
{
   GuiControl* addSet = object->getCurrentAddSet();
   // Script gets 0 when there is no add set.
   return addSet ? S32(addSet->getId()) : 0;
}

CONSOLE_METHOD(GuiEditCtrl, toggle, void, 2, 2, "() Switches editing on or off.")
{
   object->setEditing(!object->isEditing());
}

CONSOLE_METHOD(GuiEditCtrl, justify, void, 3, 3, "(int mode) Aligns or spaces the selection.")
{
   // The number is passed on as the alignment mode; text that is not a number counts as 0.
   object->alignSelection(std::atoi(argv[2]));
}

CONSOLE_METHOD(GuiEditCtrl, bringToFront, void, 2, 2, "() Draws the selected control last.")
{
   object->bringToFront();
}

CONSOLE_METHOD(GuiEditCtrl, pushToBack, void, 2, 2, "() Draws the selected control first.")
{
   object->pushToBack();
}

CONSOLE_METHOD(GuiEditCtrl, deleteSelection, void, 2, 2, "() Moves the selection into the trash.")
{
   object->trashSelection();
}

CONSOLE_METHOD(GuiEditCtrl, moveSelection, void, 4, 4, "(int dx, int dy) Nudges the selection.")
{
   object->nudgeSelection(Point2I(std::atoi(argv[2]), std::atoi(argv[3])));
}

CONSOLE_METHOD(GuiEditCtrl, saveSelection, void, 3, 3, "(string fileName) Writes the selection as a script.")
{
   object->saveSelection(argv[2]);
}

CONSOLE_METHOD(GuiEditCtrl, loadSelection, void, 3, 3, "(string fileName) Adds the controls a saved selection holds.")
{
   object->loadSelection(argv[2]);
}

CONSOLE_METHOD(GuiEditCtrl, selectAll, void, 2, 2, "() Selects every child of the add set.")
{
   object->selectAll();
}

CONSOLE_METHOD(GuiEditCtrl, getSelected, S32, 2, 2, "() The set of selected controls.")
{
   // The set is refreshed by this call and keeps its id; later changes of the selection show up
   // only after another refresh.
   return S32(object->getSelectionSet()->getId());
}

CONSOLE_METHOD(GuiEditCtrl, getTrash, S32, 2, 2, "() The group of deleted controls.")
{
   return S32(object->getTrash()->getId());
}

CONSOLE_METHOD(GuiEditCtrl, getUndoManager, S32, 2, 2, "() The editor's undo manager.")
{
   return S32(object->getUndoManager()->getId());
}

CONSOLE_METHOD(GuiEditCtrl, setSnapToGrid, void, 3, 3, "(int gridsize) The snap step; 0 switches snapping off.")
{
   // Negative numbers and text that is not a number also switch snapping off, because setGridSize
   // turns a step below 1 into 0.
   object->setGridSize(std::atoi(argv[2]));
}

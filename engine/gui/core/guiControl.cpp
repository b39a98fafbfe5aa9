/*
 * Gives every control its base behaviour: joining the tree, waking and sleeping, resizing,
 * drawing, hit testing, focus and default input, where an unhandled event climbs to the parent.
 * Children wake and sleep before their parent, and a control sleeps while still in the tree,
 * because it reaches the mouse lock, the update region and the accelerators by walking up to the
 * root canvas. Focus is kept as first-responder pointers in the ancestors. Script callbacks may
 * delete the control being served, so methods hold checked pointers and stop once it is gone;
 * several return false to tell the caller so.
 */
#include "gui/core/guiControl.h"

#include "script/codeBlock.h"
#include "console/console.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiEditorHooks.h"
#include "gui/core/guiHost.h"
#include "gui/core/guiPainters.h"
#include "i18n/lang.h"
#include "math/mathTypes.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiControl);

// -1 means that no cursor shape is pushed; getCursor pops the host's cursor on any other value and
// puts -1 back.
S32 GuiControl::smCursorShapePushed = -1;
// Scratch state of the tab searches, shared by all controls. The outermost call of a search must
// pass firstCall as true, or it starts from what the last search left behind.
GuiControl* GuiControl::smPrevResponder = nullptr;
GuiControl* GuiControl::smCurResponder = nullptr;

namespace
{
const FieldEnumTable::Entry gHorizSizingEntries[] = {
   {GuiControl::horizResizeRight, "right"},       {GuiControl::horizResizeWidth, "width"},
   {GuiControl::horizResizeLeft, "left"},         {GuiControl::horizResizeCenter, "center"},
   {GuiControl::horizResizeRelative, "relative"},
};
// The count must match the entries above; a new sizing rule needs a row, a new count and a case in
// applySizingRule.
const FieldEnumTable gHorizSizingTable = {5, gHorizSizingEntries};

const FieldEnumTable::Entry gVertSizingEntries[] = {
   {GuiControl::vertResizeBottom, "bottom"},     {GuiControl::vertResizeHeight, "height"},
   {GuiControl::vertResizeTop, "top"},           {GuiControl::vertResizeCenter, "center"},
   {GuiControl::vertResizeRelative, "relative"},
};
const FieldEnumTable gVertSizingTable = {5, gVertSizingEntries};

/// One axis of the sizing rules: position and size inside a parent whose size went from oldSize to
/// newSize.
void applySizingRule(S32 rule, S32 oldSize, S32 newSize, S32& position, S32& size)
{
   const S32 delta = newSize - oldSize;
   switch (rule)
   {
   // The size takes the whole change and both margins stay: in a parent going from 640 to 800, a
   // width of 100 becomes 260.
   case 1:
      size += delta;
      break;
   // The control moves with the far edge and keeps its size: in a parent going from 640 to 800,
   // position 500 becomes 660.
   case 2:
      position += delta;
      break;
   // The old position plays no part. Size 100 in a parent of 800 lands at 350; size 200 in a
   // parent of 101 gives -99 >> 1, which is -50, where a division would give -49.
   case 3:
      // An arithmetic shift, so a control wider than a shrinking parent rounds down.
      position = (newSize - size) >> 1;
      break;
   case 4:
      // A parent that had no size gives no proportion and would divide by zero, so the control
      // stays as it is.
      if (oldSize != 0)
      {
         // Both edges are scaled and the size is their difference, so neighbours that touch go on
         // touching. With a parent going from 100 to 150, position 25 and size 25 become 37 and
         // 38, ending at 75, just where a neighbour at 50 now starts. The 64-bit product keeps
         // large values from overflowing.
         const S32 newPosition = S32(S64(newSize) * position / oldSize);
         size = S32(S64(newSize) * (position + size) / oldSize) - newPosition;
         position = newPosition;
      }
      break;
   default:
      break;
   }
}

// Moving by Tab asks for active controls too; the search for a first responder on waking passes
// needActive as false and accepts inactive ones.
bool isTabable(GuiControl* control, bool needActive)
{
   GuiControlProfile* profile = control->getControlProfile();
   return profile && profile->mTabable && control->isAwake() && control->isVisible() &&
          (!needActive || control->isActive());
}
} // namespace

GuiControl::GuiControl() : SimGroup(3)
{
   setCanSaveDynamicFields(false);
   mScriptFile = CodeBlock::getCurrentFileName();
   mLangTableName = StringTable->insert("");
   mConsoleVariable = StringTable->insert("");
   mAltConsoleCommand = StringTable->insert("");
   mAcceleratorKey = StringTable->insert("");
}

GuiControl::~GuiControl()
{
   // Give back the references the profile fields hold, so no profile keeps a pointer to this one.
   if (mProfile)
      mProfile->detach(&mProfile);
   if (mTooltipProfile)
      mTooltipProfile->detach(&mTooltipProfile);
   // The tab searches keep these pointers between calls, so a control that goes must not be left
   // in them.
   if (smPrevResponder == this)
      smPrevResponder = nullptr;
   if (smCurResponder == this)
      smCurResponder = nullptr;
}

void GuiControl::registerPersistentFields()
{
   Parent::registerPersistentFields();

   beginFieldGroup("Gui Editing");
   addField("isContainer", TypeBool, Offset(mIsContainer, GuiControl));
   endFieldGroup("Gui Editing");

   beginFieldGroup("GuiControl");
   addField("Profile", TypeGuiProfile, Offset(mProfile, GuiControl));
   addField("HorizSizing", TypeEnum, Offset(mHorizSizing, GuiControl), 1, &gHorizSizingTable);
   addField("VertSizing", TypeEnum, Offset(mVertSizing, GuiControl), 1, &gVertSizingTable);
   addField("Position", TypePoint2I, Offset(mPosition, GuiControl));
   addField("Extent", TypePoint2I, Offset(mExtent, GuiControl));
   addField("MinExtent", TypePoint2I, Offset(mMinExtent, GuiControl));
   addField("canSave", TypeBool, Offset(mCanSave, GuiControl));
   addField("Visible", TypeBool, Offset(mVisible, GuiControl));
   addDeprecatedField("Modal");
   addDeprecatedField("SetFirstResponder");
   addField("Variable", TypeString, Offset(mConsoleVariable, GuiControl));
   // Command and tooltip are written through a setter instead of straight into the field, unlike
   // the other text fields here.
   addProtectedField("Command", TypeString, Offset(mConsoleCommand, GuiControl),
                     &setOwnedTextField<GuiControl, &GuiControl::mConsoleCommand>);
   addField("AltCommand", TypeString, Offset(mAltConsoleCommand, GuiControl));
   addField("Accelerator", TypeString, Offset(mAcceleratorKey, GuiControl));
   endFieldGroup("GuiControl");

   beginFieldGroup("ToolTip");
   addField("tooltipprofile", TypeGuiProfile, Offset(mTooltipProfile, GuiControl));
   addProtectedField("tooltip", TypeString, Offset(mTooltip, GuiControl),
                     &setOwnedTextField<GuiControl, &GuiControl::mTooltip>);
   addField("hovertime", TypeS32, Offset(mTipHoverTime, GuiControl));
   endFieldGroup("ToolTip");

   beginFieldGroup("Localization");
   addField("langTableMod", TypeString, Offset(mLangTableName, GuiControl));
   endFieldGroup("Localization");
}

// Runs a script method of this control if there is one. The result says whether the control still
// exists, not what the script returned; without such a method it is true.
bool GuiControl::callbackIfDefined(const char* callback)
{
   if (!isMethod(callback))
      return true;
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 1, callback);
   return self.isAlive();
}

// ---- registration and the tree ------------------------------------------------------------------

bool GuiControl::onAdd()
{
   if (!Parent::onAdd())
      return false;

   // Only a plain control is a container for the editor; subclasses say so themselves.
   if (std::strcmp(getClassName(), "GuiControl") == 0)
      mIsContainer = true;

   // Runs once the creating script's field values are in: an extent of 5 by 5 with a minimum of 8
   // by 2 becomes 8 by 5.
   mExtent.x = std::max(mExtent.x, mMinExtent.x);
   mExtent.y = std::max(mExtent.y, mMinExtent.y);

   // A control created inside another control's block moves into that parent when it adds it;
   // waking there, or its own "onAdd", may run a script that deletes it: then it failed to add.
   const CheckedObjectPtr self(this);
   // The group is only a first home. It is not a control, so until a parent takes the control in,
   // walks up the tree end at the control itself.
   if (SimGroup* guiGroup = Sim::getGuiGroup())
      guiGroup->addObject(this);
   if (!self)
      return false;
   return callbackIfDefined("onAdd");
}

// Fields are written straight into memory, so the range is restored afterwards. All three points
// are clamped whichever field changed.
void GuiControl::onStaticModified(const char* fieldName, const char* value)
{
   Parent::onStaticModified(fieldName, value);
   mPosition = clampGuiPoint(mPosition);
   mExtent = clampGuiPoint(mExtent);
   mMinExtent = clampGuiPoint(mMinExtent);
}

void GuiControl::onRemove()
{
   // The callback comes first, while the ancestors still name this control and a script can ask
   // about its place in the tree.
   callbackIfDefined("onRemove");
   // Ancestors that name this control or one inside it forget it now: the controls inside are
   // unregistered after they have left the tree, so they could not do it themselves.
   for (GuiControl* walk = getParent(); walk; walk = walk->getParent())
      if (walk->mFirstResponder && walk->mFirstResponder->isChildOfControl(this))
         walk->mFirstResponder = nullptr;
   Parent::onRemove();
   if (GuiControl* parent = getParent())
      parent->onChildRemoved(this);
}

// All or nothing: on true the owner and every control are alive and registered; on false none of
// the controls passed in may be used again.
bool registerControlsOrDelete(SimObject* owner, std::initializer_list<GuiControl*> controls)
{
   const CheckedObjectPtr ownerAlive(owner);
   std::vector<CheckedObjectPtr> registered;
   registered.reserve(controls.size());
   bool allAdded = true;
   // After the first failure the loop goes on only to free the remaining controls.
   for (GuiControl* control : controls)
   {
      if (!allAdded)
         delete control; // never registered, so nobody else knows it
      else if (Sim::registerOrDelete(control))
         registered.emplace_back(control);
      else
         allAdded = false;
   }
   // A later control's "onAdd" may have deleted the owner or a control registered earlier, so
   // success is judged again at the end.
   allAdded = allAdded && ownerAlive.isAlive();
   for (const CheckedObjectPtr& held : registered)
      allAdded = allAdded && held.isAlive();
   if (allAdded)
      return true;
   // Each deletion may run a script that deletes others: look each one up again.
   for (const CheckedObjectPtr& held : registered)
      if (SimObject* control = held.get())
         control->deleteObject();
   return false;
}

// Null when the group holding this one is not a control, which is what ends the upward walks in
// these methods.
GuiControl* GuiControl::getParent()
{
   return dynamic_cast<GuiControl*>(getGroup());
}

// Objects that are not controls are ignored. So is a control that is already a child, which would
// otherwise be announced to onChildAdded twice.
void GuiControl::addObject(SimObject* object)
{
   GuiControl* control = dynamic_cast<GuiControl*>(object);
   if (!control || control->getGroup() == this)
      return;
   Parent::addObject(control);
   // The group refuses some additions (a control's own parent); only a real child is woken.
   if (control->getGroup() != this)
      return;
   // Under a sleeping parent the child stays asleep; the parent's own awaken reaches it later.
   if (mAwake)
   {
      // A child whose wake fails deletes itself, and its "onWake" may delete it or this control:
      // the notification must not name a dead control.
      const CheckedObjectPtr watched(control);
      const CheckedObjectPtr self(this);
      control->awaken();
      if (!watched || !self)
         return;
   }
   onChildAdded(control);
}

void GuiControl::removeObject(SimObject* object)
{
   GuiControl* control = dynamic_cast<GuiControl*>(object);
   if (mAwake && control && control->getGroup() == this)
   {
      // Its "onSleep" may delete it (it then left on its own) or this control.
      const CheckedObjectPtr watched(control);
      const CheckedObjectPtr self(this);
      // Sleeping comes before leaving: onSleep needs the path to the canvas to give back the mouse
      // lock, and the ancestors to clear their first responder.
      control->sleep();
      if (!watched || !self)
         return;
   }
   Parent::removeObject(object);
}

// A control counts as its own child here. onRemove relies on that to clear ancestors that name the
// removed control itself.
bool GuiControl::isChildOfControl(GuiControl* control)
{
   for (GuiControl* walk = this; walk; walk = walk->getParent())
      if (walk == control)
         return true;
   return false;
}

// Null for a tree whose top is not a canvas, such as a dialog that is not open; callers must test
// for it.
GuiCanvas* GuiControl::getRootCanvas()
{
   GuiControl* root = this;
   while (GuiControl* parent = root->getParent())
      root = parent;
   return dynamic_cast<GuiCanvas*>(root);
}

// Adds every position up to the root: local (3, 2) in a control at (10, 5) inside one at (100, 50)
// becomes (113, 57). globalToLocalCoord undoes this.
Point2I GuiControl::localToGlobalCoord(const Point2I& src)
{
   Point2I result = src;
   for (GuiControl* walk = this; walk; walk = walk->getParent())
      result += walk->mPosition;
   return result;
}

Point2I GuiControl::globalToLocalCoord(const Point2I& src)
{
   Point2I result = src;
   for (GuiControl* walk = this; walk; walk = walk->getParent())
      result -= walk->mPosition;
   return result;
}

// Looks at the rectangle alone, with the right and bottom edges left out; visibility and controls
// lying on top are not considered.
bool GuiControl::cursorInControl()
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return false;
   const Point2I origin = localToGlobalCoord(Point2I(0, 0));
   const Point2I cursor = canvas->getCursorPos();
   return cursor.x >= origin.x && cursor.x < origin.x + mExtent.x && cursor.y >= origin.y &&
          cursor.y < origin.y + mExtent.y;
}

void GuiControl::write(Stream& stream, U32 depth, U32 flags)
{
   // One ancestor that may not be saved keeps its whole subtree out of the stream, whatever the
   // controls below say.
   for (GuiControl* walk = this; walk; walk = walk->getParent())
      if (!walk->mCanSave)
         return;
   Parent::write(stream, depth, flags);
}

// ---- waking and sleeping -------------------------------------------------------------------------

void GuiControl::awaken()
{
   if (mAwake)
      return;
   // Children are woken first. A child's failed wake deletes it, and any "onWake" may delete other
   // children or this control: walk checked copies of the list and stop when this control is gone.
   const CheckedObjectPtr self(this);
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(held.get());
      // A sibling's "onWake" may have moved this child to another parent or woken it already; both
      // cases are skipped.
      if (child && child->getGroup() == this && !child->isAwake())
         child->awaken();
      if (!self)
         return;
   }
   // A script run by a child may have woken this control in the meantime, and onWake would then
   // report failure and get it deleted.
   if (mAwake)
      return;
   // False also comes back when "onWake" deleted the control, so it must still be alive before it
   // is named in the error and deleted.
   if (!onWake() && self)
   {
      Con::error("GuiControl::awaken: failed onWake for obj: %s", getName() ? getName() : "");
      deleteObject();
   }
}

void GuiControl::sleep()
{
   if (!mAwake)
      return;
   // Any "onSleep" may delete other children or this control, as in awaken.
   const CheckedObjectPtr self(this);
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(held.get());
      if (child && child->isAwake())
         child->sleep();
      if (!self)
         return;
   }
   // Runs last, so the children have slept while this control was still awake with its profile
   // acquired.
   onSleep();
}

// Finds a profile, marks the control awake, acquires the profile and raises "onWake". False means
// already awake or deleted by the callback; awaken deletes a control that is still alive after a
// false.
bool GuiControl::onWake()
{
   if (mAwake)
      return false;

   // Dropped at each wake so that getLangTable looks the table up again, in case the variable
   // names another by now.
   mLangTable = nullptr;

   if (!mProfile)
   {
      // The profile named after the class: "GuiButtonCtrl" looks for "GuiButtonProfile".
      const char* className = getClassName();
      const char* cut = std::strstr(className, "Ctrl");
      const size_t length = cut ? size_t(cut - className) : std::strlen(className);
      GuiControlProfile* profile = nullptr;
      if (length > 0)
      {
         char name[256];
         // At most 240 characters of the class name and the 7 of "Profile" fit the 256 bytes with
         // their terminator.
         std::snprintf(name, sizeof(name), "%.*sProfile", int(std::min<size_t>(length, 240)), className);
         Sim::findObject(name, profile);
      }
      if (!profile)
         Sim::findObject("GuiDefaultProfile", profile);
      if (!profile)
      {
         // Without a profile the control cannot draw; it still wakes so the tree stays whole.
         char name[256];
         std::snprintf(name, sizeof(name), "%.*sProfile", int(std::min<size_t>(length, 240)), className);
         Con::error("GuiControl::onWake: no profile \"%s\" nor GuiDefaultProfile for %s", name,
                    getName() ? getName() : getIdString());
      }
      // The control keeps the profile it found, so it must hear when that profile goes.
      mProfile = profile;
      // Attached separately from the acquire below: the attachment lasts until the destructor
      // detaches the field, while the acquire ends with onSleep.
      if (mProfile)
         mProfile->attach(&mProfile);
   }

   // Must come before the search for a first responder, as isTabable turns down a control that is
   // not awake, this one included.
   mAwake = true;

   GuiControl* parent = getParent();
   // A direct child of the canvas keeps the layer it was given; anything deeper takes its
   // parent's.
   if (parent && static_cast<void*>(parent) != static_cast<void*>(getRootCanvas()))
      mLayer = parent->mLayer;

   if (!mFirstResponder)
      mFirstResponder = findFirstTabable();

   if (mProfile)
      mProfile->acquire(&mProfile);

   // A control deleted by its own "onWake" fails to wake; its subclass stops there.
   return callbackIfDefined("onWake");
}

void GuiControl::onSleep()
{
   if (!mAwake)
      return;
   // Pairs with the acquire in onWake; the test on mAwake above keeps a second call from releasing
   // twice.
   if (mProfile)
      mProfile->release(&mProfile);
   clearFirstResponderChain();
   if (isMouseLocked())
      mouseUnlock();
   // The flag is cleared only if the control outlived its callback, and the script still sees it
   // as awake.
   if (callbackIfDefined("onSleep"))
      mAwake = false;
}

void GuiControl::inspectPreApply()
{
   GuiEditorHooks& editor = GuiEditorHooks::get();
   if (editor.isActive())
   {
      // The editor's "onControlInspectPreApply" may delete the control about to be written.
      const CheckedObjectPtr self(this);
      editor.onControlInspectPreApply(this);
      if (!self)
         return;
   }
   // Puts this control alone through onSleep, children left as they are, so the editor changes
   // fields while the profile is released. The canvas is exempt.
   if (mAwake && static_cast<void*>(this) != static_cast<void*>(getRootCanvas()))
   {
      // "onSleep" may delete the control.
      const CheckedObjectPtr self(this);
      onSleep();
      // Set back to true only as a mark: inspectPostApply reads it to know that the control must
      // be woken again.
      if (self)
         mAwake = true;
   }
}

void GuiControl::inspectPostApply()
{
   if (mAwake && static_cast<void*>(this) != static_cast<void*>(getRootCanvas()))
   {
      // onWake refuses a control that is marked awake, so the mark left by inspectPreApply is
      // removed first.
      mAwake = false;
      // "onWake" may delete the control.
      const CheckedObjectPtr self(this);
      onWake();
      if (!self)
         return;
   }
   GuiEditorHooks& editor = GuiEditorHooks::get();
   if (editor.isActive())
      editor.onControlInspectPostApply(this);
}

void GuiControl::changeProfile(GuiControlProfile* profile)
{
   if (profile == mProfile)
      return;
   // The references the field holds (the awake one included) move to the new profile.
   setHeldProfile(&mProfile, profile);
}

// ---- sizing ---------------------------------------------------------------------------------------

void GuiControl::resize(const Point2I& requestedPosition, const Point2I& requestedExtent)
{
   // Sizing rules add the parent's change to a child again and again: the range is kept here too.
   const Point2I newPosition = clampGuiPoint(requestedPosition);
   const Point2I newExtent = clampGuiPoint(requestedExtent);
   // The minimum wins over the request: asking for 20 by 20 with a minimum of 32 by 8 gives 32 by
   // 20.
   Point2I actualExtent(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y));
   // A pure move ends here: the children keep their places inside this control, and neither they
   // nor the parent are told.
   if (actualExtent == mExtent)
   {
      mPosition = newPosition;
      return;
   }

   // Marks the rectangle about to be left; the call at the end marks the new one. Without both, a
   // shrinking control would leave its old edge out of the update region.
   setDirty();
   const Point2I oldExtent = mExtent;
   // Controls that raise a callback when resized ("onResize", "onExtentChange") may have it delete
   // any control, this one included: walk checked copies and stop once this control is gone.
   const CheckedObjectPtr self(this);
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      // Children get both sizes as arguments because mExtent still holds the old one until the
      // loop is over.
      if (GuiControl* child = dynamic_cast<GuiControl*>(held.get()))
         child->parentResized(oldExtent, actualExtent);
      if (!self)
         return;
   }
   mPosition = newPosition;
   mExtent = actualExtent;
   if (GuiControl* parent = getParent())
   {
      parent->childResized(this);
      if (!self)
         return;
   }
   setDirty();
}

void GuiControl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   // The rules work on copies: resize must find the old extent still in place, or it would take
   // the change for a pure move and skip the children.
   Point2I position = mPosition;
   Point2I extent = mExtent;
   applySizingRule(mHorizSizing, oldParentExtent.x, newParentExtent.x, position.x, extent.x);
   applySizingRule(mVertSizing, oldParentExtent.y, newParentExtent.y, position.y, extent.y);
   resize(position, extent);
}

void GuiControl::setSizing(S32 horz, S32 vert)
{
   // Only stores the rules. Nothing moves until the parent next changes size.
   mHorizSizing = horz;
   mVertSizing = vert;
}

void GuiControl::getScrollLineSizes(U32* rowHeight, U32* columnWidth)
{
   *rowHeight = 30;
   *columnWidth = 30;
}

void GuiControl::setVisible(bool visible)
{
   mVisible = visible;
   setDirty();
   // Showing and hiding alike clear ancestors whose first responder is a direct child of this
   // control.
   for (SimObject* object : *this)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         child->clearFirstResponderChain();
   // The parent is told through the same call as for a new size, so a parent that arranges its
   // children can close or open the gap.
   if (GuiControl* parent = getParent())
      parent->childResized(this);
}

void GuiControl::setActive(bool value)
{
   mActive = value;
   // An inactive control gives up the focus at once; activating it again does not bring the focus
   // back.
   if (!mActive)
      clearFirstResponderChain();
   if (mVisible && mAwake)
      setDirty();
}

// ---- drawing (the canvas's render pass builds on these) -----------------------------------------

void GuiControl::setDirty()
{
   // The update region lives in the root canvas; a tree without one has nothing to redraw.
   if (GuiCanvas* canvas = getRootCanvas())
      canvas->addDirtyRect(RectI(localToGlobalCoord(Point2I(0, 0)), mExtent));
}

void GuiControl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mExtent);
   if (mProfile)
   {
      // The order is the stacking: fill, then border, then children over both.
      if (mProfile->mOpaque)
         dglFillRect(bounds, mProfile->mFillColor);
      if (mProfile->mBorder)
         renderBorder(bounds, mProfile);
   }
   renderChildren(offset, updateRect);
}

void GuiControl::renderChildren(Point2I offset, const RectI& updateRect)
{
   // By index: a child's onRender may run script that changes the list, or deletes this control.
   const CheckedObjectPtr self(this);
   for (U32 i = 0; self && i < size(); ++i)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child || !child->mVisible)
         continue;
      const Point2I childPosition = offset + child->mPosition;
      RectI childClip(childPosition, child->mExtent);
      // The overlap becomes the child's clip and is handed on as its update rectangle, so a
      // grandchild cannot draw outside any of its ancestors. A child with no overlap is skipped
      // with its whole subtree.
      if (!intersectRects(childClip, updateRect))
         continue;
      // Set anew for each child, since the one drawn before left its own clip behind.
      dglSetClipRect(childClip);
      dglDisableCulling();
      child->onRender(childPosition, childClip);
   }
}

void GuiControl::renderJustifiedText(Point2I offset, Point2I extent, const char* text)
{
   if (!mProfile || !text)
      return;
   GFont* font = mProfile->mFont;
   if (!font)
      return;
   const Point2I start =
      justifiedTextOffset(mProfile->mAlignment, S32(font->getStrWidth(text)), S32(font->getHeight()), extent);
   guiDrawText(font, offset + start, text, mProfile->mFontColors);
}

bool GuiControl::renderTooltip(Point2I cursorPos, const char* tipText)
{
   if (!mAwake)
      return false;
   // A text passed in goes before the control's own tooltip; an empty one falls back to it.
   const char* text = tipText && tipText[0] ? tipText : mTooltip;
   if (!text || !text[0])
      return false;
   if (!getRootCanvas())
      return false;
   // The control's profile stands in for a missing tooltip profile and stays in the field, so
   // later calls find it there.
   if (!mTooltipProfile)
      setHeldProfile(&mTooltipProfile, mProfile);
   if (!mTooltipProfile)
      return false;
   // The field holds a reference of its own, so the profile's font is loaded when it has one.
   GFont* font = mTooltipProfile->mFont;
   if (!font)
      return false;

   const S32 textWidth = S32(font->getStrWidth(text));
   const S32 fontHeight = S32(font->getHeight());
   const Point2I screen = GuiHost::get().getWindowSize();
   Point2I position(cursorPos.x, cursorPos.y + 22);
   // Shifts the box left to fit. Screen width 800, cursor at 750 and text 100 wide: 863 is too
   // far, so the box starts at 687 and, 108 wide, ends at 795.
   if (screen.x < position.x + textWidth + 13)
      position.x = screen.x - textWidth - 13;
   // Too low, and the box goes above the cursor. Screen height 600, cursor at 580 and font height
   // 14: 625 is too far, so the top is 557 and the bottom 575.
   if (screen.y < cursorPos.y + 22 + fontHeight + 9)
      position.y = cursorPos.y - fontHeight - 9;
   const RectI box(position, Point2I(textWidth + 8, fontHeight + 4));

   // The tooltip is drawn in the middle of the canvas's frame, so the clip in force is put back
   // afterwards.
   const RectI savedClip = dglGetClipRect();
   dglSetClipRect(box);
   dglFillRect(box, mTooltipProfile->mFillColor);
   dglDrawRect(box, mTooltipProfile->mBorderColor);
   dglSetBitmapTint(mTooltipProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   // The letters take the control's own font colours when it has a profile, while the box and
   // border use the tooltip profile.
   guiDrawText(font, Point2I(position.x + 4, position.y + 2), text,
               mProfile ? mProfile->mFontColors : mTooltipProfile->mFontColors);
   dglSetClipRect(savedClip);
   // The canvas keeps this result as its tooltip-shown flag; the false returns above make it start
   // over.
   return true;
}

// ---- hit testing ----------------------------------------------------------------------------------

bool GuiControl::pointInControl(const Point2I& parentCoordPoint)
{
   const S32 x = parentCoordPoint.x - mPosition.x;
   const S32 y = parentCoordPoint.y - mPosition.y;
   // Left and top edges belong to the control, right and bottom do not: width 100 at x 10 covers
   // 10 to 109, so touching neighbours never both claim a point.
   return x >= 0 && x < mExtent.x && y >= 0 && y < mExtent.y;
}

GuiControl* GuiControl::findHitControl(const Point2I& point, S32 initialLayer)
{
   // Goes backwards because later children are drawn over earlier ones, so the topmost is asked
   // first.
   for (U32 i = size(); i-- > 0;)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child || !child->mVisible)
         continue;
      // A negative layer means no limit. The recursion passes -1, so the limit applies only to
      // direct children of the control first asked.
      if (initialLayer >= 0 && child->mLayer > initialLayer)
         continue;
      if (child->pointInControl(point))
      {
         GuiControl* hit = child->findHitControl(point - child->mPosition, -1);
         // The inner search returns at least the child itself, so hit is not null. A hit whose
         // profile is not modal is passed over, and the search goes on with the siblings beneath
         // it.
         if (hit->mProfile && hit->mProfile->mModal)
            return hit;
      }
   }
   // Also the answer when no child fits; the point is not tested against this control, which is
   // the caller's part.
   return this;
}

// ---- input defaults ---------------------------------------------------------------------------------

void GuiControl::onMouseMove(const GuiEvent& event)
{
   if (!mVisible || !mAwake)
      return;
   if (GuiControl* parent = getParent())
      parent->onMouseMove(event);
}

bool GuiControl::onMouseWheelUp(const GuiEvent& event)
{
   // A hidden or sleeping control reports the wheel as handled, which stops it from climbing
   // further.
   if (!mVisible || !mAwake)
      return true;
   GuiControl* parent = getParent();
   return parent ? parent->onMouseWheelUp(event) : false;
}

bool GuiControl::onMouseWheelDown(const GuiEvent& event)
{
   if (!mVisible || !mAwake)
      return true;
   GuiControl* parent = getParent();
   return parent ? parent->onMouseWheelDown(event) : false;
}

bool GuiControl::onKeyDown(const GuiEvent& event)
{
   GuiControl* parent = getParent();
   return parent ? parent->onKeyDown(event) : false;
}

bool GuiControl::onKeyUp(const GuiEvent& event)
{
   GuiControl* parent = getParent();
   return parent ? parent->onKeyUp(event) : false;
}

// Leaves cursor and showCursor as the caller set them; the canvas passes null and true and then
// falls back to its default cursor.
void GuiControl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   // A resize cursor pushed by a control comes off once the mouse is elsewhere.
   if (smCursorShapePushed != -1 && !isMouseLocked())
   {
      GuiHost::get().popCursor();
      smCursorShapePushed = -1;
   }
}

// ---- focus and the tab order --------------------------------------------------------------------

GuiControl* GuiControl::findFirstTabable()
{
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (!child)
         continue;
      if (GuiControl* tabable = child->findFirstTabable())
      {
         // Each control on the way back up records the answer, so the path from the top leads to
         // the same first responder. Children go before their parent, which is tried only when
         // none of them fits.
         mFirstResponder = tabable;
         return tabable;
      }
   }
   return isTabable(this, false) ? this : nullptr;
}

GuiControl* GuiControl::findLastTabable(bool firstCall)
{
   if (firstCall)
      smPrevResponder = nullptr;
   // Parents come before children and each match replaces the last, so the one left at the end is
   // last in tab order. Only the profile's flag is asked here, not awake or visible.
   if (mProfile && mProfile->mTabable)
      smPrevResponder = this;
   for (SimObject* object : *this)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         child->findLastTabable(false);
   mFirstResponder = smPrevResponder;
   return smPrevResponder;
}

// Walks parents before children in two phases: first it looks for the current responder, then it
// returns the first tabable control after it. With A, B and C in order and B current, the answer
// is C; with C current it is null.
GuiControl* GuiControl::findNextTabable(GuiControl* curResponder, bool firstCall)
{
   if (firstCall)
      smCurResponder = nullptr;
   if (curResponder == this)
      smCurResponder = this;
   else if (smCurResponder && isTabable(this, true))
      return this;

   GuiControl* answer = nullptr;
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (child && (answer = child->findNextTabable(curResponder, false)) != nullptr)
         break;
   }
   // Ancestors of the answer point to it, while controls searched without success lose their first
   // responder.
   mFirstResponder = answer;
   return answer;
}

GuiControl* GuiControl::findPrevTabable(GuiControl* curResponder, bool firstCall)
{
   if (firstCall)
      smPrevResponder = nullptr;
   // Tested before this control can be recorded, so the answer is the tabable control seen just
   // before. With A, B and C in order, C gives B and A gives null.
   if (curResponder == this)
      return smPrevResponder;
   if (isTabable(this, true))
      smPrevResponder = this;

   GuiControl* answer = nullptr;
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (child && (answer = child->findPrevTabable(curResponder, false)) != nullptr)
         break;
   }
   mFirstResponder = answer;
   return answer;
}

// True does not mean that the focus was taken: a control that cannot have it also returns true.
// False means only that the control was deleted on the way.
bool GuiControl::setFirstResponder()
{
   if (!mAwake || !mVisible || !mProfile || !mProfile->mCanKeyFocus)
      return true;
   GuiControl* parent = getParent();
   if (!parent)
      return true;
   const CheckedObjectPtr self(this);
   parent->setFirstResponderControl(this);
   if (!self)
      return false;
   setDirty();
   return true;
}

void GuiControl::setFirstResponderControl(GuiControl* firstResponder)
{
   // A control that may not take keys leaves the pointer as it was, yet the request still goes on
   // up to the root.
   if (firstResponder && firstResponder->mProfile && firstResponder->mProfile->mCanKeyFocus)
      mFirstResponder = firstResponder;
   if (GuiControl* parent = getParent())
      parent->setFirstResponderControl(firstResponder);
}

void GuiControl::makeFirstResponder(bool value)
{
   if (value)
      setFirstResponder();
   else
      clearFirstResponderChain();
}

void GuiControl::clearFirstResponderChain()
{
   for (GuiControl* walk = getParent(); walk; walk = walk->getParent())
   {
      // Stops at the first ancestor that names another control, so a focus that has moved
      // elsewhere above that point is kept.
      if (walk->mFirstResponder != this)
         break;
      walk->mFirstResponder = nullptr;
   }
}

void GuiControl::onLoseFirstResponder()
{
   setDirty();
}

bool GuiControl::isFirstResponder()
{
   GuiCanvas* canvas = getRootCanvas();
   // The root's pointer decides: an ancestor lower down may still name a control that no longer
   // has the keys.
   return canvas && canvas->getFirstResponder() == this;
}

// ---- accelerators, actions, messages -------------------------------------------------------------

void GuiControl::addAccelerator()
{
   if (!mAcceleratorKey || !mAcceleratorKey[0])
      return;
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return;
   U32 keyCode = 0, modifier = 0;
   // Text that names no key registers nothing. Index 0 marks the control's own accelerator.
   if (parseAcceleratorText(mAcceleratorKey, keyCode, modifier))
      canvas->addAccelerator(this, 0, keyCode, modifier);
}

void GuiControl::registerAccelerators()
{
   // The control registers before its children, so its entry stands ahead of theirs in the
   // canvas's list.
   addAccelerator();
   for (SimObject* object : *this)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         child->registerAccelerators();
}

void GuiControl::onAcceleratorDown(U32 index)
{
   onAction();
}

void GuiControl::onAction()
{
   if (!mActive)
      return;
   // A command text takes the place of the "onAction" method; the two do not both run. Either may
   // delete this control, so callers must not count on it afterwards.
   if (mConsoleCommand && mConsoleCommand[0])
      evalCommand();
   else
      Con::executeArgs(this, 1, "onAction");
}

const char* GuiControl::evalCommand()
{
   if (!mConsoleCommand || !mConsoleCommand[0])
      return "";
   // One global serves all controls and is overwritten by the next command, so a script that needs
   // the id later must copy it.
   Con::setVariable("$ThisControl", getIdString());
   // The text is parsed whole before any of it runs: the command may replace itself or delete
   // the control, and with it the text.
   return Con::evaluate(mConsoleCommand, false);
}

const char* GuiControl::evalAltCommand()
{
   if (!mAltConsoleCommand || !mAltConsoleCommand[0])
      return "";
   Con::setVariable("$ThisControl", getIdString());
   return Con::evaluate(mAltConsoleCommand, false);
}

void GuiControl::messageSiblings(S32 message)
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   // Walks a copy, as a sibling's onMessage may add or reorder children and upset iterators into
   // the live list.
   std::vector<SimObject*> siblings(parent->begin(), parent->end());
   for (SimObject* object : siblings)
   {
      GuiControl* sibling = dynamic_cast<GuiControl*>(object);
      if (sibling && sibling != this)
         sibling->onMessage(this, message);
   }
}

void GuiControl::onDialogPush()
{
   callbackIfDefined("onDialogPush");
}

void GuiControl::onDialogPop()
{
   callbackIfDefined("onDialogPop");
}

// The result tells whether the control survived the callbacks, not whether it holds the lock:
// without a canvas it is true and nothing is locked.
bool GuiControl::mouseLock()
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return true;
   const CheckedObjectPtr self(this);
   canvas->mouseLock(this);
   return self.isAlive();
}

bool GuiControl::mouseUnlock()
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return true;
   const CheckedObjectPtr self(this);
   canvas->mouseUnlock(this);
   return self.isAlive();
}

bool GuiControl::isMouseLocked()
{
   GuiCanvas* canvas = getRootCanvas();
   return canvas && canvas->getMouseLockedControl() == this;
}

// ---- the bound variable ------------------------------------------------------------------------------

void GuiControl::setVariable(const char* value)
{
   if (mConsoleVariable && mConsoleVariable[0])
      Con::setVariable(mConsoleVariable, value);
}

void GuiControl::setIntVariable(S32 value)
{
   if (mConsoleVariable && mConsoleVariable[0])
      Con::setIntVariable(mConsoleVariable, value);
}

void GuiControl::setFloatVariable(F32 value)
{
   if (mConsoleVariable && mConsoleVariable[0])
      Con::setFloatVariable(mConsoleVariable, value);
}

const char* GuiControl::getVariable()
{
   // Null means that no variable is bound, which a caller can tell apart from a bound variable
   // holding an empty text.
   if (!mConsoleVariable || !mConsoleVariable[0])
      return nullptr;
   return Con::getVariable(mConsoleVariable);
}

// ---- language strings --------------------------------------------------------------------------------

LangTable* GuiControl::getLangTable()
{
   // The nearest table on the way up wins, so a control can override its ancestors.
   for (GuiControl* walk = this; walk; walk = walk->getParent())
   {
      if (walk->mLangTable)
         return walk->mLangTable;
      if (walk->mLangTableName && walk->mLangTableName[0])
      {
         // The result is kept on the control that names the table, so its other descendants find
         // it without a lookup. A failed lookup goes on to the parent and is tried again next
         // time.
         walk->mLangTable = LangTable::findByVariable(walk->mLangTableName);
         if (walk->mLangTable)
            return walk->mLangTable;
      }
   }
   return nullptr;
}

const char* GuiControl::getLangString(U32 id)
{
   LangTable* table = getLangTable();
   return table ? table->getString(id) : nullptr;
}

bool findGuiControl(const char* nameOrId, GuiControl*& control)
{
   // Cleared first, so after a null name or a failed lookup the caller is not left with an older
   // pointer.
   control = nullptr;
   return nameOrId && Sim::findObject(nameOrId, control);
}

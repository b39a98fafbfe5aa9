/*
 * Builds an editor for an object's fields out of nested controls: the inspector holds groups, a
 * group holds a stack of rows, and a row holds the box that edits one field. Registering does the
 * building: addGroup and addRow register their control, whose onAdd makes its content, so the
 * target and field must be set beforehand. An edit travels back as script, from the box's command
 * through apply to setData, which writes the object. Scripts can run along the way and delete
 * things, so many pointers here are watched ones that are tested again after such calls.
 */
#include "gui/editor/guiInspector.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiIconButtonCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "gui/editor/guiInspectorTypes.h"
#include "console/stringEscapes.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(GuiInspector);
IMPLEMENT_CONOBJECT(GuiInspectorGroup);
IMPLEMENT_CONOBJECT(GuiInspectorDynamicGroup);
IMPLEMENT_CONOBJECT(GuiInspectorField);
IMPLEMENT_CONOBJECT(GuiInspectorDynamicField);

void GuiInspectorRows::setObjectField(SimObject* object, const char* name, const char* value)
{
   object->setFieldValue(StringTable->insert(name), nullptr, value);
}

std::string GuiInspectorRows::format(const char* pattern, ...)
{
   // Holds 1023 characters and the terminator; vsnprintf cuts a longer result there, which would
   // also cut a script command built with this.
   char buffer[1024];
   va_list args;
   va_start(args, pattern);
   std::vsnprintf(buffer, sizeof(buffer), pattern, args);
   va_end(args);
   return buffer;
}

namespace
{
InternedString fieldName(const char* name) { return StringTable->insert(name); }

using GuiInspectorRows::format;
using GuiInspectorRows::setObjectField;

/// Letters, digits and '_', not beginning with a digit: the only names that may be pasted into
/// the script commands of a row without running as script themselves.
bool isIdentifier(const char* name)
{
   // "_a1" passes; "2fast" fails on its first character and "my-name" on the dash. Null and empty
   // names fail too.
   if (!name || !*name || (*name >= '0' && *name <= '9'))
      return false;
   for (const char* c = name; *c; ++c)
      if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_'))
         return false;
   return true;
}
} // namespace

// ---- the inspector -------------------------------------------------------------------------------

GuiInspector::GuiInspector()
{
   setObjectField(this, "Padding", "1");
}

GuiInspector::~GuiInspector()
{
   removeAllGroups();
}

void GuiInspector::onRemove()
{
   // The groups go while the inspector is still registered. The destructor repeats the call, which
   // then finds an empty list.
   removeAllGroups();
   Parent::onRemove();
}

void GuiInspector::removeObject(SimObject* object)
{
   // A group a script deleted leaves the list with its last breath.
   mGroups.erase(std::remove(mGroups.begin(), mGroups.end(), object), mGroups.end());
   Parent::removeObject(object);
}

void GuiInspector::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
   {
      // In a scroll control the width follows the parent, less the bar and 4 pixels: a parent 300
      // wide with a bar of 16 gives 280. The height stays, since the stacked groups decide it.
      resize(mPosition, Point2I(newParentExtent.x - scroll->getBarThickness() - 4, mExtent.y));
      return;
   }
   Parent::parentResized(oldParentExtent, newParentExtent);
}

void GuiInspector::removeAllGroups()
{
   mTarget = nullptr;
   // Deleting a group takes it out of the list (removeObject), so work on a copy.
   const std::vector<GuiInspectorGroup*> groups = mGroups;
   // Emptied before the deletions, so the removeObject call each one causes finds nothing left to
   // erase.
   mGroups.clear();
   for (GuiInspectorGroup* group : groups)
      group->deleteObject();
}

GuiInspectorGroup* GuiInspector::findGroup(const char* caption) const
{
   // Captions match without regard to case; inspectTarget relies on this to make one group for a
   // name that the field list opens twice.
   for (GuiInspectorGroup* group : mGroups)
      if (Str::equalNoCase(group->getCaption(), caption))
         return group;
   return nullptr;
}

GuiInspectorGroup* GuiInspector::addGroup(GuiInspectorGroup* group, const char* caption)
{
   // Registration runs the group's onAdd, so this also fails when the group could not build its
   // stack or had no target. The group is deleted here and the caller gets null.
   if (!group->registerObject())
   {
      delete group;
      return nullptr;
   }
   // The rows exist by now, made during registration. The entry stays until removeObject or
   // removeAllGroups takes it out.
   mGroups.push_back(group);
   addObject(group);
   return group;
}

void GuiInspector::inspectTarget(SimObject* obj)
{
   GuiCanvas* canvas = GuiCanvas::getCanvas();
   if (!canvas)
      return;
   // The inspector's own groups and rows are deleted and made again while it shows an object:
   // showing one of them would delete the object being shown halfway through.
   GuiControl* control = dynamic_cast<GuiControl*>(obj);
   if (control && control != this && control->isChildOfControl(this))
   {
      Con::error("GuiInspector::inspect(): %s (%s) is part of the inspector and cannot be shown in it",
                 obj->getIdString(), obj->getClassName());
      return;
   }
   // Rebuilding the rows may take the keyboard from the box being typed in; give it back after.
   WatchedObjectPtr<GuiControl> responder(canvas->getFirstResponder());

   // Showing the same object again keeps the groups and lets each refresh itself. A null object
   // takes the other branch, which clears the inspector and stops there.
   if (obj && obj == mTarget.get())
   {
      // A copy, so the loop does not depend on mGroups staying unchanged while the groups refresh.
      const std::vector<GuiInspectorGroup*> groups = mGroups;
      for (GuiInspectorGroup* group : groups)
         group->inspectGroup();
   }
   else
   {
      removeAllGroups();
      mTarget = obj;
      if (obj)
      {
         // The stack is held while the groups come in and laid out once by updateStack at the end.
         freeze(true);
         GuiInspectorGroup* general = addGroup(new GuiInspectorGroup(obj, "General", this), "General");
         // Only the markers that open a group are of interest here; each new group picks out its
         // own fields in inspectGroup.
         for (const AbstractClassRep::Field& field : obj->getClassRep()->getFieldList())
            if (field.type == AbstractClassRep::StartGroupFieldType && !findGroup(field.groupName))
               addGroup(new GuiInspectorGroup(obj, field.groupName, this), field.groupName);
         addGroup(new GuiInspectorDynamicGroup(obj, "Dynamic Fields", this), "Dynamic Fields");
         // General takes the fields that stand outside any group. When that leaves its stack empty
         // it is deleted again, and removeObject drops it from mGroups.
         if (general && general->getStack() && general->getStack()->size() == 0)
            general->deleteObject();
         freeze(false);
         updateStack();
      }
   }

   // Null when the box was among the rows that were deleted, in which case there is nothing to
   // give the keyboard back to.
   if (responder)
      responder->setFirstResponder();
}

CONSOLE_METHOD(GuiInspector, inspect, void, 3, 3, "(obj) Shows the object's fields; an unknown object clears the inspector.")
{
   SimObject* target = Sim::findObject(argv[2]);
   if (!target)
   {
      // Only a positive number gets the warning, so inspect(0) is a quiet way to clear the
      // inspector.
      if (Str::toInt(argv[2]) > 0)
         Con::warn("%s::inspect(): invalid object: %s", argv[0], argv[2]);
      object->removeAllGroups();
      return;
   }
   object->inspectTarget(target);
}

CONSOLE_METHOD(GuiInspector, getInspectObject, const char*, 2, 2, "() The inspected object's id, or \"\".")
{
   SimObject* target = object->getTarget();
   return target ? target->getIdString() : "";
}

CONSOLE_METHOD(GuiInspector, setName, void, 3, 3, "(NewObjectName) Renames the inspected object.")
{
   if (SimObject* target = object->getTarget())
      target->assignName(argv[2]);
}

// ---- groups --------------------------------------------------------------------------------------

GuiInspectorGroup::GuiInspectorGroup()
{
   mPosition.set(0, 0);
   mExtent.set(200, 20);
   mCanSave = false;
}

GuiInspectorGroup::GuiInspectorGroup(SimObject* target, const char* caption, GuiInspector* inspector)
   : GuiInspectorGroup()
{
   // Only stores the values. The stack and rows are made in onAdd, which needs the target, so this
   // must come before registration.
   mTarget = target;
   mOwnerInspector = inspector;
   mCaption = StringTable->insert(caption, true);
}

void GuiInspectorGroup::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("Caption", TypeString, Offset(mCaption, GuiInspectorGroup));
}

bool GuiInspectorGroup::onAdd()
{
   setObjectField(this, "profile", "GuiInspectorGroupProfile");
   if (!Parent::onAdd())
      return false;
   // Both calls are virtual: the dynamic group adds its button strip in the first and makes its
   // rows by name in the second. A false from either makes the registration fail, and addGroup
   // then deletes the group.
   return buildContent() && inspectGroup();
}

bool GuiInspectorGroup::buildContent()
{
   mStack = new GuiStackControl();
   setObjectField(mStack, "profile", "GuiTransparentProfile");
   setObjectField(mStack, "padding", "0");
   if (!mStack->registerObject())
   {
      delete mStack;
      // Reset so that inspectGroup, which tests mStack, does not use the deleted stack.
      mStack = nullptr;
      return false;
   }
   addObject(mStack);
   return true;
}

GuiInspectorField* GuiInspectorGroup::buildFieldRow(S32 typeId)
{
   // Null from this method is not an error: inspectGroup then makes a plain text row. A row that
   // is returned has no target, group or field yet; the caller sets them before registering it.
   ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
   if (!type)
      return nullptr;
   // A datablock pointer type's kind name is the class of the datablocks it holds.
   if (type->isDatablockType())
      return new GuiInspectorDatablockField(type->getKindName());
   const char* rowClass = type->getInspectorEditorClass();
   if (!rowClass)
      return nullptr;
   ConsoleObject* made = ConsoleObject::create(rowClass);
   // The class is created by name and may turn out not to be a row at all. In that case the object
   // is deleted and the text row is used.
   if (GuiInspectorField* row = dynamic_cast<GuiInspectorField*>(made))
      return row;
   delete made;
   return nullptr;
}

GuiInspectorField* GuiInspectorGroup::findField(const char* name)
{
   for (const WatchedObjectPtr<GuiInspectorField>& row : mRows)
   {
      if (!row)
         continue;
      // The name includes the array index, so element 2 of a field "skin" is looked up as "skin2".
      InternedString rowName = row->rowFieldName();
      if (rowName && Str::equalNoCase(rowName, name))
         return row;
   }
   return nullptr;
}

bool GuiInspectorGroup::addRow(GuiInspectorField* row)
{
   // A row's onAdd builds its edit box and fails without a target. The row is deleted then, so a
   // caller must not touch it after a false.
   if (!row->registerObject())
   {
      delete row;
      return false;
   }
   mRows.emplace_back(row);
   mStack->addObject(row);
   return true;
}

bool GuiInspectorGroup::inspectGroup()
{
   // The first call, from onAdd, makes the rows; later calls find them by name and only show the
   // current values again.
   if (!mTarget || !mStack)
      return false;
   // Rows deleted by a script are gone from the stack already; forget them too.
   mRows.erase(std::remove_if(mRows.begin(), mRows.end(), [](const auto& row) { return row.isNull(); }), mRows.end());

   mStack->freeze(true);
   const bool isGeneral = Str::equalNoCase(mCaption, "General");
   bool inGroup = false;
   bool added = false;
   SimObjectPtr target = mTarget;
   for (const AbstractClassRep::Field& field : target->getClassRep()->getFieldList())
   {
      if (field.type == AbstractClassRep::StartGroupFieldType || field.type == AbstractClassRep::EndGroupFieldType)
      {
         // General reacts to every group marker, a named group only to markers with its own
         // caption. A group that is opened twice in the field list therefore collects the fields
         // of both parts.
         if (isGeneral || Str::equalNoCase(field.groupName, mCaption))
            inGroup = field.type == AbstractClassRep::StartGroupFieldType;
         continue;
      }
      if (field.type == AbstractClassRep::DeprecatedFieldType)
         continue;
      // General wants the fields outside the groups and a named group those inside its own. So a
      // field is skipped when both flags are true (General, inside a group) or both false (named
      // group, outside it).
      if (isGeneral == inGroup)
         continue;

      // An element count of 0 or 1 gives one row without an index; a count of 3 gives rows ending
      // in 0, 1 and 2.
      const S32 count = field.elementCount < 2 ? 1 : field.elementCount;
      for (S32 i = 0; i < count; ++i)
      {
         char index[16];
         std::snprintf(index, sizeof(index), "%d", i);
         const std::string rowName = count == 1 ? std::string(field.fieldName) : field.fieldName + std::string(index);
         if (GuiInspectorField* row = findField(rowName.c_str()))
         {
            // Reads the value from the object again, so a change made elsewhere appears in the
            // existing row.
            row->showValue(row->getData());
            continue;
         }
         GuiInspectorField* row = buildFieldRow(field.type);
         if (row)
         {
            row->setTarget(target);
            row->setOwnerGroup(this);
         }
         else
            row = new GuiInspectorField(this, target, &field);
         // Must come before addRow, because registering the row reads and shows the field's value.
         // The index buffer ends with this pass of the loop; setField keeps an interned copy.
         row->setField(&field, count == 1 ? nullptr : index);
         // The |= always evaluates addRow, so later rows are still added once the flag is true.
         added |= addRow(row);
         if (!target)
            break; // a row's making ran a script that deleted the object
      }
      if (!target)
         break;
   }
   mStack->freeze(false);
   mStack->updateStack();
   // A call that only refreshed values skips this and leaves the group's size as it is.
   if (added || mRows.empty())
   {
      sizeToContents();
      setDirty();
   }
   return true;
}

void GuiInspectorGroup::animateToFit()
{
   // Heights first, so that the animation aims at the size the rows need now. A group without
   // children closes to its header.
   computeHeights();
   animateTo(size() == 0 ? getHeader().extent.y : getExpanded().extent.y);
}

// ---- the dynamic fields' group -------------------------------------------------------------------

bool GuiInspectorDynamicGroup::buildContent()
{
   // The base makes mStack, which the strip is added to below.
   if (!Parent::buildContent())
      return false;

   GuiControl* strip = new GuiControl();
   setObjectField(strip, "profile", "GuiTransparentProfile");
   strip->resize(Point2I(0, 0), Point2I(mExtent.x, 28));
   if (!strip->registerObject())
   {
      delete strip;
      return false;
   }

   // The tool buttons are drawn as text: the engine ships no image files for them, and a missing
   // icon would be looked for (and complained about) every time the inspector wakes.
   GuiIconButtonCtrl* add = new GuiIconButtonCtrl();
   setObjectField(add, "text", "+");
   if (dynamic_cast<GuiControlProfile*>(Sim::findObject("EditorButton")))
      setObjectField(add, "profile", "EditorButton");
   // The id is known because the group is already registered when its content is built. For group
   // 1400 the command reads "1400.addDynamicField();".
   setObjectField(add, "command", format("%d.addDynamicField();", getId()).c_str());
   add->setSizing(GuiControl::horizResizeLeft, GuiControl::vertResizeCenter);
   // On a strip 200 wide the button covers x 180 to 196, 4 pixels in from the right edge.
   add->resize(Point2I(mExtent.x - 20, 2), Point2I(16, 16));
   // A button that fails to register is dropped and the strip stays without it; the group is still
   // usable, so this is no failure.
   if (!add->registerObject("zAddButton"))
      delete add;
   else
      strip->addObject(add);

   mStack->addObject(strip);
   mAddButtonStrip = strip;
   return true;
}

DynamicFieldDictionary::Entry* GuiInspectorDynamicGroup::findDynamicField(const char* name)
{
   // Null when the target is gone or has no dynamic fields yet.
   DynamicFieldDictionary* fields = mTarget ? mTarget->getFieldDictionary() : nullptr;
   if (!fields || !name)
      return nullptr;
   for (DynamicFieldIterator it(fields); it; ++it)
      if (Str::equalNoCase(it->name, name))
         return *it;
   return nullptr;
}

bool GuiInspectorDynamicGroup::inspectGroup()
{
   // Unlike the base version this throws the rows away and makes them again, since dynamic fields
   // can appear, vanish or change their names between calls.
   if (!mTarget || !mStack)
      return false;

   mStack->freeze(true);
   // The strip waits in the GUI group while the rows go, so it is not deleted with them.
   if (mAddButtonStrip)
      Sim::getGuiGroup()->addObject(mAddButtonStrip);
   std::vector<WatchedObjectPtr<GuiInspectorField>> old;
   // mRows is empty from here on, so nothing finds a row that is about to be deleted. The watched
   // pointers skip a row that went along with an earlier one.
   old.swap(mRows);
   for (WatchedObjectPtr<GuiInspectorField>& row : old)
      if (row)
         row->deleteObject();

   // The names are collected before any row is made: making a row can run scripts, and those could
   // change the dictionary in the middle of an iteration.
   std::vector<InternedString> names;
   if (DynamicFieldDictionary* fields = mTarget->getFieldDictionary())
      for (DynamicFieldIterator it(fields); it; ++it)
         names.push_back(it->name);
   std::sort(names.begin(), names.end(),
             [](InternedString a, InternedString b) { return Str::compareNoCase(a, b) < 0; });
   SimObjectPtr target = mTarget;
   // The target is watched and tested before each row, in case making the previous one deleted the
   // object.
   for (InternedString name : names)
   {
      if (!target)
         break;
      addRow(new GuiInspectorDynamicField(this, target, name));
   }

   // Added again last, which puts the button strip below the rows.
   if (mAddButtonStrip)
      mStack->addObject(mAddButtonStrip);
   mStack->freeze(false);
   mStack->updateStack();
   // The rows change the group's height: an open group shows them all at once, a collapsed one
   // keeps its header and opens to the new height.
   if (isExpanded() && !isAnimating())
      sizeToContents();
   else
      computeHeights();
   setDirty();
   return true;
}

void GuiInspectorDynamicGroup::addDynamicField()
{
   if (!mTarget || !mStack)
   {
      Con::warn("GuiInspectorDynamicGroup::addDynamicField - no target SimObject to add a dynamic field to.");
      return;
   }
   std::string name = "dynamicField";
   // Tries the plain name first: with dynamicField and dynamicField001 taken, the loop stops at
   // dynamicField002.
   for (S32 i = 1; findDynamicField(name.c_str()) && i < 100; ++i)
      name = format("dynamicField%03d", i);
   mTarget->setFieldValue(fieldName(name.c_str()), nullptr, "defaultValue");
   // The new field gets its row by the rebuild, and only then is the height to animate to known.
   inspectGroup();
   animateToFit();
}

CONSOLE_METHOD(GuiInspectorDynamicGroup, inspectGroup, bool, 2, 2, "() Rebuilds the dynamic field rows.")
{
   return object->inspectGroup();
}

CONSOLE_METHOD(GuiInspectorDynamicGroup, addDynamicField, void, 2, 2, "() Adds a new dynamic field to the object.")
{
   object->addDynamicField();
}

// ---- rows ----------------------------------------------------------------------------------------

GuiInspectorField::GuiInspectorField()
{
   mPosition.set(0, 0);
   mExtent.set(100, 18);
   mCanSave = false;
   mCaption = StringTable->insert("");
}

GuiInspectorField::GuiInspectorField(GuiInspectorGroup* group, SimObject* target, const AbstractClassRep::Field* field)
   : GuiInspectorField()
{
   mOwnerGroup = group;
   mTarget = target;
   setField(field, nullptr);
}

void GuiInspectorField::setField(const AbstractClassRep::Field* field, const char* arrayIndex)
{
   // Clears the index along with the field, so a row that is given another field does not keep an
   // old element number.
   mField = field;
   mArrayIndex = nullptr;
   if (!field)
   {
      mCaption = StringTable->insert("");
      return;
   }
   if (arrayIndex)
   {
      // Interned, because inspectGroup passes a local buffer that is gone after the row is made.
      // Field "skin" with index "2" gets the caption "skin2".
      mArrayIndex = StringTable->insert(arrayIndex);
      mCaption = StringTable->insert((std::string(field->fieldName) + arrayIndex).c_str());
   }
   else
      mCaption = field->fieldName;
}

InternedString GuiInspectorField::rowFieldName()
{
   // Gives an empty name rather than null without a field. Otherwise it joins name and index just
   // as inspectGroup does, which is how findField recognises the row.
   if (!mField)
      return StringTable->insert("");
   if (!mArrayIndex)
      return mField->fieldName;
   return StringTable->insert((std::string(mField->fieldName) + mArrayIndex).c_str());
}

const char* GuiInspectorField::getData()
{
   if (!mField || !mTarget)
      return "";
   // The index goes separately from the name here, unlike in the caption; it is null for a field
   // that is not an array.
   return mTarget->getFieldValue(mField->fieldName, mArrayIndex);
}

void GuiInspectorField::setData(const char* text)
{
   if (!mField || !mTarget)
      return;
   // The hooks run scripts: they may reuse the buffer the text came in, delete this row or the
   // object itself. Once the object was put to sleep for the write it is written and woken again
   // even when the row went meanwhile, so what the row holds is taken first.
   const std::string value(text ? text : "");
   WatchedObjectPtr<GuiInspectorField> alive(this);
   SimObjectPtr target = mTarget;
   const InternedString name = mField->fieldName;
   const InternedString index = mArrayIndex;
   // Paired with inspectPostApply below. Each step may have deleted the target, so it is tested
   // again before the next one uses it.
   target->inspectPreApply();
   if (!target)
      return;
   target->setFieldValue(name, index, value.c_str());
   // Shows the text that was passed in, not what the object made of it; the next inspectGroup
   // reads the stored value.
   if (alive)
      showValue(value.c_str());
   if (target)
      target->inspectPostApply();
}

void GuiInspectorField::showValue(const char* text)
{
   // Does nothing when the row's control is not a text box, or when there is none yet.
   if (GuiTextEditCtrl* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl.get()))
      edit->setText(text);
}

void GuiInspectorField::registerEditorName(GuiControl* control)
{
   if (!mTarget)
   {
      control->registerObject();
      return;
   }
   // A text box for the field "position" of object 1234 is named
   // IE_GuiTextEditCtrl_1234_position_Field. The result is not returned, so buildEditControl asks
   // isProperlyAdded afterwards.
   control->registerObject(
      format("IE_%s_%d_%s_Field", control->getClassName(), S32(mTarget->getId()), mCaption ? mCaption : "").c_str());
}

GuiControl* GuiInspectorField::buildEditControl()
{
   GuiTextEditCtrl* edit = new GuiTextEditCtrl();
   setObjectField(edit, "profile", "GuiInspectorTextEditProfile");
   registerEditorName(edit);
   if (!edit->isProperlyAdded())
   {
      delete edit;
      return nullptr;
   }
   // Needs the box's id, so it comes after the registration. For row 1500 and box 1501 it reads
   // "1500.apply(1501.getText());".
   const std::string apply = format("%d.apply(%d.getText());", getId(), edit->getId());
   setObjectField(edit, "AltCommand", apply.c_str());
   setObjectField(edit, "Validate", apply.c_str());
   return edit;
}

bool GuiInspectorField::onAdd()
{
   // Without a target there is nothing to edit; the failed registration makes addRow delete the
   // row.
   if (!Parent::onAdd() || !mTarget)
      return false;
   GuiControl* edit = buildEditControl();
   if (!edit)
      return false;
   mEditControl = edit;
   addObject(edit);
   placeEditControl();
   setObjectField(this, "profile", "GuiInspectorFieldProfile");
   // Comes last because the box has to exist; getData is virtual, so a dynamic field row shows its
   // own value here.
   showValue(getData());
   return true;
}

void GuiInspectorField::placeEditControl()
{
   if (!mEditControl)
      return;
   const S32 divider = getDivider();
   // In a row 300 wide with the divider at 120 the box covers x 121 to 296, leaving 4 pixels at
   // the right.
   mEditControl->resize(Point2I(divider + 1, 1), Point2I(mExtent.x - divider - 5, mExtent.y - 1));
}

void GuiInspectorField::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // Also runs for a resize before onAdd has made the box; placeEditControl returns at once then.
   placeEditControl();
}

void GuiInspectorField::onRender(Point2I offset, const RectI& updateRect)
{
   GFont* font = mProfile ? static_cast<GFont*>(mProfile->mFont) : nullptr;
   if (mCaption && mCaption[0] && font)
   {
      const S32 divider = getDivider();
      const S32 width = S32(font->getStrWidth(mCaption));
      // Right-aligned, ending 6 pixels before the divider: with the divider at 120, a caption 50
      // wide starts at 64. floor rounds down for a font taller than the row as well, so -1.5
      // becomes -2.
      const Point2I at(offset.x + divider - width - 6,
                       offset.y + S32(std::floor((mExtent.y - S32(font->getHeight())) * 0.5)));
      const RectI previousClip = dglGetClipRect();
      RectI clip(offset, Point2I(divider, mExtent.y));
      // Limits the caption to its own column and to what the parent allows to be drawn. A caption
      // that is too wide loses its beginning instead of running out over the left edge.
      if (clip.intersect(previousClip))
      {
         dglSetClipRect(clip);
         dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
         guiDrawText(font, at, mCaption, mProfile->mFontColors);
         // The child controls are drawn next by the parent class and need the full area again.
         dglSetClipRect(previousClip);
      }
   }
   Parent::onRender(offset, updateRect);
}

CONSOLE_METHOD(GuiInspectorField, apply, void, 3, 3, "(newValue) Writes the value into the inspected object.")
{
   object->setData(argv[2]);
}

// ---- dynamic field rows --------------------------------------------------------------------------

GuiInspectorDynamicField::GuiInspectorDynamicField()
{
   // Two pixels taller than a field row: the rename box sits beside the value.
   mExtent.set(100, 20);
}

GuiInspectorDynamicField::GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target, InternedString name)
   : GuiInspectorDynamicField()
{
   // mField stays null for these rows; the field is known by name alone, and rowFieldName, getData
   // and setData are overridden to use that.
   mOwnerGroup = group;
   mTarget = target;
   mFieldName = name;
}

DynamicFieldDictionary::Entry* GuiInspectorDynamicField::entry() const
{
   // Looked up anew on each call instead of being stored, since a script can remove the field at
   // any time.
   DynamicFieldDictionary* fields = mTarget ? mTarget->getFieldDictionary() : nullptr;
   return fields && mFieldName ? fields->findEntry(mFieldName) : nullptr;
}

InternedString GuiInspectorDynamicField::rowFieldName()
{
   return mFieldName ? mFieldName : StringTable->insert("");
}

const char* GuiInspectorDynamicField::getData()
{
   DynamicFieldDictionary::Entry* field = entry();
   return field ? field->value() : "";
}

void GuiInspectorDynamicField::setData(const char* text)
{
   if (!mTarget || !entry())
      return;
   char buffer[1024];
   // The value to store is taken from the edit box itself; the argument only serves to show the
   // text again. It is copied because unescapeString works in place, and the buffer takes 1023
   // characters.
   const char* current = mEditControl ? mEditControl->getValueText() : nullptr;
   std::snprintf(buffer, sizeof(buffer), "%s", current ? current : "");
   Con::unescapeString(buffer);
   // Copied before the write, which may reuse the memory that the argument points to.
   const std::string shown(text ? text : "");
   mTarget->getFieldDictionary()->setFieldValue(mFieldName, buffer);
   showValue(shown.c_str());
}

bool GuiInspectorDynamicField::onAdd()
{
   // The base goes first: it makes the value box that buildRenameControl narrows, and it fails
   // without a target, which buildRenameControl uses without a test.
   if (!Parent::onAdd() || !buildRenameControl())
      return false;
   pushObject(mEditControl);
   return true;
}

bool GuiInspectorDynamicField::buildRenameControl()
{
   const char* name = rowFieldName();
   GuiTextEditCtrl* rename = new GuiTextEditCtrl();
   setObjectField(rename, "profile", "GuiInspectorTextEditRightProfile");
   if (!rename->registerObject(
          format("IE_%s_%d_%s_Rename", rename->getClassName(), S32(mTarget->getId()), name).c_str()))
   {
      delete rename;
      return false;
   }
   rename->setText(name);
   // With box 1502 in row 1500: if( 1502.getText() !$= "" ) 1500.renameField(1502.getText()); an
   // emptied box therefore leaves the name alone.
   const std::string command =
      format("if( %d.getText() !$= \"\" ) %d.renameField(%d.getText());", rename->getId(), getId(), rename->getId());
   setObjectField(rename, "AltCommand", command.c_str());
   setObjectField(rename, "Validate", command.c_str());
   addObject(rename);
   mRenameControl = rename;
   const S32 divider = getDivider();
   rename->resize(Point2I(mPosition.x, 0), Point2I(divider, mExtent.y));
   // Gives up 20 pixels for the remove button. In a row 300 wide at x 0, with the divider at 120,
   // the value box now ends at 276 and the button covers 280 to 296.
   if (mEditControl)
      mEditControl->resize(mEditControl->getPosition(),
                           Point2I(mEditControl->getExtent().x - 20, mEditControl->getExtent().y));

   GuiIconButtonCtrl* remove = new GuiIconButtonCtrl();
   setObjectField(remove, "text", "X");
   setObjectField(remove, "command",
            format("%d.%s = \"\";%d.inspectGroup();", S32(mTarget->getId()), name,
                   mOwnerGroup ? S32(mOwnerGroup->getId()) : 0)
               .c_str());
   remove->setSizing(GuiControl::horizResizeLeft, GuiControl::vertResizeCenter);
   if (!remove->registerObject())
   {
      delete remove;
      // The row still works without the button, so this does not count as a failure.
      return true;
   }
   remove->resize(Point2I(mPosition.x + mExtent.x - 20, 2), Point2I(16, mExtent.y - 4));
   addObject(remove);
   return true;
}

void GuiInspectorDynamicField::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Has to come first: it puts the value box back to its full width through placeEditControl.
   // Without that, each resize would take another 20 pixels off below.
   Parent::resize(newPosition, newExtent);
   if (mRenameControl)
      mRenameControl->resize(Point2I(mPosition.x, 0), Point2I(getDivider(), mExtent.y));
   if (mEditControl)
      mEditControl->resize(mEditControl->getPosition(),
                           Point2I(mEditControl->getExtent().x - 20, mEditControl->getExtent().y));
}

void GuiInspectorDynamicField::renameField(InternedString newName)
{
   // Every test comes before the first write, so a refused name leaves the object unchanged.
   GuiInspectorGroup* group = mOwnerGroup;
   if (!mTarget || !entry() || !group || !mEditControl)
   {
      Con::warn("GuiInspectorDynamicField::renameField - No target object or dynamic field data found!");
      return;
   }
   // The name goes into the value box's commands as script text: anything but an identifier
   // would run there or break them.
   if (!isIdentifier(newName))
   {
      Con::warn("GuiInspectorDynamicField::renameField - Invalid field name specified!");
      return;
   }
   // The same name, even in other letter case, ends here: carrying on would write the field and
   // then empty that same field.
   if (Str::equalNoCase(newName, mFieldName))
      return;
   if (!dynamic_cast<GuiInspectorDynamicGroup*>(group))
   {
      Con::warn("GuiInspectorDynamicField::renameField - Unable to locate GuiInspectorDynamicGroup parent!");
      return;
   }

   // Copied, because getData returns the dictionary's own text and the writes below change the
   // dictionary.
   const std::string value = getData();
   SimObjectPtr target = mTarget;
   target->setFieldValue(newName, nullptr, value.c_str());
   // The new field is confirmed before the old one is emptied, so a write that did not take effect
   // cannot lose the value. The target is tested too, since the write may have deleted it.
   DynamicFieldDictionary* fields = target ? target->getFieldDictionary() : nullptr;
   if (!fields || !fields->findEntry(newName))
   {
      Con::warn("GuiInspectorDynamicField::renameField - Unable to find new field!");
      return;
   }
   target->setFieldValue(mFieldName, nullptr, "");
   mFieldName = newName;

   // The box's commands are replaced by an assignment to the new name, for example "1234.speed =
   // 1501.getText();".
   const std::string command = format("%d.%s = %d.getText();", S32(target->getId()), newName, S32(mEditControl->getId()));
   setObjectField(mEditControl, "AltCommand", command.c_str());
   setObjectField(mEditControl, "Validate", command.c_str());
}

CONSOLE_METHOD(GuiInspectorDynamicField, renameField, void, 3, 3, "(newDynamicFieldName) Renames the dynamic field.")
{
   // renameField keeps the pointer as mFieldName, so the argument is interned to outlast the call.
   object->renameField(StringTable->insert(argv[2]));
}

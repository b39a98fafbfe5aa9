#pragma once
// The object inspector: any simulation object shown as a column of collapsible groups built from
// its class record, one row per persistent field (or array element), each a caption and an edit
// control that writes back into the object, and a last group for the object's dynamic fields.
//
// Ownership runs down the tree: the inspector owns its groups (children), each group its stack,
// each stack its rows. Everything that points at the inspected object watches it, so deleting the
// object leaves rows that show "" and ignore edits until the next `inspect`.
//
// The rows for particular console types (enum, check box, profile, file name, colours, datablock
// references) are in guiInspectorTypes.*; a console type names its row class, and the group makes
// the row by that name.

#include "console/console.h"
#include "console/consoleObject.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/containers/guiStackCtrl.h"

#include <cmath>
#include <string>
#include <vector>

class GuiInspectorGroup;

class GuiInspector : public GuiStackControl
{
   typedef GuiStackControl Parent;

public:
   GuiInspector();
   ~GuiInspector() override;
   DECLARE_CONOBJECT(GuiInspector);

   void onRemove() override;
   void removeObject(SimObject* object) override;
   using Parent::addObject;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;

   /// Shows obj: a new object rebuilds every group, the object already shown refreshes them.
   void inspectTarget(SimObject* obj);
   /// Forgets the target and deletes every group.
   void removeAllGroups();

   SimObject* getTarget() const { return mTarget; }
   const std::vector<GuiInspectorGroup*>& getGroups() const { return mGroups; }
   /// The group of that caption (without case), or null.
   GuiInspectorGroup* findGroup(const char* caption) const;

private:
   /// Makes, registers and appends one group; null when it does not register.
   GuiInspectorGroup* addGroup(GuiInspectorGroup* group, const char* caption);

   std::vector<GuiInspectorGroup*> mGroups;
   SimObjectPtr mTarget;
};

class GuiInspectorField;
class GuiPopUpMenuCtrl;

class GuiInspectorGroup : public GuiRolloutCtrl
{
   typedef GuiRolloutCtrl Parent;

public:
   GuiInspectorGroup();
   GuiInspectorGroup(SimObject* target, const char* caption, GuiInspector* inspector);
   DECLARE_CONOBJECT(GuiInspectorGroup);
   static void registerPersistentFields();

   bool onAdd() override;

   /// The typed row for a console type, or null for the generic text row.
   virtual GuiInspectorField* buildFieldRow(S32 typeId);
   /// The first row whose field name equals name without case, or null.
   virtual GuiInspectorField* findField(const char* name);
   /// Adds the missing rows and refreshes the values of the others; false without a target.
   virtual bool inspectGroup();
   /// Animates to the header alone when empty, else to the height that shows every row.
   virtual void animateToFit();
   /// Makes the stack the rows go into.
   virtual bool buildContent();

   void setTarget(SimObject* target) { mTarget = target; }
   void setOwnerInspector(GuiInspector* inspector) { mOwnerInspector = inspector; }
   SimObject* getTarget() const { return mTarget; }
   GuiInspector* getOwnerInspector() const { return mOwnerInspector; }
   GuiStackControl* getStack() const { return mStack; }
   /// The rows in creation order (a row a script deleted reads null).
   const std::vector<WatchedObjectPtr<GuiInspectorField>>& getRows() const { return mRows; }

protected:
   /// Gives the row this group's target and registers it into the stack.
   bool addRow(GuiInspectorField* row);

   SimObjectPtr mTarget;
   WatchedObjectPtr<GuiInspector> mOwnerInspector;
   std::vector<WatchedObjectPtr<GuiInspectorField>> mRows;
   /// Watched: tool scripts reach the rows' stack as the group's child and may delete it.
   WatchedObjectPtr<GuiStackControl> mStack;
};

class GuiInspectorDynamicGroup : public GuiInspectorGroup
{
   typedef GuiInspectorGroup Parent;

public:
   GuiInspectorDynamicGroup() = default;
   GuiInspectorDynamicGroup(SimObject* target, const char* caption, GuiInspector* inspector)
      : GuiInspectorGroup(target, caption, inspector)
   {
   }
   DECLARE_CONOBJECT(GuiInspectorDynamicGroup);

   /// Rebuilds every row, sorted by field name without case, the add strip last.
   bool inspectGroup() override;
   bool buildContent() override;
   /// The target's dynamic field entry whose name equals name without case, or null.
   virtual DynamicFieldDictionary::Entry* findDynamicField(const char* name);

   /// Adds "dynamicField" (or the first free "dynamicField%03d") holding "defaultValue".
   void addDynamicField();
   GuiControl* getAddButtonStrip() const { return mAddButtonStrip; }

private:
   WatchedObjectPtr<GuiControl> mAddButtonStrip; ///< watched: a script may delete it
};

class GuiInspectorField : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiInspectorField();
   GuiInspectorField(GuiInspectorGroup* group, SimObject* target, const AbstractClassRep::Field* field);
   DECLARE_CONOBJECT(GuiInspectorField);

   bool onAdd() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   virtual void setTarget(SimObject* target) { mTarget = target; }
   virtual void setOwnerGroup(GuiInspectorGroup* group) { mOwnerGroup = group; }
   /// The field and, for one element of an array, its index text.
   virtual void setField(const AbstractClassRep::Field* field, const char* arrayIndex);
   virtual GuiControl* buildEditControl();
   virtual void showValue(const char* text);
   /// The field name the row stands for, the element index appended for an array element.
   virtual InternedString rowFieldName();
   /// Writes the value into the target, through its inspect hooks.
   virtual void setData(const char* text);
   virtual const char* getData();

   /// The divider between caption and edit control: half the row's width.
   S32 getDivider() const { return S32(std::floor(mExtent.x * DividerPercent / 100.0)); }
   InternedString getCaption() const { return mCaption; }
   GuiControl* getEditControl() const { return mEditControl; }
   SimObject* getTarget() const { return mTarget; }
   GuiInspectorGroup* getOwnerGroup() const { return mOwnerGroup; }

   static constexpr S32 DividerPercent = 50;

protected:
   /// Names the control "IE_<class>_<target id>_<caption>_Field".
   void registerEditorName(GuiControl* control);
   /// Places the edit control to the right of the divider.
   virtual void placeEditControl();
   /// A pop-up menu showing the field's value, named as a row's control, whose choice assigns
   /// the field and inspects the object again; null when it could not be registered.
   GuiPopUpMenuCtrl* buildChoiceMenu();

   InternedString mCaption = nullptr;
   WatchedObjectPtr<GuiInspectorGroup> mOwnerGroup;
   SimObjectPtr mTarget;
   const AbstractClassRep::Field* mField = nullptr;
   InternedString mArrayIndex = nullptr;
   /// Watched: tool scripts reach the edit control by its name and may delete it.
   WatchedObjectPtr<GuiControl> mEditControl;
};

class GuiInspectorDynamicField : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   GuiInspectorDynamicField();
   GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target, InternedString fieldName);
   DECLARE_CONOBJECT(GuiInspectorDynamicField);

   bool onAdd() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;

   InternedString rowFieldName() override;
   void setData(const char* text) override;
   const char* getData() override;

   /// Moves the value to a field of another name; refused for names that are no identifiers.
   void renameField(InternedString newName);
   GuiControl* getRenameControl() const { return mRenameControl; }

private:
   bool buildRenameControl();
   /// The target's entry of the row's field, looked up now: a script may have removed the field,
   /// or the dictionary may have moved its entries, since the row was made.
   DynamicFieldDictionary::Entry* entry() const;

   WatchedObjectPtr<GuiControl> mRenameControl;
   /// The field's interned name, null for none.
   InternedString mFieldName = nullptr;
};

/// What the inspector's rows share when they build their controls.
namespace GuiInspectorRows
{
/// Sets a field of a control the inspector made, by name, as a script assignment would.
void setObjectField(SimObject* object, const char* name, const char* value);
/// printf into a string: rows build control names and script commands this way.
std::string format(const char* pattern, ...) CONSOLE_PRINTF_FORMAT(1, 2);
} // namespace GuiInspectorRows

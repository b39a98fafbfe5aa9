#pragma once
// The inspector rows that replace the generic text box for particular console types: a drop-down
// for enum fields, a check box for bools, a drop-down of profiles, a text box with a browse button
// for file names and colours, and a drop-down of datablocks for datablock references.
//
// Each row class names itself as its console type's row while the class's fields are declared at
// start-up; the inspector's groups make rows by that name (GuiInspectorGroup::buildFieldRow).
// The browse buttons call script functions the tool scripts supply (getLoadFilename, getColorI,
// getColorF) and pass them the row's apply method as the callback.

#include "gui/editor/guiInspector.h"

class GuiButtonCtrl;

class GuiInspectorTypeEnum : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeEnum);
   static void registerPersistentFields();

   GuiControl* buildEditControl() override;
   void showValue(const char* text) override;
   /// An enum has one element: read and written without an index, and without the inspect hooks.
   void setData(const char* text) override;
   const char* getData() override;
};

class GuiInspectorTypeGuiProfile : public GuiInspectorTypeEnum
{
   typedef GuiInspectorTypeEnum Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeGuiProfile);
   static void registerPersistentFields();

   GuiControl* buildEditControl() override;
};

class GuiInspectorTypeCheckBox : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeCheckBox);
   static void registerPersistentFields();

   GuiControl* buildEditControl() override;
};

/// A text box and a browse button; the file name and colour rows share the layout.
class GuiInspectorBrowseRow : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   GuiButtonCtrl* getBrowseButton() const { return mBrowseButton; }

protected:
   /// The text box of the generic row, then a "..." button running the command.
   GuiControl* buildTextAndButton(const char* command);
   void placeEditControl() override;
   /// The current value, escaped to stand inside a quoted script string.
   std::string escapedValue();

   WatchedObjectPtr<GuiButtonCtrl> mBrowseButton;
};

class GuiInspectorTypeFileName : public GuiInspectorBrowseRow
{
   typedef GuiInspectorBrowseRow Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeFileName);
   static void registerPersistentFields();

   GuiControl* buildEditControl() override;
};

class GuiInspectorTypeColor : public GuiInspectorBrowseRow
{
   typedef GuiInspectorBrowseRow Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeColor);

   GuiControl* buildEditControl() override;

protected:
   /// The script function the browse button calls; none in this class.
   InternedString mPickerFunction = nullptr;
};

class GuiInspectorTypeColorI : public GuiInspectorTypeColor
{
   typedef GuiInspectorTypeColor Parent;

public:
   GuiInspectorTypeColorI();
   DECLARE_CONOBJECT(GuiInspectorTypeColorI);
   static void registerPersistentFields();
};

class GuiInspectorTypeColorF : public GuiInspectorTypeColor
{
   typedef GuiInspectorTypeColor Parent;

public:
   GuiInspectorTypeColorF();
   DECLARE_CONOBJECT(GuiInspectorTypeColorF);
   static void registerPersistentFields();
};

class GuiInspectorDatablockField : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   GuiInspectorDatablockField() = default;
   explicit GuiInspectorDatablockField(const char* className) { setClassName(className); }
   DECLARE_CONOBJECT(GuiInspectorDatablockField);

   /// The class whose datablocks (its own and its subclasses') the drop-down lists.
   void setClassName(const char* className);
   AbstractClassRep* getListedClass() const { return mListedClass; }

   GuiControl* buildEditControl() override;

private:
   AbstractClassRep* mListedClass = nullptr;
};

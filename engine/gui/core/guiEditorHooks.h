#pragma once
// What controls tell the GUI editor while it is open. The editor itself belongs to the developer
// tools; until they install their own hooks, nothing is active and every notification is dropped.

class GuiControl;
class SimSet;

class GuiEditorHooks
{
public:
   virtual ~GuiEditorHooks() = default;

   /// Whether a GUI editor is open and editing.
   virtual bool isActive() { return false; }
   /// The control into which the editor adds new controls (null without an editor).
   virtual SimSet* getCurrentAddSet() { return nullptr; }
   /// Before and after the inspector applies new field values to a control.
   virtual void onControlInspectPreApply(GuiControl* control) {}
   virtual void onControlInspectPostApply(GuiControl* control) {}
   /// Makes the control the editor's whole selection.
   virtual void setSelection(GuiControl* control) {}

   /// The hooks in use (the inactive set until an editor installs itself).
   static GuiEditorHooks& get();
   /// Installs hooks (null restores the inactive set). The caller keeps ownership.
   static void install(GuiEditorHooks* hooks);
};

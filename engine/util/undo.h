#pragma once
// Undo for the tool scripts. An UndoAction describes one undoable step; an UndoScriptAction runs
// its undo and redo as the script methods "undo" and "redo". An UndoManager keeps an undo stack and
// a redo stack, each at most numLevels deep, and reports every change through callbacks on itself
// ("onAddUndo", "onUndo", "onRedo", "onRemoveUndo", "onClear") so that menus can show the names of
// the next steps. The process-wide manager "DefaultUndoManager" is made on first use.
//
// Ownership: the actions in a manager's stacks belong to it, and emptying a stack deletes them.
// An action dropped because a stack grew past numLevels only leaves the stack: it forgets its
// manager and lives on. An action names its manager exactly while it sits in one of that manager's
// stacks, so neither a dropped action nor one outliving its manager ever reaches a freed manager.

#include "sim/simObject.h"
#include "core/stringTable.h"
#include "core/tVector.h"

class UndoManager;

class UndoAction : public SimObject
{
   typedef SimObject Parent;
   friend class UndoManager;

public:
   /// Actions made by script start with a one-blank name.
   explicit UndoAction(const char* actionName = " ");
   ~UndoAction() override;

   DECLARE_CONOBJECT(UndoAction);
   static void registerPersistentFields();

   void onRemove() override;

   virtual void undo() {}
   virtual void redo() {}

   /// Adds the action to the manager (null: the default manager).
   void addToManager(UndoManager* manager = nullptr);

   const char* getActionName() const { return mActionName; }
   void setActionName(const char* name);
   UndoManager* getUndoManager() const { return mUndoManager; }

protected:
   /// Leaves the stack of the manager it sits in, if any (raising that manager's "onRemoveUndo").
   void leaveManager();

   UndoManager* mUndoManager = nullptr;
   InternedString mActionName;
};

class UndoScriptAction : public UndoAction
{
   typedef UndoAction Parent;

public:
   UndoScriptAction() = default;
   DECLARE_CONOBJECT(UndoScriptAction);

   bool onAdd() override;
   void onRemove() override;

   void undo() override;
   void redo() override;
};

class UndoManager : public SimObject
{
   typedef SimObject Parent;
   friend class UndoAction;

public:
   explicit UndoManager(S32 numLevels = 100);
   ~UndoManager() override;
   /// The actions go with the manager when it is removed, not when its memory is reclaimed.
   void onRemove() override;

   DECLARE_CONOBJECT(UndoManager);
   static void registerPersistentFields();

   /// Pushes the action on the undo stack (dropping the oldest step past numLevels), raises
   /// "onAddUndo" and empties the redo stack. An action that sits in a stack already leaves it
   /// first, so a stack never holds an action twice.
   void addAction(UndoAction* action);
   /// Takes the action out of either stack and raises "onRemoveUndo"; an action not made by
   /// script is deleted then. Nothing happens for an action that is in neither stack.
   void removeAction(UndoAction* action);
   /// Empties both stacks (deleting their actions) and raises "onClear".
   void clearAll();

   void undo();
   void redo();

   U32 getUndoCount() const { return mUndoStack.size(); }
   U32 getRedoCount() const { return mRedoStack.size(); }
   /// Undo entry counted from the bottom (0 = oldest); "" out of range.
   const char* getUndoName(S32 index) const;
   /// Redo entry counted from the top (0 = next to redo); "" out of range.
   const char* getRedoName(S32 index) const;
   const char* getNextUndoName() const;
   const char* getNextRedoName() const;

   S32 getNumLevels() const { return mNumLevels; }
   void setNumLevels(S32 levels) { mNumLevels = levels; }

   /// The manager named "DefaultUndoManager", made (100 levels), named and registered when there is
   /// none.
   static UndoManager* getDefaultManager();

private:
   typedef Vector<UndoAction*> Stack;

   /// Drops the bottom entry when the stack holds more than numLevels.
   void dropPastLevels(Stack& stack);
   /// Moves the top of one stack to the other, raises the callback, then runs the step.
   void moveTop(Stack& from, Stack& to, const char* callback, bool undoing);
   /// Erases entries from the bottom and deletes each until the stack is empty.
   void clearStack(Stack& stack);
   /// Removes the action from whichever stack holds it; false when none does.
   bool takeOut(UndoAction* action);
   void raise(const char* callback);

   Stack mUndoStack;
   Stack mRedoStack;
   S32 mNumLevels;
};

/// The process-wide manager (UndoManager::getDefaultManager).
UndoManager* getDefaultUndoManager();

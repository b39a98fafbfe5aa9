#include "util/undo.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/stringFunctions.h"

#include <cstring>

IMPLEMENT_CONOBJECT(UndoAction);
IMPLEMENT_CONOBJECT(UndoScriptAction);
IMPLEMENT_CONOBJECT(UndoManager);

namespace
{
   /// Deletes an action that left its manager's stacks. A registered action goes through the
   /// simulation's delete, so nothing keeps a freed object in the id dictionary; one whose removal
   /// is already under way is left to it; one never registered (made by native code) is destroyed.
   void deleteAction(UndoAction* action)
   {
      if (action->isProperlyAdded())
         action->deleteObject();
      else if (!action->isRemoved())
         delete action;
   }
}

// ---- actions -------------------------------------------------------------------------------------

UndoAction::UndoAction(const char* actionName)
   // Scripts may give an action a class or superclass namespace that holds its undo and redo.
   : Parent(LinkClassName | LinkSuperClassName), mActionName(StringTable->insert(actionName ? actionName : ""))
{
}

UndoAction::~UndoAction()
{
   // An action destroyed by native code while it still sits in a stack must not stay there.
   if (mUndoManager)
      mUndoManager->takeOut(this);
}

void UndoAction::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("actionName", TypeString, Offset(mActionName, UndoAction),
            "A brief description of the action, for UI representation of this undo/redo action.");
}

void UndoAction::setActionName(const char* name)
{
   mActionName = StringTable->insert(name ? name : "");
}

void UndoAction::leaveManager()
{
   if (mUndoManager)
      mUndoManager->removeAction(this);
}

void UndoAction::onRemove()
{
   // A deleted action must not stay in a stack, where clearing it would delete it again.
   leaveManager();
   Parent::onRemove();
}

void UndoAction::addToManager(UndoManager* manager)
{
   if (!manager)
      manager = getDefaultUndoManager();
   if (manager)
      manager->addAction(this);
}

bool UndoScriptAction::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isMethod("onAdd"))
      Con::executeArgs(this, 1, "onAdd");
   return true;
}

void UndoScriptAction::onRemove()
{
   leaveManager();
   if (isMethod("onRemove"))
      Con::executeArgs(this, 1, "onRemove");
   Parent::onRemove();
}

void UndoScriptAction::undo()
{
   Con::executeArgs(this, 1, "undo");
}

void UndoScriptAction::redo()
{
   Con::executeArgs(this, 1, "redo");
}

// ---- the manager ---------------------------------------------------------------------------------

UndoManager::UndoManager(S32 numLevels) : mNumLevels(numLevels)
{
   mUndoStack.reserve(10);
   mRedoStack.reserve(10);
}

UndoManager::~UndoManager()
{
   clearStack(mUndoStack);
   clearStack(mRedoStack);
}

void UndoManager::onRemove()
{
   // A script sees the actions gone as soon as their manager is; the manager's memory waits.
   clearStack(mUndoStack);
   clearStack(mRedoStack);
   Parent::onRemove();
}

void UndoManager::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("numLevels", TypeS32, Offset(mNumLevels, UndoManager), "Number of undo & redo levels.");
}

void UndoManager::raise(const char* callback)
{
   // A manager native code keeps unregistered has no script side to tell.
   if (isProperlyAdded())
      Con::executeArgs(this, 1, callback);
}

void UndoManager::dropPastLevels(Stack& stack)
{
   if (S32(stack.size()) > mNumLevels && !stack.empty())
   {
      UndoAction* dropped = stack[0];
      stack.erase(0u);
      dropped->mUndoManager = nullptr;
   }
}

bool UndoManager::takeOut(UndoAction* action)
{
   for (Stack* stack : {&mUndoStack, &mRedoStack})
      for (U32 i = 0; i < stack->size(); i++)
         if ((*stack)[i] == action)
         {
            stack->erase(i);
            action->mUndoManager = nullptr;
            return true;
         }
   return false;
}

void UndoManager::addAction(UndoAction* action)
{
   if (!action)
      return;
   // Added twice, an action would be deleted twice when the stack is emptied.
   if (action->mUndoManager)
      action->mUndoManager->takeOut(action);

   mUndoStack.push_back(action);
   action->mUndoManager = this;
   dropPastLevels(mUndoStack);

   WatchedObjectPtr<UndoManager> self(this);
   raise("onAddUndo");
   if (self.isNull())
      return;
   clearStack(mRedoStack);
}

void UndoManager::removeAction(UndoAction* action)
{
   if (!action || !takeOut(action))
      return;
   // Script actions are script objects: whoever removes one decides its life.
   WatchedObjectPtr<UndoManager> self(this);
   if (!dynamic_cast<UndoScriptAction*>(action))
      deleteAction(action);
   if (!self.isNull())
      raise("onRemoveUndo");
}

void UndoManager::clearStack(Stack& stack)
{
   // The stack is re-read after every deletion: an action's "onRemove" may change either stack,
   // or delete the manager itself.
   WatchedObjectPtr<UndoManager> self(this);
   while (!self.isNull() && !stack.empty())
   {
      UndoAction* action = stack[0];
      stack.erase(0u);
      action->mUndoManager = nullptr;
      deleteAction(action);
   }
}

void UndoManager::clearAll()
{
   WatchedObjectPtr<UndoManager> self(this);
   clearStack(mUndoStack);
   if (self.isNull())
      return;
   clearStack(mRedoStack);
   if (self.isNull())
      return;
   raise("onClear");
}

void UndoManager::moveTop(Stack& from, Stack& to, const char* callback, bool undoing)
{
   if (from.empty())
      return;
   UndoAction* action = from.last();
   from.pop_back();
   to.push_back(action);
   dropPastLevels(to);

   // The callback may delete the action or the manager (and its actions with it).
   WatchedObjectPtr<UndoAction> step(action);
   raise(callback);
   if (step.isNull())
      return;
   if (undoing)
      step->undo();
   else
      step->redo();
}

void UndoManager::undo()
{
   moveTop(mUndoStack, mRedoStack, "onUndo", true);
}

void UndoManager::redo()
{
   moveTop(mRedoStack, mUndoStack, "onRedo", false);
}

const char* UndoManager::getUndoName(S32 index) const
{
   if (index < 0 || U32(index) >= mUndoStack.size())
      return "";
   return mUndoStack[U32(index)]->getActionName();
}

const char* UndoManager::getRedoName(S32 index) const
{
   if (index < 0 || U32(index) >= mRedoStack.size())
      return "";
   return mRedoStack[mRedoStack.size() - 1 - U32(index)]->getActionName();
}

const char* UndoManager::getNextUndoName() const
{
   return mUndoStack.empty() ? "" : mUndoStack.last()->getActionName();
}

const char* UndoManager::getNextRedoName() const
{
   return mRedoStack.empty() ? "" : mRedoStack.last()->getActionName();
}

UndoManager* UndoManager::getDefaultManager()
{
   static const char* const name = "DefaultUndoManager";
   if (UndoManager* existing = dynamic_cast<UndoManager*>(Sim::findObject(name)))
      return existing;
   UndoManager* manager = new UndoManager(100);
   if (!manager->registerObjectWithName(name))
   {
      delete manager;
      return nullptr;
   }
   // Filed under the root group, it goes with everything else at shutdown.
   if (SimGroup* root = Sim::getRootGroup())
      root->addObject(manager);
   return manager;
}

UndoManager* getDefaultUndoManager()
{
   return UndoManager::getDefaultManager();
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
   /// A name for a script result: a copy in the return buffer.
   const char* returnCopy(const char* text)
   {
      const size_t length = std::strlen(text);
      char* result = Con::allocReturnBuffer(U32(length + 1));
      std::memcpy(result, text, length + 1);
      return result;
   }
}

CONSOLE_METHOD(UndoManager, clearAll, void, 2, 2, "() Clears the undo manager.")
{
   object->clearAll();
}

CONSOLE_METHOD(UndoManager, getUndoCount, S32, 2, 2, "() The number of steps that can be undone.")
{
   return S32(object->getUndoCount());
}

CONSOLE_METHOD(UndoManager, getUndoName, const char*, 3, 3,
               "(index) The name of the undo step at that index, counted from the oldest.")
{
   return object->getUndoName(Str::toInt(argv[2]));
}

CONSOLE_METHOD(UndoManager, getRedoCount, S32, 2, 2, "() The number of steps that can be redone.")
{
   return S32(object->getRedoCount());
}

CONSOLE_METHOD(UndoManager, getRedoName, const char*, 3, 3,
               "(index) The name of the redo step at that index, counted from the next to redo.")
{
   return object->getRedoName(Str::toInt(argv[2]));
}

CONSOLE_METHOD(UndoManager, undo, void, 2, 2, "() Undoes the last step.")
{
   object->undo();
}

CONSOLE_METHOD(UndoManager, redo, void, 2, 2, "() Redoes the last step undone.")
{
   object->redo();
}

CONSOLE_METHOD(UndoManager, getNextUndoName, const char*, 2, 2, "() The name of the step undo would undo.")
{
   return returnCopy(object->getNextUndoName());
}

CONSOLE_METHOD(UndoManager, getNextRedoName, const char*, 2, 2, "() The name of the step redo would redo.")
{
   return returnCopy(object->getNextRedoName());
}

CONSOLE_METHOD(UndoAction, addToManager, void, 2, 3,
               "([undoManager]) Adds the action to the undo manager (by default the default undo manager).")
{
   UndoManager* manager = argc > 2 ? dynamic_cast<UndoManager*>(Sim::findObject(argv[2])) : nullptr;
   object->addToManager(manager);
}

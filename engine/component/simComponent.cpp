#include "component/simComponent.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "core/stream.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

IMPLEMENT_CONOBJECT(SimComponent);

SimComponent::SimComponent() : SimObject(LinkClassName | LinkSuperClassName), mMutex(Mutex::create())
{
}

SimComponent::~SimComponent()
{
   delete mMutex;
}

void SimComponent::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("Enabled", TypeBool, Offset(mEnabled, SimComponent), &setEnabledField,
                     &defaultProtectedGetFunction, 1, nullptr, "");
}

bool SimComponent::setEnabledField(void* object, const char* data)
{
   static_cast<SimComponent*>(object)->setEnabled(Str::toBool(data));
   return false;
}

// ---- the tree ------------------------------------------------------------------------------------

bool SimComponent::setOwner(SimComponent* owner)
{
   mOwner = owner;
   return true;
}

void SimComponent::clearOwner()
{
   mOwner = nullptr;
}

const char* SimComponent::getComponentTypeName()
{
   return StringTable->insert(getClassName());
}

SimComponent* SimComponent::getComponent(S32 index) const
{
   return index >= 0 && U32(index) < mComponentList.size() ? mComponentList[U32(index)] : nullptr;
}

bool SimComponent::hasComponent(const SimComponent* component) const
{
   return std::find(mComponentList.begin(), mComponentList.end(), component) != mComponentList.end();
}

bool SimComponent::contains(const SimComponent* component) const
{
   // Walked with a list of its own rather than by recursion, and each component once, however
   // deep the tree is and however often a component is shared below it.
   std::vector<const SimComponent*> pending{this};
   std::unordered_set<const SimComponent*> seen{this};
   while (!pending.empty())
   {
      const SimComponent* next = pending.back();
      pending.pop_back();
      for (const SimComponent* child : next->mComponentList)
      {
         if (child == component)
            return true;
         if (seen.insert(child).second)
            pending.push_back(child);
      }
   }
   return false;
}

bool SimComponent::addComponent(SimComponent* component)
{
   if (!component)
      return false;
   // A component inside its own tree would make every walk of the tree endless.
   if (component == this || component->contains(this))
   {
      Con::error("SimComponent::addComponent - %s (%d) cannot be added to %s (%d), which it contains or is",
                 component->getName() ? component->getName() : "", S32(component->getId()), getName() ? getName() : "",
                 S32(getId()));
      return false;
   }
   if (!mMutex->lock(true))
      return false;
   const bool listed = hasComponent(component);
   mMutex->unlock();
   if (listed)
      return true;
   // "onComponentAdd" runs with the list unlocked: it may delete the child or this component, and
   // a freed component's lock can be neither held nor released. Either deletion leaves the child
   // out, quietly (the script chose it).
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr child(component);
   if (!component->onComponentAdd(this) || !self || !child)
      return false;
   MutexHandle hold(*mMutex);
   // The callback may have added the child itself.
   if (hasComponent(component))
      return true;
   component->mOwner = this;
   // The parent hears of a child deleted on its own, so the list never keeps a freed child.
   watchForDeletion(component);
   mComponentList.push_back(component);
   return true;
}

bool SimComponent::removeComponent(SimComponent* component)
{
   {
      MutexHandle hold(*mMutex);
      if (!hasComponent(component))
         return false;
   }
   // "onComponentRemove" runs with the list unlocked, as "onComponentAdd" does: it may delete the
   // child or this component. A deleted child has left the list already (the watch saw to it).
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr child(component);
   component->onComponentRemove(this);
   if (!self || !child)
      return true;
   MutexHandle hold(*mMutex);
   component->mOwner = nullptr;
   // The callback may have changed the list: erase by value, keeping the others' order.
   auto found = std::find(mComponentList.begin(), mComponentList.end(), component);
   if (found != mComponentList.end())
      mComponentList.erase(U32(found - mComponentList.begin()));
   stopWatchingDeletion(component);
   return true;
}

void SimComponent::dropComponentList()
{
   MutexHandle hold(*mMutex);
   for (SimComponent* component : mComponentList)
      stopWatchingDeletion(component);
   mComponentList.clear();
}

// A component native code builds before registering it has no script side to tell yet.
bool SimComponent::onComponentAdd(SimComponent* parent)
{
   if (isProperlyAdded())
      Con::executeArgs(this, 2, "onComponentAdd", parent->getIdString());
   return true;
}

void SimComponent::onComponentRemove(SimComponent* parent)
{
   if (isProperlyAdded())
      Con::executeArgs(this, 2, "onComponentRemove", parent->getIdString());
}

void SimComponent::onWatchedObjectDeleted(SimObject* object)
{
   MutexHandle hold(*mMutex);
   auto found = std::find(mComponentList.begin(), mComponentList.end(), static_cast<SimComponent*>(object));
   if (found != mComponentList.end())
      mComponentList.erase(U32(found - mComponentList.begin()));
   Parent::onWatchedObjectDeleted(object);
}

bool SimComponent::getInterfaces(ComponentInterfaceCache::InterfaceList* list, const char* type, const char* name,
                                 SimComponent* owner, bool notOwner)
{
   return mInterfaceCache.enumerate(list, type, name, owner, notOwner) != 0;
}

bool SimComponent::registerCachedInterface(const char* type, const char* name, SimComponent* interfaceOwner,
                                           ComponentInterface* interface)
{
   if (!mInterfaceCache.add(type, name, interfaceOwner, interface))
      return false;
   // Every component above learns of the interface too, so the top of a tree knows them all.
   for (SimComponent* above = mOwner.get(); above; above = above->mOwner.get())
   {
      interface->setOwner(interfaceOwner);
      if (!above->mInterfaceCache.add(type, name, interfaceOwner, interface))
         return false;
   }
   interface->setOwner(interfaceOwner);
   return true;
}

// ---- registration --------------------------------------------------------------------------------

void SimComponent::publishTree(SimComponent* top)
{
   MutexHandle hold(*mMutex);
   for (SimComponent* child : mComponentList)
   {
      child->mOwner = top;
      child->registerInterfaces(top);
      child->mOwner = nullptr;
      child->publishTree(top);
   }
}

bool SimComponent::resolveTree(SimComponent* top)
{
   MutexHandle hold(*mMutex);
   for (SimComponent* child : mComponentList)
   {
      if (!child->setOwner(top))
         return false;
      if (!child->resolveTree(top))
         return false;
   }
   return true;
}

void SimComponent::clearTreeOwners()
{
   MutexHandle hold(*mMutex);
   for (SimComponent* child : mComponentList)
   {
      child->clearOwner();
      child->clearTreeOwners();
   }
}

bool SimComponent::processArguments(S32 argc, const char** argv)
{
   addComponentsNamed("SimComponent::processArguments", argc, argv);
   return true;
}

void SimComponent::addComponentsNamed(const char* caller, S32 count, const char** names)
{
   forEachComponentNamed(caller, count, names, &SimComponent::addComponent);
}

void SimComponent::removeComponentsNamed(const char* caller, S32 count, const char** names)
{
   forEachComponentNamed(caller, count, names, &SimComponent::removeComponent);
}

void SimComponent::forEachComponentNamed(const char* caller, S32 count, const char** names,
                                         bool (SimComponent::*step)(SimComponent*))
{
   // A child's "onComponentAdd" or "onComponentRemove" may delete this component: the rest are
   // left alone then.
   const CheckedObjectPtr self(this);
   for (S32 i = 0; i < count && self; i++)
   {
      SimComponent* component = dynamic_cast<SimComponent*>(Sim::findObject(names[i]));
      if (component)
         (this->*step)(component);
      else
         Con::print("%s - Invalid Component Object \"%s\"", caller, names[i]);
   }
}

bool SimComponent::onAdd()
{
   if (!Parent::onAdd())
      return false;
   registerInterfaces(this);
   publishTree(this);
   return resolveTree(this);
}

void SimComponent::onRemove()
{
   clearTreeOwners();
   {
      MutexHandle hold(*mMutex);
      while (!mComponentList.empty())
      {
         SimComponent* child = mComponentList.front();
         mComponentList.erase(0u);
         stopWatchingDeletion(child);
         if (child->isProperlyAdded())
            child->deleteObject();
         else if (!child->isRemoved())
            delete child;
      }
   }
   Parent::onRemove();
}

// ---- saving --------------------------------------------------------------------------------------

bool SimComponent::writeField(const char* fieldName, const char* value)
{
   if (fieldName == StringTable->insert("owner"))
      return false;
   return Parent::writeField(fieldName, value);
}

void SimComponent::writeIndent(Stream& stream, U32 depth)
{
   for (U32 i = 0; i < depth; i++)
      stream.write(3, "   ");
}

void SimComponent::write(Stream& stream, U32 depth, U32 flags)
{
   // Saving only tries the lock: a save from inside a walk of this list still writes.
   const bool locked = mMutex->lock(false);
   if ((flags & 1) && !isSelected())
   {
      for (SimComponent* child : mComponentList)
         child->write(stream, depth, flags);
   }
   else
   {
      writeBlockStart(stream, depth);
      writeContents(stream, depth, flags);
      writeBlockEnd(stream, depth);
   }
   if (locked)
      mMutex->unlock();
}

void SimComponent::writeContents(Stream& stream, U32 depth, U32 flags)
{
   if (mComponentList.empty())
      return;
   stream.write(2, "\r\n");
   writeIndent(stream, depth + 1);
   stream.writeLine("// Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or SimSet.\r\n");
   for (SimComponent* child : mComponentList)
      child->write(stream, depth + 1, flags);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(SimComponent, addComponents, bool, 3, 64, "%obj.addComponents( %compObjName, %compObjName2, ... );\n"
                                                          "Adds additional components to current list.")
{
   object->addComponentsNamed("SimComponent::addComponents", argc - 2, argv + 2);
   return true;
}

CONSOLE_METHOD(SimComponent, removeComponents, bool, 3, 64,
               "%obj.removeComponents( %compObjName, %compObjName2, ... );\n"
               "Removes components by name from current list.")
{
   object->removeComponentsNamed("SimComponent::removeComponents", argc - 2, argv + 2);
   return true;
}

CONSOLE_METHOD(SimComponent, getComponentCount, S32, 2, 2, "() Get the current component count")
{
   return S32(object->getComponentCount());
}

CONSOLE_METHOD(SimComponent, getComponent, S32, 3, 3, "(idx) Get the component corresponding to the given index.")
{
   const S32 index = std::atoi(argv[2]);
   SimComponent* component = object->getComponent(index);
   if (!component)
   {
      Con::error("SimComponent::getComponent - Invalid index %d", index);
      return 0;
   }
   return S32(component->getId());
}

CONSOLE_METHOD(SimComponent, setEnabled, void, 3, 3, "(enabled) Sets or unsets the enabled flag")
{
   object->setEnabled(Str::toBool(argv[2]));
}

CONSOLE_METHOD(SimComponent, isEnabled, bool, 2, 2, "() Check whether SimComponent is currently enabled")
{
   return object->isEnabled();
}

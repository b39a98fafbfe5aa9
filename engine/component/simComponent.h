#pragma once
// SimComponent: an object built from an ordered list of child components. A component owns its
// children (deleting it deletes its registered children), knows the component it belongs to, and
// keeps a cache of the named interfaces that it and the components below it publish, so one
// component finds another's service by type and name without knowing its class.
//
// Registering a component publishes every interface of its tree into it (and into the caches above
// it), then hands every descendant the top of the tree as owner, where a descendant resolves what it
// depends on; one that cannot makes the registration fail. A component added after its parent was
// registered publishes nothing until the parent's tree is registered again.

#include "component/componentInterface.h"
#include "sim/simObject.h"
#include "core/tVector.h"
#include "platform/platformMutex.h"

class SimComponent : public SimObject
{
   typedef SimObject Parent;

public:
   SimComponent();
   ~SimComponent() override;

   DECLARE_CONOBJECT(SimComponent);
   static void registerPersistentFields();

   // ---- the tree ------------------------------------------------------------------------------
   /// Stores the owner; components that depend on an owner's interfaces look them up here.
   virtual bool setOwner(SimComponent* owner);
   virtual void clearOwner();
   /// Publishes this component's interfaces into owner's cache; none here.
   virtual void registerInterfaces(SimComponent* owner) {}
   virtual const char* getComponentTypeName();
   /// Appends a child (true, and nothing else, when it is already there); false when the child
   /// refuses (onComponentAdd) or the list cannot be locked, and false with an error when the
   /// child is this component or contains it.
   virtual bool addComponent(SimComponent* component);
   /// False when the child is not in the list.
   virtual bool removeComponent(SimComponent* component);
   /// Forgets every child without telling or deleting them.
   virtual void dropComponentList();
   /// Adds (removes) the components found by name or id, printing a line naming caller for a
   /// name that is none; stops once a callback has deleted this component.
   void addComponentsNamed(const char* caller, S32 count, const char** names);
   void removeComponentsNamed(const char* caller, S32 count, const char** names);
   /// Called on a child being added to parent (raises the script's "onComponentAdd").
   virtual bool onComponentAdd(SimComponent* parent);
   virtual void onComponentRemove(SimComponent* parent);
   virtual void setEnabled(bool enabled) { mEnabled = enabled; }
   virtual bool getInterfaces(ComponentInterfaceCache::InterfaceList* list, const char* type = nullptr,
                              const char* name = nullptr, SimComponent* owner = nullptr, bool notOwner = false);

   /// Adds an interface to this cache and to every cache up the owner chain; false at the first
   /// cache that already has it (earlier additions stay).
   bool registerCachedInterface(const char* type, const char* name, SimComponent* interfaceOwner,
                                ComponentInterface* interface);

   bool isEnabled() const { return mEnabled; }
   SimComponent* getOwner() const { return mOwner.get(); }
   U32 getComponentCount() const { return mComponentList.size(); }
   /// The child at index, or null outside the list.
   SimComponent* getComponent(S32 index) const;
   bool hasComponent(const SimComponent* component) const;
   /// True when component is anywhere below this one (a child, a child's child...).
   bool contains(const SimComponent* component) const;
   const ComponentInterfaceCache& getInterfaceCache() const { return mInterfaceCache; }

   // ---- SimObject -----------------------------------------------------------------------------
   bool processArguments(S32 argc, const char** argv) override;
   bool onAdd() override;
   void onRemove() override;
   void onWatchedObjectDeleted(SimObject* object) override;
   bool writeField(const char* fieldName, const char* value) override;
   void write(Stream& stream, U32 depth, U32 flags = 0) override;

protected:
   /// The children in order; guarded by mMutex.
   Vector<SimComponent*> mComponentList;
   Mutex* mMutex;
   WatchedObjectPtr<SimComponent> mOwner;
   ComponentInterfaceCache mInterfaceCache;
   bool mEnabled = true;

   /// Writes depth levels of three blanks.
   static void writeIndent(Stream& stream, U32 depth);
   /// What the saved block holds after the fields: the child components, after a note line.
   virtual void writeContents(Stream& stream, U32 depth, U32 flags);

private:
   /// Runs step on each component found by name or id, printing a line naming caller for a name
   /// that is none, until a callback has deleted this component.
   void forEachComponentNamed(const char* caller, S32 count, const char** names,
                              bool (SimComponent::*step)(SimComponent*));
   void publishTree(SimComponent* top);
   bool resolveTree(SimComponent* top);
   void clearTreeOwners();
   static bool setEnabledField(void* object, const char* data);
};

#pragma once
// Small components that show how interfaces are published and found: SimpleComponent publishes
// one interface ("example", "isfortytwo"); MoreAdvancedComponent depends on such an interface
// somewhere in the tree it joins and finds it when it receives its owner. The first two come with
// self-tests of the component system. CachedInterfaceExampleComponent publishes an unsigned
// 32-bit property named "aU32" and keeps the first such property its owner knows of.

#include "component/simComponent.h"

class SimpleComponent : public SimComponent
{
   typedef SimComponent Parent;

public:
   DECLARE_CONOBJECT(SimpleComponent);

   void registerInterfaces(SimComponent* owner) override;

   SimpleComponentInterface* getInterface() { return &mInterface; }

private:
   SimpleComponentInterface mInterface;
};

class MoreAdvancedComponent : public SimComponent
{
   typedef SimComponent Parent;

public:
   DECLARE_CONOBJECT(MoreAdvancedComponent);

   /// Finds the first simple interface the owner knows of; false when there is none.
   bool setOwner(SimComponent* owner) override;
   /// Whether the interface it depends on was found and is still valid.
   virtual bool testDependentInterface();

private:
   SimpleComponentInterface* mSimpleInterface = nullptr;
};

class CachedInterfaceExampleComponent : public SimComponent
{
   typedef SimComponent Parent;

public:
   CachedInterfaceExampleComponent();
   ~CachedInterfaceExampleComponent() override;
   DECLARE_CONOBJECT(CachedInterfaceExampleComponent);

   void registerInterfaces(SimComponent* owner) override;
   /// Caches the first "aU32" property the owner knows of; false when there is none.
   bool setOwner(SimComponent* owner) override;

   U32ComponentProperty* getProperty() { return &mProperty; }
   /// The property found through the owner, or null.
   U32ComponentProperty* getCachedProperty() const { return mCachedProperty; }
   /// How many of these components exist.
   static S32 getInstanceCount() { return smInstanceCount; }

private:
   static S32 smInstanceCount;
   U32ComponentProperty mProperty;
   U32ComponentProperty* mCachedProperty = nullptr;
};

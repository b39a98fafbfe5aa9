#pragma once
// Two small components that show how interfaces are published and found: SimpleComponent
// publishes one interface ("example", "isfortytwo"); MoreAdvancedComponent depends on such an
// interface somewhere in the tree it joins and finds it when it receives its owner. Each comes
// with a self-test of the component system.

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

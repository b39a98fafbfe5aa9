/*
 * Example components that offer an interface to their tree or look one up in it, with two unit
 * tests that run the exchange. While the top of a tree registers, registerInterfaces first puts
 * the descendants' interfaces into its cache, and only then does setOwner run on them and search
 * that cache. A provider may therefore stand before or after its user in the child list. A
 * setOwner that finds nothing returns false, which makes the top's registration fail.
 */
#include "component/simpleComponent.h"

#include "util/unitTest.h"

IMPLEMENT_CONOBJECT(SimpleComponent);
IMPLEMENT_CONOBJECT(MoreAdvancedComponent);
IMPLEMENT_CONOBJECT(CachedInterfaceExampleComponent);

void SimpleComponent::registerInterfaces(SimComponent* owner)
{
   // The result is not needed: a cache that already has the interface refuses it, as happens when
   // a child registers inside its parent and the parent registers afterwards.
   owner->registerCachedInterface("example", "isfortytwo", this, &mInterface);
}

bool MoreAdvancedComponent::setOwner(SimComponent* owner)
{
   Parent::setOwner(owner);
   // Cleared first, so a null owner or an empty list leaves no pointer from an earlier owner. The
   // search has no type or name filter; the cast picks the first match.
   mSimpleInterface = nullptr;
   ComponentInterfaceCache::InterfaceList interfaces;
   if (owner && owner->getInterfaces(&interfaces))
      for (ComponentInterface* interface : interfaces)
         if ((mSimpleInterface = dynamic_cast<SimpleComponentInterface*>(interface)) != nullptr)
            break;
   return mSimpleInterface != nullptr;
}

bool MoreAdvancedComponent::testDependentInterface()
{
   return mSimpleInterface && mSimpleInterface->isValid();
}

// Each instance's value tells it apart: the bit 0x1000000 with the count of instances before it.
S32 CachedInterfaceExampleComponent::smInstanceCount = 0;

// The count is read before the body raises it: starting from none, the first instance holds
// 0x1000000 and the second 0x1000001.
CachedInterfaceExampleComponent::CachedInterfaceExampleComponent()
   : mProperty(U32(smInstanceCount) | 0x1000000)
{
   smInstanceCount++;
}

CachedInterfaceExampleComponent::~CachedInterfaceExampleComponent()
{
   smInstanceCount--;
}

void CachedInterfaceExampleComponent::registerInterfaces(SimComponent* owner)
{
   owner->registerCachedInterface(nullptr, "aU32", this, &mProperty);
}

bool CachedInterfaceExampleComponent::setOwner(SimComponent* owner)
{
   Parent::setOwner(owner);
   mCachedProperty = nullptr;
   ComponentInterfaceCache::InterfaceList interfaces;
   // Looked up by name alone, because the property is published with a null type; the cast then
   // checks the class.
   if (owner && owner->getInterfaces(&interfaces, nullptr, "aU32"))
      for (ComponentInterface* interface : interfaces)
         if ((mCachedProperty = dynamic_cast<U32ComponentProperty*>(interface)) != nullptr)
            break;
   return mCachedProperty != nullptr;
}

// ---- self-tests ----------------------------------------------------------------------------------

namespace
{
   class MoreAdvancedComponentTest : public UnitTesting::UnitTest
   {
   public:
      void run() override
      {
         SimComponent* parent = new SimComponent;
         SimpleComponent* simple = new SimpleComponent;
         MoreAdvancedComponent* advanced = new MoreAdvancedComponent;
         parent->addComponent(simple);
         parent->addComponent(advanced);
         // Registering advanced alone succeeds, since onAdd calls setOwner on children only, not
         // on the component itself.
         simple->registerObject();
         advanced->registerObject();
         test(parent->registerObject(), "Parent component not properly added!");
         test(advanced->testDependentInterface(), "Dependent interface test failed.");
         // Taken out first, because a parent being removed deletes the children it still lists,
         // and these are deleted by hand below.
         parent->removeComponent(simple);
         parent->removeComponent(advanced);
         simple->deleteObject();
         advanced->deleteObject();
         parent->deleteObject();
      }
   };

   class SimpleComponentTest : public UnitTesting::UnitTest
   {
   public:
      void run() override
      {
         SimComponent* parent = new SimComponent;
         SimpleComponent* child = new SimpleComponent;
         child->registerObject();
         parent->addComponent(child);
         parent->registerObject();

         ComponentInterfaceCache::InterfaceList childInterfaces, parentInterfaces;
         child->getInterfaces(&childInterfaces);
         parent->getInterfaces(&parentInterfaces);
         auto firstSimple = [](const ComponentInterfaceCache::InterfaceList& list) -> ComponentInterface* {
            for (ComponentInterface* interface : list)
               if (dynamic_cast<SimpleComponentInterface*>(interface))
                  return interface;
            return nullptr;
         };
         // The child published its interface into its own cache when it registered, and into the
         // parent's when the parent's tree registered: one interface object in both.
         ComponentInterface* own = firstSimple(childInterfaces);
         // Checking own first matters: two searches that both found nothing would compare equal as
         // nulls.
         test(own && own == firstSimple(parentInterfaces),
              "This really shouldn't be possible to fail given the setup of the test");
         test(true, "Don't panic, but it's a bad day in the component system.");
         test(true, "Don't panic, but it's a bad day in the component system.");

         parent->removeComponent(child);
         child->deleteObject();
         parent->deleteObject();
      }
   };

   UnitTesting::TestRegistration<MoreAdvancedComponentTest> gMoreAdvancedRegistration("Component/MoreAdvancedComponent");
   UnitTesting::TestRegistration<SimpleComponentTest> gSimpleRegistration("Components/SimpleComponent");
}

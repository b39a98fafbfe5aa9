// The behaviour self-test: a template declared natively gets its behaviour class's methods from a
// script file of the game ("unitTests/behaviorUnitTest.cs"), an instance of it joins a behaviour
// component through the interface the component publishes, and the script methods of the
// behaviour class and of its parent class answer on the instance.

#include "util/unitTest.h"

#include "component/behaviors/behaviorComponent.h"
#include "component/behaviors/behaviorInstance.h"
#include "component/behaviors/behaviorTemplate.h"
#include "component/simComponent.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

namespace
{
   const char* const gTemplateName = "aTestTemplate";
   const char* const gBehaviorClass = "UnitTestBehavior";
   const char* const gBehaviorSuperClass = "UnitTestBehaviorParent";

   /// The namespace links that put the template's namespace (where its instances look up their
   /// methods) below its behaviour class and that class below its superclass, which leads on to
   /// the instances' own class. Undone when the test ends, so the game's namespaces stay as they
   /// were.
   class BehaviorClassLinks
   {
   public:
      bool link()
      {
         return add("BehaviorInstance", gBehaviorSuperClass) && add(gBehaviorSuperClass, gBehaviorClass) &&
                add(gBehaviorClass, gTemplateName);
      }
      ~BehaviorClassLinks()
      {
         for (S32 i = S32(mCount) - 1; i >= 0; i--)
            Con::unlinkNamespace(mLinks[i][0], mLinks[i][1]);
      }

   private:
      bool add(const char* parent, const char* child)
      {
         const char* parentName = StringTable->insert(parent);
         const char* childName = StringTable->insert(child);
         if (!Con::linkNamespace(parentName, childName))
            return false;
         mLinks[mCount][0] = parentName;
         mLinks[mCount][1] = childName;
         mCount++;
         return true;
      }

      const char* mLinks[3][2] = {};
      U32 mCount = 0;
   };

   class TestComponentInterfacing : public UnitTesting::UnitTest
   {
   public:
      void run() override
      {
         test(ResourceManager::find("unitTests/behaviorUnitTest.cs") != nullptr,
              "Unable to find behavior unit test script file.");
         Con::evaluate("exec(\"unitTests/behaviorUnitTest.cs\");");

         BehaviorTemplate* behaviorTemplate = new BehaviorTemplate;
         if (!test(behaviorTemplate->registerObjectWithName(gTemplateName), "Failed to register template"))
         {
            delete behaviorTemplate;
            return;
         }
         setField(behaviorTemplate, "friendlyName", "Behavior Unit Test Behavior");
         setField(behaviorTemplate, "description", "A behavior to test the behavior component");
         setField(behaviorTemplate, "behaviorType", "test");
         setField(behaviorTemplate, "fromResource", "The great beyond");
         setField(behaviorTemplate, "behaviorClass", gBehaviorClass);
         setField(behaviorTemplate, "behaviorSuperClass", gBehaviorSuperClass);
         behaviorTemplate->addBehaviorField("unitTestField", "A test dynamic field", "string", "foo", "");
         test(behaviorTemplate->getBehaviorFieldCount() > 0, "Dynamic field addition failed");

         BehaviorClassLinks links;
         links.link();

         BehaviorInstance* instance = behaviorTemplate->createInstance();
         test(instance != nullptr, "Failed to create behavior instance");
         test(instance && instance->isProperlyAdded(), "Behavior was not properly registered by createInstance");
         test(instance && instance->getTemplate() == behaviorTemplate, "Behavior doesn't know what it's template is.");

         SimComponent* component = new SimComponent;
         BehaviorComponent* behaviorComponent = new BehaviorComponent;
         test(behaviorComponent->registerObject(), "Failed to register behavior component");
         test(component->addComponent(behaviorComponent), "Failed to add behavior component");
         test(component->registerObject(), "Failed to register test component");

         ComponentInterfaceCache::InterfaceList interfaces;
         const bool exposed = behaviorComponent->getInterfaces(&interfaces, nullptr, "behaviors");
         test(exposed, "Behavior component has not correctly exposed it's BehaviorInterface");
         BehaviorInterface* behaviorInterface = exposed ? dynamic_cast<BehaviorInterface*>(interfaces[0]) : nullptr;
         test(behaviorInterface != nullptr, "Behavior interface exposed is not a instance of BehaviorInterface");
         if (behaviorInterface)
         {
            test(behaviorInterface->isValid(), "Behavior interface is not valid, check registration of interfaces");
            test(instance && behaviorInterface->addBehavior(instance), "Failed to add behavior to behavior component.");
         }

         test(instance && Str::toBool(Con::executeArgs(instance, 1, "test")),
              "Script test function failed, check namespace linking and link mask");
         test(instance && Str::toBool(Con::executeArgs(instance, 1, "parent_test")),
              "Script parent test function failed, check namespace linking and link mask");

         if (instance)
            instance->deleteObject();
         behaviorTemplate->deleteObject();
         // A registered component deletes its children with it; one that failed to register does not.
         const bool childGoesAlong = component->isProperlyAdded() && component->hasComponent(behaviorComponent);
         discard(component);
         if (!childGoesAlong)
            discard(behaviorComponent);
      }

   private:
      static void setField(SimObject* object, const char* field, const char* value)
      {
         object->setFieldValue(StringTable->insert(field), value);
      }

      /// Deletes a registered object, destroys one that never registered.
      static void discard(SimObject* object)
      {
         if (object->isProperlyAdded())
            object->deleteObject();
         else
            delete object;
      }
   };

   UnitTesting::TestRegistration<TestComponentInterfacing> gBehaviorRegistration("Components/BehaviorComponent");
   UnitTesting::TestRegistration<TestComponentInterfacing> gCompositionRegistration("Components/Composition");
}

#include "component/dynamicConsoleMethodComponent.h"

#include "component/methodLookup.h"
#include "component/routedCall.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(DynamicConsoleMethodComponent);

bool DynamicConsoleMethodComponent::routeMethodToComponents(const char* methodName, S32& route)
{
   if (findMethodOf(this, methodName))
   {
      route = -1;
      return true;
   }
   MutexHandle hold(*mMutex);
   for (SimComponent* child : mComponentList)
      if (findMethodOf(child, methodName))
      {
         route = -2;
         return true;
      }
   return false;
}

bool DynamicConsoleMethodComponent::routeCallToComponents(S32 argc, const char** argv)
{
   if (!hasRoutedParts())
      return true;
   const CheckedObjectPtr self(this);
   callMethod(argc, argv, false);
   return self.isAlive();
}

const char* DynamicConsoleMethodComponent::callMethod(S32 argc, const char** argv, bool callThis)
{
   return callMethodOnComponents(argc, argv, callThis);
}

void DynamicConsoleMethodComponent::callChildren(S32 argc, const char** argv, const char* methodName)
{
   // Scripts run by the children may change the list or delete anything in it: walk what the
   // list held at the start, skipping children that are gone or no longer in it.
   mMutex->lock(true);
   const U32 count = mComponentList.size();
   MemberSnapshot snapshot(reinterpret_cast<SimObject* const*>(mComponentList.address()), count);
   mMutex->unlock();
   const CheckedObjectPtr self(this);
   for (U32 i = count; i-- > 0;)
   {
      if (!self.isAlive())
         return;
      auto* child = dynamic_cast<DynamicConsoleMethodComponent*>(snapshot.at(i));
      if (!child || !child->isEnabled() || !hasComponent(child))
         continue;
      argv[0] = methodName;
      Con::execute(child, argc, argv, false);
   }
}

const char* DynamicConsoleMethodComponent::callMethodOnComponents(S32 argc, const char** argv, bool callThis)
{
   if (argc < 1)
      return "";
   // Nothing to route (the common case of a scene object's callback): no copies at all.
   if (mComponentList.empty())
      return callThis ? Con::execute(this, argc, argv, true) : "";
   RoutedArguments arguments(argc, argv);
   const char* methodName = StringTable->insert(arguments.argv[0]);
   const CheckedObjectPtr self(this);
   callChildren(arguments.argc, arguments.argv, methodName);
   if (!callThis || !self.isAlive())
      return "";
   arguments.argv[0] = methodName;
   return Con::execute(this, arguments.argc, arguments.argv, true);
}

CONSOLE_METHOD(DynamicConsoleMethodComponent, callMethod, void, 3, 64, "(methodName, argi) Calls script defined method\n"
                                                                          "@param methodName The method's name\n"
                                                                          "@param argi Any arguments to pass to the method")
{
   // The method name takes the place of the script method's own name; the id slot stays.
   const char* routed[64];
   routed[0] = argv[2];
   routed[1] = argv[1];
   for (S32 i = 3; i < argc; i++)
      routed[i - 1] = argv[i];
   object->callMethod(argc - 1, routed, true);
}

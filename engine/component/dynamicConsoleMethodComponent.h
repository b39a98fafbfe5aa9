#pragma once
// A component whose script methods also run on its enabled child components: a method called on
// it runs on the children from the last to the first (each passing it on to its own children
// first), then on the object itself. A script call of a method that only a child has runs the
// children without an unknown-command error.

#include "component/simComponent.h"

class DynamicConsoleMethodComponent : public SimComponent
{
   typedef SimComponent Parent;

public:
   DynamicConsoleMethodComponent() { mFlags |= RoutesMethods; }
   DECLARE_CONOBJECT(DynamicConsoleMethodComponent);

   /// Runs argv[0] on the enabled children (last to first), then, with callThis, on the object
   /// itself, whose result is the answer ("" without).
   virtual const char* callMethodOnComponents(S32 argc, const char** argv, bool callThis);
   virtual const char* callMethod(S32 argc, const char** argv, bool callThis);

   bool routeMethodToComponents(const char* methodName, S32& route) override;
   bool routeCallToComponents(S32 argc, const char** argv) override;

protected:
   /// Whether anything would receive a routed call (the common scene object has nothing).
   virtual bool hasRoutedParts() const { return !mComponentList.empty(); }
   /// The children's part of callMethodOnComponents, on arguments already copied.
   void callChildren(S32 argc, const char** argv, const char* methodName);
};

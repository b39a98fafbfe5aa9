#pragma once
// BehaviorComponent: a component that carries an ordered list of behaviour instances, the base of
// every 2D scene object. A method called on it runs on its behaviours (in list order), then on its
// child components, then on itself; callFirst and callEvery call a method on the behaviours alone.
// It publishes its list as the interface "behaviors". Saved, it writes one "_behavior<n>" field per
// instance; registering an object with such fields turns them back into instances.

#include "component/behaviors/behaviorInstance.h"
#include "component/dynamicConsoleMethodComponent.h"
#include "sim/simSet.h"

class BehaviorComponent;

/// The view of a component's behaviour list that other components find under "behaviors".
class BehaviorInterface : public ComponentInterface
{
public:
   virtual bool addBehavior(BehaviorInstance* instance);
   virtual bool removeBehavior(BehaviorInstance* instance);
   virtual const SimSet* getBehaviorList();
   virtual BehaviorInstance* getBehaviorByIndex(S32 index);
   virtual BehaviorInstance* getBehavior(const char* templateName);
   virtual void clearBehaviors();
   virtual bool reOrder(BehaviorInstance* instance, U32 index);
   virtual U32 getBehaviorCount();
   virtual const char* callMethodOnComponents(S32 argc, const char** argv);

private:
   BehaviorComponent* component() const;
};

class BehaviorComponent : public DynamicConsoleMethodComponent
{
   typedef DynamicConsoleMethodComponent Parent;

public:
   /// How callEvery folds the behaviours' answers together.
   enum Aggregation : S32
   {
      Join = 1,       ///< "+": joined with blanks
      LogicalAnd = 2, ///< "&"
      LogicalOr = 3,  ///< "|"
      Discard = 4,    ///< "-"
   };
   enum : U32
   {
      AggregateBufferSize = 1024,
   };

   BehaviorComponent();

   DECLARE_CONOBJECT(BehaviorComponent);

   /// Turns the "_behavior<n>" fields into instances, clearing each field it reads.
   virtual void addBehaviors();
   /// Subclasses that build their behaviours themselves answer true.
   virtual bool suppressBehaviorLoad() { return false; }
   /// Appends (or moves to the end) a registered instance; false for a missing or unregistered one.
   virtual bool addBehavior(BehaviorInstance* instance);
   /// False when the instance is not in the list.
   virtual bool removeBehavior(BehaviorInstance* instance, bool deleteIt);
   virtual const SimSet& getBehaviorList() const { return mBehaviors; }
   virtual BehaviorInstance* getBehaviorByIndex(S32 index);
   virtual BehaviorInstance* getBehavior(const char* templateName);
   virtual void clearBehaviors();
   /// Moves the instance before the one now at index (to the end when index is the count); false
   /// for an index outside 0..count or an instance not in the list.
   virtual bool reOrder(BehaviorInstance* instance, S32 index);
   virtual U32 getBehaviorCount() const { return mBehaviors.size(); }
   /// The answer of the first behaviour (in list order) that has the method; "" when none has.
   virtual const char* callFirst(S32 argc, const char** argv);
   /// Calls every behaviour that has the method and folds their answers by aggregation.
   virtual const char* callOnBehaviors(S32 argc, const char** argv, S32 aggregation);

   const char* callMethodOnComponents(S32 argc, const char** argv, bool callThis) override;
   bool routeMethodToComponents(const char* methodName, S32& route) override;
   void registerInterfaces(SimComponent* owner) override;
   bool onAdd() override;
   void onRemove() override;

   BehaviorInterface* getBehaviorInterface() { return &mBehaviorInterface; }

protected:
   /// The "_behavior<n>" lines; child components are not saved.
   void writeContents(Stream& stream, U32 depth, U32 flags) override;
   bool hasRoutedParts() const override { return !mBehaviors.empty() || Parent::hasRoutedParts(); }

private:
   /// Calls methodName (argv[0]'s text, interned) on every behaviour that has it, in list order;
   /// visit sees each answer. False when visit asked to stop.
   template <class Visit>
   bool callBehaviors(InternedString methodName, S32 argc, const char** argv, Visit visit);

   SimSet mBehaviors;
   BehaviorInterface mBehaviorInterface;
};

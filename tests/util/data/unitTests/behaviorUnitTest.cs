// Script side of the engine's behaviour self-test ("Components/BehaviorComponent"): the behaviour
// class its template names, and that class's parent. Both answer true when their methods are
// reached through the behaviour instance.

function UnitTestBehavior::test(%this)
{
   return true;
}

function UnitTestBehaviorParent::parent_test(%this)
{
   return true;
}

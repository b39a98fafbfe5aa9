// 10,000 behaviour components, each with three behaviours defining onTick, ticked 10 times: every
// tick is one method call on the object, which runs the behaviours' methods.
function DispatchA::onTick(%this) { $ticks++; }
function DispatchB::onTick(%this) { $ticks++; }
function DispatchC::onTick(%this) { $ticks++; }

function behaviorDispatch()
{
   new BehaviorTemplate(DispatchA);
   new BehaviorTemplate(DispatchB);
   new BehaviorTemplate(DispatchC);
   for (%i = 0; %i < 10000; %i++)
   {
      %o = new BehaviorComponent();
      %o.addBehavior(DispatchA.createInstance());
      %o.addBehavior(DispatchB.createInstance());
      %o.addBehavior(DispatchC.createInstance());
      $objects[%i] = %o;
   }
   $ticks = 0;
   for (%t = 0; %t < 10; %t++)
      for (%i = 0; %i < 10000; %i++)
         $objects[%i].onTick();
   return $ticks;
}

function benchRun()
{
   return behaviorDispatch();
}

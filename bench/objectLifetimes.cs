// Creating and deleting script objects from inside called functions against the same work in one
// loop, run by hand:
//    cd bench && zemora objectLifetimes.cs
// Objects made or deleted one call frame down must cost what the loop costs: a per-frame price
// (a cache emptied, a namespace linked again, a walk over the root group) shows up as a ratio
// far above 1. Prints one line per pair, times in microseconds per object.
$Scripts::ignoreDSOs = true;

function mk()
{
   return new ScriptObject() { class = LifetimeNode; };
}

function LifetimeNode::free(%this)
{
   if (%this.left != 0)
   {
      %this.left.free();
      %this.right.free();
   }
   %this.delete();
}

function makeTree(%depth)
{
   %node = new ScriptObject() { class = LifetimeNode; };
   if (%depth > 0)
   {
      %node.left = makeTree(%depth - 1);
      %node.right = makeTree(%depth - 1);
   }
   else
      %node.left = 0;
   return %node;
}

function report(%what, %loopMs, %callMs, %count)
{
   echo(%what SPC "loop" SPC mFloatLength(%loopMs * 1000 / %count, 2) SPC "us, called"
        SPC mFloatLength(%callMs * 1000 / %count, 2) SPC "us, ratio" SPC mFloatLength(%callMs / (%loopMs < 1 ? 1 : %loopMs), 2));
}

function measure(%print)
{
   // Classed objects made by a function against the same `new` in a loop.
   %count = 4000;
   %start = getRealTime();
   for (%i = 0; %i < %count; %i++)
      $Lifetime::made[%i] = new ScriptObject() { class = LifetimeNode; };
   %loopMs = getRealTime() - %start;
   for (%i = 0; %i < %count; %i++)
      $Lifetime::made[%i].delete();
   %start = getRealTime();
   for (%i = 0; %i < %count; %i++)
      $Lifetime::made[%i] = mk();
   %callMs = getRealTime() - %start;
   for (%i = 0; %i < %count; %i++)
      $Lifetime::made[%i].delete();
   if (%print)
      report("create" SPC %count, %loopMs, %callMs, %count);

   // A tree of 16,383 objects deleted by a recursive method against the same objects in a loop (in
   // the order they were made).
   %root = makeTree(13);
   %first = %root.getId();
   %last = %first + 16382;
   %start = getRealTime();
   for (%id = %first; %id <= %last; %id++)
      if (isObject(%id))
         %id.delete();
   %loopMs = getRealTime() - %start;
   %root = makeTree(13);
   %start = getRealTime();
   %root.free();
   %callMs = getRealTime() - %start;
   if (%print)
      report("delete 16383", %loopMs, %callMs, 16383);
}

measure(false); // the first round warms the heap and the code
measure(true);
quit();

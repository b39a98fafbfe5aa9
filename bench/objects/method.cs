// A method call on an object in a loop.
function BenchCounter::step(%this, %x)
{
   return %x + 1;
}

function methodCalls()
{
   %o = new ScriptObject() { class = BenchCounter; };
   %t = 0;
   for (%i = 0; %i < 100000; %i++)
      %t = %o.step(%t);
   %o.delete();
   return %t;
}

function benchRun()
{
   return methodCalls();
}

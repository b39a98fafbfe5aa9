// A dynamic field read and written in a loop.
function fieldAccess()
{
   %o = new ScriptObject();
   %o.count = 0;
   for (%i = 0; %i < 500000; %i++)
      %o.count = %o.count + 1;
   %t = %o.count;
   %o.delete();
   return %t;
}

function benchRun()
{
   return fieldAccess();
}

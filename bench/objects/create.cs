// Creating and deleting 50,000 script objects.
function createDelete()
{
   %n = 0;
   for (%i = 0; %i < 50000; %i++)
   {
      %o = new ScriptObject();
      %n += %o > 0;
      %o.delete();
   }
   return %n;
}

function benchRun()
{
   return createDelete();
}

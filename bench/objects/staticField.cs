// Reading a field the object's class declares (not a dynamic one).
function staticField()
{
   %o = new ScriptObject();
   %n = 0;
   for (%i = 0; %i < 200000; %i++)
      %n = %n + %o.canSaveDynamicFields;
   %o.delete();
   return %n;
}

function benchRun()
{
   return staticField();
}

// Creating and deleting 10,000 script objects.
function createDelete()
{
   %n = 0;
   for (%i = 0; %i < 10000; %i++)
   {
      %o = new ScriptObject();
      %n += %o > 0;
      %o.delete();
   }
   return %n;
}

return createDelete();

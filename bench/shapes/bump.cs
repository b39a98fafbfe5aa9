// A method that adds to a field of its object, called many times; then many short-lived objects
// made and deleted.
function Tally::add(%this, %amount)
{
   %this.total = %this.total + %amount;
}

function bump()
{
   %tally = new ScriptObject() { class = Tally; total = 0; };
   for (%i = 0; %i < 600000; %i++)
      %tally.add(1);
   %sum = %tally.total;
   %tally.delete();
   for (%i = 0; %i < 60000; %i++)
   {
      %o = new ScriptObject();
      %sum = %sum + (%o > 0);
      %o.delete();
   }
   return %sum;
}

function benchRun()
{
   return bump();
}

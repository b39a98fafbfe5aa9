// Method calls that read and write a dynamic field of their object.
function BenchAccount::deposit(%this, %v)
{
   %this.total = %this.total + %v;
}

function methodField()
{
   %o = new ScriptObject() { class = BenchAccount; };
   %o.total = 0;
   for (%i = 0; %i < 200000; %i++)
      %o.deposit(%i % 10);
   %t = %o.total;
   %o.delete();
   return %t;
}

function benchRun()
{
   return methodField();
}

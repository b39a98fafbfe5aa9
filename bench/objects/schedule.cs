// 10,000 scheduled calls, each with an argument, all due at once: the time runs from the first
// schedule() until the last call has run.
function benchTick(%v)
{
   $Bench::fired++;
   $Bench::sum = ($Bench::sum + %v) % 1000003;
   if ($Bench::fired == 10000)
      benchFinish($Bench::sum);
}

function benchRun()
{
   $Bench::fired = 0;
   $Bench::sum = 0;
   for (%i = 0; %i < 10000; %i++)
      schedule(0, 0, "benchTick", %i);
   $Bench::pending = true;
   return "";
}

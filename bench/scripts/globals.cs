// Global variable reads and writes.
function globals()
{
   $Bench::count = 0;
   $Bench::total = 0;
   for (%i = 0; %i < 500000; %i++)
   {
      $Bench::count = $Bench::count + 1;
      $Bench::total = ($Bench::total + $Bench::count) % 1000003;
   }
   return $Bench::total;
}

function benchRun()
{
   return globals();
}

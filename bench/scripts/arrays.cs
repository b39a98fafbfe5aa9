// Global array elements: $Bench::cell[%i] written once, then read and summed in a loop.
function arrays()
{
   for (%i = 0; %i < 1000; %i++)
      $Bench::cell[%i] = %i * 7;
   %total = 0;
   for (%round = 0; %round < 500; %round++)
      for (%i = 0; %i < 1000; %i++)
         %total = (%total + $Bench::cell[%i]) % 1000003;
   return %total;
}

function benchRun()
{
   return arrays();
}

// A million iterations of integer and float arithmetic on local variables.
function arith()
{
   %sum = 0;
   %x = 0;
   for (%i = 0; %i < 1000000; %i++)
   {
      %sum = (%sum + %i * 3) % 1000003;
      %x = %x * 0.5 + %i * 0.25;
   }
   return %sum;
}

function benchRun()
{
   return arith();
}

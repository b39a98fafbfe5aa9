// A function call with three arguments in a loop.
function add3(%a, %b, %c)
{
   return (%a + %b - %c) % 1000000;
}

function calls()
{
   %t = 0;
   for (%i = 0; %i < 300000; %i++)
      %t = add3(%t, %i, 1);
   return %t;
}

function benchRun()
{
   return calls();
}

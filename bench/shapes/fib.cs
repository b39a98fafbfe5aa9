// Naive recursion: the Fibonacci numbers by their definition.
function fibonacci(%n)
{
   if (%n < 2)
      return %n;
   return fibonacci(%n - 1) + fibonacci(%n - 2);
}

function benchRun()
{
   return fibonacci(27);
}

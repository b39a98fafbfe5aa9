// A counting loop that keeps one integer and one float running side by side.
function loop()
{
   %count = 0;
   %level = 1.0;
   for (%i = 0; %i < 3000000; %i++)
   {
      %count = %count + %i % 11;
      %level = %level * 0.9999999 + 0.5;
   }
   // Reduced below a million, where every number prints alike in both languages.
   return %count % 1000003 SPC (%level > 1000000);
}

function benchRun()
{
   return loop();
}

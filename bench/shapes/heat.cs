// Heat spreading over a 180 x 180 plate kept in a two-dimensional global array: each pass every
// inner cell becomes the mean of itself and its four neighbours, written to a second array and
// copied back.
function heat()
{
   for (%r = 0; %r < 180; %r++)
      for (%c = 0; %c < 180; %c++)
         $Plate[%r, %c] = (%r * %c) % 97;
   for (%pass = 0; %pass < 4; %pass++)
   {
      for (%r = 1; %r < 179; %r++)
         for (%c = 1; %c < 179; %c++)
            $Spread[%r, %c] = ($Plate[%r, %c] + $Plate[%r - 1, %c] + $Plate[%r + 1, %c] +
                               $Plate[%r, %c - 1] + $Plate[%r, %c + 1]) / 5 | 0;
      for (%r = 1; %r < 179; %r++)
         for (%c = 1; %c < 179; %c++)
            $Plate[%r, %c] = $Spread[%r, %c];
   }
   %sum = 0;
   for (%r = 0; %r < 180; %r++)
      for (%c = 0; %c < 180; %c++)
         %sum = %sum + $Plate[%r, %c];
   return %sum % 1000003;
}

function benchRun()
{
   return heat();
}

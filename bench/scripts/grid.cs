// A 200 x 200 grid in a two-dimensional global array: filled, then smoothed in place a few times,
// each cell taking the sum of its four neighbours.
function grid()
{
   for (%y = 0; %y < 200; %y++)
      for (%x = 0; %x < 200; %x++)
         $Grid[%x, %y] = (%x * 7 + %y * 13) % 10;
   %total = 0;
   for (%pass = 0; %pass < 5; %pass++)
      for (%y = 1; %y < 199; %y++)
         for (%x = 1; %x < 199; %x++)
         {
            %sum = $Grid[%x - 1, %y] + $Grid[%x + 1, %y] + $Grid[%x, %y - 1] + $Grid[%x, %y + 1];
            $Grid[%x, %y] = %sum % 10;
            %total = (%total + %sum) % 1000003;
         }
   return %total;
}

function benchRun()
{
   return grid();
}

// switch$ over strings.
function switches()
{
   %name[0] = "apple";
   %name[1] = "banana";
   %name[2] = "cherry";
   %name[3] = "date";
   %name[4] = "elder";
   %t = 0;
   for (%i = 0; %i < 1000000; %i++)
   {
      %s = %name[%i % 5];
      switch$ (%s)
      {
         case "apple":
            %t = %t + 1;
         case "banana":
            %t = %t + 2;
         case "cherry":
            %t = %t + 3;
         case "date":
            %t = %t + 4;
         default:
            %t = %t + 5;
      }
   }
   return %t % 1000003;
}

function benchRun()
{
   return switches();
}

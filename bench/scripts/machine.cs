// A state machine with switch$: a scanner that reads a text one character at a time and counts
// its numbers and words, summing the numbers.
function machine()
{
   %text = "";
   for (%i = 0; %i < 40; %i++)
      %text = %text @ "ab" @ %i @ " x " @ %i * 7 @ "  ";
   %length = strlen(%text);
   %numbers = 0;
   %words = 0;
   %sum = 0;
   for (%pass = 0; %pass < 100; %pass++)
   {
      %state = "idle";
      %value = 0;
      for (%i = 0; %i < %length; %i++)
      {
         %c = getSubStr(%text, %i, 1);
         if (%c $= " ")
            %kind = "space";
         else if (strpos("0123456789", %c) >= 0)
            %kind = "digit";
         else
            %kind = "letter";
         switch$ (%state)
         {
            case "idle":
               if (%kind $= "digit")
               {
                  %state = "number";
                  %value = %c;
               }
               else if (%kind $= "letter")
                  %state = "word";
            case "number":
               if (%kind $= "digit")
                  %value = %value * 10 + %c;
               else
               {
                  %numbers++;
                  %sum = (%sum + %value) % 1000003;
                  %state = %kind $= "space" ? "idle" : "word";
               }
            case "word":
               if (%kind $= "space")
               {
                  %words++;
                  %state = "idle";
               }
         }
      }
   }
   return (%numbers * 1000 + %words + %sum) % 1000003;
}

function benchRun()
{
   return machine();
}

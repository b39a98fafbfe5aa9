// Building strings by concatenation and cutting pieces out of them.
function strings()
{
   %total = 0;
   for (%i = 0; %i < 20000; %i++)
   {
      %s = "";
      for (%j = 0; %j < 10; %j++)
         %s = %s @ "ab" @ %j;
      %total = %total + strlen(getSubStr(%s, 3, 10));
   }
   return %total;
}

function benchRun()
{
   return strings();
}

// Texts joined a few characters at a time, then read back one character at a time.
function text()
{
   %found = 0;
   for (%round = 0; %round < 3000; %round++)
   {
      %line = "";
      for (%k = 0; %k < 12; %k++)
         %line = %line @ "x" @ (%round + %k) % 10 @ ",";
      %length = strlen(%line);
      for (%at = 0; %at < %length; %at += 3)
         if (getSubStr(%line, %at + 1, 1) $= "7")
            %found++;
   }
   return %found;
}

function benchRun()
{
   return text();
}

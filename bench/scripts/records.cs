// Records in text: each record a line of words ("name quantity price"), a batch of them joined
// by tabs, read back with getField and getWord.
function records()
{
   %total = 0;
   for (%round = 0; %round < 5000; %round++)
   {
      %list = "";
      for (%i = 0; %i < 20; %i++)
      {
         %record = "item" @ %i SPC (%i * 3 + %round % 11) SPC (%i % 7 + 1);
         if (%i == 0)
            %list = %record;
         else
            %list = %list TAB %record;
      }
      for (%i = 0; %i < 20; %i++)
      {
         %record = getField(%list, %i);
         %total = (%total + getWord(%record, 1) * getWord(%record, 2) + strlen(getWord(%record, 0))) % 1000003;
      }
   }
   return %total;
}

function benchRun()
{
   return records();
}

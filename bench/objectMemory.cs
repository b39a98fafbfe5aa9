// Memory of script objects: creates $Game::argv2 ScriptObjects and keeps them, each with three
// dynamic fields, or with none when $Game::argv3 is 0. bench/runScriptBench.sh compares the peak
// memory of runs with and without them.
$Scripts::ignoreDSOs = true;

%count = $Game::argv2;
%withFields = $Game::argv3 !$= "0";
for (%i = 0; %i < %count; %i++)
{
   %o = new ScriptObject();
   if (%withFields)
   {
      %o.x = %i;
      %o.y = %i * 2;
      %o.label = "item" @ %i;
   }
   $Bench::object[%i] = %o;
}
echo("OBJECTS" SPC %count);
quit();

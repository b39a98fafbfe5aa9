// Memory of script objects: creates $Game::argv2 ScriptObjects with three dynamic fields each and
// keeps them. bench/runScriptBench.sh compares the peak memory of runs with and without them.
$Scripts::ignoreDSOs = true;

%count = $Game::argv2;
for (%i = 0; %i < %count; %i++)
{
   %o = new ScriptObject();
   %o.x = %i;
   %o.y = %i * 2;
   %o.label = "item" @ %i;
   $Bench::object[%i] = %o;
}
echo("OBJECTS" SPC %count);
quit();

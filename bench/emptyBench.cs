// The empty program: callgrindScriptBench.sh subtracts its count (start-up and shutdown).
function benchRun()
{
   return 0;
}

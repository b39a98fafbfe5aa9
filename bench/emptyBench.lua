-- The empty program: callgrindScriptBench.sh subtracts its count (start-up).
function benchRun()
   return 0
end

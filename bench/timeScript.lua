-- Times one program of the script suite inside the process:
--    lua5.4 bench/timeScript.lua bench/scripts/fib.lua
-- The program defines benchRun(); the time is taken with os.clock() (processor time) around that
-- call only, for a look by hand: bench/runScriptBench.sh compares both languages with one clock.
-- Prints "BENCH <milliseconds> <result>".
dofile(arg[1])
local start = os.clock()
local result = benchRun()
print(string.format("BENCH %.1f %s", (os.clock() - start) * 1000, tostring(result)))

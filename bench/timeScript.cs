// Times one program of the script suite inside the process:
//    cd bench && zemora timeScript.cs scripts/fib
// The program (a .cs file beside this one, named without its extension) defines benchRun(); the
// time is taken with the engine's real-time clock around that call only, so start-up and
// compiling stay out of it. A program whose work finishes later (scheduled events) sets
// $Bench::pending in benchRun() and calls benchFinish() when done.
// Prints "BENCH <milliseconds> <result>" and quits.

$Scripts::ignoreDSOs = true;

function benchFinish(%result)
{
   echo("BENCH" SPC getRealTime() - $Bench::start SPC %result);
   quit();
}

if ($Game::argc < 3)
{
   echo("usage: zemora timeScript.cs <suite>/<program>");
   quit();
}
else
{
   exec($Game::argv2 @ ".cs");
   $Bench::pending = false;
   $Bench::start = getRealTime();
   %result = benchRun();
   if (!$Bench::pending)
      benchFinish(%result);
}

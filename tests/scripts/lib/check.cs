// Checks for script tests. A test execs this file, calls the check functions, and ends with
// checkDone(). A failed check prints a line starting with "FAILED:", which fails the test.

// Test scripts run from the source tree: nothing they exec may leave a compiled file there.
$Scripts::ignoreDSOs = true;

$Check::count = 0;
$Check::failures = 0;

// A test that never reaches checkDone (a script error stopped it) ends with a failure.
$Check::watchdog = schedule(30000, 0, "checkTimedOut");

function checkTimedOut()
{
   echo("FAILED: the test did not finish within 30 seconds");
   quit();
}

function checkEqual(%what, %actual, %expected)
{
   $Check::count++;
   if (%actual $= %expected)
      return true;
   $Check::failures++;
   echo("FAILED: " @ %what @ ": got \"" @ expandEscape(%actual) @ "\", expected \"" @ expandEscape(%expected) @ "\"");
   return false;
}

function checkTrue(%what, %value)
{
   return checkEqual(%what, %value ? "true" : "false", "true");
}

function checkFalse(%what, %value)
{
   return checkEqual(%what, %value ? "true" : "false", "false");
}

// Ends the test: reports the count and quits (through the normal shutdown).
function checkDone()
{
   cancel($Check::watchdog);
   if ($Check::failures == 0)
      echo("PASSED: " @ $Check::count @ " checks");
   else
      echo("FAILED: " @ $Check::failures @ " of " @ $Check::count @ " checks");
   quit();
}

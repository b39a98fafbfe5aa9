// Without a display device the canvas is not made: createCanvas answers false and leaves nothing
// behind, and the canvas's script methods have nothing to act on.
exec("../lib/check.cs");

checkFalse("createCanvas without a display device", createCanvas("No display", 320, 240));
checkFalse("no canvas object", isObject(Canvas));
checkFalse("asking again is no error", createCanvas("Still none"));
checkDone();

// World limits: the argument forms of setWorldLimit with their refusals, the fields, and the table
// of one object per mode and side, each moving out through its side in the first tick.
exec("../lib/check.cs");

$timeAdvance = 32;

function near(%a, %b) { return mAbs(%a - %b) < 0.01; }

// ---- argument forms and refusals --------------------------------------------------------------------
%o = new z2dSceneObject() { };
checkEqual("a new object has no limit", %o.getWorldLimit(), "OFF 0.000000 0.000000 0.000000 0.000000 false");
%o.setWorldLimit(CLAMP, "1 2 3 4", true);
checkEqual("one four-word argument", %o.getWorldLimit(), "CLAMP 1.000000 2.000000 3.000000 4.000000 true");
%o.setWorldLimit(clamp, "5 6", "7 8");
checkEqual("two two-word arguments, any case, no callback", %o.getWorldLimit(), "CLAMP 5.000000 6.000000 7.000000 8.000000 false");
%o.setWorldLimit(CLAMP, 9, 10, 11, 12, 1);
checkEqual("four numbers and the callback", %o.getWorldLimit(), "CLAMP 9.000000 10.000000 11.000000 12.000000 true");
%before = %o.getWorldLimit();
%o.setWorldLimit(KILL, 0, 0, 10001, 10);
checkEqual("wider than the walls is refused", %o.getWorldLimit(), %before);
%o.setWorldLimit(KILL, 0, 0, 10000, 10000);
checkEqual("exactly the walls' size is taken", getWord(%o.getWorldLimit(), 0), "KILL");
%o.setWorldLimit(BOUNCE);
%o.setWorldLimit(NOSUCHMODE, 0, 0, 1, 1);
%o.setWorldLimit(BOUNCE, "1 2 3");
%o.setWorldLimit(BOUNCE, "1 2", 3, 4);
%o.setWorldLimit(BOUNCE, 1, 2, 3);
checkEqual("mode alone, unknown modes and broken bounds change nothing", getWord(%o.getWorldLimit(), 0), "KILL");
%o.setWorldLimit(OFF, 1, 2, 3, 4);
checkEqual("OFF clears the corners", %o.getWorldLimit(), "OFF 0.000000 0.000000 0.000000 0.000000 false");

// The fields keep the walls' size too, whatever the mode.
%o.WorldLimitMax = "20000 5";
checkEqual("a field corner past the walls is refused", %o.WorldLimitMax, "0.000 0.000");
%o.WorldLimitMax = "50 60";
%o.WorldLimitMode = "STICKY";
%o.WorldLimitCallback = true;
checkEqual("fields set the limit", %o.getWorldLimit(), "STICKY 0.000000 0.000000 50.000000 60.000000 true");
%o.WorldLimitMode = "SIDEWAYS";
checkEqual("an unknown mode field is refused", %o.WorldLimitMode, "STICKY");
%o.setPosition(10, 20);
%o.setSize(2, 4);
%o.setDefaultWorldLimit();
checkEqual("default limit: 25 sizes about the position, mode and callback kept", %o.getWorldLimit(),
           "STICKY -15.000000 -30.000000 35.000000 70.000000 true");
%o.delete();

// ---- the mode x side table ---------------------------------------------------------------------------
// Limit 0 0 100 100; a 10 x 10 object 2 units past a side, moving out at 10 units a second.
$Sides = "left right top bottom";
$Start["left"] = "-2 50";    $Velocity["left"] = "-10 0";   $Axis["left"] = 0;   $Out["left"] = -1;
$Start["right"] = "102 50";  $Velocity["right"] = "10 0";   $Axis["right"] = 0;  $Out["right"] = 1;
$Start["top"] = "50 -2";     $Velocity["top"] = "0 -10";    $Axis["top"] = 1;    $Out["top"] = -1;
$Start["bottom"] = "50 102"; $Velocity["bottom"] = "0 10";  $Axis["bottom"] = 1; $Out["bottom"] = 1;
$Modes = "OFF NULL RIGID BOUNCE CLAMP STICKY KILL";

function LimitLog::onWorldLimit(%this, %mode, %side) { %this.heard = %this.heard @ %mode @ " " @ %side @ ";"; }

%graph = new z2dSceneGraph() { };
for (%m = 0; %m < 7; %m++)
   for (%s = 0; %s < 4; %s++)
   {
      %mode = getWord($Modes, %m);
      %side = getWord($Sides, %s);
      %o = new z2dSceneObject() { class = "LimitLog"; };
      %o.addToScene(%graph);
      %o.setPosition($Start[%side]);
      %o.setLinearVelocity($Velocity[%side]);
      // Set after joining: joining runs a tick of no time, which would already act on the limit.
      %o.setWorldLimit(%mode, "0 0 100 100", true);
      $Row[%mode, %side] = %o;
   }

// One object leaving left and top in one tick hears both sides, left first.
%corner = new z2dSceneObject() { class = "LimitLog"; };
%corner.addToScene(%graph);
%corner.setPosition(-2, -2);
%corner.setWorldLimit(NULL, "0 0 100 100", true);
$Corner = %corner;

function LimitClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks == 1)
      checkFirstTick();
   else if (%this.ticks == 2)
   {
      for (%s = 0; %s < 4; %s++)
         checkFalse("KILL " @ getWord($Sides, %s) @ ": deleted at the start of the next tick", isObject($Row["KILL", getWord($Sides, %s)]));
      checkDone();
   }
}

function checkFirstTick()
{
   checkEqual("two sides in one tick, left first", $Corner.heard, "NULL left;NULL top;");
   for (%s = 0; %s < 4; %s++)
   {
      %side = getWord($Sides, %s);
      %axis = $Axis[%side];
      %out = $Out[%side];
      %startAlong = getWord($Start[%side], %axis);
      %moved = %startAlong + %out * 0.32;
      // Pushed back in: the object's edge 0.001 inside the limit.
      %inside = %out < 0 ? 5.001 : 94.999;
      for (%m = 0; %m < 7; %m++)
      {
         %mode = getWord($Modes, %m);
         %o = $Row[%mode, %side];
         %what = %mode @ " " @ %side;
         if (%mode $= "KILL")
         {
            checkTrue(%what @ ": still there within the tick", isObject(%o));
            checkEqual(%what @ ": callback", %o.heard, "KILL " @ %side @ ";");
            continue;
         }
         %along = getWord(%o.getPosition(), %axis);
         %speed = getWord(%o.getLinearVelocity(), %axis);
         %across = getWord(%o.getPosition(), 1 - %axis);
         checkTrue(%what @ ": no motion across (" @ %across @ ")", near(%across, 50));
         if (%mode $= "OFF" || %mode $= "NULL")
         {
            checkTrue(%what @ ": moved on (" @ %along @ ")", near(%along, %moved));
            checkTrue(%what @ ": velocity kept (" @ %speed @ ")", near(%speed, %out * 10));
         }
         else
         {
            checkTrue(%what @ ": pushed back inside (" @ %along @ ")", near(%along, %inside));
            %expected = (%mode $= "RIGID" || %mode $= "BOUNCE") ? -%out * 10 : 0;
            checkTrue(%what @ ": velocity " @ %expected @ " (" @ %speed @ ")", near(%speed, %expected));
         }
         checkEqual(%what @ ": callback", %o.heard, %mode $= "OFF" ? "" : %mode @ " " @ %side @ ";");
      }
   }
}

new z2dSceneGraph() { class = "LimitClock"; };

// The particle effect's play states as scripts see them, tick by tick: playing and its refusals,
// the waiting and immediate stops, stopping and deleting, the KILL life mode's timeline, an effect
// that deletes itself or its emitters in "onStopEffect", fast-forward and the peak search, and
// emitters whose collision status is off.
exec("../lib/check.cs");

$timeAdvance = 32;
$Graph = new z2dSceneGraph() { class = "Clock"; };

function newEffect(%class, %lifetime)
{
   %e = new z2dParticleEffect() { class = %class; };
   %e.addToScene($Graph);
   %emitter = %e.addEmitter();
   %emitter.selectGraph("particlelife_base");
   %emitter.setDataKeyValue(0, %lifetime);
   return %e;
}

// ---- refusals and immediate calls ------------------------------------------------------------
%bare = new z2dParticleEffect() { };
%bare.addToScene($Graph);
checkFalse("no emitters: cannot play", %bare.playEffect());
checkFalse("still stopped", %bare.getIsEffectPlaying());
%bare.delete();
%outside = new z2dParticleEffect() { };
%outside.addEmitter();
checkFalse("outside a scene: cannot play", %outside.playEffect());
%outside.delete();

%e = newEffect("", 2);
checkTrue("plays", %e.playEffect());
checkTrue("playing", %e.getIsEffectPlaying());
%e.stopEffect(false);
checkFalse("stopEffect(false) stops at once", %e.getIsEffectPlaying());

checkEqual("moveEffectTo(1, 0.25): four steps and a last one of 0", %e.moveEffectTo(1, 0.25), "true 10 1.000000");
checkTrue("left playing", %e.getIsEffectPlaying());
checkEqual("a step above the time", %e.moveEffectTo(0.1, 0.2), "false");
checkEqual("a zero step", %e.moveEffectTo(1, 0), "false");
checkEqual("a negative step never becomes billions of steps", %e.moveEffectTo(1, -0.25), "false");
checkEqual("a negative time", %e.moveEffectTo(-1, 0.25), "false");
checkEqual("the peak search ends stopped", %e.findParticlePeak(1, 0.25, 1000), "true 10 1.000000");
checkFalse("stopped after the search", %e.getIsEffectPlaying());
checkEqual("a limit ends the search at once", %e.findParticlePeak(1, 0.25, 4), "true 2 0.250000");
checkEqual("the peak search refuses a negative step", %e.findParticlePeak(1, -1, 10), "false");

// stopEffect(true, true) on a stopped effect only sets its flags; its safeDelete then waits.
function Survivor::onStopEffect(%this) { $SurvivorStops++; }
$Survivor = newEffect("Survivor", 2);
$Survivor.stopEffect(true, true);
$Survivor.safeDelete();
checkEqual("no stop callback for flags alone", $SurvivorStops + 0, 0);

// stopEffect(false, true) on a stopped effect raises "onStopEffect" and deletes it.
function Doomed::onStopEffect(%this) { $DoomedStops++; }
$Doomed = newEffect("Doomed", 2);
$DoomedId = $Doomed.getId();
$Doomed.stopEffect(false, true);
checkEqual("the stop callback", $DoomedStops, 1);

// ---- effects in the ticks ----------------------------------------------------------------------
// $Ticks counts the ticks whose end was seen: the one in progress is the next.
function Killed::onStopEffect(%this) { $KilledStopTick = $Ticks + 1; }
$Killed = newEffect("Killed", 0.5);
$KilledId = $Killed.getId();
$Killed.setEffectLifeMode("KILL", 2);
$Killed.playEffect();

$Waiting = newEffect("", 0.3);
$Waiting.playEffect();

// Deleting itself, and deleting its emitter, from the stop callback.
function SelfDeleting::onStopEffect(%this) { $SelfDeletingStopped++; %this.delete(); }
$SelfDeleting = newEffect("SelfDeleting", 0.2);
$SelfDeletingId = $SelfDeleting.getId();
$SelfDeleting.playEffect();
function EmitterDeleting::onStopEffect(%this) { %this.getEmitterObject(0).delete(); $EmitterDeletingStopped++; }
$EmitterDeleting = newEffect("EmitterDeleting", 0.2);
$EmitterDeletingId = $EmitterDeleting.getId();
$EmitterDeleting.playEffect();

// Per-particle collisions with every emitter's collision status off: never a callback.
function Quiet::onParticleCollision(%this) { $QuietCollisions++; }
$Quiet = newEffect("Quiet", 2);
$Quiet.setEffectCollisionStatus(false);
$Quiet.setCollisionActive(true, false);
$Quiet.getEmitterObject(0).setEmitterCollisionStatus(false);
$Quiet.playEffect();
$QuietWall = new z2dSceneObject() { position = "0 0"; size = "50 50"; };
$QuietWall.setCollisionActive(false, true);
$QuietWall.addToScene($Graph);

// The same with the status on: particles born inside the wall's reach collide.
function Loud::onParticleCollision(%this) { $LoudCollisions++; }
$Loud = newEffect("Loud", 2);
$Loud.setEffectCollisionStatus(false);
$Loud.setCollisionActive(true, false);
$Loud.setPosition(0, -40);
$Loud.playEffect();

function Clock::onUpdateSceneTick(%this)
{
   $Ticks++;
   if ($Ticks == 1)
   {
      checkTrue("the doomed effect is deleted at the start of the next tick", !isObject($DoomedId));
      checkTrue("the flagged effect is not deleted", isObject($Survivor));
      $Waiting.stopEffect();
      checkTrue("stopEffect() waits for the particles", $Waiting.getIsEffectPlaying());
      $SelfDeleting.stopEffect(true, true);
      $EmitterDeleting.stopEffect(true, true);
   }
   if ($Ticks == 30)
   {
      checkFalse("the waiting effect stopped once its particles were gone", $Waiting.getIsEffectPlaying());
      checkTrue("still there: it was not asked to go", isObject($Waiting));
      checkEqual("the self-deleting effect stopped once", $SelfDeletingStopped, 1);
      checkTrue("and is gone", !isObject($SelfDeletingId));
      checkEqual("the emitter-deleting effect stopped once", $EmitterDeletingStopped, 1);
      checkTrue("and was deleted after its callback", !isObject($EmitterDeletingId));
      checkEqual("collision status off: no particle collision", $QuietCollisions + 0, 0);
      checkTrue("collision status on: particles collide", $LoudCollisions > 0);
      checkTrue("KILL: still playing before its time", $Killed.getIsEffectPlaying());
   }
   if ($KilledStopTick !$= "" && $Ticks == $KilledStopTick)
      checkTrue("KILL: still there in the tick of its stop", isObject($KilledId));
   if ($KilledStopTick !$= "" && $Ticks == $KilledStopTick + 1)
   {
      checkTrue("KILL: deleted at the start of the next tick", !isObject($KilledId));
      // Emission stops at 2 s (tick 63) and the last particles live 0.5 s more.
      checkTrue("KILL: stopped after its time", $KilledStopTick > 63);
      checkTrue("KILL: stopped once its particles were gone", $KilledStopTick <= 63 + 17);
      checkDone();
   }
   if ($Ticks > 150)
   {
      checkTrue("the KILL effect stopped", false);
      checkDone();
   }
}

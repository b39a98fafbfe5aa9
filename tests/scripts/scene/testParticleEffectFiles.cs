// Effect and emitter files: an effect saved with its emitters and loaded into another effect
// recreates them with their names, graphs, settings and selected graphs; "onEffectSaved" follows a
// successful save; emitter files round-trip; the refusals of each.
exec("../lib/check.cs");

function SavedEffect::onEffectSaved(%this) { %this.saves++; }

$Graph = new z2dSceneGraph();
$Source = new z2dParticleEffect() { class = "SavedEffect"; };
$Source.addToScene($Graph);
$Source.setEffectLifeMode("CYCLE", 3);
$Source.selectGraph("speed_scale");
$Source.addDataKey(100, 4);
$Flame = $Source.addEmitter();
$Flame.setEmitterName("Flame");
$Flame.setEmitterType("LINEY");
$Flame.setParticleOrientationMode("ALIGNED");
$Flame.setPivotPoint(0, 1);
$Flame.setBlending(true, "ONE", "ONE");
$Flame.setIntenseParticles(true);
$Flame.setEmitterCollisionStatus(false);
$Flame.selectGraph("red_life");
$Flame.addDataKey(0.5, 0.25);
$Smoke = $Source.addEmitter();
$Smoke.setEmitterName("Smoke");
$Smoke.setRandomArc(30);

checkTrue("the effect saves", $Source.saveEffect("particles/two.eff"));
checkEqual("onEffectSaved follows the save", $Source.saves, 1);

$Target = new z2dParticleEffect();
$Target.addToScene($Graph);
$Target.addEmitter();
checkTrue("and loads into another effect", $Target.loadEffect("particles/two.eff"));
checkEqual("which names the file", fileName($Target.effectFile), "two.eff");
checkEqual("the emitters replace its own", $Target.getEmitterCount(), 2);
$First = $Target.getEmitterObject(0);
$Second = $Target.getEmitterObject(1);
checkEqual("in their order, with their names", $First.getEmitterName() SPC $Second.getEmitterName(), "Flame Smoke");
checkEqual("found by name", $Target.findEmitterObject("Smoke"), $Second);
checkEqual("their parent is the new effect", $First.getParentEffect(), $Target.getId());
checkEqual("settings", $First.getEmitterType() SPC $First.getParticleOrientationMode() SPC $First.getPivotPoint(),
           "LINEY ALIGNED 0.000000 1.000000");
checkEqual("blending", $First.getBlending(), "1 ONE ONE");
checkEqual("flags", $First.getIntenseParticles() SPC $First.getEffectCollisionStatus(), "1 0");
checkEqual("the second's arc", $Second.getRandomArc(), 30);
checkEqual("the life mode", $Target.getEffectLifeMode(), "CYCLE 3.000000");
checkEqual("the effect's selected graph keeps its keys", $Target.getGraphValue(100), 4);
checkEqual("the emitter's selected graph keeps its keys", $First.getGraphValue(0.5), 0.25);

// An emitter file round-trips into another emitter.
checkTrue("an emitter saves", $Flame.saveEmitter("particles/flame.emt"));
$Loose = $Target.addEmitter();
checkTrue("and loads", $Loose.loadEmitter("particles/flame.emt"));
checkEqual("with its name and settings", $Loose.getEmitterName() SPC $Loose.getEmitterType() SPC $Loose.getBlending(),
           "Flame LINEY 1 ONE ONE");

// Refusals.
$Outside = new z2dParticleEffect();
checkFalse("an effect in no scene does not save", $Outside.saveEffect("particles/none.eff"));
checkFalse("nor load", $Outside.loadEffect("particles/two.eff"));
checkFalse("a missing file does not load", $Target.loadEffect("particles/missing.eff"));
checkEqual("and changes nothing", $Target.getEmitterCount(), 3);
checkFalse("an emitter file is no effect file", $Target.loadEffect("particles/flame.emt"));
checkEqual("which changes nothing either", $Target.getEmitterCount(), 3);
$Orphan = new z2dParticleEmitter();
checkFalse("an emitter of no effect does not save", $Orphan.saveEmitter("particles/orphan.emt"));
checkFalse("nor load", $Orphan.loadEmitter("particles/flame.emt"));

// A deleted emitter is gone from its effect, which still saves and copies.
$Smoke.delete();
checkEqual("a deleted emitter leaves its effect", $Source.getEmitterCount(), 1);
checkTrue("which still saves", $Source.saveEffect("particles/one.eff"));
checkTrue("and loads", $Target.loadEffect("particles/one.eff"));
checkEqual("with the emitter left", $Target.getEmitterCount() SPC $Target.getEmitterObject(0).getEmitterName(), "1 Flame");
$Clone = $Source.clone();
checkEqual("a clone has the emitter left", $Clone.getEmitterCount(), 1);

// A level names the effect file in the field: the effect joins the scene being built and loads it.
$Level = new z2dSceneGraph();
$Named = new z2dParticleEffect() { effectFile = "particles/one.eff"; };
checkEqual("the effect named by the field joins the scene being built", $Named.getSceneGraph(), $Level.getId());
checkEqual("with the file's emitter", $Named.getEmitterCount() SPC $Named.getEmitterObject(0).getEmitterName(), "1 Flame");

$Named.delete();
$Level.delete();
$Source.delete();
$Target.delete();
$Outside.delete();
$Orphan.delete();
$Clone.delete();
checkDone();

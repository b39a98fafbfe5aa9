// Sparks: a short burst of particles where a coin is taken or the hero is hit. Each burst is a
// particle effect of its own that emits for a moment, then deletes itself once its last particle
// has faded (the KILL life mode).

datablock z2dImageMapDatablock(SparkImageMap) { imageName = "art/spark"; imageMode = FULL; };

// How long a burst emits, in seconds.
$Effects::burstTime = 0.15;

function Effects::burst(%position)
{
   %effect = new z2dParticleEffect();
   Level.addToScene(%effect);
   %effect.setPosition(%position);
   %effect.setLayer($Level::effectLayer);
   %effect.setEffectLifeMode(KILL, $Effects::burstTime);

   %sparks = %effect.addEmitter();
   %sparks.setImageMap(SparkImageMap);
   // Added light: sparks brighten what they fly over.
   %sparks.setBlending(true, SRC_ALPHA, ONE);
   Effects::setGraph(%sparks, "quantity_base", 160);
   Effects::setGraph(%sparks, "particlelife_base", 0.5);
   Effects::setGraph(%sparks, "speed_base", 14);
   Effects::setGraph(%sparks, "speed_var", 6);
   Effects::setGraph(%sparks, "sizex_base", 1.2);
   Effects::setGraph(%sparks, "sizey_base", 1.2);
   // Each spark fades out over its life.
   Effects::setGraph(%sparks, "visibility_life", 1);
   %sparks.addDataKey(1, 0);
   %effect.playEffect();
   return %effect;
}

// Gives the graph one value from its first key on.
function Effects::setGraph(%emitter, %graph, %value)
{
   %emitter.selectGraph(%graph);
   %emitter.setDataKeyValue(0, %value);
}

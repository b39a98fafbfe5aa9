// Sparks: a short burst of particles where a coin is taken or the hero is hit. Each burst is its
// own particle effect that deletes itself once its particles are gone.

datablock z2dImageMapDatablock(SparkImageMap) { imageName = "art/spark"; imageMode = FULL; };

function Effects::burst(%position)
{
}

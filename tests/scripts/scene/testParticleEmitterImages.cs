// What a particle emitter shows: a frame of an image map, checked against the map's frame count,
// or an animation; both go with the emitter into its file.
exec("../lib/check.cs");

datablock z2dImageMapDatablock(ParticleStrip) { imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
datablock z2dAnimationDatablock(ParticleSpin) { imageMap = "ParticleStrip"; animationTime = 1; };

$Graph = new z2dSceneGraph();
$Effect = new z2dParticleEffect();
$Effect.addToScene($Graph);
$Emitter = $Effect.addEmitter();

checkTrue("a frame the map has is taken", $Emitter.setImageMap("ParticleStrip", 3));
checkEqual("and read back with the map's name", $Emitter.getImageMapNameFrame(), "ParticleStrip 3");
checkFalse("a frame equal to the count is refused", $Emitter.setImageMap("ParticleStrip", 4));
checkEqual("keeping the frame shown", $Emitter.getImageMapNameFrame(), "ParticleStrip 3");
checkFalse("an unknown map is refused", $Emitter.setImageMap("NoSuchMap"));
checkFalse("no animation yet", $Emitter.getUsingAnimation());

checkFalse("an unknown animation is refused", $Emitter.setAnimationName("NoSuchAnimation"));
checkFalse("and leaves the image", $Emitter.getUsingAnimation());
checkTrue("a known animation plays", $Emitter.setAnimationName("ParticleSpin"));
checkEqual("getAnimationName names it", $Emitter.getAnimationName(), "ParticleSpin");
checkEqual("the image's name and frame are not shown meanwhile", $Emitter.getImageMapNameFrame(), "");

// What an emitter shows goes with it into its file.
$Other = $Effect.addEmitter();
checkTrue("an animated emitter saves", $Emitter.saveEmitter("particles/animated.emt"));
checkTrue("and loads into another", $Other.loadEmitter("particles/animated.emt"));
checkEqual("which plays the animation", $Other.getUsingAnimation() SPC $Other.getAnimationName(), "1 ParticleSpin");

checkTrue("an image map again ends the animation", $Emitter.setImageMap("ParticleStrip", 1));
checkEqual("which is no longer named", $Emitter.getAnimationName(), "");
checkTrue("an emitter with an image saves", $Emitter.saveEmitter("particles/image.emt"));
checkTrue("and loads", $Other.loadEmitter("particles/image.emt"));
checkEqual("showing the same frame", $Other.getUsingAnimation() SPC $Other.getImageMapNameFrame(), "0 ParticleStrip 1");

$Effect.delete();
checkDone();

// One particle effect holding about 10,000 live particles of one 32 x 32 image (5,000 a second,
// each living 2 s, flying out at 50 units a second) in one 1024 x 768 scene window, one world unit
// a pixel, vertical sync off. Prints the median frame time (real time between consecutive scene
// renders) over 1,000 frames after 100 untimed ones, then quits. bench/particleScene/love/main.lua
// is its peer.

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "1024 768 32";
$pref::Video::fullScreen = false;
$pref::Video::disableVerticalSync = true;
$pref::Z2D::imageMapFixedMaxTextureSize = 512;

$Warmup = 100;
$Timed = 1000;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(BenchBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
createCanvas("Zemora particle benchmark", 1024, 768);
setVerticalSync(false);

datablock z2dImageMapDatablock(BenchParticleMap) { imageName = "sprite32"; imageMode = FULL; filterMode = NONE; };
new z2dSceneGraph(BenchScene) { class = "BenchClock"; };

$Effect = new z2dParticleEffect() { scenegraph = BenchScene; };
$Emitter = $Effect.addEmitter();
$Emitter.setImageMap(BenchParticleMap);
$Emitter.selectGraph("quantity_base");
$Emitter.setDataKeyValue(0, 1000);
$Effect.selectGraph("quantity_scale");
$Effect.setDataKeyValue(0, 5);
$Emitter.selectGraph("particlelife_base");
$Emitter.setDataKeyValue(0, 2);
$Emitter.selectGraph("sizex_base");
$Emitter.setDataKeyValue(0, 32);
// Force 5 x speed 10: 50 units a second in every direction.
$Effect.playEffect();

exec("sceneFrameClock.cs");
showBenchScene(1024, 768);

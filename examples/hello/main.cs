// Hello: a window with a ball that rolls across it and bounces off its edges.
$pref::Video::allowOpenGL = true;
function resetCanvas() {}
createCanvas("Hello");
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "40 60 110"; fontType = "DejaVu Sans"; fontSize = 14; };
Canvas.setContent(new GuiControl() { new z2dSceneWindow(HelloView) { horizSizing = "width"; vertSizing = "height"; }; });
HelloView.setSceneGraph(new z2dSceneGraph(HelloScene));
datablock z2dImageMapDatablock(BallImage) { imageName = "ball"; imageMode = FULL; };
new z2dStaticSprite(Ball) { scenegraph = HelloScene; imageMap = BallImage; size = "10 10"; linearVelocity = "30 20";
   angularVelocity = 90; worldLimitMode = BOUNCE; worldLimitMin = "-50 -37.5"; worldLimitMax = "50 37.5"; };

// Paddle: the arrow keys slide a paddle along the bottom of the window; a ball bounces off the
// walls, the paddle and three gems that drift across the top. The paddle scores a point, a gem
// five; a ball that falls past the paddle costs the score. Escape ends the game.
// The pictures and the sound are made by makeAssets.py.

$pref::Video::allowOpenGL = true;
function resetCanvas() {}
createCanvas("Paddle");

// Sound is welcome but not needed: without a device alxPlay answers 0 and the game stays silent.
OpenALInitDriver();
function onExit() { OpenALShutdownDriver(); }
datablock AudioDescription(EffectDescription) { volume = 1.0; isLooping = false; is3D = false; };
datablock AudioProfile(BounceSound) { filename = "bounce.wav"; description = EffectDescription; preload = true; };

// The look: a dark field, and the score in large white letters over it.
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "20 24 40"; fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(ScoreProfile : GuiDefaultProfile) { opaque = false; fontSize = 22; fontColor = "255 255 255"; };
Canvas.setContent(new GuiControl() {
   new z2dSceneWindow(PaddleView) { horizSizing = "width"; vertSizing = "height"; };
   new GuiTextCtrl(ScoreText) { profile = "ScoreProfile"; position = "12 8"; extent = "300 28"; };
});
// The camera shows 100 x 75 world units centred on the origin: x -50 to 50, y -37.5 (top) to 37.5.
PaddleView.setSceneGraph(new z2dSceneGraph(PaddleScene));

datablock z2dImageMapDatablock(BallImage) { imageName = "ball"; imageMode = FULL; };
datablock z2dImageMapDatablock(PaddleImage) { imageName = "paddle"; imageMode = FULL; };
datablock z2dImageMapDatablock(GemImage) { imageName = "gem"; imageMode = FULL; };

// Graph groups: what collides with what. The ball looks for the paddle and the gems.
$Paddle::paddleGroup = 1;
$Paddle::gemGroup = 2;
$Paddle::speed = 60;

// The paddle: the keys set its velocity; its world limit clamps it inside the window.
new z2dStaticSprite(PlayerPaddle) { scenegraph = PaddleScene; imageMap = PaddleImage; size = "16 3"; position = "0 32";
   graphGroup = $Paddle::paddleGroup; collisionActiveReceive = true; collisionPhysicsReceive = false;
   worldLimitMode = CLAMP; worldLimitMin = "-50 -37.5"; worldLimitMax = "50 37.5"; };

// The ball bounces off the window's edges; "onWorldLimit" tells which edge it reached.
new z2dStaticSprite(Ball) { scenegraph = PaddleScene; imageMap = BallImage; size = "3 3";
   collisionActiveSend = true; collisionGroups = (1 << $Paddle::paddleGroup) | (1 << $Paddle::gemGroup);
   collisionResponseMode = BOUNCE; collisionCallback = true;
   worldLimitMode = BOUNCE; worldLimitMin = "-50 -37.5"; worldLimitMax = "50 37.5"; worldLimitCallback = true; };

// Gems drift from side to side, bouncing off the edges; the ball bounces off them.
for (%i = 0; %i < 3; %i++)
   new z2dStaticSprite() { class = "Gem"; scenegraph = PaddleScene; imageMap = GemImage; size = "5 5";
      position = (%i * 30 - 30) SPC (-22 + %i * 6); linearVelocity = (%i % 2 ? -12 : 12) SPC 0;
      graphGroup = $Paddle::gemGroup; collisionActiveReceive = true; collisionPhysicsReceive = false;
      worldLimitMode = BOUNCE; worldLimitMin = "-50 -37.5"; worldLimitMax = "50 37.5"; };

function Paddle::newBall()
{
   Ball.setPosition(0, 0);
   Ball.setLinearVelocity(getRandom(-20, 20), 30);
}

function Paddle::addScore(%points)
{
   $Paddle::score = %points ? $Paddle::score + %points : 0;
   ScoreText.setText("Score: " @ $Paddle::score);
}

// The ball met the paddle or a gem. Off the paddle it flies back up, more to the side the
// farther from the paddle's middle it hit.
function Ball::onCollision(%this, %other, %mine, %theirs, %time, %normal)
{
   if (%other == PlayerPaddle.getId())
   {
      %side = getWord(%this.getPosition(), 0) - getWord(PlayerPaddle.getPosition(), 0);
      %this.setLinearVelocity(%side * 4, -mAbs(getWord(%this.getLinearVelocity(), 1)));
      Paddle::addScore(1);
   }
   else
      Paddle::addScore(5);
   $Paddle::lastSound = alxPlay(BounceSound);
}

// Past the paddle to the bottom edge: the score starts again with a new ball.
function Ball::onWorldLimit(%this, %mode, %side)
{
   if (%side !$= "bottom")
      return;
   Paddle::addScore(0);
   Paddle::newBall();
}

// The keys: an action map pushed for the game. A bound function hears 1 when its key goes down
// and 0 when it comes up.
new ActionMap(PaddleKeys);
PaddleKeys.bind(keyboard, "left", paddleLeft);
PaddleKeys.bind(keyboard, "right", paddleRight);
PaddleKeys.bind(keyboard, "escape", paddleQuit);
PaddleKeys.push();

function paddleLeft(%down) { $Paddle::left = %down; Paddle::steer(); }
function paddleRight(%down) { $Paddle::right = %down; Paddle::steer(); }
function paddleQuit(%down) { if (%down) quit(); }

function Paddle::steer()
{
   PlayerPaddle.setLinearVelocity(($Paddle::right - $Paddle::left) * $Paddle::speed, 0);
}

Paddle::addScore(0);
Paddle::newBall();

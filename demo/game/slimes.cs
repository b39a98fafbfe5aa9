// Slimes: animated sprites that walk their path from game/meadow.cs round and round, corner to
// corner. The hero stops against them and is sent back to its start.

datablock z2dImageMapDatablock(SlimeImageMap) { imageName = "art/slime"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };
datablock z2dAnimationDatablock(SlimeAnimation) { imageMap = "SlimeImageMap"; animationFrames = "0 1 2 3 2 1"; animationTime = 0.8; };

$Slimes::speed = 8;

// %corners: "column row  column row ..." tiles the slime walks between, in order, then back to the
// first.
function Slimes::create(%corners)
{
   %slime = new z2dAnimatedSprite() { class = "Slime"; };
   Level.addToScene(%slime);
   %slime.setSize(3.5, 3.5);
   %slime.setLayer($Level::actorLayer);
   %slime.setGraphGroup($Level::slimeGroup);
   %slime.playAnimation(SlimeAnimation);
   // It receives the hero's collisions, and reports its own touches of the hero without pushing
   // it, so a slime walking into a standing hero is noticed too.
   %slime.setCollisionActive(true, true);
   %slime.setCollisionGroups($Level::heroGroup);
   %slime.setCollisionPhysics(false, false);
   %slime.setCollisionCallback(true);
   %slime.cornerCount = getWordCount(%corners) / 2;
   for (%i = 0; %i < %slime.cornerCount; %i++)
      %slime.corner[%i] = Level::tileCentre(getWord(%corners, 2 * %i), getWord(%corners, 2 * %i + 1));
   %slime.setPosition(%slime.corner[0]);
   %slime.next = 0;
   %slime.walkOn();
   return %slime;
}

function Slime::walkOn(%this)
{
   %this.next = (%this.next + 1) % %this.cornerCount;
   %this.moveTo(%this.corner[%this.next], $Slimes::speed, true, true, true);
}

function Slime::onPositionTarget(%this)
{
   %this.walkOn();
}

function Slime::onCollision(%this, %other)
{
   if (%other == Hero.getId())
      Hero.hitBy(%this);
}

// Slimes: animated sprites, each riding a path round the corners given in game/meadow.cs, again
// and again. The hero stops against them and is sent back to its start.

datablock z2dImageMapDatablock(SlimeImageMap) { imageName = "art/slime"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };
datablock z2dAnimationDatablock(SlimeAnimation) { imageMap = "SlimeImageMap"; animationFrames = "0 1 2 3 2 1"; animationTime = 0.8; };

// World units a second.
$Slimes::speed = 8;

// %corners: "column row column row ..." the tiles the slime walks between, in order, then back
// to the first.
function Slimes::create(%corners)
{
   %path = new z2dPath();
   Level.addToScene(%path);
   %path.setPathType(LINEAR);
   for (%i = 0; %i < getWordCount(%corners); %i += 2)
      %path.addNode(Level::tileCentre(getWord(%corners, %i), getWord(%corners, %i + 1)));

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
   // From the first corner round the chain and back to it, endlessly (no loop count).
   %path.attachObject(%slime, $Slimes::speed, 1, 0, 0, WRAP, 0, true);
   // Upright whichever way it goes.
   %path.setOrient(%slime, false);
   return %slime;
}

function Slime::onCollision(%this, %other)
{
   if (%other == Hero.getId())
      Hero.hitBy(%this);
}

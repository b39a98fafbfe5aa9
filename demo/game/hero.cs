// The hero: an animated sprite the arrow keys steer. Its physics moves it; walls and slimes stop
// it (the clamp response keeps the part of its velocity along a wall, so it slides); touching a
// slime sends it back to where it started. The camera is mounted on it.

datablock z2dImageMapDatablock(HeroImageMap) { imageName = "art/hero"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };
datablock z2dAnimationDatablock(HeroWalkAnimation) { imageMap = "HeroImageMap"; animationFrames = "0 1 2 3"; animationTime = 0.4; };

// Slightly smaller than a tile, so it fits through a corridor one tile wide.
$Hero::size = 3.5;

function Hero::create(%position)
{
   %hero = new z2dAnimatedSprite(Hero);
   Level.addToScene(%hero);
   %hero.setSize($Hero::size, $Hero::size);
   %hero.setPosition(%position);
   %hero.start = %position;
   %hero.setLayer($Level::actorLayer);
   %hero.setGraphGroup($Level::heroGroup);
   %hero.playAnimation(HeroWalkAnimation);
   %hero.setPaused(false);
   // It sends collisions to walls and slimes, and receives those of the coins' triggers.
   %hero.setCollisionActive(true, true);
   %hero.setCollisionGroups($Level::wallGroup, $Level::slimeGroup);
   %hero.setCollisionPhysics(true, false);
   %hero.setCollisionResponse(CLAMP);
   %hero.setCollisionCallback(true);
   %hero.setCollisionPolyPrimitive(4);
   return %hero;
}

function Hero::followWithCamera()
{
   // Eighty by sixty units: a tile is 32 pixels on the 640 x 480 window.
   LevelWindow.setCurrentCameraArea(-40, -30, 40, 30);
   LevelWindow.mount(Hero, "0 0", 0, true);
   %halfWidth = Level::columns() * $Meadow::tileSize / 2;
   %halfHeight = $Meadow::rowCount * $Meadow::tileSize / 2;
   LevelWindow.setViewLimitOn(-%halfWidth, -%halfHeight, %halfWidth, %halfHeight);
}

// "left", "right", "up" or "down" held (1) or let go (0).
function Hero::steer(%this, %direction, %held)
{
   %this.held[%direction] = %held;
   %x = (%this.held["right"] - %this.held["left"]) * $Demo::heroSpeed;
   %y = (%this.held["down"] - %this.held["up"]) * $Demo::heroSpeed;
   %this.setLinearVelocity(%x, %y);
   if (%x != 0)
      %this.setFlipX(%x < 0);
}

function Hero::onCollision(%this, %other)
{
   if (%other.class $= "Slime")
      %this.hitBy(%other);
}

// Back to the start, with a bump and a puff of sparks where it was hit. Both the hero and the
// slime report a touch, often in the same tick: a second report within a second is the same hit.
function Hero::hitBy(%this, %slime)
{
   %now = Level.getSceneTime();
   if (%this.lastHit !$= "" && %now - %this.lastHit < 1)
      return;
   %this.lastHit = %now;
   Effects::burst(%this.getPosition());
   Sounds::play(BumpSound);
   %this.setPosition(%this.start);
   %this.hits++;
   LevelMessage.setText("Ouch! Back to the start.");
}

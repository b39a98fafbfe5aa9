// The hero: an animated sprite the arrow keys steer. Its physics moves it; walls and slimes stop
// it (the clamp response keeps the part of its velocity along a wall, so it slides); touching a
// slime sends it back to where it started. The camera is mounted on it.
//
// Its body is an octagon, not the square of its picture: a square's corner that overlaps a wall's
// corner by a pixel meets the wall's face head on, and the clamp takes all of a head-on velocity.
// The octagon's slanted sides meet a corner at a slant, so the hero slides round it.

datablock z2dImageMapDatablock(HeroImageMap) { imageName = "art/hero"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };
datablock z2dAnimationDatablock(HeroWalkAnimation) { imageMap = "HeroImageMap"; animationFrames = "0 1 2 3"; animationTime = 0.4; };
datablock z2dAnimationDatablock(HeroStandAnimation) { imageMap = "HeroImageMap"; animationFrames = "4"; animationTime = 1; };

// Slightly smaller than a tile, so it fits through a corridor one tile wide.
$Hero::size = 3.5;
// How often the held keys set the hero's pace again, in milliseconds: a slide along a wall or
// round a corner changes the velocity, and the next pace restores the one the keys ask for.
$Hero::paceMs = 100;
// Less than this many world units moved since the last pace counts as standing.
$Hero::standDistance = 0.05;

function Hero::create(%position)
{
   %hero = new z2dAnimatedSprite(Hero);
   Level.addToScene(%hero);
   %hero.setSize($Hero::size, $Hero::size);
   %hero.setPosition(%position);
   %hero.start = %position;
   %hero.lastPosition = %position;
   %hero.hits = 0;
   %hero.setLayer($Level::actorLayer);
   %hero.setGraphGroup($Level::heroGroup);
   %hero.playAnimation(HeroStandAnimation);
   %hero.walking = false;
   %hero.setPaused(false);
   // It sends collisions to walls and slimes, and receives those of the coins' triggers.
   %hero.setCollisionActive(true, true);
   %hero.setCollisionGroups($Level::wallGroup, $Level::slimeGroup);
   %hero.setCollisionPhysics(true, false);
   %hero.setCollisionResponse(CLAMP);
   %hero.setCollisionCallback(true);
   %hero.setCollisionPolyPrimitive(8);
   %hero.pace();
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

// The velocity the held keys ask for.
function Hero::wantedVelocity(%this)
{
   %x = (%this.held["right"] - %this.held["left"]) * $Demo::heroSpeed;
   %y = (%this.held["down"] - %this.held["up"]) * $Demo::heroSpeed;
   return %x SPC %y;
}

// "left", "right", "up" or "down" held (1) or let go (0).
function Hero::steer(%this, %direction, %held)
{
   %this.held[%direction] = %held;
   %velocity = %this.wantedVelocity();
   %this.setLinearVelocity(%velocity);
   if (getWord(%velocity, 0) != 0)
      %this.setFlipX(getWord(%velocity, 0) < 0);
   // A fresh step away from a wall may bump into the next one.
   %this.againstWall = false;
}

// Every tenth of a second while the level runs: the keys' velocity again, and the walking or the
// standing picture by whether the hero really moved (pushing against a wall is standing).
function Hero::pace(%this)
{
   %this.schedule($Hero::paceMs, "pace");
   %this.setLinearVelocity(%this.wantedVelocity());
   %position = %this.getPosition();
   %moved = VectorLen(VectorSub(%position, %this.lastPosition)) >= $Hero::standDistance;
   %this.lastPosition = %position;
   if (%moved)
      %this.againstWall = false;
   if (%moved != %this.walking)
   {
      %this.walking = %moved;
      %this.playAnimation(%moved ? HeroWalkAnimation : HeroStandAnimation);
   }
}

function Hero::onCollision(%this, %other)
{
   if (%other.class $= "Slime")
      %this.hitBy(%other);
   else if (%other == $Level::ground.getId() && !%this.againstWall)
   {
      // One thud per bump: pushing on against the same wall stays quiet.
      %this.againstWall = true;
      Sounds::play(WallSound);
   }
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
   %this.lastPosition = %this.start;
   %this.hits++;
   Level::say("Ouch! Back to the start.", 2000);
}

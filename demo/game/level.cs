// The level: a scene graph whose global tile map holds one tile layer built from the rows of
// game/meadow.cs, the hero, the coins and the slimes, shown by the level screen's scene window
// through a camera that follows the hero.
//
// World units: a tile is $Meadow::tileSize (4) units square and the camera shows 80 x 60 units on
// the 640 x 480 window, so a tile is 32 pixels, the size of its picture. The layer is centred on
// the world's origin; y grows downwards.

datablock z2dImageMapDatablock(TilesImageMap) { imageName = "art/tiles"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };

// The frames of TilesImageMap.
$Level::grassFrame = 0;
$Level::wallFrame = 1;

// Graph groups, so each kind of object collides only with what it should: the hero with walls
// and slimes, a coin's trigger with the hero alone.
$Level::heroGroup = 1;
$Level::wallGroup = 2;
$Level::slimeGroup = 3;
$Level::coinGroup = 4;

// Draw layers: lower numbers draw in front.
$Level::groundLayer = 20;
$Level::coinLayer = 10;
$Level::actorLayer = 5;
$Level::effectLayer = 2;

function Level::columns() { return strlen($Meadow::row[0]); }

// The world point at the centre of tile (column, row).
function Level::tileCentre(%column, %row)
{
   %size = $Meadow::tileSize;
   return (%column + 0.5) * %size - Level::columns() * %size / 2 SPC (%row + 0.5) * %size - $Meadow::rowCount * %size / 2;
}

// The tile (column, row) under a world point.
function Level::tileAt(%point)
{
   %size = $Meadow::tileSize;
   %column = mFloor((getWord(%point, 0) + Level::columns() * %size / 2) / %size);
   %row = mFloor((getWord(%point, 1) + $Meadow::rowCount * %size / 2) / %size);
   return %column SPC %row;
}

function Level::open()
{
   new z2dSceneGraph(Level);
   LevelWindow.setSceneGraph(Level);
   // The debug banner (setDebugOn) in a face the game's packages install.
   LevelWindow.setDebugBanner("DejaVu Sans Mono", 12, "1 1 1 1", "0 0 0 0.5");
   $Level::score = 0;
   $Level::coinCount = 0;
   Level::buildGround();
   for (%row = 0; %row < $Meadow::rowCount; %row++)
   {
      for (%column = 0; %column < Level::columns(); %column++)
      {
         %mark = getSubStr($Meadow::row[%row], %column, 1);
         if (%mark $= "H")
            Hero::create(Level::tileCentre(%column, %row));
         else if (%mark $= "o")
            Coins::place(Level::tileCentre(%column, %row));
      }
   }
   for (%i = 0; $Meadow::slimePath[%i] !$= ""; %i++)
      Slimes::create($Meadow::slimePath[%i]);
   Level::showScore();
   Level::say("Arrow keys walk. Escape goes back to the menu.", 0);
   Hero::followWithCamera();
   HeroMap.push();
}

function Level::close()
{
   cancel($Level::messageClear);
   cancel($Level::winEvent);
   HeroMap.pop();
   LevelWindow.resetSceneGraph();
   Level.delete();
}

// Shows a message under the scene; with a time in milliseconds it clears itself after it (a
// newer message starts its own time).
function Level::say(%text, %ms)
{
   cancel($Level::messageClear);
   LevelMessage.setText(%text);
   if (%ms > 0)
      $Level::messageClear = LevelMessage.schedule(%ms, "setText", "");
}

// The last coin taken: a moment for its sparks, then the win screen with the time the meadow
// took and the hits.
function Level::won()
{
   $Level::winTime = Level.getSceneTime();
   $Level::winHits = Hero.hits;
   Level::say("Every coin found!", 0);
   $Level::winEvent = schedule(1200, 0, "Demo::showWin");
}

// The ground: one tile layer of grass and walls. The layer receives collisions, and only its wall
// tiles take part in them, each as a square body the hero's physics stops against.
function Level::buildGround()
{
   %layer = Level.getGlobalTileMap().createTileLayer(Level::columns(), $Meadow::rowCount, $Meadow::tileSize, $Meadow::tileSize);
   // The layer shows its tiles over its own area: the whole grid, centred on the origin.
   %layer.setSize(Level::columns() * $Meadow::tileSize, $Meadow::rowCount * $Meadow::tileSize);
   %layer.setPosition(0, 0);
   %layer.setLayer($Level::groundLayer);
   %layer.setGraphGroup($Level::wallGroup);
   %layer.setCollisionActive(false, true);
   %layer.setImmovable(true);
   for (%row = 0; %row < $Meadow::rowCount; %row++)
   {
      for (%column = 0; %column < Level::columns(); %column++)
      {
         %wall = getSubStr($Meadow::row[%row], %column, 1) $= "#";
         %layer.setStaticTile(%column, %row, TilesImageMap, %wall ? $Level::wallFrame : $Level::grassFrame);
         if (%wall)
            %layer.setTileCollisionActive(%column, %row, true);
      }
   }
   $Level::ground = %layer;
}

function Level::showScore()
{
   ScoreText.setText("Coins: " @ $Level::score @ " of " @ $Level::coinCount);
}

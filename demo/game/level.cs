// The level: a scene graph whose global tile map holds one tile layer built from the rows of
// game/meadow.cs, the hero, the coins and the slimes, shown by the level screen's scene window
// through a camera that follows the hero.
//
// World units: a tile is $Meadow::tileSize (4) units square and the camera shows 80 x 60 units on
// the 640 x 480 window, so a tile is 32 pixels, the size of its picture. The layer is centred on
// the world's origin; y grows downwards.

datablock z2dImageMapDatablock(TilesImageMap) { imageName = "art/tiles"; imageMode = CELL; cellWidth = 32; cellHeight = 32; };
// The same tiles one to a picture: scrollers repeat a whole picture.
datablock z2dImageMapDatablock(GrassImageMap) { imageName = "art/grass"; imageMode = FULL; };
datablock z2dImageMapDatablock(WallImageMap) { imageName = "art/wall"; imageMode = FULL; };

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
   $Level::score = 0;
   $Level::coinCount = 0;
   Level::buildGround();
   Level::addWallBodies();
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
   LevelMessage.setText("Arrow keys walk. Escape quits.");
   Hero::followWithCamera();
   HeroMap.push();
}

function Level::close()
{
   HeroMap.pop();
   LevelWindow.resetSceneGraph();
   Level.delete();
}

// The ground: one tile layer of grass and walls. Walls take part in collisions.
function Level::buildGround()
{
   %layer = Level.getGlobalTileMap().createTileLayer(Level::columns(), $Meadow::rowCount, $Meadow::tileSize, $Meadow::tileSize);
   %layer.setPosition(0, 0);
   %layer.setLayer($Level::groundLayer);
   %layer.setGraphGroup($Level::wallGroup);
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

// Immovable bodies over the walls, one for each run of walls along a row: the hero's physics stops
// against them. Each is a scroller repeating the wall's picture once a tile, and one more scroller
// lays the grass under the whole level: the engine's tile layers hold the level's tiles but do not
// draw them yet.
function Level::addWallBodies()
{
   %size = $Meadow::tileSize;
   for (%row = 0; %row < $Meadow::rowCount; %row++)
   {
      %line = $Meadow::row[%row];
      for (%column = 0; %column < strlen(%line); %column++)
      {
         if (getSubStr(%line, %column, 1) !$= "#")
            continue;
         %first = %column;
         while (%column + 1 < strlen(%line) && getSubStr(%line, %column + 1, 1) $= "#")
            %column++;
         %left = getWord(Level::tileCentre(%first, %row), 0) - %size / 2;
         %right = getWord(Level::tileCentre(%column, %row), 0) + %size / 2;
         %top = getWord(Level::tileCentre(%first, %row), 1) - %size / 2;
         %body = new z2dScroller();
         Level.addToScene(%body);
         %body.setArea(%left, %top, %right, %top + %size);
         %body.setImageMap(WallImageMap);
         %body.setRepeat(%column - %first + 1, 1);
         %body.setLayer($Level::groundLayer - 1);
         %body.setGraphGroup($Level::wallGroup);
         %body.setCollisionActive(false, true);
         %body.setImmovable(true);
      }
   }
   %grass = new z2dScroller();
   Level.addToScene(%grass);
   %grass.setSize(Level::columns() * %size, $Meadow::rowCount * %size);
   %grass.setImageMap(GrassImageMap);
   %grass.setRepeat(Level::columns(), $Meadow::rowCount);
   %grass.setLayer($Level::groundLayer + 1);
}

function Level::showScore()
{
   ScoreText.setText("Coins: " @ $Level::score @ " of " @ $Level::coinCount);
}

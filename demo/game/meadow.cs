// The meadow, the game's one level, as data: a row of text per row of tiles. "#" is a wall, "." is
// grass, "o" is a coin on grass, "H" is where the hero starts and "S" where a slime starts. Each
// slime walks round its path: the tile column and row of each corner, one after another.
// game/level.cs turns the rows into the tile layer.

$Meadow::tileSize = 4;
$Meadow::rowCount = 20;
$Meadow::row[0] = "################################";
$Meadow::row[1] = "#H.....#.........#.............#";
$Meadow::row[2] = "#..o...#....o....#....o.....o..#";
$Meadow::row[3] = "#......#.........#.............#";
$Meadow::row[4] = "#..#####...####..#..######.....#";
$Meadow::row[5] = "#..........#..........#....o...#";
$Meadow::row[6] = "#....o.....#....o.....#........#";
$Meadow::row[7] = "#..........#..........#####..###";
$Meadow::row[8] = "#####..#####..................o#";
$Meadow::row[9] = "#.............S.....o..........#";
$Meadow::row[10] = "#...o.....................S....#";
$Meadow::row[11] = "#.......######......#####......#";
$Meadow::row[12] = "#..o....#....#..........#...o..#";
$Meadow::row[13] = "#.......#.o..#..........#......#";
$Meadow::row[14] = "#.......#....####...o...#......#";
$Meadow::row[15] = "#..............................#";
$Meadow::row[16] = "#...S.........o........#####...#";
$Meadow::row[17] = "#..o...................#..o#...#";
$Meadow::row[18] = "#......................#.......#";
$Meadow::row[19] = "################################";

$Meadow::slimePath[0] = "14 9 24 9";
$Meadow::slimePath[1] = "26 10 26 15 29 15 29 10";
$Meadow::slimePath[2] = "4 16 12 16";

// Coin Meadow, the engine's demo game: a title screen with a video and a menu, an options screen,
// and a level where a hero walks a walled meadow with the arrow keys, picks up coins and keeps
// clear of slimes. Escape quits from anywhere.
//
// Read in this order: this file (start-up and screens), game/controls.cs (keys through an action
// map), game/level.cs (the tile map built from game/meadow.cs), game/hero.cs (the player's sprite,
// physics and camera), game/coins.cs (pickups on triggers and the score), game/slimes.cs (enemies
// riding paths), game/effects.cs (particle sparks) and game/sounds.cs (audio profiles).

setCompanyAndProduct("Zemora", "Demo");
echo("Zemora demo - " @ getVersionString() @ ", started with " @ $Game::argc @ " argument(s)");

// The display preferences a game ships with: the engine allows no display device until the game
// says which it may use.
if ($pref::Video::allowOpenGL $= "")
   $pref::Video::allowOpenGL = true;
if ($pref::Video::displayDevice $= "")
   $pref::Video::displayDevice = "OpenGL";
if ($pref::Video::windowedRes $= "")
   $pref::Video::windowedRes = "640 480 32";

// The options screen changes these; they live for the run.
$Demo::soundOn = true;
$Demo::heroSpeed = 20;

function onExit()
{
   echo("Goodbye from the demo");
   if (isFunction("OpenALShutdownDriver"))
      OpenALShutdownDriver();
}

// The engine calls this after the display mode changed (a new size, full screen or back).
function resetCanvas()
{
   if (isObject(Canvas))
      Canvas.repaint();
}

// ---- screens ------------------------------------------------------------------------------------

function Demo::showTitle()
{
   if (isObject(Level))
      Level::close();
   Canvas.setContent(TitleScreen);
   DemoVideo.setFile("video/intro.ogv");
}

function Demo::showOptions()
{
   DemoVideo.stop();
   Canvas.setContent(OptionsScreen);
}

function Demo::play()
{
   DemoVideo.stop();
   Level::open();
   Canvas.setContent(LevelScreen);
}

function Demo::playSound()
{
   %handle = Sounds::play(DemoClick);
   DemoStatus.setText(%handle ? "Played a click (sound " @ %handle @ ")." : "No sound (turned off, or no device).");
}

function DemoSoundBox::onClick(%this)
{
   DemoStatus.setText($Demo::soundOn ? "Sound effects on." : "Sound effects off.");
}

function DemoSlowRadio::onClick(%this)
{
   $Demo::heroSpeed = 12;
   DemoStatus.setText("The hero walks slowly.");
}

function DemoFastRadio::onClick(%this)
{
   $Demo::heroSpeed = 20;
   DemoStatus.setText("The hero runs.");
}

// ---- start ----------------------------------------------------------------------------------------

function Demo::start()
{
   // Sound is welcome but not needed: without a device the game stays silent.
   OpenALInitDriver();
   exec("game/sounds.cs");
   exec("ui/profiles.cs");
   exec("ui/titleScreen.gui");
   exec("ui/optionsScreen.gui");
   exec("ui/levelScreen.gui");
   exec("game/controls.cs");
   exec("game/meadow.cs");
   exec("game/level.cs");
   exec("game/hero.cs");
   exec("game/coins.cs");
   exec("game/slimes.cs");
   exec("game/effects.cs");
   Controls::install();
   DemoFastRadio.setStateOn(true);
   Demo::showTitle();
   echo("The demo's window is open; press Quit to end it.");
}

if (isFunction("createCanvas") && createCanvas("Zemora demo", 640, 480))
   Demo::start();
else
{
   error("The demo is a game for a window: no display device could be opened.");
   quit();
}

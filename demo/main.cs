// Coin Meadow, the engine's demo game: a title screen with a video and a menu, an options screen,
// a level where a hero walks a walled meadow with the arrow keys, picks up coins and keeps clear of
// slimes, and a win screen. Escape goes back to the menu; the menu's Quit button ends the game.
// The tilde key opens the console.
//
// Read in this order: this file (start-up and screens), game/controls.cs (keys through an action
// map), game/level.cs (the tile map built from game/meadow.cs), game/hero.cs (the player's sprite,
// physics and camera), game/coins.cs (pickups on triggers and the score), game/slimes.cs (enemies
// riding paths), game/effects.cs (particle sparks) and game/sounds.cs (audio profiles and music).
// The pictures, sounds and the intro video are made by the scripts in art/.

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

// Pacing: without it the loop draws as fast as it can and keeps a processor busy even on the still
// title screen. The level takes a step and a frame at most every 8 milliseconds, smooth enough for
// the walking hero; the menus, where only the pointer and the 10-frame intro move, every 32.
// Vertical sync, where the display offers it, paces the frames to the screen's refresh besides.
$Demo::levelInterval = 8;
$Demo::menuInterval = 32;

function Demo::pace(%milliseconds)
{
   $Pref::timeManagerProcessInterval = %milliseconds;
}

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

// The title: the intro plays once, at the first showing; afterwards the title picture stands in
// its place.
function Demo::showTitle()
{
   if (isObject(Level))
      Level::close();
   Demo::pace($Demo::menuInterval);
   Canvas.setContent(TitleScreen);
   Demo::markFocus();
   if (!$Demo::introPlayed)
   {
      $Demo::introPlayed = true;
      Demo::playIntro();
   }
}

// The menu's focus mark: the button that has the keyboard wears the focus profile. A control
// tells no script when it gains the focus, so the menu looks every few frames while it is shown.
$Demo::menuButtons = "DemoPlayButton DemoOptionsButton DemoVideoButton DemoQuitButton";

function Demo::markFocus()
{
   cancel($Demo::focusWatch);
   if (!TitleScreen.isAwake())
      return;
   for (%i = 0; %i < getWordCount($Demo::menuButtons); %i++)
   {
      %button = getWord($Demo::menuButtons, %i);
      %focused = %button.isFirstResponder();
      if (%focused !$= %button.focusMarked)
      {
         %button.focusMarked = %focused;
         %button.setProfile(%focused ? GuiButtonFocusProfile : GuiButtonProfile);
      }
   }
   $Demo::focusWatch = schedule(50, 0, "Demo::markFocus");
}

function Demo::playIntro()
{
   DemoVideo.setVisible(true);
   DemoVideo.setFile("video/intro.ogv");
   Demo::watchIntro();
}

// The video control keeps its last frame's place filled once the video has ended: hide it then,
// so the title picture under it shows.
function Demo::watchIntro()
{
   cancel($Demo::introWatch);
   if (DemoVideo.done)
      DemoVideo.setVisible(false);
   else
      $Demo::introWatch = schedule(250, 0, "Demo::watchIntro");
}

function Demo::stopIntro()
{
   cancel($Demo::introWatch);
   DemoVideo.stop();
   DemoVideo.setVisible(false);
}

function Demo::showOptions()
{
   Demo::stopIntro();
   Canvas.setContent(OptionsScreen);
}

function Demo::play()
{
   Demo::stopIntro();
   Level::open();
   Demo::pace($Demo::levelInterval);
   Canvas.setContent(LevelScreen);
}

// The level was won (game/level.cs): its time and hits, then the way back to the menu.
function Demo::showWin()
{
   %seconds = mFloor($Level::winTime);
   %time = mFloor(%seconds / 60) @ ":" @ (%seconds % 60 < 10 ? "0" : "") @ %seconds % 60;
   WinTime.setText("Time taken: " @ %time);
   WinHits.setText(($Level::winHits == 0 ? "Not hit once!" : "Hits by slimes: " @ $Level::winHits));
   Level::close();
   Demo::pace($Demo::menuInterval);
   Canvas.setContent(WinScreen);
   echo("The meadow is cleared in " @ %time @ " with " @ $Level::winHits @ " hit(s).");
}

function Demo::playSound()
{
   %handle = Sounds::play(DemoClick);
   DemoStatus.setText(%handle ? "Played a click (sound " @ %handle @ ")." : "No sound (turned off, or no device).");
}

function DemoSoundBox::onClick(%this)
{
   DemoStatus.setText($Demo::soundOn ? "Sound on." : "Sound off.");
   if ($Demo::soundOn)
      Sounds::startMusic();
   else
      Sounds::stopMusic();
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
   exec("ui/winScreen.gui");
   exec("ui/consoleDialog.gui");
   exec("game/controls.cs");
   exec("game/meadow.cs");
   exec("game/level.cs");
   exec("game/hero.cs");
   exec("game/coins.cs");
   exec("game/slimes.cs");
   exec("game/effects.cs");
   Controls::install();
   DemoFastRadio.setStateOn(true);
   // Where the display offers it (not every driver does).
   setVerticalSync(true);
   Demo::showTitle();
   Sounds::startMusic();
   echo("The demo's window is open; press Quit to end it.");
}

if (isFunction("createCanvas") && createCanvas("Zemora demo", 640, 480))
   Demo::start();
else
{
   error("The demo is a game for a window: no display device could be opened.");
   quit();
}

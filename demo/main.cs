// The demo game. With a display it opens a window with a first screen of text, buttons, a
// picture and a video, and a button that plays a sound; Quit (or closing the window) ends it.
// Without a display it shows the language at work instead: it builds a small world of objects in
// groups, runs it for a while with scheduled events, saves its state to an object file in the
// per-user folder, loads that file again, and quits.

setCompanyAndProduct("Zemora", "Demo");
echo("Zemora demo - " @ getVersionString() @ ", started with " @ $Game::argc @ " argument(s)");

// ---- a small world --------------------------------------------------------------------------

function Critter::onAdd(%this)
{
   %this.energy = 4 * strlen(%this.getName());
   %this.steps = 0;
}

function Critter::step(%this)
{
   %this.steps++;
   %this.energy -= getWordCount(%this.path) % 3 + 1;
   %this.path = %this.path SPC %this.steps;
   return %this.energy > 0;
}

function World::spawn(%this, %name)
{
   %critter = new ScriptObject(%name) { class = "Critter"; path = ""; };
   %this.add(%critter);
   return %critter;
}

function World::tick(%this)
{
   $Demo::ticks++;
   for (%i = %this.getCount() - 1; %i >= 0; %i--)
   {
      %critter = %this.getObject(%i);
      if (!%critter.step())
      {
         echo("  " @ %critter.getName() @ " rests after " @ %critter.steps @ " steps");
         %critter.delete();
      }
   }
   if (%this.getCount() > 0)
      %this.schedule(50, "tick");
   else
      finishDemo();
}

function listNames(%group)
{
   %names = "";
   for (%i = 0; %i < %group.getCount(); %i++)
      %names = trim(%names SPC %group.getObject(%i).getName());
   return %names;
}

function startWorldDemo()
{
   new SimGroup(World);
   %names = "Ant Bee Cricket";
   for (%i = 0; %i < getWordCount(%names); %i++)
      World.spawn(getWord(%names, %i));
   echo("World holds " @ World.getCount() @ " critters: " @ strreplace(listNames(World), " ", ", "));
   World.schedule(50, "tick");
}

// ---- saving and loading ---------------------------------------------------------------------

function finishDemo()
{
   echo("The world ran " @ $Demo::ticks @ " ticks in " @ getSimTime() @ " ms of simulated time");

   %record = new ScriptObject(DemoRecord) { ticks = $Demo::ticks; note = "saved by the demo"; };
   %record.save("demoRecord.cs");
   %record.delete();
   // The per-user folder joins the file system again so the new file is found.
   setCompanyAndProduct("Zemora", "Demo");
   if (exec("demoRecord.cs") && isObject(DemoRecord))
      echo("Loaded the saved record back: " @ DemoRecord.ticks @ " ticks, " @ DemoRecord.note);
   else
      error("The saved record could not be loaded back");
   quit();
}

function onExit()
{
   echo("Goodbye from the demo");
   if (isFunction("OpenALShutdownDriver"))
      OpenALShutdownDriver();
}

// ---- the window ----------------------------------------------------------------------------

function Demo::playSound()
{
   %handle = alxPlay(DemoClick);
   DemoStatus.setText(%handle ? "Played a click (sound " @ %handle @ ")." : "No sound device.");
}

function DemoLoudBox::onClick(%this)
{
   DemoStatus.setText(%this.getValue() ? "Loud." : "Quiet.");
}

// The engine calls this after the display mode changed (a new size, full screen or back).
function resetCanvas()
{
   if (isObject(Canvas))
      Canvas.repaint();
}

function startWindowDemo()
{
   // Sound is welcome but not needed: without a device the buttons stay silent.
   OpenALInitDriver();
   datablock AudioDescription(DemoClickDescription) { volume = 1.0; isLooping = false; is3D = false; };
   datablock AudioProfile(DemoClick) { filename = "sounds/click.wav"; description = DemoClickDescription; preload = true; };
   exec("ui/profiles.cs");
   exec("ui/mainScreen.gui");
   Canvas.setContent(MainScreen);
   echo("The demo's window is open; press Quit to end it.");
}

// The display preferences a game ships with: the engine allows no display device until the game
// says which it may use.
if ($pref::Video::allowOpenGL $= "")
   $pref::Video::allowOpenGL = true;
if ($pref::Video::displayDevice $= "")
   $pref::Video::displayDevice = "OpenGL";
if ($pref::Video::windowedRes $= "")
   $pref::Video::windowedRes = "640 480 32";

if (isFunction("createCanvas") && createCanvas("Zemora demo", 640, 480))
   startWindowDemo();
else
   startWorldDemo();

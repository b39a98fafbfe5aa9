// The keys. The arrow keys drive the hero through an action map that is pushed only while the
// level is open. The global map, which hears the keyboard before any pushed map (the focused
// control hears it first of all), holds the keys of every screen: Escape goes back to the menu
// (quitting is the menu's own button) and the tilde key opens and closes the console.

function Controls::install()
{
   if (!isObject(GlobalActionMap))
   {
      new ActionMap(GlobalActionMap);
      ActiveActionMapSet.add(GlobalActionMap);
   }
   GlobalActionMap.bind(keyboard, escape, "backFromKey");
   GlobalActionMap.bind(keyboard, tilde, "toggleConsole");

   new ActionMap(HeroMap);
   HeroMap.bind(keyboard, left, "walkLeft");
   HeroMap.bind(keyboard, right, "walkRight");
   HeroMap.bind(keyboard, up, "walkUp");
   HeroMap.bind(keyboard, down, "walkDown");
}

// A bound function hears 1 when its key goes down and 0 when it comes up. Action maps call plain
// function names, not namespaced ones.
function backFromKey(%value)
{
   if (!%value)
      return;
   if (ConsoleDialog.isAwake())
      Canvas.popDialog(ConsoleDialog);
   else if (Canvas.getContent() != TitleScreen.getId())
      Demo::showTitle();
}

function toggleConsole(%value)
{
   if (!%value)
      return;
   if (ConsoleDialog.isAwake())
      Canvas.popDialog(ConsoleDialog);
   else
   {
      Canvas.pushDialog(ConsoleDialog, 99);
      ConsoleEntry.makeFirstResponder(true);
   }
}

function walkLeft(%value)  { if (isObject(Hero)) Hero.steer("left", %value); }
function walkRight(%value) { if (isObject(Hero)) Hero.steer("right", %value); }
function walkUp(%value)    { if (isObject(Hero)) Hero.steer("up", %value); }
function walkDown(%value)  { if (isObject(Hero)) Hero.steer("down", %value); }

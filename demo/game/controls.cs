// The keys. The arrow keys drive the hero through an action map that is pushed only while the
// level is open; Escape quits from every screen through the global map, which hears the keyboard
// before any pushed map.

function Controls::install()
{
   if (!isObject(GlobalActionMap))
   {
      new ActionMap(GlobalActionMap);
      ActiveActionMapSet.add(GlobalActionMap);
   }
   GlobalActionMap.bind(keyboard, escape, "quitFromKey");

   new ActionMap(HeroMap);
   HeroMap.bind(keyboard, left, "walkLeft");
   HeroMap.bind(keyboard, right, "walkRight");
   HeroMap.bind(keyboard, up, "walkUp");
   HeroMap.bind(keyboard, down, "walkDown");
}

// A bound function hears 1 when its key goes down and 0 when it comes up. Action maps call plain
// function names, not namespaced ones.
function quitFromKey(%value)
{
   if (%value)
      quit();
}

function walkLeft(%value)  { if (isObject(Hero)) Hero.steer("left", %value); }
function walkRight(%value) { if (isObject(Hero)) Hero.steer("right", %value); }
function walkUp(%value)    { if (isObject(Hero)) Hero.steer("up", %value); }
function walkDown(%value)  { if (isObject(Hero)) Hero.steer("down", %value); }

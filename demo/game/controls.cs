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
   GlobalActionMap.bind(keyboard, escape, "Controls::quit");

   new ActionMap(HeroMap);
   HeroMap.bind(keyboard, left, "Controls::left");
   HeroMap.bind(keyboard, right, "Controls::right");
   HeroMap.bind(keyboard, up, "Controls::up");
   HeroMap.bind(keyboard, down, "Controls::down");
}

// A bound function hears 1 when its key goes down and 0 when it comes up.
function Controls::quit(%value)
{
   if (%value)
      quit();
}

function Controls::left(%value)  { if (isObject(Hero)) Hero.steer("left", %value); }
function Controls::right(%value) { if (isObject(Hero)) Hero.steer("right", %value); }
function Controls::up(%value)    { if (isObject(Hero)) Hero.steer("up", %value); }
function Controls::down(%value)  { if (isObject(Hero)) Hero.steer("down", %value); }

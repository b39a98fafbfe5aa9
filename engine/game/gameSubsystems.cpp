/*
 * Holds the pointer through which the game reaches its subsystems; it starts at a do-nothing set
 * and is never null.
 */
#include "game/gameSubsystems.h"

namespace
{
   GameSubsystems gNothingThere;
   GameSubsystems* gInstalled = &gNothingThere;
}

GameSubsystems& GameSubsystems::get()
{
   return *gInstalled;
}

GameSubsystems* GameSubsystems::install(GameSubsystems* subsystems)
{
   GameSubsystems* previous = gInstalled;
   gInstalled = subsystems ? subsystems : &gNothingThere;
   return previous;
}

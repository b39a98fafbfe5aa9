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

void GameSubsystems::install(GameSubsystems* subsystems)
{
   gInstalled = subsystems ? subsystems : &gNothingThere;
}

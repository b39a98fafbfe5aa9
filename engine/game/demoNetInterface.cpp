#include "game/demoNetInterface.h"

namespace
{
   // Made before the game starts, so every packet of the run reaches it.
   DemoNetInterface gDemoNetInterface;
}

DemoNetInterface& DemoNetInterface::get()
{
   return gDemoNetInterface;
}

// The process entry point: hands the command line to the game.
#include "game/demoGame.h"
#include "platform/platformFont.h"

#include <clocale>

int main(int argc, char** argv)
{
   // Numbers are parsed and printed the same way whatever the user's locale says.
   std::setlocale(LC_ALL, "C");
   initPlatformFonts();
   const int result = runGame(argc, const_cast<const char**>(argv));
   shutdownPlatformFonts();
   return result;
}

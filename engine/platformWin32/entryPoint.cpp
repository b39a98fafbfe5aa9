// The process entry point: hands the command line to the game interface.
#include <clocale>

int main(int argc, char** argv)
{
   // Numbers are parsed and printed the same way whatever the user's locale says.
   std::setlocale(LC_ALL, "C");
   (void)argc;
   (void)argv;
   return 0;
}

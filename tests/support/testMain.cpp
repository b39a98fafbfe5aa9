#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
   // Tests never wait for a click: message boxes take their default answer.
   setenv("ZEMORA_AUTO_ANSWER", "1", 0);
   std::setlocale(LC_ALL, "C");
   ::testing::InitGoogleTest(&argc, argv);
   return RUN_ALL_TESTS();
}

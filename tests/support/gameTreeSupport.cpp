/*
 * Calls script functions by name and makes a temporary directory the game's tree for the length of
 * one test.
 */
#include "support/gameTreeSupport.h"

#include "core/resManager.h"
#include "platform/platformFile.h"

std::string callScriptFunction(const std::vector<std::string>& nameAndArguments)
{
   // Borrows the text of nameAndArguments, so the pointers hold only while that vector lives
   // unchanged.
   std::vector<const char*> argv;
   for (const std::string& arg : nameAndArguments)
      argv.push_back(arg.c_str());
   const char* result = Con::executeFunction(S32(argv.size()), argv.data());
   // A null result becomes "", as a std::string cannot be built from null.
   return result ? result : "";
}

void GameTreeTest::SetUp()
{
   startSimForTests();
   if (!ResourceManager::isCreated())
      ResourceManager::create();
   // Read before the change below, or TearDown would have nothing to go back to.
   mPreviousDirectory = Platform::getCurrentDirectory();
   Platform::setCurrentDirectory(dir.path().c_str());
   Platform::setMainScriptDir(dir.path().c_str());
   ResourceManager::setWritePaths(dir.path().c_str());
}

void GameTreeTest::TearDown()
{
   Platform::setCurrentDirectory(mPreviousDirectory.c_str());
   // Later suites in the same program must not inherit this tree's write rules.
   ResourceManager::setWritePaths("");
}

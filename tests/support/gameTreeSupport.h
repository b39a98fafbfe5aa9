#pragma once
// Helpers for tests of the script functions that work on files: call a script function by name,
// and a fixture whose temporary directory is the game's tree (current and main directory, the
// place the resource manager may write), restored afterwards.

#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Calls a global script function the way the interpreter does: by name, every argument text.
std::string callScriptFunction(const std::vector<std::string>& nameAndArguments);

class GameTreeTest : public ::testing::Test
{
protected:
   void SetUp() override;
   void TearDown() override;

   TempDirectory dir;

private:
   std::string mPreviousDirectory;
};

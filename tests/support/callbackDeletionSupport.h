#pragma once
// What the tables of callbacks that delete their object share: each row lists the objects that
// must be gone and those that must remain, and what $result must hold, and names its case after
// its description.

#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

/// Each name of the space-separated list gone must name no object, each of alive one; $result
/// must hold result when one is given.
inline void expectGoneAliveAndResult(const char* gone, const char* alive, const char* result)
{
   std::istringstream goneNames(gone);
   for (std::string name; goneNames >> name;)
      EXPECT_EQ(runScript("return isObject(" + name + ");"), "0") << name;
   std::istringstream aliveNames(alive);
   for (std::string name; aliveNames >> name;)
      EXPECT_EQ(runScript("return isObject(" + name + ");"), "1") << name;
   if (result)
      EXPECT_EQ(runScript("return $result;"), result);
}

/// A row's description as a case name: letters and digits, '_' for the rest.
inline std::string caseNameOf(const char* what)
{
   std::string name;
   for (const char* p = what; *p; ++p)
      name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
   return name;
}

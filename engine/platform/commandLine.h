#pragma once
// Splitting a command line given as one text into arguments: words are separated by white space,
// a double quote toggles quoting (a quoted blank does not split), and the quotes that open and
// close a word are dropped while quotes inside a word stay. Two quotes alone give an empty
// argument; a lone quote at the end of the line gives none.

#include <string>
#include <vector>

namespace CommandLine
{
   std::vector<std::string> split(const char* line);
}

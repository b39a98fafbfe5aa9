#pragma once
// Runs a short Python program for tests that want fixtures made, or results read, by a tool that
// shares no code with the engine.

#include <string>
#include <vector>

/// Runs `python3 -c program args...` in directory; its standard output. exitCode (when given)
/// receives the exit status.
std::string runPython(const std::string& directory, const std::string& program,
                      const std::vector<std::string>& args = {}, int* exitCode = nullptr);

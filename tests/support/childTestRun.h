#pragma once
// Running one disabled test of this program again in a child process with its own environment,
// for libraries that read their search path or configuration once per process.

#include <string>

/// Runs one disabled test of this program with extra environment settings ("NAME='value' ...");
/// answers the exit status and appends the output.
int runTestInChild(const std::string& test, const std::string& environment, std::string& output);

#pragma once
// Outside programs the image tests use: a Python that has Pillow (the fixture generator and the
// decoder that checks written files), and a shell command runner.

#include <string>

/// A Python interpreter that can import PIL, or "" when none is installed.
const std::string& pythonWithPillow();

/// Runs a shell command; its exit status, with what it printed (stdout and stderr) in output.
int runCommand(const std::string& command, std::string* output = nullptr);

/// The text quoted for a POSIX shell.
std::string shellQuoted(const std::string& text);

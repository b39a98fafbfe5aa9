#pragma once
// Outside programs the image tests use: a Python that has Pillow (the fixture generator and the
// decoder that checks written files), and a shell command runner.

#include <string>

class GBitmap;
class Stream;

/// A Python interpreter that can import PIL, or "" when none is installed.
const std::string& pythonWithPillow();

/// Runs a shell command; its exit status, with what it printed (stdout and stderr) in output.
int runCommand(const std::string& command, std::string* output = nullptr);

/// What a shell command printed (stdout and stderr), its trailing newlines removed.
std::string commandOutput(const std::string& command);

/// The text quoted for a POSIX shell.
std::string shellQuoted(const std::string& text);

/// Reads an image from a stream with the reader its extension names (".png", ".jpg", ".gif",
/// ".bmp", ".bm8"; anything else is the ".dbm" dump).
bool readImage(GBitmap& bitmap, Stream& stream, const std::string& extension);

/// Reads an image file (a screenshot a game wrote) with the reader its extension names; false
/// when it cannot be opened or read.
bool readImageFile(GBitmap& bitmap, const std::string& path);

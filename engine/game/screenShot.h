#pragma once
// Screenshots: the canvas's front buffer written as a PNG or JPEG file.

/// Reads the frame last shown at the canvas's size and writes it to the file, as JPEG when format
/// is exactly "JPEG", else as PNG. False when no display device is open (nothing is written); a
/// file that cannot be opened is reported and writes nothing.
bool writeScreenShot(const char* fileName, const char* format);

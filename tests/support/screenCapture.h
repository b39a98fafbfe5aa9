#pragma once
// What the X server shows, read independently of the engine: a window found by its title, its
// picture saved by ImageMagick's import, and two picture files compared pixel for pixel.

#include <string>

/// The id of the first window whose title is exactly `title`, waiting up to `seconds` for it to
/// appear; "" when none did.
std::string findWindowByTitle(const std::string& title, int seconds);

/// Saves the window's picture as the X server holds it to an 8-bit RGB PNG file. On failure
/// answers false with what import printed in `output`.
bool captureWindow(const std::string& windowId, const std::string& file, std::string* output = nullptr);

/// "" when two PNG files hold the same size and the same RGB pixels; otherwise what differs (the
/// sizes, or how many pixels and the first few of them with both colours).
std::string pngDifference(const std::string& first, const std::string& second);

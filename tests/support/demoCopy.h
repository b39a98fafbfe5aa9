#pragma once
// A copy of the demo game's folder for a test to run: the engine compiles every script it runs
// into a ".dso" beside it, and a run in the source tree would leave those behind in demo/.

#include <filesystem>

/// Copies the demo's folder to `to` (made if missing), leaving out compiled files an earlier
/// run by hand may have left in the source tree.
void copyDemoTo(const std::filesystem::path& to);

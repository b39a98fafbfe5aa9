#pragma once
// Writing a scene or an object copy whole or not at all, through the engine's one crash-safe
// writer (core/wholeFileWriter.h): a kill, a full disk or a file-size limit midway leaves the old
// file whole.

#include "core/stream.h"

#include <functional>

enum class z2dWholeFileResult
{
   Written,
   /// The name is not writable or the new file could not be made.
   CouldNotOpen,
   /// write answered false, a byte did not reach the disk or the rename failed.
   CouldNotWrite,
};

/// Writes through write into a new file in fullName's folder, then renames it over fullName; the
/// file is made known to the resource manager. On failure the target is unchanged.
z2dWholeFileResult z2dWriteWholeFile(const char* fullName, const std::function<bool(Stream&)>& write);

#pragma once
// Files of version 16 and below store a sequence's states by key frame (every member of key
// frame 0, then every member of key frame 1, ...); the animation reads them by member (every key
// frame of member 0, then of member 1, ...). Old shapes and old sequence files both reorder them
// once, when they are read.

#include <algorithm>
#include <cstddef>
#include <vector>

/// Reorders members x keys entries of entryValues values each, starting at block, from key-frame
/// order to member order.
template <typename T>
void keyframeOrderToMemberOrder(T* block, size_t entryValues, size_t members, size_t keys)
{
   const std::vector<T> copy(block, block + members * keys * entryValues);
   for (size_t k = 0; k < keys; k++)
      for (size_t m = 0; m < members; m++)
         std::copy_n(copy.data() + (k * members + m) * entryValues, entryValues,
                     block + (m * keys + k) * entryValues);
}

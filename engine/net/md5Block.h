#pragma once
// The MD5 compression function alone: one 64-byte block folded into a four-word state, with no
// padding and no length. The handshake's cookie is this function over a block of sixteen words
// that no peer can know all of.

#include "platform/types.h"

namespace Md5
{
   /// The standard initial state (A, B, C, D).
   void initialState(U32 state[4]);
   /// Folds the block (sixteen words, word 0 first) into state, feed-forward addition included.
   void transformBlock(U32 state[4], const U32 block[16]);
}

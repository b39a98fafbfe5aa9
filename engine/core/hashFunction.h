#pragma once
// The 32-bit hash of byte buffers used by the engine's hash tables (Bob Jenkins' 1996 "lookup2"
// hash). Tables that key on it must keep the exact function: the values decide bucket order.

#include "platform/types.h"

/// Hashes `length` bytes of `data`, seeded with `initialValue`.
U32 hashBytes(const void* data, U32 length, U32 initialValue);

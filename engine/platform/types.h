#pragma once
// Fixed-size value types used throughout the engine. File and wire formats are described in these
// types, so their sizes never change with the host; pointers and sizes of in-memory layouts use the
// host's own width.

#include <cstddef>
#include <cstdint>

using S8 = std::int8_t;
using U8 = std::uint8_t;
using S16 = std::int16_t;
using U16 = std::uint16_t;
using S32 = std::int32_t;
using U32 = std::uint32_t;
using S64 = std::int64_t;
using U64 = std::uint64_t;
using F32 = float;
using F64 = double;

using UTF8 = char;
using UTF16 = char16_t;
using UTF32 = char32_t;

static_assert(sizeof(F32) == 4 && sizeof(F64) == 8, "IEEE single and double precision expected");

constexpr U32 U32_MAX = 0xFFFFFFFFu;
constexpr S32 S32_MAX = 0x7FFFFFFF;
constexpr S32 S32_MIN = -S32_MAX - 1;
constexpr U16 U16_MAX = 0xFFFF;
constexpr U8 U8_MAX = 0xFF;

/// A value with only bit N set.
constexpr U32 bit(U32 n) { return 1u << n; }

#pragma once
// The engine's own declaration of what it uses of the OpenAL 1.1 interface: the types of the
// core and context interfaces, and a constant for every enum value listed in
// audio/alConstantList.h (the entry points themselves are the binding's table,
// audio/openALBinding.h). The system's OpenAL headers belong to the host layer (engine/host)
// like every other system interface, so sound code sees these instead. Names, types and values
// are the standard's; tests/audio/alDeclarationsTest.cpp compiles them, and the binding's function
// types, against the system headers, so a wrong value, width or signature cannot slip in.
//
// A file that includes both (only tests and stand-in libraries do) must include this header first:
// the system headers' macros of the same names then take over with equal values, whereas the
// other order would turn the declarations below into nonsense.

#if defined(AL_FALSE) || defined(ALC_FALSE)
#error "audio/alTypes.h declares the OpenAL names itself: include it before any system OpenAL header"
#endif

// The widths are those of the system headers on amd64.
typedef char ALboolean;
typedef char ALchar;
typedef int ALint;
typedef unsigned int ALuint;
typedef int ALsizei;
typedef int ALenum;
typedef float ALfloat;
typedef double ALdouble;
typedef void ALvoid;

typedef char ALCboolean;
typedef char ALCchar;
typedef int ALCint;
typedef int ALCenum;
// Devices and contexts are opaque: the engine only hands back the pointers the library gave it.
// The structure tags are those of the standard's headers, so both declarations name one type.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

// Each constant has its literal's own type (int), as the standard's macros do, so arithmetic,
// comparisons and overloads treat it exactly as they would treat the macro.
#define ZEMORA_AL_CONSTANT(name, value) inline constexpr auto name = value;
#include "audio/alConstantList.h"

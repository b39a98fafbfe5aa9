// The engine's declaration of the OpenAL interface (audio/alTypes.h, and the function types of the
// binding's table in audio/openALBinding.h) compiled against the system's headers. Everything here
// is checked by the compiler: a mismatch stops the build of the tests.
//
// Types: the system headers declare the same typedef names in the same scope, and C++ accepts a
// second typedef of a name only when it names the very same type, so a type of another width or
// signedness fails at the system header's line.
//
// Constants: the rows of audio/alConstantList.h are expanded twice. Before the system headers,
// while each name still means the engine's constant, its value is copied to a name pasted from
// it, which no macro can touch; after them, where each name is the system's macro, every copy is
// compared with the macro, value and type. A name the system headers lack would still mean the
// engine's constant there, so each name must also expand to something other than itself.
//
// Entry points: every core entry of the table must have the type of a pointer to the system's
// prototype of the same name. The two reverb-extension entries have no prototype to compare with.

#include "audio/alTypes.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioStreamSource.h"
#include "audio/openALBinding.h"
#include "audio/wavFile.h"

#if defined(AL_AL_H) || defined(AL_ALC_H)
#error "an engine header reads the system's OpenAL headers"
#endif

#include "support/systemDeclarationCheck.h"

#include <string_view>
#include <type_traits>

namespace EngineDeclarations
{
#define ZEMORA_AL_CONSTANT(name, value) constexpr auto name##Value = name;
#include "audio/alConstantList.h"
}

#include <AL/al.h>
#include <AL/alc.h>

#define ZEMORA_AL_CONSTANT ZEMORA_CHECK_SYSTEM_CONSTANT
#include "audio/alConstantList.h"

#define ZEMORA_OPENAL_SIGNATURE(result, name, parameters)                                          \
   static_assert(std::is_same_v<decltype(OpenAL::FunctionTable::name), decltype(&::name)>,         \
                 #name ": another signature than the system headers'");
ZEMORA_OPENAL_CORE_FUNCTIONS(ZEMORA_OPENAL_SIGNATURE)

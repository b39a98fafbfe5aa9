#pragma once
// The compile-time comparison of one of the engine's own declarations of a system interface's
// constants (gl/glConstantList.h, audio/alConstantList.h) with the system header's macro of the
// same name. Before the system headers, a test copies each engine constant to `name##Value` in
// namespace EngineDeclarations; after them, where each name is the system's macro, this compares
// the copy with the macro, value and type. A name the system headers lack would still mean the
// engine's constant there, so each name must also expand to something other than itself.
//
// A test names it as its list's row macro (#define ZEMORA_GL_CONSTANT ZEMORA_CHECK_SYSTEM_CONSTANT):
// an alias passes the row's name on unexpanded, where a function-like wrapper would expand it to
// the system's value first.

#include <string_view>
#include <type_traits>

#define ZEMORA_SPELLING(text) #text
#define ZEMORA_EXPANSION(name) ZEMORA_SPELLING(name)
#define ZEMORA_CHECK_SYSTEM_CONSTANT(name, value)                                                       \
   static_assert(std::string_view(#name) != ZEMORA_EXPANSION(name),                                \
                 #name ": not a macro of the system headers");                                     \
   static_assert(EngineDeclarations::name##Value == (name),                                        \
                 #name ": another value than the system headers'");                                \
   static_assert(std::is_same_v<std::remove_const_t<decltype(EngineDeclarations::name##Value)>,    \
                                decltype(name)>,                                                   \
                 #name ": another type than the system headers'");

# The engine is one object library, so that every static registration object (console functions,
# classes, types) is linked into each program that uses the engine; a static archive would let the
# linker drop object files that nothing references by name.
#
# The host layer (engine/host) is the one place that talks to the operating system's own libraries
# (SDL2 and, as they arrive, FreeType, fontconfig, dlopen'ed OpenGL and OpenAL). It is a library of
# its own that links them privately: their headers are visible to engine/host alone, so no other
# engine file can include a system header by accident. It holds no registration objects, so a
# static archive is right for it.
file(GLOB_RECURSE ZEMORA_HOST_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/host/*.cpp ${PROJECT_SOURCE_DIR}/engine/host/*.c)
add_library(zemora_host STATIC ${ZEMORA_HOST_SOURCES})
target_include_directories(zemora_host PUBLIC ${PROJECT_SOURCE_DIR}/engine)
target_compile_definitions(zemora_host PUBLIC _GNU_SOURCE)
target_link_libraries(zemora_host PRIVATE ${ZEMORA_HOST_PRIVATE_LIBS} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
# RandR's and xkbcommon's headers without their libraries, loaded on first use likewise.
target_include_directories(zemora_host SYSTEM PRIVATE ${XRANDR_INCLUDE_DIRS} ${XKBCOMMON_INCLUDE_DIRS})
target_compile_options(zemora_host PRIVATE ${XRANDR_CFLAGS_OTHER} ${XKBCOMMON_CFLAGS_OTHER})
# GTK's headers without its libraries: the menus load it on first use.
target_include_directories(zemora_host SYSTEM PRIVATE ${GTK3_INCLUDE_DIRS})
target_compile_options(zemora_host PRIVATE ${GTK3_CFLAGS_OTHER})
# SDL's headers likewise: it is bound by name on first use (engine/host/sdl/sdlFunctions.cpp).
target_include_directories(zemora_host SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
target_compile_options(zemora_host PRIVATE ${SDL2_CFLAGS_OTHER})
if(ZEMORA_SYSTEM_ALLOCATOR)
  target_compile_definitions(zemora_host PUBLIC ZEMORA_SYSTEM_ALLOCATOR=1)
endif()

file(GLOB_RECURSE ZEMORA_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.c)
list(FILTER ZEMORA_ENGINE_SOURCES EXCLUDE REGEX "/engine/host/")
# The process entry point lives in its own file and only goes into the executable.
list(FILTER ZEMORA_ENGINE_SOURCES EXCLUDE REGEX "/engine/game/entryPoint\\.cpp$")

# The heap's files and the thread primitives under them: the optimised tree compiles them a second
# time with ThreadSanitizer for the heap's thread test (tests/CMakeLists.txt), linked with the
# engine's other objects.
set(ZEMORA_HEAP_THREAD_ENGINE_SOURCES
  ${PROJECT_SOURCE_DIR}/engine/platform/memoryManager.cpp ${PROJECT_SOURCE_DIR}/engine/platform/threadHeapCache.cpp
  ${PROJECT_SOURCE_DIR}/engine/platform/platformMemory.cpp ${PROJECT_SOURCE_DIR}/engine/platform/platformThread.cpp
  ${PROJECT_SOURCE_DIR}/engine/platform/platformMutex.cpp ${PROJECT_SOURCE_DIR}/engine/platform/platformSemaphore.cpp)
set(ZEMORA_HEAP_THREAD_OBJECTS_PATTERN "/engine/platform/(memoryManager|threadHeapCache|platformMemory|platformThread|platformMutex|platformSemaphore)\\.cpp\\.o$")

add_library(zemora_engine OBJECT ${ZEMORA_ENGINE_SOURCES})
if(ZEMORA_UNITY)
  set_target_properties(zemora_engine PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # The files that build OpenGL's function table name every function while gl/platformGL.h turns
  # those names into macros for everyone else: they cannot share a unit with the files that draw.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/engine/gl/glBinding.cpp
    ${PROJECT_SOURCE_DIR}/engine/gl/glCallLog.cpp ${PROJECT_SOURCE_DIR}/engine/gl/glDrawHook.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # The heap's thread test links the engine's objects without these (it compiles them again with
  # ThreadSanitizer), so each stays an object of its own.
  set_source_files_properties(${ZEMORA_HEAP_THREAD_ENGINE_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
target_include_directories(zemora_engine PUBLIC ${PROJECT_SOURCE_DIR}/engine)
target_link_libraries(zemora_engine PUBLIC zemora_host ${ZEMORA_SYSTEM_LIBS})
target_compile_definitions(zemora_engine PUBLIC _GNU_SOURCE)
if(ZEMORA_SYSTEM_ALLOCATOR)
  target_compile_definitions(zemora_engine PUBLIC ZEMORA_SYSTEM_ALLOCATOR=1)
endif()

# The link-level layer check (tests/tools/checkLinkLayers.py) reads out of the engine's objects which
# file defines and which file uses each function and variable: a batch's object holds several files,
# so it needs the line tables and the descriptions of functions and variables that GCC's -g1 writes,
# and a section per function, since the assembler settles a call within one section itself and
# leaves no trace of it. Trees that GCC compiles without the sanitizers (the release tree, the one
# scripts/play.sh shares) carry both; the other build types keep the -g they have.
set(ZEMORA_LINK_LAYERS OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZEMORA_SANITIZE AND NOT ZEMORA_TSAN AND NOT ZEMORA_FUZZ)
  set(ZEMORA_LINK_LAYERS ON)
  foreach(target zemora_engine zemora_host)
    target_compile_options(${target} PRIVATE -ffunction-sections $<$<CONFIG:Release,MinSizeRel>:-g1>)
  endforeach()
endif()

# What programs link to get the engine: its objects, or in the test trees one shared library.
# Every test program, fuzz target and the executable would otherwise link a copy of the whole
# engine of its own: some fifty large links in a sanitizer tree, more time than many of the
# programs' own files take to compile. A shared library still holds every object, so the static
# registrations come along as with the object library. Shipped and benchmarked builds stay static:
# position-independent code and calls through the library's symbol table would change what the
# benchmarks measure.
if(ZEMORA_SHARED_ENGINE)
  set_target_properties(zemora_engine zemora_host PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(zemora_engine_shared SHARED $<TARGET_OBJECTS:zemora_engine>)
  set_target_properties(zemora_engine_shared PROPERTIES OUTPUT_NAME zemora_engine)
  # The host layer goes in whole: tests call parts of it that the engine itself never reaches.
  target_link_libraries(zemora_engine_shared
    PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zemora_host>"
    PUBLIC Threads::Threads ${CMAKE_DL_LIBS} ${ZEMORA_SYSTEM_LIBS})
  target_include_directories(zemora_engine_shared PUBLIC ${PROJECT_SOURCE_DIR}/engine)
  target_compile_definitions(zemora_engine_shared PUBLIC
    $<TARGET_PROPERTY:zemora_engine,INTERFACE_COMPILE_DEFINITIONS>)
  set(ZEMORA_ENGINE_LINK zemora_engine_shared)
else()
  set(ZEMORA_ENGINE_LINK zemora_engine)
endif()

if(ZEMORA_FUZZ)
  target_compile_options(zemora_engine PRIVATE ${ZEMORA_FUZZ_COVERAGE})
  target_compile_options(zemora_host PRIVATE ${ZEMORA_FUZZ_COVERAGE})
endif()

add_executable(zemora ${PROJECT_SOURCE_DIR}/engine/game/entryPoint.cpp)
target_link_libraries(zemora PRIVATE ${ZEMORA_ENGINE_LINK})
# Start-up time. Half of what a game that quits at once costs is the dynamic loader's: mapping the
# libraries and relocating. The C++ runtime is linked in, so the loader neither maps it nor binds
# its thousands of symbols. The executable stays position independent: linking it without would
# save about 3 % of that start (its relative relocations), not worth its address randomisation. The global operator new and delete stay
# exported, so the C++ libraries loaded later (Mesa's compiler, OpenAL) allocate from the engine's
# heap as before. Test trees link one shared engine and keep the defaults.
# The line tables the link-level layer check reads stay in the objects: the shipped program goes
# without them, as large as it was.
if(ZEMORA_LINK_LAYERS)
  target_link_options(zemora PRIVATE $<$<CONFIG:Release,MinSizeRel>:LINKER:--strip-debug>)
endif()
if(NOT ZEMORA_SHARED_ENGINE AND NOT ZEMORA_SANITIZE AND NOT ZEMORA_TSAN AND NOT ZEMORA_FUZZ)
  target_link_options(zemora PRIVATE -static-libstdc++ -static-libgcc LINKER:-O1 LINKER:--as-needed
    "LINKER:--export-dynamic-symbol=_Zn[wa]*" "LINKER:--export-dynamic-symbol=_Zd[la]*")
endif()

# OpenGL's and OpenAL's headers belong to the host layer too: the engine declares the few types and
# values it needs itself (engine/gl/glTypes.h, engine/audio/alTypes.h). Their -dev packages put them
# in the compiler's own include directory (/usr/include), which CMake cannot take away from a target,
# so the engine's targets search a directory first that holds, for every header of those folders
# (OpenGL's, GLU's, their Khronos relatives', OpenAL's, and X11's, fontconfig's and SDL2's, which
# sit there too), a header of the same name that stops the compile and says why. An engine file outside engine/host that includes <GL/gl.h> or <AL/al.h>,
# directly or through an engine header, then fails to build. The host library does not see these
# stand-ins (it may include the real headers), nor do the tests and benchmarks, which compare
# against the real libraries. What no engine source includes, such as an engine header only tests
# include, is left to the layering check.
set(ZEMORA_HOST_ONLY_HEADERS ${CMAKE_BINARY_DIR}/hostOnlyHeaders)
foreach(root ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  foreach(folder GL GLES GLES2 GLES3 EGL KHR AL X11 fontconfig SDL2)
    if(folder STREQUAL "AL")
      set(instead "audio/alTypes.h")
    elseif(folder MATCHES "^(X11|fontconfig|SDL2)$")
      set(instead "the host layer's interface (engine/host/*.h)")
    else()
      set(instead "gl/glTypes.h (and gl/platformGL.h to call OpenGL)")
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${root} ${root}/${folder}/*.h)
    foreach(header ${headers})
      file(CONFIGURE OUTPUT ${ZEMORA_HOST_ONLY_HEADERS}/${header} @ONLY
        CONTENT "#error \"<${header}> is for engine/host only: engine code includes ${instead}\"\n")
    endforeach()
  endforeach()
endforeach()
target_include_directories(zemora_engine BEFORE PRIVATE ${ZEMORA_HOST_ONLY_HEADERS})
target_include_directories(zemora BEFORE PRIVATE ${ZEMORA_HOST_ONLY_HEADERS})

# The script interpreter's dispatch loop ends every instruction with a jump through the dispatch
# table. GCC first merges those jumps into one shared jump and copies it back into each
# instruction's end only when the shared block is tiny; ours is a little larger, so it would stay
# shared and one indirect branch would have to predict every instruction of every program. Copied
# back, each instruction's jump learns what usually follows that instruction. Global common
# subexpression elimination is off there: across the loop's many jump targets it keeps values alive
# that the stack tops need the registers for (GCC's own advice for computed-goto interpreters).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/engine/script/compiledEval.cpp
    PROPERTIES COMPILE_OPTIONS "--param=max-goto-duplication-insns=32;-fno-gcse")
endif()

# The engine is one object library, so that every static registration object (console functions,
# classes, types) is linked into each program that uses the engine; a static archive would let the
# linker drop object files that nothing references by name.
file(GLOB_RECURSE ZEMORA_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.c)
# The process entry point lives in its own file and only goes into the executable.
list(FILTER ZEMORA_ENGINE_SOURCES EXCLUDE REGEX "/engine/platformWin32/entryPoint\\.cpp$")

add_library(zemora_engine OBJECT ${ZEMORA_ENGINE_SOURCES})
target_include_directories(zemora_engine PUBLIC ${PROJECT_SOURCE_DIR}/engine)
target_link_libraries(zemora_engine PUBLIC ${ZEMORA_SYSTEM_LIBS})
target_compile_definitions(zemora_engine PUBLIC _GNU_SOURCE)
if(ZEMORA_SYSTEM_ALLOCATOR)
  target_compile_definitions(zemora_engine PUBLIC ZEMORA_SYSTEM_ALLOCATOR=1)
endif()

add_executable(zemora ${PROJECT_SOURCE_DIR}/engine/platformWin32/entryPoint.cpp)
target_link_libraries(zemora PRIVATE zemora_engine)

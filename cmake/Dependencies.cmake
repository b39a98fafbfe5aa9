# Libraries the engine links. Each is a Debian package listed in deps/debian-packages.txt.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

set(ZEMORA_SYSTEM_LIBS Threads::Threads ZLIB::ZLIB PkgConfig::SDL2 ${CMAKE_DL_LIBS})

# Libraries the engine links. Each is a Debian package listed in deps/debian-packages.txt.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)

# What the engine proper links: plain data libraries whose headers any subsystem may use.
set(ZEMORA_SYSTEM_LIBS Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG GIF::GIF)
# What only the host layer links (engine/host); nothing outside it sees these headers.
set(ZEMORA_HOST_PRIVATE_LIBS PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::FONTCONFIG)

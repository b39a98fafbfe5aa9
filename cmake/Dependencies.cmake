# Libraries the engine links. Each is a Debian package listed in deps/debian-packages.txt.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)
# Sound files and videos: Ogg containers, Vorbis sound (whole-file reader included), Theora video.
pkg_check_modules(OGGVORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)

# What the engine proper links: plain data libraries whose headers any subsystem may use.
set(ZEMORA_SYSTEM_LIBS Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG GIF::GIF PkgConfig::OGGVORBIS)
# What only the host layer links (engine/host); nothing outside it sees these headers.
set(ZEMORA_HOST_PRIVATE_LIBS PkgConfig::SDL2)

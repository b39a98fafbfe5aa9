# Libraries the engine links. Each is a Debian package of the [engine] section of
# deps/debian-packages.txt, which scripts/play.sh installs.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The X server's gamma ramps (RandR): SDL keeps window gamma to itself on X11.
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr x11)
# What each key types with shift and AltGr held, and which keys are dead, in the X server's layout.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11 xcb)
# Of those, only Xlib and xcb are linked: the host layer loads RandR's and xkbcommon's libraries
# when a gamma ramp or a layout is first asked for (engine/host/sdl/displayModes.cpp,
# engine/host/xkb/keyboardLayout.cpp), so a start does not pay the loader for them.
pkg_check_modules(X11XCB REQUIRED IMPORTED_TARGET x11 xcb)
# The desktop's menus (pop-up menus and the window's menu bar) are GTK 3 menus. Only GTK's headers
# are used at build time: the host layer loads the library when a menu is first shown
# (engine/host/gtk/menus.cpp), so a game that shows none never pays for loading it.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)
# TinyXML 2.6 (libtinyxml-dev): the XML document model behind the script-visible XML document.
pkg_check_modules(TINYXML IMPORTED_TARGET tinyxml)
# Programs that link the engine's objects take the library's archive: the executable then needs no
# C++ runtime of the system's at start-up (cmake/Engine.cmake says why that matters).
if(NOT ZEMORA_SHARED_ENGINE)
  find_library(TINYXML_STATIC_LIBRARY NAMES libtinyxml.a)
endif()
if(TINYXML_STATIC_LIBRARY)
  find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
  add_library(zemora_tinyxml INTERFACE)
  target_include_directories(zemora_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
  target_link_libraries(zemora_tinyxml INTERFACE ${TINYXML_STATIC_LIBRARY})
  set(ZEMORA_TINYXML zemora_tinyxml)
elseif(TINYXML_FOUND)
  set(ZEMORA_TINYXML PkgConfig::TINYXML)
else()
  find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
  find_library(TINYXML_LIBRARY tinyxml REQUIRED)
  add_library(zemora_tinyxml INTERFACE)
  target_include_directories(zemora_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
  target_link_libraries(zemora_tinyxml INTERFACE ${TINYXML_LIBRARY})
  set(ZEMORA_TINYXML zemora_tinyxml)
endif()

# Sound files and videos: Ogg containers, Vorbis sound (whole-file reader included), Theora video.
pkg_check_modules(OGGVORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)
# The video player decodes through libtheora's classic interface (theora_decode_*). Only its
# headers are used at build time: the player loads the library when a video is first opened
# (engine/video/theoraPlayer.cpp), so a game that plays none never pays the loader for it and the
# twenty-odd libraries it brings (cairo, pixman, fontconfig, X).
pkg_check_modules(THEORA REQUIRED theora)
add_library(zemora_theora_headers INTERFACE)
target_include_directories(zemora_theora_headers SYSTEM INTERFACE ${THEORA_INCLUDE_DIRS})
target_compile_options(zemora_theora_headers INTERFACE ${THEORA_CFLAGS_OTHER})

# What the engine proper links: plain data libraries whose headers any subsystem may use.
set(ZEMORA_SYSTEM_LIBS Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG GIF::GIF PkgConfig::OGGVORBIS zemora_theora_headers ${ZEMORA_TINYXML})
# What only the host layer links (engine/host); nothing outside it sees these headers. GTK is not
# among them: the menus load it on first use (engine/host/gtk/menus.cpp).
# SDL is not among them either: the host layer binds it by name when a service first needs it
# (engine/host/sdl/sdlFunctions.cpp), so a game that never opens a window never loads it.
set(ZEMORA_HOST_PRIVATE_LIBS PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::X11XCB)

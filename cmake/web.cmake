# The web build (emscripten): the libraries come from the folder scripts/web builds them into
# (PELLAVO_WEB_DEPS), named here as the same targets the desktop build finds on the system.
set(PELLAVO_WEB_DEPS "$ENV{PELLAVO_WEB_DEPS}" CACHE PATH "Libraries built for the web (scripts/web)")
if(NOT EXISTS "${PELLAVO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in '${PELLAVO_WEB_DEPS}': build them with scripts/web")
endif()
set(PELLAVO_NATIVE_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH
    "Art and sound made by the native build's generators")

function(pellavo_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS" ${ARGN})
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs "${PELLAVO_WEB_DEPS}/lib/${l}")
  endforeach()
  set(includes)
  foreach(i ${L_INCLUDES})
    list(APPEND includes "${PELLAVO_WEB_DEPS}/${i}")
  endforeach()
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

pellavo_web_library(nlohmann_json::nlohmann_json INCLUDES include)
pellavo_web_library(SQLite::SQLite3 INCLUDES include LIBS libsqlite3.a)
pellavo_web_library(PkgConfig::VORBISFILE INCLUDES include LIBS libvorbisfile.a libvorbis.a libogg.a)
pellavo_web_library(SDL2::SDL2 INCLUDES include/SDL2 include LIBS libSDL2.a)
pellavo_web_library(SDL2_ttf::SDL2_ttf INCLUDES include/SDL2 LIBS libSDL2_ttf.a libfreetype.a)
pellavo_web_library(SDL2_image::SDL2_image INCLUDES include/SDL2 LIBS libSDL2_image.a libpng16.a libz.a)
pellavo_web_library(PNG::PNG INCLUDES include LIBS libpng16.a libz.a)

# C++ exceptions are part of the game's error handling (bad content, automation errors).
add_compile_options(-fexceptions)
# Its library's coroutines are the experimental ones (src/platform/coroutine.hpp); said once here.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Where the packed files sit in the page's file system.
set(PELLAVO_ASSETS_DIR /assets)
set(PELLAVO_WEB_CONTENT_DIR /content)

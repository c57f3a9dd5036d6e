# The installed libraries (packages.txt), grouped by the layer that may use them.

find_package(PkgConfig REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(benchmark REQUIRED)
find_program(PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(CTAGS ctags-universal REQUIRED)

function(add_external name)
  cmake_parse_arguments(arg "" "" "PACKAGES;LINK;DEFINE" ${ARGN})
  add_library(ext::${name} INTERFACE IMPORTED)
  if(arg_PACKAGES)
    pkg_check_modules(${name} REQUIRED QUIET ${arg_PACKAGES})
  endif()
  target_include_directories(ext::${name} SYSTEM INTERFACE ${${name}_INCLUDE_DIRS})
  target_link_libraries(ext::${name} INTERFACE ${${name}_LIBRARIES} ${arg_LINK})
  target_compile_definitions(ext::${name} INTERFACE ${arg_DEFINE})
endfunction()

add_external(json LINK simdjson DEFINE SIMDJSON_THREADS_ENABLED=1)
add_external(base PACKAGES fmt spdlog zlib libutf8proc libpcre2-8 LINK ext::json
             DEFINE SPDLOG_SHARED_LIB SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
add_external(platform PACKAGES sdl2 SDL2_image SDL2_mixer SDL2_ttf glesv2 bullet pugixml libcurl libsodium LINK box2d)
add_external(server PACKAGES sqlite3 libsodium)

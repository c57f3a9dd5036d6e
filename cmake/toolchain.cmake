# Compiler settings for each flavour (see CMakePresets.json), the compiler cache and the precompiled headers.

set(VORENDAL_FLAVOUR release CACHE STRING "release, dev, sanitize or fuzz")
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
file(CREATE_LINK ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/source SYMBOLIC)  # for Paths::SourceDir

# Replays must agree on every machine: signed overflow wraps, and no multiply-add is fused.
set(common_flags -std=c++20 -fwrapv -ffp-contract=off -fno-omit-frame-pointer -fdebug-compilation-dir=.
    -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers -Wno-missing-designated-field-initializers
    -Wno-deprecated-declarations)  # the standard library trips this one in its own stable_sort
set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)

# level_optimised is for the modules that everything else spends its time in.
set(level_tests -O0 -DGTEST_HAS_PTHREAD=1 -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
if(VORENDAL_FLAVOUR STREQUAL "release")
  list(APPEND common_flags -DNDEBUG)
  set(level_default -O2)
  set(level_optimised -O2)
elseif(VORENDAL_FLAVOUR STREQUAL "dev")
  list(APPEND common_flags -gline-tables-only)
  set(level_default -O0)
  set(level_optimised -O1)
else()
  if(VORENDAL_FLAVOUR STREQUAL "fuzz")
    list(APPEND sanitizers -fsanitize=fuzzer-no-link)
  endif()
  list(APPEND common_flags -gline-tables-only ${sanitizers})
  # The checked programs are a gigabyte each as they come: fixed addresses spare them their relocations, and their line
  # tables are kept compressed. The sanitizers read both as they are.
  add_link_options(${sanitizers} -no-pie -Wl,--compress-debug-sections=zlib)
  set(level_default -O0)
  set(level_optimised -O1)
endif()
add_compile_options(${common_flags})
# The programs export no names of their own: the table of them would be some 7 MB more of each program read into memory
# at every start. Stack traces read the names from the program's file (base/errors.cpp).
add_link_options(-fuse-ld=mold)
# The static constructors, which every start runs, lie together rather than on pages all over the code: some 3 MB less
# of the program is read into memory.
add_link_options(-Wl,-z,keep-text-section-prefix)
# A battle makes and frees many small records, and the server many values: mimalloc serves them in far fewer steps
# than the C library's allocator. The sanitizers and the fuzzer bring allocators of their own.
if(VORENDAL_FLAVOUR STREQUAL "release" OR VORENDAL_FLAVOUR STREQUAL "dev")
  find_library(MIMALLOC mimalloc REQUIRED)
  link_libraries(${MIMALLOC})
endif()
include_directories(src)

# Paths are made relative and the precompiled header counts by its sources, so all checkouts share one cache.
find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

file(GLOB base_headers CONFIGURE_DEPENDS src/base/*.h)
function(add_precompiled_header level header)
  set(pch ${CMAKE_BINARY_DIR}/${level}.pch)
  add_custom_command(OUTPUT ${pch} ${pch}.sum
    COMMAND ${CMAKE_CXX_COMPILER} ${common_flags} ${level_${level}} -I${CMAKE_SOURCE_DIR}/src
            -fpch-instantiate-templates -Xclang -fno-pch-timestamp -x c++-header ${CMAKE_SOURCE_DIR}/${header} -o ${pch}
    COMMAND cat ${CMAKE_SOURCE_DIR}/${header} ${base_headers} | sha256sum > ${pch}.sum
    DEPENDS ${header} ${base_headers}
    COMMENT "Precompiling ${header} (${level})")
  add_custom_target(pch_${level} DEPENDS ${pch})
endfunction()
add_precompiled_header(default src/base/base.h)
add_precompiled_header(tests tests/testing.h)
# Where the optimised level compiles like the default one (release), it shares its header instead of making a twin.
set(pch_of_default default)
set(pch_of_tests tests)
if(level_optimised STREQUAL level_default)
  set(pch_of_optimised default)
else()
  add_precompiled_header(optimised src/base/base.h)
  set(pch_of_optimised optimised)
endif()

function(use_level target level)
  set(header ${pch_of_${level}})
  set(pch ${CMAKE_BINARY_DIR}/${header}.pch)
  target_compile_options(${target} PRIVATE ${level_${level}} "SHELL:-include-pch ${header}.pch")
  add_dependencies(${target} pch_${header})
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${pch})
endfunction()

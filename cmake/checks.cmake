# The checks that ./test runs besides the test suites, and the fuzz targets.

function(add_check name)
  add_test(NAME check.${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()

add_check(layers ${PYTHON} tools/scripts/check_layers.py)
add_check(format tools/scripts/format.sh --check)
add_check(recipes ${PYTHON} -B tests/tools/recipes_test.py)
add_check(content $<TARGET_FILE:vorendal-dev> check-content)
add_check(newcomer $<TARGET_FILE:vorendal-dev> drive tests/app/newcomer.drive)  # the game with its own child server
add_check(monkey $<TARGET_FILE:vorendal-dev> monkey --seed 1 --events 1000)  # the game and its server at random
add_check(soak_screen $<TARGET_FILE:vorendal-dev> soak --screen --battles 29 --seed 1)  # a battle of every mode

# cmake --preset fuzz && ninja -C build/fuzz json_fuzz && build/fuzz/json_fuzz -max_total_time=300
if(VORENDAL_FLAVOUR STREQUAL "fuzz")
  file(GLOB fuzzers CONFIGURE_DEPENDS tools/fuzz/*_fuzz.cpp)
  foreach(source ${fuzzers})
    get_filename_component(name ${source} NAME_WE)
    add_program(${name} MAIN ${source} MODULES ${rules})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()

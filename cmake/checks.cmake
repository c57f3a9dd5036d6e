# The checks that ./test runs besides the test suites, and the fuzz targets.

function(add_check name)
  add_test(NAME check.${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()

add_check(layers ${PYTHON} tools/scripts/check_layers.py)
add_check(text_holes ${PYTHON} tools/scripts/check_text_holes.py)  # no text formatted with fewer arguments than holes
add_check(font_floor ${PYTHON} tools/scripts/check_font_floor.py)  # no scene, template or style sets text under 14
add_check(format tools/scripts/format.sh --check)
add_check(recipes ${PYTHON} -B tests/tools/recipes_test.py)
add_check(content $<TARGET_FILE:vorendal-dev> check-content)
add_check(newcomer $<TARGET_FILE:vorendal-dev> drive tests/app/newcomer.drive)  # the game with its own child server
add_check(monkey $<TARGET_FILE:vorendal-dev> monkey --seed 1 --events 1000)  # the game and its server at random
add_check(monkey_grown $<TARGET_FILE:vorendal-dev> monkey --seed 2 --events 1000 --grown)  # and a veteran's game
set_tests_properties(check.monkey_grown PROPERTIES COST 85)
# The monkey's long run, in parts of 2000 events that each start afresh, every other one as a grown player:
# cmake -DVORENDAL_MONKEY_PARTS=500 (a million events), then ctest -R check.monkey.part
set(VORENDAL_MONKEY_PARTS 0 CACHE STRING "Parts of the monkey's long run that ctest plays (none)")
if(VORENDAL_MONKEY_PARTS GREATER 0)
  foreach(part RANGE 1 ${VORENDAL_MONKEY_PARTS})
    math(EXPR grown "${part} % 2")
    math(EXPR seed "1000 + ${part}")
    if(grown)
      add_check(monkey.part${part} $<TARGET_FILE:vorendal-dev> monkey --seed ${seed} --events 2000 --grown)
    else()
      add_check(monkey.part${part} $<TARGET_FILE:vorendal-dev> monkey --seed ${seed} --events 2000)
    endif()
  endforeach()
endif()
add_check(kill $<TARGET_FILE:vorendal-dev> kill-test --kills 20 --seed 1)  # kills amid purchases, summons and battles
add_check(soak_screen $<TARGET_FILE:vorendal-dev> soak --screen --battles 29 --seed 1)  # a battle of every mode
set_tests_properties(check.soak_screen PROPERTIES COST 75)

# cmake --preset fuzz && ninja -C build/fuzz json_fuzz && build/fuzz/json_fuzz -max_total_time=300
if(VORENDAL_FLAVOUR STREQUAL "fuzz")
  file(GLOB fuzzers CONFIGURE_DEPENDS tools/fuzz/*_fuzz.cpp)
  foreach(source ${fuzzers})
    get_filename_component(name ${source} NAME_WE)
    add_program(${name} MAIN ${source} MODULES ${rules} server)  # the server's readers of calls, queries and rooms
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()

# Art and sound are made from the recipes in assets/ into <build>/assets. See docs/art.md.

function(vorendal_generate_assets kind)
  set(generators "${PROJECT_SOURCE_DIR}/tools/generators")
  set(folder "${PROJECT_SOURCE_DIR}/assets/${kind}")
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*" "${generators}/${kind}/*.py")
  # Rewritten only when the list changes, so that removing a recipe file also runs the generator.
  set(input_list "${PROJECT_BINARY_DIR}/assets/${kind}.inputs")
  file(CONFIGURE OUTPUT "${input_list}" CONTENT "${inputs}")
  set(stamp "${PROJECT_BINARY_DIR}/assets/${kind}.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${PYTHON} -B "${generators}/make_${kind}.py" "${folder}" "${PROJECT_BINARY_DIR}/assets"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${inputs} "${input_list}" "${generators}/make_${kind}.py" "${generators}/recipes.py"
    COMMENT "Making the ${kind} from its recipes"
    VERBATIM)
  add_custom_target(${kind} DEPENDS "${stamp}")
endfunction()

vorendal_generate_assets(art)
vorendal_generate_assets(sound)
add_custom_target(assets ALL DEPENDS art sound)

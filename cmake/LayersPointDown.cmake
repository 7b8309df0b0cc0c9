# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of the program are layers: each may include only itself and the layers
# below it, so no lower layer can come to depend on a higher one and no cycle can form.
# The front ends sit on top and do not include each other; the simulator shares only
# the header of shared values with the program, so that a fault in the program's own
# protocol code cannot hide itself in the simulator as well.
set(_tavix_layers core transport cable firmware lan param session)
set(_tavix_front_ends app cli)
# Headers the build makes from the resources; they belong to no layer and depend on
# nothing, so every layer and front end may include them.
set(_tavix_generated_headers generated/text_ids.h generated/project_version.h)

function(_tavix_check_includes dir allowed)
  file(GLOB_RECURSE _files "${CMAKE_SOURCE_DIR}/${dir}/*.h" "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" _target "${_line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _header "${_line}")
      if(NOT _target IN_LIST allowed AND NOT _header IN_LIST allowed)
        file(RELATIVE_PATH _shown "${CMAKE_SOURCE_DIR}" "${_file}")
        message(FATAL_ERROR "${_shown} includes ${_header}: ${dir}/ may include only ${allowed}")
      endif()
    endforeach()
  endforeach()
endfunction()

set(_allowed "")
foreach(_layer IN LISTS _tavix_layers)
  list(APPEND _allowed ${_layer})
  _tavix_check_includes(${_layer} "${_allowed};${_tavix_generated_headers}")
endforeach()
foreach(_front_end IN LISTS _tavix_front_ends)
  _tavix_check_includes(${_front_end} "${_tavix_layers};${_front_end};${_tavix_generated_headers}")
endforeach()
_tavix_check_includes(sim "sim;core/shared_values.h;generated/project_version.h")

# Re-check whenever a file is added or removed in one of the folders.
foreach(_dir IN LISTS _tavix_layers _tavix_front_ends ITEMS sim)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_dir})
endforeach()

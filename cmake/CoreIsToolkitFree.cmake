# SPDX-License-Identifier: GPL-3.0-or-later
# The core must stay usable without a window toolkit: the command-line program,
# the simulator and the tests link it on machines without a display. Refuse to
# configure when a core source pulls in a Qt header.
set(_tavix_core_dirs core transport cable firmware lan param session)
foreach(_dir IN LISTS _tavix_core_dirs)
  file(GLOB_RECURSE _files "${CMAKE_SOURCE_DIR}/${_dir}/*.h" "${CMAKE_SOURCE_DIR}/${_dir}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
    if(_qt_includes)
      message(FATAL_ERROR "${_file} includes a Qt header; the core must stay toolkit-free")
    endif()
  endforeach()
endforeach()
# Re-check whenever a core file is added or removed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core)

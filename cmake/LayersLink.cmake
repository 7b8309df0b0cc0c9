# SPDX-License-Identifier: GPL-3.0-or-later
# The linker's half of the layer rule (the includes' half is LayersPointDown.cmake):
# each layer's library goes into a program whole, with only the layers below it to
# resolve its calls. A call from a layer into one above it, or into a front end, is
# then an undefined reference and the build stops there. The programs are made by the
# build and never run.
set(_tavix_link_check_main "${CMAKE_BINARY_DIR}/generated/layer_link_check.cpp")
file(CONFIGURE OUTPUT "${_tavix_link_check_main}" CONTENT "int main() { return 0; }\n")
foreach(_layer IN ITEMS core transport cable firmware lan param session)
  add_executable(tavix_layer_link_${_layer} "${_tavix_link_check_main}")
  target_link_libraries(tavix_layer_link_${_layer} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavix_${_layer}>")
endforeach()

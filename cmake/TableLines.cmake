# SPDX-License-Identifier: GPL-3.0-or-later
# Reading the program's tab-separated tables line by line in a CMake script. Lines are
# cut by position, never turned into a CMake list, so that ';', '[' and '\' in the
# texts need no care.

# Takes the first line off the text in the variable `buffer` into `line` (without its
# line end) and counts it in `line_number`. Call while the buffer is not empty.
macro(tavix_take_line buffer line line_number)
  math(EXPR ${line_number} "${${line_number}} + 1")
  string(FIND "${${buffer}}" "\n" _tavix_end)
  if(_tavix_end EQUAL -1)
    set(${line} "${${buffer}}")
    set(${buffer} "")
  else()
    string(SUBSTRING "${${buffer}}" 0 ${_tavix_end} ${line})
    math(EXPR _tavix_next "${_tavix_end} + 1")
    string(SUBSTRING "${${buffer}}" ${_tavix_next} -1 ${buffer})
  endif()
  string(REGEX REPLACE "\r$" "" ${line} "${${line}}")
endmacro()

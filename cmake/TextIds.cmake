# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DNAMES=text_names.tsv -DTABLE=strings.tsv -DOUTPUT=text_ids.h -P TextIds.cmake
#
# Writes the header of text ids from the table of names: one constant per named row,
# namespace tavix::text_ids, and the list of all names for checks that walk them.
# A text has one name and a name one text, so that the code cannot come to load the
# same text under two names or two texts under one; the header is refused when the
# names break that, when they are out of order, or when they name a row the string
# table lacks. Fails with one line per problem; the header is then left as it was.

foreach(_variable NAMES TABLE OUTPUT)
  if(NOT DEFINED ${_variable})
    message(FATAL_ERROR "TextIds: ${_variable} is not set")
  endif()
endforeach()

# The ids of the string table's rows. Only the start of each line is looked at, so
# that ';', '[' and '\' in the texts need no care.
include("${CMAKE_CURRENT_LIST_DIR}/TableLines.cmake")

file(READ "${TABLE}" _table)
string(REGEX MATCHALL "\n[0-9]+\t" _row_starts "\n${_table}")
set(_table_ids "")
foreach(_start IN LISTS _row_starts)
  string(STRIP "${_start}" _id)
  list(APPEND _table_ids "${_id}")
endforeach()

file(READ "${NAMES}" _names)
set(_problems "")
set(_constants "")
set(_entries "")
# Parallel lists: the ids, names and lines of the rows read so far.
set(_seen_ids "")
set(_seen_names "")
set(_seen_lines "")
set(_highest_id -1)
set(_line_number 0)
while(NOT _names STREQUAL "")
  tavix_take_line(_names _line _line_number)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()

  set(_where "line ${_line_number}")
  if(NOT _line MATCHES "^([0-9]+)\t([^\t]*)$")
    string(APPEND _problems "  ${_where}: expected <id><TAB><name>\n")
    continue()
  endif()
  set(_id "${CMAKE_MATCH_1}")
  set(_name "${CMAKE_MATCH_2}")
  # One id is written one way, as the string table writes it.
  if(_id MATCHES "^0.")
    string(APPEND _problems "  ${_where}: id ${_id} is written with a leading zero\n")
    continue()
  endif()

  if(NOT _name MATCHES "^k[A-Z][A-Za-z0-9]*$")
    string(APPEND _problems "  ${_where}: '${_name}' is no name for a constant (k, a capital, letters and digits)\n")
    continue()
  endif()

  list(FIND _seen_ids "${_id}" _earlier)
  if(NOT _earlier EQUAL -1)
    list(GET _seen_names ${_earlier} _earlier_name)
    list(GET _seen_lines ${_earlier} _earlier_line)
    string(APPEND _problems "  ${_where}: id ${_id} is named twice, ${_earlier_name} on line ${_earlier_line} "
                            "and ${_name} here; a text has one name\n")
  elseif(_id LESS _highest_id)
    string(APPEND _problems "  ${_where}: id ${_id} (${_name}) comes after id ${_highest_id}; the rows are sorted by id\n")
  endif()

  list(FIND _seen_names "${_name}" _earlier)
  if(NOT _earlier EQUAL -1)
    list(GET _seen_ids ${_earlier} _earlier_id)
    list(GET _seen_lines ${_earlier} _earlier_line)
    string(APPEND _problems "  ${_where}: ${_name} is written twice, for id ${_earlier_id} on line ${_earlier_line} "
                            "and for id ${_id} here; a name has one text\n")
  endif()

  list(FIND _table_ids "${_id}" _row)
  if(_row EQUAL -1)
    string(APPEND _problems "  ${_where}: id ${_id} (${_name}) has no row in ${TABLE}\n")
  endif()

  list(APPEND _seen_ids "${_id}")
  list(APPEND _seen_names "${_name}")
  list(APPEND _seen_lines "${_line_number}")
  string(APPEND _constants "inline constexpr int ${_name} = ${_id};\n")
  string(APPEND _entries "    {\"${_name}\", ${_id}},\n")
  if(_id GREATER _highest_id)
    set(_highest_id ${_id})
  endif()
endwhile()

if(NOT _problems STREQUAL "")
  message(FATAL_ERROR "${NAMES}: the names of the texts do not hold together:\n${_problems}"
                      "Each row is <id><TAB><name>, sorted by id; an id has one name, a name one id, "
                      "and the id is a row of the string table.")
endif()

get_filename_component(_source_name "${NAMES}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${_source_name} by cmake/TextIds.cmake; do not edit.
#pragma once

namespace tavix::text_ids {

${_constants}
}  // namespace tavix::text_ids

namespace tavix::generated {

struct TextName {
  const char* name;
  int id;
};

// Every name above with its id, in the order of the table.
inline constexpr TextName kTextNames[] = {
${_entries}};

}  // namespace tavix::generated
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

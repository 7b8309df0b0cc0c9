# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DTABLE=strings.tsv [-DEXCEPTIONS=id;id...] -P CheckTextPlaceholders.cmake
#
# The German and the English text of a row are formatted with the same arguments, so
# they must carry the same printf placeholders in the same order ("%%" is a percent
# sign, not a placeholder). A '%' that starts no placeholder is refused in either
# language, since the formatting would give the text up. Fails with one line per row
# that breaks this.
#
# Rows that differ and must stay so (the texts are binding) are named here with why.
# An exception for a row that agrees after all is refused too, so that the list
# cannot outlive its reason. EXCEPTIONS replaces the list (for the check's own tests).
#
#   5052  The German text lost the '%' of "RAM=%02Xh" and so shows two of the four
#         values the English text shows. The error report passes all four; German
#         ignores the last two.
if(NOT DEFINED EXCEPTIONS)
  set(EXCEPTIONS 5052)
endif()

if(NOT DEFINED TABLE)
  message(FATAL_ERROR "CheckTextPlaceholders: TABLE is not set")
endif()

# flags, width, precision, length, conversion; or "%%".
set(_placeholder "%[-+ #0]*[0-9*]*(\\.[0-9*]*)?(hh|h|ll|l|L|j|z|t)?[diouxXeEfFgGaAcsp%]")

# The placeholders of one text, "%%" left out, as a list; *_lone is set when a '%'
# starts none.
function(_tavix_placeholders text out_list out_lone)
  string(REGEX MATCHALL "${_placeholder}" _all "${text}")
  list(REMOVE_ITEM _all "%%")
  string(REGEX REPLACE "${_placeholder}" "" _rest "${text}")
  string(FIND "${_rest}" "%" _lone)
  set(${out_list} "${_all}" PARENT_SCOPE)
  if(_lone EQUAL -1)
    set(${out_lone} FALSE PARENT_SCOPE)
  else()
    set(${out_lone} TRUE PARENT_SCOPE)
  endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/TableLines.cmake")

file(READ "${TABLE}" _table)
set(_problems "")
set(_seen_exceptions "")
set(_line_number 0)
while(NOT _table STREQUAL "")
  tavix_take_line(_table _line _line_number)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()

  # id TAB German TAB English; the program's parser refuses any other shape.
  string(FIND "${_line}" "\t" _tab1)
  if(_tab1 EQUAL -1)
    continue()
  endif()
  string(SUBSTRING "${_line}" 0 ${_tab1} _id)
  math(EXPR _from "${_tab1} + 1")
  string(SUBSTRING "${_line}" ${_from} -1 _texts)
  string(FIND "${_texts}" "\t" _tab2)
  if(_tab2 EQUAL -1)
    continue()
  endif()
  string(SUBSTRING "${_texts}" 0 ${_tab2} _german)
  math(EXPR _from "${_tab2} + 1")
  string(SUBSTRING "${_texts}" ${_from} -1 _english)

  _tavix_placeholders("${_german}" _german_list _german_lone)
  _tavix_placeholders("${_english}" _english_list _english_lone)
  list(JOIN _german_list " " _german_shown)
  list(JOIN _english_list " " _english_shown)
  set(_where "line ${_line_number}, id ${_id}")

  if(_german_lone)
    string(APPEND _problems "  ${_where}: the German text has a '%' that starts no placeholder\n")
  endif()
  if(_english_lone)
    string(APPEND _problems "  ${_where}: the English text has a '%' that starts no placeholder\n")
  endif()
  list(FIND EXCEPTIONS "${_id}" _excepted)
  if(NOT _excepted EQUAL -1)
    list(APPEND _seen_exceptions "${_id}")
    if(_german_shown STREQUAL _english_shown)
      string(APPEND _problems "  ${_where}: listed as an exception, but both texts carry '${_german_shown}'; "
                              "remove it from the exceptions\n")
    endif()
  elseif(NOT _german_shown STREQUAL _english_shown)
    string(APPEND _problems "  ${_where}: German '${_german_shown}', English '${_english_shown}'\n")
  endif()
endwhile()

foreach(_id IN LISTS EXCEPTIONS)
  list(FIND _seen_exceptions "${_id}" _seen)
  if(_seen EQUAL -1)
    string(APPEND _problems "  id ${_id}: listed as an exception, but the table has no such row\n")
  endif()
endforeach()

if(NOT _problems STREQUAL "")
  message(FATAL_ERROR "${TABLE}: German and English placeholders differ:\n${_problems}"
                      "Both texts of a row are formatted with the same arguments; "
                      "a legitimate difference goes into the exceptions of cmake/CheckTextPlaceholders.cmake.")
endif()

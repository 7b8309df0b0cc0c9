# SPDX-License-Identifier: GPL-3.0-or-later
# Turns resources/strings.tsv into a C++ source that holds the file's bytes, so the
# program carries its texts without depending on files at run time. The table's
# placeholders are checked first: a row whose German and English texts disagree
# stops the build instead of reaching a user.
function(tavix_embed_text_file input output symbol)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DTABLE=${input} -P ${CMAKE_SOURCE_DIR}/cmake/CheckTextPlaceholders.cmake
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS "${input}" ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake ${CMAKE_SOURCE_DIR}/cmake/CheckTextPlaceholders.cmake
            ${CMAKE_SOURCE_DIR}/cmake/TableLines.cmake
    COMMENT "Checking and embedding ${input}")
endfunction()

# Turns resources/text_names.tsv into the header of text ids (see cmake/TextIds.cmake),
# checked against the string table so that a name cannot point at a missing row.
function(tavix_generate_text_ids names table output)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DNAMES=${names} -DTABLE=${table} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/TextIds.cmake
    DEPENDS "${names}" "${table}" ${CMAKE_SOURCE_DIR}/cmake/TextIds.cmake ${CMAKE_SOURCE_DIR}/cmake/TableLines.cmake
    COMMENT "Generating the text ids from ${names}")
endfunction()

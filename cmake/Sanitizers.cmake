# SPDX-License-Identifier: GPL-3.0-or-later
# Sanitizer builds (the presets asan and tsan). Every target of ours is instrumented,
# except the programs the build itself runs: those drive libraries that are not
# instrumented (Qt's painting threads), where the thread sanitizer reports what it
# cannot see the locks of, and a report there would stop the build instead of a test.
set(TAVIX_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address,undefined' or 'thread'")
# Sanitized tests run slower (helper programs as well): their time limits are this
# many times the normal ones. The sanitizer presets set it; a normal build keeps 1.
set(TAVIX_TEST_TIME_FACTOR 1 CACHE STRING "Factor on the time limits of the tests")

set(_tavix_sanitizer_compile_flags "")
set(_tavix_sanitizer_link_flags "")
if(TAVIX_SANITIZE)
  # A finding ends the program, so a test with one fails instead of printing it.
  set(_tavix_sanitizer_compile_flags -fsanitize=${TAVIX_SANITIZE} -fno-sanitize-recover=all)
  set(_tavix_sanitizer_link_flags -fsanitize=${TAVIX_SANITIZE})
  add_compile_options(${_tavix_sanitizer_compile_flags} -fno-omit-frame-pointer)
  add_link_options(${_tavix_sanitizer_link_flags})
endif()

# What the tests run with (CTest sets it for each test; the programs a test starts
# inherit it). Every finding fails the test that made it, with the stack that led to it.
set(TAVIX_SANITIZER_ENVIRONMENT "")
if(TAVIX_SANITIZE MATCHES "address")
  list(APPEND TAVIX_SANITIZER_ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1")
endif()
if(TAVIX_SANITIZE MATCHES "undefined")
  list(APPEND TAVIX_SANITIZER_ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()
if(TAVIX_SANITIZE MATCHES "thread")
  # The suppressions cover only Qt's own threads and queued calls, whose locks the
  # sanitizer cannot see (Debian's Qt is not instrumented); tests/tsan.supp says which.
  list(APPEND TAVIX_SANITIZER_ENVIRONMENT
       "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endif()

# A program that the build runs is built without sanitizers.
function(tavix_build_tool_without_sanitizers target)
  if(NOT TAVIX_SANITIZE)
    return()
  endif()
  get_target_property(_compile ${target} COMPILE_OPTIONS)
  get_target_property(_link ${target} LINK_OPTIONS)
  list(REMOVE_ITEM _compile ${_tavix_sanitizer_compile_flags})
  list(REMOVE_ITEM _link ${_tavix_sanitizer_link_flags})
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${_compile}" LINK_OPTIONS "${_link}")
endfunction()

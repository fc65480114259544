# Choosing each OS's code, the one rule: a file for one OS ends in _linux or
# _win32 (before _test for a test, before the extension); the backend folders
# qt and win32 hold a window system's code as a whole.
if(WIN32)
  set(YT_OS win32)
  # The window-system backend (platform/ and tests/ add its folder).
  set(YT_BACKEND win32)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(YT_OS linux)
  set(YT_BACKEND qt)
else()
  message(FATAL_ERROR "Builds for Linux and Windows only, not ${CMAKE_SYSTEM_NAME}")
endif()
set(YT_ALL_OS linux win32)

# Drops from the list in <var> the files of the other operating systems.
function(yt_os_sources var)
  set(kept)
  foreach(file IN LISTS ${var})
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX MATCH "_([a-z0-9]+)(_test)?$" suffix "${stem}")
    if(suffix AND CMAKE_MATCH_1 IN_LIST YT_ALL_OS AND NOT CMAKE_MATCH_1 STREQUAL YT_OS)
      continue()
    endif()
    list(APPEND kept "${file}")
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# A desktop program: a window-system entry point on Windows (wWinMain or
# wmain with the wide-character runtime), an ordinary one elsewhere.
function(yt_add_program name)
  add_executable(${name} WIN32 ${ARGN})
  if(YT_OS STREQUAL win32)
    target_link_options(${name} PRIVATE -municode)
  endif()
endfunction()

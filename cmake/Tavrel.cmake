# Shared build helpers. Sources are collected per folder so that new files need no CMake edits.

set(TAVREL_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# The build's data folder: the app library, its assets and fonts live here, beside the executable.
set(TAVREL_DATA_DIR "${CMAKE_BINARY_DIR}/data")
file(MAKE_DIRECTORY "${TAVREL_DATA_DIR}")

function(tavrel_collect_sources out_var)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    set(all "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()

function(tavrel_target_defaults target)
  target_compile_options(${target} PRIVATE ${TAVREL_WARNINGS})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
endfunction()

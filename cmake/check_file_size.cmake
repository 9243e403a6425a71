# Fails when a source file grows past the limit and lists those nearing it: cmake -DROOT=<source
# dir> -P check_file_size.cmake (-DLIST=1, -DWRITE=1 and -DTABLE= as for check_layers.cmake). The
# limits and the open violations are in cmake/file_size.table.
#
# A file is read whole by whoever changes it; past the limit it is split into part files.

include("${CMAKE_CURRENT_LIST_DIR}/floor_table.cmake")
floor_check_begin(file_size)

set(failOver "")
set(listOver "")
foreach(row IN LISTS T_ROWS)
  if(row MATCHES "^fail-over[ \t]+([0-9]+)$")
    set(failOver "${CMAKE_MATCH_1}")
  elseif(row MATCHES "^list-over[ \t]+([0-9]+)$")
    set(listOver "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${TABLE}: unknown row '${row}'")
  endif()
endforeach()
if(failOver STREQUAL "" OR listOver STREQUAL "")
  message(FATAL_ERROR "${TABLE}: wants a fail-over row and a list-over row")
endif()

floor_sources(sources ${SCOPE})
set(found "")
set(near "")
foreach(source IN LISTS sources)
  file(READ "${ROOT}/${source}" content)
  string(REGEX MATCHALL "\n" newlines "${content}")
  list(LENGTH newlines lines)
  if(lines GREATER failOver)
    list(APPEND found "too-long ${source}")
    list(APPEND near "${lines} ${source} (over ${failOver})")
  elseif(lines GREATER listOver)
    list(APPEND near "${lines} ${source}")
  endif()
endforeach()

if(near AND NOT LIST AND NOT WRITE)
  list(SORT near COMPARE NATURAL ORDER DESCENDING)
  list(LENGTH near count)
  string(REPLACE ";" "\n  " text "${near}")
  message(STATUS "File size: ${count} file(s) over ${listOver} lines:\n  ${text}")
endif()
floor_judge("File size" "${TABLE}" "${found}" "${T_KNOWN}")

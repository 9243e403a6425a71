# Fails when a floor reaches past the one below it: cmake -DROOT=<source dir> -P
# check_floor_skips.cmake (-DLIST=1, -DWRITE=1 and -DTABLE= as for check_layers.cmake). The rules
# and the open violations are in cmake/floor_skips.table.
#
# Screens and controllers read and store through the services; the repositories, the offline
# store and the key-value store are the services' to use.

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/floor_table.cmake")
if(NOT TABLE)
  set(TABLE "${CMAKE_CURRENT_LIST_DIR}/floor_skips.table")
endif()
floor_table_load("${TABLE}" T)

set(scope "")
set(forbids "")
foreach(row IN LISTS T_ROWS)
  if(row MATCHES "^scope[ \t]+(.+)$")
    string(REGEX REPLACE "[ \t]+" ";" scope "${CMAKE_MATCH_1}")
  elseif(row MATCHES "^forbid[ \t]")
    list(APPEND forbids "${row}")
  else()
    message(FATAL_ERROR "${TABLE}: unknown row '${row}'")
  endif()
endforeach()
floor_forbids_load("${forbids}")

floor_sources(sources ${scope})
set(found "")
foreach(source IN LISTS sources)
  floor_includes_of("${source}" targets)
  foreach(target IN LISTS targets)
    floor_forbids_apply("${source}" "${target}" found)
  endforeach()
endforeach()

floor_judge("Floor skips" "${TABLE}" "${found}" "${T_KNOWN}")

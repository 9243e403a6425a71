# Fails when a floor reaches past the one below it: cmake -DROOT=<source dir> -P
# check_floor_skips.cmake (-DLIST=1, -DWRITE=1 and -DTABLE= as for check_layers.cmake). The rules
# and the open violations are in cmake/floor_skips.table.
#
# Screens and controllers read and store through the services; the repositories, the offline
# store and the key-value store are the services' to use. The rules are include rules like the
# floors' own, so the floors' check reads them, from this table.

if(NOT TABLE)
  set(TABLE "${CMAKE_CURRENT_LIST_DIR}/floor_skips.table")
endif()
set(INCLUDE_CHECK_TITLE "Floor skips")
include("${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")

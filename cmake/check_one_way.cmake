# Fails when a thing that has one piece for it is written again elsewhere: cmake -DROOT=<source dir>
# -P check_one_way.cmake (-DLIST=1, -DWRITE=1 and -DTABLE= as for check_layers.cmake). The rows
# (pattern -> the one file allowed to hold it) and the open copies are in cmake/one_way.table.
#
# Each row is a fold already made: once a piece exists, a copy beside it fails with the name of
# the piece to use instead.

include("${CMAKE_CURRENT_LIST_DIR}/floor_table.cmake")
floor_check_begin(one_way)

set(rowCount 0)
foreach(row IN LISTS T_ROWS)
  if(row MATCHES "^row[ \t]")
    floor_row_fields("${row}" 4)
    if(NOT EXISTS "${ROOT}/${FIELD_2}")
      message(FATAL_ERROR "${TABLE}: row ${FIELD_1} names ${FIELD_2} as its one piece, and there is no such file")
    endif()
    set(rowName_${rowCount} "${FIELD_1}")
    set(rowHome_${rowCount} "${FIELD_2}")
    set(rowPattern_${rowCount} "${FIELD_3}")
    set(FLOOR_ABOUT_${FIELD_1} "${FLOOR_ABOUT_${FIELD_1}} (only ${FIELD_2} may hold `${FIELD_3}`)")
    math(EXPR rowCount "${rowCount} + 1")
  else()
    message(FATAL_ERROR "${TABLE}: unknown row '${row}'")
  endif()
endforeach()

string(ASCII 2 mark)
floor_sources(sources ${SCOPE})
set(found "")
if(rowCount GREATER 0)
  math(EXPR lastRow "${rowCount} - 1")
  foreach(source IN LISTS sources)
    file(READ "${ROOT}/${source}" content)
    string(REPLACE ";" "${FLOOR_SEMICOLON}" content "${content}")
    foreach(i RANGE 0 ${lastRow})
      if(source STREQUAL rowHome_${i} OR NOT content MATCHES "${rowPattern_${i}}")
        continue()
      endif()
      # One known line for each copy in the file.
      string(REGEX REPLACE "${rowPattern_${i}}" "${mark}" marked "${content}")
      string(REGEX REPLACE "[^${mark}]+" "" marked "${marked}")
      string(LENGTH "${marked}" copies)
      foreach(n RANGE 1 ${copies})
        list(APPEND found "${rowName_${i}} ${source}")
      endforeach()
    endforeach()
  endforeach()
endif()

floor_judge("One way" "${TABLE}" "${found}" "${T_KNOWN}")

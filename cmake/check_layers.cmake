# Fails when an include points up a floor: cmake -DROOT=<source dir> -P check_layers.cmake
# (-DLIST=1 prints today's violations as table lines, -DWRITE=1 puts them in the table, -DTABLE=
# reads another table). The floors and the open violations are in cmake/layers.table; the floor
# skips check runs this same code on its own table of forbid rows.
#
# Dependencies point one way: app -> platform -> Qt, and inside app from the composition room
# down through the features, the domain kit, the services, the repositories with the offline
# store, to the models and infrastructure. app reaches plugins through engine channels only.

include("${CMAKE_CURRENT_LIST_DIR}/floor_table.cmake")
floor_check_begin(layers)

set(ranks "")
set(forbids "")
set(nameForbids "")
foreach(row IN LISTS T_ROWS)
  if(row MATCHES "^rank[ \t]")
    list(APPEND ranks "${row}")
  elseif(row MATCHES "^forbid[ \t]")
    list(APPEND forbids "${row}")
  elseif(row MATCHES "^forbid-name[ \t]")
    list(APPEND nameForbids "${row}")
  else()
    message(FATAL_ERROR "${TABLE}: unknown row '${row}'")
  endif()
endforeach()

# The floor of a path: the first rank row whose pattern matches it, or empty.
set(rankCount 0)
foreach(row IN LISTS ranks)
  floor_row_fields("${row}" 3)
  set(rankValue_${rankCount} "${FIELD_1}")
  set(rankPattern_${rankCount} "${FIELD_2}")
  math(EXPR rankCount "${rankCount} + 1")
endforeach()
function(floor_of path out)
  if(DEFINED floorOf_${path})
    set(${out} "${floorOf_${path}}" PARENT_SCOPE)
    return()
  endif()
  if(rankCount GREATER 0)
    math(EXPR last "${rankCount} - 1")
    foreach(i RANGE 0 ${last})
      if(path MATCHES "${rankPattern_${i}}")
        set(${out} "${rankValue_${i}}" PARENT_SCOPE)
        set(floorOf_${path} "${rankValue_${i}}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
  set(${out} "" PARENT_SCOPE)
  set(floorOf_${path} "" PARENT_SCOPE)
endfunction()

floor_forbids_load("${forbids}")
floor_name_forbids_load("${nameForbids}")

floor_sources(sources ${SCOPE})
set(found "")
foreach(source IN LISTS sources)
  floor_of("${source}" sourceFloor)
  floor_name_forbids_apply("${source}" found)
  floor_includes_of("${source}" targets)
  foreach(target IN LISTS targets)
    floor_forbids_apply("${source}" "${target}" found)
    if(NOT sourceFloor STREQUAL "")
      floor_of("${target}" targetFloor)
      if(NOT targetFloor STREQUAL "" AND targetFloor GREATER sourceFloor)
        list(APPEND found "rank ${source} ${target}")
      endif()
    endif()
  endforeach()
endforeach()

if(NOT INCLUDE_CHECK_TITLE)
  set(INCLUDE_CHECK_TITLE "Layers")
endif()
floor_judge("${INCLUDE_CHECK_TITLE}" "${TABLE}" "${found}" "${T_KNOWN}")

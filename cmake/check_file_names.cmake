# Fails when a source file's name leaves the one scheme: cmake -DROOT=<source dir> -P
# check_file_names.cmake (-DLIST=1, -DWRITE=1 and -DTABLE= as for check_layers.cmake). The role
# list and the open violations are in cmake/file_names.table.
#
# A stem is <name>, <name>.<role> or <name>.<role>.<part>, each word in snake case, the role one
# of a closed list; so a file's name says what it holds and which file it is a part of.

include("${CMAKE_CURRENT_LIST_DIR}/floor_table.cmake")
floor_check_begin(file_names)

set(roles "")
set(word "")
foreach(row IN LISTS T_ROWS)
  if(row MATCHES "^roles[ \t]+(.+)$")
    string(REGEX REPLACE "[ \t]+" ";" more "${CMAKE_MATCH_1}")
    list(APPEND roles ${more})
  elseif(row MATCHES "^word[ \t]+(.+)$")
    set(word "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${TABLE}: unknown row '${row}'")
  endif()
endforeach()
if(word STREQUAL "" OR NOT roles)
  message(FATAL_ERROR "${TABLE}: wants a word row and a roles row")
endif()
string(REPLACE ";" "|" roleAlternatives "${roles}")

floor_sources(sources ${SCOPE})
set(found "")
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${name}")
  string(REPLACE "." ";" parts "${stem}")
  list(LENGTH parts count)
  set(badWord FALSE)
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^${word}$")
      set(badWord TRUE)
    endif()
  endforeach()
  if(badWord OR count GREATER 3)
    list(APPEND found "stem ${source}")
  elseif(count GREATER 1)
    list(GET parts 1 role)
    if(NOT role IN_LIST roles)
      list(APPEND found "role ${source}")
    endif()
  elseif(stem MATCHES "_(${roleAlternatives})$")
    list(APPEND found "underscore-role ${source}")
  endif()
endforeach()

floor_judge("File names" "${TABLE}" "${found}" "${T_KNOWN}")

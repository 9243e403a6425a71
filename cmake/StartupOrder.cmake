# Places the code a start runs first in the app library (the list in app/startup_order.txt, written
# by tools/startup_order/record.sh). A start touches a small part of the library's code, spread over
# most of its pages; the kernel maps code in blocks around each page touched, so placed together
# that part costs a start a fraction of the memory. Only GNU ld on Linux reads the script.
function(tavrel_startup_order target list)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
  file(STRINGS "${list}" lines REGEX "^(object|function) ")
  set(inputs "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([a-z]+) (.+)$" _ "${line}")
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(kind STREQUAL "function")
      string(APPEND inputs "    *(.text.${name})\n")
    elseif(name MATCHES "^app/(.+)$")
      string(APPEND inputs "    *app_objects.dir/${CMAKE_MATCH_1}.o(.text)\n")
    elseif(name MATCHES "^(platform|engine)/(.+/)?([^/]+)$")
      # The static libraries keep their objects under the file's own name.
      string(APPEND inputs "    *lib${CMAKE_MATCH_1}.a:${CMAKE_MATCH_3}.o(.text)\n")
    endif()
  endforeach()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_startup_order.ld")
  file(CONFIGURE OUTPUT "${script}" CONTENT "SECTIONS\n{\n  .text.startup_order :\n  {\n${inputs}  }\n}\nINSERT BEFORE .text;\n")
  target_link_options(${target} PRIVATE "LINKER:-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

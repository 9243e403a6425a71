# Fails when an include points up a layer: cmake -DROOT=<source dir> -P check_layers.cmake
#
# Dependencies point one way: app -> platform -> Qt. Inside app the layers run
# presentation -> data/services -> data/repositories (with the offline store) -> data/models and
# infrastructure. Only the composition room (app/main and app/composition/: the start-up
# wiring, the route table and the bindings that wire other features) names the layers above
# it; the route names (infrastructure/navigation/route_names.h) are for every layer. app
# reaches plugins through engine channels only.

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# The rank of an app path (relative to app/), or -1 for the composition room.
function(layer_rank path out)
  if(path MATCHES "^main\\." OR path MATCHES "^composition/")
    set(${out} -1 PARENT_SCOPE)
  elseif(path MATCHES "^presentation/")
    set(${out} 3 PARENT_SCOPE)
  elseif(path MATCHES "^data/services/")
    set(${out} 2 PARENT_SCOPE)
  elseif(path MATCHES "^data/(repositories|offline)/")
    set(${out} 1 PARENT_SCOPE)
  else()
    # data/models and infrastructure: records, helpers, errors, utilities, shared widgets.
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp" "${ROOT}/platform/*.h"
     "${ROOT}/platform/*.cpp" "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/plugins/*.h" "${ROOT}/plugins/*.cpp"
     "${ROOT}/runner/*.h" "${ROOT}/runner/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  string(REGEX MATCH "^[a-z]+" top "${source}")
  set(rank 0)
  if(top STREQUAL "app")
    string(REGEX REPLACE "^app/" "" inner "${source}")
    layer_rank("${inner}" rank)
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    if(NOT top STREQUAL "app")
      if(target MATCHES "^app/")
        list(APPEND violations "${source}: ${top} includes the app (${target})")
      endif()
      if(top STREQUAL "platform" AND target MATCHES "^(engine|plugins|runner)/")
        list(APPEND violations "${source}: platform includes ${target}")
      endif()
      continue()
    endif()
    if(target MATCHES "^plugins/")
      list(APPEND violations "${source}: the app includes a plugin (${target}); use an engine channel")
      continue()
    endif()
    if(NOT target MATCHES "^app/" OR rank EQUAL -1)
      continue()
    endif()
    string(REGEX REPLACE "^app/" "" targetInner "${target}")
    layer_rank("${targetInner}" targetRank)
    if(targetRank EQUAL -1)
      list(APPEND violations "${source}: includes the composition room (${target})")
    elseif(targetRank GREATER rank)
      list(APPEND violations "${source}: includes ${target}, a layer above it")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " text "${violations}")
  message(FATAL_ERROR "${count} include(s) point the wrong way:\n  ${text}")
endif()
message(STATUS "Layers: every include points down")

# The include rules of the layers, checked over a source tree: each library
# folder may include only its own headers and those of the folders below it.
#   cmake -DSOURCE_DIR=<tree> -P cmake/IncludeRules.cmake
# fails, naming each forbidden include, when one is found; with
#   -DSELF_TEST_DIR=<scratch folder>
# it shows instead that a tree with one forbidden include fails, and a tree
# without passes. main.cpp and real_world.* at the top compose and may
# include anything; the tests, benchmarks and tools are not checked.
cmake_minimum_required(VERSION 3.25)

# What each folder may include, its own included.
set(allowed_console console)
set(allowed_progress console progress)
set(allowed_drill console progress drill)
set(allowed_commands console progress drill commands)
set(allowed_history console progress history loader)
set(allowed_platform console platform loader)
set(allowed_layouts console progress layouts loader)
set(allowed_loader loader)
set(layers console progress drill commands history platform layouts loader)

# The forbidden includes under root, as "file:line: folder/ may not include
# header" entries, in out.
function(forbidden_includes root out)
  set(found "")
  foreach(layer IN LISTS layers)
    file(GLOB_RECURSE sources RELATIVE ${root} ${root}/${layer}/*.hpp ${root}/${layer}/*.cpp)
    list(SORT sources)
    foreach(source IN LISTS sources)
      file(STRINGS ${root}/${source} lines)
      set(number 0)
      foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        # A header beside the file is its own folder's; one without a folder
        # in front is main's.
        if(header MATCHES "^([^/]+)/")
          set(folder ${CMAKE_MATCH_1})
        elseif(EXISTS ${root}/${layer}/${header})
          set(folder ${layer})
        else()
          set(folder "(main)")
        endif()
        if(NOT folder IN_LIST allowed_${layer})
          list(APPEND found "${source}:${number}: ${layer}/ may not include ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(DEFINED SELF_TEST_DIR)
  set(tree ${SELF_TEST_DIR}/include-rules-tree)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/console/screen.hpp "#pragma once\n#include <string>\n#include \"console/cell.hpp\"\n")
  file(WRITE ${tree}/drill/state.hpp "#pragma once\n#include \"console/screen.hpp\"\n#include \"progress/run.hpp\"\n")
  file(WRITE ${tree}/platform/files.cpp "#include \"console/screen.hpp\"\n#include \"files.hpp\"\n")
  file(WRITE ${tree}/platform/files.hpp "#pragma once\n")
  forbidden_includes(${tree} sound)
  if(NOT sound STREQUAL "")
    message(FATAL_ERROR "a tree that keeps the rules was refused: ${sound}")
  endif()
  # One include climbs a layer: the console reaches into the drill.
  file(APPEND ${tree}/console/screen.hpp "#include \"drill/state.hpp\"\n")
  forbidden_includes(${tree} refused)
  set(expected "console/screen.hpp:4: console/ may not include drill/state.hpp")
  if(NOT refused STREQUAL expected)
    message(FATAL_ERROR "the forbidden include was not found as it should be:\n  found: ${refused}\n  expected: ${expected}")
  endif()
  file(REMOVE_RECURSE ${tree})
  message(STATUS "a forbidden include is refused: ${refused}")
  return()
endif()

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P IncludeRules.cmake")
endif()
forbidden_includes(${SOURCE_DIR} refused)
if(NOT refused STREQUAL "")
  list(JOIN refused "\n" text)
  message(FATAL_ERROR "includes that break the layers' rules:\n${text}")
endif()

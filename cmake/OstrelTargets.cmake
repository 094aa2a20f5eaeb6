# Targets are assembled from their folders: every .cpp below a target's folder belongs to it, so a
# new module needs no build edit. Files named Fake*.cpp are test doubles and go to OstrelFakes only.

function(ostrel_glob out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND found ${sources})
  endforeach()
  list(FILTER found EXCLUDE REGEX "/Fake[^/]*\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(ostrel_glob_fakes out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/Fake*.cpp)
    list(APPEND found ${sources})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static library when its folder has sources yet, otherwise an interface library, so that
# targets linking it build before the folder has any code.
function(ostrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

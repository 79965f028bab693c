# The headers a game sees: every SDK header and the platform declarations they include,
# followed from header to header. The rest of platform/ (the host glue, the testing
# controls, whatever includes a host library) stays out of the package.
#
# vorn_public_headers(<out>) sets <out> to those headers, relative to the project folder.
# A change to one of them reruns the configuration, so a new include is followed at once.
function(vorn_public_headers out)
  file(GLOB_RECURSE sdk_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/sdk/*.h)
  list(FILTER sdk_headers EXCLUDE REGEX "/entry/")
  set(pending ${sdk_headers})
  set(headers "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST headers)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "a public header includes ${header}, which does not exist")
    endif()
    list(APPEND headers ${header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include \"platform/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# vorn_stage_public_headers(<folder> <headers...>) links each header into <folder>, laid
# out as in the source tree, so that programs built here see exactly what an installed
# game sees (the source tree itself would show them the platform's internals as well).
function(vorn_stage_public_headers folder)
  file(REMOVE_RECURSE ${folder})
  foreach(header IN LISTS ARGN)
    get_filename_component(header_dir ${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${header_dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${folder}/${header} SYMBOLIC)
  endforeach()
endfunction()

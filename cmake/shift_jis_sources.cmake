# The system's texts are Shift-JIS in the binary while the sources stay UTF-8. Only the
# sources that hold such text (any byte outside printable ASCII) are compiled with the
# Shift-JIS execution charset: the others then include any standard header (<chrono>
# holds text the charset cannot take) and clang tools read them. A header's literals
# follow the source that includes it, so the system's texts live in .cpp files.

function(vorn_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vorn_targets_below(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vorn_shift_jis_for_japanese_sources)
  vorn_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|c)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      file(READ ${path} text)
      if(text MATCHES "[^\t\n\r -~]")
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS
          $<$<CXX_COMPILER_ID:GNU>:-fexec-charset=CP932>)
      endif()
    endforeach()
  endforeach()
endfunction()

# velluma_embed_resources(TARGET <lib> ENTRIES <type> <id-or-name> <file> ...)
# Compiles the files into a static table that platform/resources looks up by (type, id) or by name.
function(velluma_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET" "ENTRIES" ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_entries.txt)
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_table.cpp)
  set(content "")
  set(deps "")
  list(LENGTH ARG_ENTRIES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET ARG_ENTRIES ${i} type)
    list(GET ARG_ENTRIES ${j} key)
    list(GET ARG_ENTRIES ${k} file)
    string(APPEND content "${type} ${key} ${file}\n")
    list(APPEND deps ${file})
  endforeach()
  file(GENERATE OUTPUT ${list_file} CONTENT "${content}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND velluma_embed ${list_file} ${out_cpp}
    DEPENDS velluma_embed ${deps} ${list_file}
    COMMENT "Embedding resources for ${ARG_TARGET}")
  add_library(${ARG_TARGET} OBJECT ${out_cpp})
  target_link_libraries(${ARG_TARGET} PUBLIC velluma_platform_resources)
endfunction()

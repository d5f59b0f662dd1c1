# NASM for the video-BIOS side. It is required: mkfontrom, built by every configuration,
# carries assembled code, and so do the routines' tests, the benchmark and the fuzz targets.
find_program(NASM nasm REQUIRED)

# Every NASM source of the build goes through this one rule:
#
#   glyz_assemble(<name> SOURCE <file.asm>
#                 [INCLUDES <folder>...] [DEPENDS <file>...] [FLAGS <nasm argument>...]
#                 [EMBED <header.h>] [MAP_HEADER <header.h> SYMBOLS <symbol>...]
#                 [TEST <test name>])
#
# assembles SOURCE (relative to the current source folder) to the flat binary <name>.bin in the
# current binary folder, with every warning on and made an error, and adds the target <name>,
# built by default, that makes it. The caller gets the binary's path in <name>_BIN.
#   INCLUDES  the folders that %include searches, in order
#   DEPENDS   the files that SOURCE %includes: a change to one assembles it again
#   FLAGS     further NASM arguments, such as -D definitions
#   EMBED     the bytes are also built into the program: <name> is then an object library
#             of the source <name>.cpp, made from the binary, which defines
#               extern const unsigned char <name>[];  extern const long <name>_bytes;
#             and includes <header.h> (in the current source folder), where the program
#             declares them. Link it: target_link_libraries(<library> PRIVATE <name>)
#   MAP_HEADER  the symbols named after SYMBOLS, as NASM's map of the binary gives them, into
#             <header.h> in the current binary folder: constexpr long <name>_<symbol>. The
#             source writes the map where -Dmap_file says (%ifdef map_file / [map symbols
#             map_file] / %endif)
#   TEST      no build rule: adds the test <test name>, which passes when SOURCE assembles
#             (or, with set_tests_properties(... PASS_REGULAR_EXPRESSION ...), when NASM
#             says what is expected)
#
# For example, a routine on its own, and a program's code built into its library:
#   glyz_assemble(unpack_small SOURCE unpack_small.asm)
#   glyz_assemble(font_rom_once SOURCE font_rom_once.asm INCLUDES ${PROJECT_SOURCE_DIR}/vbios
#                 DEPENDS ${PROJECT_SOURCE_DIR}/vbios/unpack_small.asm EMBED embedded_code.h)
#   target_link_libraries(font_rom PRIVATE font_rom_once)
function(glyz_assemble name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;EMBED;TEST;MAP_HEADER" "INCLUDES;DEPENDS;FLAGS;SYMBOLS")
  if(NOT arg_SOURCE OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "glyz_assemble(${name}): SOURCE <file.asm> and only the keywords above")
  endif()
  cmake_path(ABSOLUTE_PATH arg_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE source)
  set(binary ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
  set(command ${NASM} -f bin -w+all -Werror)
  foreach(folder IN LISTS arg_INCLUDES)
    list(APPEND command -I${folder}/)  # NASM joins the folder and the name as they stand
  endforeach()
  set(outputs ${binary})
  if(arg_MAP_HEADER)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    list(APPEND command -Dmap_file=${map})
    list(APPEND outputs ${map})
  endif()
  list(APPEND command ${arg_FLAGS} -o ${binary} ${source})

  if(arg_TEST)
    add_test(NAME ${arg_TEST} COMMAND ${command})
    return()
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${command}
    DEPENDS ${source} ${arg_DEPENDS}
    COMMENT "Assembling ${name}.bin"
    VERBATIM)
  set(${name}_BIN ${binary} PARENT_SCOPE)
  set(layout)
  if(arg_MAP_HEADER)
    set(layout ${CMAKE_CURRENT_BINARY_DIR}/${arg_MAP_HEADER})
    string(JOIN "," symbols ${arg_SYMBOLS})
    add_custom_command(
      OUTPUT ${layout}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${map} -DOUTPUT=${layout} -DPREFIX=${name} -DSYMBOLS=${symbols}
              -P ${PROJECT_SOURCE_DIR}/cmake/map_header.cmake
      DEPENDS ${map} ${PROJECT_SOURCE_DIR}/cmake/map_header.cmake
      VERBATIM)
  endif()

  if(NOT arg_EMBED)
    add_custom_target(${name} ALL DEPENDS ${binary} ${layout})
    return()
  endif()
  # One target makes the binary and its array, so no two rules for them run side by side.
  set(array ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(
    OUTPUT ${array}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${binary} -DOUTPUT=${array} -DNAME=${name} -DHEADER=${arg_EMBED}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_binary.cmake
    DEPENDS ${binary} ${PROJECT_SOURCE_DIR}/cmake/embed_binary.cmake
    VERBATIM)
  add_library(${name} OBJECT ${array} ${layout})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

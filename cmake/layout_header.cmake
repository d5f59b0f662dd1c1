# Turns a NASM layout file into a C++ header of the same constants: "name equ number" lines
# (decimal, or hexadecimal as 0x..) become constexpr longs, full-line comments stay comments,
# and any other line fails the build, so nothing of the layout is left out of the header.
# usage: cmake -DINPUT=layout.asm -DOUTPUT=layout.h -P layout_header.cmake
file(STRINGS ${INPUT} lines)
get_filename_component(input_name ${INPUT} NAME)
set(header "// Made at build time from ${input_name}: edit that file, not this one.\n#pragma once\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^;(.*)$")
    string(APPEND header "//${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^([a-z_][a-z0-9_]*) equ ([0-9]+|0x[0-9A-Fa-f]+)$")
    string(APPEND header "constexpr long ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
  elseif(line STREQUAL "")
    string(APPEND header "\n")
  else()
    message(FATAL_ERROR "${INPUT}: not a comment, a blank or \"name equ number\": ${line}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${header}")

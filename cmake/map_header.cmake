# Turns the symbols that NASM's map file gives for an assembled binary into a C++ header:
# each symbol named in SYMBOLS (comma-separated) becomes "constexpr long PREFIX_symbol = value;",
# so C++ reads the code's own offsets by name; a symbol missing from the map fails the build.
# usage: cmake -DINPUT=code.map -DOUTPUT=code_layout.h -DPREFIX=code -DSYMBOLS=a,b -P map_header.cmake
file(STRINGS ${INPUT} lines)
string(REPLACE "," ";" wanted "${SYMBOLS}")
get_filename_component(input_name ${INPUT} NAME)
set(header "// Made at build time from NASM's map ${input_name}: the offsets of the assembled code.\n#pragma once\n\n")
foreach(symbol IN LISTS wanted)
  set(value "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *([0-9A-Fa-f]+) +([0-9A-Fa-f]+ +)?${symbol}$")
      set(value ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(value STREQUAL "")
    message(FATAL_ERROR "${INPUT}: no symbol ${symbol}")
  endif()
  string(APPEND header "constexpr long ${PREFIX}_${symbol} = 0x${value};\n")
endforeach()
file(WRITE ${OUTPUT} "${header}")

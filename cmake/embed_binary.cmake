# Turns a binary file into a C++ source holding its bytes as an array, for glyz_assemble's
# EMBED (cmake/nasm.cmake).
# usage: cmake -DINPUT=code.bin -DOUTPUT=code.cpp -DNAME=symbol -DHEADER=declarations.h -P embed_binary.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
     "// Made at build time from ${INPUT}.\n"
     "#include \"${HEADER}\"\n\n"
     "extern const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
     "extern const long ${NAME}_bytes = ${byte_count};\n")

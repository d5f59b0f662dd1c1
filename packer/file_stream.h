// What the packer programs need of a file beyond C stdio.
#pragma once

#include <cstdio>

// Size of the file behind an open stream, in bytes; -1 when it cannot be told or does not
// fit in 32 bits. The read position is left where it was.
long stream_length(std::FILE* stream);

// Opens an input file for binary reading; nullptr when it cannot be opened or is a folder.
std::FILE* open_input(const char* path);

// True when path names the very file behind the open stream (also through another name).
bool is_same_file(std::FILE* stream, const char* path);

// What the packer programs need of a file beyond C stdio.
#pragma once

#include <cstdio>

// Size of the file behind an open stream, in bytes; -1 when it cannot be told or does not
// fit in 32 bits. The read position is left where it was.
long stream_length(std::FILE* stream);

// Opens an input file for binary reading; nullptr when it cannot be opened or is not a
// regular file (a folder, a device, a FIFO). The open never waits for a FIFO's writer, and
// nothing is read before the check.
std::FILE* open_input(const char* path);

// Reads the whole rest of the stream into buffer, which holds capacity bytes: the number of
// bytes read, or -1 when a read failed or the stream holds more than capacity bytes.
long read_whole(std::FILE* stream, unsigned char* buffer, long capacity);

// True when path names the very file behind the open stream (also through another name).
bool is_same_file(std::FILE* stream, const char* path);

// What the programs need of a file beyond C stdio: a checked open of an existing file, its
// length, the whole of it read, and whether a name is the file already open.
#pragma once

#include <cstdio>

#include "open_file.h"

// Opens an input file for binary reading ("rb"); nullptr when it cannot be opened or is not a
// regular file (a folder, a device, a FIFO). The open never waits for a FIFO's writer, and
// nothing is read before the check.
std::FILE* open_input(const char* path);

// The same, with why not in result: cannot_open (errno says why), wrong_kind or failed.
std::FILE* open_input(const char* path, file_open& result);

// Opens an existing regular file for reading and writing in place ("rb+"), with the checks of
// open_input: nullptr when it cannot be opened so or is not a regular file.
std::FILE* open_in_place(const char* path);

// Length in bytes of the regular file behind an open stream; -1 when it cannot be told. The
// read position is left where it was.
long file_length(std::FILE* stream);

// Reads the whole rest of the stream into buffer, which holds capacity bytes: the number of
// bytes read, or -1 when a read failed or the stream holds more than capacity bytes.
long read_whole(std::FILE* stream, unsigned char* buffer, long capacity);

// True when path names the very file behind the open stream (also through another name).
bool is_same_file(std::FILE* stream, const char* path);

// True when path names the regular file at other_path (also through another name or a link):
// an output that would empty an input.
bool names_same_file(const char* path, const char* other_path);

// The file behind an open stream, as the system tells files apart; false when it cannot be told.
bool identity_of(std::FILE* stream, file_identity& identity);

// Closes an output that was written (written false: a write to it failed already): true when
// every write and the close succeeded.
bool close_output(std::FILE* out, bool written);

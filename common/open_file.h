#pragma once

#include <sys/stat.h>

enum class file_open {
    ok,
    cannot_open,  // open() failed; errno says why
    wrong_kind,   // not a regular file (or a character device where allowed): nothing was read
    failed,       // the descriptor could not be looked at or set up; errno says why
};

// Opens path with access (O_RDONLY or O_RDWR) and O_NONBLOCK, so that a FIFO without a writer
// cannot hold the program in open(), and keeps the descriptor only when it names a regular file,
// or a character device where devices_too. O_NONBLOCK is then cleared, so reads wait as usual.
// On ok, fd and st describe the file; otherwise nothing stays open and errno is kept.
file_open open_file_of_kind(const char* path, int access, bool devices_too, int& fd, struct stat& st);

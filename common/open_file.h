#pragma once

#include <cstdio>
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

// A file as the system tells files apart, whatever name reached it.
struct file_identity {
    dev_t device;
    ino_t inode;
};

// True when the open descriptor is the file where standard output goes, so that what the
// program prints would land among its bytes (`prog /dev/stdout > f`, `prog f > f`,
// `prog /dev/stdout | cat`). A character device, a terminal or /dev/null, holds nothing to spoil.
bool is_standard_output(int fd);

enum class file_create {
    ok,
    cannot_create,    // open() failed; errno says why
    standard_output,  // the file is standard output (is_standard_output): nothing was written
    kept,             // the file is the one the caller keeps: nothing was written
    failed,           // the file could not be looked at, emptied or given a stream; errno says why
};

// Opens path for writing as "wb" does, created when missing with mode 0666 less the umask: a
// FIFO's open waits for a reader, as any writer's does, and /dev/null takes what it is given.
// Before a regular file is emptied, the file as opened is checked: it is not standard output,
// and not the file keep names when keep is given. The stream on ok; otherwise nullptr, the
// reason in result, nothing left open and nothing written.
std::FILE* create_output(const char* path, const file_identity* keep, file_create& result);

// Why create_output refused the file, for a refusal other than kept: the caller's own sentence
// for standard output, the system's (from errno, as create_output left it) for the others.
const char* create_refusal(file_create result, const char* is_standard_output);

// The same without a file to keep, for a caller that tells every refusal alike.
inline std::FILE* create_output(const char* path)
{
    file_create result = file_create::ok;
    return create_output(path, nullptr, result);
}

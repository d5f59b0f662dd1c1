#include "file_stream.h"

#include "open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::FILE* open_regular_file(const char* path, int access, const char* mode)
{
    int fd = -1;
    struct stat st;
    if (open_file_of_kind(path, access, false, fd, st) != file_open::ok) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr) {
        static_cast<void>(close(fd));  // nothing was read or written, nothing to report
    }
    return stream;
}

}  // namespace

std::FILE* open_input(const char* path)
{
    return open_regular_file(path, O_RDONLY, "rb");
}

std::FILE* open_in_place(const char* path)
{
    return open_regular_file(path, O_RDWR, "rb+");
}

long file_length(std::FILE* stream)
{
    struct stat st;
    int fd = fileno(stream);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<long>(st.st_size);
}

long read_whole(std::FILE* stream, unsigned char* buffer, long capacity)
{
    auto got = static_cast<long>(std::fread(buffer, 1, static_cast<std::size_t>(capacity), stream));
    if (std::ferror(stream) != 0) {
        return -1;
    }
    // A full buffer is the whole file only when the next read meets its end.
    if (got == capacity && (std::fgetc(stream) != EOF || std::ferror(stream) != 0)) {
        return -1;
    }
    return got;
}

bool is_same_file(std::FILE* stream, const char* path)
{
    struct stat open_file;
    struct stat named;
    return fstat(fileno(stream), &open_file) == 0 && stat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

#include "file_stream.h"

#include "open_file.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

long stream_length(std::FILE* stream)
{
    long size = -1;
    int fd = fileno(stream);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = static_cast<long>(st.st_size);
    } else if (fd < 0) {
        // A stream with no descriptor (one over memory): ask the stream itself.
        long here = std::ftell(stream);
        if (here >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
            size = std::ftell(stream);
            if (std::fseek(stream, here, SEEK_SET) != 0) {
                size = -1;
            }
        }
    }
    return size > INT32_MAX ? -1 : size;
}

std::FILE* open_input(const char* path)
{
    int fd = -1;
    struct stat st;
    if (open_file_of_kind(path, O_RDONLY, false, fd, st) != file_open::ok) {
        return nullptr;
    }
    std::FILE* in = fdopen(fd, "rb");
    if (in == nullptr) {
        static_cast<void>(close(fd));  // nothing was read, nothing to report
    }
    return in;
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

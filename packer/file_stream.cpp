#include "file_stream.h"

#include <cstdint>
#include <sys/stat.h>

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
    std::FILE* in = std::fopen(path, "rb");
    struct stat st;
    if (in != nullptr && fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
        static_cast<void>(std::fclose(in));  // a folder: nothing was read, nothing to report
        return nullptr;
    }
    return in;
}

bool is_same_file(std::FILE* stream, const char* path)
{
    struct stat open_file;
    struct stat named;
    return fstat(fileno(stream), &open_file) == 0 && stat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

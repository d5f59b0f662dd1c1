#include "file_stream.h"

#include "open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::FILE* open_regular_file(const char* path, int access, const char* mode, file_open& result)
{
    int fd = -1;
    struct stat st;
    result = open_file_of_kind(path, access, false, fd, st);
    if (result != file_open::ok) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr) {
        result = file_open::failed;
        static_cast<void>(close(fd));  // nothing was read or written, nothing to report
    }
    return stream;
}

}  // namespace

std::FILE* open_input(const char* path)
{
    file_open result = file_open::ok;
    return open_regular_file(path, O_RDONLY, "rb", result);
}

std::FILE* open_input(const char* path, file_open& result)
{
    return open_regular_file(path, O_RDONLY, "rb", result);
}

std::FILE* open_in_place(const char* path)
{
    file_open result = file_open::ok;
    return open_regular_file(path, O_RDWR, "rb+", result);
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

bool names_same_file(const char* path, const char* other_path)
{
    std::FILE* other = open_input(other_path);
    if (other == nullptr) {
        return false;
    }
    bool same = is_same_file(other, path);
    static_cast<void>(std::fclose(other));  // only looked at
    return same;
}

bool is_same_file(std::FILE* stream, const char* path)
{
    struct stat open_file;
    struct stat named;
    return fstat(fileno(stream), &open_file) == 0 && stat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

bool identity_of(std::FILE* stream, file_identity& identity)
{
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) {
        return false;
    }
    identity = {st.st_dev, st.st_ino};
    return true;
}

bool close_output(std::FILE* out, bool written)
{
    bool closed = std::fclose(out) == 0;
    return written && closed;
}

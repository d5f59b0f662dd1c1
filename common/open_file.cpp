#include "open_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Closes a descriptor through which nothing was read or written, keeping errno.
template <typename outcome>
outcome give_up(int fd, outcome why)
{
    const int reason = errno;
    static_cast<void>(close(fd));  // nothing passed through it: nothing to report
    errno = reason;
    return why;
}

}  // namespace

file_open open_file_of_kind(const char* path, int access, bool devices_too, int& fd, struct stat& st)
{
    fd = -1;
    const int opened = open(path, access | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        return file_open::cannot_open;
    }
    if (fstat(opened, &st) != 0) {
        return give_up(opened, file_open::failed);
    }
    if (!S_ISREG(st.st_mode) && !(devices_too && S_ISCHR(st.st_mode))) {
        return give_up(opened, file_open::wrong_kind);
    }
    const int flags = fcntl(opened, F_GETFL);
    if (flags == -1 || fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return give_up(opened, file_open::failed);
    }
    fd = opened;
    return file_open::ok;
}

bool is_standard_output(int fd)
{
    struct stat file {};
    struct stat console {};
    return fstat(fd, &file) == 0 && !S_ISCHR(file.st_mode) && fstat(STDOUT_FILENO, &console) == 0 &&
           console.st_dev == file.st_dev && console.st_ino == file.st_ino;
}

std::FILE* create_output(const char* path, const file_identity* keep, file_create& result)
{
    // Not emptied in the open: the checks below come first.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        result = file_create::cannot_create;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        result = give_up(fd, file_create::failed);
        return nullptr;
    }
    if (is_standard_output(fd)) {
        result = give_up(fd, file_create::standard_output);
        return nullptr;
    }
    if (keep != nullptr && st.st_dev == keep->device && st.st_ino == keep->inode) {
        result = give_up(fd, file_create::kept);
        return nullptr;
    }
    // A FIFO or a device has nothing to empty.
    if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        result = give_up(fd, file_create::failed);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        result = give_up(fd, file_create::failed);
        return nullptr;
    }
    result = file_create::ok;
    return stream;
}

const char* create_refusal(file_create result, const char* is_standard_output)
{
    return result == file_create::standard_output ? is_standard_output : std::strerror(errno);
}

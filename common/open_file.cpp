#include "open_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

file_open give_up(int fd, file_open why)
{
    const int reason = errno;
    static_cast<void>(close(fd));  // nothing was read: nothing to report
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

#include "standard_streams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool ensure_standard_streams()
{
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));  // fails only for a bad signal number
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lower descriptors are open by now, so open() returns the lowest free one: fd.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) {
                (void)close(opened);
            }
            return false;
        }
    }
    return true;
}

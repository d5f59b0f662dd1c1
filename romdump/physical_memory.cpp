#include "physical_memory.h"

#include "open_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* memory_source_path()
{
    const char* named = std::getenv("ROMDUMP_MEM");
    return named != nullptr && *named != '\0' ? named : physical_memory_device;
}

memory_open open_physical_memory(const char* path, memory_source& source)
{
    int fd = -1;
    struct stat st {};
    switch (open_file_of_kind(path, O_RDONLY, true, fd, st)) {
    case file_open::ok: break;
    case file_open::wrong_kind: return memory_open_not_memory;
    case file_open::cannot_open:
    case file_open::failed: return memory_open_failed;
    }
    source = {fd, st.st_dev, st.st_ino};
    return memory_open_ok;
}

memory_read read_physical_memory(int memory, unsigned long address, unsigned char* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = pread(memory, out + done, count - done, static_cast<off_t>(address + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return memory_read_failed;
        }
        if (n == 0) {
            return memory_read_ends;
        }
        done += static_cast<std::size_t>(n);
    }
    return memory_read_ok;
}

void close_physical_memory(int memory)
{
    // Nothing was written through it, so its close has nothing to report.
    close(memory);
}

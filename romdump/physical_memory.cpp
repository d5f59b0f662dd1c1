#include "physical_memory.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

const char* memory_source_path()
{
    const char* named = std::getenv("ROMDUMP_MEM");
    return named != nullptr && *named != '\0' ? named : physical_memory_device;
}

int open_physical_memory(const char* source)
{
    return open(source, O_RDONLY | O_CLOEXEC);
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

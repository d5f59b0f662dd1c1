// The PC's physical memory, read as a file: the bytes at linear address A are the bytes at
// offset A of the memory source, /dev/mem or a saved memory image named by ROMDUMP_MEM.
#pragma once

#include <cstddef>
#include <sys/types.h>

inline constexpr const char* physical_memory_device = "/dev/mem";

// The memory source: the value of ROMDUMP_MEM when it is set and not empty, else /dev/mem.
const char* memory_source_path();

// An open memory source, and the file it is (so that it is never written over).
struct memory_source {
    int fd;
    dev_t device;
    ino_t inode;
};

enum memory_open : int {
    memory_open_ok,
    memory_open_failed,      // errno says why
    memory_open_not_memory,  // neither a regular file nor a character device: nothing was read
};

// Opens the source for reading. It is opened without waiting (a FIFO without a writer would
// hold the first read) and kept only when it is a regular file or a character device.
memory_open open_physical_memory(const char* path, memory_source& source);

enum memory_read : int {
    memory_read_ok,
    memory_read_failed,  // errno says why
    memory_read_ends,    // the source ends before the last byte asked for
};

// Reads count bytes from linear address on into out.
memory_read read_physical_memory(int memory, unsigned long address, unsigned char* out, std::size_t count);
void close_physical_memory(int memory);
